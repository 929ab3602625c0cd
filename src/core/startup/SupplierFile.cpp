#include "core/startup/SupplierFile.h"

#include "platform/owneronly/OwnerOnly.h"

#include <QFile>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// The file's tag lines in order, each with the value on the line after it.
struct Entry
{
    const char *tag;
    QString SupplierDetails::*value;
};

constexpr Entry Entries[] = {
    {"[NAME]", &SupplierDetails::name},
    {"[Address1]", &SupplierDetails::address1},
    {"[Address2]", &SupplierDetails::address2},
    {"[Address3]", &SupplierDetails::address3},
    {"[SupportPh]", &SupplierDetails::supportPhone},
    {"[SalesPh]", &SupplierDetails::salesPhone},
    {"[Email]", &SupplierDetails::email},
    {"[WebSite]", &SupplierDetails::url},
};

bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// A value as the reader gives it back whole: raw when it can, else in double quotes. The reader ends a
// quoted value at the next double quote, so one inside it is written as a single quote.
QString written(const QString &value)
{
    const bool needsQuotes = value.contains(QLatin1Char(',')) || value.startsWith(QLatin1Char(' '))
                             || value.startsWith(QLatin1Char('\t')) || value.startsWith(QLatin1Char('"'));
    if (!needsQuotes)
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Reads comma- and line-separated items the way a sequential "Input #" does: leading blanks are skipped,
// a value in double quotes loses its quotes, an empty line is an empty item.
class ItemReader
{
public:
    explicit ItemReader(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }

    QString next()
    {
        while (!atEnd() && (m_text[m_pos] == QLatin1Char(' ') || m_text[m_pos] == QLatin1Char('\t')))
            ++m_pos;
        QString item;
        if (!atEnd() && m_text[m_pos] == QLatin1Char('"')) {
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
            const qsizetype end = close < 0 ? m_text.size() : close;
            item = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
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

    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

QString SupplierFile::format(const SupplierDetails &details)
{
    QString text;
    for (const Entry &entry : Entries)
        text += QLatin1String(entry.tag) + LineEnd + written(details.*entry.value) + LineEnd;
    text += QStringLiteral("    ") + LineEnd + QStringLiteral("    ") + LineEnd;
    text += QStringLiteral("NOTE: Don't use Comma's !!!!") + LineEnd;
    return text;
}

SupplierDetails SupplierFile::parse(const QString &text)
{
    SupplierDetails details;
    ItemReader reader(text);
    for (const Entry &entry : Entries) {
        if (reader.atEnd())
            break;
        reader.next(); // the tag, or whatever item stands in its place
        if (reader.atEnd())
            break;
        details.*entry.value = reader.next();
    }
    return details;
}

QString SupplierFile::firstItem(const QString &text)
{
    return ItemReader(text).next();
}

SupplierDetails SupplierFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(file.readAll()));
}

bool SupplierFile::write(const QString &path, const SupplierDetails &details)
{
    return OwnerOnly::writeWhole(path, format(details).toUtf8());
}
