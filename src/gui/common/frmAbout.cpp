#include "gui/common/frmAbout.h"

#include "core/common/AppContext.h"
#include "core/common/GenPurp.h"
#include "gui/common/ProgramBadge.h"
#include "platform/regstore/RegStore.h"
#include "core/common/Prompter.h"
#include "core/common/StringTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel *namedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}
} // namespace

frmAbout::frmAbout(const QString &storedSoftVersion, const QString &storedUniqueId, QWidget *parent)
    : frmAbout(storedSoftVersion, storedUniqueId, Timings{}, parent)
{
}

frmAbout::frmAbout(const QString &storedSoftVersion, const QString &storedUniqueId, const Timings &timings,
                   QWidget *parent)
    : QDialog(parent), m_animo(this), Timer2(new QTimer(this)), Timer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads it, which stops its timers
    setWindowTitle(LoadResString(Res::AboutTitle));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog that follows its wrapped notice
    layout->addWidget(namedLabel(QStringLiteral("lblVersion"), ProgramBadge::versionText(), this));
    layout->addWidget(namedLabel(QStringLiteral("Label2"), AppContext::companyName(), this));
    layout->addWidget(namedLabel(QStringLiteral("LblFwareVer"), storedSoftVersion.trimmed(), this));
    layout->addWidget(namedLabel(QStringLiteral("LblUniqueID"), storedUniqueId.trimmed(), this));

    const SupplierDetails &supplier = AppContext::instance().Supplier;
    const QStringList supplierTexts = {supplier.name,         supplier.address1,   supplier.address2,
                                       supplier.address3,     supplier.supportPhone, supplier.salesPhone,
                                       supplier.email,        supplier.url};
    for (int i = 0; i < supplierTexts.size(); ++i)
        layout->addWidget(namedLabel(QStringLiteral("lblsuppinfo_%1").arg(i), supplierTexts.at(i), this));

    Label1 = namedLabel(QStringLiteral("Label1"),
                        QStringLiteral("This program is protected by copyright law. Copying or passing it "
                                       "on without the permission of %1 is not allowed.")
                            .arg(AppContext::companyName()),
                        this);
    Label1->setWordWrap(true);
    Label1->installEventFilter(this);
    layout->addWidget(Label1);

    // Without a registered control the window simply has no picture.
    if (QWidget *picture = m_animo.control()) {
        picture->hide(); // nothing shows before Timer first brings it up
        // The picture arrives while the window is up: the window grows to it once and keeps its spot
        // while Timer2 hides it, rather than squeezing it or jumping every minute.
        QSizePolicy keepSpot(QSizePolicy::Fixed, QSizePolicy::Fixed);
        keepSpot.setRetainSizeWhenHidden(true);
        picture->setSizePolicy(keepSpot);
        layout->addWidget(picture, 0, Qt::AlignHCenter);
    }

    auto *sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sysInfo);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(sysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(true);
    Timer->setInterval(timings.showPictureAfter);
    connect(Timer2, &QTimer::timeout, this, &frmAbout::Timer2_Timer);
    connect(Timer, &QTimer::timeout, this, &frmAbout::Timer_Timer);
    Timer2->start(timings.hidePictureEvery);
}

// No system-information program or its registry values exist here, so the button only says so.
void frmAbout::StartSysInfo()
{
    AppContext::instance().prompter().message({QStringLiteral("System Information Is Unavailable At This Time"),
                                               AppContext::instance().AppTitle, Prompt::Icon::None,
                                               Prompt::Buttons::Ok});
}

bool frmAbout::GetKeyValue(unsigned long root, const QString &keyName, const QString &valueName, QString &value)
{
    constexpr unsigned long AllAccess = 0x2003F;
    if (root != RegStore::LocalMachine)
        return false;
    RegStore::Key key;
    if (RegStore::openKey(keyName, AllAccess, key) != RegStore::Success)
        return false;
    QString text;
    const long result = RegStore::queryString(key, valueName, text);
    RegStore::closeKey(key);
    if (result != RegStore::Success)
        return false;
    value = text.left(text.indexOf(QChar(0)));
    return true;
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Label1 || event->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    const QPointer<QObject> label(watched);
    Label1_Click();
    return !label; // the window went while the click yielded: nothing is left to take the event
}

// A click on the notice only lets pending messages run; the window shows no change.
void frmAbout::Label1_Click()
{
    GenPurp::ShortDelay();
}

void frmAbout::Timer2_Timer()
{
    Timer->start();
    if (QWidget *picture = m_animo.control())
        picture->setVisible(false);
}

void frmAbout::Timer_Timer()
{
    // A picture that cannot be opened stays hidden and the window carries on without it.
    if (!m_animo.OpenGiffile(AppContext::instance().programFile(QStringLiteral("beatpc.gif"))))
        return;
    m_animo.control()->setVisible(true);
    m_animo.Show();
}
