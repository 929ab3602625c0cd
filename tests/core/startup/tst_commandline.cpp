/*
 * Table-driven check of CommandLine::switches: the text is split at every single blank and each
 * piece maps, whole, to one Switch, with Switch::None for anything not recognised.
 */
#include "core/startup/CommandLine.h"

#include <QtTest>

using CommandLine::Switch;
// Registers QList<Switch> with the meta-type system so that it can serve as a QTest column.
Q_DECLARE_METATYPE(QList<Switch>)

class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void switches_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QList<Switch>>("expected");
        QTest::newRow("empty") << "" << QList<Switch>{};
        // "/D", "-d" and "-D" all give Debug, so the prefix may be "/" or "-" and case does not
        // matter.
        QTest::newRow("/D upper case") << "/D" << QList<Switch>{Switch::Debug};
        QTest::newRow("-d") << "-d" << QList<Switch>{Switch::Debug};
        QTest::newRow("-D") << "-D" << QList<Switch>{Switch::Debug};
        QTest::newRow("? then /regdll") << "? /regdll" << QList<Switch>{Switch::Help, Switch::RegDll};
        QTest::newRow("/update") << "/UPDATE" << QList<Switch>{Switch::Update};
        QTest::newRow("/doupdate") << "/doupdate" << QList<Switch>{Switch::DoUpdate};
        QTest::newRow("unknown element") << "/x" << QList<Switch>{Switch::None};
        // Two blanks leave an empty piece between them, which yields its own None.
        QTest::newRow("split at single blanks") << "/d  /regdll"
                                                << QList<Switch>{Switch::Debug, Switch::None, Switch::RegDll};
        // Only whole pieces match: "/dd", "/update2" and a bare "d" each give None.
        QTest::newRow("no partial match") << "/dd /update2 d" << QList<Switch>{Switch::None, Switch::None, Switch::None};
    }
    void switches()
    {
        QFETCH(QString, commandLine);
        QFETCH(QList<Switch>, expected);
        QCOMPARE(CommandLine::switches(commandLine), expected);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
