#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QListWidget;

// An early sketch of placing the envelope's texts by hand: five labels dragged with the mouse, a
// check list that shows or hides them and a font per label (double-click). Nothing is kept; the
// envelope styles are edited in the options dialog.
class TfrmSetLatterFace : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetLatterFace(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLabel*, 5> m_labels{};
    QListWidget* CheckListBox1 = nullptr;
    QPoint m_dragOffset;
};
