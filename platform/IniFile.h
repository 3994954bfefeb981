#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "TextFiles.h"

// A small INI reader/writer that keeps the order of sections and keys, comment lines, and the
// file's own encoding (QSettings keeps neither). Section and key names compare without regard to
// letter case, as the old INI routines did.
class IniFile {
public:
    IniFile() = default;

    // Who writes the files an INI is read from. Files exchanged with people may be UTF-8 or GB18030
    // and are read by TextFiles' rule (valid UTF-8 first). A file that only this system writes is
    // GB18030, and short GB18030 texts can be valid UTF-8 as well ("同时0" would read "ͬʱ0"), so
    // such a file is read as GB18030 unless it carries a UTF-8 mark.
    enum class Writer { Anyone, ThisSystem };

    // Loads the file; a missing file is an empty INI (answers false, error left empty).
    bool load(const QString& path, QString* error = nullptr, Writer writer = Writer::Anyone);
    // Writes back in the encoding the file was read in (GB18030 for a new file) with CR LF ends.
    bool save(const QString& path, QString* error = nullptr) const;

    void parse(const QString& text);
    QString toText() const;

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // Key/value pairs of a section in file order.
    QList<QPair<QString, QString>> entries(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);

    TextFiles::Encoding encoding() const { return m_encoding; }
    void setEncoding(TextFiles::Encoding e) { m_encoding = e; }

private:
    struct Line {
        QString raw;      // the line as it stands (comments, blanks)
        QString key;      // empty for non key lines
        QString value;
    };
    struct Section {
        QString name;     // empty name: lines before the first section header
        QList<Line> lines;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;

    QList<Section> m_sections;
    TextFiles::Encoding m_encoding = TextFiles::Encoding::Gb18030;
};
