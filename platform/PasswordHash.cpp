/*
 * Wraps libsodium's Argon2id. hash and verify handle stored password strings at fixed interactive
 * limits, while deriveKey makes raw keys at a KeyCost kept beside them. Each routine that calls
 * into libsodium first passes sodiumReady. The cost of new keys is a file-level value that
 * setKeyCostForNewKeys replaces and keyCostForNewKeys reads. keyCostText and parseKeyCost turn a
 * cost into its stored text and back.
 */
#include "PasswordHash.h"

#include <QStringList>

#include <sodium.h>

namespace PasswordHash {

namespace {
bool sodiumReady()
{
    // The function-local static runs sodium_init once, on first use, and keeps its result; a
    // failure is not retried.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// These limits govern hash strings only; key derivation takes its cost from a KeyCost.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Keys made before their cost was stored used libsodium's interactive limits. New keys take the
// same until it is raised here; raising it leaves every existing key readable.
constexpr PasswordHash::KeyCost LegacyKeyCost{crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                              crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024};
constexpr PasswordHash::KeyCost NewKeyCost = LegacyKeyCost;
// The most a stored cost may ask for.
constexpr quint64 MaxOpsLimit = 64;
// 4 × 1024 × 1024 KiB, that is 4 GiB.
constexpr quint64 MaxMemLimitKiB = 4ull * 1024 * 1024;

PasswordHash::KeyCost g_newKeyCost = NewKeyCost;
} // namespace

QString hash(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES holds the longest hash string with its terminating zero; the string
    // is ASCII, hence fromLatin1 below.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), OpsLimit, MemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool verify(const QString& stored, const QString& typed, bool* rewrite)
{
    if (rewrite)
        *rewrite = false;
    if (!isHash(stored)) {
        // Without the hash prefix the value is compared as clear text, and libsodium is not needed
        // on this path.
        const bool match = stored == typed;
        if (rewrite)
            *rewrite = match;
        return match;
    }
    if (!sodiumReady())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray t = typed.toUtf8();
    if (crypto_pwhash_str_verify(s.constData(), t.constData(), size_t(t.size())) != 0)
        return false;
    if (rewrite)
        *rewrite = crypto_pwhash_str_needs_rehash(s.constData(), OpsLimit, MemLimit) != 0;
    return true;
}

KeyCost keyCostForNewKeys()
{
    return g_newKeyCost;
}

KeyCost legacyKeyCost()
{
    return LegacyKeyCost;
}

void setKeyCostForNewKeys(const KeyCost& cost)
{
    // A cost of zero passes is never a real one, so KeyCost{} serves as the request to go back to
    // NewKeyCost.
    g_newKeyCost = cost == KeyCost{} ? NewKeyCost : cost;
}

QString keyCostText(const KeyCost& cost)
{
    return QStringLiteral("argon2id13,t=%1,m=%2").arg(cost.opsLimit).arg(cost.memLimitKiB);
}

bool parseKeyCost(const QString& text, KeyCost* cost)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("argon2id13") || !parts.at(1).startsWith(QLatin1String("t="))
        || !parts.at(2).startsWith(QLatin1String("m=")))
        return false;
    bool opsOk = false;
    bool memOk = false;
    // "argon2id13,t=2,m=65536" gives two passes and 65536 KiB (64 MiB); the prefix checks above
    // ensure each number follows its "t=" or "m=".
    const KeyCost c{parts.at(1).mid(2).toULongLong(&opsOk), parts.at(2).mid(2).toULongLong(&memOk)};
    // The lower memory bound is compared in bytes, because libsodium's minimum counts bytes; the
    // upper bound is compared in KiB.
    if (!opsOk || !memOk || c.opsLimit < crypto_pwhash_OPSLIMIT_MIN || c.opsLimit > MaxOpsLimit
        || c.memLimitKiB * 1024 < crypto_pwhash_MEMLIMIT_MIN || c.memLimitKiB > MaxMemLimitKiB)
        return false;
    *cost = c;
    return true;
}

QByteArray deriveKey(const QString& password, const QByteArray& salt, const KeyCost& cost, int bytes)
{
    // The salt must be exactly crypto_pwhash_SALTBYTES long and the key at least
    // crypto_pwhash_BYTES_MIN long; anything else gives an empty key, as does a failed derivation.
    if (!sodiumReady() || salt.size() != crypto_pwhash_SALTBYTES || bytes < int(crypto_pwhash_BYTES_MIN))
        return {};
    QByteArray key(bytes, Qt::Uninitialized);
    const QByteArray pw = password.toUtf8();
    // The stored KiB are turned into the bytes crypto_pwhash expects, so m=65536 asks for 67108864
    // bytes.
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()), pw.constData(),
                      size_t(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()), cost.opsLimit,
                      size_t(cost.memLimitKiB * 1024), crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return key;
}

} // namespace PasswordHash
