#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The program's text logs (general, TCP, CDR and dialog logs, the boxes of a headless run) as they grow
// during one run: remembers each file's size at the start and gives the lines written since.
class ProgramLogs
{
public:
    explicit ProgramLogs(const QString &programFolder);

    // Each log that gained lines, by its path inside the program folder, with those lines.
    QList<std::pair<QString, QStringList>> newLines() const;

    // True once the CDR log gained a record that holds `text`.
    bool callRecorded(const QString &text) const;

private:
    QStringList logFiles() const;

    QString m_folder;
    QHash<QString, qint64> m_sizesAtStart;
};
