#include "animo/Animo.h"

#include "animo/AnimoAboutBox.h"
#include "animo/AnimoPages.h"

#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPointer>

namespace {
int liveControls = 0;
}

Animo::Animo(QWidget *parent)
    : QWidget(parent), Picture1(new QLabel(this)), WebBrowser1(new QLabel(this)), m_movie(new QMovie(this))
{
    ++liveControls;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->hide();
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WebBrowser1->setMovie(m_movie);
}

Animo::~Animo()
{
    --liveControls;
}

int Animo::liveCount()
{
    return liveControls;
}

QString Animo::errorString() const
{
    return m_errorString;
}

QSize Animo::sizeHint() const
{
    return Picture1->pixmap().isNull() ? QWidget::sizeHint() : Picture1->size();
}

bool Animo::OpenGiffile(const QString &PathtoGiffile)
{
    QImageReader reader(PathtoGiffile);
    const QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("%1: %2").arg(PathtoGiffile, reader.errorString()));
    Picture1->setPixmap(QPixmap::fromImage(picture));
    Picture1->adjustSize();
    resize(Picture1->size());
    updateGeometry();

    QString error;
    if (!AnimoPages::write(PathtoGiffile, &error))
        return fail(error);

    WebBrowser1->hide();
    m_movie->stop();
    m_movie->setFileName(PathtoGiffile);
    // start() decodes the first frame before it returns, so the picture is ready without waiting on the
    // event loop here (which would also run the host's events in the middle of this call).
    m_movie->start();
    m_errorString.clear();
    return true;
}

void Animo::Show()
{
    WebBrowser1->show();
}

void Animo::ShowAboutBox()
{
    // The host may close its window, and this control with the box, while the box is up.
    const QPointer<AnimoAboutBox> box = new AnimoAboutBox(this);
    box->exec();
    delete box.data();
}

void Animo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    WebBrowser1->setGeometry(rect());
}

bool Animo::fail(const QString &error)
{
    m_errorString = error;
    return false;
}
