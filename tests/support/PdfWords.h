#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The words of a PDF file with their places, as poppler's pdftotext -bbox reads them back.
namespace PdfWords {

struct Word {
    int page = 0; // from 1
    QString text;
    QRectF box;   // in points from the page's top left
};

// Every word in reading order; empty when the tool fails.
QList<Word> read(const QString& pdf);
// The page count pdfinfo reports; -1 when it fails.
int pageCount(const QString& pdf);

} // namespace PdfWords
