/*
 * Tests the update downloader UpdateFetch and the signature check UpdateSignature against a local
 * HttpTestServer. The helper fetch runs one get on a fresh fetcher, waits up to ten seconds for
 * its finished signal and returns the FetchResult it carried. If no signal arrives, it returns a
 * Failed result instead. initTestCase registers every served, redirected, promised and trickled
 * path once for the whole class. Each test then asks for one path and compares the outcome, body,
 * error number or description. The rows cover which URLs may be fetched, size bounds, redirects,
 * deadlines, a closed server, cancellation and the verdicts of a signature check.
 */
#include "support/HttpTestServer.h"
#include "support/TestSigningKey.h"
#include "tools/update/UpdateFetch.h"
#include "tools/update/UpdateSignature.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Needed so the Outcome enum can be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(FetchResult::Outcome)

namespace {
// A fetch with the program's deadline, or with `grace` plus the bound's time at 1000 bytes a second.
FetchResult fetch(const QString &url, qint64 maxBytes = 1024, std::optional<std::chrono::milliseconds> grace = {})
{
    // A new fetcher for each call, so no deadline or busy state carries from one row to the next.
    UpdateFetch fetcher;
    // With grace g and bound b the deadline is g plus b bytes at 1000 a second. With 500 ms grace,
    // a 100-byte bound gives 0.6 s and a 50000-byte bound gives 50.5 s.
    if (grace)
        fetcher.setDeadline(*grace, 1000);
    // The spy is attached before get, so no finished signal emitted after the call is missed.
    QSignalSpy finished(&fetcher, &UpdateFetch::finished);
    fetcher.get(QUrl(url), maxBytes);
    // wait runs the event loop and returns false after 10 s without a signal. The -1 error and "no
    // answer" text then make the comparisons fail instead of hanging the test.
    if (!finished.wait(10000))
        return {FetchResult::Outcome::Failed, {}, -1, "no answer"};
    // The first emission's first argument, taken out of its QVariant. This needs the
    // qRegisterMetaType call in initTestCase.
    return finished.first().first().value<FetchResult>();
}
} // namespace

class UpdateFetchTest : public QObject
{
    Q_OBJECT
private:
    // One server for every test, so its requests() list grows across tests. Tests that count
    // requests therefore compare the size before and after their own fetch.
    HttpTestServer m_server;

    // The test server's address with `host` for its 127.0.0.1.
    QByteArray byName(const QString &host, const QString &path) const
    {
        // Only the host is replaced, so scheme, port and path still lead to the same listening
        // server.
        QUrl url(m_server.url(path));
        url.setHost(host);
        return url.toEncoded();
    }

private slots:
    void initTestCase()
    {
        // Without this registration QSignalSpy cannot store the FetchResult argument, and
        // value<FetchResult>() has nothing to convert.
        qRegisterMetaType<FetchResult>();
        QVERIFY(m_server.listen());
        m_server.serve("/file.txt", "1.2.3");
        // 5000 bytes, beyond the 1024-byte bound that fetch uses by default.
        m_server.serve("/big.bin", QByteArray(5000, 'x'));
        // A body with status 500. The replies test expects NoFile and an empty body for it, not
        // the error page.
        m_server.serve("/gone.txt", "an error page", 500);
        m_server.redirect("/moved.txt", m_server.url("/file.txt").toUtf8());
        // A redirect to plain HTTP on another host, which the fetch must refuse.
        m_server.redirect("/outside.txt", "http://192.0.2.1/file.txt");
        // Two redirects that differ from the file's address only in the host name: "localhost" is
        // expected to succeed and "localhost." to be refused.
        m_server.redirect("/by-name.txt", byName("localhost", "/file.txt"));
        m_server.redirect("/by-dotted-name.txt", byName("localhost.", "/file.txt"));
        m_server.redirect("/loop.txt", m_server.url("/loop.txt").toUtf8());
        // circle0 leads to circle1, circle1 to circle2, and circle2 back to circle0.
        for (int hop = 0; hop < 3; ++hop)
            m_server.redirect(QString("/circle%1.txt").arg(hop),
                              m_server.url(QString("/circle%1.txt").arg((hop + 1) % 3)).toUtf8());
        // chain0 to chain6 each lead to the next, so chain7's file comes only after seven
        // redirects.
        for (int hop = 0; hop < 7; ++hop)
            m_server.redirect(QString("/chain%1.txt").arg(hop),
                              m_server.url(QString("/chain%1.txt").arg(hop + 1)).toUtf8());
        m_server.serve("/chain7.txt", "1.2.3");
        // Announces a length of 2^40 bytes. The row that uses it expects a refusal on that length
        // alone, with no body.
        m_server.promise("/huge.bin", qint64(1) << 40);
        // 30 bytes, one every 100 ms, so the whole body takes about 3 s.
        m_server.trickle("/trickle.txt", QByteArray(30, 't'), 100);
    }

    // HTTPS is allowed to any host. Plain HTTP is allowed only to the loopback literals or to the
    // exact name localhost in any letter case. A trailing dot, a longer name, other schemes and an
    // empty host are all refused.
    void plainHttpOnlyToThisComputer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://www.brenmoor.example/call_control_update/x" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http to ::1") << "http://[::1]/x" << true;
        QTest::newRow("http elsewhere") << "http://www.brenmoor.example/x" << false;
        QTest::newRow("http to localhost") << "http://localhost/x" << true;
        QTest::newRow("http to LOCALHOST") << "http://LOCALHOST/x" << true;
        QTest::newRow("http to localhost.") << "http://localhost./x" << false;
        QTest::newRow("http to a name that begins with localhost") << "http://localhost.example.com/x" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https:///x" << false;
    }
    void plainHttpOnlyToThisComputer()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        // isAllowed is static and decides from the URL alone, without any request.
        QCOMPARE(UpdateFetch::isAllowed(QUrl(url)), allowed);
    }

    // Plain HTTP by name: "localhost" reaches the site; "localhost." is refused before anything is asked.
    void plainHttpByName_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("received");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("LOCALHOST") << "LOCALHOST" << true;
        QTest::newRow("localhost.") << "localhost." << false;
    }
    void plainHttpByName()
    {
        QFETCH(QString, host);
        QFETCH(bool, received);
        // The count before the fetch; the difference afterwards shows whether the fetch reached
        // the server at all. For "localhost." it must stay zero.
        const qsizetype asked = m_server.requests().size();
        const FetchResult result = fetch(QString::fromUtf8(byName(host, "/file.txt")));
        QCOMPARE(result.outcome == FetchResult::Outcome::Received, received);
        QCOMPARE(m_server.requests().size() - asked, received ? 1 : 0);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FetchResult::Outcome>("outcome");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a file") << "/file.txt" << FetchResult::Outcome::Received << QByteArray("1.2.3");
        QTest::newRow("404 is no file") << "/missing.txt" << FetchResult::Outcome::NoFile << QByteArray();
        QTest::newRow("500 is no file") << "/gone.txt" << FetchResult::Outcome::NoFile << QByteArray();
        // The 5000-byte body against the default 1024 bound gives Failed with an empty body.
        QTest::newRow("larger than the bound") << "/big.bin" << FetchResult::Outcome::Failed << QByteArray();
        QTest::newRow("redirect on this computer")
            << "/moved.txt" << FetchResult::Outcome::Received << QByteArray("1.2.3");
        QTest::newRow("redirect to plain HTTP elsewhere")
            << "/outside.txt" << FetchResult::Outcome::Failed << QByteArray();
        QTest::newRow("redirect to localhost")
            << "/by-name.txt" << FetchResult::Outcome::Received << QByteArray("1.2.3");
    }
    void replies()
    {
        QFETCH(QString, path);
        QFETCH(FetchResult::Outcome, outcome);
        QFETCH(QByteArray, body);
        const FetchResult result = fetch(m_server.url(path));
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.body, body);
        // Every outcome other than Received must come with a description.
        if (outcome != FetchResult::Outcome::Received)
            QVERIFY(!result.description.isEmpty());
    }

    void refusalsSayWhy_data()
    {
        QTest::addColumn<QString>("path");
        // Error numbers are compared as long values of QNetworkReply's error codes.
        QTest::addColumn<long>("errorNumber");
        QTest::addColumn<QString>("description");
        QTest::newRow("a body beyond the bound")
            << "/big.bin" << long(QNetworkReply::UnknownContentError) << "The file is larger than 1024 bytes";
        // Refused on the announced length, so the 1024 bound shows up in the same text as for a
        // body that is too long.
        QTest::newRow("a length beyond the bound, no body")
            << "/huge.bin" << long(QNetworkReply::UnknownContentError) << "The file is larger than 1024 bytes";
        QTest::newRow("a redirect to localhost.") << "/by-dotted-name.txt" << long(QNetworkReply::InsecureRedirectError)
                                                  << "The update site redirects to an address without HTTPS";
        QTest::newRow("a redirect to itself")
            << "/loop.txt" << long(QNetworkReply::TooManyRedirectsError) << "The update site redirects in a loop";
        QTest::newRow("a loop over three addresses")
            << "/circle0.txt" << long(QNetworkReply::TooManyRedirectsError) << "The update site redirects in a loop";
        // Seven redirects exceed the limit of five named in the text.
        QTest::newRow("seven redirects") << "/chain0.txt" << long(QNetworkReply::TooManyRedirectsError)
                                         << "The update site redirects more than 5 times";
    }
    void refusalsSayWhy()
    {
        QFETCH(QString, path);
        QFETCH(long, errorNumber);
        QFETCH(QString, description);
        QElapsedTimer clock;
        clock.start();
        const FetchResult result = fetch(m_server.url(path));
        // Under 5 s, well inside the 10 s wait of fetch, so the refusal came from a check and not
        // from a time-out.
        QVERIFY2(clock.elapsed() < 5000, "refused at once, not at a time-out");
        QCOMPARE(result.outcome, FetchResult::Outcome::Failed);
        QCOMPARE(result.errorNumber, errorNumber);
        // startsWith allows more detail after the fixed text; on failure the full description is
        // printed.
        QVERIFY2(result.description.startsWith(description), qPrintable(result.description));
    }

    // 30 bytes, one every 100 ms: the deadline of a small bound ends it, a large bound's lets it arrive.
    void aTrickleEndsAtADeadlineSuitedToTheBound_data()
    {
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<FetchResult::Outcome>("outcome");
        // 500 ms plus 100 bytes at 1000 a second gives 0.6 s, far short of the trickle's 3 s. A
        // 50000-byte bound gives 50.5 s, so the whole body arrives first.
        QTest::newRow("100 bytes: 0.6 s") << qint64(100) << FetchResult::Outcome::Failed;
        QTest::newRow("50000 bytes: 50.5 s") << qint64(50000) << FetchResult::Outcome::Received;
    }
    void aTrickleEndsAtADeadlineSuitedToTheBound()
    {
        QFETCH(qint64, maxBytes);
        QFETCH(FetchResult::Outcome, outcome);
        QElapsedTimer clock;
        clock.start();
        const FetchResult result = fetch(m_server.url("/trickle.txt"), maxBytes, std::chrono::milliseconds(500));
        QCOMPARE(result.outcome, outcome);
        if (outcome == FetchResult::Outcome::Received) {
            QCOMPARE(result.body, QByteArray(30, 't'));
        } else {
            // Under 2900 ms, before the last byte would come at about 3000 ms.
            QVERIFY2(clock.elapsed() < 2900, "ended before the trickle would have");
            QCOMPARE(result.errorNumber, long(QNetworkReply::TimeoutError));
            QVERIFY2(result.description.contains("0.6 seconds"), qPrintable(result.description));
        }
    }

    void serverDown()
    {
        // listen takes a port and the URL is kept; closing afterwards leaves that port refusing
        // connections.
        HttpTestServer closed;
        QVERIFY(closed.listen());
        const QString url = closed.url("/file.txt");
        closed.close();
        const FetchResult result = fetch(url);
        QCOMPARE(result.outcome, FetchResult::Outcome::Failed);
        QCOMPARE(result.errorNumber, long(QNetworkReply::ConnectionRefusedError));
    }

    void cancelledFetchReportsNothing()
    {
        // hold keeps the request unanswered, so the fetch is still busy when cancel is called.
        m_server.hold("/slow.txt");
        UpdateFetch fetcher;
        QSignalSpy finished(&fetcher, &UpdateFetch::finished);
        fetcher.get(QUrl(m_server.url("/slow.txt")), 1024);
        // Waits until the server has seen the request, so cancel hits a fetch that is in flight.
        QTRY_VERIFY(m_server.requests().contains("/slow.txt"));
        QVERIFY(fetcher.isBusy());
        fetcher.cancel();
        QVERIFY(!fetcher.isBusy());
        // A pause that lets any queued signal arrive; a cancelled fetch must emit none.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 0);
    }

    // Verified only for the exact bytes signed by the key whose public half is in the file.
    // Changed bytes, another key or a malformed signature give Wrong, an empty signature gives
    // Missing, and an empty or absent key path gives NoKey.
    void signatureChecks()
    {
        QTemporaryDir folder;
        TestSigningKey key, otherKey;
        QVERIFY(key.isValid() && otherKey.isValid());
        const QString keyFile = folder.filePath("update-key.pem");
        QVERIFY(key.writePublicKey(keyFile));
        const QByteArray archive = "PK archive bytes";
        using UpdateSignature::Check;
        QCOMPARE(UpdateSignature::verify(archive, key.sign(archive), keyFile), Check::Verified);
        QCOMPARE(UpdateSignature::verify(archive + "x", key.sign(archive), keyFile), Check::Wrong);
        QCOMPARE(UpdateSignature::verify(archive, otherKey.sign(archive), keyFile), Check::Wrong);
        QCOMPARE(UpdateSignature::verify(archive, "short", keyFile), Check::Wrong);
        QCOMPARE(UpdateSignature::verify(archive, {}, keyFile), Check::Missing);
        QCOMPARE(UpdateSignature::verify(archive, key.sign(archive), QString()), Check::NoKey);
        QCOMPARE(UpdateSignature::verify(archive, key.sign(archive), folder.filePath("none.pem")), Check::NoKey);
        QVERIFY(UpdateSignature::keyUsable(keyFile));
        QVERIFY(!UpdateSignature::keyUsable(QString()));
    }
};

// A QCoreApplication main without a GUI. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_GUILESS_MAIN(UpdateFetchTest)
#include "tst_updatefetch.moc"
