/*
 * Appends one line per dialog event to a monthly file under the program folder, after turning the
 * coded fields into text. Each code is looked up in a list that starts at a given code; a code
 * outside the list becomes "None", or "Unknown" for the call type. On the first write, the folder
 * and its description file are created together if the folder does not exist yet.
 */
#include "calls/engine/DialogLog.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/GenPurp.h"
#include "core/logs/Log.h"
#include "platform/owneronly/OwnerOnly.h"

namespace {

const char DescriptionLine[] =
    "subscrID As String, callID As String, direction As Integer, dialogState As Integer, stateEvent As Integer, "
    "duration As Long, replaces As String, callState As Integer, referredBy As String, localName As String, "
    "remoteName As String, ByVal callType as string";

// The text of a coded field; `texts` starts at code `first`, any other code gives `other`.
QString codeText(int code, int first, const QStringList &texts, const QString &other)
{
    // Example: callStateText(2) gives index 1, "With extension", while code 0 gives index -1 and
    // falls through to other.
    const int index = code - first;
    return index >= 0 && index < texts.size() ? texts.at(index) : other;
}

const QString None = QStringLiteral("None");

QString directionText(int code)
{
    return codeText(code, 0, {QStringLiteral("Initiator"), QStringLiteral("Recipient")}, None);
}

QString dialogStateText(int code)
{
    return codeText(code, 0,
                    {QStringLiteral("Trying"), QStringLiteral("Proceeding"), QStringLiteral("Early"),
                     QStringLiteral("Terminated"), QStringLiteral("Confirmed")},
                    None);
}

QString stateEventText(int code)
{
    return codeText(code, 0,
                    {QStringLiteral("Cancelled"), QStringLiteral("Rejected"), QStringLiteral("Replaced"),
                     QStringLiteral("Local bye"), QStringLiteral("Remote bye"), QStringLiteral("Error"),
                     QStringLiteral("Timeout")},
                    None);
}

QString callStateText(int code)
{
    return codeText(code, 1,
                    {QStringLiteral("In queue"), QStringLiteral("With extension"), QStringLiteral("With voicemail")},
                    None);
}

QString callTypeText(int code)
{
    return codeText(code, 0,
                    {QStringLiteral("PBX"), QStringLiteral("SIP"), QStringLiteral("PSTN"), QStringLiteral("H323"),
                     QStringLiteral("CR")},
                    QStringLiteral("Unknown"));
}

QString durationText(qint32 seconds)
{
    // A negative duration is written as "None"; any other duration gets a leading space.
    return seconds >= 0 ? QLatin1Char(' ') + QString::number(seconds) : None;
}

} // namespace

DialogLog::DialogLog(QString programFolder) : m_programFolder(std::move(programFolder)) {}

QString DialogLog::folderPath() const
{
    return m_programFolder + QStringLiteral("/Dialog_LOG");
}

QString DialogLog::fileName(const QDate &today)
{
    // Example: month 3 gives "Dialog_LOG 3-" followed by the year padded to four digits; the month
    // itself is not padded.
    return QStringLiteral("Dialog_LOG %1-%2.TXT").arg(today.month()).arg(today.year(), 4, 10, QLatin1Char('0'));
}

QStringList DialogLog::fields(const DialogInfo &dialog)
{
    // The order matches the twelve fields named in DescriptionLine.
    return {dialog.subscrID,
            dialog.callID,
            directionText(dialog.direction),
            dialogStateText(dialog.dialogState),
            stateEventText(dialog.stateEvent),
            durationText(dialog.duration),
            dialog.replaces,
            callStateText(dialog.callState),
            dialog.referredBy,
            dialog.localName,
            dialog.remoteName,
            callTypeText(dialog.callType)};
}

void DialogLog::write(const DialogInfo &dialog) const
{
    // Tested before the folder is made, so an unknown program folder never puts a folder at the root.
    if (m_programFolder.isEmpty()) {
        Log::ShowFolderForgotten();
        return;
    }
    const QString folder = folderPath();
    // The check is given its own copy of the path, so folder stays as it is for the paths built
    // below.
    QString probe = folder;
    if (!GenPurp::FolderExists(probe)) {
        // The description file is written only when this write created the folder.
        OwnerOnly::makeFolder(folder);
        Log::AppendLine(folder + QStringLiteral("/  LOG FILE DESCRIPTION.TXT"), {QString::fromLatin1(DescriptionLine)});
    }
    // The file's month comes from the application clock at the time of writing, not from the
    // event.
    const QDate today = AppContext::instance().clock().now().date();
    Log::AppendLine(folder + QLatin1Char('/') + fileName(today), fields(dialog));
}
