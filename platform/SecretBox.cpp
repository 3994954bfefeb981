/*
 * Seals account passwords with libsodium's secretbox, under a key derived from a random
 * per-installation secret kept in the settings store, and opens them again. seal and open get that
 * key through accountKey, which reads or creates the secret via installationSecret. They pass the
 * key to sealWithKey or openWithKey and wipe it afterwards. Sealed text is the mark followed by
 * Base64 of the nonce, the MAC and the ciphertext.
 */
#include "SecretBox.h"

#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <sodium.h>

namespace SecretBox {

namespace {
const QString Mark = QStringLiteral("sbx1:");
const QString SecretKeyName = QStringLiteral("Security/InstallationSecret");
// Sub-key context: keys for other purposes may be derived from the same installation secret.
constexpr char AccountContext[crypto_kdf_CONTEXTBYTES + 1] = "Accounts";
constexpr quint64 AccountSubkeyId = 1;

static_assert(KeyBytes == crypto_secretbox_KEYBYTES);

bool sodiumReady()
{
    // The function-local static runs sodium_init once per process and keeps its outcome; after a
    // failure every later seal or open answers empty.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray decodeSecret(const QString& text)
{
    const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return r && r.decoded.size() == crypto_kdf_KEYBYTES ? r.decoded : QByteArray();
}

// The installation secret, created at random on first use. The lock keeps the main program and
// the reminder program from each creating a secret of its own at the same moment.
QByteArray installationSecret()
{
    // Once the secret is stored, this path answers without touching the lock.
    QByteArray secret = decodeSecret(SettingsStore::value(SecretKeyName));
    if (!secret.isEmpty())
        return secret;
    const QString storePath = SettingsStore::filePath();
    QDir().mkpath(QFileInfo(storePath).absolutePath());
    QLockFile lock(storePath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    // If the lock is not had within five seconds, no secret is created: the re-read value is
    // returned, which may be empty, so seal then reports not ok.
    const bool locked = lock.tryLock(5000);
    // Read again under the lock, because the other program may have stored a secret while this one
    // waited.
    secret = decodeSecret(SettingsStore::value(SecretKeyName));
    if (secret.isEmpty() && locked) {
        QByteArray fresh(crypto_kdf_KEYBYTES, Qt::Uninitialized);
        crypto_kdf_keygen(reinterpret_cast<unsigned char*>(fresh.data()));
        // The answer is read back from the store rather than taken from fresh. If setValue fails,
        // secret stays empty and nothing unsaved is ever used as a key.
        if (SettingsStore::setValue(SecretKeyName, QString::fromLatin1(fresh.toBase64())))
            secret = decodeSecret(SettingsStore::value(SecretKeyName));
        sodium_memzero(fresh.data(), size_t(fresh.size()));
    }
    return secret;
}

QByteArray accountKey()
{
    QByteArray master = installationSecret();
    if (master.isEmpty())
        return {};
    QByteArray key(KeyBytes, Qt::Uninitialized);
    // The same installation secret, subkey id and context always derive the same 32-byte key;
    // another id or context gives an unrelated key.
    crypto_kdf_derive_from_key(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()), AccountSubkeyId,
                               AccountContext, reinterpret_cast<const unsigned char*>(master.constData()));
    sodium_memzero(master.data(), size_t(master.size()));
    return key;
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
}
} // namespace

bool isSealed(const QString& stored)
{
    return stored.startsWith(Mark);
}

QString sealWithKey(const QString& clear, const QByteArray& key)
{
    // An empty password seals to empty text, matching the stored form of an empty password.
    if (clear.isEmpty() || key.size() != KeyBytes || !sodiumReady())
        return {};
    QByteArray plain = clear.toUtf8();
    // The layout is the nonce, then the MAC, then ciphertext as long as the UTF-8 text. For
    // example, "abc" makes 24+16+3 = 43 bytes, which is 60 Base64 characters after the mark.
    QByteArray out(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    wipe(plain);
    return Mark + QString::fromLatin1(out.toBase64());
}

QString openWithKey(const QString& stored, const QByteArray& key, bool* ok)
{
    if (ok)
        *ok = false;
    if (!isSealed(stored) || key.size() != KeyBytes || !sodiumReady())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(Mark.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    const int header = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Anything shorter than nonce plus MAC cannot be a box, and the check keeps the plain buffer
    // size from going negative.
    if (!decoded || box.size() < header)
        return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray plain(box.size() - header, Qt::Uninitialized);
    // The length given covers the MAC and the ciphertext after the nonce. A wrong key or altered
    // text fails authentication here, answering empty with *ok false.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return {};
    const QString clear = QString::fromUtf8(plain);
    wipe(plain);
    if (ok)
        *ok = true;
    return clear;
}

QString seal(const QString& clear, bool* ok)
{
    // An empty password counts as stored successfully; only a non-empty password that could not be
    // sealed turns *ok false.
    if (ok)
        *ok = true;
    if (clear.isEmpty())
        return {};
    QByteArray key = accountKey();
    const QString sealed = sealWithKey(clear, key);
    wipe(key);
    if (ok)
        *ok = !sealed.isEmpty();
    return sealed;
}

QString open(const QString& stored)
{
    // Text without the mark is answered as it stands, so values stored in the clear keep working.
    if (!isSealed(stored))
        return stored;
    QByteArray key = accountKey();
    const QString clear = openWithKey(stored, key);
    wipe(key);
    return clear;
}

} // namespace SecretBox
