/*
 * Wraps an OpenSSL Ed25519 key: the constructor generates it, leaving m_key null when that fails,
 * the destructor frees it, and sign and writePublicKey both use it.
 */
#include "support/TestSigningKey.h"

#include <QFile>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

TestSigningKey::TestSigningKey()
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        EVP_PKEY_CTX_free);
    // EVP_PKEY_keygen fills m_key only when generation succeeds.
    if (context && EVP_PKEY_keygen_init(context.get()) == 1)
        EVP_PKEY_keygen(context.get(), &m_key);
}

TestSigningKey::~TestSigningKey()
{
    EVP_PKEY_free(m_key);
}

QByteArray TestSigningKey::sign(const QByteArray &data) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    // Ed25519 signs in one pass with no separate digest, so the digest argument is null; this
    // first EVP_DigestSign, given a null buffer, only reports the signature length.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, nullptr, 0) != 1)
        return {};
    // Any failure along the way returns an empty array.
    QByteArray signature(static_cast<qsizetype>(length), '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()))
        != 1)
        return {};
    return signature;
}

bool TestSigningKey::writePublicKey(const QString &path) const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), m_key) != 1)
        return false;
    char *data = nullptr;
    // The PEM text stays owned by the memory BIO; data points into it until the BIO is freed as
    // this function returns.
    const long size = BIO_get_mem_data(bio.get(), &data);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
}
