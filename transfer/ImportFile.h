#pragma once

#include <QString>
#include <QStringList>

// The delimited text files the import wizard reads: how a line splits into fields, which lines
// belong to one record, and the reading of the file in the code page of exchanged files.

// Delimiters as bits, so any combination may be chosen.
enum TImportDelimiter {
    idBlank = 1,
    idSemicolon = 2,
    idTab = 4,
    idComma = 8,
    idOther = 16,
};

// Splits one record into its fields, numbered from 1 in line order (index 0 here is field 1).
// Each occurrence of a chosen delimiter ends a field; two in a row give an empty field (one blank);
// a delimiter at the very end gives no further field. A field that begins with the qualifier runs
// to the next qualifier, and the one character after the closing qualifier is skipped whatever it
// is; the qualifier cannot be escaped. `other` and `qualifier` count by their first character;
// empty when not chosen.
QStringList SplitImportLine(const QString& line, int delimiters, const QString& other, const QString& qualifier);

// True when the record goes on in the next line: TAB or blank is a chosen delimiter, the text holds
// a TAB or a blank directly followed by a double quote, does not end with a double quote and holds
// an odd number of double quotes. Always the double quote, whichever qualifier is chosen.
bool ImportLineContinues(const QString& text, int delimiters);

// The lines of an import file, decoded (a UTF-8 byte-order mark or valid UTF-8, else GB18030).
// CR LF, LF and CR end a line; a last line without its end counts, an empty end does not.
class TImportFileLines {
public:
    bool load(const QString& path, QString* error);
    bool load(const QString& path, int maxLines, QString* error);
    int count() const { return int(m_lines.size()); }
    const QStringList& lines() const { return m_lines; }

    // Reading the records in order: the next line joined with the lines it continues into
    // (after a CR LF), as long as ImportLineContinues says so and lines are left.
    bool atEnd() const { return m_next >= m_lines.size(); }
    void skipLine() { ++m_next; }
    QString readRecord(int delimiters);

private:
    QStringList m_lines;
    qsizetype m_next = 0;
};
