/*
 * Feeds CdrRecorder one call detail record at a time through CdrReceived and checks both places it
 * lands. The record always becomes a row in the recorder's list model; when the second argument is
 * true, it also becomes a tab-separated line in the file cdrLogFile names. Each test builds a
 * fresh TestContext in init, so that file starts absent. The list's start time follows the
 * short-date format set through CallControlModule, while the log line uses Log::DateTimeText
 * regardless of it.
 */
#include "core/common/AppContext.h"
#include "calls/cdr/CdrRecorder.h"
#include "core/logs/Log.h"
#include "core/startup/CallControlModule.h"
#include "support/ModelCells.h"
#include "support/TestContext.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every field gets a distinct value so it can be found in the row and in the line. Start time 0 is
// epoch zero. RX G711 with TX G729 shows as "G711/G729", RX first, and the negative fax count
// reaches the last log field unchanged.
CdrRecord sampleCdr(qint32 duration)
{
    CdrRecord cdr;
    cdr.subscrID = QStringLiteral("sub-9");
    cdr.fileType = 1;
    cdr.callStartTime = 0;
    cdr.callDuration = duration;
    cdr.calledUser = QStringLiteral("201");
    cdr.callerUser = QStringLiteral("5551");
    cdr.callGUID = QStringLiteral("guid-1");
    cdr.callDetails = QStringLiteral("answered");
    cdr.clirCaller = true;
    cdr.rtpTxCodec = QStringLiteral("G729");
    cdr.rtpRxCodec = QStringLiteral("G711");
    cdr.rtpRxPackets = 1234;
    cdr.faxRxDuplicatePackets = -7;
    return cdr;
}

} // namespace

class CdrRecorderTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestContext> m_context;

    QString cdrLogFile() const { return m_context->filePath("CDR_LOG/ CDR_LOG 2026-3-5.TXT"); }

    // A missing file gives no lines. The content is split on CRLF with empty lines dropped, then
    // each line on tabs.
    QList<QStringList> cdrLogLines() const
    {
        QFile file(cdrLogFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> lines;
        for (const QString &line : QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts))
            lines.append(line.split(u'\t'));
        return lines;
    }

private slots:
    void init() { m_context = std::make_unique<TestContext>(); }

    void rowAndLogLine_data()
    {
        QTest::addColumn<qint32>("duration");
        QTest::addColumn<QString>("durationText");
        QTest::addColumn<QString>("codecs");
        // 3725 s = 1·3600 + 2·60 + 5 gives 01:02:05. 90000 s is 25 hours and shows 01:00:00, the
        // whole day dropped. A zero duration leaves the codec cell empty.
        QTest::newRow("no duration") << 0 << "00:00:00" << "";
        QTest::newRow("one hour two minutes five seconds") << 3725 << "01:02:05" << "G711/G729";
        QTest::newRow("25 hours wrap at a day") << 90000 << "01:00:00" << "G711/G729";
    }
    void rowAndLogLine()
    {
        QFETCH(qint32, duration);
        QFETCH(QString, durationText);
        QFETCH(QString, codecs);
        CdrRecorder recorder;
        // The row must arrive through exactly one rowsInserted signal, so attached views update.
        QSignalSpy inserted(&recorder.list(), &QAbstractItemModel::rowsInserted);
        recorder.CdrReceived(sampleCdr(duration), true);

        QCOMPARE(inserted.count(), 1);
        QCOMPARE(recorder.list().rowCount(), 1);
        const QStringList expectedRow = {"Stated", "5551", "201", "01/01/1970 00:00:00", durationText, "guid-1",
                                         "answered", codecs, "sub-9"};
        QCOMPARE(ModelCells(recorder.list()).value(0), expectedRow);

        const QList<QStringList> lines = cdrLogLines();
        QCOMPARE(lines.size(), 1);
        const QStringList &fields = lines.first();
        // The log line has 26 fields, and its first nine run in a different order from the list:
        // subscription, type, start, duration, called, caller, GUID, details, then clirCaller
        // written as "True". Field 12 is rtpRxPackets and field 25 faxRxDuplicatePackets.
        QCOMPARE(fields.size(), 26);
        QCOMPARE(fields.mid(0, 9), QStringList({"sub-9", "Stated", "01/01/1970 00:00:00", durationText, "201", "5551",
                                                "guid-1", "answered", "True"}));
        QCOMPARE(fields.at(12), QStringLiteral("1234"));
        QCOMPARE(fields.at(25), QStringLiteral("-7"));
        QVERIFY(m_context->prompter->shown().isEmpty());
    }

    // The list shows the start in the short-date format the program keeps, the log keeps its fixed form.
    void startTimeFollowsTheKeptDateFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint32>("start");
        QTest::addColumn<QString>("shown");
        // A start exactly at midnight shows the date alone, and any other time appends hh:mm:ss.
        // 86400 is one whole day after epoch zero, and 86401 adds the 00:00:01.
        QTest::newRow("month first, midnight shows no time") << "MM/dd/yyyy" << 0 << "01/01/1970";
        QTest::newRow("month first") << "MM/dd/yyyy" << 1700000000 << "11/14/2023 22:13:20";
        QTest::newRow("day first, midnight shows no time") << "dd/MM/yyyy" << 86400 << "02/01/1970";
        QTest::newRow("day first, a second past midnight") << "dd/MM/yyyy" << 86401 << "02/01/1970 00:00:01";
    }
    void startTimeFollowsTheKeptDateFormat()
    {
        QFETCH(QString, format);
        QFETCH(qint32, start);
        QFETCH(QString, shown);
        QVERIFY(CallControlModule::SetShortDateFormat(format));
        CdrRecorder recorder;
        CdrRecord cdr = sampleCdr(5);
        cdr.callStartTime = start;
        recorder.CdrReceived(cdr, true);

        QCOMPARE(recorder.list().index(0, CdrListModel::StartTime).data().toString(), shown);
        // Log field 2 is compared with the UTC text Log::DateTimeText gives, whatever the
        // short-date format is.
        QCOMPARE(cdrLogLines().value(0).value(2), Log::DateTimeText(QDateTime::fromSecsSinceEpoch(start, Qt::UTC)));
    }

    void logOptionOffStillListsButWritesNoLine()
    {
        CdrRecorder recorder;
        // With logging off, the row is still listed but the file is never created.
        recorder.CdrReceived(sampleCdr(3725), false);
        QCOMPARE(recorder.list().rowCount(), 1);
        QVERIFY(!QFile::exists(cdrLogFile()));
    }

    void fileTypesAndArrivalOrder()
    {
        CdrRecorder recorder;
        // Types arrive as 2, 1, 0, 7 and are listed in that order: 2 shows Missed, 1 Stated, and
        // both 0 and 7 show Failed.
        for (qint16 type : {qint16(2), qint16(1), qint16(0), qint16(7)}) {
            CdrRecord cdr = sampleCdr(5);
            cdr.fileType = type;
            recorder.CdrReceived(cdr, true);
        }
        QStringList types;
        for (int row = 0; row < recorder.list().rowCount(); ++row)
            types << recorder.list().index(row, CdrListModel::Type).data().toString();
        QCOMPARE(types, QStringList({"Missed", "Stated", "Failed", "Failed"}));
        QCOMPARE(cdrLogLines().size(), 4);
        QCOMPARE(cdrLogLines().at(3).at(1), QStringLiteral("Failed"));

        recorder.list().clear();
        QCOMPARE(recorder.list().rowCount(), 0);
    }

    // The headers are read from a bare CdrListModel with no recorder around it.
    void headers()
    {
        CdrListModel model;
        QStringList headers;
        for (int column = 0; column < model.columnCount(); ++column)
            headers << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"Type", "Calling party", "Called party", "Start time (GMT)", "Duration",
                                       "Call GUID", "Details", "RX/TX Codec", "Subscription ID"}));
    }
};

QTEST_GUILESS_MAIN(CdrRecorderTest)
#include "tst_cdrrecorder.moc"
