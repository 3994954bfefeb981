#include "Print.h"

#include "Common.h"
#include "FormPrinter.h"
#include "RecordSummary.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QFont summaryFont()
{
    QFont font;
    // "宋体" where it is installed, else a Chinese font whose Latin letters and blanks are half a
    // Chinese character wide as in 宋体, so the padded labels line up.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei Mono"),
                      QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    return font;
}
} // namespace

TfrmPrint::TfrmPrint(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("打印"));
    setModal(false);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    tbnPrint = new QToolButton(toolBar);
    tbnPrint->setObjectName(QStringLiteral("tbnPrint"));
    tbnPrint->setText(QStringLiteral("打印"));
    tbnClose = new QToolButton(toolBar);
    tbnClose->setObjectName(QStringLiteral("tbnClose"));
    tbnClose->setText(QStringLiteral("  关闭  "));
    toolBar->addWidget(tbnPrint);
    toolBar->addWidget(tbnClose);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setFont(summaryFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(toolBar);
    layout->addWidget(RichEdit1);
    resize(520, 460);

    connect(tbnPrint, &QToolButton::clicked, this, &TfrmPrint::PrintSummary);
    connect(tbnClose, &QToolButton::clicked, this, &QWidget::hide);
}

TfrmPrint::~TfrmPrint()
{
    delete m_printer;
}

void TfrmPrint::BuildSummary()
{
    QString text;
    if (!BuildRecordSummary(SummaryKind, RecordId, &text))
        return;
    RichEdit1->setPlainText(text);
    m_shownId = RecordId;
    m_shownKind = SummaryKind;
}

void TfrmPrint::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        BuildSummary();
    QDialog::showEvent(event);
}

void TfrmPrint::setVisible(bool visible)
{
    const bool wasVisible = isVisible();
    QDialog::setVisible(visible);
    if (!visible || !wasVisible)
        return;
    // Shown again while open: another record replaces the text; the same one keeps the user's edits.
    if (RecordId != m_shownId || SummaryKind != m_shownKind)
        BuildSummary();
    raise();
    activateWindow();
}

bool TfrmPrint::PrintSummary()
{
    m_printer->setDocName(SummaryJobName(m_shownKind));

    // The text box's font is in screen pixels; the printer gets the same size in points, so the
    // page shows the text as large as the screen does.
    QFont font = RichEdit1->font();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / RichEdit1->logicalDpiY());
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(RichEdit1->toPlainText());
    document.setDocumentMargin(0);

    QPainter painter;
    if (!painter.begin(m_printer)) {
        ShowInfoMessage(PrinterCannotStartText());
        return false;
    }
    document.documentLayout()->setPaintDevice(m_printer);
    const QRectF page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    const QSizeF pageSize(page.width(), page.height());
    document.setPageSize(pageSize);
    const int pages = std::max(1, document.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            m_printer->newPage();
        painter.save();
        const QRectF visible(0, i * pageSize.height(), pageSize.width(), pageSize.height());
        painter.translate(0, -visible.top());
        painter.setClipRect(visible);
        QAbstractTextDocumentLayout::PaintContext context;
        // A line moved down to the next page starts exactly at this page's end: leave it out here
        // rather than put invisible text on the page.
        context.clip = visible.adjusted(0, 0, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return true;
}
