#pragma once

#include "core/data/DbError.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// One database file opened directly by its path for the merge. A missing file fails to open; it is never
// created.
class MergeConnection
{
public:
    enum class Access { ReadOnly, ReadWrite };

    MergeConnection(const QString &path, Access access);
    ~MergeConnection();
    MergeConnection(const MergeConnection &) = delete;
    MergeConnection &operator=(const MergeConnection &) = delete;

    // Nothing when it opened; else the driver's error.
    std::optional<DbError> open();
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QString m_path;
    Access m_access;
};

// Brings the live settings database up to the shipped template "NEW_VRD.Mdb" during an update: the
// template's tables, columns and saved queries that the live file lacks are added, and rows that the live
// file lacks are copied into the read-only tables and into the tables added now. User data is never
// changed. Each pass is one transaction; a pass that fails is rolled back and written to the error log.
class DataFileMerge
{
public:
    // Where the merge writes a line for each change it makes.
    QString UpdateLogFile;

    // Missing tables. Keeps both connections for the passes that follow.
    void UpdatePass1(const QSqlDatabase &live, const QSqlDatabase &templateFile, bool &changed);
    // Missing columns of the tables both files have.
    void UpdatePass2(bool &changed);
    // Missing rows of the read-only tables and of the tables added in pass 1.
    void UpdatePass3(bool &changed);
    // Missing saved queries.
    void UpdatePass4(bool &changed);

    bool HasErrors() const { return m_hasErrors; }
    // The merge's own error log, beside the update log.
    QString ErrorLogFile() const;

private:
    using Step = bool (DataFileMerge::*)(QString &failure);
    void runPass(const QString &name, Step step, bool &changed);
    bool addMissingTables(QString &failure);
    bool addMissingColumns(QString &failure);
    bool addMissingRows(QString &failure);
    bool addMissingViews(QString &failure);
    bool addMissingSchemaObjects(const QString &type, QString &failure);
    bool copyMissingRows(const QString &table, QString &failure);
    bool execute(const QString &statement, QString &failure);
    static void logLine(const QString &file, const QString &text);

    QSqlDatabase m_live;
    QSqlDatabase m_template;
    QSet<QString> m_addedTables; // lower-case names
    QStringList m_pendingLines;   // the changes of the running pass, logged once it is committed
    bool m_hasErrors = false;
};
