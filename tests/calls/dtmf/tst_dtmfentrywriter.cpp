/*
 * Checks DtmfEntryWriter::Insert against a fresh temporary settings database. A normal insert adds
 * one DTMF row and records no errors. An insert made while FileSizeLimit caps file growth at the
 * database's current size fails, records errors, leaves the row count unchanged and leaves no
 * handle open on the database file.
 */
#include "core/data/ClsDbErrHandler.h"
#include "core/data/CommonDB.h"
#include "calls/dtmf/DtmfEntryWriter.h"
#include "support/FileSizeLimit.h"
#include "support/TempSettingsDatabase.h"

#include <QtTest>

class DtmfEntryWriterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;

    // Counts ID over the whole DTMF table, with no criteria.
    static long entries() { return CommonDB::DCount(QStringLiteral("ID"), QStringLiteral("DTMF"), {}, {}, false); }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
    }

    void cleanup() { m_database.reset(); }

    void insertLands()
    {
        const long before = entries();
        ClsDbErrHandler errors;
        QVERIFY(DtmfEntryWriter::Insert({QStringLiteral("42"), 900, 2, QStringLiteral("205")}, errors));
        QCOMPARE(entries(), before + 1);
        QCOMPARE(errors.ErrCount(), 0);
    }

    // An insert that the disk cannot take gives up after its retries; every try was rolled back and its
    // connection closed, so nothing holds the database file afterwards.
    void fullDiskLeavesNoConnectionOpen()
    {
        const QString database = m_database->folder.databasePath();
        const long before = entries();
        // Any warning matching "disconnect" during the rest of the test fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("disconnect")));
        ClsDbErrHandler errors;
        bool inserted = true;
        {
            // The cap is the file's current size, and the 256 K-character variable must grow the
            // file past it. The block lifts the cap before the checks below read the database.
            FileSizeLimit full(QFileInfo(database).size());
            QVERIFY(full.isValid());
            inserted = DtmfEntryWriter::Insert({QStringLiteral("42"), 900, 2, QString(256 * 1024, u'9')}, errors);
        }
        QVERIFY(!inserted);
        QVERIFY(errors.ErrCount() > 0);
        // No handle may remain, since every retry's connection must have been closed.
        QCOMPARE(FileSizeLimit::openHandles(database), 0);
        QCOMPARE(entries(), before);
    }
};

QTEST_GUILESS_MAIN(DtmfEntryWriterTest)
#include "tst_dtmfentrywriter.moc"
