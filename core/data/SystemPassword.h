#pragma once

#include <QString>

class DbConnection;

// The login password of one business database: the row with ID 1 of SystemPassword. Passwords
// are compared without their leading and trailing blanks, and letter case counts; what is stored
// is the trimmed password, protected as a hash (PasswordHash). A missing row counts as the empty
// password.
namespace SystemPassword {

enum class Check { Match, Mismatch, Error };

// Compares a typed password with the stored one. A stored value that an older version wrote in
// the clear is accepted and then rewritten as a hash. On Error, *error holds the database's
// message.
Check CheckSystemPassword(DbConnection* connection, const QString& typed, QString* error);

// Stores a new password (trimmed, hashed) in the row with ID 1, creating the row when it is
// missing. False with the database's message in *error when it could not be stored.
bool StoreSystemPassword(DbConnection* connection, const QString& password, QString* error);

} // namespace SystemPassword
