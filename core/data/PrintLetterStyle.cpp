/*
 * Reads envelope styles and printing settings through DbQuery, converts item boxes between their
 * sixteen-digit stored form and TLetterBox, and lays out a page of envelopes. readStyle checks one
 * style row. LoadPrintLetterStyles keeps the good rows and gathers the reasons for the rest.
 * LoadPrintLetterSettings reads settings row 1, then the style it names, and copies that style's
 * size and boxes into TLetterSettings, which LayoutLetterPage, LetterPageCount and
 * LetterPagePixels then work from. FindDbcsSplitPoint and DbcsSplitIndex find where to cut a line
 * by its GB18030 byte length.
 */
#include "PrintLetterStyle.h"

#include "DbQuery.h"

#include <QStringEncoder>

#include <cmath>

namespace {

// Indexed by item number in the header's item order. The settings row reads its sender texts from
// entries 5..9, and the English ones from the same names with an "E" in front.
const char* const ItemColumns[LetterItemCount] = {
    "ReceiverPostalCode", "ReceiverAddress", "ReceiverCompany", "ReceiverDepartment", "ReceiverNameTitle",
    "SenderPostalCode",   "SenderAddress",   "SenderCompany",   "SenderDepartment",   "SenderNameTitle",
};

// Kept in the same order as ItemColumns, so one index names both the column and its caption in
// error messages.
const char* const ItemCaptions[LetterItemCount] = {
    "收件人邮编", "收件人地址", "收件人单位", "收件人部门", "收件人姓名",
    "发件人邮编", "发件人地址", "发件人单位", "发件人部门", "发件人姓名",
};

// object is what PaperTypeObject hands out; width and height are in centimetres.
struct Paper {
    const char* name;
    int object;
    double width;
    double height;
};

// Both tables must stay PaperCount entries long, because paperOf bounds every index by that one
// constant.
const Paper EnvelopePapers[] = {
    {"信封一", 0, 21, 29.7},   {"信封二", 1, 29.7, 21},   {"信封三", 2, 29.7, 29.7},
    {"信封四", 3, 29.7, 29.7}, {"信封五", 4, 29.7, 29.7}, {"自定义", CustomPaperObject, 15, 15},
};
const Paper LabelPapers[] = {
    {"A4", 0, 21, 29.7},
    {"A5", 1, 14.8, 21},
    {"16 开（18.4×26厘米）", 2, 18.4, 26},
    {"32 开（13×18.4厘米）", 3, 13, 18.4},
    {"大 32 开（14×20.3厘米）", 4, 14, 20.3},
    {"自定义", CustomPaperObject, 21, 29.7},
};
constexpr int PaperCount = 6;

// nullptr for an index outside 0..5 or a destination other than 0 or 1. The public lookups turn
// that into -1 or a size of 1.
const Paper* paperOf(int destination, int index)
{
    if (index < 0 || index >= PaperCount)
        return nullptr;
    if (destination == 0)
        return &EnvelopePapers[index];
    if (destination == 1)
        return &LabelPapers[index];
    return nullptr;
}

QString invalidBox(const QString& styleName, int item)
{
    return QStringLiteral("信封样式“%1”中“%2”的位置不是 16 位数字，不能使用这个样式。")
        .arg(styleName, QString::fromUtf8(ItemCaptions[item]));
}

// A style row of the current query; false with the reason when it cannot be used.
bool readStyle(const DbQuery& q, TPrintLetterItemRect* style, QString* error)
{
    // An ID that does not parse becomes 0.
    style->StyleId = int(q.text(QStringLiteral("ID")).toInt());
    style->Name = q.text(QStringLiteral("Name")).trimmed();
    const QString content = q.text(QStringLiteral("Content")).trimmed();
    bool okWidth = false;
    bool okHeight = false;
    style->WholeWidth = q.text(QStringLiteral("WholeWidth")).trimmed().toInt(&okWidth);
    style->WholeHeight = q.text(QStringLiteral("WholeHeight")).trimmed().toInt(&okHeight);
    // The ok flags are checked as well as the values, so "abc" and "0" are both refused. A style
    // with no size would otherwise make LayoutLetterPage place nothing.
    if (!okWidth || !okHeight || style->WholeWidth <= 0 || style->WholeHeight <= 0) {
        *error = QStringLiteral("信封样式“%1”的宽度和高度必须是大于 0 的整数，不能使用这个样式。").arg(style->Name);
        return false;
    }
    for (int i = 0; i < LetterItemCount; ++i) {
        // Content holds one '1' or '0' per item, and a short Content leaves the rest off: "11"
        // turns on only the receiver's postal code and address. Every box is parsed, even for an
        // item that is off, so one bad column rejects the whole style.
        style->ItemEnabled[i] = i < content.size() && content.at(i) == QLatin1Char('1');
        if (!ParseLetterBox(q.text(QString::fromLatin1(ItemColumns[i])), &style->ItemRect[i])) {
            *error = invalidBox(style->Name, i);
            return false;
        }
    }
    return true;
}

bool readNumber(const DbQuery& q, const char* column, double* value, QString* error)
{
    bool ok = false;
    *value = q.text(QLatin1String(column)).trimmed().toDouble(&ok);
    if (!ok)
        *error = QStringLiteral("信封打印设置中的“%1”不是有效的数字。").arg(QLatin1String(column));
    return ok;
}

// A whole number of a NUMBER column ("2" or "2.0").
bool readWhole(const DbQuery& q, const char* column, int* value, QString* error)
{
    double v = 0;
    if (!readNumber(q, column, &v, error))
        return false;
    // Accepts "2" or "2.0" but refuses "2.5". The 1e9 bound keeps int(v) inside int's range.
    if (v != std::trunc(v) || std::abs(v) > 1e9) {
        *error = QStringLiteral("信封打印设置中的“%1”不是有效的整数。").arg(QLatin1String(column));
        return false;
    }
    *value = int(v);
    return true;
}

} // namespace

bool ParseLetterBox(const QString& text, TLetterBox* box)
{
    const QString t = text.trimmed();
    // For example, "0010002001500030" gives left 10, top 20, right 150, bottom 30. Only the ASCII
    // digits 0..9 pass the check below.
    if (t.size() != 16)
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    box->left = t.mid(0, 4).toInt();
    box->top = t.mid(4, 4).toInt();
    box->right = t.mid(8, 4).toInt();
    box->bottom = t.mid(12, 4).toInt();
    return true;
}

QString FormatLetterBox(const TLetterBox& box)
{
    // %.4d pads to four digits. A negative value or one above 9999 would give something other than
    // sixteen digits, which ParseLetterBox then refuses.
    return QString::asprintf("%.4d%.4d%.4d%.4d", box.left, box.top, box.right, box.bottom);
}

QString LetterItemCaption(int item)
{
    return item >= 0 && item < LetterItemCount ? QString::fromUtf8(ItemCaptions[item]) : QString();
}

QString LetterItemColumn(int item)
{
    return item >= 0 && item < LetterItemCount ? QString::fromLatin1(ItemColumns[item]) : QString();
}

QStringList PrintLetterStyleValues(const TPrintLetterItemRect& style)
{
    QString content;
    // Content is rebuilt as ten '1' or '0' characters in item order, the same form readStyle
    // reads.
    for (bool on : style.ItemEnabled)
        content += on ? QLatin1Char('1') : QLatin1Char('0');
    QStringList values{QStringLiteral("Name=") + style.Name, QStringLiteral("Content=") + content};
    for (int i = 0; i < LetterItemCount; ++i)
        values << LetterItemColumn(i) + QLatin1Char('=') + FormatLetterBox(style.ItemRect[i]);
    values << QStringLiteral("WholeWidth=") + QString::number(style.WholeWidth)
           << QStringLiteral("WholeHeight=") + QString::number(style.WholeHeight);
    return values;
}

bool LoadPrintLetterStyles(DbConnection* connection, QList<TPrintLetterItemRect>* styles, QString* error)
{
    styles->clear();
    // Cleared first so that an empty *error after a true answer means every row was usable.
    error->clear();
    DbQuery q(connection);
    q.setSql(QStringLiteral("SELECT * FROM PrintLetterStyle"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    QStringList problems;
    // A bad row does not stop the loop. Its reason joins problems, and the call still answers
    // true.
    for (; !q.eof(); q.next()) {
        TPrintLetterItemRect style;
        QString problem;
        if (readStyle(q, &style, &problem))
            styles->append(style);
        else
            problems << problem;
    }
    *error = problems.join(QLatin1Char('\n'));
    return true;
}

bool LoadPrintLetterSettings(DbConnection* connection, TLetterSettings* settings, QString* error)
{
    if (!connection) {
        *error = QStringLiteral("数据库没有打开。");
        return false;
    }
    TLetterSettings s;
    DbQuery q(connection);
    q.setSql(QStringLiteral("SELECT * FROM PrintLetterSettings WHERE ID = :ID"));
    q.bindInteger(QStringLiteral("ID"), 1);
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    if (q.eof()) {
        *error = QStringLiteral("没有找到信封打印设置。");
        return false;
    }
    // Bit i is set for each '1' at 0-based position i, and only the first ten characters count.
    const QString content = q.text(QStringLiteral("Content")).trimmed();
    for (int i = 0; i < LetterItemCount && i < content.size(); ++i)
        if (content.at(i) == QLatin1Char('1'))
            s.ItemFlags |= quint16(1u << i);
    // Always set, whatever Content holds; it lies above the ten item bits.
    s.ItemFlags |= LetterReceiverMark;
    // Any value but "0", including an empty one, selects English.
    s.LetterLanguage = q.text(QStringLiteral("LetterLanguage")).trimmed() == QLatin1String("0") ? 0 : 1;
    int styleId = 0;
    // The checks stop at the first failure, so *error names only that column. Style holds the ID
    // of the chosen style.
    if (!readWhole(q, "XCountPerPage", &s.XCountPerPage, error) || !readWhole(q, "YCountPerPage", &s.YCountPerPage, error)
        || !readNumber(q, "PageWidth", &s.PageWidth, error) || !readNumber(q, "PageHeight", &s.PageHeight, error)
        || !readWhole(q, "Style", &styleId, error))
        return false;
    if (s.XCountPerPage < 1 || s.YCountPerPage < 1) {
        *error = QStringLiteral("每页的信封数必须至少为 1 × 1，请在“信封设置”中修改。");
        return false;
    }
    if (s.PageWidth <= 0 || s.PageHeight <= 0) {
        *error = QStringLiteral("纸张的宽度和高度必须大于 0，请在“信封设置”中修改。");
        return false;
    }
    // Items 5..9 are the sender's, so each list gets five texts in item order.
    for (int i = 5; i < LetterItemCount; ++i) {
        s.SenderTexts << q.text(QString::fromLatin1(ItemColumns[i]));
        s.ESenderTexts << q.text(QStringLiteral("E") + QString::fromLatin1(ItemColumns[i]));
    }

    DbQuery styleQuery(connection);
    styleQuery.setSql(QStringLiteral("SELECT * FROM PrintLetterStyle WHERE ID = :ID"));
    styleQuery.bindInteger(QStringLiteral("ID"), styleId);
    if (!styleQuery.open()) {
        *error = styleQuery.lastError();
        return false;
    }
    if (styleQuery.eof()) {
        *error = QStringLiteral("没有找到信封打印设置选用的信封样式，请在“信封设置”中重新选择。");
        return false;
    }
    // readStyle applies the same checks here, so a bad chosen style fails the whole load. Only the
    // size and boxes are kept; which items print comes from the settings row's Content, not from
    // the style's ItemEnabled.
    TPrintLetterItemRect style;
    if (!readStyle(styleQuery, &style, error))
        return false;
    s.WholeWidth = style.WholeWidth;
    s.WholeHeight = style.WholeHeight;
    s.ItemRects = style.ItemRect;
    *settings = s;
    return true;
}

QStringList PaperTypeNames(int destination)
{
    QStringList names;
    for (int i = 0; i < PaperCount; ++i)
        if (const Paper* p = paperOf(destination, i))
            names << QString::fromUtf8(p->name);
    return names;
}

int PaperTypeObject(int destination, int index)
{
    const Paper* p = paperOf(destination, index);
    return p ? p->object : -1;
}

double PaperWidthCm(int destination, int index)
{
    const Paper* p = paperOf(destination, index);
    return p ? p->width : 1;
}

double PaperHeightCm(int destination, int index)
{
    const Paper* p = paperOf(destination, index);
    return p ? p->height : 1;
}

int FindDbcsSplitPoint(const QString& line)
{
    // m is half the byte length, rounded down. For "中文" (4 bytes), m = 2 falls inside the first
    // character at pos 1, so the answer is 3 and the second half starts with "文".
    QStringEncoder gbk("GB18030");
    const QByteArray bytes = gbk.encode(line);
    const int m = int(bytes.size()) / 2; // 1-based byte position
    // Walk the characters from the start: a byte is a lead byte, a trail byte or a single byte
    // only by what came before it.
    int pos = 1;
    while (pos <= int(bytes.size())) {
        const auto b = quint8(bytes.at(pos - 1));
        int length = 1;
        // A byte from 0x81 up starts a multi-byte character. If the next byte is 0x30..0x39, the
        // character is four bytes long. A high byte at the very end counts as one byte.
        if (b >= 0x81 && pos < int(bytes.size())) {
            const auto next = quint8(bytes.at(pos));
            length = next >= 0x30 && next <= 0x39 ? 4 : 2; // GB18030's four-byte characters
        }
        if (m >= pos && m < pos + length) {
            // A single byte is cut before; a lead byte moves the cut to m + 2, a trail byte to m + 1.
            return length == 1 ? m : pos + length;
        }
        pos += length;
    }
    // Reached only when m is 0, that is, for an empty line or a line of one byte.
    return m;
}

int DbcsSplitIndex(const QString& line)
{
    const int cut = FindDbcsSplitPoint(line); // first byte of the second half
    QStringEncoder gbk("GB18030");
    int bytes = 0;
    int index = 0;
    // Adds whole characters until the cut - 1 bytes before the second half are covered. A
    // surrogate pair is encoded together so its four bytes count as one step. For "中文", cut 3
    // stops after one character and gives index 1.
    while (index < line.size() && bytes < cut - 1) {
        const int step = line.at(index).isHighSurrogate() && index + 1 < line.size() ? 2 : 1;
        bytes += int(QByteArray(gbk.encode(line.mid(index, step))).size());
        index += step;
    }
    return index;
}

QList<TLetterPlacement> LayoutLetterPage(const TLetterSettings& settings, int taskCount, int first, QSize pageSize)
{
    QList<TLetterPlacement> placements;
    const int columns = settings.XCountPerPage;
    const int rows = settings.YCountPerPage;
    // Settings that cannot be laid out give an empty list rather than a division by zero.
    if (columns < 1 || rows < 1 || settings.WholeWidth <= 0 || settings.WholeHeight <= 0)
        return placements;
    // Cell sizes stay as doubles, and each cell's position is truncated on its own so rounding
    // does not build up. A width of 1000 in 3 columns gives cells at 0, 333 and 666, each 333
    // wide.
    const double cellWidth = double(pageSize.width()) / columns;
    const double cellHeight = double(pageSize.height()) / rows;
    // Converts style units to device units for one cell. Each item box is then shifted by its
    // cell's left and top.
    const double scaleX = cellWidth / settings.WholeWidth;
    const double scaleY = cellHeight / settings.WholeHeight;
    int task = first;
    // Filling stops at taskCount, so the last page may be partly empty. Page p begins with first =
    // p × columns × rows.
    for (int r = 0; r < rows && task < taskCount; ++r) {
        for (int c = 0; c < columns && task < taskCount; ++c, ++task) {
            TLetterPlacement p;
            p.task = task;
            const int left = int(std::trunc(c * cellWidth));
            const int top = int(std::trunc(r * cellHeight));
            p.cell = QRect(left, top, int(std::trunc(cellWidth)), int(std::trunc(cellHeight)));
            for (int k = 0; k < LetterItemCount; ++k) {
                const TLetterBox& b = settings.ItemRects[k];
                const int itemLeft = int(std::trunc(b.left * scaleX)) + left;
                const int itemTop = int(std::trunc(b.top * scaleY)) + top;
                p.items[k] = QRect(itemLeft, itemTop, int(std::trunc((b.right - b.left) * scaleX)),
                                   int(std::trunc((b.bottom - b.top) * scaleY)));
            }
            placements << p;
        }
    }
    return placements;
}

int LetterPageCount(const TLetterSettings& settings, int taskCount)
{
    const int perPage = settings.XCountPerPage * settings.YCountPerPage;
    // Rounds the page count up: 7 envelopes at 2 × 2 per page need (7 + 3) / 4 = 2 pages.
    return perPage > 0 && taskCount > 0 ? (taskCount + perPage - 1) / perPage : 0;
}

QSize LetterPagePixels(const TLetterSettings& settings, double dpi, int zoomPercent)
{
    // Divides by 2.54 to turn centimetres into inches. For example, 21 cm at 96 dpi and 100% gives
    // 793.7, truncated to 793 pixels.
    return QSize(int(std::trunc(settings.PageWidth / 2.54 * dpi * zoomPercent / 100)),
                 int(std::trunc(settings.PageHeight / 2.54 * dpi * zoomPercent / 100)));
}
