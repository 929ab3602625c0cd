/*
 * Tests the RegFiddle functions over a RegStore that keeps keys as folders under a root named by
 * an environment variable, which init points at a folder in the test context. The check functions
 * create the company and application keys and report whether each was created or already there.
 * HKLM_KeyVal and HKLM_SetKeyVal read or write one string value under SOFTWARE, log each change to
 * the general log, and report empty arguments or denied access through the prompter. The helpers
 * stored and store go to RegStore directly, so tests can set up and inspect values without
 * RegFiddle.
 */
#include "core/common/AppContext.h"
#include "core/registry/RegFiddle.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace RegFiddle;

namespace {
const QString Title = TestContext::Title;
// This is the application key path used by most rows: the company, one backslash, then the title.
const QString AppKey = QStringLiteral("Brenmoor Pty Ltd\\") + Title;
}

class RegFiddleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestContext> m_context;

    QString registryRoot() const { return m_context->filePath("registry"); }

    QStringList logLines() const
    {
        QFile file(m_context->filePath(Title + " LOG 3-2026.TXT"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Lines are split on CRLF and kept from the fifth tab-separated field on, so comparisons
        // see the message text without the timestamp, source and operator.
        QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.section('\t', 4); // the text column
        return lines;
    }

    static QString stored(const QString &key, const QString &name)
    {
        RegStore::Key handle;
        QString value;
        // If the key cannot be opened, the result stays empty.
        if (RegStore::openKey(key, RegStore::KeyRead, handle) == RegStore::Success)
            RegStore::queryString(handle, name, value);
        return value;
    }

    static void store(const QString &key, const QString &name, const QString &value)
    {
        RegStore::Key handle;
        // A failed QCOMPARE here returns only from this helper, and the calling test's later
        // checks then show the failure.
        QCOMPARE(RegStore::createKey(key, RegStore::KeyWrite, handle), long(RegStore::Success));
        QCOMPARE(RegStore::setString(handle, name, value), long(RegStore::Success));
    }

    void blockTheRoot()
    {
        QFile blocker(m_context->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // The root lies under a regular file, so any attempt to create a key folder fails.
        qputenv(RegStore::RootEnvironmentVariable, m_context->filePath("blocker/registry").toUtf8());
    }

private slots:
    void init()
    {
        m_context = std::make_unique<TestContext>();
        AppContext &context = AppContext::instance();
        context.LogSource = "STARTUP";
        context.LogOperator = "None";
        // Each test gets its own registry root inside its fresh context, and the root does not
        // exist until something creates it.
        qputenv(RegStore::RootEnvironmentVariable, registryRoot().toUtf8());
    }

    void checkKeysReportCreatedThenExisting()
    {
        QCOMPARE(CheckCompanyKey("Brenmoor Pty Ltd"), KeyCheck::Created);
        // Key names match without case, so a differently cased company or application name finds
        // the key already made.
        QCOMPARE(CheckCompanyKey("BRENMOOR PTY LTD"), KeyCheck::Existed);
        QCOMPARE(CheckAppKey("Brenmoor Pty Ltd", Title), KeyCheck::Created);
        QCOMPARE(CheckAppKey("brenmoor pty ltd", Title), KeyCheck::Existed);
        // The check functions place their keys under a Software folder of the root.
        QVERIFY(QFileInfo(registryRoot() + "/Software/Brenmoor Pty Ltd/" + Title).isDir());
    }

    void checkKeysRefuseEmptyNames()
    {
        // An empty company name gives Unavailable, while an empty name in CheckAppKey gives
        // NameMissing. None of these calls creates the root.
        QCOMPARE(CheckCompanyKey(""), KeyCheck::Unavailable);
        QCOMPARE(CheckAppKey("", Title), KeyCheck::NameMissing);
        QCOMPARE(CheckAppKey("Brenmoor Pty Ltd", ""), KeyCheck::NameMissing);
        QVERIFY(!QFileInfo::exists(registryRoot()));
    }

    void checkKeysFailWhenTheStoreCannotBeWritten()
    {
        blockTheRoot();
        QCOMPARE(CheckCompanyKey("Brenmoor Pty Ltd"), KeyCheck::Unavailable);
        QCOMPARE(CheckAppKey("Brenmoor Pty Ltd", Title), KeyCheck::Unavailable);
        RegStore::Key key;
        // OpenRegKey with create set passes the store's AccessDenied through unchanged.
        QCOMPARE(OpenRegKey("Software\\Brenmoor Pty Ltd", key, RegStore::KeyRead, true), long(RegStore::AccessDenied));
    }

    void everyCallReturnsTheStoreResult()
    {
        RegStore::Key key;
        // A missing key opened without create gives NotFound. With create set, the key is made
        // even though its path starts with two backslashes.
        QCOMPARE(OpenRegKey("\\SOFTWARE\\Missing", key, RegStore::KeyRead, false), long(RegStore::NotFound));
        QCOMPARE(OpenRegKey("\\\\SOFTWARE\\Made", key, RegStore::KeyWrite, true), long(RegStore::Success));
        QString value = "kept";
        // The handle was opened for writing only, so the read is denied and the output string
        // keeps its earlier text.
        QCOMPARE(QueryRegString(key, "Nothing", value), long(RegStore::AccessDenied)); // write-only handle
        QCOMPARE(value, QString("kept"));
        QCOMPARE(SetRegString(key, "Value", "1"), long(RegStore::Success));
        QCOMPARE(CloseRegKey(key), long(RegStore::Success));
        // A second close of the same handle reports NotFound.
        QCOMPARE(CloseRegKey(key), long(RegStore::NotFound));
        // These calls report only through return codes and show no prompt.
        QVERIFY(m_context->prompter->shown().isEmpty());
    }

    void softwarePrefix_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("storedAt");
        QTest::addColumn<QString>("logged");
        // SOFTWARE is added in front of a key that lacks it, and the log line shows the added
        // prefix with its leading backslash.
        QTest::newRow("added") << AppKey << "SOFTWARE\\" + AppKey << "\\SOFTWARE\\" + AppKey;
        QTest::newRow("not doubled") << "\\SOFTWARE\\" + AppKey << "SOFTWARE\\" + AppKey << "\\SOFTWARE\\" + AppKey;
        // Storage drops the two leading backslashes, but the log writes '\SOFTWARE\' followed by
        // the key as passed, which puts three backslashes in a row.
        QTest::newRow("leading separators stripped")
            << "\\\\" + AppKey << "SOFTWARE\\" + AppKey << "\\SOFTWARE\\\\\\" + AppKey;
        // The prefix test is case-sensitive, so '\Software\' is not taken as the prefix and
        // SOFTWARE is added in front of it.
        QTest::newRow("the test is on the exact spelling")
            << "\\Software\\" + AppKey << "SOFTWARE\\Software\\" + AppKey << "\\SOFTWARE\\\\Software\\" + AppKey;
    }
    void softwarePrefix()
    {
        QFETCH(QString, key);
        QFETCH(QString, storedAt);
        QFETCH(QString, logged);
        // The write stores the value and logs one 'Modify Registration Key' line giving the key,
        // the value name and the data.
        HKLM_SetKeyVal(key, "DataFileLocation", "/opt/orbelo/VRD.MDB");
        QCOMPARE(stored(storedAt, "DataFileLocation"), QString("/opt/orbelo/VRD.MDB"));
        QCOMPARE(logLines(),
                 QStringList("Modify Registration Key  " + logged + "\\DataFileLocation : /opt/orbelo/VRD.MDB"));
    }

    void keyValWritesAMissingOrBlankValueOnce_data()
    {
        QTest::addColumn<std::optional<QString>>("before");
        QTest::newRow("missing key") << std::optional<QString>();
        QTest::newRow("empty value") << std::optional<QString>("");
        QTest::newRow("blanks only") << std::optional<QString>("   ");
    }
    void keyValWritesAMissingOrBlankValueOnce()
    {
        QFETCH(std::optional<QString>, before);
        // A missing key, an empty value and a blank-only value are all treated as unset.
        if (before)
            store("SOFTWARE\\" + AppKey, "Backup Directory", *before);
        // On the first call, the default is both stored and returned.
        QCOMPARE(HKLM_KeyVal(AppKey, "Backup Directory", "C:\\"), QString("C:\\"));
        QCOMPARE(stored("SOFTWARE\\" + AppKey, "Backup Directory"), QString("C:\\"));
        // The second call finds the stored value and ignores its new default, so only one Create
        // line is logged.
        QCOMPARE(HKLM_KeyVal(AppKey, "Backup Directory", "other"), QString("C:\\"));
        QCOMPARE(logLines(),
                 QStringList("Create Registration Key  \\SOFTWARE\\" + AppKey + "\\Backup Directory : C:\\"));
        QVERIFY(m_context->prompter->shown().isEmpty());
    }

    void keyValKeepsAStoredValue()
    {
        store("SOFTWARE\\" + AppKey, "DataFileLocation", " /srv/VRD.MDB");
        // Value names match without case. A stored value with a leading blank is returned exactly
        // as stored and is not rewritten.
        QCOMPARE(HKLM_KeyVal(AppKey, "datafilelocation", "/opt/VRD.MDB"), QString(" /srv/VRD.MDB"));
        QVERIFY(logLines().isEmpty());
    }

    void emptyArgumentsAreRefusedWithABox_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        QTest::newRow("read, no key") << false << "" << "d"
                                      << "ERROR FUNCTION HKLM_KeyVal:  RegKey can not be null" << "";
        QTest::newRow("read, no default") << false << AppKey << ""
                                          << "ERROR FUNCTION HKLM_KeyVal:  DefaultKeyVariableValue should not be null"
                                          << "";
        QTest::newRow("write, no key") << true << "" << "v"
                                       << "ERROR SUB HKLM_SetKeyVal:  RegKey can not be null" << Title;
        QTest::newRow("write, no value")
            << true << AppKey << "" << "ERROR SUB HKLM_SetKeyVal:  DefaultKeyVariableValue can not be null" << Title;
    }
    void emptyArgumentsAreRefusedWithABox()
    {
        QFETCH(bool, set);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, box);
        QFETCH(QString, title);
        // A refused read returns an empty string and shows an untitled box, while a refused write
        // shows the box with the program title.
        if (set)
            HKLM_SetKeyVal(key, "Name", value);
        else
            QCOMPARE(HKLM_KeyVal(key, "Name", value), QString());
        QCOMPARE(m_context->prompter->shown().size(), 1);
        QCOMPARE(m_context->prompter->shown().first().text, box);
        QCOMPARE(m_context->prompter->shown().first().title, title);
        QCOMPARE(m_context->prompter->shown().first().icon, Prompt::Icon::Critical);
        // An empty argument creates nothing in the store and writes nothing to the log.
        QVERIFY(!QFileInfo::exists(registryRoot()));
        QVERIFY(logLines().isEmpty());
    }

    void accessDeniedShowsTheBoxAndKeyValStillAnswers()
    {
        RegStore::Key key;
        // Creating the key first means its folder exists, so only the write of the values fails.
        QCOMPARE(RegStore::createKey("SOFTWARE\\" + AppKey, RegStore::KeyRead, key), long(RegStore::Success));
        // A folder where the values file belongs: every write is refused.
        QVERIFY(QDir().mkpath(registryRoot() + "/SOFTWARE/Brenmoor Pty Ltd/" + Title + "/.values"));

        // Even with access denied, the read returns the default, shows one exclamation box and
        // leaves nothing stored.
        QCOMPARE(HKLM_KeyVal(AppKey, "Backup Directory", "C:\\"), QString("C:\\"));
        QCOMPARE(m_context->prompter->shown().size(), 1);
        const ScriptedPrompter::Shown box = m_context->prompter->shown().first();
        QCOMPARE(box.text, QString("Registry Access Denied."));
        QCOMPARE(box.title, Title);
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
        QCOMPARE(stored("SOFTWARE\\" + AppKey, "Backup Directory"), QString());
    }
};

QTEST_GUILESS_MAIN(RegFiddleTest)
#include "tst_regfiddle.moc"
