/*
 * Tests AnimoHost, which creates the registered Animo control inside a window and shows GIF
 * pictures in it. Each test starts from an empty store in a fresh temporary folder. The test
 * registers the library there unless it checks the unregistered case. The host is then checked for
 * its control, its error text, its picture display, and for letting go of the control once the
 * window deletes it.
 */
#include "gui/common/AnimoHost.h"
#include "AnimoLibrary.h"
#include "core/common/AppContext.h"
#include "platform/regstore/RegStore.h"

#include <QLabel>
#include <QMovie>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class HostTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A new temporary folder per test replaces the last one, so no registration carries over.
        m_root = std::make_unique<QTemporaryDir>();
        qputenv(RegStore::RootEnvironmentVariable, m_root->path().toLocal8Bit());
        AppContext::reset();
        // Program files then resolve into the folder of shipped pictures.
        AppContext::instance().setProgramFolder(QStringLiteral(ANIMO_PICTURE_FOLDER));
        m_window = std::make_unique<QWidget>();
    }
    // Deleting the window also deletes the control it parents.
    void cleanup() { m_window.reset(); }

    void hostShowsNumbersThroughTheRegisteredControl()
    {
        registerLibrary();
        AnimoHost host(m_window.get());
        QVERIFY2(host.control(), qPrintable(host.errorString()));
        QCOMPARE(host.control()->objectName(), QStringLiteral("Animo"));
        QCOMPARE(host.control()->parentWidget(), m_window.get());
        m_window->show();

        // Opening a picture sizes the control to it: Numbers.gif is 48 by 72.
        QVERIFY(host.OpenGiffile(AppContext::instance().programFile("Numbers.gif")));
        QCOMPARE(host.control()->size(), QSize(48, 72));
        auto *display = host.control()->findChild<QLabel *>("WebBrowser1");
        // The picture's label stays hidden until the control is made visible and Show() is called.
        QVERIFY(!display->isVisible());

        host.control()->setVisible(true);
        host.Show();
        QVERIFY(display->isVisible());
        QCOMPARE(display->movie()->state(), QMovie::Running);
        QCOMPARE(display->movie()->frameCount(), 10);
    }

    void pictureThatFailsIsReported()
    {
        registerLibrary();
        AnimoHost host(m_window.get());
        const QString missing = AppContext::instance().programFile("missing.gif");
        QVERIFY(!host.OpenGiffile(missing));
        QVERIFY2(host.errorString().contains(missing), qPrintable(host.errorString()));
    }

    void unregisteredClassGivesNoControl()
    {
        AnimoHost host(m_window.get());
        QCOMPARE(host.control(), nullptr);
        QVERIFY(!host.OpenGiffile(AppContext::instance().programFile("Numbers.gif")));
        // Without registration, the error text names the class, and opening a picture fails.
        QCOMPARE(host.errorString(), QStringLiteral("Class Animo3.Animo is not registered"));
    }

    void registeredLibraryThatIsGoneGivesNoControl()
    {
        registerLibrary();
        RegStore::Key key;
        QCOMPARE(RegStore::openKey(QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + AnimoLibrary::ClassId
                                       + "\\InprocServer32",
                                   RegStore::KeyWrite, key),
                 RegStore::Success);
        // The class stays registered, but its library path now points into a folder that does not
        // exist.
        RegStore::setString(key, QString(), m_root->filePath("gone/libanimo3.so"));
        RegStore::closeKey(key);

        AnimoHost host(m_window.get());
        QCOMPARE(host.control(), nullptr);
        QVERIFY(host.errorString().contains("gone/libanimo3.so"));
    }

    void controlDiesWithItsWindow()
    {
        registerLibrary();
        AnimoHost host(m_window.get());
        QVERIFY(host.control());
        AnimoLibrary library;
        QVERIFY(library.load());
        // While the control lives, the library reports that it cannot unload.
        QCOMPARE(library.canUnloadNow(), AnimoLibrary::OkFalse);
        m_window.reset();
        // Once the window deleted its child control, the host reports no control rather than the
        // deleted one.
        QCOMPARE(host.control(), nullptr);
        QCOMPARE(library.canUnloadNow(), AnimoLibrary::Ok);
    }

private:
    void registerLibrary()
    {
        // The library object goes once registered, and the registration stays in the store. A
        // failed check here ends only this helper, though the failure is still recorded.
        AnimoLibrary library;
        QVERIFY(library.load());
        QCOMPARE(library.registerServer(), AnimoLibrary::Ok);
    }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QWidget> m_window;
};

QTEST_MAIN(HostTest)
#include "tst_host.moc"
