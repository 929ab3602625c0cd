/*
 * Checks PasswordHash. make turns a password into a salted string that isHash recognises. matches
 * accepts only the exact password for such a string. matches also takes stored values that are not
 * hashes: it compares them with the entry as clear text and case-sensitively. It rejects hashes it
 * cannot parse.
 */
#include "core/common/PasswordHash.h"

#include <QtTest>

// The salted hash that stored passwords take, and the old clear values it replaces.
class PasswordHashTest : public QObject
{
    Q_OBJECT

private slots:
    void aHashMatchesItsPasswordOnly()
    {
        const QString stored = PasswordHash::make(QStringLiteral("Secret 1"));
        QVERIFY(PasswordHash::isHash(stored));
        // No part of the clear password may show in the stored form.
        QVERIFY(!stored.contains(QStringLiteral("Secret")));
        QVERIFY(PasswordHash::matches(stored, QStringLiteral("Secret 1")));
        // One letter in another case is enough to fail.
        QVERIFY(!PasswordHash::matches(stored, QStringLiteral("secret 1")));
        QVERIFY(!PasswordHash::matches(stored, QString()));
    }

    void theSamePasswordIsSaltedDifferentlyEachTime()
    {
        // Two hashes of the same password differ, so each call to make draws a new salt.
        QVERIFY(PasswordHash::make(QStringLiteral("lumv")) != PasswordHash::make(QStringLiteral("lumv")));
    }

    void storedValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("matches");
        // A null stored value matches only an empty entry, which is what "no password" means to
        // matches.
        QTest::newRow("no password, empty entry") << QString() << QString() << true;
        QTest::newRow("no password, an entry") << QString() << QStringLiteral("x") << false;
        QTest::newRow("old clear value") << QStringLiteral("lumv") << QStringLiteral("lumv") << true;
        QTest::newRow("old clear value, other case") << QStringLiteral("lumv") << QStringLiteral("LUMV") << false;
        // A count field that is not a number, or a hash with a part missing, gives false even for
        // an empty entry rather than being read as "no password".
        QTest::newRow("damaged hash") << QStringLiteral("$pbkdf2-sha256$x$AAAA$AAAA") << QString() << false;
        QTest::newRow("hash missing a part") << QStringLiteral("$pbkdf2-sha256$10$AAAA") << QString() << false;
    }

    void storedValues()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        QFETCH(bool, matches);
        QCOMPARE(PasswordHash::matches(stored, entry), matches);
    }

    // An empty password is stored as an empty string, not as a hash, so it stays the "no password"
    // case above.
    void noPasswordStaysEmpty() { QCOMPARE(PasswordHash::make(QString()), QString()); }
};

QTEST_MAIN(PasswordHashTest)
#include "tst_passwordhash.moc"
