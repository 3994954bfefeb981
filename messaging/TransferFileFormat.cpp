/*
 * Runs one document-to-fax conversion inside a small progress dialog. ConvertDocumentToFax chooses
 * the path by the kind of source: plain text is read and laid out straight into page images, and
 * anything else is first converted to PDF under WorkFolder and then rendered. In both cases every
 * page then gets a caption, and the list is written to Target. Each stage leaves its failure
 * reason in m_error, which is cleared at the start of every run. Between stages, showStage
 * refreshes the two labels so the window stays current while the work blocks the event loop.
 */
#include "TransferFileFormat.h"

#include "DocumentConverter.h"
#include "FaxImage.h"
#include "Prompt.h"
#include "TextFiles.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

TfrmTransferFileFormat::TfrmTransferFileFormat(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTransferFileFormat"));
    setWindowTitle(QStringLiteral("正在转换文件....."));
    lblFrom = new QLabel(this);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblTo = new QLabel(this);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("正在转换文件，从"), this), 0, 0);
    grid->addWidget(lblFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到"), this), 1, 0);
    grid->addWidget(lblTo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("请稍候......"), this), 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    resize(480, 120);
}

void TfrmTransferFileFormat::showStage(const QString& from, const QString& to)
{
    lblFrom->setText(from);
    lblTo->setText(to);
    // repaint() draws the labels at once, and processEvents lets pending paint work run while
    // clicks and keys are held back, so the user cannot act on the dialog mid-conversion.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfrmTransferFileFormat::ConvertDocumentToFax()
{
    m_error.clear();
    setWindowTitle(QStringLiteral("正在转换文件 -- 从 “") + Source + QStringLiteral("”到“") + Target + QStringLiteral("”！"));
    QList<QImage> pages;
    if (DocumentConverter::isPlainText(Source)) {
        showStage(Source, Target);
        QString text;
        if (!TextFiles::readText(Source, &text)) {
            m_error = QStringLiteral("无法读取文件“%1”。").arg(Source);
            return false;
        }
        pages = FaxImage::layoutText(text);
    } else {
        QString pdf;
        // The PDF's path is not known until the converter has run, so the target label stays empty
        // for this stage.
        showStage(Source, QString());
        if (!ConvertDocumentToPdf(Source, &pdf))
            return false;
        showStage(pdf, Target);
        if (!RenderPdfPages(pdf, &pages))
            return false;
    }
    // Both labels return to the source and target for the last stage, which writes the fax file.
    showStage(Source, Target);
    return ConvertPagesToFax(pages, Target);
}

bool TfrmTransferFileFormat::ConvertDocumentToPdf(const QString& source, QString* pdfPath)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty()) {
        m_error = QStringLiteral("没有要转换的文件。");
        return false;
    }
    const auto result = DocumentConverter::convertToPdf(trimmed, WorkFolder, pdfPath, &m_error);
    // Only a Missing result is shown to the user here; any other failure leaves its reason in
    // m_error alone.
    if (result == DocumentConverter::Result::Missing)
        Prompt::information(m_error, this);
    return result == DocumentConverter::Result::Ok;
}

bool TfrmTransferFileFormat::RenderPdfPages(const QString& pdfPath, QList<QImage>* pages)
{
    *pages = FaxImage::renderPdf(pdfPath, &m_error);
    // An empty page list counts as failure, whatever renderPdf put in m_error.
    return !pages->isEmpty();
}

bool TfrmTransferFileFormat::ConvertPagesToFax(QList<QImage> pages, const QString& target)
{
    // Pages are numbered from 1 and each caption gets its number and the total, so three pages are
    // captioned 1/3, 2/3 and 3/3.
    for (int i = 0; i < pages.size(); ++i)
        FaxImage::drawPageCaption(pages[i], i + 1, int(pages.size()));
    return FaxImage::writeTiff(target, pages, &m_error);
}
