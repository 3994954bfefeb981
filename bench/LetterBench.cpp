// Envelope and label printing: 1,000 labels, 3 x 8 to an A4 sheet, rendered into a PDF file, and
// the preview of each page at 100 %. Prints the figures; it is not a test.

#include "LetterRenderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // The shipped standard envelope style, every item printed, Chinese.
    TLetterSettings s;
    // Sets every item flag bit this style uses together with the receiver mark, so each of the
    // LetterItemCount boxes below gets drawn.
    s.ItemFlags = 0x3FF | LetterReceiverMark;
    s.XCountPerPage = 3;
    s.YCountPerPage = 8;
    s.PageWidth = 21;
    s.PageHeight = 29.7;
    s.WholeWidth = 440;
    s.WholeHeight = 220;
    // One box text for each item, in item order; the loop below parses all LetterItemCount entries
    // into ItemRects, so every slot of the array must be filled.
    const char* boxes[LetterItemCount] = {"0040002001560040", "0040004803600084", "0120008404000100", "0120010004000116",
                                          "0080011603200150", "0340019404200208", "0180015204200166", "0180016604200180",
                                          "0180018004200194", "0180019403300208"};
    for (int i = 0; i < LetterItemCount; ++i)
        ParseLetterBox(QLatin1String(boxes[i]), &s.ItemRects[i]);
    s.SenderTexts = {QStringLiteral("100084"), QStringLiteral("北京市海淀区清华园1号"), QStringLiteral("发信科技有限公司"),
                     QStringLiteral("市场部"), QStringLiteral("王发信")};
    // The second sender set is given the same texts, so whichever set the renderer reads, the
    // labels come out alike.
    s.ESenderTexts = s.SenderTexts;

    TPrintLetterTasks tasks;
    // Receivers are numbered 1 to 1000, so postal codes run from 200001 to 201000. The room number
    // is 100 + i % 900, which makes i = 950 room 150; company and contact names carry i, so each
    // label differs.
    for (int i = 1; i <= 1000; ++i) {
        TPrintLetterTaskItem t;
        t.ReceiverPostalCode = QString::number(200000 + i);
        t.ReceiverAddress = QStringLiteral("上海市浦东新区世纪大道%1号%2室").arg(i).arg(100 + i % 900);
        t.ReceiverCompany = QStringLiteral("客户贸易有限公司%1").arg(i);
        t.ReceiverDepartment = QStringLiteral("采购部");
        t.ReceiverName = QStringLiteral("联系人%1").arg(i);
        tasks << t;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    QElapsedTimer timer;
    timer.start();
    QString error;
    int printed = 0;
    {
        QPdfWriter writer(pdf);
        // 1200 dots per inch makes the PDF's coordinates as fine as a printer's, so the timing
        // reflects printer output rather than screen output.
        writer.setResolution(1200); // a printer's resolution
        SetLetterPaper(&writer, s);
        // Answers the number of labels printed and leaves any failure text in error; both are
        // shown in the line below.
        printed = PrintLetterPages(&writer, tasks, s, nullptr, {}, &error);
    }
    const qint64 pdfMs = timer.elapsed();
    std::printf("1000 labels (3 x 8, %d pages) to PDF: %lld ms (%d printed%s%s)\n", LetterPageCount(s, 1000), pdfMs,
                printed, error.isEmpty() ? "" : ", ", qPrintable(error));

    qint64 slowest = 0;
    qint64 total = 0;
    // The preview pass covers the same page count that the PDF pass printed, and it reuses the
    // same tasks and settings.
    const int pages = LetterPageCount(s, int(tasks.size()));
    for (int p = 0; p < pages; ++p) {
        timer.restart();
        // Each page is rendered at 96 dpi and 100 % zoom. A page that fails still counts its time
        // towards the slowest and the mean, and it is reported separately.
        const QImage image = RenderLetterPage(tasks, p, s, 96, 100);
        const qint64 ms = timer.elapsed();
        slowest = std::max(slowest, ms);
        total += ms;
        if (image.isNull())
            std::printf("page %d not drawn\n", p + 1);
    }
    // The mean divides the summed milliseconds by the page count, so a single slow page raises the
    // mean only by its share.
    std::printf("preview at 100 %%: slowest page %lld ms, mean %.1f ms over %d pages\n", slowest, double(total) / pages,
                pages);
    return 0;
}
