#include "TestDb.h"

#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

namespace TestDb {

bool openBusinessDatabase(std::unique_ptr<TestProgramFolder>& folder, std::unique_ptr<TdmeDatabase>& db,
                          QString* why)
{
    folder = std::make_unique<TestProgramFolder>();
    if (!folder->isValid()) {
        *why = QStringLiteral("the temporary program folder could not be made");
        return false;
    }
    db = std::make_unique<TdmeDatabase>();
    db->DataModuleCreate();
    *why = db->openError();
    return why->isEmpty();
}

bool makeReferenceDataModule(std::unique_ptr<TestProgramFolder>& folder,
                             std::unique_ptr<TDataModuleResourceData>& module)
{
    folder = std::make_unique<TestProgramFolder>();
    if (!folder->isValid())
        return false;
    module = std::make_unique<TDataModuleResourceData>();
    module->DataModuleCreate();
    return true;
}

ProgramData::ProgramData()
{
    if (!makeReferenceDataModule(m_folder, m_module)) {
        m_error = QStringLiteral("the temporary program folder could not be made");
        return;
    }
    DataModuleResourceData = m_module.get();
    m_db = std::make_unique<TdmeDatabase>();
    m_db->DataModuleCreate();
    m_error = m_db->openError();
    dmeDatabase = m_db.get();
}

ProgramData::~ProgramData()
{
    dmeDatabase = nullptr;
    DataModuleResourceData = nullptr;
    m_db.reset();
    m_module.reset();
    m_folder.reset();
}

QString scalar(DbConnection* connection, const QString& sql)
{
    DbQuery q(connection);
    q.setSql(sql);
    if (!q.open() || q.eof())
        return QStringLiteral("<none>");
    return q.text(0);
}

int count(DbConnection* connection, const QString& table, const QString& where)
{
    return scalar(connection, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

bool reopenWithBusyTimeout(DbConnection* connection, int ms)
{
    DbConnectionSettings settings = connection->settings();
    settings.busyTimeoutMs = ms;
    return connection->open(settings);
}

QStringList rows(DbConnection* connection, const QString& sql)
{
    DbQuery q(connection);
    q.setSql(sql);
    if (!q.open())
        return {QStringLiteral("<error>")};
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << q.text(i);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace TestDb
