#pragma once

#include "core/common/Prompter.h"
#include "tools/update/UpdateFetch.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// What the web update window shows, control by control.
struct WebUpdateView
{
    QString CurrentVersionNumber;
    QString LatestVersionNumber;
    bool LcommVisible = false;
    QString Lcomm; // 2771 while the version is fetched, afterwards why nothing can be installed
    bool BtnUpdateEnabled = false;
    bool BtnUpdateVisible = true;
    bool BtnExitEnabled = true;
    bool ProgressVisible = false; // ProgressBar at 0 and DlText
    QString DlText;
    bool abcVisible = false;
    QString changeLog; // the change-log page as HTML; empty until it has arrived
    QString FtpResponse;
};

// What the web update needs of the program around it.
struct WebUpdateHandOver
{
    std::function<void()> CloseTray;
    // The main window's per-user settings as its unload writes them: the program ends without that unload.
    std::function<void()> writeUnloadSettings;
    std::function<void()> endProgram;
};

// The web update below its window: the running and the latest version, the change log, and the update
// itself: download "Fenlo.zip" and its signature "Fenlo.zip.sig" from the update site, verify the archive
// against the configured public key, unpack it over the program folder and hand over to the new build
// with "/update". Once an archive has arrived the program ends, whether the update went in or not.
class WebUpdate : public QObject
{
    Q_OBJECT

public:
    explicit WebUpdate(WebUpdateHandOver handOver, QObject *parent = nullptr);

    const WebUpdateView &view() const { return m_view; }

    // The "Updates" folder, the running version and the change log.
    void Load();
    // Fetches the version file; `versionChecked` follows.
    void GetLatestVersion();
    // The platform gate, then the download; ignored unless an update is offered.
    void BtnUpdate_Click();
    // Stops any transfer.
    void cancel();
    void FtpCon_StateChanged(int state);

    static bool platformSupported(const QString &windowsVersion);
    static QString runningVersion();

    static const QString UpdatesFolder;
    static const QString VersionFileName;
    static const QString ChangeLogName;
    static const QString ArchiveName;
    static const QString SignatureName;
    static const QString UnsupportedPlatformText;
    static const QString NoKeyText;

signals:
    void changed();
    void versionChecked();

private:
    enum class Step { Idle, Version, Archive, Signature, Installing };

    void fetched(const FetchResult &result);
    void changeLogFetched(const FetchResult &result);
    void versionFetched(const FetchResult &result);
    void DownloadUpdate();
    void archiveFetched(const FetchResult &result);
    void downloadFailed(long number, const QString &description);
    void signatureFetched(const FetchResult &result);
    void InstallUpdate(const QByteArray &signature);
    bool startNewBuild();
    bool isNewer(const QString &latest) const;
    void showResting();

    QUrl siteUrl(const QString &file) const;
    QString updatesFile(const QString &name) const;
    // Shows a box; false when this object was deleted while it was up.
    bool show(const QString &text, const QString &title = QString(), Prompt::Icon icon = Prompt::Icon::None);

    WebUpdateHandOver m_handOver;
    WebUpdateView m_view;
    UpdateFetch m_fetch; // the version file and the archive
    UpdateFetch m_web;   // the change log
    Step m_step = Step::Idle;
    QString m_site;
    QString m_keyFile;
    bool m_keyUsable = false;
};
