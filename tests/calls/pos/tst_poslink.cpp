/*
 * Tests PosLink, which sends a caller's number to a POS terminal over TCP, using PosTerminal
 * listeners on the loopback address. An exchange sends "Protocol=1\n", waits for an exact
 * "OK\r\n", sends "CID=" with the number as PosExchange::cidNumber reduces it, and then closes. A
 * wrong, overlong or endless reply instead shows one box through the context's prompter and leaves
 * the connection open. The tests also check the TCP log in the VRD_Logs folder, the status labels
 * that refreshStatus fills, and that a new exchange on the same row ends the earlier one.
 */
#include "core/common/AppContext.h"
#include "calls/pos/PosExchange.h"
#include "calls/pos/PosLink.h"
#include "pbxsim/PosTerminal.h"
#include "support/TestContext.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

// Line breaks and tabs inside a logged text may be kept or blanked by the log; compare without them.
QString flattened(QString text)
{
    // Each of CR, LF and tab becomes exactly one blank, so the text keeps its length and positions
    // in the flattened log match those in the original.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

QString readFolder(const QString &folder)
{
    // Joins every file in name order; files that cannot be opened are skipped, and a missing
    // folder gives an empty text.
    QString all;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

// A port with nobody listening on it.
quint16 closedPort()
{
    // Binds a free local port and releases it when the server is destroyed on return, so only the
    // number is left.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

class PosLinkTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestContext> m_context;

    // Flattened, so searches do not depend on how the log wrote line breaks and tabs.
    QString tcpLog() const { return flattened(readFolder(m_context->filePath("VRD_Logs"))); }

    // The text column of every TCP log line, as written.
    QStringList tcpLogTexts() const
    {
        QStringList texts;
        // Log lines end in CR LF; everything after the first tab is kept, so the first column is
        // dropped and later tabs stay in the text.
        for (const QString &line : readFolder(m_context->filePath("VRD_Logs")).split("\r\n", Qt::SkipEmptyParts))
            texts << line.section(u'\t', 1);
        return texts;
    }

    // The texts appear in the TCP log in this order.
    void verifyTcpLogInOrder(const QStringList &texts)
    {
        const QString log = tcpLog();
        qsizetype from = 0;
        for (const QString &text : texts) {
            // Each search starts after the previous match, so the texts must appear in the given
            // order; flattening keeps the length, so text.size() is the right step.
            const qsizetype at = log.indexOf(flattened(text), from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing in TCP log: [%1]\nlog: %2").arg(text, log)));
            from = at + text.size();
        }
    }

    // Waits up to 3000 ms for the terminal to see the connection closed; the row is 3 unless
    // given.
    static void runExchange(PosLink &link, PosTerminal &terminal, const QString &number, int row = 3)
    {
        QSignalSpy closed(&terminal, &PosTerminal::connectionClosed);
        // The port goes in as text, the form the link checks and refuses when malformed.
        link.SendCallerID(number, row, Loopback, QString::number(terminal.port()));
        QVERIFY(closed.wait(3000));
    }

private slots:
    void init()
    {
        m_context = std::make_unique<TestContext>();
        QVERIFY(m_context->isValid());
    }

    void cidNumber_data()
    {
        // The sent number is the part after the first colon, up to an @ or a further colon; text
        // without a colon stays whole, and control characters are removed in both cases.
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("sent");
        QTest::newRow("sip address") << "sip:5551@pbx.example" << "5551";
        QTest::newRow("plain digits") << "5551" << "5551";
        QTest::newRow("tel without host") << "tel:5551" << "5551";
        QTest::newRow("second colon ends it") << "sip:5551:5060@pbx" << "5551";
        QTest::newRow("line breaks dropped") << "sip:55\r\n51@pbx" << "5551";
        // DEL is dropped as well, next to \x01 and the tab.
        QTest::newRow("other control characters dropped") << QStringLiteral("55\x01" "5\t1\x7f") << "5551";
    }
    void cidNumber()
    {
        QFETCH(QString, reported);
        QFETCH(QString, sent);
        QCOMPARE(PosExchange::cidNumber(reported), sent);
    }

    void exchangeSendsExactBytesAndCloses()
    {
        PosTerminal terminal;
        QVERIFY(terminal.listen());
        PosLink link;
        // Turns the TCP log on so its lines can be compared below.
        link.setTcpLogEnabled(true);
        runExchange(link, terminal, QStringLiteral("sip:5551@pbx.example"));

        // One connection that carries exactly both lines, each ended by a single LF.
        QCOMPARE(terminal.connections(), QList<QByteArray>{"Protocol=1\nCID=5551\n"});
        QCOMPARE(terminal.numbers(), QStringList{"5551"});
        QVERIFY(m_context->prompter->shown().isEmpty());
        // Line breaks inside a logged text are written as blanks; our own close is no close by the terminal.
        QCOMPARE(tcpLogTexts(), QStringList({"Sent      Protocol=1 ", "Send Progress-----------> 11 / 0",
                                             "Send      -Completed-", "Received  OK  ", "Send      CID=5551 ",
                                             "Send Progress-----------> 9 / 0", "Send      -Completed-",
                                             "Received  OK  1OK  ", "Closed    "}));
    }

    void replySplitAcrossReadsStillCounts()
    {
        PosTerminal terminal;
        QVERIFY(terminal.listen());
        // The reply arrives in three pieces, and the link has to join them before matching
        // "OK\r\n".
        terminal.setReply({"O", "K\r", "\n"});
        PosLink link;
        runExchange(link, terminal, QStringLiteral("5551"));

        QCOMPARE(terminal.numbers(), QStringList{"5551"});
        QCOMPARE(terminal.connections(), QList<QByteArray>{"Protocol=1\nCID=5551\n"});
        QVERIFY(m_context->prompter->shown().isEmpty());
    }

    // Each reply differs from a lone "OK\r\n": wrong case, LF without CR, other text, extra bytes
    // after it, or a second OK.
    void wrongReplyShowsBoxAndKeepsLink_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("lower case") << QByteArray("ok\r\n");
        QTest::newRow("LF alone") << QByteArray("OK\n");
        QTest::newRow("something else") << QByteArray("NO\r\n");
        QTest::newRow("more than the OK") << QByteArray("OK\r\nX");
        QTest::newRow("OK twice before the number") << QByteArray("OK\r\nOK\r\n");
    }
    void wrongReplyShowsBoxAndKeepsLink()
    {
        QFETCH(QByteArray, reply);
        PosTerminal terminal;
        QVERIFY(terminal.listen());
        terminal.setReply({reply});
        PosLink link;
        link.setTcpLogEnabled(true);
        // runExchange is not used because the link keeps this connection open, so no close would
        // come.
        link.SendCallerID(QStringLiteral("5551"), 2, Loopback, QString::number(terminal.port()));
        QTRY_COMPARE_WITH_TIMEOUT(m_context->prompter->shown().size(), 1, 3000);

        // The box and the log carry the same details: the state the link saw, preceded by two
        // blanks, then the raw reply.
        const QString details = QStringLiteral("call state is  7 and received data is ") + QString::fromLatin1(reply);
        QCOMPARE(m_context->prompter->shown().first().text, QStringLiteral("error ") + details);
        QCOMPARE(m_context->prompter->shown().first().title, QString());
        // The log line starts with "ERROR" where the box says "error".
        verifyTcpLogInOrder({QStringLiteral("ERROR ") + details});
        // A short wait gives a wrongly sent number time to reach the terminal before the check.
        QTest::qWait(100);
        QCOMPARE(terminal.connections(), QList<QByteArray>{"Protocol=1\n"}); // no number went out
        QVERIFY(terminal.numbers().isEmpty());
        // After a refresh Label27 still reads "7", the same state the box reported, so the
        // connection is still open.
        link.refreshStatus();
        QCOMPARE(link.status().Label27, QStringLiteral("7")); // the link stays open
    }

    void overlongReplyIsRejected()
    {
        PosTerminal terminal;
        QVERIFY(terminal.listen());
        // The reply is 10 bytes longer than MaxReceiveBuffer; the box must still stay below the
        // buffer size plus 60 characters, so the shown data is bounded.
        terminal.setReply({QByteArray(PosExchange::MaxReceiveBuffer + 10, 'X')});
        PosLink link;
        link.SendCallerID(QStringLiteral("5551"), 2, Loopback, QString::number(terminal.port()));
        QTRY_COMPARE_WITH_TIMEOUT(m_context->prompter->shown().size(), 1, 3000);
        QVERIFY(
            m_context->prompter->shown().first().text.startsWith("error call state is  7 and received data is XXX"));
        QVERIFY(m_context->prompter->shown().first().text.size() < PosExchange::MaxReceiveBuffer + 60);
    }

    // A box runs an event loop of its own: PBX events go on while it is up, and a join of the same row
    // cuts the exchange that asked for the box off and deletes it.
    void rowJoinedAgainWhileItsBoxIsUp_data()
    {
        // Two ways to raise the first box: a wrong reply from the loopback terminal, or an empty
        // host that fails before any reply.
        QTest::addColumn<QString>("host");
        QTest::newRow("wrong reply") << Loopback;
        QTest::newRow("socket error") << QString();
    }
    void rowJoinedAgainWhileItsBoxIsUp()
    {
        QFETCH(QString, host);
        PosTerminal wrong;
        QVERIFY(wrong.listen());
        wrong.setReply({"NO\r\n"});
        PosTerminal answering;
        QVERIFY(answering.listen());
        PosLink link;
        link.setTcpLogEnabled(true);
        QSignalSpy answeringClosed(&answering, &PosTerminal::connectionClosed);
        // Closing all boxes once the second exchange ends lets the nested loop return, so the test
        // can finish.
        connect(&answering, &PosTerminal::connectionClosed, this, [this] { m_context->prompter->closeBoxes(); });
        m_context->prompter->setNestedLoop(3000);
        // While the first box is up, row 1 is sent again, this time to the answering terminal,
        // which cuts off the exchange that asked for the box.
        m_context->prompter->whileNextBoxIsUp(
            [&] { link.SendCallerID(QStringLiteral("222"), 1, Loopback, QString::number(answering.port())); });

        link.SendCallerID(QStringLiteral("111"), 1, host, QString::number(wrong.port()));
        // Done once the answering terminal has seen one close and no box is left open.
        QTRY_VERIFY_WITH_TIMEOUT(answeringClosed.count() == 1 && m_context->prompter->openBoxes() == 0, 5000);
        QTest::qWait(50);

        // Only one box was ever shown, and the wrong terminal never received a number.
        QCOMPARE(m_context->prompter->shown().size(), 1);
        QCOMPARE(answering.numbers(), QStringList{"222"});
        QVERIFY(wrong.numbers().isEmpty());
        // Either row produces exactly one error line, whichever of the two lead-ins it uses.
        QCOMPARE(tcpLogTexts().filter(QRegularExpression("^(ERROR|An error accored)")).size(), 1);
    }

    void terminalFloodingIsNotTakenIn()
    {
        // A terminal that answers wrong and then sends without end, while its box is up.
        constexpr qint64 Flood = 256 * 1024 * 1024;
        // Written in 64 KiB chunks, topping up only when less than one chunk is waiting, until 256
        // MiB have gone out.
        const QByteArray chunk(64 * 1024, 'X');
        qint64 sent = 0;
        bool closedByProgram = false;
        QTcpServer flooder;
        QVERIFY(flooder.listen(QHostAddress::LocalHost));
        connect(&flooder, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = flooder.nextPendingConnection();
            // Set when the connection is ended from the program's side.
            connect(socket, &QTcpSocket::disconnected, this, [&] { closedByProgram = true; });
            connect(socket, &QTcpSocket::bytesWritten, this, [&, socket](qint64 bytes) {
                sent += bytes;
                if (sent < Flood && socket->bytesToWrite() < chunk.size())
                    socket->write(chunk);
            });
            // The wrong reply comes first so a box is shown; its bytesWritten then starts the
            // flood.
            socket->write("NO\r\n");
        });
        PosLink link;
        // Shown boxes run their own event loop here, with 500 as the limit given to the prompter.
        m_context->prompter->setNestedLoop(500);
        link.SendCallerID(QStringLiteral("5551"), 2, Loopback, QString::number(flooder.serverPort()));
        QTRY_VERIFY_WITH_TIMEOUT(closedByProgram && m_context->prompter->openBoxes() == 0, 10000);

        // The connection has to end before an eighth of the flood, 32 MiB, has been sent.
        QVERIFY2(sent < Flood / 8, qPrintable(QString::number(sent)));
        // The flood never leads to a second box at the same time.
        QCOMPARE(m_context->prompter->mostOpenBoxes(), 1);
        QVERIFY(m_context->prompter->texts().first().startsWith("error call state is  7 and received data is "));
    }

    void refusedConnectionShowsNoBox()
    {
        PosLink link;
        link.setTcpLogEnabled(true);
        QSignalSpy changed(&link, &PosLink::statusChanged);
        // Row 4 to a port where nothing listens: the failure appears in Label34 and no box is
        // shown.
        link.SendCallerID(QStringLiteral("5551"), 4, Loopback, QString::number(closedPort()));
        QTRY_VERIFY_WITH_TIMEOUT(!link.status().Label34.isEmpty(), 3000);

        QVERIFY(m_context->prompter->shown().isEmpty());
        // The status text starts with a fixed lead-in and an error number, and the same text is in
        // the TCP log.
        QVERIFY2(link.status().Label34.startsWith("An error accored... Error# 10061  "),
                 qPrintable(link.status().Label34));
        verifyTcpLogInOrder({link.status().Label34});
        link.refreshStatus();
        // After the refusal, a refresh shows "9" with "Error connecting with remotehost".
        QCOMPARE(link.status().Label27, QStringLiteral("9"));
        QCOMPARE(link.status().Label28, QStringLiteral("Error connecting with remotehost"));
    }

    void otherErrorsShowBoxAndWriteGeneralLog()
    {
        PosLink link;
        link.setTcpLogEnabled(true);
        // An empty host fails in another way: a box, a general log line from the "call control
        // main" source, and an empty Label34.
        link.SendCallerID(QStringLiteral("5551"), 4, QString(), QStringLiteral("4100"));
        QTRY_COMPARE_WITH_TIMEOUT(m_context->prompter->shown().size(), 1, 3000);

        const QString box = m_context->prompter->shown().first().text;
        QVERIFY2(box.startsWith("An error accored... Error# 11001  "), qPrintable(box));
        // The box text without its lead-in gives the details, which the logs put after a longer
        // lead-in.
        const QString details = box.mid(QStringLiteral("An error accored... ").size());
        const QString logged = QStringLiteral("An error accored in TCP/IP Coms  ") + details;
        // The source sits between tabs in the general log.
        QVERIFY2(readFolder(m_context->path()).contains(QStringLiteral("\tcall control main\t")), "source");
        QVERIFY(flattened(readFolder(m_context->path())).contains(flattened(logged)));
        verifyTcpLogInOrder({logged});
        QCOMPARE(link.status().Label34, QString());
    }

    void twoRowsEachGetTheirOwnNumber()
    {
        PosTerminal first;
        PosTerminal second;
        QVERIFY(first.listen());
        QVERIFY(second.listen());
        PosLink link;
        QSignalSpy firstClosed(&first, &PosTerminal::connectionClosed);
        QSignalSpy secondClosed(&second, &PosTerminal::connectionClosed);
        // Rows 0 and 5 run at the same time, each in its own exchange with its own terminal.
        link.SendCallerID(QStringLiteral("sip:111@pbx"), 0, Loopback, QString::number(first.port()));
        link.SendCallerID(QStringLiteral("sip:222@pbx"), 5, Loopback, QString::number(second.port()));
        QTRY_VERIFY_WITH_TIMEOUT(firstClosed.count() == 1 && secondClosed.count() == 1, 3000);

        QCOMPARE(first.numbers(), QStringList{"111"});
        QCOMPARE(second.numbers(), QStringList{"222"});
        QVERIFY(m_context->prompter->shown().isEmpty());
        QCOMPARE(link.status().Label32, QString::number(second.port())); // the display follows the latest
    }

    void newExchangeOfTheSameRowCutsTheEarlierOff()
    {
        PosTerminal silent;
        QVERIFY(silent.listen());
        // This terminal never replies, so the first exchange is still waiting when row 1 is sent
        // again.
        silent.setReply({});
        PosTerminal answering;
        QVERIFY(answering.listen());
        PosLink link;
        QSignalSpy silentClosed(&silent, &PosTerminal::connectionClosed);
        link.SendCallerID(QStringLiteral("111"), 1, Loopback, QString::number(silent.port()));
        QTRY_COMPARE_WITH_TIMEOUT(silent.connections().size(), 1, 3000);
        runExchange(link, answering, QStringLiteral("222"), 1);

        // The earlier exchange's connection is closed and no box is shown for it.
        QTRY_COMPARE_WITH_TIMEOUT(silentClosed.count(), 1, 3000);
        QCOMPARE(answering.numbers(), QStringList{"222"});
        QVERIFY(m_context->prompter->shown().isEmpty());
    }

    void tcpLogOffWritesNothing()
    {
        PosTerminal terminal;
        QVERIFY(terminal.listen());
        PosLink link;
        link.setTcpLogEnabled(false);
        runExchange(link, terminal, QStringLiteral("5551"));
        QCOMPARE(terminal.numbers(), QStringList{"5551"});
        // With the log off, the VRD_Logs folder holds no text at all.
        QVERIFY(tcpLog().isEmpty());
    }

    void portThatIsNoNumberIsRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("port");
        // Each is refused before any connection: not a number, empty, zero, above 65535, or "%2",
        // which must appear in the message as written.
        QTest::newRow("text") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("too big") << "65536";
        QTest::newRow("place markers stay text") << "%2";
    }
    void portThatIsNoNumberIsRefusedBeforeConnecting()
    {
        QFETCH(QString, port);
        PosLink link;
        link.setTcpLogEnabled(true);
        link.SendCallerID(QStringLiteral("5551"), 6, Loopback, port);

        QCOMPARE(m_context->prompter->shown().size(), 1);
        const QString text = m_context->prompter->shown().first().text;
        // The message quotes the port text as given and names 65535; for "%2" this shows the text
        // was not read as a placeholder.
        QVERIFY2(text.contains(QStringLiteral("\"%1\"").arg(port)) && text.contains("65535"), qPrintable(text));
        verifyTcpLogInOrder({text});
        QCOMPARE(link.status().Label31, QString()); // no attempt was made
        link.refreshStatus();
        // With no attempt made, refreshStatus shows "0".
        QCOMPARE(link.status().Label27, QStringLiteral("0"));
    }

    void statusDisplayChangesOnlyWithTheState()
    {
        PosTerminal terminal;
        QVERIFY(terminal.listen());
        terminal.setReply({}); // stays connected after "Protocol=1"
        PosLink link;
        // Before any refresh Label27 holds "2"; the first refresh changes the display and emits
        // statusChanged, and the second, with no change, emits nothing.
        QCOMPARE(link.status().Label27, QStringLiteral("2"));
        QSignalSpy changed(&link, &PosLink::statusChanged);

        link.refreshStatus();
        QCOMPARE(link.status().Label27, QStringLiteral("0"));
        QCOMPARE(link.status().Label28, QStringLiteral("Connection closed by remotehost"));
        link.refreshStatus();
        QCOMPARE(changed.count(), 1);

        link.SendCallerID(QStringLiteral("5551"), 0, Loopback, QString::number(terminal.port()));
        QTRY_COMPARE_WITH_TIMEOUT(terminal.connections().size(), 1, 3000);
        link.refreshStatus();
        // With the connection held open, the state reads "7" with "Connected to remotehost",
        // Label29 shows both addresses and Label31 the host.
        QCOMPARE(link.status().Label27, QStringLiteral("7"));
        QCOMPARE(link.status().Label28, QStringLiteral("Connected to remotehost"));
        QCOMPARE(link.status().Label29, QStringLiteral("127.0.0.1    127.0.0.1"));
        QCOMPARE(link.status().Label31, Loopback);
    }
};

QTEST_GUILESS_MAIN(PosLinkTest)
#include "tst_poslink.moc"
