/*
 * Checks an update archive against a detached Ed25519 signature with OpenSSL, reading the public
 * key from a PEM file. readKey loads the key and checks its type, and both keyUsable and verify
 * call it, so each call reads the file again. verify reports the first thing missing, in the order
 * key, signature, match.
 */
#include "tools/update/UpdateSignature.h"

#include <QFile>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace UpdateSignature {

namespace {

// These deleters let unique_ptr free the OpenSSL key and digest context on every return path.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// A key file is a few hundred bytes; anything much larger is not one.
constexpr qint64 MostKeyFileBytes = 64 * 1024;

Key readKey(const QString &publicKeyFile)
{
    if (publicKeyFile.isEmpty())
        return nullptr;
    QFile file(publicKeyFile);
    // A file that cannot be opened, or is over 64 KiB, gives no key; the cap also keeps the int
    // cast of the buffer length in range.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MostKeyFileBytes)
        return nullptr;
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  BIO_free);
    if (!bio)
        return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // A valid key of any other type, such as RSA, is rejected as well.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

bool keyUsable(const QString &publicKeyFile)
{
    return readKey(publicKeyFile) != nullptr;
}

Check verify(const QByteArray &archive, const QByteArray &signature, const QString &publicKeyFile)
{
    const Key key = readKey(publicKeyFile);
    // The key is checked before the signature, so when neither is present the result is NoKey.
    if (!key)
        return Check::NoKey;
    if (signature.isEmpty())
        return Check::Missing;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, hence the null digest type here and the one-shot
    // EVP_DigestVerify below.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return Check::Wrong;
    const int verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                          static_cast<size_t>(signature.size()),
                                          reinterpret_cast<const unsigned char *>(archive.constData()),
                                          static_cast<size_t>(archive.size()));
    // Only 1 is a match; 0 for a mismatch and negative values for errors both give Wrong.
    return verified == 1 ? Check::Verified : Check::Wrong;
}

QString refusalText(Check check)
{
    switch (check) {
    case Check::Verified: return {};
    case Check::NoKey:
        return QStringLiteral("The update cannot be verified: no update key is configured. Nothing was installed.");
    case Check::Missing:
        return QStringLiteral("The update has no signature, so it cannot be trusted. Nothing was installed.");
    case Check::Wrong:
        return QStringLiteral("The update's signature is not valid: the archive is damaged or not ours. Nothing "
                              "was installed.");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace UpdateSignature
