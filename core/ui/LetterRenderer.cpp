/*
 * Paints envelopes. FitText finds the largest point size, and the line cuts, that let a text fit a
 * box. FitTextInRect draws that text aligned and clipped. DrawLetter places one envelope's
 * receiver and sender items, and DrawLetterPage repeats it for each placement that
 * LayoutLetterPage gives a page. RenderLetterPage paints a page into an image, while
 * SetLetterPaper and PrintLetterPages send pages to a printer or PDF device. Both paths end in
 * DrawLetterPage, so they share one layout.
 */
#include "LetterRenderer.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Growth in FitText stops here even in a box that would take larger text.
constexpr int LargestPointSize = 80;

// maximumSize caps the fitted point size. horizontal and vertical use the alignment codes of
// TLetterAlign.
struct ItemStyle {
    int maximumSize;
    int horizontal;
    int vertical;
};

// Chinese envelopes: the receiver at the top left, the name large in the middle, the sender at the
// bottom right. English envelopes left-align every line and never cut one.
const ItemStyle ChineseItems[LetterItemCount] = {
    {12, 0, 1}, {12, 0, 0}, {12, 1, 0}, {12, 1, 0}, {16, 2, 1},
    {12, 1, 2}, {12, 1, 2}, {12, 1, 2}, {12, 1, 2}, {12, 1, 2},
};
// Every English item except the name (item index 4) uses this style. The name gets EnglishNameSize
// instead.
constexpr ItemStyle EnglishItem{12, 0, 1};
constexpr int EnglishNameSize = 16;

// Takes the font by value, so the caller's font keeps its size.
QFont sized(QFont font, int points)
{
    font.setPointSize(points);
    return font;
}

} // namespace

// The families are tried in order, so the first one installed is used.
QFont LetterFont(int language)
{
    QFont font;
    if (language == 0)
        font.setFamilies({QStringLiteral("AR PL UKai CN"), QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"),
                          QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
    else
        font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"),
                          QStringLiteral("DejaVu Serif")});
    return font;
}

// Grows one point at a time from 1. A width must be strictly less than the box width, and the
// summed line heights strictly less than its height. When the height overflows, or the widest line
// cannot be cut, the last size that fitted is kept. maximumSize is applied only after the loop.
// Example: with a limit of 12, text that would fit at 30 points ends at 12.
TFittedText FitText(const QFont& font, const QPaintDevice* device, int maximumSize, bool allowSplit, QSize size,
                    const QString& text)
{
    TFittedText fit;
    fit.lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    int points = 1;
    for (;;) {
        const QFontMetrics metrics(sized(font, points), const_cast<QPaintDevice*>(device));
        int widest = -1;
        int widestWidth = 0;
        int totalHeight = 0;
        for (int i = 0; i < fit.lines.size(); ++i) {
            const int w = metrics.horizontalAdvance(fit.lines.at(i));
            if (widest < 0 || w > widestWidth) {
                widest = i;
                widestWidth = w;
            }
            totalHeight += metrics.height();
        }
        const bool widthFits = widestWidth < size.width();
        if (widthFits && totalHeight < size.height()) {
            if (points >= LargestPointSize)
                break;
            ++points;
            continue;
        }
        // The lines are narrow enough but too tall together, so the size steps back by one point.
        if (widthFits) {
            if (points > 1)
                --points;
            break;
        }
        const QString line = fit.lines.at(widest);
        const int cut = DbcsSplitIndex(line);
        // One more line is as high as the extent of "我", the font's line height. A line of one
        // character has no cut that leaves two parts; it is shrunk like any other.
        if (allowSplit && cut > 0 && cut < line.size() && metrics.height() + totalHeight < size.height()) {
            fit.lines[widest] = line.left(cut);
            fit.lines.insert(widest + 1, line.mid(cut));
            if (points >= LargestPointSize)
                break;
            ++points;
            continue;
        }
        if (points > 1)
            --points;
        break;
    }
    if (maximumSize > 0 && points > maximumSize)
        points = maximumSize;
    fit.pointSize = points;
    return fit;
}

void FitTextInRect(QPainter* painter, int maximumSize, int horizontal, int vertical, bool allowSplit, const QRect& rect,
                   const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // The size is fitted with the painter's current font, so the family that DrawLetter set
    // applies.
    const TFittedText fit = FitText(painter->font(), painter->device(), maximumSize, allowSplit, rect.size(), text);
    painter->save();
    painter->setFont(sized(painter->font(), fit.pointSize));
    const QFontMetrics metrics = painter->fontMetrics();
    const int lineHeight = metrics.height();
    const int totalHeight = lineHeight * int(fit.lines.size());
    int y = rect.top();
    if (vertical == 1)
        y = rect.top() + (rect.height() - totalHeight) / 2;
    else if (vertical == 2)
        y = rect.top() + rect.height() - totalHeight;
    painter->setClipRect(rect);
    for (const QString& line : fit.lines) {
        const int width = metrics.horizontalAdvance(line);
        int x = rect.left();
        if (horizontal == 1)
            x = rect.left() + rect.width() - width;
        else if (horizontal == 2)
            x = rect.left() + (rect.width() - width) / 2;
        // drawText takes a baseline, so the ascent is added to the line's top.
        painter->drawText(QPoint(x, y + metrics.ascent()), line);
        y += lineHeight;
    }
    painter->restore();
}

void DrawLetter(QPainter* painter, quint16 flags, const QStringList& texts,
                const std::array<QRect, LetterItemCount>& rects, const QRect& cell, int language,
                const TLetterSettings& settings)
{
    // Only language 0 (Chinese) and 1 (English) are drawn.
    if (language != 0 && language != 1)
        return;
    // Items 0 to 4 are the receiver's texts and 5 onward are the sender's. Each group is padded
    // with empty texts, so a missing text draws nothing instead of shifting the later items.
    QStringList all = texts.mid(0, 5);
    while (all.size() < 5)
        all << QString();
    all << (language == 0 ? settings.SenderTexts : settings.ESenderTexts).mid(0, 5);
    while (all.size() < LetterItemCount)
        all << QString();

    painter->setFont(LetterFont(language));
    for (int i = 0; i < LetterItemCount; ++i) {
        // Bit i of flags draws item i, counted from 0.
        if (!(flags & (1u << i)))
            continue;
        if (language == 0) {
            const ItemStyle& s = ChineseItems[i];
            FitTextInRect(painter, s.maximumSize, s.horizontal, s.vertical, true, rects[i], all.at(i));
        } else {
            FitTextInRect(painter, i == 4 ? EnglishNameSize : EnglishItem.maximumSize, EnglishItem.horizontal,
                          EnglishItem.vertical, false, rects[i], all.at(i));
        }
    }
    // Example: a name box at left 100, width 200, top 50, height 90 inside a cell whose right edge
    // is 500 gives a mark from 400 to 466, with a top of 110 and a height of 30.
    if (language == 0 && (flags & LetterReceiverMark)) {
        // The mark stands right of the name, in the lower third of the name's height.
        const QRect& name = rects[4];
        const int nameRight = name.left() + name.width();
        const int nameBottom = name.top() + name.height();
        const int cellRight = cell.left() + cell.width();
        const int left = nameRight + (cellRight - nameRight) / 2;
        const int right = left + ((cellRight - left) / 3) * 2;
        const int top = name.top() + ((nameBottom - name.top()) / 3) * 2;
        FitTextInRect(painter, 12, 0, 1, true, QRect(left, top, right - left, nameBottom - top), QStringLiteral("（收）"));
    }
}

void DrawLetterPage(QPainter* painter, const TPrintLetterTasks& tasks, int first, const TLetterSettings& settings,
                    QSize pageSize)
{
    // Each placement names a task index, the item boxes and the envelope's cell. The receiver
    // texts are given in item order: postal code, address, company, department, name.
    for (const TLetterPlacement& p : LayoutLetterPage(settings, int(tasks.size()), first, pageSize)) {
        const TPrintLetterTaskItem& t = tasks.at(p.task);
        DrawLetter(painter, settings.ItemFlags,
                   {t.ReceiverPostalCode, t.ReceiverAddress, t.ReceiverCompany, t.ReceiverDepartment, t.ReceiverName},
                   p.items, p.cell, settings.LetterLanguage, settings);
    }
}

QImage RenderLetterPage(const TPrintLetterTasks& tasks, int page, const TLetterSettings& settings, double dpi,
                        int zoomPercent)
{
    // A page outside the job's page count gives a null image.
    if (page < 0 || page >= LetterPageCount(settings, int(tasks.size())))
        return {};
    const QSize size = LetterPagePixels(settings, dpi, zoomPercent);
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    // The image's resolution is the screen's, so a point is as large as on the screen.
    const int dotsPerMeter = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The first envelope on a page is page times envelopes per page. Example: with 2 by 3 on a
    // page, page 2 starts at envelope 12.
    DrawLetterPage(&painter, tasks, page * settings.XCountPerPage * settings.YCountPerPage, settings, size);
    return image;
}

void SetLetterPaper(QPagedPaintDevice* device, const TLetterSettings& settings)
{
    // The settings' width and height are multiplied by ten into millimetres, so 22 by 11 gives 220
    // by 110 mm. ExactMatch keeps that size rather than taking a nearby standard paper.
    const QPageSize paper(QSizeF(settings.PageWidth * 10, settings.PageHeight * 10), QPageSize::Millimeter,
                          QString(), QPageSize::ExactMatch);
    device->setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter,
                                      QMarginsF(0, 0, 0, 0)));
}

int PrintLetterPages(QPagedPaintDevice* device, const TPrintLetterTasks& tasks, const TLetterSettings& settings,
                     const std::atomic<bool>* stop, const std::function<void(int first, int count)>& beforePage,
                     QString* error)
{
    // error is written on every failure, so the caller must pass a valid pointer.
    const int count = int(tasks.size());
    const int perPage = settings.XCountPerPage * settings.YCountPerPage;
    if (perPage < 1) {
        *error = QStringLiteral("每页的信封数必须至少为 1 × 1。");
        return -1;
    }
    QPainter painter;
    if (!painter.begin(device)) {
        *error = QStringLiteral("打印机无法开始打印，没有打印任何信封。");
        return -1;
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSize pageSize(device->width(), device->height());
    int printed = 0;
    // stop is read before each page. Setting it between pages ends the job with the envelopes
    // drawn so far counted. An empty job runs no page and answers 0.
    for (int first = 0; first < count && !(stop && stop->load()); first += perPage) {
        // The device begins on its first page, so a new page is asked for only from the second
        // page on.
        if (first > 0 && !device->newPage()) {
            *error = QStringLiteral("打印机在打印中途出错，只打印了 %1 个信封。").arg(printed);
            break;
        }
        // Example: 14 envelopes at 6 to a page give pages of 6, 6 and 2.
        const int onPage = std::min(perPage, count - first);
        if (beforePage)
            beforePage(first, onPage);
        DrawLetterPage(&painter, tasks, first, settings, pageSize);
        printed += onPage;
    }
    painter.end();
    return printed;
}

void FillPaperTypeCombo(int destination, QComboBox* combo)
{
    const QStringList names = PaperTypeNames(destination);
    for (int i = 0; i < names.size(); ++i)
        combo->addItem(names.at(i), PaperTypeObject(destination, i));
}
