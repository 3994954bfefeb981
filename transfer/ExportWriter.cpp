#include "ExportWriter.h"

#include "AppPaths.h"
#include "ErrorReasons.h"
#include "TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

ExportRun::ExportRun(DbConnection* connection, int kind, const QList<int>& fields, const QList<int>& keys,
                     const QString& target)
    : m_kind(kind), m_fields(fields), m_keys(keys), m_target(target),
      m_reader(connection, kind, ExportCatalogue::FieldColumns(kind, fields))
{
}

ExportRun::~ExportRun() = default; // an uncommitted QSaveFile removes its temporary file

bool ExportRun::fail(const QString& error)
{
    m_error = error;
    m_file.reset(); // without a commit the temporary file goes
    return false;
}

bool ExportRun::failOnFile(const QString& reason)
{
    return fail(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(m_target), reason));
}

bool ExportRun::write(const QString& text)
{
    QString reason;
    if (!ErrorReasons::WriteAll(m_file.get(), TextFiles::encode(text, TextFiles::Encoding::Gb18030), &reason))
        return failOnFile(reason);
    return true;
}

bool ExportRun::start()
{
    m_error.clear();
    if (m_keys.isEmpty())
        return fail(QStringLiteral("没有选择任何导出数据"));
    const QString captions = ExportCatalogue::CaptionLine(m_kind, m_fields);
    if (captions.isEmpty())
        return fail(QStringLiteral("没有正确设置导出字段"));
    m_file = std::make_unique<QSaveFile>(m_target);
    if (!m_file->open(QIODevice::WriteOnly))
        return failOnFile(ErrorReasons::File(*m_file));
    return write(captions + QStringLiteral("\r\n"));
}

bool ExportRun::step(int count, QStringList* log)
{
    if (!m_file || atEnd())
        return m_file != nullptr;
    const QList<int> slice = m_keys.mid(m_done, count);
    // Each record's line is made as the record is read; the lines go out in the order of the keys.
    QHash<int, QString> lines;
    lines.reserve(slice.size());
    QString error;
    // A line is made in one piece of memory the size of the longest line so far.
    qsizetype longest = 16 * m_fields.size();
    const bool read = m_reader.readEach(
        slice,
        [&lines, &longest](int key, const QStringList& values) {
            QString& line = lines[key];
            line.reserve(longest);
            ExportCatalogue::AppendExportLine(line, values);
            longest = std::max(longest, line.size() + 2);
            line += QStringLiteral("\r\n");
        },
        &error);
    if (!read)
        return fail(error);
    QString text;
    text.reserve(slice.size() * 32 * m_fields.size());
    const QString logStart = QStringLiteral("正在导出第 ");
    const QString logEnd = QStringLiteral(" 条数据......");
    for (int key : slice) {
        ++m_done;
        *log << logStart + QString::number(m_done) + logEnd;
        const auto line = lines.constFind(key);
        if (line == lines.constEnd()) {
            ++m_skipped;
            continue;
        }
        text += *line;
        ++m_written;
    }
    return write(text);
}

bool ExportRun::finish()
{
    if (!m_file)
        return false;
    // Each slice was flushed as it was written, so only the renaming is left to fail here.
    if (!m_file->commit())
        return failOnFile(ErrorReasons::File(*m_file));
    m_file.reset();
    return true;
}

bool SaveExportLog(const QStringList& lines, const QDateTime& end, QString* path, QString* error)
{
    const QString folder = AppPaths::programFile(QStringLiteral("Export"));
    const QString base = folder + QLatin1Char('/') + end.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QByteArray bytes = TextFiles::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                               TextFiles::Encoding::Gb18030);
    for (int n = 1;; ++n) {
        QFile file(n == 1 ? base + QStringLiteral(".log") : QStringLiteral("%1_%2.log").arg(base).arg(n));
        // NewOnly creates the file or fails when it exists, in one step.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            *error = ErrorReasons::File(file);
            return false;
        }
        *path = file.fileName();
        return ErrorReasons::WriteAll(&file, bytes, error);
    }
}
