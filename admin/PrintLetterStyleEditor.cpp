/*
 * Edits one envelope print style on screen. A white panel sized to the style's whole width and
 * height stands for the envelope, and each of the LetterItemCount items is a sky-blue label placed
 * on it. The list view holds the working rectangles as left, top, width and height: SetStyle fills
 * it, the position fields, size fields and check boxes write into it, and placeBox moves each
 * label from the list's numbers. m_filling marks fills made by the code, so the textChanged
 * handlers do not treat them as user edits. OK turns the list back into left, top, right and
 * bottom, checks the four-digit limit, saves through dmeDatabase and accepts only when the save
 * succeeds.
 */
#include "PrintLetterStyleEditor.h"

#include "ListView.h"
#include "Prompt.h"
#include "UpDown.h"
#include "dmeDatabase.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int LargestUnit = 9999; // four digits of the style format

// Digits only, but the validator also takes an empty text, so every reader of these edits still
// has to handle a failed conversion.
QLineEdit* numberEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(70);
    return e;
}

// Puts the edit and a TUpDown bound to it in one borderless row widget, so a form or grid can take
// the pair as a single field; the bounds and step go to TUpDown as given.
QWidget* withUpDown(QLineEdit* edit, int minimum, int maximum, int increment, const char* name)
{
    auto* field = new QWidget;
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(edit);
    auto* upDown = new TUpDown(edit, minimum, maximum, increment, field);
    upDown->setObjectName(QLatin1String(name));
    row->addWidget(upDown);
    row->addStretch();
    return field;
}

} // namespace

TfrmPrintLetterStyleEditor::TfrmPrintLetterStyleEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintLetterStyleEditor"));
    setWindowTitle(QStringLiteral("信封样式"));
    setWindowState(windowState() | Qt::WindowMaximized);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // The envelope: white paper with a black outline on the grey of the scroll box. Its roles are
    // set here, or it would take the scroll box's dark background and a light frame and text.
    pnlDrawArea = new QFrame;
    pnlDrawArea->setObjectName(QStringLiteral("pnlDrawArea"));
    pnlDrawArea->setFrameStyle(QFrame::Box | QFrame::Plain);
    pnlDrawArea->setLineWidth(1);
    pnlDrawArea->setAutoFillBackground(true);
    pnlDrawArea->setBackgroundRole(QPalette::Window);
    pnlDrawArea->setForegroundRole(QPalette::WindowText);
    QPalette paper = pnlDrawArea->palette();
    paper.setColor(QPalette::Window, Qt::white);
    paper.setColor(QPalette::WindowText, Qt::black);
    pnlDrawArea->setPalette(paper);
    ScrollBox1->setWidget(pnlDrawArea);
    // Each item's box: sky blue (red 166, green 202, blue 240), framed and captioned in black.
    QPalette sky = paper;
    sky.setColor(QPalette::Window, QColor(166, 202, 240));
    // Each label is a child of the panel, so its geometry is in panel pixels. Index i in m_boxes
    // is item i, and it is also list row i, because SetStyle adds the rows in item order.
    for (int i = 0; i < LetterItemCount; ++i) {
        auto* box = new QLabel(LetterItemCaption(i), pnlDrawArea);
        box->setObjectName(QStringLiteral("pnlItem%1").arg(i + 1));
        box->setAlignment(Qt::AlignCenter);
        box->setFrameStyle(QFrame::Box | QFrame::Plain);
        box->setAutoFillBackground(true);
        box->setBackgroundRole(QPalette::Window);
        box->setForegroundRole(QPalette::WindowText);
        box->setPalette(sky);
        m_boxes[i] = box;
    }

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtWidth = numberEdit(this, "edtWidth");
    edtHeight = numberEdit(this, "edtHeight");
    ListView1 = new TListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setCheckboxes(true);
    ListView1->setSortOnHeaderClick(false);
    ListView1->addColumn(QStringLiteral("名称"), 90);
    // List column 0 is the caption and columns 1 to 4 hold left, top, width and height, which is
    // why cell() and the handlers add one to a position index.
    for (const char* caption : {"左边距", "顶边距", "宽度", "高度"})
        ListView1->addColumn(QString::fromUtf8(caption), 55);
    ListView1->setMinimumWidth(340);
    // The order matches list columns 1 to 4, so edit c writes column c + 1 (0 left, 1 top, 2
    // width, 3 height).
    const char* const positionNames[4] = {"edtLeft", "edtTop", "edtRectWidth", "edtRectHeight"};
    for (int c = 0; c < 4; ++c)
        m_positionEdits[c] = numberEdit(this, positionNames[c]);
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* nameForm = new QFormLayout;
    nameForm->addRow(QStringLiteral("样式名称"), edtName);
    auto* sizeGroup = new QGroupBox(QStringLiteral("打印规格"), this);
    auto* sizeForm = new QFormLayout(sizeGroup);
    // The whole size steps by 50 between 100 and 1024 through the arrows; typed digits are not
    // bounded here.
    sizeForm->addRow(QStringLiteral("宽度(&W)"), withUpDown(edtWidth, 100, 1024, 50, "UpDown1"));
    sizeForm->addRow(QStringLiteral("高度(&H)"), withUpDown(edtHeight, 100, 1024, 50, "UpDown2"));
    auto* positionGrid = new QGridLayout;
    const char* const positionCaptions[4] = {"左边距", "顶边距", "宽度", "高度"};
    const char* const upDownNames[4] = {"UpDown3", "UpDown4", "UpDown5", "UpDown6"};
    for (int c = 0; c < 4; ++c) {
        positionGrid->addWidget(new QLabel(QString::fromUtf8(positionCaptions[c]), this), c / 2, (c % 2) * 2);
        // Two fields per grid row: left and top go on row 0, width and height on row 1, each label
        // in column (c % 2) * 2 with its field just right of it.
        positionGrid->addWidget(withUpDown(m_positionEdits[c], 1, 1024, 1, upDownNames[c]), c / 2, (c % 2) * 2 + 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* side = new QVBoxLayout;
    side->addLayout(nameForm);
    side->addWidget(sizeGroup);
    side->addWidget(ListView1, 1);
    side->addLayout(positionGrid);
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ScrollBox1, 1);
    layout->addLayout(side);

    connect(ListView1, &TListView::itemSelectionChanged, this, &TfrmPrintLetterStyleEditor::ListView1SelectItem);
    connect(ListView1, &TListView::itemCheckChanged, this, &TfrmPrintLetterStyleEditor::ListView1Check);
    for (int c = 0; c < 4; ++c)
        connect(m_positionEdits[c], &QLineEdit::textChanged, this, [this, c](const QString& t) { PositionChange(c, t); });
    connect(edtWidth, &QLineEdit::textChanged, this, [this](const QString& t) { SizeChange(true, t); });
    connect(edtHeight, &QLineEdit::textChanged, this, [this](const QString& t) { SizeChange(false, t); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmPrintLetterStyleEditor::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The copy is kept so that OK carries over the fields this dialog does not edit, such as StyleId.
void TfrmPrintLetterStyleEditor::SetStyle(const TPrintLetterItemRect& style)
{
    m_style = style;
    // Set before the size edits are filled, so SizeChange returns at once instead of rescaling the
    // items from the panel's size.
    m_filling = true;
    edtName->setText(style.Name);
    // The panel takes the style's size before anything reads its width or height.
    pnlDrawArea->setFixedSize(style.WholeWidth, style.WholeHeight);
    edtWidth->setText(QString::number(style.WholeWidth));
    edtHeight->setText(QString::number(style.WholeHeight));
    ListView1->clear();
    for (int i = 0; i < LetterItemCount; ++i) {
        const TLetterBox& b = style.ItemRect[i];
        TListItem item;
        // Right and bottom are turned into sizes: left 20 and right 120 give a width of 100.
        item.texts = {LetterItemCaption(i), QString::number(b.left), QString::number(b.top),
                      QString::number(b.right - b.left), QString::number(b.bottom - b.top)};
        item.checked = style.ItemEnabled[i];
        const int row = ListView1->addItem(item);
        // Placing by the returned row depends on the rows being added in item order, so row equals
        // i.
        placeBox(row);
        m_boxes[i]->setVisible(style.ItemEnabled[i]);
    }
    m_filling = false;
    // Selects the first item and loads its numbers into the position fields.
    ListView1->selectItem(0);
    ListView1SelectItem();
}

int TfrmPrintLetterStyleEditor::cell(int row, int column) const
{
    // The column is a position index from 0 to 3 and is shifted past the caption column; text that
    // is not a number gives 0.
    return ListView1->itemText(row, column + 1).toInt();
}

void TfrmPrintLetterStyleEditor::placeBox(int row)
{
    // Geometry comes from the list, not from m_style, so a box follows every edit made before OK.
    m_boxes[row]->setGeometry(cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 3));
}

void TfrmPrintLetterStyleEditor::ListView1SelectItem()
{
    const int row = ListView1->selectedRow();
    // The fields can be edited only for a selected item that is checked. For an unchecked item
    // they are disabled and keep the text they had.
    const bool editable = row >= 0 && ListView1->isItemChecked(row);
    // Guards the setText calls below, so PositionChange does not write the shown numbers back into
    // the list.
    m_filling = true;
    for (int c = 0; c < 4; ++c) {
        m_positionEdits[c]->setEnabled(editable);
        if (editable)
            m_positionEdits[c]->setText(QString::number(cell(row, c)));
    }
    m_filling = false;
}

void TfrmPrintLetterStyleEditor::ListView1Check(int row, bool checked)
{
    if (row >= 0 && row < LetterItemCount)
        m_boxes[row]->setVisible(checked);
    ListView1SelectItem();
}

void TfrmPrintLetterStyleEditor::PositionChange(int column, const QString& text)
{
    const int row = ListView1->selectedRow();
    bool ok = false;
    const int value = text.toInt(&ok);
    // Skips fills, no selection, empty text and zero. While a field is cleared to type a new
    // number, the list keeps the old value until digits arrive.
    if (m_filling || row < 0 || !ok || value <= 0)
        return;
    // The number is written back in its plain form, so "007" is stored as 7.
    ListView1->setItemText(row, column + 1, QString::number(value));
    placeBox(row);
}

void TfrmPrintLetterStyleEditor::SizeChange(bool horizontal, const QString& text)
{
    bool ok = false;
    const int size = text.toInt(&ok);
    // A number of 9 or less is ignored. Typing "300" into a cleared field leaves "3" alone, but
    // "30" and then "300" each rescale, each from the size before it.
    if (m_filling || !ok || size <= 9)
        return;
    // The panel holds the last size that was applied. A zero size stops here before the division.
    const int current = horizontal ? pnlDrawArea->width() : pnlDrawArea->height();
    if (current <= 0)
        return;
    // From width 200 to 300 the factor is 1.5: a left of 40 becomes 60, and a width of 101 becomes
    // 151, since 151.5 is cut down.
    const double factor = double(size) / current;
    if (horizontal)
        pnlDrawArea->setFixedWidth(size);
    else
        pnlDrawArea->setFixedHeight(size);
    // Each change scales from the size before it, rounding down every time.
    const int position = horizontal ? 0 : 1;
    for (int row = 0; row < LetterItemCount; ++row) {
        ListView1->setItemText(row, position + 1, QString::number(int(std::trunc(cell(row, position) * factor))));
        ListView1->setItemText(row, position + 3, QString::number(int(std::trunc(cell(row, position + 2) * factor))));
        placeBox(row);
    }
    // The selected row's numbers changed, so the fields are reloaded from it.
    ListView1SelectItem();
}

void TfrmPrintLetterStyleEditor::btnOkClick()
{
    // Starting from m_style keeps StyleId and any field not edited here.
    TPrintLetterItemRect style = m_style;
    style.Name = edtName->text();
    // The size is read from the edits, not from the panel. An empty or non-numeric edit stops the
    // save with a message and takes the focus.
    for (QLineEdit* e : {edtWidth, edtHeight}) {
        bool ok = false;
        const int v = e->text().trimmed().toInt(&ok);
        if (!ok) {
            Prompt::information(QStringLiteral("“%1”不是有效的整数！").arg(e->text()), this);
            e->setFocus();
            return;
        }
        (e == edtWidth ? style.WholeWidth : style.WholeHeight) = v;
    }
    if (style.WholeWidth <= 0 || style.WholeHeight <= 0) {
        Prompt::information(QStringLiteral("信封的宽度和高度必须大于 0！"), this);
        return;
    }
    for (int row = 0; row < LetterItemCount; ++row) {
        style.ItemEnabled[row] = ListView1->isItemChecked(row);
        TLetterBox& b = style.ItemRect[row];
        // Sizes go back to edges: left 20 with width 100 gives right 120.
        b = {cell(row, 0), cell(row, 1), cell(row, 0) + cell(row, 2), cell(row, 1) + cell(row, 3)};
        // The style format keeps four digits per number.
        if (b.right > LargestUnit || b.bottom > LargestUnit || style.WholeWidth > LargestUnit
            || style.WholeHeight > LargestUnit) {
            Prompt::information(QStringLiteral("“%1”的位置超出了范围：边距与宽度、高度之和不能大于 %2！")
                                    .arg(LetterItemCaption(row))
                                    .arg(LargestUnit),
                                this);
            return;
        }
    }
    // The key goes in by reference so the save can set it, and the style takes it back only after
    // the save succeeds.
    QStringList values = PrintLetterStyleValues(style);
    int key = style.StyleId;
    if (!dmeDatabase || !dmeDatabase->SavePrintLetterStyle(key, values))
        return; // the save routine has nothing to say; the editor stays open
    style.StyleId = key;
    // Style() reports the saved style only after a successful OK; Cancel leaves m_style as
    // SetStyle gave it.
    m_style = style;
    accept();
}
