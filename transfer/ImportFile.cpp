/*
 * Splits delimited text into fields, decides when a line's open quote carries a record into the
 * next line, and loads an import file into decoded lines. SplitImportLine and ImportLineContinues
 * are pure functions. TImportFileLines keeps the lines and a read cursor: load clears both and
 * fills the list, then readRecord hands out records in order by joining continued lines.
 */
#include "ImportFile.h"

#include "TextFiles.h"

#include <QFile>

// The chosen delimiters become a set of characters. Example: idSemicolon|idComma (10) gives ";,",
// so "a,,b;" splits into "a", " ", "b"; the final ';' empties the rest and adds no field. With no
// delimiter bit set, the set is empty and the whole line is one field.
QStringList SplitImportLine(const QString& line, int delimiters, const QString& other, const QString& qualifier)
{
    QString chosen;
    if (delimiters & idBlank)
        chosen += QLatin1Char(' ');
    if (delimiters & idSemicolon)
        chosen += QLatin1Char(';');
    if (delimiters & idTab)
        chosen += QLatin1Char('\t');
    if (delimiters & idComma)
        chosen += QLatin1Char(',');
    if ((delimiters & idOther) && !other.isEmpty())
        chosen += other.at(0);

    const auto field = [](QStringView text) { return text.isEmpty() ? QStringLiteral(" ") : text.toString(); };
    QStringList fields;
    QStringView rest(line);
    while (!rest.isEmpty()) {
        // Example with qualifier '"': for "\"x,y\",z", rest becomes "x,y\",z" and close is 3,
        // giving the field "x,y". Six characters remain, so rest continues at "z". An unclosed
        // qualifier makes the rest of the line one field.
        if (!qualifier.isEmpty() && rest.front() == qualifier.at(0)) {
            rest = rest.mid(1);
            const qsizetype close = rest.indexOf(qualifier.at(0));
            if (close < 0) {
                fields << field(rest);
                break;
            }
            fields << field(rest.left(close));
            // The character after the closing qualifier is taken for the delimiter, whatever it is.
            rest = rest.size() - close - 1 <= 1 ? QStringView() : rest.mid(close + 2);
            continue;
        }
        qsizetype end = -1;
        // The inner break only leaves the delimiter loop; the outer loop stops because end is no
        // longer negative, so the first delimiter wins.
        for (qsizetype i = 0; i < rest.size() && end < 0; ++i)
            for (const QChar d : std::as_const(chosen))
                if (rest.at(i) == d) {
                    end = i;
                    break;
                }
        if (end < 0) {
            fields << field(rest);
            break;
        }
        fields << field(rest.left(end));
        rest = end == rest.size() - 1 ? QStringView() : rest.mid(end + 1);
    }
    return fields;
}

bool ImportLineContinues(const QString& text, int delimiters)
{
    if (!(delimiters & (idTab | idBlank)))
        return false;
    // Example: "1\t\"abc" holds TAB-quote, has one quote and does not end with one, so the record
    // continues; "1\t\"a\"" ends with a quote and does not.
    if (!text.contains(QStringLiteral("\t\"")) && !text.contains(QStringLiteral(" \"")))
        return false;
    return !text.endsWith(QLatin1Char('"')) && text.count(QLatin1Char('"')) % 2 == 1;
}

bool TImportFileLines::load(const QString& path, QString* error)
{
    return load(path, -1, error);
}

bool TImportFileLines::load(const QString& path, int maxLines, QString* error)
{
    // Clearing before the open means a failed load leaves no lines and the cursor at the end.
    m_lines.clear();
    m_next = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The preview reads only the start; a cut in the middle of a character spoils at most the
    // last line, which the preview then does not show.
    const QByteArray bytes = maxLines < 0 ? file.readAll() : file.read(64 * 1024);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QString text = TextFiles::decode(bytes);
    if (maxLines < 0)
        m_lines.reserve(text.count(QLatin1Char('\n')) + 1);
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size && (maxLines < 0 || m_lines.size() < maxLines); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        m_lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size && (maxLines < 0 || m_lines.size() < maxLines)) {
        // A 64 KiB read that fills the buffer may have more bytes behind it, so its trailing
        // unterminated text is dropped; a shorter file keeps its last line.
        const bool partial = maxLines >= 0 && bytes.size() == 64 * 1024;
        if (!partial)
            m_lines << text.mid(start);
    }
    return true;
}

QString TImportFileLines::readRecord(int delimiters)
{
    if (atEnd())
        return {};
    QString record = m_lines.at(m_next++);
    // A record whose quote never closes takes in every remaining line.
    while (ImportLineContinues(record, delimiters) && !atEnd())
        record += QStringLiteral("\r\n") + m_lines.at(m_next++);
    return record;
}
