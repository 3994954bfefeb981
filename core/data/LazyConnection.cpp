/*
 * Defers opening a database file until Connect is called, trying again after each failure.
 */
#include "LazyConnection.h"

TLazyConnection::TLazyConnection(QObject* parent) : QObject(parent) {}

void TLazyConnection::setConnectionString(const DbConnectionSettings& settings)
{
    // Emitted before close() so that listeners let go of the connection first.
    emit aboutToClose();
    close();
    m_connectionString = settings;
}

bool TLazyConnection::Connect()
{
    if (isOpen())
        return true;
    if (m_connectionString.filePath.isEmpty()) {
        setLastError(QStringLiteral("数据库连接没有设置。"));
        return false;
    }
    return open(m_connectionString);
}
