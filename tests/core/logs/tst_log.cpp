/*
 * Tests the Log writers (general, loading, TCP and CDR) inside a TestContext, whose folder, clock
 * and prompter stand in for the program's. Each writer picks its file from the clock's date and
 * appends one line ending in CRLF, with control characters turned into blanks. The CDR writer also
 * converts its start-time and duration fields, and it writes a description file when its folder is
 * new. init sets the AppContext source and operator that appear in general and loading lines. The
 * tests show that a CDR that cannot be written leaves an error line in the general log, and that
 * no writer shows a prompt.
 */
#include "core/common/AppContext.h"
#include "core/logs/Log.h"
#include "support/FileSizeLimit.h"
#include "support/PermissiveUmask.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString Title = TestContext::Title;

QStringList cdrFields(const QString &startTime, const QString &duration)
{
    QStringList fields;
    // This builds 26 placeholder fields, f1 to f26, which is the count a CDR line needs. A list of
    // 25 is rejected as too few.
    for (int i = 1; i <= 26; ++i)
        fields << QStringLiteral("f%1").arg(i);
    // Index 2 is the call start in seconds and index 3 the duration, matching the third and fourth
    // names in the description file.
    fields[2] = startTime;
    fields[3] = duration;
    return fields;
}

// One line with `text` through the named writer: "general", "loading", "tcp" or "cdr" (as the caller).
void writeWith(const QString &writer, const QString &text)
{
    if (writer == "general")
        Log::WriteLog(text);
    else if (writer == "loading")
        Log::LoadingLog(text);
    else if (writer == "tcp")
        Log::TCP_Log(text);
    else {
        QStringList fields = cdrFields("0", "1");
        // The text goes in index 5, so the control-character test can find it in the written CDR
        // line.
        fields[5] = text;
        Log::CDR_Log(fields);
    }
}

} // namespace

class LogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestContext> m_context;

    QString path(const QString &name) const { return m_context->filePath(name); }

    QByteArray contents(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every line these tests write is stamped 14:07:09 on the given day.
    void setToday(QDate date) { m_context->clock->set(QDateTime(date, QTime(14, 7, 9))); }

private slots:
    void init()
    {
        // A fresh context per test gives an empty folder and a clock at the default day, which the
        // expected file names and timestamps rely on.
        m_context = std::make_unique<TestContext>();
        AppContext &context = AppContext::instance();
        // These two values fill the source and operator columns of general and loading lines.
        context.LogSource = QStringLiteral("STARTUP");
        context.LogOperator = QStringLiteral("None");
    }

    void fileNamesFollowTheDate_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("file");
        const QDate lastOfYear(2026, 12, 31);
        const QDate newYear(2027, 1, 1);
        const QDate march(2026, 3, 5);
        QTest::newRow("general, month") << "general" << march << Title + " LOG 3-2026.TXT";
        QTest::newRow("general, December") << "general" << lastOfYear << Title + " LOG 12-2026.TXT";
        QTest::newRow("general, next month") << "general" << newYear << Title + " LOG 1-2027.TXT";
        QTest::newRow("loading, year") << "loading" << lastOfYear << "LOADING 2026.VRD";
        QTest::newRow("loading, next year") << "loading" << newYear << "LOADING 2027.VRD";
        // The leading blank in ' TCP_LOG' and ' CDR_LOG' is part of the file name. Month and day
        // numbers are written without leading zeros.
        QTest::newRow("tcp, month") << "tcp" << march << "VRD_Logs/ TCP_LOG 3-2026.TXT";
        QTest::newRow("tcp, next month") << "tcp" << newYear << "VRD_Logs/ TCP_LOG 1-2027.TXT";
        QTest::newRow("cdr, day") << "cdr" << march << "CDR_LOG/ CDR_LOG 2026-3-5.TXT";
        QTest::newRow("cdr, next day") << "cdr" << QDate(2026, 3, 6) << "CDR_LOG/ CDR_LOG 2026-3-6.TXT";
    }
    void fileNamesFollowTheDate()
    {
        QFETCH(QString, writer);
        QFETCH(QDate, date);
        QFETCH(QString, file);
        setToday(date);
        writeWith(writer, "x");
        QVERIFY2(QFileInfo(path(file)).isFile(), qPrintable(QDir(m_context->path()).entryList().join(", ")));
        // Log files must not be readable by group or others.
        QCOMPARE(QFileInfo(path(file)).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }

    void whatTheLogsMakeIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("writer");
        QTest::newRow("general log") << Title + " LOG 3-2026.TXT" << 0600 << "general";
        QTest::newRow("tcp folder") << "VRD_Logs" << 0700 << "tcp";
        QTest::newRow("tcp log") << "VRD_Logs/ TCP_LOG 3-2026.TXT" << 0600 << "tcp";
        QTest::newRow("cdr folder") << "CDR_LOG" << 0700 << "cdr";
        QTest::newRow("cdr log") << "CDR_LOG/ CDR_LOG 2026-3-5.TXT" << 0600 << "cdr";
        QTest::newRow("cdr description") << "CDR_LOG/  LOG FILE DESCRIPTION.TXT" << 0600 << "cdr";
    }
    void whatTheLogsMakeIsTheUsersAlone()
    {
        QFETCH(QString, file);
        QFETCH(int, mode);
        QFETCH(QString, writer);
        setToday(QDate(2026, 3, 5));
        {
            // The umask is permissive for this one write only, so the 0600 and 0700 results come
            // from the modes the writers set and not from the process umask.
            const PermissiveUmask umask;
            writeWith(writer, "x");
        }
        // modeOf returns the mode as octal text, so the expected value is printed in base 8; for
        // example, 0600 becomes '600'.
        QCOMPARE(PermissiveUmask::modeOf(path(file)), QString::number(mode, 8));
    }

    void generalAndLoadingLines_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::newRow("general") << false;
        QTest::newRow("loading") << true;
    }
    void generalAndLoadingLines()
    {
        QFETCH(bool, loading);
        // Both writers take (text, source) and write the same line layout, so one pointer serves
        // both rows; only the file name differs.
        const auto write = loading ? &Log::LoadingLog : &Log::WriteLog;
        // An explicit source replaces LogSource. An empty source falls back to the STARTUP value
        // set in init.
        write("first", "Main");
        // Advancing 61 seconds moves 14:07:09 to 14:08:10, the time on the second and third lines.
        m_context->clock->advance(61);
        write("second", "");
        // The tab, CR and LF each become one blank, in the source as well as the text. That gives
        // two blanks where CRLF stood, and the record stays on one line.
        write("tab\there\r\nand line", "src\tx");
        const QString file = loading ? "LOADING 2026.VRD" : Title + " LOG 3-2026.TXT";
        // The columns are date and time, a 0, source, operator and text, separated by tabs.
        QCOMPARE(contents(file), QByteArray("05/03/2026 14:07:09\t0\tMain\tNone\tfirst\r\n"
                                            "05/03/2026 14:08:10\t0\tSTARTUP\tNone\tsecond\r\n"
                                            "05/03/2026 14:08:10\t0\tsrc x\tNone\ttab here  and line\r\n"));
    }

    void tcpLine()
    {
        // A TCP line has only the timestamp and the text, so the CRLF in 'GET' ends up as two
        // trailing blanks.
        Log::TCP_Log("GET\r\n");
        Log::TCP_Log("ACK");
        QCOMPARE(contents("VRD_Logs/ TCP_LOG 3-2026.TXT"),
                 QByteArray("05/03/2026 14:07:09\tGET  \r\n05/03/2026 14:07:09\tACK\r\n"));
    }

    void controlCharactersBecomeBlanks_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("file");
        QTest::newRow("general") << "general" << Title + " LOG 3-2026.TXT";
        QTest::newRow("loading") << "loading" << "LOADING 2026.VRD";
        QTest::newRow("tcp") << "tcp" << "VRD_Logs/ TCP_LOG 3-2026.TXT";
        QTest::newRow("cdr") << "cdr" << "CDR_LOG/ CDR_LOG 2026-3-5.TXT";
    }
    void controlCharactersBecomeBlanks()
    {
        QFETCH(QString, writer);
        QFETCH(QString, file);
        // An escape sequence that would recolour a terminal, a NUL, DEL and a C1 control from a peer.
        const QString peerText = QStringLiteral("a\x1b[31mb") + QChar(0) + QStringLiteral("c\x7f" "d") + QChar(0x85) + "e";
        writeWith(writer, peerText);

        const QByteArray written = contents(file);
        // ESC, NUL, DEL and the C1 control each became one blank, while the printable text around
        // them, including '[31m', is kept.
        QVERIFY2(written.contains("\ta [31mb c d e"), written.constData());
        // No byte below 0x20 may appear in the file except tab, CR and LF.
        for (char c = 0; c < 0x20; ++c)
            QVERIFY2(c == '\t' || c == '\r' || c == '\n' || !written.contains(c), qPrintable(QString::number(c)));
        QVERIFY(!written.contains('\x7f'));
        // A single LF shows that the text added no line break of its own.
        QCOMPARE(written.count('\n'), 1);
    }

    void cdrLineConvertsStartAndDuration()
    {
        // A start of 0 seconds becomes the epoch timestamp and 3661 seconds becomes 01:01:01. The
        // other 24 fields pass through unchanged.
        Log::CDR_Log(cdrFields("0", "3661"));
        QStringList expected = cdrFields("01/01/1970 00:00:00", "01:01:01");
        // A CDR line is just its fields joined by tabs and ending in CRLF, with no timestamp or
        // source prefix.
        QCOMPARE(contents("CDR_LOG/ CDR_LOG 2026-3-5.TXT"), (expected.join('\t') + "\r\n").toUtf8());
    }

    void cdrDescriptionWrittenOnceAndAgainAfterTheFolderIsGone()
    {
        const QString description = "CDR_LOG/  LOG FILE DESCRIPTION.TXT";
        const QByteArray line = "subscrID, fileType, callStartTime, callDuration, calledUser, callerUser, callGUID, "
                                "callDetails, clirCaller, rtpTxPackets, rtpTxCodec, rtpTxPacketSize, rtpRxPackets, "
                                "rtpRxCodec, rtpRxPacketSize, rtpRxLost, rtpRxJitter, rtpRxMaxDelay, "
                                "rtpDelayIncreaseCount, rtpDelayDecreaseCount, faxTxPackets, faxTxDuplicatePackets, "
                                "faxRxPackets, faxRxLostPackets, faxRxBadPackets, faxRxDuplicatePackets\r\n";
        // Two lines on the same day write the description file once, so it holds a single line of
        // field names.
        Log::CDR_Log(cdrFields("0", "1"));
        Log::CDR_Log(cdrFields("0", "2"));
        QCOMPARE(contents(description), line);
        QCOMPARE(contents("CDR_LOG/ CDR_LOG 2026-3-5.TXT").count('\n'), 2);

        // After the whole folder is deleted, the next CDR recreates it and writes the description
        // again.
        QVERIFY(QDir(path("CDR_LOG")).removeRecursively());
        Log::CDR_Log(cdrFields("0", "1"));
        QCOMPARE(contents(description), line);
        // The CDR writes create no folder other than CDR_LOG.
        QCOMPARE(QDir(m_context->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList("CDR_LOG"));
    }

    void badCdrGivesAnErrorLineAndNoCdrLine_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty duration") << cdrFields("0", "") << "13 Type mismatch";
        QTest::newRow("start time not a number") << cdrFields("soon", "5") << "13 Type mismatch";
        // A start time too large for a date gives the overflow error instead of a type mismatch.
        QTest::newRow("start time past the last date") << cdrFields("1e15", "5") << "6 Overflow";
        // Dropping the last field leaves 25 of the 26 needed.
        QTest::newRow("too few fields") << cdrFields("0", "5").mid(0, 25)
                                        << "450 Wrong number of arguments or invalid property assignment";
    }
    void badCdrGivesAnErrorLineAndNoCdrLine()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, error);
        Log::CDR_Log(fields);
        // A rejected CDR leaves no day file. The error line goes to the general log with the
        // source and operator from init.
        QVERIFY(!QFileInfo::exists(path("CDR_LOG/ CDR_LOG 2026-3-5.TXT")));
        QCOMPARE(contents(Title + " LOG 3-2026.TXT"),
                 ("05/03/2026 14:07:09\t0\tSTARTUP\tNone\tERROR Module(Log) Sub(CDR_Log) " + error + "\r\n").toUtf8());
    }

    // A CDR that cannot reach its file leaves the error line in the general log.
    void unwritableCdrGivesAnErrorLine_data()
    {
        QTest::addColumn<QString>("blocked"); // what stands in the way
        QTest::addColumn<QString>("error");
        QTest::newRow("the CDR folder is a file") << "folder"
                                                  << "75 Path/File access error";
        QTest::newRow("the day's file is a folder") << "day file"
                                                    << "75 Path/File access error";
        QTest::newRow("the description file does not fit") << "description"
                                                           << "61 Disk full";
        QTest::newRow("the line does not fit") << "line"
                                               << "61 Disk full";
    }
    void unwritableCdrGivesAnErrorLine()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, error);
        const QString dayFile = "CDR_LOG/ CDR_LOG 2026-3-5.TXT";
        const QString generalLog = Title + " LOG 3-2026.TXT";
        QStringList fields = cdrFields("0", "1");
        if (blocked == "folder") {
            // A plain file named CDR_LOG stops the folder from being made.
            QFile file(path("CDR_LOG"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (blocked != "description") {
            // The folder is there already, so no description file is written.
            QVERIFY(QDir().mkpath(path(blocked == "day file" ? dayFile : "CDR_LOG")));
        }
        // The general log's line fits where the description (about 500 bytes) and a long CDR line do not.
        fields[7] = QString(400, u'x');
        std::optional<FileSizeLimit> full;
        if (blocked == "description" || blocked == "line") {
            full.emplace(qint64(200));
            QVERIFY(full->isValid());
        }

        Log::CDR_Log(fields);
        // The size cap covers only the CDR call, not the reads that follow.
        full.reset();

        QCOMPARE(contents(generalLog),
                 ("05/03/2026 14:07:09\t0\tSTARTUP\tNone\tERROR Module(Log) Sub(CDR_Log) " + error + "\r\n").toUtf8());
        // When the description cannot be written, no day file is created either.
        if (blocked == "description")
            QVERIFY(!QFileInfo::exists(path(dayFile)));
    }

    void cdrStartTime_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << "0" << "01/01/1970 00:00:00";
        QTest::newRow("no zone shift") << "1700000000" << "14/11/2023 22:13:20";
        // Blanks around the number are accepted, and 86399 seconds is the last second of the first
        // day.
        QTest::newRow("blanks around") << " 86399 " << "01/01/1970 23:59:59";
        // Negative seconds count back from the epoch.
        QTest::newRow("before 1970") << "-86400" << "31/12/1969 00:00:00";
    }
    void cdrStartTime()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, text);
        QCOMPARE(Log::CdrStartTimeText(seconds), std::optional(text));
    }

    void cdrDuration_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0" << "00:00:00";
        QTest::newRow("hour minute second") << "3661" << "01:01:01";
        QTest::newRow("last second of a day") << "86399" << "23:59:59";
        // Durations wrap at a day: 86400 shows as 00:00:00, and 90061 = 86400 + 3661 shows as
        // 01:01:01.
        QTest::newRow("a day wraps") << "86400" << "00:00:00";
        QTest::newRow("past a day") << "90061" << "01:01:01";
    }
    void cdrDuration()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, text);
        QCOMPARE(Log::CdrDurationText(seconds), std::optional(text));
    }

    void writersNeverFailLoudly()
    {
        // The program folder is a regular file: no log can be written, and no call complains.
        QFile blocker(path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // With the program folder set to a regular file, every path the writers build lies under a
        // file and cannot be created.
        AppContext::instance().setProgramFolder(path("blocker"));
        Log::WriteLog("a");
        Log::LoadingLog("b");
        Log::TCP_Log("c");
        Log::CDR_Log(cdrFields("0", "1"));
        // The blocker is still a file, so no writer replaced it with a folder.
        QVERIFY(QFileInfo(path("blocker")).isFile());
        // None of the four failed writes showed a prompt.
        QVERIFY(m_context->prompter->shown().isEmpty());
    }
};

QTEST_GUILESS_MAIN(LogTest)
#include "tst_log.moc"
