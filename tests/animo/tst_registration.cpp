/*
 * Tests how the control library records itself in the key store and removes itself, both directly
 * and through the command-line registration tool. Each test points the store root at a fresh
 * temporary folder through an environment variable. storedDefault and keyExists read the store
 * back, and runTool runs the tool and reports its exit code.
 */
#include "AnimoLibrary.h"
#include "platform/regstore/RegStore.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr long RegistrationFailed = 0x80040201L;
const QString ClassKey = QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + QLatin1String(AnimoLibrary::ClassId);
const QString ProgIdKey = QStringLiteral("SOFTWARE\\Classes\\Animo3.Animo");

// Told apart from the "<no value>" marker, so a key that exists without a default still counts as
// existing.
const QString NoKey = QStringLiteral("<no key>");

// What the store holds as a key's default value, with markers for what is missing.
QString storedDefault(const QString &keyPath)
{
    RegStore::Key key;
    // The default value is read as the string stored under an empty value name.
    if (RegStore::openKey(keyPath, RegStore::KeyRead, key) != RegStore::Success)
        return NoKey;
    QString value;
    const long found = RegStore::queryString(key, QString(), value);
    RegStore::closeKey(key);
    return found == RegStore::Success ? value : QStringLiteral("<no value>");
}

bool keyExists(const QString &keyPath)
{
    return storedDefault(keyPath) != NoKey;
}

int runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(ANIMO_REGISTER_TOOL), arguments);
    // Gives -1 for a timeout or crash, which stays distinct from the tool's own exit codes of 0
    // and 1.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

} // namespace

class RegistrationTest : public QObject
{
    Q_OBJECT
private slots:
    // The library is loaded once for all tests, and only the store root changes between them.
    void initTestCase() { QVERIFY2(m_library.load(), qPrintable(m_library.fileName())); }
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        qputenv(RegStore::RootEnvironmentVariable, m_root->path().toLocal8Bit());
    }

    void registrationRecordsTheClassWithTheLibrarysPath()
    {
        QCOMPARE(m_library.registerServer(), AnimoLibrary::Ok);

        QCOMPARE(storedDefault(ProgIdKey + "\\CLSID"), QLatin1String(AnimoLibrary::ClassId));
        QCOMPARE(storedDefault(ClassKey), QStringLiteral("Animo"));
        QCOMPARE(storedDefault(ClassKey + "\\ProgID"), QStringLiteral("Animo3.Animo"));
        // The path is stored absolute, whatever path the library was built or loaded with.
        QCOMPARE(storedDefault(ClassKey + "\\InprocServer32"), QFileInfo(ANIMO_LIBRARY_FILE).absoluteFilePath());
    }

    void unregistrationRemovesOnlyTheClass()
    {
        RegStore::Key other;
        // A sibling class key that must survive unregistration.
        QCOMPARE(RegStore::createKey("SOFTWARE\\Classes\\CLSID\\{OTHER}", RegStore::KeyWrite, other), RegStore::Success);
        RegStore::closeKey(other);
        QCOMPARE(m_library.registerServer(), AnimoLibrary::Ok);

        QCOMPARE(m_library.unregisterServer(), AnimoLibrary::Ok);

        QVERIFY(!keyExists(ClassKey));
        QVERIFY(!keyExists(ProgIdKey));
        QVERIFY(keyExists("SOFTWARE\\Classes\\CLSID\\{OTHER}"));
        // Unregistering again, with nothing left to remove, still succeeds.
        QCOMPARE(m_library.unregisterServer(), AnimoLibrary::Ok);
    }

    void storeThatCannotBeWrittenFailsRegistration()
    {
        const QString blocker = m_root->filePath("file");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The root lies under a plain file, so no folder can be created there and the store cannot
        // be written.
        qputenv(RegStore::RootEnvironmentVariable, (blocker + "/registry").toLocal8Bit());

        QCOMPARE(m_library.registerServer(), RegistrationFailed);
    }

    void toolRegistersTheLibraryWhereItLies()
    {
        const QString copy = m_root->filePath("moved/libanimo3.so");
        QVERIFY(QDir().mkpath(m_root->filePath("moved")));
        QVERIFY(QFile::copy(ANIMO_LIBRARY_FILE, copy));

        // The tool registers the file at the path it is given, not the library the test loaded.
        QCOMPARE(runTool({copy}), 0);
        QCOMPARE(storedDefault(ClassKey + "\\InprocServer32"), copy);

        QCOMPARE(runTool({"-u", copy}), 0);
        QVERIFY(!keyExists(ClassKey));
    }

    void toolFailsOnWhatIsNotAControlLibrary_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The tool exits with 1 for no argument, a missing file and a library that lacks the
        // control's entry points.
        QTest::newRow("no library") << QStringList();
        QTest::newRow("missing file") << QStringList({"/nonexistent/libnothing.so"});
        QTest::newRow("library without entry points") << QStringList({QLibraryInfo::path(QLibraryInfo::LibrariesPath)
                                                                      + "/libQt6Core.so.6"});
    }
    void toolFailsOnWhatIsNotAControlLibrary()
    {
        QFETCH(QStringList, arguments);
        QCOMPARE(runTool(arguments), 1);
    }

private:
    AnimoLibrary m_library;
    std::unique_ptr<QTemporaryDir> m_root;
};

QTEST_GUILESS_MAIN(RegistrationTest)
#include "tst_registration.moc"
