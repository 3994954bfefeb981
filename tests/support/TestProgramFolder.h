#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary program folder for one test: fresh copies of the shipped database files, the
// program's sub-folders and a private settings store. It points VARQ_HOME and XDG_CONFIG_HOME at
// itself, puts the prompt service into test mode and the clock back to real time.
class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const;
    QString databasePath(const QString& fileName = QStringLiteral("VARQ.mdb")) const;
    QString configFolder() const;

    // The shipped program folder that the build laid out.
    static QString shippedFolder();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
