#pragma once

#include <QDialog>
#include <QStringList>

#include "ImportFile.h"
#include "ImportRun.h"
#include "WindowInterfaces.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The import wizard: a delimited text file, its preview, the target field of each source field,
// and the run that inserts one customer, contact person, contract or product per line, asking what
// to do with names already there and writing a log in the Import folder.
class TfrmImport : public QDialog, public ITransferDialog {
    Q_OBJECT
public:
    explicit TfrmImport(QWidget* parent = nullptr);

    void SetTransferKind(int kind) override { ImportKind = kind; }

    int ImportKind = ikCustomer;

    QTabWidget* PageControl1;
    QLabel* sttSource;
    QPushButton* bbnPreview;
    QCheckBox* cbxTab;
    QCheckBox* cbxBlank;
    QCheckBox* cbxSemicolon;
    QCheckBox* cbxComma;
    QCheckBox* cbxOther;
    QLineEdit* edtOther;
    QCheckBox* cbxUseRef;
    QComboBox* cbxRef;
    QCheckBox* cbxHaveCaptionLine;
    QTableWidget* sgdPreview;
    QTreeWidget* lvwSourceFields;
    QComboBox* cbxDestFields;
    QPushButton* bbnStart;
    QWidget* pnlResult;
    QLabel* lblPrompt;
    QProgressBar* pgbImport;
    QPlainTextEdit* mmoLog;
    QPushButton* btnPre;
    QPushButton* btnNext;
    QPushButton* btnCancel;

    // The split of one line with the options on screen.
    QStringList SplitWithOptions(const QString& line) const;
    // The log written by the last run; empty when none was written.
    QString lastLogFile() const { return m_logFile; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Navigation { Locked, Forward, Backward };

    void FormShow();
    void btnNextClick();
    void btnPreClick();
    bool checkPage(int page);
    // Why the wizard cannot go on from its first page: no file chosen, or the chosen file gives no field.
    QString SourceMissingText() const;
    void PageControl1Change();
    void bbnPreviewClick();
    void optionChanged();
    void cbxOtherClick();
    void edtOtherChange();
    void PreviewSourceFile();
    void FillDestinationFields();
    void FillSourceFields(const QStringList& fields);
    bool CheckDestinationField(QTreeWidgetItem* item, const QString& caption);
    void lvwSourceFieldsSelectItem(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void commitTarget(QTreeWidgetItem* item);
    void bbnStartClick();
    bool RunImport(TImportFileLines& file, int count);
    void addLog(const QString& line);
    void showLog();
    void saveLog();
    QStringList targets() const;
    int delimiterBits() const;

    QStringList m_previewLines;
    QString m_sourceProblem; // why the chosen file cannot be previewed (empty when it can)
    QString m_file;
    bool m_sourceChosen = false;
    Navigation m_navigation = Navigation::Locked;
    int m_fieldCount = 0;
    int m_mappedCount = 0;
    QString m_failure;
    QString m_logFile;
    QStringList m_log;
    qsizetype m_logShown = 0; // lines of m_log that mmoLog shows
    QTreeWidgetItem* m_editedItem = nullptr;
    bool m_running = false;
};
