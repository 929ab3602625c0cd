#include "frmAbout.h"

#include "AppContext.h"
#include "ProgramBadge.h"
#include "Prompter.h"
#include "StringTable.h"

#include <QGridLayout>
#include <QLabel>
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

// Delegates with default Timings, so both constructors build the same dialog.
frmAbout::frmAbout(const QString &storedSoftVersion, const QString &storedUniqueId, QWidget *parent)
    : frmAbout(storedSoftVersion, storedUniqueId, Timings{}, parent)
{
}

frmAbout::frmAbout(const QString &storedSoftVersion, const QString &storedUniqueId, const Timings &timings,
                   QWidget *parent)
    : QDialog(parent), m_picture(new QWidget(this)), m_hideTimer(new QTimer(this)), m_showTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads it, which stops its timers
    setWindowTitle(LoadResString(1115));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(QStringLiteral("lblVersion"), ProgramBadge::versionText(), this));
    layout->addWidget(namedLabel(QStringLiteral("Label2"), AppContext::companyName(), this));
    // The stored texts are trimmed before display, so any padding they carry does not show.
    layout->addWidget(namedLabel(QStringLiteral("LblFwareVer"), storedSoftVersion.trimmed(), this));
    layout->addWidget(namedLabel(QStringLiteral("LblUniqueID"), storedUniqueId.trimmed(), this));

    const SupplierDetails &supplier = AppContext::instance().Supplier;
    const QStringList supplierTexts = {supplier.name,         supplier.address1,   supplier.address2,
                                       supplier.address3,     supplier.supportPhone, supplier.salesPhone,
                                       supplier.email,        supplier.url};
    // Labels are numbered in list order: the email becomes lblsuppinfo_6 and the URL
    // lblsuppinfo_7. Empty entries still get a label.
    for (int i = 0; i < supplierTexts.size(); ++i)
        layout->addWidget(namedLabel(QStringLiteral("lblsuppinfo_%1").arg(i), supplierTexts.at(i), this));

    auto *notice = namedLabel(QStringLiteral("Label1"),
                              QStringLiteral("This program is protected by copyright law. Copying or passing it "
                                             "on without the permission of %1 is not allowed.")
                                  .arg(AppContext::companyName()),
                              this);
    notice->setWordWrap(true);
    layout->addWidget(notice);

    // The spot of the animated picture "beatpc.gif".
    m_picture->setObjectName(QStringLiteral("Animo"));
    m_picture->setMinimumSize(64, 64);
    // The picture starts hidden and first appears showPictureAfter after the hide timer's first
    // timeout.
    m_picture->hide();
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);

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

    m_hideTimer->setObjectName(QStringLiteral("Timer2"));
    m_showTimer->setObjectName(QStringLiteral("Timer"));
    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(timings.showPictureAfter);
    connect(m_hideTimer, &QTimer::timeout, this, &frmAbout::hidePicture);
    connect(m_showTimer, &QTimer::timeout, this, &frmAbout::showPicture);
    // With hidePictureEvery at 3000 ms and showPictureAfter at 500 ms, the picture hides at 3000,
    // shows at 3500, hides at 6000, and so on. If showPictureAfter is not shorter than
    // hidePictureEvery, each hide restarts the show timer before it fires and the picture stays
    // hidden.
    m_hideTimer->start(timings.hidePictureEvery);
}

// No system-information program or its registry values exist here, so the button only says so.
void frmAbout::StartSysInfo()
{
    // The message box has no icon and only an OK button.
    AppContext::instance().prompter().message({QStringLiteral("System Information Is Unavailable At This Time"),
                                               AppContext::instance().AppTitle, Prompt::Icon::None,
                                               Prompt::Buttons::Ok});
}

void frmAbout::hidePicture()
{
    // Starting the single-shot timer here restarts it if it is still pending.
    m_showTimer->start();
    m_picture->hide();
}

void frmAbout::showPicture()
{
    m_picture->show();
}
