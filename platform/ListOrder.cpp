#include "ListOrder.h"

#include "MoneyAmount.h"

#include <QDate>
#include <QLocale>
#include <QStringEncoder>
#include <QTime>

#include <sqlite3.h>

#include <vector>

namespace {

// ---- the order of characters ----

// Each character's place as a number whose order is that of its GB18030 bytes: one byte (ASCII)
// in the top byte, two bytes in the top two, four bytes in all four. Comparing these numbers one
// character after the other orders texts exactly as comparing their encoded bytes would, since a
// two-byte code's second byte (0x40-0xFE) and a four-byte code's second byte (0x30-0x39) never
// meet, and no code is the beginning of another.
using Code = quint32;

Code fourByteCode(int b1, int b2, int b3, int b4)
{
    return Code(b1) << 24 | Code(b2) << 16 | Code(b3) << 8 | Code(b4);
}

// Characters outside the Basic Multilingual Plane: GB18030 counts them on from 0x90308130.
Code supplementaryCode(char32_t cp)
{
    quint32 linear = cp - 0x10000;
    const int b4 = 0x30 + int(linear % 10);
    linear /= 10;
    const int b3 = 0x81 + int(linear % 126);
    linear /= 126;
    const int b2 = 0x30 + int(linear % 10);
    linear /= 10;
    return fourByteCode(0x90 + int(linear), b2, b3, b4);
}

std::vector<Code> buildCodeTable()
{
    std::vector<Code> table(0x10000);
    for (char32_t c = 0; c < 0x80; ++c)
        table[c] = Code(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) << 24;
    QString text;
    text.reserve(0x10000);
    for (char32_t c = 0x80; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            text.append(QChar(char16_t(c)));
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : QByteArray();
    // One code per character, walked by the shape of GB18030's sequences.
    int at = 0;
    bool whole = !bytes.isEmpty();
    for (char32_t c = 0x80; c < 0x10000 && whole; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const auto byte = [&](int i) { return at + i < bytes.size() ? int(quint8(bytes.at(at + i))) : -1; };
        if (byte(0) < 0x81 || byte(1) < 0) {
            whole = false;
        } else if (byte(1) >= 0x30 && byte(1) <= 0x39) {
            if (byte(3) < 0)
                whole = false;
            else
                table[c] = fourByteCode(byte(0), byte(1), byte(2), byte(3));
            at += 4;
        } else {
            table[c] = fourByteCode(byte(0), byte(1), 0, 0);
            at += 2;
        }
    }
    if (!whole || at != bytes.size()) {
        // Without a GB18030 encoder the characters keep their Unicode order.
        qWarning("GB18030 encoder unavailable: lists sort by Unicode order");
        for (char32_t c = 0x80; c < 0x10000; ++c)
            table[c] = Code(c) << 8;
    }
    // A lone surrogate (never in stored text) sorts as the replacement character.
    for (char32_t c = 0xD800; c <= 0xDFFF; ++c)
        table[c] = table[0xFFFD];
    return table;
}

const std::vector<Code>& codeTable()
{
    static const std::vector<Code> table = buildCodeTable();
    return table;
}

Code codeOf(char32_t cp, const std::vector<Code>& table)
{
    return cp < 0x10000 ? table[cp] : supplementaryCode(cp);
}

// The next character of UTF-16 text.
char32_t nextUtf16(QStringView s, qsizetype& i)
{
    const char16_t c = s.at(i++).unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s.at(i).unicode()))
        return QChar::surrogateToUcs4(c, s.at(i++).unicode());
    return c;
}

// The next character of UTF-8 text; a broken sequence reads as the replacement character.
char32_t nextUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra;
    char32_t cp;
    char32_t least;
    if ((b & 0xE0) == 0xC0) {
        extra = 1, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, cp = b & 0x07, least = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (end - p < extra)
        return 0xFFFD;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    p += extra;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

int sign(Code a, Code b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int compareUtf8(const unsigned char* a, const unsigned char* aEnd, const unsigned char* b, const unsigned char* bEnd)
{
    const std::vector<Code>& table = codeTable();
    while (a < aEnd && b < bEnd) {
        // Plain ASCII, the usual start of numbers, dates and Latin names, costs no decoding.
        if (*a < 0x80 && *b < 0x80) {
            if (*a != *b) {
                const int c = sign(table[*a], table[*b]);
                if (c)
                    return c;
            }
            ++a, ++b;
            continue;
        }
        const int c = sign(codeOf(nextUtf8(a, aEnd), table), codeOf(nextUtf8(b, bEnd), table));
        if (c)
            return c;
    }
    return a < aEnd ? 1 : b < bEnd ? -1 : 0;
}

int collate(void*, int aSize, const void* a, int bSize, const void* b)
{
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    return compareUtf8(pa, pa + aSize, pb, pb + bSize);
}

// ---- date and time texts ----

int digitsAt(QStringView s, int pos, int count)
{
    int v = 0;
    for (int i = pos; i < pos + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" are read without the general parser:
// a long list holds hundreds of thousands of them.
bool parseCanonical(QStringView s, QDate* date, QTime* time)
{
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (s.at(4) != u'-' || s.at(7) != u'-')
        return false;
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d))
        return false;
    int h = 0, mi = 0, sec = 0;
    if (s.size() == 19) {
        if (s.at(10) != u' ' || s.at(13) != u':' || s.at(16) != u':')
            return false;
        h = digitsAt(s, 11, 2);
        mi = digitsAt(s, 14, 2);
        sec = digitsAt(s, 17, 2);
        if (h < 0 || mi < 0 || sec < 0 || !QTime::isValid(h, mi, sec))
            return false;
    }
    *date = QDate(y, mo, d);
    *time = QTime(h, mi, sec);
    return true;
}

void appendTwo(QString& out, int v)
{
    out += QLatin1Char(char('0' + v / 10));
    out += QLatin1Char(char('0' + v % 10));
}

QString dateText(const QDate& d)
{
    QString out;
    out.reserve(10);
    const int y = d.year();
    appendTwo(out, (y / 100) % 100);
    appendTwo(out, y % 100);
    out += QLatin1Char('-');
    appendTwo(out, d.month());
    out += QLatin1Char('-');
    appendTwo(out, d.day());
    return out;
}

QString timeText(const QTime& t, bool seconds)
{
    QString out;
    out.reserve(8);
    appendTwo(out, t.hour());
    out += QLatin1Char(':');
    appendTwo(out, t.minute());
    if (seconds) {
        out += QLatin1Char(':');
        appendTwo(out, t.second());
    }
    return out;
}

// ---- the database's side ----

QVariant storedValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return QVariant();
    }
}

bool isBlank(char32_t cp)
{
    return QChar::isSpace(cp);
}

// Text that is already its own display text: a plain text shown as text, with nothing to trim.
bool showsAsStored(sqlite3_value* value, int displayKind, int columnKind)
{
    if (displayKind != dtString || sqlite3_value_type(value) != SQLITE_TEXT || columnKind == int(ColumnKind::DateTime))
        return false;
    const auto* text = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    if (size == 0)
        return true;
    const unsigned char* p = text;
    const unsigned char* end = text + size;
    if (isBlank(nextUtf8(p, end)))
        return false;
    // The last character: back to the start of its sequence.
    const unsigned char* last = end - 1;
    while (last > text && (*last & 0xC0) == 0x80)
        --last;
    return !isBlank(nextUtf8(last, end));
}

void listText(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int displayKind = sqlite3_value_int(argv[1]);
    const int columnKind = sqlite3_value_int(argv[2]);
    if (showsAsStored(argv[0], displayKind, columnKind)) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const QByteArray text = ListOrder::cellText(storedValue(argv[0]), ColumnKind(columnKind), displayKind,
                                                sqlite3_value_int(argv[3]) != 0)
                                .toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

namespace ListOrder {

int compare(QStringView a, QStringView b)
{
    const std::vector<Code>& table = codeTable();
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int c = sign(codeOf(nextUtf16(a, i), table), codeOf(nextUtf16(b, j), table));
        if (c)
            return c;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

QByteArray sortKey(QStringView text)
{
    // Four bytes a character, the most significant first, so the bytes compare as the codes do.
    const std::vector<Code>& table = codeTable();
    QByteArray key;
    key.reserve(text.size() * 4);
    for (qsizetype i = 0; i < text.size();) {
        const Code c = codeOf(nextUtf16(text, i), table);
        key.append(char(c >> 24)).append(char(c >> 16)).append(char(c >> 8)).append(char(c));
    }
    return key;
}

bool readDateTime(const QString& text, QDate* date, QTime* time)
{
    const QString s = text.trimmed();
    if (parseCanonical(s, date, time))
        return true;
    QDateTime dt;
    if (!DbConversions::parseDateTime(s, &dt))
        return false;
    *date = dt.date();
    *time = dt.time();
    return true;
}

QString displayText(const QString& value, int kind, bool* readable)
{
    if (readable)
        *readable = true;
    auto unreadable = [&] {
        if (readable)
            *readable = false;
        return value.trimmed();
    };
    switch (kind) {
    case dtBoolean:
        return value.toLower().contains(QLatin1String("true")) ? QStringLiteral("是") : QStringLiteral("否");
    case dtDate:
    case dtTime:
    case dtDateTime: {
        QDate d;
        QTime t;
        if (!readDateTime(value, &d, &t))
            return unreadable();
        if (kind == dtDate)
            return dateText(d);
        if (kind == dtTime)
            return timeText(t, false);
        return dateText(d) + QLatin1Char(' ') + timeText(t, true);
    }
    case dtSize:
        return value.trimmed() + QStringLiteral(" 字节");
    case dtMoney: {
        QString s = value.trimmed();
        if (s.isEmpty())
            s = QStringLiteral("0");
        MoneyAmount::Units units = 0;
        switch (MoneyAmount::read(s, &units)) {
        case MoneyAmount::Reading::Amount:
            return MoneyAmount::currencyText(units);
        case MoneyAmount::Reading::TooLarge: {
            // Stored before the amounts were limited: as near as its double gets.
            double amount = 0;
            if (DbConversions::parseNumber(s, &amount))
                return QLocale().toCurrencyString(amount);
            break;
        }
        case MoneyAmount::Reading::NotANumber:
            break;
        }
        return unreadable();
    }
    case dtString:
        return value.trimmed();
    default:
        return {};
    }
}

QString storedText(const QVariant& stored, ColumnKind columnKind)
{
    // The stored date-time form is taken as it stands instead of through the general parser.
    if (columnKind == ColumnKind::DateTime && stored.typeId() == QMetaType::QString) {
        const QString s = stored.toString();
        QDate d;
        QTime t;
        if (parseCanonical(s, &d, &t))
            return s.size() == 19 && s.endsWith(QLatin1String(" 00:00:00")) ? s.left(10) : s;
    }
    if (columnKind == ColumnKind::Text && stored.typeId() == QMetaType::QString)
        return stored.toString();
    return DbConversions::storageToText(columnKind, stored);
}

QString cellText(const QVariant& stored, ColumnKind columnKind, int displayKind, bool caption)
{
    const QString text = storedText(stored, columnKind).trimmed();
    if (text.isEmpty())
        return caption ? displayText(QStringLiteral(" "), displayKind) : QString();
    return displayText(text, displayKind);
}

bool install(sqlite3* db)
{
    return sqlite3_create_collation_v2(db, "LISTORDER", SQLITE_UTF8, nullptr, collate, nullptr) == SQLITE_OK
           && sqlite3_create_function_v2(db, "LISTTEXT", 4, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, listText, nullptr,
                                         nullptr, nullptr)
                  == SQLITE_OK;
}

} // namespace ListOrder
