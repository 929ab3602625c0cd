/*
 * Tests the supplier file's reader and writer. The parser reads items separated by line ends, or
 * by commas outside double quotes, and takes each field from a fixed item position (1, 3, … 15),
 * whatever the tag items say. The helpers build the expected text: taggedLines pairs the eight
 * tags with the values and adds the trailer, and fileText ends every line in CR LF. The tests
 * check the parser on hand-made texts, then write and read through a file, then the writer's
 * quoting, the written file's mode, and a missing file.
 */
#include "core/startup/SupplierFile.h"
#include "support/PermissiveUmask.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
QStringList values(const SupplierDetails &d)
{
    // Same order as Tags, so a whole record compares as one list of eight.
    return {d.name, d.address1, d.address2, d.address3, d.supportPhone, d.salesPhone, d.email, d.url};
}

QString fileText(const QStringList &lines)
{
    // The last line gets its CR LF too; the writer is expected to end the file that way.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

const QStringList Tags = {"[NAME]", "[Address1]", "[Address2]", "[Address3]",
                          "[SupportPh]", "[SalesPh]", "[Email]", "[WebSite]"};

// Eight tag lines always come out: values.value(i) gives an empty string past the end, so two
// values leave six empty value lines.
QStringList taggedLines(const QStringList &values)
{
    QStringList lines;
    for (int i = 0; i < Tags.size(); ++i)
        lines << Tags.at(i) << values.value(i);
    // The trailer follows the sixteen tag and value lines. The writer must produce it exactly,
    // since the write test compares the whole text.
    return lines << "    " << "    " << "NOTE: Don't use Comma's !!!!";
}
} // namespace

class SupplierFileTest : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList plain = {"Acme Phones", "1 High St", "Level 2", "Perth WA", "08 1111 2222",
                                   "08 3333 4444", "help@acme.example", "www.acme.example"};
        QTest::newRow("as the wizard writes it") << fileText(taggedLines(plain)) << plain;
        // The comma makes " Phones" an item of its own, so the items run [NAME](0), Acme(1),
        // Phones(2), [Address1](3). Fields taken from positions 1, 3, 5 then read Acme,
        // [Address1], [Address2] and so on.
        QTest::newRow("comma in the name shifts every later value")
            << fileText(taggedLines({"Acme, Phones", "1 High St", "Level 2", "Perth WA", "08 1111 2222",
                                     "08 3333 4444", "help@acme.example", "www.acme.example"}))
            << QStringList{"Acme", "[Address1]", "[Address2]", "[Address3]", "[SupportPh]", "[SalesPh]",
                           "[Email]", "[WebSite]"};
        // Only five items exist, so only positions 1 and 3 hold values. Positions 5 to 15 read as
        // empty.
        QTest::newRow("fewer than sixteen items leave the rest empty")
            << fileText({"[NAME]", "Acme", "[Address1]", "1 High St", "[Address2]"})
            << QStringList{"Acme", "1 High St", "", "", "", "", "", ""};
        QTest::newRow("quotes are dropped, a quoted comma is kept, leading blanks skipped")
            << fileText(taggedLines({"\"Acme, Phones\"", "   1 High St"}))
            << QStringList{"Acme, Phones", "1 High St", "", "", "", "", "", ""};
        // An empty line still counts as an item, so "Street" stays at position 3.
        QTest::newRow("empty lines are empty items")
            << fileText({"[NAME]", "", "[Address1]", "Street"}) << QStringList{"", "Street", "", "", "", "", "", ""};
        QTest::newRow("empty file") << QString() << QStringList{"", "", "", "", "", "", "", ""};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(values(SupplierFile::parse(text)), expected);
    }

    // The empty address2 checks that an empty value survives the write as an empty line and reads
    // back empty.
    void writerAndReaderAgreeAndKeepTheLayout()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(SupplierFile::FileName);
        SupplierDetails details{"Acme", "1 High St", "", "Perth", "1", "2", "a@b.example", "www.b.example"};
        QVERIFY(SupplierFile::write(path, details));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The bytes are read as UTF-8 and must match the hand-built layout byte for byte, CR LF
        // and trailer included.
        QCOMPARE(text, fileText(taggedLines(values(details))));
        QCOMPARE(values(SupplierFile::read(path)), values(details));
    }

    // Values the reader would split or trim are wrapped in double quotes by the writer. A double
    // quote inside an unquoted value is written as is. Inside a quoted value it becomes a single
    // quote, so "\"Best\", Perth" reads back as 'Best', Perth.
    void valuesTheReaderWouldSplitAreWrittenSoTheyComeBackWhole_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("comma") << "Acme, Phones"
                               << "\"Acme, Phones\""
                               << "Acme, Phones";
        QTest::newRow("leading blanks") << "  Suite 4"
                                        << "\"  Suite 4\""
                                        << "  Suite 4";
        QTest::newRow("only blanks") << "   "
                                     << "\"   \""
                                     << "   ";
        QTest::newRow("inner double quote stays raw") << "Joe \"Bud\" Ltd"
                                                      << "Joe \"Bud\" Ltd"
                                                      << "Joe \"Bud\" Ltd";
        QTest::newRow("double quote in a quoted value") << "\"Best\", Perth"
                                                        << "\"'Best', Perth\""
                                                        << "'Best', Perth";
    }
    void valuesTheReaderWouldSplitAreWrittenSoTheyComeBackWhole()
    {
        QFETCH(QString, value);
        QFETCH(QString, line);
        QFETCH(QString, readBack);
        const SupplierDetails details{value, "1 High St", "", "", "1", "2", "a@b.example", ""};
        const QString text = SupplierFile::format(details);
        QCOMPARE(text.split(QStringLiteral("\r\n")).at(1), line);
        const QStringList read = values(SupplierFile::parse(text));
        QCOMPARE(read.at(0), readBack);
        // The quoting must not shift any later field.
        QCOMPARE(read.mid(1), values(details).mid(1));
    }

    void theWrittenFileIsTheUsersAlone_data()
    {
        QTest::addColumn<int>("earlierMode"); // 0: no file yet
        QTest::newRow("new file") << 0;
        // A file already open to others must still end up owner-only after the rewrite.
        QTest::newRow("replacing a file open to others") << 0644;
    }
    void theWrittenFileIsTheUsersAlone()
    {
        QFETCH(int, earlierMode);
        const auto named = [](const QString &name) {
            SupplierDetails details;
            details.name = name;
            return details;
        };
        QTemporaryDir folder;
        const QString path = folder.filePath(SupplierFile::FileName);
        if (earlierMode != 0) {
            QVERIFY(SupplierFile::write(path, named("Old")));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(earlierMode)), 0);
        }
        {
            // The write runs in its own block, so the umask object is gone before the mode is
            // checked.
            const PermissiveUmask umask;
            QVERIFY(SupplierFile::write(path, named("Acme")));
        }
        QCOMPARE(PermissiveUmask::modeOf(path), "600");
        QCOMPARE(SupplierFile::read(path).name, "Acme");
        // Hidden files are listed too; only the supplier file may remain, with no temporary or
        // leftover file from the write.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList(SupplierFile::FileName));
    }

    // A path with no file reads as eight empty fields rather than failing.
    void missingFileGivesEmptyDetails()
    {
        QTemporaryDir folder;
        QCOMPARE(values(SupplierFile::read(folder.filePath(SupplierFile::FileName))),
                 QStringList(8, QString()));
    }
};

QTEST_GUILESS_MAIN(SupplierFileTest)
#include "tst_supplierfile.moc"
