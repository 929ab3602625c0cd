/*
 * Runs the web update behind its window as a chain of fetches tracked by m_step. GetLatestVersion
 * fetches the version file, and BtnUpdate_Click starts the archive download. An archive that has
 * been written leads to the signature fetch, and the signature leads to verification, unpacking
 * and the launch of the new build. Results from m_fetch all arrive through fetched, which
 * dispatches on the step after resetting it to Idle, while the change log loads on its own
 * fetcher. Each state change is written to m_view and followed by changed, and each box goes
 * through show, which reports whether this object survived it.
 */
#include "tools/update/WebUpdate.h"

#include "core/common/AppContext.h"
#include "core/common/Launcher.h"
#include "core/common/Prompter.h"
#include "core/common/RuntimeError.h"
#include "core/common/StringTable.h"
#include "core/common/VersionRecord.h"
#include "core/registry/ProgramSettings.h"
#include "core/startup/DataFileUpdate.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/StartFailure.h"
#include "core/startup/SupplierFile.h"
#include "core/startup/UpdateHandOver.h"
#include "core/startup/WindowsVersion.h"
#include "platform/owneronly/OwnerOnly.h"
#include "tools/update/UpdateSignature.h"
#include "tools/zip/CGUnzipFiles.h"
#include "tools/zip/ZipError.h"

#include <QFile>
#include <QPointer>
#include <QStringDecoder>

const QString WebUpdate::UpdatesFolder = QStringLiteral("Updates");
const QString WebUpdate::VersionFileName = QStringLiteral("RidaZazedod.txt");
const QString WebUpdate::ChangeLogName = QStringLiteral("CallChangeLog.htm");
const QString WebUpdate::ArchiveName = QStringLiteral("Fenlo.zip");
const QString WebUpdate::SignatureName = QStringLiteral("Fenlo.zip.sig");
const QString WebUpdate::UnsupportedPlatformText =
    QStringLiteral("The web update cannot run on this version of the operating system.");
const QString WebUpdate::NoKeyText =
    QStringLiteral("Updates cannot be verified: no update key is configured, so none can be installed.");

namespace {

// Body bounds for each fetch; each bound also sets that fetch's deadline.
constexpr qint64 MostVersionFileBytes = 64 * 1024;
constexpr qint64 MostChangeLogBytes = 4 * 1024 * 1024;
constexpr qint64 MostArchiveBytes = 256 * 1024 * 1024;
constexpr qint64 MostSignatureBytes = 1024;

// Shown as the latest version when the version file arrives empty or unreadable; isNewer treats it
// as no version.
const QString ConnFail = QStringLiteral("Conn fail");
const QString OneBlank = QStringLiteral(" ");

// The text of a failure inside the install, as the window's error handler words it.
QString installError(long number, const QString &description)
{
    // A failure numbered 7 with description "x" reads "7  Form:FrmWebUpdate  x".
    return QString::number(number) + QStringLiteral("  Form:FrmWebUpdate  ") + description;
}

QString decodedPage(const QByteArray &html)
{
    // The charset comes from a byte-order mark or a meta declaration in the page; with neither,
    // the page is read as UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForHtml(html).value_or(QStringConverter::Utf8));
    return decoder.decode(html);
}

} // namespace

WebUpdate::WebUpdate(WebUpdateHandOver handOver, QObject *parent)
    : QObject(parent), m_handOver(std::move(handOver)), m_fetch(this), m_web(this)
{
    // Version, archive and signature share m_fetch and are told apart by m_step. The change log
    // has its own m_web, because get on a fetcher cancels whatever that fetcher is running.
    connect(&m_fetch, &UpdateFetch::finished, this, &WebUpdate::fetched);
    connect(&m_fetch, &UpdateFetch::stateChanged, this, &WebUpdate::FtpCon_StateChanged);
    connect(&m_web, &UpdateFetch::finished, this, &WebUpdate::changeLogFetched);
}

bool WebUpdate::platformSupported(const QString &windowsVersion)
{
    static const QStringList supported{QStringLiteral("WINDOWS XP"), QStringLiteral("WINDOWS NT"),
                                       QStringLiteral("WINDOWS 2000"), QStringLiteral("WINDOWS VISTA")};
    // The match is exact but ignores case: "windows xp" passes, while any other text, including an
    // empty one, does not.
    return supported.contains(windowsVersion.toUpper());
}

QString WebUpdate::runningVersion()
{
    return QStringLiteral("%1.%2.%3").arg(VersionRecord::Major).arg(VersionRecord::Minor).arg(VersionRecord::Revision);
}

QUrl WebUpdate::siteUrl(const QString &file) const
{
    return QUrl(m_site).resolved(QUrl(file));
}

QString WebUpdate::updatesFile(const QString &name) const
{
    return AppContext::instance().programFile(UpdatesFolder + QLatin1Char('/') + name);
}

bool WebUpdate::show(const QString &text, const QString &title, Prompt::Icon icon)
{
    // This object can be deleted while the box is up; the QPointer notices, and after a false
    // return callers must touch no member.
    const QPointer<WebUpdate> alive(this);
    AppContext::instance().prompter().box(text, title, icon);
    return !alive.isNull();
}

void WebUpdate::Load()
{
    const AppContext &context = AppContext::instance();
    // The Updates folder is created owner-only before any file is written into it.
    OwnerOnly::makePath(context.programFile(UpdatesFolder));
    const ProgramSettings settings(context.programFolder());
    m_site = settings.updateSite();
    m_keyFile = settings.updatePublicKeyFile();
    // Key usability is judged once, here; a key configured later counts only after another Load.
    m_keyUsable = UpdateSignature::keyUsable(m_keyFile);
    m_view.CurrentVersionNumber = runningVersion();
    showResting();
    emit changed();
    // The change log starts loading now; the version check waits for GetLatestVersion.
    m_web.get(siteUrl(ChangeLogName), MostChangeLogBytes);
}

// Without a usable key the status line says why no update is offered.
void WebUpdate::showResting()
{
    m_view.LcommVisible = !m_keyUsable;
    m_view.Lcomm = m_keyUsable ? LoadResString(Res::ObtainingLatestVersion) : NoKeyText;
}

void WebUpdate::changeLogFetched(const FetchResult &result)
{
    // The error text is HTML-escaped, since it can carry an address whose characters would be read
    // as markup.
    m_view.changeLog =
        result.outcome == FetchResult::Outcome::Received
            ? decodedPage(result.body)
            : QStringLiteral("<p>The change log could not be loaded: %1</p>").arg(result.description.toHtmlEscaped());
    emit changed();
}

void WebUpdate::GetLatestVersion()
{
    // A call while any step runs is ignored, so a running download is never cancelled by a version
    // check.
    if (m_step != Step::Idle)
        return;
    m_view.LcommVisible = true;
    m_view.Lcomm = LoadResString(Res::ObtainingLatestVersion);
    emit changed();
    // A stale version file is removed, so only this fetch's copy is read.
    QFile::remove(updatesFile(VersionFileName));
    m_step = Step::Version;
    m_fetch.get(siteUrl(VersionFileName), MostVersionFileBytes);
}

void WebUpdate::fetched(const FetchResult &result)
{
    // The step is reset before dispatch so the handler can set the next one; a result that arrives
    // in Idle or Installing is dropped.
    const Step step = m_step;
    m_step = Step::Idle;
    switch (step) {
    case Step::Version: versionFetched(result); break;
    case Step::Archive: archiveFetched(result); break;
    case Step::Signature: signatureFetched(result); break;
    case Step::Idle:
    case Step::Installing: break;
    }
}

// Only a version file that arrived can offer an update, and only a newer version with a key to check it.
void WebUpdate::versionFetched(const FetchResult &result)
{
    const QString local = updatesFile(VersionFileName);
    QString failure;
    // Received counts only if the body was also written to disk. The file is then read back
    // through SupplierFile::firstItem and deleted.
    const bool received =
        result.outcome == FetchResult::Outcome::Received && OwnerOnly::writeWhole(local, result.body, &failure);
    if (received) {
        QFile file(local);
        QString latest = ConnFail;
        // An empty file, or one that will not open, leaves "Conn fail".
        if (file.size() >= 1 && file.open(QIODevice::ReadOnly))
            latest = SupplierFile::firstItem(QString::fromUtf8(file.readAll()));
        file.close();
        file.remove();
        m_view.LatestVersionNumber = latest;
    }
    showResting();
    // After a failed fetch the previous latest version stays on screen, but received keeps the
    // button disabled.
    m_view.BtnUpdateEnabled = received && m_keyUsable && isNewer(m_view.LatestVersionNumber);
    emit changed();
    // versionChecked follows the failure box too, unless this object was deleted while the box was
    // up.
    if (!received && !show(LoadResString(Res::UpdateSiteUnreachable), OneBlank, Prompt::Icon::Exclamation))
        return;
    emit versionChecked();
}

bool WebUpdate::isNewer(const QString &latest) const
{
    try {
        return DataFileUpdate::CompareVersions(m_view.CurrentVersionNumber, latest) < 0;
    } catch (const StartFailure &) {
        return false; // "Conn fail" or any other text that is no version
    }
}

void WebUpdate::BtnUpdate_Click()
{
    // A click is ignored while a step runs or when the view does not offer the button.
    if (m_step != Step::Idle || !m_view.BtnUpdateEnabled || !m_view.BtnUpdateVisible)
        return;
    // An unsupported platform stops here, and the button stays shown.
    if (!platformSupported(GetWindowsVersion())) {
        show(UnsupportedPlatformText, QString(), Prompt::Icon::Information);
        return;
    }
    m_view.BtnUpdateVisible = false;
    emit changed();
    DownloadUpdate();
}

void WebUpdate::DownloadUpdate()
{
    m_view.BtnExitEnabled = false;
    m_view.DlText = QStringLiteral("0kb ") + LoadResString(Res::UpdateOf) + QStringLiteral(" 0Kb");
    m_view.ProgressVisible = true;
    emit changed();
    // The old archive is removed first, so the existence check in archiveFetched sees only this
    // download's file.
    QFile::remove(updatesFile(ArchiveName));
    m_view.ProgressVisible = false;
    m_view.BtnUpdateVisible = false;
    m_view.abcVisible = true;
    emit changed();
    m_step = Step::Archive;
    m_fetch.get(siteUrl(ArchiveName), MostArchiveBytes);
}

void WebUpdate::archiveFetched(const FetchResult &result)
{
    m_view.abcVisible = false;
    // A transfer failure is reported with its error number, and the update button stays disabled.
    if (result.outcome == FetchResult::Outcome::Failed) {
        downloadFailed(result.errorNumber, result.description);
        return;
    }
    const QString local = updatesFile(ArchiveName);
    QString failure;
    // A received body that cannot be written fails with the path-access error number and the
    // writer's message.
    if (result.outcome == FetchResult::Outcome::Received && !OwnerOnly::writeWhole(local, result.body, &failure)) {
        downloadFailed(RuntimeErrors::PathFileAccessError.number, failure);
        return;
    }
    // A NoFile answer writes nothing and, with the old archive removed, ends here; the button and
    // the exit are offered again.
    if (!QFile::exists(local)) {
        m_view.LcommVisible = false;
        m_view.BtnUpdateVisible = true;
        m_view.ProgressVisible = false;
        m_view.BtnExitEnabled = true;
        emit changed();
        show(LoadResString(Res::UpdateDownloadFailed), OneBlank, Prompt::Icon::Exclamation);
        return;
    }
    m_step = Step::Signature;
    // The signature may be up to 1024 bytes; an Ed25519 signature is 64.
    m_fetch.get(siteUrl(SignatureName), MostSignatureBytes);
}

void WebUpdate::downloadFailed(long number, const QString &description)
{
    m_view.BtnUpdateEnabled = false;
    m_view.BtnExitEnabled = true;
    emit changed();
    // The box reads "<number> : <description>".
    show(QString::number(number) + QStringLiteral(" : ") + description, QString(), Prompt::Icon::Critical);
}

// The archive has arrived: whatever the install brings, the program ends.
void WebUpdate::signatureFetched(const FetchResult &result)
{
    // Any answer without a body gives an empty signature, which verify reports as Missing once a
    // usable key is found.
    const QByteArray signature = result.outcome == FetchResult::Outcome::Received ? result.body : QByteArray();
    m_view.BtnUpdateVisible = true;
    m_view.BtnUpdateEnabled = false;
    m_view.ProgressVisible = false;
    m_step = Step::Installing;
    emit changed();
    // endProgram is copied before the install, because the install's boxes can delete this object
    // along with m_handOver.
    const std::function<void()> endProgram = m_handOver.endProgram;
    const QPointer<WebUpdate> alive(this);
    InstallUpdate(signature);
    // m_step is written only if this object survived the install.
    if (alive)
        m_step = Step::Idle;
    // The program ends whether the install succeeded or not.
    if (endProgram)
        endProgram();
}

void WebUpdate::InstallUpdate(const QByteArray &signature)
{
    const auto aborted = [this] { show(LoadResString(Res::UpdateUnzipFailed), OneBlank, Prompt::Icon::Exclamation); };
    const QString archive = updatesFile(ArchiveName);
    QFile file(archive);
    // The archive is read back from disk, so the bytes that are verified are the very file that
    // gets unpacked.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    const UpdateSignature::Check check = UpdateSignature::verify(bytes, signature, m_keyFile);
    if (check != UpdateSignature::Check::Verified) {
        // The refusal box comes first; the unzip-failed box follows only if this object survived
        // it.
        if (show(UpdateSignature::refusalText(check)))
            aborted();
        return;
    }

    CGUnzipFiles unzip;
    unzip.setZipFileName(archive);
    unzip.setExtractDir(AppContext::instance().programFolder() + QLatin1Char('/'));
    // Entries are extracted without their folders, straight into the program folder, and replace
    // existing files.
    unzip.setHonorDirectories(false);
    unzip.setOverWriteFiles(true);
    // Part of a new build next to part of the old one would leave a program that neither version is.
    unzip.setAllOrNothing(true);
    long result = 0;
    try {
        result = unzip.Unzip(QString(), QString());
    } catch (const ZipError &error) {
        // A ZipError is shown with its own number and description, without the unzip-failed box.
        show(installError(error.number, error.description));
        return;
    }
    // A non-zero result shows the unzipper's last message and then the unzip-failed box.
    if (result != 0) {
        if (show(unzip.GetLastMessage()))
            aborted();
        return;
    }
    // When there is no new build to start, the failure reads as file-not-found.
    if (!startNewBuild())
        show(installError(RuntimeErrors::FileNotFound.number, RuntimeErrors::FileNotFound.description));
}

// The tray icon goes, the main window's settings are written, and the new build takes over.
bool WebUpdate::startNewBuild()
{
    AppContext &context = AppContext::instance();
    const QString newBuild = UpdateHandOver(context.programFolder()).newBuildPath();
    // An empty path returns false before anything is closed. Otherwise the build gets mode 0755:
    // owner read, write and execute, and read and execute for group and others.
    if (newBuild.isEmpty())
        return false;
    // Archives made on Windows carry no execute bits.
    QFile::setPermissions(newBuild, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (m_handOver.CloseTray)
        m_handOver.CloseTray();
    if (m_handOver.writeUnloadSettings)
        m_handOver.writeUnloadSettings();
    // The archive is deleted before the launch, and the single-instance hold is released so the
    // new build can take it.
    QFile::remove(updatesFile(ArchiveName));
    SingleInstance::program().release();
    // The launcher's result is returned; by this point the tray is closed and the settings are
    // written, whether the build starts or not.
    return context.launcher().start(newBuild, {QStringLiteral("/update")}, Launcher::WindowStyle::Normal);
}

void WebUpdate::cancel()
{
    m_fetch.cancel();
    m_web.cancel();
    // An install that is running keeps its step, so nothing new can start underneath it. Any other
    // step returns to Idle, where fetched drops a late result.
    if (m_step != Step::Installing)
        m_step = Step::Idle;
}

// The fetch hands the whole body over, so no piece of the response is left to read here.
void WebUpdate::FtpCon_StateChanged(int state)
{
    if (state != UpdateFetch::ResponseCompleted)
        return;
    m_view.FtpResponse.clear();
    emit changed();
}
