/*
 * Builds and runs the envelope-printing pages of the options dialog. One page holds the style,
 * label counts, content items, language and paper; the other holds the sender's Chinese and
 * English texts. Load fills the controls from the style list and row 1 of PrintLetterSettings,
 * Validate checks the edits, and WriteRow stores them back into that row. A style change flows
 * through cbxPrintLetterStyleChange, which sizes the preview panel and sets the content boxes,
 * then through DrawPreview, which renders sample texts into the preview label. m_styles and the
 * style combo share indices, and every method that changes one changes the other at the same
 * index.
 */
#include "EnvelopeOptionPages.h"

#include "AppInfo.h"
#include "DbQuery.h"
#include "LetterRenderer.h"
#include "PrintLetterStyleEditor.h"
#include "Prompt.h"
#include "UpDown.h"
#include "dmeDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Holds the sample text for each content item, indexed like the item boxes and the style's
// rectangles. Only checked items show their text in the preview.
const char* const SampleTexts[LetterItemCount] = {
    "100000", "< 收件人地址 >", "< 收件人单位 >", "< 收件人部门 >", "< 姓  名 >",
    "100084", "< 发件人地址 >", "< 发件人单位 >", "< 发件人部门 >", "< 发件人姓名 >",
};
// These are the column names of the five sender fields; the English columns are the same names
// with an E in front. Index 1, the address, is the one field whose English edit is a multi-line
// box.
const char* const SenderColumns[5] = {"SenderPostalCode", "SenderAddress", "SenderCompany", "SenderDepartment",
                                      "SenderNameTitle"};

// The area the sample is centred in.
constexpr int PreviewWidth = 335;
constexpr int PreviewHeight = 111;
// These are the margins around that space. The area widget is the space plus a margin on each
// side, 355 by 121.
constexpr int PreviewLeft = 10;
constexpr int PreviewTop = 5;

// Answers null when no business database is open, so callers can skip database work.
DbConnection* businessConnection()
{
    return dmeDatabase && dmeDatabase->ADOConnection1.isOpen() ? &dmeDatabase->ADOConnection1 : nullptr;
}

QLineEdit* makeEnvelopeEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The validator only admits text that matches the pattern. An empty edit still matches patterns
// like [0-9]*, and Validate rejects it later.
QLineEdit* makeNumberEdit(QWidget* parent, const char* name, const QString& pattern)
{
    QLineEdit* e = makeEnvelopeEdit(parent, name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setMaximumWidth(60);
    return e;
}

// Builds a titled group of radio buttons laid out across or down, and returns the button group
// through group. Each button's id is its index in items, so checkedId and checkRadio both work in
// those indices.
QGroupBox* makeRadios(QWidget* parent, const char* name, const QString& title, const QStringList& items,
                      QButtonGroup** group, bool across)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    QBoxLayout* layout = across ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), box);
        b->setObjectName(QLatin1String(name) + QString::number(i));
        layout->addWidget(b);
        (*group)->addButton(b, i);
    }
    return box;
}

// Checks the button with that id; an id with no button is ignored.
void checkRadio(QButtonGroup* group, int index)
{
    if (QAbstractButton* b = group->button(index))
        b->setChecked(true);
}

// The sample panel: the style's shape within the preview area, lowered in steps of 10 until it fits.
QSize previewSize(const TPrintLetterItemRect& style)
{
    int width = style.WholeWidth;
    int height = style.WholeHeight;
    // For example, a 400 by 200 style exceeds 335 by 111, so height drops 190, 180 and on to 110,
    // where width is 110*400/200 = 220 and both fit. The loop never takes the height below 10, and
    // the product is taken in 64 bits before dividing.
    while ((width > PreviewWidth || height > PreviewHeight) && height > 10) {
        height -= 10;
        width = int(qint64(height) * style.WholeWidth / style.WholeHeight);
    }
    // A style far wider than high would shrink to nothing: it keeps at least a pixel each way.
    return QSize(std::clamp(width, 1, PreviewWidth), std::clamp(height, 1, PreviewHeight));
}

} // namespace

// The dialog owns this object as its QObject parent, and m_dialog is the parent of every prompt
// and editor opened from these pages.
TEnvelopeOptionPages::TEnvelopeOptionPages(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {}

// Builds the style page; the caller takes the returned page, which owns all its widgets. Until
// Load replaces them, the defaults are destination 0, the first language, the first orientation, 2
// by 6 labels and the paper list of destination 0.
QWidget* TEnvelopeOptionPages::CreatePrintLetterPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsPrintLetter"));

    rbxPrintLetterDestination = makeRadios(page, "rbxPrintLetterDestination", QStringLiteral("打印对象"),
                                           {QStringLiteral("直接在信封上打印"), QStringLiteral("在标签纸上打印")},
                                           &m_destinationButtons, true);
    // idClicked passes the button id, which is the destination index 0 or 1.
    connect(m_destinationButtons, &QButtonGroup::idClicked, this, &TEnvelopeOptionPages::DestinationClick);

    auto* styleGroup = new QGroupBox(QStringLiteral("信封样式"), page);
    styleGroup->setObjectName(QStringLiteral("gbxPrintLetterStyle"));
    cbxPrintLetterStyle = new QComboBox(styleGroup);
    cbxPrintLetterStyle->setObjectName(QStringLiteral("cbxPrintLetterStyle"));
    cbxPrintLetterStyle->setMinimumWidth(200);
    // activated fires only when the user picks an entry, not when code sets the index, so Load and
    // the style buttons call cbxPrintLetterStyleChange themselves.
    connect(cbxPrintLetterStyle, &QComboBox::activated, this, &TEnvelopeOptionPages::cbxPrintLetterStyleChange);
    auto makeButton = [styleGroup](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, styleGroup);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnNewPrintLetterStyle = makeButton("btnNewPrintLetterStyle", QStringLiteral("新建(&N)"));
    btnRenamePrintLetterStyle = makeButton("btnRenamePrintLetterStyle", QStringLiteral("重命名(&R)"));
    btnDeletePrintLetterStyle = makeButton("btnDeletePrintLetterStyle", QStringLiteral("删除(&D)"));
    btnEdit = makeButton("btnEdit", QStringLiteral("编辑(&E)"));
    connect(btnNewPrintLetterStyle, &QPushButton::clicked, this, &TEnvelopeOptionPages::btnNewPrintLetterStyleClick);
    connect(btnRenamePrintLetterStyle, &QPushButton::clicked, this,
            &TEnvelopeOptionPages::btnRenamePrintLetterStyleClick);
    connect(btnDeletePrintLetterStyle, &QPushButton::clicked, this,
            &TEnvelopeOptionPages::btnDeletePrintLetterStyleClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEnvelopeOptionPages::btnEditClick);

    m_previewArea = new QWidget(styleGroup);
    m_previewArea->setObjectName(QStringLiteral("pnlPreviewArea"));
    // The area keeps this fixed size. The preview panel inside it is placed and sized for each
    // style by cbxPrintLetterStyleChange.
    m_previewArea->setFixedSize(PreviewWidth + 2 * PreviewLeft, PreviewHeight + 2 * PreviewTop);
    pnlPrintLetterStylePreview = new QWidget(m_previewArea);
    pnlPrintLetterStylePreview->setObjectName(QStringLiteral("pnlPrintLetterStylePreview"));
    imgPrintLetterStylePreview = new QLabel(pnlPrintLetterStylePreview);
    imgPrintLetterStylePreview->setObjectName(QStringLiteral("imgPrintLetterStylePreview"));
    imgPrintLetterStylePreview->setFrameShape(QFrame::Box);

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(cbxPrintLetterStyle, 1);
    for (QPushButton* b : {btnNewPrintLetterStyle, btnRenamePrintLetterStyle, btnDeletePrintLetterStyle, btnEdit})
        styleRow->addWidget(b);
    auto* styleLayout = new QVBoxLayout(styleGroup);
    styleLayout->addLayout(styleRow);
    styleLayout->addWidget(m_previewArea, 0, Qt::AlignHCenter);

    // The counts accept digits only; whether they are at least 1 is left to Validate.
    edtXCountPerPage = makeNumberEdit(page, "edtXCountPerPage", QStringLiteral("[0-9]*"));
    edtYCountPerPage = makeNumberEdit(page, "edtYCountPerPage", QStringLiteral("[0-9]*"));
    edtXCountPerPage->setText(QStringLiteral("2"));
    edtYCountPerPage->setText(QStringLiteral("6"));
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("每页标签数："), page));
    for (QLineEdit* e : {edtXCountPerPage, edtYCountPerPage}) {
        countRow->addWidget(e);
        auto* upDown = new TUpDown(e, 1, 9999, 1, page);
        upDown->setObjectName(e == edtXCountPerPage ? QStringLiteral("udXCountPerPage") : QStringLiteral("udYCountPerPage"));
        countRow->addWidget(upDown);
        if (e == edtXCountPerPage)
            countRow->addWidget(new QLabel(QStringLiteral("×"), page));
    }
    countRow->addStretch();

    auto* contentGroup = new QGroupBox(QStringLiteral("打印内容"), page);
    contentGroup->setObjectName(QStringLiteral("gbxPrintLetterContent"));
    auto* contentGrid = new QGridLayout(contentGroup);
    // The content boxes fill a grid of five rows, column by column: items 0 to 4 go in the first
    // column, 5 to 9 in the next, and so on. Their object names count from 1.
    for (int i = 0; i < LetterItemCount; ++i) {
        auto* box = new QCheckBox(LetterItemCaption(i), contentGroup);
        box->setObjectName(QStringLiteral("cbxContent%1").arg(i + 1));
        // clicked fires only for a user's click, so code that checks boxes must redraw by itself.
        connect(box, &QCheckBox::clicked, this, &TEnvelopeOptionPages::DrawPreview);
        contentGrid->addWidget(box, i % 5, i / 5);
        m_contentBoxes[i] = box;
    }
    QGroupBox* language = makeRadios(page, "rgpPrintLetterLanguage", QStringLiteral("语言"),
                                      {QStringLiteral("中文"), QStringLiteral("英文")}, &m_languageButtons, false);
    connect(m_languageButtons, &QButtonGroup::idClicked, this, &TEnvelopeOptionPages::DrawPreview);

    auto* paperGroup = new QGroupBox(QStringLiteral("纸张类型"), page);
    paperGroup->setObjectName(QStringLiteral("gbxPageType"));
    cbxPageType = new QComboBox(paperGroup);
    cbxPageType->setObjectName(QStringLiteral("cbxPageType"));
    // As with the style combo, only a user's pick reaches cbxPageTypeChange; Load calls it by
    // hand.
    connect(cbxPageType, &QComboBox::activated, this, &TEnvelopeOptionPages::cbxPageTypeChange);
    const QString decimal = QStringLiteral("[0-9]*\\.?[0-9]*");
    edtPageWidth = makeNumberEdit(paperGroup, "edtPageWidth", decimal);
    edtPageHeight = makeNumberEdit(paperGroup, "edtPageHeight", decimal);
    // Every change of either size, typed or set by code, re-derives the orientation through
    // PageSizeChange.
    connect(edtPageWidth, &QLineEdit::textChanged, this, &TEnvelopeOptionPages::PageSizeChange);
    connect(edtPageHeight, &QLineEdit::textChanged, this, &TEnvelopeOptionPages::PageSizeChange);
    QGroupBox* orientation = makeRadios(paperGroup, "rgpPrintOrientation", QStringLiteral("打印方向"),
                                        {QStringLiteral("纵向"), QStringLiteral("横向")}, &m_orientationButtons, true);
    connect(m_orientationButtons, &QButtonGroup::idClicked, this, &TEnvelopeOptionPages::OrientationClick);
    auto* paperForm = new QGridLayout(paperGroup);
    paperForm->addWidget(cbxPageType, 0, 0, 1, 3);
    auto* widthLabel = new QLabel(QStringLiteral("宽度(&W)："), paperGroup);
    widthLabel->setBuddy(edtPageWidth);
    auto* heightLabel = new QLabel(QStringLiteral("高度(&H)："), paperGroup);
    heightLabel->setBuddy(edtPageHeight);
    paperForm->addWidget(widthLabel, 1, 0);
    paperForm->addWidget(edtPageWidth, 1, 1);
    paperForm->addWidget(new QLabel(QStringLiteral("厘米"), paperGroup), 1, 2);
    paperForm->addWidget(heightLabel, 2, 0);
    paperForm->addWidget(edtPageHeight, 2, 1);
    paperForm->addWidget(new QLabel(QStringLiteral("厘米"), paperGroup), 2, 2);
    paperForm->addWidget(orientation, 3, 0, 1, 3);

    auto* lower = new QHBoxLayout;
    lower->addWidget(contentGroup);
    auto* middle = new QVBoxLayout;
    middle->addWidget(language);
    middle->addStretch();
    lower->addLayout(middle);
    lower->addWidget(paperGroup);
    auto* v = new QVBoxLayout(page);
    v->addWidget(rbxPrintLetterDestination);
    v->addWidget(styleGroup);
    v->addLayout(countRow);
    v->addLayout(lower);
    v->addStretch();

    checkRadio(m_destinationButtons, 0);
    checkRadio(m_languageButtons, 0);
    checkRadio(m_orientationButtons, 0);
    // The paper list must match destination 0, which is checked just above.
    FillPaperTypeCombo(0, cbxPageType);
    return page;
}

// Builds the sender page with a Chinese group and an English group of five rows each. In the
// English group the address row, index 1, has the multi-line box instead of a line edit, so
// m_englishSenderEdits[1] is never set and its empty name is never used.
QWidget* TEnvelopeOptionPages::CreateSenderPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSender"));
    const char* const chineseNames[5] = {"edtSenderPostalCode", "edtSenderAddress", "edtSenderCompany",
                                         "edtSenderDepartment", "edtSenderNameTitle"};
    const char* const englishNames[5] = {"edtESenderPostalCode", "", "edtESenderCompany", "edtESenderDepartment",
                                         "edtESenderNameTitle"};
    const char* const chineseLabels[5] = {"邮政编码(&P)：", "通信地址(&A)：", "单位名称(&N)：", "部门名称(&D)：",
                                          "姓名称谓(&C)："};
    const char* const englishLabels[5] = {"邮政编码(&Q)：", "通信地址(&B)：", "单位名称(&O)：", "部门名称(&E)：",
                                          "姓名称谓(&F)："};
    auto* chinese = new QGroupBox(QStringLiteral("中文信封"), page);
    chinese->setObjectName(QStringLiteral("gbxChineseSender"));
    auto* chineseForm = new QFormLayout(chinese);
    auto* english = new QGroupBox(QStringLiteral("英文信封"), page);
    english->setObjectName(QStringLiteral("gbxEnglishSender"));
    auto* englishForm = new QFormLayout(english);
    mmoESenderAddress = new QPlainTextEdit(english);
    mmoESenderAddress->setObjectName(QStringLiteral("mmoESenderAddress"));
    mmoESenderAddress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoESenderAddress->setFixedHeight(60);
    for (int i = 0; i < 5; ++i) {
        m_senderEdits[i] = makeEnvelopeEdit(chinese, chineseNames[i]);
        auto* l = new QLabel(QString::fromUtf8(chineseLabels[i]), chinese);
        l->setBuddy(m_senderEdits[i]);
        chineseForm->addRow(l, m_senderEdits[i]);
        QWidget* field = mmoESenderAddress;
        // Only the English address row swaps the line edit for the multi-line box.
        if (i != 1)
            field = m_englishSenderEdits[i] = makeEnvelopeEdit(english, englishNames[i]);
        auto* el = new QLabel(QString::fromUtf8(englishLabels[i]), english);
        el->setBuddy(field);
        englishForm->addRow(el, field);
    }
    auto* v = new QVBoxLayout(page);
    v->addWidget(chinese);
    v->addWidget(english);
    v->addStretch();
    return page;
}

// Fills both pages from the database; a null connection leaves the defaults in place. Styles are
// read first so the stored style id can be matched in the combo. Without a settings row, only the
// first style is selected. Either way, the style handler runs last to size the preview and set the
// boxes.
void TEnvelopeOptionPages::Load(DbConnection* connection)
{
    if (!connection)
        return;
    QString problems;
    // Problems while reading the styles are shown, but the load still goes on.
    LoadPrintLetterStyles(connection, &m_styles, &problems);
    if (!problems.isEmpty())
        Prompt::information(problems, m_dialog);
    cbxPrintLetterStyle->clear();
    for (const TPrintLetterItemRect& s : m_styles)
        cbxPrintLetterStyle->addItem(s.Name, s.StyleId);

    DbQuery q(connection);
    q.setSql(QStringLiteral("SELECT * FROM PrintLetterSettings WHERE ID = :ID"));
    q.bindInteger(QStringLiteral("ID"), 1);
    if (q.open() && !q.eof()) {
        const QString content = q.text(QStringLiteral("Content")).trimmed();
        for (int i = 0; i < LetterItemCount; ++i) {
            // Content holds one character per item, and only '1' checks an item. A short string
            // leaves the missing items off, so "101" checks items 0 and 2 only.
            m_storedContent[i] = i < content.size() && content.at(i) == QLatin1Char('1');
            m_contentBoxes[i]->setChecked(m_storedContent[i]);
        }
        m_storedStyleId = q.text(QStringLiteral("Style")).trimmed().toInt();
        const int styleIndex = cbxPrintLetterStyle->findData(m_storedStyleId);
        // A stored style that no longer exists falls back to the first style, or to no selection
        // when there are no styles.
        cbxPrintLetterStyle->setCurrentIndex(styleIndex >= 0 ? styleIndex : (m_styles.isEmpty() ? -1 : 0));
        // Any destination other than 1 reads as 0.
        const int destination = q.text(QStringLiteral("Destination")).trimmed().toInt() == 1 ? 1 : 0;
        checkRadio(m_destinationButtons, destination);
        // The language is 0 only for the exact text "0"; anything else, including an empty value,
        // gives 1.
        checkRadio(m_languageButtons, q.text(QStringLiteral("LetterLanguage")).trimmed() == QLatin1String("0") ? 0 : 1);
        edtXCountPerPage->setText(q.text(QStringLiteral("XCountPerPage")).trimmed());
        edtYCountPerPage->setText(q.text(QStringLiteral("YCountPerPage")).trimmed());
        edtXCountPerPage->setEnabled(destination == 1);
        edtYCountPerPage->setEnabled(destination == 1);
        // The paper list depends on the destination, so it is refilled before the stored paper
        // index is chosen. An index outside the list falls back to 0.
        cbxPageType->clear();
        FillPaperTypeCombo(destination, cbxPageType);
        const int paper = q.text(QStringLiteral("PageStyle")).trimmed().toInt();
        cbxPageType->setCurrentIndex(paper >= 0 && paper < cbxPageType->count() ? paper : 0);
        // This is called by hand because setCurrentIndex does not emit activated. It fills the
        // sizes from the paper table, and the stored sizes set just after overwrite them, so a
        // custom size survives.
        cbxPageTypeChange(cbxPageType->currentIndex());
        edtPageWidth->setText(q.text(QStringLiteral("PageWidth")).trimmed());
        edtPageHeight->setText(q.text(QStringLiteral("PageHeight")).trimmed());
        for (int i = 0; i < 5; ++i) {
            const QString column = QLatin1String(SenderColumns[i]);
            const QString chinese = q.text(column).trimmed();
            // An empty stored Chinese name leaves that edit as it was; every other field takes the
            // stored text.
            if (i != 4 || !chinese.isEmpty())
                m_senderEdits[i]->setText(chinese);
            const QString english = q.text(QStringLiteral("E") + column).trimmed();
            if (i == 1)
                mmoESenderAddress->setPlainText(english);
            else
                m_englishSenderEdits[i]->setText(english);
        }
    } else if (!m_styles.isEmpty()) {
        cbxPrintLetterStyle->setCurrentIndex(0);
    }
    cbxPrintLetterStyleChange();
}

// Applies the selected style. It centres a panel of previewSize in the area, sets each content box
// to the style's item flag and disables the items the style lacks. For the style stored in the
// settings, the stored choices then apply, but only to enabled items. For example, stored content
// "11" on a style that lacks item 1 leaves item 1 unchecked.
void TEnvelopeOptionPages::cbxPrintLetterStyleChange()
{
    const int index = cbxPrintLetterStyle->currentIndex();
    if (index < 0 || index >= m_styles.size())
        return;
    const TPrintLetterItemRect& style = m_styles.at(index);
    const QSize size = previewSize(style);
    // For example, a 220 by 110 panel sits at 10+(335-220)/2 = 67 across and 5+(111-110)/2 = 5
    // down.
    pnlPrintLetterStylePreview->setGeometry(PreviewLeft + (PreviewWidth - size.width()) / 2,
                                            PreviewTop + (PreviewHeight - size.height()) / 2, size.width(),
                                            size.height());
    imgPrintLetterStylePreview->setGeometry(0, 0, size.width(), size.height());
    const bool stored = style.StyleId == m_storedStyleId;
    for (int i = 0; i < LetterItemCount; ++i) {
        QCheckBox* box = m_contentBoxes[i];
        box->setChecked(style.ItemEnabled[i]);
        box->setEnabled(box->isChecked());
        if (stored)
            box->setChecked(m_storedContent[i] && box->isEnabled());
    }
    DrawPreview();
}

// Renders the sample into an image the size of the panel and shows it in the label. Each checked
// item gets its sample text and bit i in flags, and language 0 adds LetterReceiverMark. Each style
// rectangle is scaled by panel width over style width and truncated. With a 440-wide style in a
// 220-wide panel, a box from 30 to 90 becomes 15 to 45.
void TEnvelopeOptionPages::DrawPreview()
{
    const int index = cbxPrintLetterStyle->currentIndex();
    if (index < 0 || index >= m_styles.size())
        return;
    const TPrintLetterItemRect& style = m_styles.at(index);
    const QSize size = pnlPrintLetterStylePreview->size();
    QStringList texts;
    quint16 flags = 0;
    for (int i = 0; i < LetterItemCount; ++i) {
        const bool on = m_contentBoxes[i]->isChecked();
        texts << (on ? QString::fromUtf8(SampleTexts[i]) : QString());
        if (on)
            flags |= quint16(1u << i);
    }
    const int language = m_languageButtons->checkedId() == 1 ? 1 : 0;
    if (language == 0)
        flags |= LetterReceiverMark;
    // One factor from the widths serves both axes, since previewSize keeps the style's
    // proportions.
    const double factor = double(size.width()) / style.WholeWidth;
    std::array<QRect, LetterItemCount> rects;
    for (int i = 0; i < LetterItemCount; ++i) {
        const TLetterBox& b = style.ItemRect[i];
        const int left = int(std::trunc(b.left * factor));
        const int top = int(std::trunc(b.top * factor));
        rects[i] = QRect(left, top, int(std::trunc(b.right * factor)) - left, int(std::trunc(b.bottom * factor)) - top);
    }
    // The sender's items show the texts stored for the sender, as they will print.
    TLetterSettings stored;
    QString ignored;
    // The settings are read from the database on every redraw, so the sender texts shown are the
    // saved ones, not the edits on the sender page. A failed read clears both sender lists before
    // drawing.
    if (!LoadPrintLetterSettings(businessConnection(), &stored, &ignored)) {
        stored.SenderTexts.clear();
        stored.ESenderTexts.clear();
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawLetter(&painter, flags, texts, rects, QRect(QPoint(0, 0), size), language, stored);
    }
    imgPrintLetterStylePreview->setPixmap(QPixmap::fromImage(image));
}

// Returns the last rendered preview, or a null image if nothing has been drawn yet.
QImage TEnvelopeOptionPages::PreviewImage() const
{
    return imgPrintLetterStylePreview->pixmap().toImage();
}

// The label counts are enabled only for destination 1. The paper list is refilled for the new
// destination, and its first entry is selected.
void TEnvelopeOptionPages::DestinationClick(int destination)
{
    edtXCountPerPage->setEnabled(destination == 1);
    edtYCountPerPage->setEnabled(destination == 1);
    cbxPageType->clear();
    FillPaperTypeCombo(destination, cbxPageType);
    cbxPageType->setCurrentIndex(0);
}

// The sizes come from the paper table for the current destination and the given index. Only the
// entry whose item data is CustomPaperObject lets the user type them. Setting the texts fires
// PageSizeChange, which sets the orientation to match.
void TEnvelopeOptionPages::cbxPageTypeChange(int index)
{
    const int destination = m_destinationButtons->checkedId() == 1 ? 1 : 0;
    const bool custom = cbxPageType->itemData(index).toInt() == CustomPaperObject;
    edtPageWidth->setEnabled(custom);
    edtPageHeight->setEnabled(custom);
    edtPageWidth->setText(QString::number(PaperWidthCm(destination, index)));
    edtPageHeight->setText(QString::number(PaperHeightCm(destination, index)));
}

// Checks orientation 1 when the height is less than the width, and 0 otherwise, including equal
// sizes. If either edit is blank, nothing changes.
void TEnvelopeOptionPages::PageSizeChange()
{
    if (edtPageWidth->text().trimmed().isEmpty() || edtPageHeight->text().trimmed().isEmpty())
        return;
    checkRadio(m_orientationButtons, edtPageHeight->text().toDouble() < edtPageWidth->text().toDouble() ? 1 : 0);
}

// Swaps the width and height when they disagree with the chosen orientation. For example,
// orientation 0 with 29.7 wide by 21 high becomes 21 by 29.7. Equal sizes are never swapped.
void TEnvelopeOptionPages::OrientationClick(int orientation)
{
    const double width = edtPageWidth->text().toDouble();
    const double height = edtPageHeight->text().toDouble();
    if ((orientation == 0 && height < width) || (orientation == 1 && height > width)) {
        const QString w = edtPageWidth->text();
        const QString h = edtPageHeight->text();
        // The edits change one after the other; the orientation chosen stays.
        QSignalBlocker blockWidth(edtPageWidth);
        QSignalBlocker blockHeight(edtPageHeight);
        edtPageWidth->setText(h);
        edtPageHeight->setText(w);
    }
}

// Runs the editor modally on a copy. The caller's style is replaced only when the editor is
// accepted, so a cancel leaves it as it was.
bool TEnvelopeOptionPages::editStyle(TPrintLetterItemRect* style)
{
    TfrmPrintLetterStyleEditor editor(m_dialog);
    editor.SetStyle(*style);
    if (editor.exec() != QDialog::Accepted)
        return false;
    *style = editor.Style();
    return true;
}

// A new style starts as a copy of the first style, named with a prefix and given id -1. Once
// accepted, it is added to the list and combo only; nothing in this method writes it to the
// database.
void TEnvelopeOptionPages::btnNewPrintLetterStyleClick()
{
    if (m_styles.isEmpty())
        return;
    TPrintLetterItemRect style = m_styles.first();
    style.StyleId = -1;
    style.Name = QStringLiteral("复件 ") + style.Name;
    if (!editStyle(&style))
        return;
    m_styles.append(style);
    cbxPrintLetterStyle->addItem(style.Name, style.StyleId);
}

// Edits the selected style and reapplies it, so the panel and boxes follow its new shape. Nothing
// in this method writes it to the database.
void TEnvelopeOptionPages::btnEditClick()
{
    const int index = cbxPrintLetterStyle->currentIndex();
    if (index < 0 || index >= m_styles.size())
        return;
    TPrintLetterItemRect style = m_styles.at(index);
    if (!editStyle(&style))
        return;
    m_styles[index] = style;
    cbxPrintLetterStyle->setItemText(index, style.Name);
    cbxPrintLetterStyle->setItemData(index, style.StyleId);
    cbxPrintLetterStyle->setCurrentIndex(index);
    cbxPrintLetterStyleChange();
}

// Asks for a new name, starting from the current one; an empty answer changes nothing. The name is
// saved under the style's id through dmeDatabase first, and the list and combo take it only when
// that save succeeds.
void TEnvelopeOptionPages::btnRenamePrintLetterStyleClick()
{
    const int index = cbxPrintLetterStyle->currentIndex();
    if (index < 0 || index >= m_styles.size() || !dmeDatabase)
        return;
    const QString current = m_styles.at(index).Name;
    QString name = current;
    Prompt::inputText(QStringLiteral("修改打印样式名称"),
                      QStringLiteral("请输入当前样式“") + current + QStringLiteral("”的新样式名称....."), &name, false,
                      m_dialog);
    if (name.isEmpty())
        return;
    int key = m_styles.at(index).StyleId;
    QStringList values{QStringLiteral("Name=") + name};
    if (!dmeDatabase->SavePrintLetterStyle(key, values))
        return;
    m_styles[index].Name = name;
    cbxPrintLetterStyle->setItemText(index, name);
    cbxPrintLetterStyle->setCurrentIndex(index);
}

void TEnvelopeOptionPages::btnDeletePrintLetterStyleClick()
{
    const int index = cbxPrintLetterStyle->currentIndex();
    if (index < 0 || index >= m_styles.size())
        return;
    // Style id 1 is refused, and so is the only remaining style, so a deletion never empties the
    // list.
    if (m_styles.at(index).StyleId == 1) {
        Prompt::information(QStringLiteral("不允许删除这个样式！"), m_dialog);
        return;
    }
    if (m_styles.size() == 1) {
        Prompt::information(QStringLiteral("不允许删除所有信封样式，如果要删除这个样式，请首先新建一个样式！"), m_dialog);
        return;
    }
    if (!Prompt::question(QStringLiteral("正在删除当前选中的信封样式，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n"
                                         "确实要删除当前信封样式吗？"),
                          m_dialog))
        return;
    DbConnection* connection = businessConnection();
    if (!connection)
        return;
    const int removed = m_styles.at(index).StyleId;
    // This is the style that becomes selected: the one before, or the second when the first is
    // deleted. The size check above makes sure index 1 exists in that case.
    const int next = index > 0 ? index - 1 : 1; // the new first style when the first goes
    const int nextId = m_styles.at(next).StyleId;
    // The row goes and the settings point at a style that exists, together or not at all.
    DbTransaction transaction(connection);
    DbQuery remove(connection);
    remove.setSql(QStringLiteral("DELETE FROM PrintLetterStyle WHERE ID = :ID"));
    remove.bindInteger(QStringLiteral("ID"), removed);
    DbQuery point(connection);
    point.setSql(QStringLiteral("UPDATE PrintLetterSettings SET Style = :Style WHERE ID = 1"));
    point.bindInteger(QStringLiteral("Style"), nextId);
    // If any step fails, the list and combo stay as they were. The message shows the delete's
    // error if it has one, and the update's otherwise.
    if (!transaction.isActive() || !remove.exec() || !point.exec() || !transaction.commit()) {
        Prompt::information(QStringLiteral("删除信封样式失败：") + (remove.lastError().isEmpty() ? point.lastError()
                                                                                                 : remove.lastError()),
                            m_dialog);
        return;
    }
    // The settings now name nextId, so the stored id follows it. The handler below then applies
    // the stored content to the newly selected style.
    m_storedStyleId = nextId;
    m_styles.removeAt(index);
    cbxPrintLetterStyle->removeItem(index);
    cbxPrintLetterStyle->setCurrentIndex(index > 0 ? index - 1 : 0);
    cbxPrintLetterStyleChange();
}

// Returns the first edit whose text is out of range, with the message filled in, or null when all
// pass. Label counts are checked only for destination 1 and must be whole numbers of at least 1.
// Sizes must parse as numbers above 0 and at most 1000, so "0" and "" fail and "21.5" passes.
QLineEdit* TEnvelopeOptionPages::Validate(QString* message) const
{
    if (m_destinationButtons->checkedId() == 1) {
        for (QLineEdit* e : {edtXCountPerPage, edtYCountPerPage}) {
            bool ok = false;
            const int count = e->text().trimmed().toInt(&ok);
            if (!ok || count < 1) {
                *message = QStringLiteral("每页的标签数必须是不小于 1 的整数！");
                return e;
            }
        }
    }
    for (QLineEdit* e : {edtPageWidth, edtPageHeight}) {
        bool ok = false;
        const double size = e->text().trimmed().toDouble(&ok);
        if (!ok || size <= 0 || size > 1000) {
            *message = QStringLiteral("纸张的宽度和高度必须是大于 0 的数字（厘米）！");
            return e;
        }
    }
    return nullptr;
}

// Writes both pages to row 1 of PrintLetterSettings. It runs an UPDATE first, and an INSERT with
// ID 1 only when the update touched no row. Both statements are built from the one column list, so
// every column is bound under the same name in each. For destination 0, label counts of 1 are
// stored whatever the edits hold.
bool TEnvelopeOptionPages::WriteRow(DbConnection* connection, QString* error) const
{
    const int index = cbxPrintLetterStyle->currentIndex();
    // With no style selected, the stored style id is written back unchanged.
    const int style = index >= 0 && index < m_styles.size() ? m_styles.at(index).StyleId : m_storedStyleId;
    QString content;
    for (QCheckBox* box : m_contentBoxes)
        content += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    const bool labels = m_destinationButtons->checkedId() == 1;
    const QString columns = QStringLiteral(
        "Style, Content, Destination, XCountPerPage, YCountPerPage, LetterLanguage, PageStyle, PageWidth, PageHeight, "
        "SenderPostalCode, SenderAddress, SenderCompany, SenderDepartment, SenderNameTitle, ESenderPostalCode, "
        "ESenderAddress, ESenderCompany, ESenderDepartment, ESenderNameTitle");
    const QStringList names = columns.split(QStringLiteral(", "));
    QStringList assignments;
    for (const QString& n : names)
        assignments << n + QStringLiteral(" = :") + n;
    DbQuery update(connection);
    update.setSql(QStringLiteral("UPDATE PrintLetterSettings SET ") + assignments.join(QStringLiteral(", "))
                  + QStringLiteral(" WHERE ID = 1"));
    DbQuery insert(connection);
    insert.setSql(QStringLiteral("INSERT INTO PrintLetterSettings (ID, ") + columns + QStringLiteral(") VALUES (1, :")
                  + names.join(QStringLiteral(", :")) + QLatin1Char(')'));
    for (DbQuery* q : {&update, &insert}) {
        q->bindInteger(QStringLiteral("Style"), style);
        q->bindText(QStringLiteral("Content"), content);
        q->bindInteger(QStringLiteral("Destination"), labels ? 1 : 0);
        q->bindInteger(QStringLiteral("XCountPerPage"), labels ? edtXCountPerPage->text().trimmed().toInt() : 1);
        q->bindInteger(QStringLiteral("YCountPerPage"), labels ? edtYCountPerPage->text().trimmed().toInt() : 1);
        q->bindInteger(QStringLiteral("LetterLanguage"), m_languageButtons->checkedId() == 1 ? 1 : 0);
        // With no paper selected, index 0 is stored.
        q->bindInteger(QStringLiteral("PageStyle"), std::max(0, cbxPageType->currentIndex()));
        q->bindNumber(QStringLiteral("PageWidth"), edtPageWidth->text().trimmed().toDouble());
        q->bindNumber(QStringLiteral("PageHeight"), edtPageHeight->text().trimmed().toDouble());
        for (int i = 0; i < 5; ++i) {
            const QString column = QLatin1String(SenderColumns[i]);
            q->bindText(column, m_senderEdits[i]->text());
            q->bindText(QStringLiteral("E") + column,
                        i == 1 ? mmoESenderAddress->toPlainText() : m_englishSenderEdits[i]->text());
        }
    }
    if (!update.exec()) {
        *error = update.lastError();
        return false;
    }
    // A row count of 0 means row 1 does not exist yet, so the insert creates it. A failed update
    // has already returned before this point.
    if (update.rowsAffected() == 0 && !insert.exec()) {
        *error = insert.lastError();
        return false;
    }
    return true;
}
