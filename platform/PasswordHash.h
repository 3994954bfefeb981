#pragma once

#include <QString>

// Protected storage of the system's own passwords (the login password, the password book's).
// A stored value is an Argon2id hash string; a value without the hash prefix was written by an
// older version in the clear and is still accepted, so that existing databases keep working,
// until the caller replaces it with a hash.
//
// The comparison rules of each password (blanks trimmed, letter case) belong to the caller and
// are applied before a value reaches these routines.
namespace PasswordHash {

// The Argon2id hash string of the password; empty when hashing failed (out of memory).
QString hash(const QString& password);

// True when the stored value is a hash string of this module rather than an older clear value.
bool isHash(const QString& stored);

// True when the typed password matches the stored value. *rewrite (when given) is set when the
// stored value should be replaced with hash(typed): it matched as an older clear value, or its
// hash parameters are weaker than the current ones.
bool verify(const QString& stored, const QString& typed, bool* rewrite = nullptr);

} // namespace PasswordHash
