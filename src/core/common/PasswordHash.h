#pragma once

#include <QString>

// Passwords that the program keeps (the tray lock, the master password) are stored as a salted
// PBKDF2-SHA256 hash: "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in Base64). A stored
// value without that marker is an old clear value; "" means no password.
namespace PasswordHash {

// The stored form of a password; "" for "".
QString make(const QString &password);

// True when the stored value carries the hash marker.
bool isHash(const QString &stored);

// True when the entry is the password that `stored` holds (hash or old clear value). An empty stored
// value matches only an empty entry.
bool matches(const QString &stored, const QString &entry);

} // namespace PasswordHash
