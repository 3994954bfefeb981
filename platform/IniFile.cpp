/*
 * Holds an INI file as a list of sections, each a list of lines that keep their raw text, with a
 * key and value filled in for key lines. toText writes the lines back in their order, so comments
 * and blank lines survive a save. Every lookup and change goes through findSection's
 * case-insensitive match. After parsing, the first section is the nameless one holding the lines
 * before any header. load picks the encoding through TextFiles and remembers it for save.
 */
#include "IniFile.h"

#include <QFile>

bool IniFile::load(const QString& path, QString* error, Writer writer)
{
    // Cleared first, so that a missing file leaves an empty INI; setValue later adds the nameless
    // leading section itself.
    m_sections.clear();
    if (!QFile::exists(path))
        return false;
    QString text;
    if (!TextFiles::readText(path, &text, &m_encoding, error))
        return false;
    // Valid UTF-8 turns back into the very bytes it was read from, so re-encoding and decoding
    // them as GB18030 gives what that writer meant.
    if (writer == Writer::ThisSystem && m_encoding == TextFiles::Encoding::Utf8) {
        // Valid UTF-8 turns back into the very bytes it was read from.
        text = TextFiles::decodeGb18030(text.toUtf8());
        m_encoding = TextFiles::Encoding::Gb18030;
    }
    parse(text);
    return true;
}

void IniFile::parse(const QString& text)
{
    m_sections.clear();
    m_sections.append(Section{});
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& raw = lines.at(i);
        // Splitting "a\nb\n" gives "a", "b" and "", and only that last empty piece is dropped; a
        // blank line in the middle is kept as a line.
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the final line end
        const QString trimmed = raw.trimmed();
        // "[ Main ]" names the section "Main". "[a] ;x" does not end in ']', so it is kept as a
        // raw line of the current section.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Line line{raw, {}, {}};
        // Only the first '=' splits, so "a=b=c" has key "a" and value "b=c". A line starting with
        // '=' has no key and is written back unchanged.
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
            const int eq = raw.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = raw.left(eq).trimmed();
                line.value = raw.mid(eq + 1).trimmed();
            }
        }
        m_sections.last().lines.append(line);
    }
}

QString IniFile::toText() const
{
    QString out;
    for (const Section& s : m_sections) {
        // The leading nameless section gets no header. A "[]" section later in the file is not
        // first, so it keeps its header.
        if (!s.name.isEmpty() || &s != &m_sections.first())
            out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Line& l : s.lines)
            out += (l.key.isEmpty() ? l.raw : l.key + QLatin1Char('=') + l.value) + QLatin1Char('\n');
    }
    return out;
}

bool IniFile::save(const QString& path, QString* error) const
{
    return TextFiles::writeText(path, toText(), m_encoding, true, error);
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0 && !(name.isEmpty() && &s != &m_sections.first()))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    // The non-const overload changes nothing, so casting away const here only shares its search.
    return const_cast<IniFile*>(this)->findSection(name);
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        if (!s.name.isEmpty())
            out << s.name;
    return out;
}

QList<QPair<QString, QString>> IniFile::entries(const QString& section) const
{
    QList<QPair<QString, QString>> out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out.append({l.key, l.value});
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (const auto& e : entries(section))
        out << e.first;
    return out;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return l.value;
    return defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // Adding the nameless section first keeps the rule that the leading section is the nameless
    // one, even in an INI that was never parsed.
    if (m_sections.isEmpty())
        m_sections.append(Section{});
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Line& l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            return;
        }
    }
    // New keys go after the section's last key, ahead of trailing blank lines.
    int at = s->lines.size();
    while (at > 0 && s->lines.at(at - 1).key.isEmpty() && s->lines.at(at - 1).raw.trimmed().isEmpty())
        --at;
    // The empty raw text is never written, because toText rebuilds key lines from their key and
    // value.
    s->lines.insert(at, Line{{}, key, value});
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    if (Section* s = findSection(section))
        s->lines.removeIf([&](const Line& l) { return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void IniFile::removeSection(const QString& section)
{
    // Leaves the leading nameless section alone, so the lines before the first header are never
    // dropped.
    if (section.isEmpty())
        return;
    m_sections.removeIf([&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}
