#pragma once

#include <QString>

// Where the program folder and its sub-folders are. The program folder is the folder of the
// executable unless VARQ_HOME names another one (tests and installed layouts use it).
namespace AppPaths {

QString programFolder();
QString databaseFolder();   // <program>/Database
QString programFile(const QString& relativePath);

// Resolves a database file name inside Database/ without regard to letter case ("Varq.mdb" and
// "VARQ.mdb" are one file). Answers the existing path, or an empty text when there is none.
QString resolveDatabaseFile(const QString& fileName);

// The same case-insensitive look-up inside any folder.
QString resolveInFolder(const QString& folder, const QString& fileName);

} // namespace AppPaths
