#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Fax pages as the modem sends them: 1728 dots across an A4 page at 204 x 196 dots per inch
// (fine resolution), one bit per dot. Pages are handled as 8-bit grey images of that size, drawn
// with a painter that is scaled so that one unit is one point on paper, and written as G3 TIFF
// files (one file per document, one directory per page) that efax sends as they are.
namespace FaxImage {

constexpr int Width = 1728;
constexpr double XDpi = 204.0;
constexpr double YDpi = 196.0;
// A4: 297 mm at 196 lines per inch.
constexpr int Height = 2292;

// A white page.
QImage blankPage();
// Scales a painter on a page so that its units are points (1/72 inch) on paper.
void scaleToPoints(class QPainter& painter);

// The pages of a PDF file, each fitted into the fax width; empty with the reason in *error.
QList<QImage> renderPdf(const QString& pdfPath, QString* error);
// Plain text laid out on A4 pages (15 mm left margin, 20 mm top margin, 宋体-like font at 10
// points, long lines wrapped); at least one page.
QList<QImage> layoutText(const QString& text);
// Draws a header line into the top margin of a page (over whatever is there: white band first).
void drawHeader(QImage& page, const QString& left, const QString& right);
// Draws "第 n 页（共 m 页）" centred in the bottom margin.
void drawPageCaption(QImage& page, int number, int count);

// Writes the pages as one multi-page G3 TIFF (fill order LSB first, fine resolution).
bool writeTiff(const QString& path, const QList<QImage>& pages, QString* error);

// What a fax TIFF holds, for reading it back.
struct TiffPage {
    QImage image;   // grey, 0 black and 255 white
    double xDpi = 0;
    double yDpi = 0;
    int compression = 0;
};
// Every page of a TIFF file; empty with the reason in *error when it cannot be read.
QList<TiffPage> readTiff(const QString& path, QString* error);

} // namespace FaxImage
