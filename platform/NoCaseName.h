#pragma once

#include <QHashFunctions>
#include <QString>

// Two table, column or parameter names that stand for the same thing: letter case does not count,
// as with the engine's names. Names are nearly always written alike, so that is tried first.
inline bool sameName(const QString& a, const QString& b)
{
    // Case folding keeps the length, so names of different lengths differ.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

// A name as a hash key by sameName, without a lower-case copy for every look-up.
struct NoCaseName {
    QString text;

    friend bool operator==(const NoCaseName& a, const NoCaseName& b) { return sameName(a.text, b.text); }
};

// Case-folded like the comparison above, so that equal names hash alike.
inline size_t qHash(const NoCaseName& name, size_t seed = 0) noexcept
{
    size_t h = seed ^ size_t(0xcbf29ce484222325ULL);
    for (const QChar c : name.text) {
        char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + (u'a' - u'A'));
        else if (u >= 0x80 && !c.isSurrogate())
            u = c.toCaseFolded().unicode();
        else if (c.isSurrogate())
            continue; // folded as a pair by the comparison: left out of the hash
        h = (h ^ u) * size_t(0x100000001b3ULL);
    }
    return h;
}
