#pragma once

#include <QString>

// The two halves of handing the program over to a new build. The web update unpacks the new build as
// "Fenlo.exe" into the program folder and starts it with "/update": that process replaces the installed
// executable with itself (first half) and starts it; the restarted program finds "Fenlo.exe" still there
// and finishes the update (second half). The new build's name is matched without regard to case.
class UpdateHandOver
{
public:
    enum class Replacement { FilesMissing, Replaced, Failed };

    explicit UpdateHandOver(QString programFolder);

    // The installed program's executable in the program folder.
    QString programPath() const;
    // The new build in the program folder, or "" when there is none.
    QString newBuildPath() const;

    // First half: copies the new build beside the installed executable and renames it over it, keeping
    // the execute bit. The old executable stays in place until its replacement is complete. A new build
    // that NewBuildCheck refuses replaces nothing: Failed, with the reason.
    Replacement replaceProgram();
    // Why the last replacement failed.
    QString failure() const { return m_failure; }
    // After a failed replacement: renames the new build so that no later start takes the second half.
    bool setNewBuildAside();

    // Second half: the new build is still in the folder.
    bool isPending() const { return !newBuildPath().isEmpty(); }
    bool removeNewBuild();

    static const QString NewBuildName;
    static const QString SetAsideSuffix;

private:
    bool copyOver(const QString &source, const QString &target);

    QString m_programFolder;
    QString m_failure;
};
