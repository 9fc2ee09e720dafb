/*
 * Encrypts and decrypts stored secrets with OpenSSL's AES-256-GCM, using one 32-byte key kept in a
 * file of the data folder. Both directions fetch the key through secretKey, which creates the file
 * on first use. Each direction runs a fresh cipher context held by CipherCtx, so the context is
 * freed on every return path. A stored value is told apart from a legacy plain one only by its
 * prefix.
 */
#include "storage/Secrets.h"

#include <QFile>
#include <QSaveFile>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "storage/Global.h"

namespace {
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QString Prefix = QStringLiteral("enc1:");

// The key file of the data folder, created on first use.
QByteArray secretKey() {
    const QString path = DataFile(QStringLiteral("secret.key"));
    QFile f(path);
    // An existing file is used only when it holds exactly 32 bytes. A file of any other size is
    // left in place and no key is returned, so no new key replaces it and every encrypt and
    // decrypt fails until the file is dealt with.
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray key = f.readAll();
        if (key.size() == KeySize)
            return key;
        DebugLog(QStringLiteral("[secret] key file has the wrong size"));
        return {};
    }
    EnsureDataFolder();
    QByteArray key(KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeySize) != 1)
        return {};
    // QSaveFile replaces the target only on commit, so a failed write leaves no partial key.
    // Owner-only rights are asked for before writing and set again on the final path after the
    // commit.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    out.write(key);
    if (!out.commit())
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return key;
}

struct CipherCtx {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};
} // namespace

bool IsEncryptedSecret(const QString &stored) {
    return stored.startsWith(Prefix);
}

QString EncryptSecret(const QString &plain) {
    if (plain.isEmpty())
        return QString();
    const QByteArray key = secretKey();
    if (key.isEmpty()) {
        DebugLog(QStringLiteral("[secret] no key: the value cannot be stored"));
        return QString();
    }
    const QByteArray data = plain.toUtf8();
    QByteArray nonce(NonceSize, '\0');
    // A repeated nonce would expose the key stream: no random bytes, no secret stored.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), NonceSize) != 1) {
        DebugLog(QStringLiteral("[secret] no random source: the value cannot be stored"));
        return QString();
    }
    // GCM adds no padding, so the ciphertext is as long as the input; the 16 extra bytes are
    // slack, cut off by the truncate below.
    QByteArray cipher(data.size() + 16, '\0');
    QByteArray tag(TagSize, '\0');
    CipherCtx c;
    int len = 0, total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k, n) != 1 ||
        EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(cipher.data()), &len,
                          reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) != 1)
        return QString();
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(cipher.data()) + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return QString();
    total += len;
    cipher.truncate(total);
    // Example: a 5-byte plain text gives 12 + 5 + 16 = 33 bytes, which Base64 turns into 44
    // characters after the prefix.
    return Prefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString DecryptSecret(const QString &stored) {
    if (!IsEncryptedSecret(stored))
        return stored;
    const QByteArray blob = QByteArray::fromBase64(stored.mid(Prefix.size()).toLatin1());
    const QByteArray key = secretKey();
    // A blob shorter than 28 bytes (nonce plus tag) cannot be a stored value; a missing key also
    // ends here.
    if (key.isEmpty() || blob.size() < NonceSize + TagSize) {
        DebugLog(QStringLiteral("[secret] a stored secret cannot be read"));
        return QString();
    }
    const QByteArray nonce = blob.left(NonceSize);
    const QByteArray tag = blob.right(TagSize);
    const QByteArray cipher = blob.mid(NonceSize, blob.size() - NonceSize - TagSize);
    QByteArray plain(cipher.size() + 16, '\0');
    CipherCtx c;
    int len = 0, total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    // The tag is copied because the SET_TAG call takes a writable pointer.
    QByteArray tagCopy = tag;
    // The comma expression records the update's length before the tag is set. DecryptFinal then
    // checks the tag, so a wrong key or any changed byte of nonce, ciphertext or tag fails here,
    // and no partial text is returned.
    const bool ok =
        c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, k, n) == 1 &&
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(plain.data()), &len,
                          reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size())) == 1 &&
        (total = len, EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TagSize, tagCopy.data()) == 1) &&
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(plain.data()) + total, &len) == 1;
    if (!ok) {
        DebugLog(QStringLiteral("[secret] a stored secret does not decrypt"));
        return QString();
    }
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}
