#pragma once

#include "ExportCatalogue.h"

#include <QDateTime>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>

class DbConnection;

// One run of an export: the chosen fields of the records of keys, in that order (a key given twice
// is written twice), into a tab-separated GB18030 text file with CR LF line ends. The caller runs
// it in slices (step) so that its window can show the progress between them.
//
// The file is written beside the target under a temporary name and takes the target's place only
// when it is complete (finish); a failed run leaves whatever stood at the target untouched. A
// record that is gone by the time its slice is read is skipped and counted.
class ExportRun {
public:
    ExportRun(DbConnection* connection, int kind, const QList<int>& fields, const QList<int>& keys,
              const QString& target);
    ~ExportRun();

    // Opens the temporary file and writes the caption line.
    bool start();
    // Exports up to count further records; log receives "正在导出第 n 条数据......" for each.
    bool step(int count, QStringList* log);
    // Replaces the target with the file written.
    bool finish();

    bool atEnd() const { return m_done >= m_keys.size(); }
    int done() const { return m_done; }
    int written() const { return m_written; }
    int skipped() const { return m_skipped; }
    // Why the last call failed, in words for the user.
    QString error() const { return m_error; }

private:
    bool write(const QString& text);
    bool fail(const QString& error);
    // Fails with the file's name and the system's reason for it.
    bool failOnFile(const QString& reason);

    int m_kind;
    QList<int> m_fields;
    QList<int> m_keys;
    QString m_target;
    ExportCatalogue::RecordReader m_reader;
    std::unique_ptr<QSaveFile> m_file;
    int m_done = 0;
    int m_written = 0;
    int m_skipped = 0;
    QString m_error;
};

// The log of a run in "Export/" of the program folder, named by its end ("yyyyMMddHHmmss.log"); a
// second run ending in the same second gets "yyyyMMddHHmmss_2.log" and so on, never overwriting.
// The folder belongs to the installation and is not created. False with the system's reason.
bool SaveExportLog(const QStringList& lines, const QDateTime& end, QString* path, QString* error);
