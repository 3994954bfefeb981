#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

class QLabel;

// The conversion window "正在转换文件.....": turns one document into one fax image file (G3 TIFF,
// one page per directory) in three stages that it shows as they run: the word processor writes the
// document as PDF (plain text is laid out directly instead), the PDF pages are rendered at fax
// resolution, and the pages are written as the fax file. The fax sending window makes one for each
// attachment, gives it the source, the target and the folder for its intermediate files, and runs
// ConvertDocumentToFax.
class TfrmTransferFileFormat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransferFileFormat(QWidget* owner = nullptr);

    QString Source;
    QString Target;
    QString WorkFolder; // intermediate files; removed by whoever made it

    // True only when all stages succeed; after a failure LastError() says why. A missing word
    // processor is also told to the user.
    bool ConvertDocumentToFax();
    QString LastError() const { return m_error; }

    // The stages.
    bool ConvertDocumentToPdf(const QString& source, QString* pdfPath);
    bool RenderPdfPages(const QString& pdfPath, QList<QImage>* pages);
    bool ConvertPagesToFax(QList<QImage> pages, const QString& target);

    QLabel* lblFrom;
    QLabel* lblTo;

private:
    void showStage(const QString& from, const QString& to);

    QString m_error;
};
