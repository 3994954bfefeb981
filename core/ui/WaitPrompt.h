#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QEventLoop;
class QLabel;

// The please-wait box: shown without waiting while a long task runs, above every window (raised
// as it is shown, also where no window manager keeps it on top) and centred on its owner (the
// active window when it has none). Callers set its caption and labels,
// repaint it and hide it when the task ends.
//
// A task that runs on the user-interface thread keeps the event loop from running, and a window
// the window system has not exposed yet paints nothing, however often it is repainted. Such a
// task shows the box with ShowWhileBusy() and paints it with PaintNow() at each step, or with
// SetSubCaptionSoon() for a text that changes with every row.
class TfrmPrompt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrompt(QWidget* owner = nullptr);

    QLabel* lblCaption;
    QLabel* lblSubCaption;

    // How often SetSubCaptionSoon() paints at most.
    static constexpr int PaintIntervalMs = 200;

    // Shows the box and lets the window system expose and paint it before the task goes on
    // (waiting a short while at most); the user's input meanwhile waits for the task's end.
    void ShowWhileBusy();
    // Paints what changed in the box now, and lets the window system's other events through
    // (exposed windows, moves), the user's input and sockets excepted.
    void PaintNow();
    // Shows the text in lblSubCaption at the next paint, which is now when the last one is
    // PaintIntervalMs old: painting every row would cost a long task more than its rows.
    void SetSubCaptionSoon(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QElapsedTimer m_sincePaint;
    QString m_subCaption;
    bool m_subCaptionDue = false;
    QEventLoop* m_waitingForPaint = nullptr;
};

// The one please-wait box of the program, made on first use.
TfrmPrompt* frmPrompt();
