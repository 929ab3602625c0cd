#pragma once

#include <QByteArray>
#include <QString>

// An Ed25519 key pair made for one test: signs bytes and writes its public half as a PEM file.
class TestSigningKey
{
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey &) = delete;
    TestSigningKey &operator=(const TestSigningKey &) = delete;

    bool isValid() const { return m_key != nullptr; }
    // The 64-byte detached signature of `data`.
    QByteArray sign(const QByteArray &data) const;
    bool writePublicKey(const QString &path) const;

private:
    struct evp_pkey_st *m_key = nullptr;
};
