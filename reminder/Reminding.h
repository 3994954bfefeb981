#pragma once

#include <QWidget>

class QPlainTextEdit;
class QToolBar;
class QToolButton;

// The reminder window: one per reminded action, always on top, freed when its user closes it.
class TfrmReminding : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReminding(QWidget* owner = nullptr);

    void setReminderText(const QString& text);
    QString reminderText() const;

    // Where every reminder window stands: the lower right corner of the screen, above the tray.
    static QPoint screenPosition();

    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QPlainTextEdit* mmoReminding = nullptr;
};
