/*
 * Exercises RingRows' extension, selection, POS host and POS port boxes against the RingExt table
 * of a temporary settings database. load fills the rows from the table. Each click or lost-focus
 * handler checks its box, writes one column of the row keyed by [ID], and may emit focusRequested
 * with the row and the box to fill next. gCount gives the number of ticked rows as text. Refusals
 * go through the scripted prompter and leave the stored value unchanged. Saves that meet a locked
 * database wait with the event loop running.
 */
#include "core/data/CommonDB.h"
#include "support/DatabaseLock.h"
#include "calls/engine/RingRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TempSettingsDatabase.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

// The ring rows' handlers against a fresh settings database.
class RingRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    std::unique_ptr<RingRows> m_rows;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    static QString stored(const QString &column, int row)
    {
        // Reads one column of the RingExt row whose [ID] is row, bound as a parameter.
        return CommonDB::DLookup(column, QStringLiteral("RingExt"), false, QStringLiteral("[ID] = ?;"), true, {row})
            .toString();
    }

    static QList<QVariantList> focusRequests(const QSignalSpy &spy)
    {
        // Turns each recorded focusRequested signal into a row and Box pair, so a whole list of
        // requests can be compared in one QCOMPARE.
        QList<QVariantList> requests;
        for (const QList<QVariant> &arguments : spy)
            requests.append({arguments.at(0).toInt(), QVariant::fromValue(arguments.at(1).value<RingRows::Box>())});
        return requests;
    }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        m_rows = std::make_unique<RingRows>();
    }

    void cleanup()
    {
        m_rows.reset();
        m_database.reset();
    }

    void loadFillsTheRowsFromTheTableAndCountsTheTickedOnes()
    {
        // Row 2 gets every field and is ticked, and row 5 is ticked with no extension. Row 9 is
        // removed from the table while its in-memory extension is set, to see what load does with
        // a row the table lacks.
        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [Ext] = '22', [ExtSelect] = 1, [IP] = '192.0.2.7', "
                                        "[Port] = '4001' where [ID] = 2;"));
        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [ExtSelect] = 1 where [ID] = 5;"));
        CommonDB::RunSql(QStringLiteral("Delete * from [RingExt] where [ID] = 9;"));
        m_rows->setExtension(9, QStringLiteral("design"));
        QSignalSpy focus(m_rows.get(), &RingRows::focusRequested);

        m_rows->load();

        const RingRow &row = m_rows->row(2);
        QVERIFY(row.selected);
        QCOMPARE(row.extension, QStringLiteral("22"));
        QCOMPARE(row.posHost, QStringLiteral("192.0.2.7"));
        QCOMPARE(row.posPort, QStringLiteral("4001"));
        QVERIFY(m_rows->row(5).selected);
        QVERIFY(!m_rows->row(3).selected);
        // Rows 2 and 5 are the ticked ones, so the count reads "2".
        QCOMPARE(m_rows->gCount(), QStringLiteral("2"));
        // Row 5 is ticked without an extension; the table's nine rows leave row 9 as it was.
        QCOMPARE(focusRequests(focus), (QList<QVariantList>{{5, QVariant::fromValue(RingRows::Box::Text1)}}));
        QCOMPARE(m_rows->row(9).extension, QStringLiteral("design"));
    }

    // A busy database is waited for with the event loop running: the rows may be deleted meanwhile, and
    // the write still lands.
    void rowsDeletedWhileTheirSaveWaits_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("Ext") << "Ext"
                             << "ExtSelect"
                             << "1";
        QTest::newRow("Text1") << "Text1"
                               << "Ext"
                               << "23";
        QTest::newRow("extip") << "extip"
                               << "IP"
                               << "192.0.2.3";
    }
    void rowsDeletedWhileTheirSaveWaits()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, value);
        m_rows->setExtension(3, QStringLiteral("23"));
        m_rows->setExtip(3, QStringLiteral("192.0.2.3"));
        // An exclusive lock on the database file makes the handler's write wait.
        DatabaseLock writer(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(writer.isLocked());
        // At 20 ms the rows are deleted while the write waits; the lock is released only at 80 ms,
        // so the deletion comes first.
        QTimer::singleShot(20ms, this, [this] { m_rows.reset(); });
        QObject lockScope; // the release never outlives the lock
        QTimer::singleShot(80ms, &lockScope, [&writer] { writer.release(); });

        // Raw pointer, since m_rows is reset during the call.
        RingRows *rows = m_rows.get();
        if (box == "Ext")
            rows->Ext_Click(3, true);
        else if (box == "Text1")
            rows->Text1_LostFocus(3, true);
        else
            rows->extip_LostFocus(3);

        // The handler returned after its object was deleted, and the value still reached row 3.
        QVERIFY(!m_rows);
        QCOMPARE(stored(column, 3), value);
    }

    void tickingAndClearingRowsSavesTheSelectionAndRecountsGCount()
    {
        m_rows->setExtension(1, QStringLiteral("21"));
        // Row 3 has no extension, yet ticking it still saves ExtSelect and adds to the count: 2
        // after ticking rows 1 and 3, then 1 after clearing row 3.
        m_rows->Ext_Click(1, true);
        m_rows->Ext_Click(3, true);
        QCOMPARE(m_rows->gCount(), QStringLiteral("2"));
        QCOMPARE(stored("ExtSelect", 3), QStringLiteral("1"));

        m_rows->Ext_Click(3, false);

        QCOMPARE(m_rows->gCount(), QStringLiteral("1"));
        QVERIFY(!m_rows->row(3).selected);
        QCOMPARE(stored("ExtSelect", 3), QStringLiteral("0"));
        QCOMPARE(stored("ExtSelect", 1), QStringLiteral("1"));
    }

    void tickedRowWithoutExtensionAsksForIt_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("asks");
        QTest::newRow("ticked, empty") << "" << true << true;
        QTest::newRow("ticked, filled") << "21" << true << false;
        // Clearing a row with no extension asks for nothing.
        QTest::newRow("cleared, empty") << "" << false << false;
    }

    void tickedRowWithoutExtensionAsksForIt()
    {
        QFETCH(QString, extension);
        QFETCH(bool, ticked);
        QFETCH(bool, asks);
        // Starting from the opposite state makes the click a change.
        m_rows->setSelected(4, !ticked);
        m_rows->setExtension(4, extension);
        QSignalSpy focus(m_rows.get(), &RingRows::focusRequested);

        m_rows->Ext_Click(4, ticked);

        const QList<QVariantList> expected =
            asks ? QList<QVariantList>{{4, QVariant::fromValue(RingRows::Box::Text1)}} : QList<QVariantList>{};
        QCOMPARE(focusRequests(focus), expected);
    }

    void lostFocusRefusesAnEmptyBoxAndSavesAFilledOne_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty host") << "IP" << "" << "Please Input IP of the POS System";
        QTest::newRow("host") << "IP" << "192.0.2.7" << "";
        // Host text holding a quote and SQL is stored verbatim, and the row count staying at 10
        // afterwards shows none of it ran as a statement.
        QTest::newRow("host with a quote") << "IP" << "pos'; Delete * from [RingExt];" << "";
        QTest::newRow("empty port") << "Port" << "" << "Please Input a port value...";
        QTest::newRow("port") << "Port" << "4001" << "";
        // The box takes any text; an exchange refuses a port that is no number.
        QTest::newRow("port with a quote") << "Port" << "40'01" << "";
    }

    void lostFocusRefusesAnEmptyBoxAndSavesAFilledOne()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        // Both columns start as 'old', so a refused save shows the earlier value unchanged.
        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [IP] = 'old', [Port] = 'old' where [ID] = 6;"));
        if (column == QLatin1String("IP")) {
            m_rows->setExtip(6, text);
            m_rows->extip_LostFocus(6);
        } else {
            m_rows->setExtPort(6, text);
            m_rows->ExtPort_LostFocus(6);
        }

        if (refusal.isEmpty()) {
            QCOMPARE(prompter().shown().size(), 0);
            QCOMPARE(stored(column, 6), text);
        } else {
            QCOMPARE(prompter().texts(), QStringList{refusal});
            // A refusal box has no title and no icon.
            QCOMPARE(prompter().shown().first().title, QString());
            QCOMPARE(prompter().shown().first().icon, Prompt::Icon::None);
            QCOMPARE(stored(column, 6), QStringLiteral("old"));
        }
        // The table keeps its ten rows and row 5 stays empty, so the save touched row 6 only.
        QCOMPARE(CommonDB::DCount(QStringLiteral("ID"), QStringLiteral("RingExt"), QString(), QVariant(), false), 10L);
        QCOMPARE(stored(column, 5), QString());
    }

    void savedHostAsksForAMissingPort_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("asks");
        QTest::newRow("no port") << "" << true;
        QTest::newRow("port") << "4001" << false;
    }

    void savedHostAsksForAMissingPort()
    {
        QFETCH(QString, port);
        QFETCH(bool, asks);
        // A host saved with an empty port moves focus to ExtPort of the same row; with a port
        // filled, nothing is asked.
        m_rows->setExtPort(2, port);
        m_rows->setExtip(2, QStringLiteral("192.0.2.7"));
        QSignalSpy focus(m_rows.get(), &RingRows::focusRequested);

        m_rows->extip_LostFocus(2);

        const QList<QVariantList> expected =
            asks ? QList<QVariantList>{{2, QVariant::fromValue(RingRows::Box::ExtPort)}} : QList<QVariantList>{};
        QCOMPARE(focusRequests(focus), expected);
    }

    void emptyHostIsNotSavedAndAsksForNothingMore()
    {
        QSignalSpy focus(m_rows.get(), &RingRows::focusRequested);
        // Row 2 of a fresh table has an empty host box, and leaving it emits no focus request.
        m_rows->extip_LostFocus(2);
        QCOMPARE(focus.count(), 0);
    }

    void extensionBoxLostFocus_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("callerIdToPos");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QList<QVariantList>>("focus");
        const QVariant text1 = QVariant::fromValue(RingRows::Box::Text1);
        const QVariant extip = QVariant::fromValue(RingRows::Box::Extip);
        // An emptied extension is refused: the stored 'old' stays and focus goes back to the
        // extension box. A filled one is saved, and with caller ID to POS on and no host, focus
        // moves to the host box.
        QTest::newRow("emptied: refused, focus back") << "" << true << "" << "old" << QStringList{"Please Input extension"}
                                                      << QList<QVariantList>{{7, text1}};
        QTest::newRow("POS on, no host: asks for it") << "27" << true << "" << "27" << QStringList{}
                                                      << QList<QVariantList>{{7, extip}};
        QTest::newRow("POS on, host there") << "27" << true << "192.0.2.7" << "27" << QStringList{}
                                            << QList<QVariantList>{};
        QTest::newRow("POS off") << "27" << false << "" << "27" << QStringList{} << QList<QVariantList>{};
        QTest::newRow("a quote is stored") << "2'7" << false << "" << "2'7" << QStringList{} << QList<QVariantList>{};
    }

    void extensionBoxLostFocus()
    {
        QFETCH(QString, extension);
        QFETCH(bool, callerIdToPos);
        QFETCH(QString, host);
        QFETCH(QString, stored);
        QFETCH(QStringList, boxes);
        QFETCH(QList<QVariantList>, focus);
        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [Ext] = 'old' where [ID] = 7;"));
        m_rows->setExtip(7, host);
        m_rows->setExtension(7, extension);
        QSignalSpy focusSpy(m_rows.get(), &RingRows::focusRequested);

        // The second argument is the caller-ID-to-POS option, which decides whether a missing host
        // is asked for.
        m_rows->Text1_LostFocus(7, callerIdToPos);

        // Qualified because the fetched local named stored hides the static helper.
        QCOMPARE(RingRowsTest::stored("Ext", 7), stored);
        QCOMPARE(prompter().texts(), boxes);
        QCOMPARE(focusRequests(focusSpy), focus);
    }
};

QTEST_MAIN(RingRowsTest)
#include "tst_ringrows.moc"
