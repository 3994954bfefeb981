#pragma once

#include "WindowInterfaces.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TListView;

// The export wizard: chosen fields of chosen records of one kind into a tab-separated text file,
// with a log of every run in "Export/". Pages: source records, field choice, target file, the run.
// The opener sets the kind and the records (SetTransferKind, SetSourceIds) and shows it modally;
// it answers Accepted after a successful run.
class TfrmExport : public QDialog, public ITransferDialog {
    Q_OBJECT
public:
    explicit TfrmExport(QWidget* parent = nullptr);

    // 0 customers, 1 contact persons, 2 projects, 3 contracts, 4 actions, 5 products.
    int ExportKind = 0;
    QStringList SourceIds;

    void SetTransferKind(int kind) override { ExportKind = kind; }
    void SetSourceIds(const QStringList& ids) override { SourceIds = ids; }

    // The records a run would write, as the checked rows of the source list in row order.
    QList<int> CheckedKeys() const;
    // Closes the wizard, except while a run lasts.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Navigation { Locked, Forward, Backward };

    void FormShow();
    void SetupSourceColumns();
    void LoadSourceRecords();
    void LoadFieldCatalogue();
    bool CheckPage(int page);
    void ShowPage(int page);
    void PageControl1Change(int page);
    void btnNextClick();
    void btnPreClick();
    void tbnAddSourceClick();
    void tbnDeleteSourceClick();
    void MoveFields(TListView* from, TListView* to, bool all);
    void MoveSelectedField(int step);
    void UpdateFieldButtons();
    void bbnPreviewClick();
    void bbnStartClick();
    bool WriteExportFile();
    void AddLog(const QStringList& lines);

    QTabWidget* PageControl1;
    TListView* lvwSource;
    QToolButton* tbnAddSource;
    QToolButton* tbnDeleteSource;
    TListView* lvwAllFields;
    TListView* lvwSelectedFields;
    QPushButton* btnLeft;
    QPushButton* btnLeftAll;
    QPushButton* btnRight;
    QPushButton* btnRightAll;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QLabel* sttDest;
    QPushButton* bbnPreview;
    QPushButton* bbnStart;
    QWidget* pnlResult;
    QLabel* lblPrompt;
    QProgressBar* ProgressBar1;
    QPlainTextEdit* mmoLog;
    QPushButton* btnPre;
    QPushButton* btnNext;
    QPushButton* btnCancel;

    Navigation m_navigation = Navigation::Locked;
    int m_page = 0;          // the page shown, for refusing a change of page
    bool m_changingPage = false;
    bool m_running = false;
    int m_checkedCount = 0;
    QString m_failureReason;
    QStringList m_log;       // the lines of mmoLog, saved as the run's log
};
