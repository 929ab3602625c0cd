/*
 * Tests DialogLog, which writes each dialog event as one tab-separated line. The line goes to a
 * monthly file in a Dialog_LOG folder under the given program folder, and the first write also
 * creates a description file. The TestContext clock fixes the date, which chooses the file name.
 * sampleDialog supplies one fully filled dialog whose coded fields turn into text. Static fields()
 * is checked column by column for that mapping. Further tests cover control characters and an
 * empty program folder.
 */
#include "core/common/AppContext.h"
#include "calls/engine/DialogLog.h"
#include "core/common/StringTable.h"
#include "support/TestContext.h"

#include <QDir>
#include <QtTest>

namespace {

// A file that cannot be opened reads as empty, so a missing file fails the comparison instead of
// the test crashing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The codes here appear as text in the expected line: direction 1 is "Recipient", dialogState 4
// "Confirmed", stateEvent 4 "Remote bye", callState 2 "With extension" and callType 1 "SIP".
DialogInfo sampleDialog()
{
    DialogInfo dialog;
    dialog.subscrID = QStringLiteral("S1");
    dialog.callID = QStringLiteral("C7");
    dialog.direction = 1;
    dialog.dialogState = 4;
    dialog.stateEvent = 4;
    dialog.duration = 42;
    // An empty replaces field shows as two tabs next to each other.
    dialog.replaces = QString();
    dialog.callState = 2;
    dialog.referredBy = QStringLiteral("ref");
    dialog.localName = QStringLiteral("Front desk");
    dialog.remoteName = QStringLiteral("sip:5551@pbx");
    dialog.callType = 1;
    return dialog;
}

} // namespace

class DialogLogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestContext> m_context;

    QString logFolder() const { return m_context->filePath("Dialog_LOG"); }

private slots:
    void init()
    {
        m_context = std::make_unique<TestContext>();
        // March 2026 gives the month file "Dialog_LOG 3-2026.TXT".
        m_context->clock->set(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    }

    void firstEventMakesFolderAndDescriptionThenLaterEventsOnlyAppend()
    {
        const DialogLog log(m_context->path());
        log.write(sampleDialog());
        // The description file's name starts with two blanks.
        const QString description = logFolder() + "/  LOG FILE DESCRIPTION.TXT";
        const QByteArray expectedDescription =
            "subscrID As String, callID As String, direction As Integer, dialogState As Integer, stateEvent As "
            "Integer, duration As Long, replaces As String, callState As Integer, referredBy As String, localName As "
            "String, remoteName As String, ByVal callType as string\r\n";
        QCOMPARE(readAll(description), expectedDescription);

        const QString monthFile = logFolder() + "/Dialog_LOG 3-2026.TXT";
        // The duration 42 is written as " 42" with a leading blank.
        const QByteArray line = "S1\tC7\tRecipient\tConfirmed\tRemote bye\t 42\t\tWith extension\tref\tFront desk\t"
                                "sip:5551@pbx\tSIP\r\n";
        QCOMPARE(readAll(monthFile), line);
        // Neither group nor others get read or write permission on the month file.
        QCOMPARE(QFile::permissions(monthFile) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                  | QFile::WriteOther),
                 QFile::Permissions());

        log.write(sampleDialog());
        // The second write appends to the month file and leaves the description as it was.
        QCOMPARE(readAll(monthFile), line + line);
        QCOMPARE(readAll(description), expectedDescription);
        QVERIFY(m_context->prompter->shown().isEmpty());
    }

    void newMonthStartsNewFile()
    {
        const DialogLog log(m_context->path());
        m_context->clock->set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        log.write(sampleDialog());
        m_context->clock->set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
        log.write(sampleDialog());
        // The month number has no leading zero, so "1-2027" sorts before "12-2026" by name, and
        // each month got its own file.
        QCOMPARE(QDir(logFolder()).entryList({"Dialog_LOG *"}, QDir::Files, QDir::Name),
                 QStringList({"Dialog_LOG 1-2027.TXT", "Dialog_LOG 12-2026.TXT"}));
        QCOMPARE(readAll(logFolder() + "/Dialog_LOG 1-2027.TXT").count('\n'), 1);
    }

    void codedFields_data()
    {
        // field is the 0-based column in fields(): 2 is direction, 3 dialogState, 4 stateEvent, 5
        // duration, 7 callState and 11 callType.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("direction initiator") << 2 << 0 << "Initiator";
        QTest::newRow("direction other") << 2 << 2 << "None";
        QTest::newRow("dialog state trying") << 3 << 0 << "Trying";
        QTest::newRow("dialog state other") << 3 << 5 << "None";
        QTest::newRow("state event cancelled") << 4 << 0 << "Cancelled";
        QTest::newRow("state event timeout") << 4 << 6 << "Timeout";
        QTest::newRow("state event other") << 4 << -1 << "None";
        QTest::newRow("duration zero") << 5 << 0 << " 0";
        // A negative duration is written as "None", while 0 keeps its number.
        QTest::newRow("duration negative") << 5 << -1 << "None";
        QTest::newRow("call state in queue") << 7 << 1 << "In queue";
        QTest::newRow("call state voicemail") << 7 << 3 << "With voicemail";
        QTest::newRow("call state zero") << 7 << 0 << "None";
        QTest::newRow("call type PBX") << 11 << 0 << "PBX";
        QTest::newRow("call type CR") << 11 << 4 << "CR";
        // An unknown call type is written as "Unknown", not "None" as for the other codes.
        QTest::newRow("call type other") << 11 << 5 << "Unknown";
    }
    void codedFields()
    {
        QFETCH(int, field);
        QFETCH(int, code);
        QFETCH(QString, text);
        DialogInfo dialog = sampleDialog();
        switch (field) {
        case 2: dialog.direction = qint16(code); break;
        case 3: dialog.dialogState = qint16(code); break;
        case 4: dialog.stateEvent = qint16(code); break;
        case 5: dialog.duration = code; break;
        case 7: dialog.callState = qint16(code); break;
        case 11: dialog.callType = qint16(code); break;
        }
        QCOMPARE(DialogLog::fields(dialog).at(field), text);
    }

    void controlCharactersInsideTextFieldsBecomeBlanks()
    {
        DialogInfo dialog = sampleDialog();
        // Tab, CR, LF, ESC and NUL each become one blank: "A\tB\r\nC\x1b[0m\0D" is written as "A B
        // C [0m D".
        dialog.remoteName = QStringLiteral("A\tB\r\nC\x1b[0m") + QChar(0) + QStringLiteral("D");
        DialogLog(m_context->path()).write(dialog);
        const QByteArray written = readAll(logFolder() + "/Dialog_LOG 3-2026.TXT");
        QVERIFY2(written.contains("\tA B  C [0m D\tSIP\r\n"), written.constData());
        // 11 tabs means 12 fields, so no separator came from the name.
        QCOMPARE(written.count('\t'), 11);
    }

    void unknownProgramFolderShowsBoxAndWritesNothing()
    {
        // With an empty program folder the write shows a critical box and writes nothing.
        DialogLog(QString()).write(sampleDialog());
        QCOMPARE(m_context->prompter->shown().size(), 1);
        QCOMPARE(m_context->prompter->shown().first().text, LoadResString(Res::ProgramFolderForgotten));
        QCOMPARE(m_context->prompter->shown().first().title, TestContext::Title);
        QCOMPARE(m_context->prompter->shown().first().icon, Prompt::Icon::Critical);
        QVERIFY(!QDir(logFolder()).exists());
        // The empty folder must not turn into a Dialog_LOG folder at the root.
        QVERIFY(!QDir(QStringLiteral("/Dialog_LOG")).exists());
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(DialogLogTest)
#include "tst_dialoglog.moc"
