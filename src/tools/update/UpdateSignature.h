#pragma once

#include <QByteArray>
#include <QString>

// The check of an update archive against its detached Ed25519 signature ("Fenlo.zip.sig", the 64 raw
// bytes) and the public key that the program's settings name.
namespace UpdateSignature {

enum class Check {
    Verified,
    NoKey,   // no key configured, or the file holds no Ed25519 public key
    Missing, // the site has no signature for the archive
    Wrong,   // the signature does not belong to this archive and key
};

// True when `publicKeyFile` holds an Ed25519 public key in PEM form.
bool keyUsable(const QString &publicKeyFile);

Check verify(const QByteArray &archive, const QByteArray &signature, const QString &publicKeyFile);

// What the user is told when an archive is refused.
QString refusalText(Check check);

} // namespace UpdateSignature
