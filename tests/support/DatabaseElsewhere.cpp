#include "DatabaseElsewhere.h"

#include <QFile>

#include <cstdio>

namespace DatabaseElsewhere {

ExclusiveHold::ExclusiveHold(const QString& databaseFile)
{
    m_held = m_other.open(databaseFile) && m_other.executeScript(QStringLiteral("BEGIN EXCLUSIVE"));
}

ExclusiveHold::~ExclusiveHold()
{
    release();
}

bool ExclusiveHold::release()
{
    if (!m_held)
        return true;
    m_held = false;
    return m_other.executeScript(QStringLiteral("ROLLBACK"));
}

bool ReplaceFile(const QString& databaseFile)
{
    const QString copy = databaseFile + QStringLiteral(".restored");
    QFile::remove(copy);
    return QFile::copy(databaseFile, copy)
        && std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(databaseFile).constData()) == 0;
}

} // namespace DatabaseElsewhere
