/*
 * Writes and reads the supplier details file. format lays out eight tag lines, each followed by
 * its value, then two blank-padded lines and a note. parse reads the same text as a stream of
 * comma- or line-separated items and keeps every second one. valueOrder's member-pointer list
 * pairs each tag with its SupplierDetails field, so both directions share one order. Writes go
 * through QSaveFile, so the old file stays until commit succeeds.
 */
#include "SupplierFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

// Eight tags plus eight values; parse stops there, so the trailing blank lines and the note are
// never read.
constexpr int ItemCount = 16;
const QString LineEnd = QStringLiteral("\r\n");

QList<QString SupplierDetails::*> valueOrder()
{
    return {&SupplierDetails::name,         &SupplierDetails::address1,   &SupplierDetails::address2,
            &SupplierDetails::address3,     &SupplierDetails::supportPhone, &SupplierDetails::salesPhone,
            &SupplierDetails::email,        &SupplierDetails::url};
}

const QStringList &tags()
{
    static const QStringList tags = {"[NAME]",      "[Address1]", "[Address2]", "[Address3]",
                                     "[SupportPh]", "[SalesPh]",  "[Email]",    "[WebSite]"};
    return tags;
}

bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Reads comma- and line-separated items the way a sequential "Input #" does: leading blanks are skipped,
// a value in double quotes loses its quotes, an empty line is an empty item.
class ItemReader
{
public:
    explicit ItemReader(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }

    QString next()
    {
        // Only spaces and tabs are skipped before an item, not line ends, so an empty line yields
        // an empty item.
        while (!atEnd() && (m_text[m_pos] == QLatin1Char(' ') || m_text[m_pos] == QLatin1Char('\t')))
            ++m_pos;
        QString item;
        if (!atEnd() && m_text[m_pos] == QLatin1Char('"')) {
            // With no closing quote, the item runs to the end of the text.
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
            const qsizetype end = close < 0 ? m_text.size() : close;
            item = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            // Anything after the closing quote, up to the next delimiter, is dropped: "ab"cd,
            // gives ab.
            while (!atEnd() && m_text[m_pos] != QLatin1Char(',') && !isLineEnd(m_text[m_pos]))
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (!atEnd() && m_text[m_pos] != QLatin1Char(',') && !isLineEnd(m_text[m_pos]))
                ++m_pos;
            item = m_text.mid(start, m_pos - start);
        }
        skipDelimiter();
        return item;
    }

private:
    void skipDelimiter()
    {
        if (atEnd())
            return;
        if (m_text[m_pos] == QLatin1Char(',')) {
            ++m_pos;
            return;
        }
        if (m_text[m_pos] == QLatin1Char('\r'))
            ++m_pos;
        if (!atEnd() && m_text[m_pos] == QLatin1Char('\n'))
            ++m_pos;
    }

    // Held by reference, so the reader must not outlive the text it was given, as in parse, where
    // both are locals.
    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

QString SupplierFile::format(const SupplierDetails &details)
{
    QString text;
    const auto order = valueOrder();
    for (int i = 0; i < order.size(); ++i)
        text += tags().at(i) + LineEnd + details.*order.at(i) + LineEnd;
    text += QStringLiteral("    ") + LineEnd + QStringLiteral("    ") + LineEnd;
    text += QStringLiteral("NOTE: Don't use Comma's !!!!") + LineEnd;
    return text;
}

SupplierDetails SupplierFile::parse(const QString &text)
{
    SupplierDetails details;
    const auto order = valueOrder();
    ItemReader reader(text);
    for (int item = 1; item <= ItemCount && !reader.atEnd(); ++item) {
        const QString value = reader.next();
        // Odd items are tags and even items are values: item 2 fills order[0] (name) and item 16
        // fills order[7] (url). A value that contains a comma splits into two items and shifts
        // every later field.
        if (item % 2 == 0)
            details.*order.at(item / 2 - 1) = value;
    }
    return details;
}

SupplierDetails SupplierFile::read(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives all-empty details.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(file.readAll()));
}

bool SupplierFile::write(const QString &path, const SupplierDetails &details)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(format(details).toUtf8());
    return file.commit();
}
