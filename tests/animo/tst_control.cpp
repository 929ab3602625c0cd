/*
 * Tests the built control through AnimoLibrary, as a host would. init gives each test a fresh
 * temporary folder, set as TEMP, and a new host window holding a control from the class factory;
 * cleanup deletes the window, and the control with it, before the folder. Opening a picture is
 * expected to write a frameset page GWTf1.tmp and a picture page GWTf2.tmp, size the control to
 * the picture and load it into the label WebBrowser1, which stays hidden until Show. Other tests
 * cover the TEMP, TMPDIR and XDG_RUNTIME_DIR fallbacks, planted links, dispatch ids, the class
 * factory and unload counting.
 */
#include "AnimoLibrary.h"
#include "animo/pictures/GifWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Dispatch ids passed to DispInvoke for OpenGiffile, Show and ShowAboutBox.
constexpr long OpenGiffileId = 0x60030000;
constexpr long ShowId = 0x60030001;
constexpr long ShowAboutBoxId = 0x60030003;
// Results expected from DispInvoke and DllGetClassObject on refused calls, compared as long
// values.
constexpr long MemberNotFound = 0x80020003L;
constexpr long Exception = 0x80020009L;
constexpr long BadParameterCount = 0x8002000EL;
constexpr long ClassNotAvailable = 0x80040111L;

// An empty array when the file cannot be opened, so a missing page never equals expected non-empty
// content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A one-frame GIF of the given size, for sizes that the shipped pictures do not have.
QByteArray gifOfSize(int width, int height)
{
    GifWriter::Animation animation{width, height, {{0, 0, 0}, {255, 255, 255}}, {}};
    // Every pixel of the single frame holds index 1. width * height is computed in size_t, e.g. 13
    // × 57 → 741 bytes.
    animation.frames.push_back({std::vector<std::uint8_t>(std::size_t(width) * height, 1), 10});
    const std::vector<std::uint8_t> bytes = GifWriter::encode(animation);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Puts a variable back after a test that moves it (init() sets TEMP for every test).
class EnvironmentGuard
{
public:
    // The value is saved at construction, and the destructor writes it back with qputenv.
    explicit EnvironmentGuard(const char *name) : m_name(name), m_saved(qgetenv(name)) {}
    ~EnvironmentGuard() { qputenv(m_name, m_saved); }

private:
    const char *m_name;
    QByteArray m_saved;
};

} // namespace

class ControlTest : public QObject
{
    Q_OBJECT
private slots:
    // Loaded once for all tests; a failure reports the library file name.
    void initTestCase() { QVERIFY2(m_library.load(), qPrintable(m_library.fileName())); }

    void init()
    {
        // A fresh folder per test, so pages from one test never reach the next; TEMP points at it
        // because the control writes its pages there.
        m_temp = std::make_unique<QTemporaryDir>();
        qputenv("TEMP", m_temp->path().toLocal8Bit());
        m_window = std::make_unique<QWidget>();
        // The control is a child of the window, so m_control dangles once the window is deleted.
        m_control = m_library.createControl(m_window.get());
        QVERIFY(m_control);
    }
    void cleanup()
    {
        // The window goes first, so the control is gone before its temporary folder is removed.
        m_window.reset();
        m_temp.reset();
    }

    void pagesAreWrittenByteForByte_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("pictureName");
        QTest::newRow("plain") << "t" << "Numbers.gif";
        // Blanks in the folder and picture names must appear in the pages exactly as given.
        QTest::newRow("blanks kept as given") << "my temp" << "a picture.gif";
    }
    void pagesAreWrittenByteForByte()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, pictureName);
        const QString temp = m_temp->filePath(folderName);
        QVERIFY(QDir().mkpath(temp));
        // Overrides the TEMP that init set, for this test only.
        qputenv("TEMP", temp.toLocal8Bit());
        const QString picture = m_temp->filePath(pictureName);
        QVERIFY(QFile::copy(AnimoLibrary::picture("Numbers.gif"), picture));

        QVERIFY(AnimoLibrary::openGifFile(m_control, picture));

        // The pages embed the TEMP path in local 8-bit encoding with CRLF line ends; both frames
        // load GWTf2.tmp and the first column is 0% wide.
        const QByteArray t = temp.toLocal8Bit();
        QCOMPARE(readFile(temp + "/GWTf1.tmp"),
                 "<HTML>\r\n"
                 "<FRAMESET BORDER=0 FRAMEBORDER=no FRAMESPACING=NO COLS=0%,100% MARGINWIDTH=0 MARGINHEIGHT=0>\r\n"
                 "<FRAME NAME=links SRC=\"" + t + "/GWTf2.tmp\" SCROLLING=no NORESIZE>\r\n"
                 "<FRAME NAME=rechts SRC=\"" + t + "/GWTf2.tmp\" SCROLLING=no NORESIZE>\r\n"
                 "</FRAMESET>\r\n"
                 "</HTML>\r\n");
        QCOMPARE(readFile(temp + "/GWTf2.tmp"),
                 "<HTML>\r\n"
                 "<BODY topmargin=\"0\" leftmargin=\"0\">\r\n"
                 "<IMG SRC=\"" + picture.toLocal8Bit() + "\" VSPACE=0 HSPACE=0>\r\n"
                 "</BODY>\r\n"
                 "</HTML>\r\n");
        // Exactly the two pages are left in the folder, nothing else.
        QCOMPARE(QDir(temp).entryList(QDir::Files), QStringList({"GWTf1.tmp", "GWTf2.tmp"}));
    }

    void controlTakesThePicturesSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tall") << QSize(13, 57);
        QTest::newRow("wide") << QSize(121, 9);
    }
    void controlTakesThePicturesSize()
    {
        QFETCH(QSize, size);
        const QString picture = m_temp->filePath("sized.gif");
        QVERIFY(writeFile(picture, gifOfSize(size.width(), size.height())));
        // Starting at 300×300 means a matching size can only come from the picture.
        m_control->resize(300, 300);
        m_window->show();

        QVERIFY(AnimoLibrary::openGifFile(m_control, picture));

        QCOMPARE(m_control->size(), size);
        QCOMPARE(display()->geometry(), QRect(QPoint(0, 0), size));
        // Picture1 is hidden once a picture is open.
        QVERIFY(!m_control->findChild<QLabel *>("Picture1")->isVisible());
    }

    void displayFollowsTheControlsSize()
    {
        m_window->show();
        // The display tracks the control's size even before a picture is opened.
        m_control->resize(70, 40);
        QCOMPARE(display()->geometry(), QRect(0, 0, 70, 40));
    }

    void displayStaysHiddenUntilShow()
    {
        m_window->show();
        const QString picture = AnimoLibrary::picture("Numbers.gif");
        QVERIFY(AnimoLibrary::openGifFile(m_control, picture));
        // Opening alone leaves the display hidden; only Show makes it visible.
        QVERIFY(!display()->isVisible());
        QCOMPARE(display()->movie()->fileName(), picture);
        QCOMPARE(display()->movie()->state(), QMovie::Running);
        QVERIFY(!display()->movie()->currentPixmap().isNull()); // decoded before the call returned

        QVERIFY(QMetaObject::invokeMethod(m_control, "Show"));
        QVERIFY(display()->isVisible());
        QVERIFY(!m_control->findChild<QLabel *>("Picture1")->isVisible());
    }

    void secondPictureReplacesTheFirst()
    {
        QVERIFY(AnimoLibrary::openGifFile(m_control, AnimoLibrary::picture("Numbers.gif")));
        const QString second = AnimoLibrary::picture("beatpc.gif");
        QVERIFY(AnimoLibrary::openGifFile(m_control, second));
        // The control takes the second picture's size, 80×64, and the picture page is rewritten
        // with the second path.
        QCOMPARE(m_control->size(), QSize(80, 64));
        QCOMPARE(display()->movie()->fileName(), second);
        QVERIFY(readFile(m_temp->filePath("GWTf2.tmp")).contains(second.toLocal8Bit()));
    }

    void pictureThatCannotLoadRaisesAndTouchesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // The missing row writes no file, because empty content skips the write.
        QTest::newRow("missing") << "missing.gif" << QByteArray();
        QTest::newRow("not a picture") << "notes.gif" << QByteArray("just text");
    }
    void pictureThatCannotLoadRaisesAndTouchesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString first = AnimoLibrary::picture("Numbers.gif");
        QVERIFY(AnimoLibrary::openGifFile(m_control, first));
        const QByteArray framesetBefore = readFile(m_temp->filePath("GWTf1.tmp"));
        const QByteArray pictureBefore = readFile(m_temp->filePath("GWTf2.tmp"));
        const QString bad = m_temp->filePath(name);
        if (!content.isEmpty())
            QVERIFY(writeFile(bad, content));

        QString exception;
        // Called through DispInvoke instead of openGifFile so the Exception result and its text
        // can be checked.
        QCOMPARE(m_library.dispInvoke(m_control, OpenGiffileId, {bad}, &exception), Exception);

        QVERIFY2(exception.contains(bad), qPrintable(exception));
        QCOMPARE(readFile(m_temp->filePath("GWTf1.tmp")), framesetBefore);
        QCOMPARE(readFile(m_temp->filePath("GWTf2.tmp")), pictureBefore);
        // 48×72 is the size the control kept from Numbers.gif, so a failed open changes neither
        // the pages, the size nor the movie.
        QCOMPARE(m_control->size(), QSize(48, 72));
        QCOMPARE(display()->movie()->fileName(), first);
    }

    void unwritableTemporaryFolderRaises()
    {
        // TEMP names a folder that does not exist, and the error text is expected to name the
        // first page.
        qputenv("TEMP", m_temp->filePath("no such folder").toLocal8Bit());
        QString exception;
        QCOMPARE(m_library.dispInvoke(m_control, OpenGiffileId, {AnimoLibrary::picture("Numbers.gif")}, &exception),
                 Exception);
        QVERIFY2(exception.contains("GWTf1.tmp"), qPrintable(exception));
    }

    void missingTempFallsBackToTmpdir_data()
    {
        QTest::addColumn<bool>("unset");
        QTest::newRow("TEMP unset") << true;
        QTest::newRow("TEMP empty") << false;
    }
    void missingTempFallsBackToTmpdir()
    {
        QFETCH(bool, unset);
        // Only TMPDIR needs restoring here, since init resets TEMP for every test.
        EnvironmentGuard restore("TMPDIR");
        // Both an unset and an empty TEMP must fall back to TMPDIR.
        if (unset)
            qunsetenv("TEMP");
        else
            qputenv("TEMP", "");
        const QString tmpdir = m_temp->filePath("tmpdir");
        QVERIFY(QDir().mkpath(tmpdir));
        qputenv("TMPDIR", tmpdir.toLocal8Bit());

        QVERIFY(AnimoLibrary::openGifFile(m_control, AnimoLibrary::picture("Numbers.gif")));

        QVERIFY(readFile(tmpdir + "/GWTf1.tmp").contains("SRC=\"" + tmpdir.toLocal8Bit() + "/GWTf2.tmp\""));
        QVERIFY(QFile::exists(tmpdir + "/GWTf2.tmp"));
    }

    void withoutTempOrTmpdirThePagesStayInTheUsersOwnFolder()
    {
        EnvironmentGuard restoreTmpdir("TMPDIR");
        EnvironmentGuard restoreRuntime("XDG_RUNTIME_DIR");
        qunsetenv("TEMP");
        qunsetenv("TMPDIR");
        // The pages are expected in an "orbelo" folder inside the private runtime folder.
        const QString runtime = privateRuntimeFolder();
        QVERIFY(!runtime.isEmpty());

        QVERIFY(AnimoLibrary::openGifFile(m_control, AnimoLibrary::picture("Numbers.gif")));

        QVERIFY(
            readFile(runtime + "/orbelo/GWTf1.tmp").contains("SRC=\"" + runtime.toLocal8Bit() + "/orbelo/GWTf2.tmp\""));
        QVERIFY(readFile(runtime + "/orbelo/GWTf2.tmp").contains("<IMG SRC="));
        // Masks out the owner and user bits; any bit left would mean group or others have access.
        QCOMPARE(QFile::permissions(runtime + "/orbelo")
                     & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                         | QFile::ExeUser),
                 QFile::Permissions());
    }

    void plantedLinksAreReplacedNotFollowed()
    {
        const QString victim = m_temp->filePath("victim.txt");
        QVERIFY(writeFile(victim, "precious"));
        // Links to the victim file are planted under both page names; writing through them would
        // change the victim.
        QVERIFY(QFile::link(victim, m_temp->filePath("GWTf1.tmp")));
        QVERIFY(QFile::link(victim, m_temp->filePath("GWTf2.tmp")));

        QVERIFY(AnimoLibrary::openGifFile(m_control, AnimoLibrary::picture("Numbers.gif")));

        QCOMPARE(readFile(victim), QByteArray("precious"));
        QVERIFY(!QFileInfo(m_temp->filePath("GWTf1.tmp")).isSymLink());
        QVERIFY(readFile(m_temp->filePath("GWTf1.tmp")).startsWith("<HTML>\r\n<FRAMESET"));
        QVERIFY(readFile(m_temp->filePath("GWTf2.tmp")).contains("<IMG SRC="));
    }

    void takenPageNamesSendThePagesToTheUsersOwnFolder_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("frameset page") << "GWTf1.tmp";
        QTest::newRow("picture page") << "GWTf2.tmp";
    }
    void takenPageNamesSendThePagesToTheUsersOwnFolder()
    {
        QFETCH(QString, taken);
        EnvironmentGuard restoreRuntime("XDG_RUNTIME_DIR");
        const QString runtime = privateRuntimeFolder();
        QVERIFY(!runtime.isEmpty());
        const QString shared = m_temp->filePath("shared");
        QVERIFY(QDir().mkpath(shared + "/" + taken)); // a folder under the name: nobody can replace it, root neither
        qputenv("TEMP", shared.toLocal8Bit());
        const QString picture = AnimoLibrary::picture("Numbers.gif");

        QVERIFY(AnimoLibrary::openGifFile(m_control, picture));

        const QString own = runtime + "/orbelo";
        QVERIFY(readFile(own + "/GWTf1.tmp").contains("SRC=\"" + own.toLocal8Bit() + "/GWTf2.tmp\""));
        QVERIFY(readFile(own + "/GWTf2.tmp").contains("<IMG SRC=\"" + picture.toLocal8Bit() + "\""));
        QVERIFY(QFileInfo(shared + "/" + taken).isDir());
        // No entry matching "*.tmp.*" may be left in the shared folder.
        QCOMPARE(QDir(shared).entryList({"*.tmp.*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    void membersAreCalledByDispatchId()
    {
        m_window->show();
        QString exception;
        QCOMPARE(m_library.dispInvoke(m_control, OpenGiffileId, {AnimoLibrary::picture("beatpc.gif")}, &exception),
                 AnimoLibrary::Ok);
        QCOMPARE(m_control->size(), QSize(80, 64));
        QVERIFY(!display()->isVisible());
        QCOMPARE(m_library.dispInvoke(m_control, ShowId, {}, &exception), AnimoLibrary::Ok);
        QVERIFY(display()->isVisible());

        // The zero timer fires inside the about box's modal loop and closes the box, so dispInvoke
        // can return.
        QTimer::singleShot(0, this, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        QCOMPARE(m_library.dispInvoke(m_control, ShowAboutBoxId, {}, &exception), AnimoLibrary::Ok);
    }

    void aboutBoxGoesWithAHostThatClosesWhileItIsUp()
    {
        QPointer<QWidget> box;
        bool boxWasUp = false;
        // Runs inside the modal loop: it records the box, checks that its parent is the control,
        // then deletes the host window. The call must still return Ok, and the QPointer must show
        // the box gone.
        QTimer::singleShot(0, this, [this, &box, &boxWasUp] {
            box = QApplication::activeModalWidget();
            boxWasUp = box && box->parentWidget() == m_control;
            m_window.reset(); // the host window goes, and the control with it
        });
        QString exception;
        QCOMPARE(m_library.dispInvoke(m_control, ShowAboutBoxId, {}, &exception), AnimoLibrary::Ok);
        QVERIFY(boxWasUp);
        QVERIFY(!m_window);
        QVERIFY(box.isNull());
    }

    void badDispatchCallsAreRefused_data()
    {
        QTest::addColumn<long>("dispatchId");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<long>("result");
        // 0x60030002 lies between the known ids but names no member.
        QTest::newRow("unknown id") << 0x60030002L << QVariantList() << MemberNotFound;
        QTest::newRow("extender id is the host's") << 0x80010007L << QVariantList({true}) << MemberNotFound;
        QTest::newRow("missing argument") << OpenGiffileId << QVariantList() << BadParameterCount;
        QTest::newRow("extra argument") << ShowId << QVariantList({1}) << BadParameterCount;
    }
    void badDispatchCallsAreRefused()
    {
        QFETCH(long, dispatchId);
        QFETCH(QVariantList, arguments);
        QFETCH(long, result);
        QString exception;
        QCOMPARE(m_library.dispInvoke(m_control, dispatchId, arguments, &exception), result);
    }

    void onlyTheAnimoClassIsHandedOut()
    {
        // factory starts non-null, so the refused call is seen to clear it.
        QObject *factory = this;
        QCOMPARE(m_library.getClassObject("{00000000-0000-0000-0000-000000000001}", &factory), ClassNotAvailable);
        QCOMPARE(factory, nullptr);
        // The class id is also accepted in lower case.
        QCOMPARE(m_library.getClassObject(QByteArray(AnimoLibrary::ClassId).toLower().constData(), &factory),
                 AnimoLibrary::Ok);
        QVERIFY(factory);
    }

    void libraryMayUnloadOnlyWhenNoControlLives()
    {
        // init's control keeps the result at OkFalse; the parentless second control keeps it there
        // after the window goes, and only deleting it gives Ok.
        QCOMPARE(m_library.canUnloadNow(), AnimoLibrary::OkFalse);
        QWidget *second = m_library.createControl(nullptr);
        m_window.reset();
        QCOMPARE(m_library.canUnloadNow(), AnimoLibrary::OkFalse);
        delete second;
        QCOMPARE(m_library.canUnloadNow(), AnimoLibrary::Ok);
    }

private:
    // The label that shows the picture's movie, found by its object name.
    QLabel *display() const { return m_control->findChild<QLabel *>("WebBrowser1"); }

    // A runtime folder closed to others, made XDG_RUNTIME_DIR: the user's own temporary folder goes in it.
    QString privateRuntimeFolder() const
    {
        const QString runtime = m_temp->filePath("runtime");
        // Returns an empty string when the folder cannot be made or closed to others; callers
        // verify that it is non-empty.
        if (!QDir().mkpath(runtime)
            || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return {};
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        return runtime;
    }

    AnimoLibrary m_library;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, and not valid after the window is deleted.
    QWidget *m_control = nullptr;
};

QTEST_MAIN(ControlTest)
#include "tst_control.moc"
