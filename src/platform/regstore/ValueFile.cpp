#include "platform/regstore/ValueFile.h"

#include "platform/owneronly/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RegStore {

namespace {

const QByteArray Header = "ORBELO-REGSTORE 1";

void appendEscaped(QString &out, const QString &text, bool escapeEquals)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '=':
            out += escapeEquals ? QLatin1String("\\=") : QLatin1String("=");
            break;
        default: out += c;
        }
    }
}

// Reads one escaped field from `pos`; stops at an unescaped '=' when `stopAtEquals`.
// Returns false on a dangling or unknown escape.
bool readField(const QString &line, qsizetype &pos, bool stopAtEquals, QString &out)
{
    while (pos < line.size()) {
        const QChar c = line.at(pos);
        if (stopAtEquals && c == u'=')
            return true;
        ++pos;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (pos == line.size())
            return false;
        switch (line.at(pos++).unicode()) {
        case '\\': out += u'\\'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case '=': out += u'='; break;
        default: return false;
        }
    }
    return !stopAtEquals;
}

QString encodeLine(const QString &name, const QString &value)
{
    QString line;
    appendEscaped(line, name, true);
    line += u'=';
    appendEscaped(line, value, false);
    return line;
}

// False for a line that is not "name=value", such as the header.
bool decodeLine(const QString &line, QString &name, QString &value)
{
    name.clear();
    value.clear();
    qsizetype pos = 0;
    if (!readField(line, pos, true, name))
        return false;
    ++pos; // the '='
    return readField(line, pos, false, value);
}

// Temporary files of earlier writes that a killed process left beside the values file.
void removeLeftovers(const QFileInfo &valuesFile)
{
    const QDir folder = valuesFile.dir();
    const QString pattern = valuesFile.fileName() + QLatin1String(".*");
    for (const QString &name : folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

} // namespace

ValueFile::Status ValueFile::load(const QString &filePath)
{
    m_filePath = filePath;
    m_values.clear();
    QFile file(m_filePath);
    if (!file.exists())
        return Status::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return Status::Unreadable;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        QString name, value;
        if (decodeLine(QString::fromUtf8(raw), name, value))
            set(name, value);
    }
    return Status::Ok;
}

bool ValueFile::save() const
{
    // Only the holder of the store's lock writes, so what is found beside the values file now is left by a
    // killed writer (or planted): removed, never written through.
    removeLeftovers(QFileInfo(m_filePath));
    QByteArray data = Header + '\n';
    for (const auto &[name, value] : m_values)
        data += encodeLine(name, value).toUtf8() + '\n';
    return OwnerOnly::writeWhole(m_filePath, data);
}

qsizetype ValueFile::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (m_values.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QString *ValueFile::find(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? nullptr : &m_values.at(i).second;
}

void ValueFile::set(const QString &name, const QString &value)
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        m_values.append({name, value});
    else
        m_values[i].second = value;
}

} // namespace RegStore
