#pragma once

// What envelope and label printing share without widgets: the envelope style format, the paper
// tables, the printing settings loaded with their style, and the layout of one page of envelopes.
// The drawing itself (LetterRenderer.h in the user interface) paints what this lays out, on the
// preview, the printer and a PDF file alike.
//
// An envelope has ten items in this order: the receiver's postal code, address, company,
// department and name; then the same five of the sender. A style gives each item a box in its own
// space of WholeWidth x WholeHeight style units.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

class DbConnection;

constexpr int LetterItemCount = 10;
// The flag bit that draws "（收）" after the receiver's name on Chinese envelopes.
constexpr quint16 LetterReceiverMark = 1024;
// The paper entry that lets the user type the size.
constexpr int CustomPaperObject = 200;

// One item's box in style units: left, top, right, bottom.
struct TLetterBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TLetterBox&) const = default;
};

// The box stored as exactly sixteen digits "%.4d%.4d%.4d%.4d" (surrounding blanks ignored); false
// for anything else, which would otherwise draw boxes nobody drew.
bool ParseLetterBox(const QString& text, TLetterBox* box);
// Sixteen digits; every field must lie in 0..9999 (the style editor refuses others).
QString FormatLetterBox(const TLetterBox& box);

// One whole style in memory.
struct TPrintLetterItemRect {
    int StyleId = -1; // -1: not saved yet
    QString Name;
    std::array<bool, LetterItemCount> ItemEnabled{};
    std::array<TLetterBox, LetterItemCount> ItemRect{};
    int WholeHeight = 0;
    int WholeWidth = 0;
};

// The record value lines of a style as its editor saves it: Name, Content, the ten boxes,
// WholeWidth and WholeHeight.
QStringList PrintLetterStyleValues(const TPrintLetterItemRect& style);
// The column of item i (0-based) in PrintLetterStyle.
QString LetterItemColumn(int item);
// The item's name as the windows show it: "收件人邮编" .. "发件人姓名".
QString LetterItemCaption(int item);

// Every style row in the order the database returns them. A row whose size is not positive or
// whose boxes are not sixteen digits is left out and named in *error ("" when all were read); false
// only when the table cannot be read.
bool LoadPrintLetterStyles(DbConnection* connection, QList<TPrintLetterItemRect>* styles, QString* error);

// One envelope of a job: the receiver's five texts (the sender's come from the settings).
struct TPrintLetterTaskItem {
    QString ReceiverPostalCode;
    QString ReceiverAddress;
    QString ReceiverCompany;
    QString ReceiverDepartment;
    QString ReceiverName;
    QString SenderPostalCode;
    QString SenderAddress;
    QString SenderCompany;
    QString SenderDepartment;
    QString SenderName;
};
using TPrintLetterTasks = QList<TPrintLetterTaskItem>;

// The printing settings (row 1 of PrintLetterSettings) with the chosen style's boxes. A printing
// job holds its own copy, so nothing it reads changes under it.
struct TLetterSettings {
    quint16 ItemFlags = 0;  // bit i-1 for each printed item i, plus LetterReceiverMark
    int LetterLanguage = 0; // 0 Chinese, 1 English
    int XCountPerPage = 1;
    int YCountPerPage = 1;
    double PageWidth = 0;  // cm
    double PageHeight = 0; // cm
    QStringList SenderTexts;  // the five Chinese sender texts, in item order
    QStringList ESenderTexts; // the five English ones
    int WholeWidth = 0;
    int WholeHeight = 0;
    std::array<TLetterBox, LetterItemCount> ItemRects{};
};

// Reads the settings row and its style. False with a message in *error when the row or the style
// is missing, a stored number cannot be read, a count is below 1, the paper or the style has no
// size, or a box is not sixteen digits: such settings never reach the layout.
bool LoadPrintLetterSettings(DbConnection* connection, TLetterSettings* settings, QString* error);

// ---- paper ----
// The paper entries of a destination (0 envelopes, 1 label paper), in index order.
QStringList PaperTypeNames(int destination);
// The object an entry carries: its index, or CustomPaperObject for the custom size; -1 outside.
int PaperTypeObject(int destination, int index);
// Size of an entry in centimetres; 1 for any other destination or index.
double PaperWidthCm(int destination, int index);
double PaperHeightCm(int destination, int index);

// ---- layout ----
// Where to cut a line in two: the 1-based byte position, in GBK, of the first byte of the second
// half. Half the byte length, moved past a double-byte character it would cut.
int FindDbcsSplitPoint(const QString& line);
// The same cut as an index into the line's characters.
int DbcsSplitIndex(const QString& line);

// One envelope placed on a page, in device units.
struct TLetterPlacement {
    int task = 0;
    QRect cell;
    std::array<QRect, LetterItemCount> items;
};
// The envelopes first, first+1, ... of a list of taskCount on one page of pageSize, row by row,
// at most columns x rows of them, the grid starting at the origin.
QList<TLetterPlacement> LayoutLetterPage(const TLetterSettings& settings, int taskCount, int first, QSize pageSize);
// Pages needed for taskCount envelopes.
int LetterPageCount(const TLetterSettings& settings, int taskCount);
// A page's size in pixels at a zoom (percent) on a device of dpi dots per inch.
QSize LetterPagePixels(const TLetterSettings& settings, double dpi, int zoomPercent);
