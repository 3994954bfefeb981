#include "DbQuery.h"
#include "LetterRenderer.h"
#include "PdfWords.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QFontInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The shipped standard envelope: 440 x 220 units, every item printed, Chinese.
TLetterSettings standardSettings(int columns, int rows, double widthCm, double heightCm)
{
    TLetterSettings s;
    s.ItemFlags = 0x3FF | LetterReceiverMark;
    s.XCountPerPage = columns;
    s.YCountPerPage = rows;
    s.PageWidth = widthCm;
    s.PageHeight = heightCm;
    s.WholeWidth = 440;
    s.WholeHeight = 220;
    const char* boxes[LetterItemCount] = {"0040002001560040", "0040004803600084", "0120008404000100", "0120010004000116",
                                          "0080011603200150", "0340019404200208", "0180015204200166", "0180016604200180",
                                          "0180018004200194", "0180019403300208"};
    for (int i = 0; i < LetterItemCount; ++i)
        ParseLetterBox(QLatin1String(boxes[i]), &s.ItemRects[i]);
    s.SenderTexts = {QStringLiteral("100084"), QStringLiteral("北京市海淀区清华园"), QStringLiteral("发信公司"),
                     QStringLiteral("销售部"), QStringLiteral("王发信")};
    s.ESenderTexts = {QStringLiteral("100084"), QStringLiteral("Tsinghua Garden"), QStringLiteral("Sender Ltd"),
                      QStringLiteral("Sales"), QStringLiteral("Mr Wang")};
    return s;
}

TPrintLetterTasks tasks(int count)
{
    TPrintLetterTasks list;
    for (int i = 1; i <= count; ++i) {
        TPrintLetterTaskItem t;
        t.ReceiverPostalCode = QStringLiteral("2000%1").arg(i, 2, 10, QLatin1Char('0'));
        t.ReceiverAddress = QStringLiteral("上海市第%1大街").arg(i);
        t.ReceiverCompany = QStringLiteral("客户公司%1").arg(i);
        t.ReceiverDepartment = QStringLiteral("部门%1").arg(i);
        t.ReceiverName = QStringLiteral("联系人%1").arg(i, 2, 10, QLatin1Char('0'));
        list << t;
    }
    return list;
}

QImage screenImage(QSize size = QSize(10, 10))
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

int countWords(const QList<PdfWords::Word>& words, const QString& text)
{
    return int(std::count_if(words.begin(), words.end(), [&text](const PdfWords::Word& w) { return w.text == text; }));
}

} // namespace

// The envelope renderer: the text fitting, the GBK cut, the page layout, the paper tables, the
// loading of the settings, and whole jobs printed into PDF files read back with poppler.
class TestLetterRenderer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Prints a job into a PDF file of the settings' paper; answers the envelopes counted.
    int printPdf(const QString& path, const TPrintLetterTasks& list, const TLetterSettings& s, QString* error)
    {
        QPdfWriter writer(path);
        writer.setResolution(300);
        SetLetterPaper(&writer, s);
        return PrintLetterPages(&writer, list, s, nullptr, {}, error);
    }

private slots:
    void splitPointOnGbkBytes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("bytePosition");
        QTest::addColumn<QString>("firstPart");
        QTest::newRow("seven single bytes") << "abcdefg" << 3 << "ab";
        QTest::newRow("six double bytes") << "一二三四五六" << 7 << "一二三";
        QTest::newRow("five double bytes") << "一二三四五" << 7 << "一二三";
        QTest::newRow("middle on a lead byte") << "ab中文" << 5 << "ab中";
        QTest::newRow("middle on a trail byte") << "中a文" << 3 << "中";
        QTest::newRow("mixed address") << "Room 5, 中关村" << 7 << "Room 5";
    }
    void splitPointOnGbkBytes()
    {
        QFETCH(QString, line);
        QFETCH(int, bytePosition);
        QFETCH(QString, firstPart);
        QCOMPARE(FindDbcsSplitPoint(line), bytePosition);
        QCOMPARE(line.left(DbcsSplitIndex(line)), firstPart);
    }

    void fittedSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        // Two characters in a wide, low box could grow far, but a name stops at 16 points.
        QTest::newRow("short name") << "张三" << QSize(400, 60) << 16 << true << QStringList{"张三"} << 16 << 16;
        // A one-line address in a narrow, tall box is cut once in its middle; both lines keep one size.
        QTest::newRow("address cut in two") << "北京市海淀区中关村大街27号" << QSize(130, 60) << 12 << true
                                            << QStringList{"北京市海淀区中", "关村大街27号"} << 8 << 12;
        // English lines are never cut: the size shrinks until the line fits the width.
        QTest::newRow("english not cut") << "No. 27 Zhongguancun Street, Haidian" << QSize(130, 60) << 12 << false
                                         << QStringList{"No. 27 Zhongguancun Street, Haidian"} << 4 << 7;
        // Line breaks in the text stay; only the widest line is cut.
        QTest::newRow("two given lines") << "销售部\n华东区" << QSize(300, 100) << 12 << true
                                         << QStringList{"销售部", "华东区"} << 12 << 12;
        // A box too small for any text keeps 1 point (and the drawing is clipped).
        QTest::newRow("tiny box") << "上海" << QSize(3, 3) << 12 << true << QStringList{"上海"} << 1 << 1;
    }
    void fittedSize()
    {
        QFETCH(QString, text);
        QFETCH(QSize, box);
        QFETCH(int, maximum);
        QFETCH(bool, split);
        QFETCH(QStringList, lines);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        const QImage device = screenImage();
        const TFittedText fit = FitText(LetterFont(split ? 0 : 1), &device, maximum, split, box, text);
        QCOMPARE(fit.lines, lines);
        QVERIFY2(fit.pointSize >= lowest && fit.pointSize <= highest, qPrintable(QString::number(fit.pointSize)));
        // What was chosen fits: every line is narrower than the box, and all lines are lower.
        if (fit.pointSize > 1) {
            QFont font = LetterFont(split ? 0 : 1);
            font.setPointSize(fit.pointSize);
            const QFontMetrics m(font, const_cast<QImage*>(&device));
            for (const QString& line : fit.lines)
                QVERIFY(m.horizontalAdvance(line) < box.width());
            QVERIFY(m.height() * fit.lines.size() < box.height());
        }
    }

    void blankTextDrawsNothing()
    {
        QImage image = screenImage(QSize(200, 100));
        const QImage blank = image.copy();
        {
            QPainter painter(&image);
            painter.setFont(LetterFont(0));
            FitTextInRect(&painter, 12, 0, 0, true, QRect(0, 0, 200, 100), QStringLiteral("   "));
        }
        QCOMPARE(image, blank);
        QPainter painter(&image);
        painter.setFont(LetterFont(0));
        FitTextInRect(&painter, 12, 0, 0, true, QRect(0, 0, 200, 100), QStringLiteral("李四"));
        painter.end();
        QVERIFY(image != blank);
    }

    void labelSheetLayout()
    {
        // An A4 sheet of 2 x 6 labels: twelve cells, each a sixth of the page high.
        const TLetterSettings s = standardSettings(2, 6, 21, 29.7);
        const QSize page(2480, 3508);
        const QList<TLetterPlacement> first = LayoutLetterPage(s, 13, 0, page);
        QCOMPARE(first.size(), 12);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(first.at(i).task, i);
            QCOMPARE(first.at(i).cell, QRect((i % 2) * 1240, int((i / 2) * (3508.0 / 6)), 1240, 584));
        }
        // The item boxes scale with the cell: the name box of the standard style.
        QCOMPARE(first.at(0).items[4], QRect(int(80 * 1240.0 / 440), int(116 * (3508.0 / 6) / 220),
                                             int(240 * 1240.0 / 440), int(34 * (3508.0 / 6) / 220)));
        QCOMPARE(LetterPageCount(s, 13), 2);
        const QList<TLetterPlacement> second = LayoutLetterPage(s, 13, 12, page);
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.at(0).task, 12);
        QCOMPARE(second.at(0).cell.topLeft(), QPoint(0, 0));
        // Settings that never should reach the layout lay out nothing.
        TLetterSettings none = s;
        none.XCountPerPage = 0;
        QVERIFY(LayoutLetterPage(none, 13, 0, page).isEmpty());
        QCOMPARE(LetterPageCount(none, 13), 0);
    }

    void paperTables()
    {
        const int large32 = int(PaperTypeNames(1).indexOf(QStringLiteral("大 32 开（14×20.3厘米）")));
        QCOMPARE(large32, 4);
        QCOMPARE(PaperWidthCm(1, large32), 14.0);
        QCOMPARE(PaperHeightCm(1, large32), 20.3);
        QCOMPARE(PaperWidthCm(1, 6), 1.0);
        QCOMPARE(PaperHeightCm(2, 0), 1.0);
        QCOMPARE(PaperTypeObject(0, 5), CustomPaperObject);
        QCOMPARE(PaperTypeNames(0).first(), QStringLiteral("信封一"));
        // At 10 % an A4 page is 79 pixels wide on a 96 dpi screen.
        QCOMPARE(LetterPagePixels(standardSettings(1, 1, 21, 29.7), 96, 10).width(), 79);
    }

    void boxFormat()
    {
        TLetterBox box;
        QVERIFY(ParseLetterBox(QStringLiteral(" 0020003000500060 "), &box));
        QCOMPARE(box, (TLetterBox{20, 30, 50, 60}));
        QCOMPARE(FormatLetterBox(box), QStringLiteral("0020003000500060"));
        for (const char* bad : {"", "002000300050006", "00200030005000600", "0020003000500O60", "-020003000500060"})
            QVERIFY2(!ParseLetterBox(QLatin1String(bad), &box), bad);
    }

    void settingsThatCannotPrint_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("no labels across") << "UPDATE PrintLetterSettings SET XCountPerPage = 0" << "每页的信封数必须至少为 1 × 1";
        QTest::newRow("no paper") << "UPDATE PrintLetterSettings SET PageHeight = 0" << "纸张的宽度和高度必须大于 0";
        QTest::newRow("style gone") << "UPDATE PrintLetterSettings SET Style = 77" << "没有找到信封打印设置选用的信封样式";
        QTest::newRow("box not 16 digits") << "UPDATE PrintLetterStyle SET ReceiverAddress = '12345'" << "“收件人地址”的位置不是 16 位数字";
        QTest::newRow("style without size") << "UPDATE PrintLetterStyle SET WholeWidth = 0" << "宽度和高度必须是大于 0 的整数";
        QTest::newRow("row gone") << "DELETE FROM PrintLetterSettings" << "没有找到信封打印设置";
    }
    void settingsThatCannotPrint()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        std::unique_ptr<TestProgramFolder> folder;
        std::unique_ptr<TdmeDatabase> db;
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(folder, db, &why), qPrintable(why));
        TLetterSettings s;
        QString error;
        QVERIFY2(LoadPrintLetterSettings(&db->ADOConnection1, &s, &error), qPrintable(error));
        QCOMPARE(s.WholeWidth, 440);
        QCOMPARE(s.ItemRects[1], (TLetterBox{40, 48, 360, 84}));
        QCOMPARE(s.ItemFlags, quint16(0x3FF | LetterReceiverMark));
        QVERIFY(db->ADOConnection1.executeScript(change));
        QVERIFY(!LoadPrintLetterSettings(&db->ADOConnection1, &s, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void labelSheetPrintedToPdf()
    {
        const TLetterSettings s = standardSettings(2, 6, 21, 29.7);
        const QString pdf = m_dir.filePath(QStringLiteral("labels.pdf"));
        QString error;
        QCOMPARE(printPdf(pdf, tasks(13), s, &error), 13);
        QVERIFY(error.isEmpty());
        QCOMPARE(PdfWords::pageCount(pdf), 2);
        const QList<PdfWords::Word> words = PdfWords::read(pdf);
        QCOMPARE(countWords(words, QStringLiteral("（收）")), 13);
        // Row-major order: name i in column i % 2 and row i / 2 of its page, inside its cell.
        const double cellWidth = 595.0 / 2;
        const double cellHeight = 842.0 / 6;
        for (int i = 0; i < 13; ++i) {
            const QString name = QStringLiteral("联系人%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            auto it = std::find_if(words.begin(), words.end(), [&name](const PdfWords::Word& w) { return w.text == name; });
            QVERIFY2(it != words.end(), qPrintable(name));
            const int onPage = i % 12;
            QCOMPARE(it->page, i / 12 + 1);
            const QPointF centre = it->box.center();
            QCOMPARE(int(centre.x() / cellWidth), onPage % 2);
            QCOMPARE(int(centre.y() / cellHeight), onPage / 2);
            // The name stands in the middle band of its cell, the address above it.
            auto address = std::find_if(words.begin(), words.end(), [i](const PdfWords::Word& w) {
                return w.text == QStringLiteral("上海市第%1大街").arg(i + 1);
            });
            QVERIFY(address != words.end());
            QVERIFY(address->box.bottom() <= it->box.top() + 1);
            QCOMPARE(countWords(words, QStringLiteral("王发信")), 13);
        }
    }

    void receiverOnlyAndEnglish()
    {
        // Only the receiver's items: the sender's texts stay off the envelope though they are set.
        TLetterSettings s = standardSettings(1, 1, 22, 11);
        s.ItemFlags = 0x1F | LetterReceiverMark;
        const QString chinese = m_dir.filePath(QStringLiteral("receiver.pdf"));
        QString error;
        QCOMPARE(printPdf(chinese, tasks(1), s, &error), 1);
        QList<PdfWords::Word> words = PdfWords::read(chinese);
        QCOMPARE(countWords(words, QStringLiteral("联系人01")), 1);
        QCOMPARE(countWords(words, QStringLiteral("（收）")), 1);
        QCOMPARE(countWords(words, QStringLiteral("王发信")), 0);
        QCOMPARE(countWords(words, QStringLiteral("北京市海淀区清华园")), 0);

        // English: the English sender texts, never "（收）", never a cut line.
        s.ItemFlags = 0x3FF | LetterReceiverMark;
        s.LetterLanguage = 1;
        const QString english = m_dir.filePath(QStringLiteral("english.pdf"));
        QCOMPARE(printPdf(english, tasks(1), s, &error), 1);
        words = PdfWords::read(english);
        QCOMPARE(countWords(words, QStringLiteral("（收）")), 0);
        QCOMPARE(countWords(words, QStringLiteral("Tsinghua")), 1);
        QCOMPARE(countWords(words, QStringLiteral("王发信")), 0);
    }

    // Chinese envelopes are written in the Kai face (楷体_GB2312 on the old system), English ones
    // in Times New Roman's metric twin, Liberation Serif: both are installed with the program, so
    // no envelope falls back to another face, on screen or in print.
    void envelopeFaces_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("embedded");
        QTest::newRow("Chinese: Kai") << 0 << "AR PL UKai CN" << "UKai";
        QTest::newRow("English: Liberation Serif") << 1 << "Liberation Serif" << "LiberationSerif";
    }
    void envelopeFaces()
    {
        QFETCH(int, language);
        QFETCH(QString, family);
        QFETCH(QString, embedded);
        QCOMPARE(QFontInfo(LetterFont(language)).family(), family);

        TLetterSettings s = standardSettings(1, 1, 22, 11);
        s.LetterLanguage = language;
        const QString pdf = m_dir.filePath(QStringLiteral("faces%1.pdf").arg(language));
        QString error;
        QCOMPARE(printPdf(pdf, tasks(1), s, &error), 1);
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {pdf});
        QVERIFY(fonts.waitForFinished(30000));
        const QString listed = QString::fromUtf8(fonts.readAllStandardOutput());
        QVERIFY2(listed.contains(embedded), qPrintable(listed));
    }

    void deviceThatCannotStart()
    {
        const TLetterSettings s = standardSettings(2, 6, 21, 29.7);
        QString error;
        QCOMPARE(printPdf(m_dir.filePath(QStringLiteral("no/such/folder/x.pdf")), tasks(3), s, &error), -1);
        QVERIFY(error.contains(QStringLiteral("没有打印任何信封")));
    }

    void stopEndsAfterThePageDrawn()
    {
        const TLetterSettings s = standardSettings(2, 6, 21, 29.7);
        const QString pdf = m_dir.filePath(QStringLiteral("stopped.pdf"));
        QPdfWriter writer(pdf);
        SetLetterPaper(&writer, s);
        std::atomic<bool> stop{false};
        QList<int> pages;
        QString error;
        const int printed = PrintLetterPages(&writer, tasks(30), s, &stop,
                                             [&](int first, int count) {
                                                 pages << first << count;
                                                 stop = true; // asked while the first page is drawn
                                             },
                                             &error);
        QCOMPARE(printed, 12);
        QCOMPARE(pages, (QList<int>{0, 12}));
        QCOMPARE(PdfWords::pageCount(pdf), 1);
    }
};

KELVRAY_TEST_MAIN(TestLetterRenderer)
#include "tst_LetterRenderer.moc"
