#pragma once

#include "PrintLetterStyle.h"

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TListView;

// "信封样式": one envelope style edited on screen, one style unit a pixel. The opener hands in a copy
// (SetStyle), shows the editor modally and takes Style() back only after OK, which has saved the row
// (a new style, StyleId -1, gets its key).
class TfrmPrintLetterStyleEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintLetterStyleEditor(QWidget* parent = nullptr);

    void SetStyle(const TPrintLetterItemRect& style);
    const TPrintLetterItemRect& Style() const { return m_style; }

private:
    void ListView1SelectItem();
    void ListView1Check(int row, bool checked);
    void PositionChange(int column, const QString& text);
    void SizeChange(bool horizontal, const QString& text);
    void btnOkClick();
    void placeBox(int row);
    int cell(int row, int column) const;

    TPrintLetterItemRect m_style;
    QScrollArea* ScrollBox1 = nullptr;
    QFrame* pnlDrawArea = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtWidth = nullptr;
    QLineEdit* edtHeight = nullptr;
    TListView* ListView1 = nullptr;
    std::array<QLineEdit*, 4> m_positionEdits{}; // edtLeft, edtTop, edtRectWidth, edtRectHeight
    std::array<QLabel*, LetterItemCount> m_boxes{};
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_filling = false;
};
