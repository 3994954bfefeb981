/*
 * Converts between bytes and text for exchanged files and reads or writes them whole. decode()
 * picks the encoding in a fixed order: a UTF-8 BOM, then non-ASCII bytes that pass a strict UTF-8
 * check, else GB18030. encode() writes any of the three, and for GB18030 it copies ASCII runs and
 * converts only the rest. writeText() normalises line ends with toCrLf() before encoding and
 * writes through a QSaveFile, so the target changes only on commit.
 */
#include "TextFiles.h"

#include "ErrorReasons.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace TextFiles {

namespace {
// Classifies each sequence by its lead byte: 0xC0–0xDF takes one continuation byte, 0xE0–0xEF two
// and 0xF0–0xF7 three. A stray continuation byte or a lead of 0xF8 and above fails.
bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int extra;
        unsigned int cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte is at i + extra and must lie inside the array, so a sequence
        // cut off at the end fails.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // For "é" (C3 A9), cp goes from 0x03 to (0x03 << 6) | 0x29 = 0xE9, which is at least
            // 0x80 and so is accepted. The overlong C0 80 gives 0 and is refused.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
} // namespace

QString decode(const QByteArray& bytes, Encoding* found)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (found)
            *found = Encoding::Utf8Bom;
        return QString::fromUtf8(bytes.mid(3));
    }
    // Pure ASCII is left out here, so it is reported as Gb18030, the exchange default; its
    // characters decode the same either way.
    if (!isAscii(bytes) && isValidUtf8(bytes)) {
        if (found)
            *found = Encoding::Utf8;
        return QString::fromUtf8(bytes);
    }
    if (found)
        *found = Encoding::Gb18030;
    return decodeGb18030(bytes);
}

QString decodeGb18030(const QByteArray& bytes)
{
    QStringDecoder dec("GB18030");
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray encode(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Gb18030:
        // GB18030 is handled after the switch.
        break;
    }
    QStringEncoder enc("GB18030");
    if (!enc.isValid())
        return text.toUtf8();
    // ASCII is itself in GB18030: it is copied byte for byte, and only the runs of other
    // characters go through the converter (exports are mostly digits and Latin letters).
    QByteArray out;
    // Reserves room for 1.5 bytes per character, a guess suited to text that is mostly ASCII.
    out.reserve(text.size() + text.size() / 2);
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype start = i;
        // Each ASCII run is copied one byte per UTF-16 unit.
        while (i < size && chars[i] < 0x80)
            ++i;
        if (i > start) {
            const qsizetype at = out.size();
            out.resize(at + (i - start));
            char* bytes = out.data() + at;
            for (qsizetype k = start; k < i; ++k)
                *bytes++ = char(chars[k]);
        }
        const qsizetype other = i;
        while (i < size && chars[i] >= 0x80)
            ++i;
        if (i > other) {
            // Converted straight into the output, without a byte array of its own.
            const QStringView run = QStringView(text).sliced(other, i - other);
            const qsizetype at = out.size();
            // requiredSpace() is an upper bound, and the array is shrunk to the converter's real
            // end afterwards. Both halves of a surrogate pair are at least 0x80, so they always
            // stay in the same run.
            out.resize(at + enc.requiredSpace(run.size()));
            char* end = enc.appendToBuffer(out.data() + at, run);
            out.resize(end - out.constData());
        }
    }
    return out;
}

QString toCrLf(const QString& text)
{
    QString s = text;
    // CR LF becomes LF first, so it is not doubled later. A lone CR then becomes LF too, and
    // finally every LF becomes CR LF: "a\r\nb\rc\n" gives "a\r\nb\r\nc\r\n".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s;
}

bool readText(const QString& path, QString* text, Encoding* found, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *text = decode(f.readAll(), found);
    return true;
}

bool writeText(const QString& path, const QString& text, Encoding encoding, bool crlf, QString* error)
{
    QSaveFile f(path);
    QString reason;
    if (!f.open(QIODevice::WriteOnly)) {
        // Open failures, such as a missing folder or no right to write, are reported in the words
        // ErrorReasons gives for the file.
        reason = ErrorReasons::File(f);
    } else if (ErrorReasons::WriteAll(&f, encode(crlf ? toCrLf(text) : text, encoding), &reason)) {
        // Every byte has been handed to the system by now; what is left to fail is the renaming.
        if (f.commit())
            return true;
        // The reason commit() failed, read from the same file object.
        reason = ErrorReasons::File(f);
    }
    if (error)
        *error = reason;
    return false; // an uncommitted QSaveFile takes its temporary file away
}

} // namespace TextFiles
