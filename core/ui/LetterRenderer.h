#pragma once

// The one renderer of envelopes and labels. It paints on any QPainter, so the options dialog's
// sample, the preview pages, the printer and a PDF file are drawn by the same code and what the
// preview shows is what prints. The layout it paints comes from PrintLetterStyle.h.

#include "PrintLetterStyle.h"

#include <QFont>
#include <QImage>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>

class QComboBox;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// Horizontal alignment of a fitted text: 0 left, 1 right, 2 centre; vertical: 0 top, 1 centre,
// 2 bottom.
enum TLetterAlign { laLeftTop = 0, laRightCentre = 1, laCentreBottom = 2 };

// The font of a language (0 Chinese: a Kai face; 1 English: a Times face), size unset.
QFont LetterFont(int language);

// The point size and the lines a text gets in a box of size on device: grown from 1 point while
// every line fits, lines cut in two at DbcsSplitIndex when splitting is allowed and one more line
// fits, never above 80 points nor above maximumSize (when that is above 0), never below 1.
struct TFittedText {
    int pointSize = 1;
    QStringList lines;
};
TFittedText FitText(const QFont& font, const QPaintDevice* device, int maximumSize, bool allowSplit, QSize size,
                    const QString& text);

// Fits the text into rect and draws it there with the painter's font family, clipped to rect;
// an empty or all-blank text draws nothing. The painter's font is left as it was.
void FitTextInRect(QPainter* painter, int maximumSize, int horizontal, int vertical, bool allowSplit, const QRect& rect,
                   const QString& text);

// Draws one envelope: texts holds the receiver's five texts (item 1 to 5); the sender's come from
// the settings in the chosen language. flags: bit i-1 draws item i; LetterReceiverMark adds
// "（收）" beside the name on a Chinese envelope. Another language draws nothing.
void DrawLetter(QPainter* painter, quint16 flags, const QStringList& texts,
                const std::array<QRect, LetterItemCount>& rects, const QRect& cell, int language,
                const TLetterSettings& settings);

// Draws the envelopes first, first+1, ... on one page of pageSize device units.
void DrawLetterPage(QPainter* painter, const TPrintLetterTasks& tasks, int first, const TLetterSettings& settings,
                    QSize pageSize);

// Page `page` (0-based) of a job as an image at a zoom on a screen of dpi dots per inch, white
// under the envelopes; a null image when the job has no such page.
QImage RenderLetterPage(const TPrintLetterTasks& tasks, int page, const TLetterSettings& settings, double dpi,
                        int zoomPercent);

// Sets a printer or PDF page to the settings' paper, without margins, so that the page laid out
// is the paper the preview shows.
void SetLetterPaper(QPagedPaintDevice* device, const TLetterSettings& settings);

// Prints every page of a job on device (its paper already set). Before each page stop is read and
// beforePage(first, count) is told which envelopes go on it. Answers the number of envelopes on the
// pages drawn; -1 with *error when the device could not start (nothing is counted then). A device
// that fails after it started ends the job with *error set and the count so far.
int PrintLetterPages(QPagedPaintDevice* device, const TPrintLetterTasks& tasks, const TLetterSettings& settings,
                     const std::atomic<bool>* stop, const std::function<void(int first, int count)>& beforePage,
                     QString* error);

// Appends the paper entries of a destination, each carrying its object (CustomPaperObject for the
// custom size).
void FillPaperTypeCombo(int destination, QComboBox* combo);
