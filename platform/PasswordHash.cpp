#include "PasswordHash.h"

#include <sodium.h>

namespace PasswordHash {

namespace {
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
} // namespace

QString hash(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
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

} // namespace PasswordHash
