#pragma once

#include "platform/callcontrol/DialogInfo.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The dialog log: one TAB-separated line per dialog event in Dialog_LOG/"Dialog_LOG <month>-<year>.TXT"
// under the program folder, one file per month, with a description file written when the folder is made.
class DialogLog
{
public:
    explicit DialogLog(QString programFolder);

    // DialogChanged: appends the event's line to this month's file.
    void write(const DialogInfo &dialog) const;

    QString folderPath() const;
    static QString fileName(const QDate &today);
    // The twelve fields as the line writes them.
    static QStringList fields(const DialogInfo &dialog);

private:
    QString m_programFolder;
};
