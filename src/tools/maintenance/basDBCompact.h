#pragma once

#include "core/data/DbError.h"
#include "tools/maintenance/clsDFInfo.h"

#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Compacts a database file in place: checks it, backs it up into a work folder, compacts it into a new
// file there, puts that file in place of the database, reports the sizes and records the date of the
// compaction in the settings database. The database is never left missing: every file is put in place by
// a copy beside its target that is then renamed over it, and a failed replacement brings the backup back.
class basDBCompact
{
public:
    // The free space of the volume that holds a folder; false when it cannot be read.
    using FreeSpaceProbe = std::function<bool(const QString &folder, qint64 &freeBytes)>;
    // Writes a compacted copy of a database file to a new file; the engine's error when it failed.
    using Compactor = std::function<std::optional<DbError>(const QString &source, const QString &destination)>;

    basDBCompact();
    ~basDBCompact();

    // Ends the run: releases DFInfo and starts the clean-up program "_Tavrin.exe" of the program folder
    // on the work folder; when the program folder lacks it, the general log says so and a work folder
    // that the run made itself is removed here.
    void StartTavrin();

    void CompactDB();
    bool RemoveTempDatabases();
    bool ReplaceDatabase(QFile::Permissions attributes);
    bool SelectWorkArea();
    bool DatabaseIsFree();
    // The checks of the database to compact before a run: a path, a database name, a file that is
    // there, and a folder that may be written (the user may try again there).
    bool ValidateSelectedDatabase();

    // The disk and file object of the current run; made on first use, released by StartTavrin.
    clsDFInfo &DFInfo();

    void setFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }
    void setCompactor(Compactor compactor) { m_compactor = std::move(compactor); }

    // A question that the user may answer with "again" is asked at most this often in one loop.
    static constexpr int RetryLimit = 20;

    QString DatabaseToCompact; // set by the caller
    QString DatabasePath;
    QString WorkAreaSetting; // empty: a new folder under the temporary folder
    QString WorkFolder;      // always ends in "/"
    bool WorkFolderCreated = false;
    QString WorkFolderName;
    QString DatabaseFolder;
    QString DatabaseFileName;
    QString NewFileName;
    QString BakFileName;
    qint64 OriginalSize = 0;
    qint64 CompactedSize = 0;
    long LastCopyResult = 0; // non-zero: the last file copy succeeded
    QString AnimationFolder;
    QString AnimationFile;

private:
    enum class Step { Again, Done };
    Step compactOnce();
    Step askForMoreSpace();
    Step reportFailedCompaction(QFile::Permissions attributes);
    void reportStatistics();
    bool isVolumeRoot(const QString &folder) const;
    bool copyFile(const QString &source, const QString &target, QFile::Permissions permissions);
    void removeOwnWorkFolder();

    std::unique_ptr<clsDFInfo> m_dfInfo;
    QString m_ownWorkFolder; // the work folder that SelectWorkArea made, until it is removed
    FreeSpaceProbe m_freeSpace;
    Compactor m_compactor;
};
