#pragma once

#include "tools/zip/CodeModule.h"
#include "tools/zip/LibZip.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <ctime>

// One unpack run over libzip. The members are unpacked into a staging folder inside the target folder
// first and moved into place only when every one of them came out whole (asked for all or nothing, also
// only when none was left out); link members are never made,
// links in the target folder are never written through, and execute bits come only from members made on
// Unix.
class UnzipRun
{
public:
    UnzipRun(const QString &zipFileName, const QString &extractDir, const CodeModule::UnzipOptions &options);
    long run();

private:
    struct Member
    {
        zip_uint64_t index = 0;
        QString name;
        QString relativePath;
        bool folder = false;
        bool encrypted = false;
        std::time_t modified = 0;
        qint64 size = 0;
        quint32 permissions = 0644;
    };
    enum class Read { Whole, LeftOut, Damaged, Failed };

    long listMembers();
    long testMembers();
    long unpack();
    bool plan(const QString &target);
    bool planMember(zip_uint64_t index, const QString &target);
    bool wanted(const Member &member, const QString &path);
    bool leadsThroughLink(const QString &target, const QString &relativePath) const;
    bool enoughSpace(const QString &target);
    bool stage(const Member &member, const QString &staging);
    bool place(const QString &target, const QString &staging);
    LibZip::File open(const Member &member, bool &leftOut);
    Read readAll(const Member &member, QFile *file);
    Read copy(const Member &member, zip_file_t *entry, QFile *file, QString &damage);
    Member describe(zip_uint64_t index) const;

    void print(const QString &line) const;
    void detail(const QString &line) const;
    void warn(const QString &line);

    QString m_zipFileName;
    QString m_extractDir;
    CodeModule::UnzipOptions m_options;
    LibZip::Archive m_archive;
    QList<Member> m_members;
    QHash<QString, qsizetype> m_planned; // relative path -> index in m_members
    QByteArray m_password;
    bool m_replaceNone = false;
    bool m_warned = false;
    bool m_cancelled = false;
};
