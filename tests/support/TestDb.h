#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class DbConnection;
class TDataModuleResourceData;
class TdmeDatabase;
class TestProgramFolder;

// Tests against real database files: setting up the data modules on a fresh program folder, and
// reading back what a routine wrote. The readers answer a marker text rather than fail, so that a
// QCOMPARE shows what went wrong.
namespace TestDb {

// Makes a fresh program folder and opens a business data module on its database file. False, with
// the reason in *why, when the folder could not be made or the database would not open.
bool openBusinessDatabase(std::unique_ptr<TestProgramFolder>& folder, std::unique_ptr<TdmeDatabase>& db,
                          QString* why);

// Makes a fresh program folder and a reference data module set on its database files, which open
// on first use. False when the folder could not be made.
bool makeReferenceDataModule(std::unique_ptr<TestProgramFolder>& folder,
                             std::unique_ptr<TDataModuleResourceData>& module);

// Both data modules of the whole program on a fresh program folder, set as the program's globals
// (dmeDatabase, DataModuleResourceData) while it lives: made in a test's init(), dropped in its
// cleanup().
class ProgramData {
public:
    ProgramData();
    ~ProgramData();
    ProgramData(const ProgramData&) = delete;
    ProgramData& operator=(const ProgramData&) = delete;

    // Why the folder could not be made or the business database would not open; empty when all is
    // ready.
    QString error() const { return m_error; }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TDataModuleResourceData> m_module;
    std::unique_ptr<TdmeDatabase> m_db;
    QString m_error;
};

// Opens the connection again on its file, waiting at most ms for another program's lock rather
// than the program's own time-out: a read that still waits that long shows against the answer a
// test asks for, and the test stays short. False when it would not open.
bool reopenWithBusyTimeout(DbConnection* connection, int ms);

// The first field of the statement's first row as text; "<none>" when it gives no row or fails.
QString scalar(DbConnection* connection, const QString& sql);

// How many rows of the table satisfy `where`.
int count(DbConnection* connection, const QString& table, const QString& where = QStringLiteral("1=1"));

// Every row the statement gives, its fields joined by '|'; {"<error>"} when it fails.
QStringList rows(DbConnection* connection, const QString& sql);

} // namespace TestDb
