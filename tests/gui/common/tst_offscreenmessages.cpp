/*
 * Checks OffscreenMessages, a message filter for headless runs. isNoise flags a message only when
 * it is a warning, its text is exactly the size-hint notice and the platform is offscreen. install
 * puts in a handler that drops that notice and forwards every other message to the handler
 * installed before it. The second test makes recordMessage that earlier handler, so whatever
 * reaches passedOn is exactly what the filter let through.
 */
#include "gui/common/OffscreenMessages.h"

#include <QWidget>
#include <QtTest>

namespace {
// The list is a function-local static so that the free handler below can reach it without a
// capture.
QStringList &passedOn()
{
    static QStringList messages;
    return messages;
}

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    passedOn() << message;
}
} // namespace

// What the offscreen platform says on stderr in a headless run.
class OffscreenMessagesTest : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheSizeHintWarningOfOffscreenIsNoise_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("noise");
        const QString sizeHints = "This plugin does not support propagateSizeHints()";
        QTest::newRow("offscreen's warning") << int(QtWarningMsg) << "offscreen" << sizeHints << true;
        QTest::newRow("the same from another platform") << int(QtWarningMsg) << "xcb" << sizeHints << false;
        QTest::newRow("another warning") << int(QtWarningMsg) << "offscreen"
                                         << "Some other warning" << false;
        // The notice embedded in a longer text is not noise, so the match is against the whole
        // message.
        QTest::newRow("the text inside another") << int(QtWarningMsg) << "offscreen"
                                                 << "Also: " + sizeHints << false;
        // Only warnings are filtered, so the same text at critical level passes.
        QTest::newRow("a critical message") << int(QtCriticalMsg) << "offscreen" << sizeHints << false;
    }
    void onlyTheSizeHintWarningOfOffscreenIsNoise()
    {
        QFETCH(int, type);
        QFETCH(QString, platform);
        QFETCH(QString, message);
        QFETCH(bool, noise);
        QCOMPARE(OffscreenMessages::isNoise(QtMsgType(type), platform, message), noise);
    }

    // A window with a fixed size shown offscreen: its warning is dropped, the messages after it still pass.
    void theFilterPassesEverythingElseOn()
    {
        // The test only means something on the offscreen platform, where resizing the shown
        // fixed-size window draws the notice.
        QCOMPARE(QGuiApplication::platformName(), "offscreen");
        // The framework's handler is kept so it can be put back. Installing the filter after
        // recordMessage makes recordMessage the handler it forwards to.
        const QtMessageHandler testHandler = qInstallMessageHandler(recordMessage);
        OffscreenMessages::install();
        QWidget window;
        window.setFixedSize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setFixedSize(300, 150);
        qWarning("a warning of the program's own");
        // The framework's handler is put back before the comparison, so a failure is reported
        // through it.
        qInstallMessageHandler(testHandler);

        QCOMPARE(passedOn(), QStringList{"a warning of the program's own"});
    }
};

QTEST_MAIN(OffscreenMessagesTest)
#include "tst_offscreenmessages.moc"
