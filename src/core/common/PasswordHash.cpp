/*
 * Builds and checks the salted PBKDF2-SHA256 form of stored passwords. make draws a random salt,
 * derives the key and joins the marker, the round count, the salt and the key with '$'. matches
 * splits that string, derives the entry again with the stored count and salt, and compares the two
 * keys in constant time. A value without the marker is compared as clear text.
 */
#include "core/common/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString Marker = QStringLiteral("$pbkdf2-sha256$");
// Every stored value carries its own count, so changing this one affects only new hashes; old ones
// keep the count they were made with.
constexpr int Iterations = 60000;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              HashBytes);
}

// Compares without stopping at the first difference, so the time taken tells nothing about the value.
bool sameBytes(const QByteArray &left, const QByteArray &right)
{
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

} // namespace

namespace PasswordHash {

QString make(const QString &password)
{
    if (password.isEmpty())
        return QString();
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // fillRange fills 32-bit words, so the 16 salt bytes take four words, and SaltBytes must stay
    // a multiple of four.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / sizeof(quint32));
    return Marker + QString::number(Iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(derive(password, salt, Iterations).toBase64());
}

bool isHash(const QString &stored)
{
    return stored.startsWith(Marker);
}

bool matches(const QString &stored, const QString &entry)
{
    if (!isHash(stored))
        return sameBytes(stored.toUtf8(), entry.toUtf8());
    const QStringList parts = stored.mid(Marker.size()).split(QLatin1Char('$'));
    bool isNumber = false;
    const int iterations = parts.value(0).toInt(&isNumber);
    // After the marker the parts are "<iterations>", "<salt>" and "<hash>". Any other part count,
    // a non-number or a count below 1 rejects the value instead of matching.
    if (parts.size() != 3 || !isNumber || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    return sameBytes(derive(entry, salt, iterations), expected);
}

} // namespace PasswordHash
