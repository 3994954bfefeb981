#pragma once

#include "PrintLetterStyle.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class TListView;
class TPrintLetterThread;

// "打印信封 ......": the progress of a print job. One window is kept from the first print command on
// and shows one job at a time; it owns the job's tasks and starts the worker that draws them.
// Cancel asks the worker to stop and closes the window; when the worker has ended, the user is
// told how many envelopes were printed. Esc does what that button does. It is not modal, and it
// keeps answering while the modal printing window or its preview waits for the user (see
// FollowPrintingWindow).
class TfrmPrintLetterStatus : public QDialog {
    Q_OBJECT
public:
    ~TfrmPrintLetterStatus() override;

    // Hands a job to the kept window (made on first use) and starts it. A job still running is not
    // disturbed: the user is told and false is answered.
    static bool PrintTasks(const TPrintLetterTasks& tasks, QWidget* owner);
    // The kept window, if any.
    static TfrmPrintLetterStatus* Current();

    bool IsRunning() const;
    int CurrentRow() const { return m_currentRow; }

protected:
    bool event(QEvent* event) override;
    // Esc: the window's one button, 取消 during a job and 关闭 after it.
    void reject() override;

private:
    explicit TfrmPrintLetterStatus(QWidget* owner);
    void StartJob(const TPrintLetterTasks& tasks);
    void PrintLetterThreadProgress();
    void PrintLetterThreadDone(int printed, const QString& error);
    void bbnCancelClick();
    void BitBtn2Click();
    void closeEvent(QCloseEvent* event) override;
    void setRowState(int row, const QString& state);
    void waitForWorker();
    void FollowPrintingWindow();

    TPrintLetterTasks m_tasks;
    TPrintLetterThread* m_worker = nullptr;
    int m_currentRow = 0;
    bool m_cancelled = false;
    QMetaObject::Connection m_followedHidden;

    QLabel* lblPrompt = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* bbnCancel = nullptr;
    QPushButton* BitBtn2 = nullptr;
    TListView* lvwStatus = nullptr;
};
