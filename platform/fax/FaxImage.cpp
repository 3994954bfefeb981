/*
 * Turns documents into fax pages and reads fax files back. renderPdf rasterises PDF pages, and
 * layoutText wraps text onto blank pages through a painter scaled to points. drawHeader and
 * drawPageCaption then paint into the pages' margins. writeTiff cuts each grey page to one bit per
 * dot and writes one G3 directory per page. readTiff decodes such a file back into grey images
 * with their resolution and compression. Margins are millimetres converted to points, and failure
 * reasons come from errno or checks on the file.
 */
#include "FaxImage.h"

#include "ErrorReasons.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPdfDocument>
#include <QTextLayout>

#include <tiffio.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace FaxImage {

namespace {

// 72 / 25.4 ≈ 2.835 points per millimetre, so the 210 mm width is about 595.3 pt and the 15 mm
// margin about 42.5 pt.
constexpr double PointsPerMm = 72.0 / 25.4;
constexpr double PageWidthPt = 210 * PointsPerMm;
constexpr double PageHeightPt = 297 * PointsPerMm;
constexpr double LeftMarginPt = 15 * PointsPerMm;
constexpr double TopMarginPt = 20 * PointsPerMm;
// A text area of 180 x 257 mm leaves 15 mm on the right (15 + 180 = 195 of 210) and 20 mm at the
// bottom (20 + 257 = 277 of 297).
constexpr double TextWidthPt = 180 * PointsPerMm;
constexpr double TextHeightPt = 257 * PointsPerMm;

QFont pageFont(int points)
{
    QFont font;
    // 宋体 where the machine has it, else the Chinese fonts the program ships with.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
    // The painter is scaled by scaleToPoints, so one font pixel becomes one point on paper and 10
    // gives 10-point text.
    font.setPixelSize(points);
    return font;
}

// libtiff reports through handlers, in English: its texts are not for the user, who is told the
// reason in the system's words; the handler only keeps them off the error output.
void quietTiffHandler(const char*, const char*, va_list) {}

// This deleter closes the file on every return from writeTiff and readTiff, and skips a null
// handle.
struct TiffCloser {
    void operator()(TIFF* tif) const
    {
        if (tif)
            TIFFClose(tif);
    }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr openTiff(const QString& path, const char* mode)
{
    // libtiff's handlers are process-wide, so they are set again on each open; a null warning
    // handler turns warnings off.
    TIFFSetErrorHandler(quietTiffHandler);
    TIFFSetWarningHandler(nullptr);
    // errno is cleared so that writeFailure reports this open's error rather than a stale one.
    errno = 0;
    return TiffPtr(TIFFOpen(QFile::encodeName(path).constData(), mode));
}

// Why writing failed, from the system's error number where it left one (a full disk).
QString writeFailure()
{
    // A zero errno means the system left no reason, so the generic message is used.
    return errno ? ErrorReasons::WithoutDetail(ErrorReasons::System(errno)) : QStringLiteral("写入文件时发生错误。");
}

// Why a file could not be opened as a fax image.
QString openFailure(const QString& path)
{
    const QFileInfo info(path);
    // Checked in order: missing, then unreadable; anything else is blamed on the content.
    if (!info.exists())
        return QStringLiteral("文件不存在。");
    if (!info.isReadable())
        return QStringLiteral("没有读取这个文件的权限。");
    return QStringLiteral("文件不是传真图像（TIFF 文件），或者已经损坏。");
}

QImage faxWidthPage(const QImage& page)
{
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    // A narrower page is placed at the left on white, and a wider one is scaled down. For 2000 x
    // 2400, the image becomes 1728 x 2074 in a 1728 x 2400 page, with its last 326 rows white.
    if (grey.width() == Width)
        return grey;
    QImage out(Width, grey.height(), QImage::Format_Grayscale8);
    out.fill(255);
    QPainter painter(&out);
    painter.drawImage(0, 0, grey.width() > Width ? grey.scaledToWidth(Width, Qt::SmoothTransformation) : grey);
    return out;
}

} // namespace

QImage blankPage()
{
    QImage page(Width, Height, QImage::Format_Grayscale8);
    page.fill(255);
    return page;
}

void scaleToPoints(QPainter& painter)
{
    // 204 / 72 ≈ 2.833 dots per point across and 196 / 72 ≈ 2.722 down.
    painter.scale(XDpi / 72.0, YDpi / 72.0);
}

QList<QImage> renderPdf(const QString& pdfPath, QString* error)
{
    QPdfDocument document;
    if (document.load(pdfPath) != QPdfDocument::Error::None || document.pageCount() <= 0) {
        if (error)
            *error = QStringLiteral("无法读取文件“%1”的页面。").arg(pdfPath);
        return {};
    }
    QList<QImage> pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QSizeF points = document.pagePointSize(i);
        // Each page at fax resolution, narrowed to the fax width when it is wider than A4.
        QSize size(qRound(points.width() / 72.0 * XDpi), qRound(points.height() / 72.0 * YDpi));
        if (size.width() > Width)
            size = QSize(Width, qRound(size.height() * double(Width) / size.width()));
        QPdfDocumentRenderOptions options;
        QImage rendered = document.render(i, size, options);
        if (rendered.isNull()) {
            if (error)
                *error = QStringLiteral("无法读取文件“%1”的页面。").arg(pdfPath);
            return {};
        }
        QImage page(Width, size.height(), QImage::Format_Grayscale8);
        page.fill(255);
        QPainter painter(&page);
        // Transparent parts of the page are paper.
        QImage opaque(rendered.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, rendered);
        // The page keeps the rendered height rather than the A4 height, since writeTiff accepts
        // any height.
        painter.drawImage((Width - size.width()) / 2, 0, opaque);
        painter.end();
        pages << page;
    }
    return pages;
}

QList<QImage> layoutText(const QString& text)
{
    const QFont font = pageFont(10);
    QString body = text;
    // "\r\n" is replaced before a lone "\r". The other order would turn each Windows line end into
    // two breaks and add blank lines.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\t'), QStringLiteral("    "));

    // Break every paragraph into lines of the text width first, then fill pages with them.
    std::vector<QString> lines;
    for (const QString& paragraph : body.split(QLatin1Char('\n'))) {
        // An empty paragraph still takes one line, so blank lines survive and empty text yields
        // one blank page.
        if (paragraph.isEmpty()) {
            lines.emplace_back();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width is in points, the same unit the page painter uses after scaleToPoints.
            line.setLineWidth(TextWidthPt);
            lines.push_back(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.lineSpacing();
    // 257 mm is about 728.5 pt: with a 13 pt line spacing a page holds 56 lines. qMax keeps at
    // least one line per page.
    const int linesPerPage = qMax(1, int(TextHeightPt / lineHeight));

    QList<QImage> pages;
    for (size_t first = 0; first < lines.size() || pages.isEmpty(); first += size_t(linesPerPage)) {
        QImage page = blankPage();
        QPainter painter(&page);
        // Without antialiasing, glyph edges are pure black or white rather than greys split by
        // writeTiff's cut at 128.
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        scaleToPoints(painter);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The baseline is the top margin plus the line offset plus the ascent, so the first line's
        // top sits on the 20 mm margin.
        for (int i = 0; i < linesPerPage && first + size_t(i) < lines.size(); ++i)
            painter.drawText(QPointF(LeftMarginPt, TopMarginPt + i * lineHeight + metrics.ascent()),
                             lines[first + size_t(i)]);
        painter.end();
        pages << page;
        if (lines.empty())
            break;
    }
    return pages;
}

void drawHeader(QImage& page, const QString& left, const QString& right)
{
    QPainter painter(&page);
    scaleToPoints(painter);
    // The band is half the top margin, 10 mm ≈ 28.3 pt. It is whited out so rendered content does
    // not show through the header.
    const double band = TopMarginPt / 2;
    painter.fillRect(QRectF(0, 0, PageWidthPt, band), Qt::white);
    painter.setFont(pageFont(9));
    painter.setPen(Qt::black);
    const QRectF area(LeftMarginPt, 0, TextWidthPt, band);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, left);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, right);
    // A rule one point high under the band, across the text width.
    painter.fillRect(QRectF(LeftMarginPt, band, TextWidthPt, 1.0), Qt::black);
}

void drawPageCaption(QImage& page, int number, int count)
{
    QPainter painter(&page);
    scaleToPoints(painter);
    painter.setFont(pageFont(9));
    painter.setPen(Qt::black);
    // The page height in points comes from its dot height: 2292 dots are about 842 pt. A shorter
    // rendered page pulls the caption up.
    const double pageHeight = page.height() / YDpi * 72.0;
    // 20 + 257 + 40 / 10 = 281 mm ≈ 796.5 pt. On A4, 842 - 14 = 828 leaves it there, but on a page
    // 700 pt high it moves up to 686.
    const double top = TopMarginPt + TextHeightPt + (PageHeightPt - TextHeightPt) / 10;
    const QRectF area(LeftMarginPt, qMin(top, pageHeight - 14), TextWidthPt, 12);
    painter.fillRect(area, Qt::white);
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("第 %1 页（共 %2 页）").arg(number).arg(count));
}

bool writeTiff(const QString& path, const QList<QImage>& pages, QString* error)
{
    // The file at path is removed on every failure, so a failed write leaves no partial TIFF
    // behind.
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("无法写入传真文件“%1”：%2").arg(path, why);
        QFile::remove(path);
        return false;
    };
    if (pages.isEmpty())
        return fail(QStringLiteral("没有页面。"));
    TiffPtr tif = openTiff(path, "w");
    if (!tif)
        return fail(writeFailure());
    const int count = int(pages.size());
    // 1728 dots at one bit each make 216 bytes per row.
    std::vector<unsigned char> row(Width / 8);
    for (int p = 0; p < count; ++p) {
        const QImage page = faxWidthPage(pages.at(p));
        TIFF* t = tif.get();
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(Width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t(GROUP3OPT_FILLBITS));
        // With MINISWHITE a set bit is black, which is why dark dots set bits below.
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // Each page is written as a single strip.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height()));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(XDpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(YDpi));
        // Pages are numbered from zero, followed by the total count.
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(count));
        for (int y = 0; y < page.height(); ++y) {
            const uchar* grey = page.constScanLine(y);
            // Each grey value under 128 is black: dot 10 sets 0x80 >> 2 = 0x20 in byte 1.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < Width; ++x)
                if (grey[x] < 128)
                    row[size_t(x / 8)] |= uchar(0x80 >> (x % 8));
            // errno is cleared before each write so that writeFailure reports only that call's
            // error.
            errno = 0;
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
                return fail(writeFailure());
        }
        errno = 0;
        if (!TIFFWriteDirectory(t))
            return fail(writeFailure());
    }
    // Closing here flushes the last directory before success is reported.
    tif.reset();
    return true;
}

QList<TiffPage> readTiff(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("无法读取传真文件“%1”：%2").arg(path, why);
        return QList<TiffPage>();
    };
    TiffPtr tif = openTiff(path, "r");
    if (!tif)
        return fail(openFailure(path));
    TIFF* t = tif.get();
    QList<TiffPage> pages;
    do {
        uint32_t width = 0, height = 0;
        // TIFFGetField leaves a value unchanged when the tag is absent, so a missing photometric
        // tag counts as white-is-zero.
        uint16_t bits = 0, photometric = PHOTOMETRIC_MINISWHITE, compression = 0, unit = RESUNIT_INCH;
        float xres = 0, yres = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres);
        TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
        // Non-bilevel images and sizes beyond 10000 x 100000 are rejected before an image is
        // allocated.
        if (bits != 1 || width == 0 || height == 0 || width > 10000 || height > 100000)
            return fail(QStringLiteral("不是传真图像。"));
        // Centimetre resolutions are turned into inches: 80 dots per cm become 203.2 dpi.
        const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        TiffPage page;
        page.xDpi = xres * perInch;
        page.yDpi = yres * perInch;
        page.compression = compression;
        page.image = QImage(int(width), int(height), QImage::Format_Grayscale8);
        std::vector<unsigned char> row(size_t(TIFFScanlineSize(t)));
        const bool whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
        for (uint32_t y = 0; y < height; ++y) {
            // Any unreadable row fails the whole file and drops the pages already read.
            if (TIFFReadScanline(t, row.data(), y, 0) < 0)
                return fail(QStringLiteral("文件已经损坏。"));
            uchar* out = page.image.scanLine(int(y));
            for (uint32_t x = 0; x < width; ++x) {
                const bool bit = row[x / 8] & (0x80 >> (x % 8));
                // With MINISWHITE a set bit compares equal to whiteIsZero and gives 0 (black);
                // with MINISBLACK a set bit gives 255 (white).
                out[x] = (bit == whiteIsZero) ? 0 : 255;
            }
        }
        pages << page;
    } while (TIFFReadDirectory(t));
    return pages;
}

} // namespace FaxImage
