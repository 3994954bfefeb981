#pragma once

#include <QObject>

#include "DbConnection.h"

// A connection that knows its database file from the start and opens it on first use, so that a
// reference file nobody looks at in a session is never touched and a missing one is reported where
// it is needed. It is a QObject so windows can hand it to each other as a property.
class TLazyConnection : public QObject, public DbConnection {
    Q_OBJECT
public:
    explicit TLazyConnection(QObject* parent = nullptr);

    // Closes the connection and remembers where it will open next time.
    void setConnectionString(const DbConnectionSettings& settings);
    const DbConnectionSettings& connectionString() const { return m_connectionString; }

    // Opens the connection when it is closed; true when it is open afterwards. A failure leaves
    // the reason in lastError() and is tried again on the next use.
    bool Connect();

signals:
    // Before the connection closes or is pointed elsewhere: the data sets on it let go of it.
    void aboutToClose();

private:
    DbConnectionSettings m_connectionString;
};
