#pragma once

#include <QString>

// Secrets at rest (the issuers' key passwords, the SMTP password) are stored as
// "enc1:" + Base64(nonce | ciphertext | tag), AES-256-GCM, with a random key kept in an
// owner-only file of the data folder. A stored text without the prefix is a legacy plain
// value: it is read as it is and encrypted at its next save.
QString EncryptSecret(const QString &plain);
// The plain text of a stored value; empty (with a debug line, never the value) when it
// cannot be decrypted.
QString DecryptSecret(const QString &stored);
bool IsEncryptedSecret(const QString &stored);
