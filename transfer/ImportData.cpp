/*
 * A three-page import wizard: choose and preview a delimited text file, map each source field to a
 * target field of the kind, then import it line by line with a progress bar and a log saved under
 * "Import/". FormShow resets the whole state each time the program shows the dialog.
 * PreviewSourceFile splits the preview lines again whenever a delimiter option changes, and starts
 * the mapping anew. Page checks guard both Next and clicks on the tabs. bbnStartClick checks
 * again, loads the whole file and hands it to RunImport, which feeds each line to TImportRun and
 * repaints at most every 50 ms. While m_running is set, reject does nothing.
 */
#include "ImportData.h"

#include "AppPaths.h"
#include "Clock.h"
#include "ErrorReasons.h"
#include "FormNames.h"
#include "ImportExistingObject.h"
#include "ImportFile.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "TerminationSignals.h"
#include "TextFiles.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// How often a run shows its progress; drawing after every one of 100,000 lines would cost more
// than the import itself.
constexpr qint64 RepaintMilliseconds = 50;
// The log box follows the run with its latest lines; the whole log goes to the log file. Each
// paragraph a text box takes (or drops) costs microseconds, as much as importing a record.
constexpr int LogLinesShown = 100;

// The hint box to the left of each page. The step and text are HTML-escaped, so a < or & in them
// shows as written.
QWidget* hintPanel(QWidget* parent, const QString& step, const QString& text)
{
    auto* hint = new QTextEdit(parent);
    hint->setReadOnly(true);
    hint->setMaximumWidth(170);
    hint->setHtml(QStringLiteral("<p><b>操作提示</b></p><p><b>%1</b></p><p>%2</p>").arg(step.toHtmlEscaped(), text.toHtmlEscaped()));
    return hint;
}

// A check box with an object name, so it can be found by name like the other widgets.
QCheckBox* checkBox(QWidget* parent, const QString& text, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// Builds the three pages. Their order is the page index that checkPage, eventFilter and the Next
// and Back buttons use.
TfrmImport::TfrmImport(QWidget* parent) : QDialog(parent)
{
    setObjectName(FormName::Import);
    setModal(true);
    resize(720, 480);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Every mouse press on a tab goes through eventFilter, which decides whether the page may
    // change.
    PageControl1->tabBar()->installEventFilter(this);

    // ---- 数据源文件 ----
    auto* source = new QWidget;
    auto* sourceLayout = new QHBoxLayout(source);
    sourceLayout->addWidget(hintPanel(source, QStringLiteral("第一步：源文件"),
                                      QStringLiteral("请单击“浏览”选择需要导入的文本文件，并设置字段之间的分隔符号。"
                                                     "下方的预览显示文件最前面的几行。")));
    auto* sourceRight = new QVBoxLayout;
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("源文件："), source));
    sttSource = new QLabel(source);
    sttSource->setObjectName(QStringLiteral("sttSource"));
    sttSource->setFrameShape(QFrame::StyledPanel);
    fileRow->addWidget(sttSource, 1);
    bbnPreview = new QPushButton(QStringLiteral("浏览(&P)"), source);
    bbnPreview->setObjectName(QStringLiteral("bbnPreview"));
    fileRow->addWidget(bbnPreview);
    sourceRight->addLayout(fileRow);

    auto* options = new QGroupBox(QStringLiteral("分隔符号"), source);
    auto* optionGrid = new QGridLayout(options);
    cbxTab = checkBox(options, QStringLiteral("Tab 键"), "cbxTab");
    cbxBlank = checkBox(options, QStringLiteral("空格"), "cbxBlank");
    cbxSemicolon = checkBox(options, QStringLiteral("分号"), "cbxSemicolon");
    cbxComma = checkBox(options, QStringLiteral("逗号"), "cbxComma");
    cbxOther = checkBox(options, QStringLiteral("其他分隔符号："), "cbxOther");
    edtOther = new QLineEdit(options);
    edtOther->setObjectName(QStringLiteral("edtOther"));
    edtOther->setMaxLength(1);
    edtOther->setMaximumWidth(40);
    cbxUseRef = checkBox(options, QStringLiteral("使用文本标引号"), "cbxUseRef");
    cbxRef = new QComboBox(options);
    cbxRef->setObjectName(QStringLiteral("cbxRef"));
    cbxRef->addItems({QStringLiteral("\""), QStringLiteral("'")});
    cbxHaveCaptionLine = checkBox(options, QStringLiteral("文件包含标题行"), "cbxHaveCaptionLine");
    optionGrid->addWidget(cbxTab, 0, 0);
    optionGrid->addWidget(cbxBlank, 0, 1);
    optionGrid->addWidget(cbxSemicolon, 0, 2);
    optionGrid->addWidget(cbxComma, 0, 3);
    optionGrid->addWidget(cbxOther, 1, 0);
    optionGrid->addWidget(edtOther, 1, 1);
    optionGrid->addWidget(cbxUseRef, 1, 2);
    optionGrid->addWidget(cbxRef, 1, 3);
    optionGrid->addWidget(cbxHaveCaptionLine, 2, 0, 1, 2);
    sourceRight->addWidget(options);

    sgdPreview = new QTableWidget(source);
    sgdPreview->setObjectName(QStringLiteral("sgdPreview"));
    sgdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgdPreview->verticalHeader()->hide();
    sgdPreview->horizontalHeader()->hide();
    sourceRight->addWidget(sgdPreview, 1);
    sourceLayout->addLayout(sourceRight, 1);
    PageControl1->addTab(source, QStringLiteral("数据源文件"));

    // ---- 导入设置 ----
    auto* mapping = new QWidget;
    auto* mappingLayout = new QHBoxLayout(mapping);
    mappingLayout->addWidget(hintPanel(mapping, QStringLiteral("第二步：导入设置"),
                                       QStringLiteral("请单击每个源字段，在“目标字段名称”一栏选择它导入到的字段；"
                                                      "不选择目标字段的源字段不导入。")));
    lvwSourceFields = new QTreeWidget(mapping);
    lvwSourceFields->setObjectName(QStringLiteral("lvwSourceFields"));
    lvwSourceFields->setRootIsDecorated(false);
    lvwSourceFields->setHeaderLabels({QStringLiteral("源字段名称"), QStringLiteral("目标字段名称")});
    lvwSourceFields->header()->resizeSection(0, 200);
    mappingLayout->addWidget(lvwSourceFields, 1);
    // One combo box serves every row. It is a child of the list's viewport, hidden until
    // lvwSourceFieldsSelectItem places it over the target column of the current row.
    cbxDestFields = new QComboBox(lvwSourceFields->viewport());
    cbxDestFields->setObjectName(QStringLiteral("cbxDestFields"));
    cbxDestFields->hide();
    PageControl1->addTab(mapping, QStringLiteral("导入设置"));

    // ---- 导入... ----
    auto* run = new QWidget;
    auto* runLayout = new QHBoxLayout(run);
    runLayout->addWidget(hintPanel(run, QStringLiteral("第三步：导出"),
                                   QStringLiteral("单击“开始导入”导入数据。导入的记录保存在 Import 文件夹中、以导入时间命名的日志文件里。"
                                                  "导入开始以后不能取消。")));
    auto* runRight = new QVBoxLayout;
    bbnStart = new QPushButton(QStringLiteral("开始导入(&S)"), run);
    bbnStart->setObjectName(QStringLiteral("bbnStart"));
    runRight->addWidget(bbnStart, 0, Qt::AlignLeft);
    pnlResult = new QWidget(run);
    pnlResult->setObjectName(QStringLiteral("pnlResult"));
    auto* resultLayout = new QVBoxLayout(pnlResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    lblPrompt = new QLabel(pnlResult);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    pgbImport = new QProgressBar(pnlResult);
    pgbImport->setObjectName(QStringLiteral("pgbImport"));
    mmoLog = new QPlainTextEdit(pnlResult);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setUndoRedoEnabled(false);
    resultLayout->addWidget(lblPrompt);
    resultLayout->addWidget(pgbImport);
    resultLayout->addWidget(mmoLog, 1);
    runRight->addWidget(pnlResult, 1);
    runLayout->addLayout(runRight, 1);
    PageControl1->addTab(run, QStringLiteral("导入..."));

    btnPre = new QPushButton(QStringLiteral("上一步(&P)"), this);
    btnPre->setObjectName(QStringLiteral("btnPre"));
    btnNext = new QPushButton(QStringLiteral("下一步(&N)"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off, no button becomes the default when it takes the focus, so Enter does
    // not press whichever was focused last.
    for (QPushButton* b : {bbnPreview, bbnStart, btnPre, btnNext, btnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPre);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPre, &QPushButton::clicked, this, [this] { btnPreClick(); });
    // Cancel goes through the overridden reject, so it does nothing while a run lasts, even though
    // the run also disables it.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(bbnPreview, &QPushButton::clicked, this, [this] { bbnPreviewClick(); });
    // clicked is emitted only by the user, not by setChecked, so the resets in FormShow start no
    // preview.
    for (QCheckBox* box : {cbxHaveCaptionLine, cbxTab, cbxBlank, cbxSemicolon, cbxComma})
        connect(box, &QCheckBox::clicked, this, [this] { optionChanged(); });
    connect(cbxOther, &QCheckBox::clicked, this, [this] { cbxOtherClick(); });
    // textEdited fires only on typing, not on the setText in cbxOtherClick, so the two handlers
    // cannot call each other in a loop.
    connect(edtOther, &QLineEdit::textEdited, this, [this] { edtOtherChange(); });
    connect(cbxUseRef, &QCheckBox::clicked, this, [this] {
        cbxRef->setEnabled(cbxUseRef->isChecked());
        optionChanged();
    });
    connect(cbxRef, &QComboBox::activated, this, [this] { optionChanged(); });
    connect(lvwSourceFields, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { lvwSourceFieldsSelectItem(current, previous); });
    // A choice counts as soon as it is made in the combo, not only when the row changes.
    connect(cbxDestFields, &QComboBox::activated, this, [this] {
        if (m_editedItem)
            commitTarget(m_editedItem);
    });
    connect(bbnStart, &QPushButton::clicked, this, [this] { bbnStartClick(); });
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window; only a show by the program resets the wizard.
void TfrmImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Escape and the title bar's close button both come here.
void TfrmImport::reject()
{
    // A started run cannot be cancelled, not even by the title bar's close button.
    if (!m_running)
        QDialog::reject();
}

// Defaults for each showing: Tab as the only delimiter, a caption line, no text qualifier, no
// file, and an empty mapping.
void TfrmImport::FormShow()
{
    cbxBlank->setChecked(false);
    cbxSemicolon->setChecked(false);
    cbxComma->setChecked(false);
    cbxOther->setChecked(false);
    edtOther->clear();
    cbxTab->setChecked(true);
    cbxUseRef->setChecked(false);
    cbxRef->setEnabled(false); // the qualifier chosen last time stays
    cbxHaveCaptionLine->setChecked(true);
    sgdPreview->clear();
    // An empty 1 by 2 grid until a file is previewed.
    sgdPreview->setColumnCount(1);
    sgdPreview->setRowCount(2);
    m_editedItem = nullptr;
    cbxDestFields->hide();
    lvwSourceFields->clear();
    cbxDestFields->clear();
    pnlResult->hide();
    btnPre->setEnabled(false);
    btnNext->setEnabled(true);
    btnCancel->setEnabled(true);
    bbnStart->setEnabled(true);
    sttSource->clear();
    m_file.clear();
    m_sourceProblem.clear();
    m_previewLines.clear();
    // Setting the first page also runs PageControl1Change through currentChanged, which disables
    // Back. Locked navigation then refuses tab clicks until Next or Back has been pressed.
    PageControl1->setCurrentIndex(0);
    m_sourceChosen = false;
    m_navigation = Navigation::Locked;
    m_mappedCount = 0;
    m_fieldCount = 0;
    // Depends on ImportKind, so the kind must be set before the dialog is shown.
    FillDestinationFields();
}

// The first entry is empty and means that the source field is not imported.
void TfrmImport::FillDestinationFields()
{
    cbxDestFields->clear();
    cbxDestFields->addItem(QString());
    cbxDestFields->addItems(ImportCaptionsOf(ImportKind));
    static const char* const captions[] = {"导入数据 － 客户", "导入数据 － 联系人", "导入数据 － 合同", "导入数据 － 产品"};
    // One title for each of the kinds 0 to 3; any other ImportKind gets the title of kind 0.
    setWindowTitle(QString::fromUtf8(captions[ImportKind >= 0 && ImportKind <= 3 ? ImportKind : 0]));
}

// ---- navigation ----

QString TfrmImport::SourceMissingText() const
{
    // A file chosen whose start gives no field at all is named, so the user knows it was taken.
    if (!m_sourceProblem.isEmpty())
        return m_sourceProblem;
    // Without a recorded problem, the text says whether no file was chosen at all or the chosen
    // file's first preview line gave no field.
    return m_file.isEmpty() ? QStringLiteral("请选择需要从其中导入数据的源文件，否则无法执行”下一步“操作......")
                            : QStringLiteral("所选文件“%1”的第一行中没有可以导入的数据字段，请检查文件的内容和选择的分隔符，"
                                             "否则无法执行”下一步“操作......")
                                  .arg(m_file);
}

// Page 0 needs a file that gives at least one field. Page 1 first commits a choice still open in
// the combo, then needs at least one mapped field. The last page has no check.
bool TfrmImport::checkPage(int page)
{
    if (page == 0 && !m_sourceChosen) {
        Prompt::information(SourceMissingText(), this);
        return false;
    }
    if (page == 1) {
        if (m_editedItem)
            commitTarget(m_editedItem);
        if (m_mappedCount <= 0) {
            Prompt::information(QStringLiteral("请为导入的数据字段设置正确的目标字段，否则无法执行”下一步“操作......"), this);
            return false;
        }
    }
    return true;
}

// Forward is remembered even when the check fails, so later tab clicks are checked as Next would
// be.
void TfrmImport::btnNextClick()
{
    m_navigation = Navigation::Forward;
    const int page = PageControl1->currentIndex();
    // Next does nothing on the last page.
    if (page < PageControl1->count() - 1 && checkPage(page))
        PageControl1->setCurrentIndex(page + 1);
}

// Back is never checked.
void TfrmImport::btnPreClick()
{
    m_navigation = Navigation::Backward;
    const int page = PageControl1->currentIndex();
    if (page > 0)
        PageControl1->setCurrentIndex(page - 1);
}

// Example: after Next on page 0, a click on tab 2 checks page 0 and then page 1, stopping at the
// first that fails with its message. Returning true eats the press, so the tab bar never changes
// the page by itself.
bool TfrmImport::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a page tab goes as the last button pressed says: refused until one was, checked
    // like Next after Next, free after Back.
    if (watched == PageControl1->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int target = PageControl1->tabBar()->tabAt(mouse->position().toPoint());
        const int page = PageControl1->currentIndex();
        // A press outside any tab or on the current one is eaten too.
        if (target < 0 || target == page)
            return true;
        if (m_navigation == Navigation::Locked)
            return true;
        if (m_navigation == Navigation::Forward)
            for (int p = page; p < target; ++p)
                if (!checkPage(p))
                    return true;
        PageControl1->setCurrentIndex(target);
        return true;
    }
    // The wheel would also change tabs, and it would pass no check, so it is eaten.
    if (watched == PageControl1->tabBar() && event->type() == QEvent::Wheel)
        return true;
    return QDialog::eventFilter(watched, event);
}

// Keeps Back and Next in step with the page, for button and tab changes alike.
void TfrmImport::PageControl1Change()
{
    const int page = PageControl1->currentIndex();
    btnPre->setEnabled(page > 0);
    btnNext->setEnabled(page < PageControl1->count() - 1);
}

// ---- source and preview ----

void TfrmImport::bbnPreviewClick()
{
    // The file dialog starts in the program's Import folder and shows text files.
    const QString path =
        Prompt::openFileName(QStringLiteral("打开"), AppPaths::programFile(QStringLiteral("Import")),
                             QStringLiteral("Text File(*.txt)"), this);
    if (path.isEmpty())
        return;
    TImportFileLines lines;
    QString error;
    // Only the first 10 lines are read for the preview. When the load gives no reason, the file is
    // reported as missing.
    if (!QFile::exists(path) || !lines.load(path, 10, &error)) {
        Prompt::information(error.isEmpty() ? QStringLiteral("文件“%1”不存在。").arg(path) : error, this);
        return;
    }
    // Not one whole line in what the preview reads: an empty file, or a first line longer than any
    // record of a text file the wizard takes (no line end in its first part). The file counts as
    // chosen, so that Next can say what is wrong with it.
    m_sourceProblem.clear();
    // No whole line was read: a size of 0 means an empty file, and anything else means the first
    // line is longer than the preview reads.
    if (lines.count() == 0) {
        m_sourceProblem = QFileInfo(path).size() == 0
                            ? QStringLiteral("所选文件“%1”是空文件，没有可以导入的数据，请选择其它文件......").arg(path)
                            : QStringLiteral("所选文件“%1”的第一行太长，超出了预览能够读取的范围，无法预览和导入。"
                                             "导入文件的每一行应是一条记录，各个字段之间用分隔符隔开，"
                                             "请检查文件的格式后重试......")
                                  .arg(path);
        Prompt::information(m_sourceProblem, this);
    }
    // The path is taken even when there is a problem. The preview then finds no field,
    // m_sourceChosen stays false, and Next shows m_sourceProblem.
    m_previewLines = lines.lines();
    m_file = path;
    sttSource->setText(path);
    PreviewSourceFile();
}

// The checked delimiters combined as flags for SplitImportLine.
int TfrmImport::delimiterBits() const
{
    int bits = 0;
    if (cbxBlank->isChecked())
        bits |= idBlank;
    if (cbxSemicolon->isChecked())
        bits |= idSemicolon;
    if (cbxTab->isChecked())
        bits |= idTab;
    if (cbxComma->isChecked())
        bits |= idComma;
    if (cbxOther->isChecked())
        bits |= idOther;
    return bits;
}

// The other character counts only when its box is checked, and the qualifier only when 使用文本标引号 is.
QStringList TfrmImport::SplitWithOptions(const QString& line) const
{
    return SplitImportLine(line, delimiterBits(), cbxOther->isChecked() ? edtOther->text() : QString(),
                           cbxUseRef->isChecked() ? cbxRef->currentText() : QString());
}

// Nothing to preview again before a file has been chosen.
void TfrmImport::optionChanged()
{
    if (!sttSource->text().isEmpty())
        PreviewSourceFile();
}

// Checking 其他分隔符号 fills in a comma as the character; unchecking clears it.
void TfrmImport::cbxOtherClick()
{
    if (cbxOther->isChecked())
        edtOther->setText(QStringLiteral(","));
    else
        edtOther->clear();
    optionChanged();
}

// Typing a character checks the box, and clearing it unchecks the box.
void TfrmImport::edtOtherChange()
{
    cbxOther->setChecked(!edtOther->text().isEmpty());
    optionChanged();
}

// The grid is as wide as the widest line: lines of 3, 5 and 4 fields give 5 columns, and the
// shorter rows leave their last cells empty.
void TfrmImport::PreviewSourceFile()
{
    QList<QStringList> split;
    int fieldCount = 0;
    for (const QString& line : std::as_const(m_previewLines)) {
        split << SplitWithOptions(line);
        fieldCount = std::max(fieldCount, int(split.last().size()));
    }
    m_fieldCount = fieldCount;
    sgdPreview->clear();
    sgdPreview->setColumnCount(fieldCount);
    sgdPreview->setRowCount(int(split.size()));
    for (int r = 0; r < split.size(); ++r)
        for (int c = 0; c < split.at(r).size(); ++c)
            sgdPreview->setItem(r, c, new QTableWidgetItem(split.at(r).at(c)));
    // The caption line stands apart as the grid's fixed first row.
    const bool fixedRow = cbxHaveCaptionLine->isChecked() && sgdPreview->rowCount() > 1;
    if (fixedRow)
        for (int c = 0; c < fieldCount; ++c)
            if (QTableWidgetItem* item = sgdPreview->item(0, c)) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(palette().button());
            }
    // The fields of another file, or of other delimiters, start the mapping anew; no field at all
    // leaves nothing to map.
    m_sourceChosen = fieldCount > 0;
    // The source field names come from the first line, caption line or not. split.value(0) gives
    // an empty list when there are no lines.
    FillSourceFields(split.value(0));
    // Every row of the new list is unmapped, so the count starts at 0.
    m_mappedCount = 0;
}

// m_editedItem is cleared before the list deletes its items, so nothing is left pointing at a
// deleted row.
void TfrmImport::FillSourceFields(const QStringList& fields)
{
    m_editedItem = nullptr;
    cbxDestFields->hide();
    lvwSourceFields->clear();
    for (const QString& field : fields)
        new QTreeWidgetItem(lvwSourceFields, {field, QString()});
}

// ---- mapping ----

bool TfrmImport::CheckDestinationField(QTreeWidgetItem* item, const QString& caption)
{
    // A target may be chosen for only one source field. 城市 also needs 省份 on an earlier row: 省份 on
    // row 2 and 城市 on row 3 is taken, the other way round is refused.
    const int row = lvwSourceFields->indexOfTopLevelItem(item);
    bool provinceAbove = false;
    for (int i = 0; i < lvwSourceFields->topLevelItemCount(); ++i) {
        const QString target = lvwSourceFields->topLevelItem(i)->text(1);
        if (i != row && target == caption) {
            Prompt::information(QStringLiteral("已经存在选择字段的设置，不能重复，请重试......"), this);
            return false;
        }
        if (i < row && target == QStringLiteral("省份"))
            provinceAbove = true;
    }
    if (caption == QStringLiteral("城市") && !provinceAbove) {
        Prompt::information(QStringLiteral("在选定“城市”之前必须首先选定“省份”，请重试......"), this);
        return false;
    }
    return true;
}

// On refusal the combo goes back to the row's old target; an empty old target finds the empty
// first entry.
void TfrmImport::commitTarget(QTreeWidgetItem* item)
{
    const QString old = item->text(1);
    const QString chosen = cbxDestFields->currentText();
    if (chosen == old)
        return;
    if (!chosen.isEmpty() && !CheckDestinationField(item, chosen)) {
        const int index = cbxDestFields->findText(old);
        cbxDestFields->setCurrentIndex(index);
        return;
    }
    // Empty to chosen adds 1, chosen to empty takes 1, and one target to another leaves the count
    // as it is.
    if (chosen.isEmpty())
        --m_mappedCount;
    else if (old.isEmpty())
        ++m_mappedCount;
    item->setText(1, chosen);
}

// The row being left is committed first. The combo then moves over the target column of the new
// row, at least as tall as its size hint, and shows that row's target.
void TfrmImport::lvwSourceFieldsSelectItem(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (previous && previous == m_editedItem) {
        cbxDestFields->hide();
        commitTarget(previous);
    }
    m_editedItem = current;
    if (!current)
        return;
    const QRect cell = lvwSourceFields->visualItemRect(current);
    const int x = lvwSourceFields->header()->sectionPosition(1);
    cbxDestFields->setGeometry(x, cell.top(), lvwSourceFields->header()->sectionSize(1), std::max(cell.height(), cbxDestFields->sizeHint().height()));
    cbxDestFields->setCurrentIndex(cbxDestFields->findText(current->text(1)));
    cbxDestFields->show();
}

// One entry per source field in row order, empty when the field is not imported; TImportRun
// receives them in this order.
QStringList TfrmImport::targets() const
{
    QStringList list;
    for (int i = 0; i < lvwSourceFields->topLevelItemCount(); ++i)
        list << lvwSourceFields->topLevelItem(i)->text(1);
    return list;
}

// ---- the run ----

void TfrmImport::addLog(const QString& line)
{
    // Only kept in memory; showLog puts the new lines into the box.
    m_log << line;
}

// Adds the lines logged since the last call to mmoLog; when it would hold more than it keeps, it
// shows the latest ones afresh, scrolled to the end.
void TfrmImport::showLog()
{
    const qsizetype lines = m_log.size();
    if (m_logShown >= lines)
        return;
    // An empty document still counts one block, so it is counted as holding no lines.
    const qsizetype held = mmoLog->document()->isEmpty() ? 0 : mmoLog->blockCount();
    // Example: with 95 lines in the box and 10 new, 105 exceeds 100, so the box is refilled with
    // the last 100 lines of the log.
    if (held + (lines - m_logShown) <= LogLinesShown) {
        mmoLog->appendPlainText(m_log.mid(m_logShown).join(QLatin1Char('\n')));
    } else {
        mmoLog->setPlainText(m_log.mid(std::max<qsizetype>(0, lines - LogLinesShown)).join(QLatin1Char('\n')));
        mmoLog->moveCursor(QTextCursor::End);
        mmoLog->ensureCursorVisible();
    }
    m_logShown = lines;
}

// Cancel is disabled at once, and every path out of this method enables it again.
void TfrmImport::bbnStartClick()
{
    if (m_editedItem)
        commitTarget(m_editedItem);
    btnCancel->setEnabled(false);
    m_failure.clear();
    m_log.clear();
    m_logShown = 0;
    m_logFile.clear();
    pnlResult->show();
    pgbImport->setRange(0, 100);
    pgbImport->setValue(0);
    mmoLog->clear();
    const QString counting = QStringLiteral("正在计算导入数据需要的时间，请稍侯......");
    lblPrompt->setText(counting);
    addLog(counting);
    addLog(QString());

    // The pages are checked again: the file may have gone since it was chosen.
    TImportFileLines file;
    QString error;
    int count = 0;
    // The same checks as Next, since the run's page can also be reached with them unmet.
    if (!m_sourceChosen || m_mappedCount <= 0) {
        Prompt::information(!m_sourceChosen ? SourceMissingText()
                                            : QStringLiteral("请为导入的数据字段设置正确的目标字段，否则无法执行”下一步“操作......"),
                            this);
        pnlResult->hide();
        btnCancel->setEnabled(true);
        return;
    }
    // Loads the whole file, with no line limit. A failure is kept in m_failure and still ends in a
    // logged message.
    if (!file.load(m_file, &error)) {
        m_failure = QStringLiteral("不能读取文件“%1”：%2").arg(m_file, error);
    } else {
        // The caption line is not a record: 101 lines with a caption line give 100 records.
        count = file.count() - (cbxHaveCaptionLine->isChecked() ? 1 : 0);
        if (count <= 0) {
            Prompt::information(QStringLiteral("没有需要导入的数据，请重试......"), this);
            pnlResult->hide();
            btnCancel->setEnabled(true);
            return;
        }
    }

    bool ok = false;
    if (m_failure.isEmpty()) {
        pgbImport->setRange(0, count);
        const QString importing = QStringLiteral("正在导入选择的数据，请稍候......");
        lblPrompt->setText(importing);
        addLog(importing);
        addLog(QString());
        showLog();
        // Nothing else of the window may start while the run lasts.
        for (QWidget* w : std::initializer_list<QWidget*>{bbnStart, btnPre, btnNext, PageControl1->tabBar()})
            w->setEnabled(false);
        // Set around the run so that reject ignores Escape and close while processEvents runs.
        m_running = true;
        ok = RunImport(file, count);
        m_running = false;
        bbnStart->setEnabled(true);
        PageControl1->tabBar()->setEnabled(true);
        // Back and Next again as the current page allows.
        PageControl1Change();
        // The program is ending (SIGTERM, SIGHUP): the run stopped after a whole line, and what
        // it imported stays. Nobody is left to read a message, which would keep the program up.
        if (TerminationSignals::endRequested()) {
            btnCancel->setEnabled(true);
            return;
        }
    }
    // The message is logged line by line, split at its CR LF.
    const QString message = ok ? QStringLiteral("成功导入选择的 %1 条数据！").arg(count)
                               : QStringLiteral("导入数据时发生错误，错误原因如下：\r\n\r\n") + m_failure
                                     + QStringLiteral("\r\n\r\n请重试......");
    addLog(QString());
    for (const QString& line : message.split(QStringLiteral("\r\n")))
        addLog(line);
    showLog();
    // The log is saved before the message box, so the log file exists while the user reads the
    // result.
    saveLog();
    Prompt::information(message, this);
    btnCancel->setEnabled(true);
    // Success closes the dialog as Accepted. A failure hides the result panel and stays on the
    // page.
    if (ok) {
        accept();
        return;
    }
    pnlResult->hide();
}

bool TfrmImport::RunImport(TImportFileLines& file, int count)
{
    // The options as the run starts, as for the preview.
    const int delimiters = delimiterBits();
    const QString other = cbxOther->isChecked() ? edtOther->text() : QString();
    const QString qualifier = cbxUseRef->isChecked() ? cbxRef->currentText() : QString();
    // The caption line was counted out of count, and here it is skipped in the file.
    if (cbxHaveCaptionLine->isChecked())
        file.skipLine();
    // Lines are cut to the smaller of the preview's width and the source-field count, so each
    // field lines up with its entry in targets().
    const int columns = std::min(sgdPreview->columnCount(), lvwSourceFields->topLevelItemCount());
    QElapsedTimer shown;
    shown.start();
    int position = 0;
    // processEvents lets the window repaint and take input between lines; the timer restarts so
    // the next repaint waits another 50 ms.
    const auto showProgress = [&] {
        pgbImport->setValue(std::min(position, count));
        showLog();
        QApplication::processEvents();
        shown.restart();
    };
    // Without the shared question dialog, every question about an existing record is answered with
    // Cancel.
    auto* asker = qobject_cast<TfrmImportExistingObject*>(SharedDialogs::Get(FormName::ImportExistingObject));
    TImportRun run(*dmeDatabase, ImportKind, targets(), [&](const TImportQuestion& q, const QString& value) {
        if (!asker)
            return TImportAnswer::Cancel;
        // Before a question the progress and log are brought up to date.
        showProgress(); // the user sees where the question comes from
        return asker->AskImportExisting(q, value, value);
    });
    bool ok = true;
    const QString logStart = QStringLiteral("正在导入第 ");
    const QString logEnd = QStringLiteral(" 条数据......");
    while (ok && !file.atEnd()) {
        // Told to end, the run stops between two lines and keeps the lines before.
        if (TerminationSignals::endRequested())
            break;
        ++position;
        addLog(logStart + QString::number(position) + logEnd);
        QStringList fields = SplitImportLine(file.readRecord(delimiters), delimiters, other, qualifier);
        if (fields.size() > columns)
            fields.erase(fields.begin() + columns, fields.end());
        ok = run.ImportLine(fields, position);
        // A repaint after the last line or a failed line as well, so the final state is shown.
        if (shown.elapsed() >= RepaintMilliseconds || file.atEnd() || !ok)
            showProgress();
    }
    // finish runs only when every line was imported without failure.
    if (ok && !run.finish())
        ok = false;
    if (!ok)
        m_failure = run.failureReason();
    return ok;
}

// The log goes to the Import folder under the current second, for example 20240101120000.log, then
// -1 to -99 when that name is taken.
void TfrmImport::saveLog()
{
    const QString folder = AppPaths::programFile(QStringLiteral("Import"));
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    // The lines are joined with CR LF at once; only a line that holds a line break of its own (a
    // reason from the database) needs its breaks made CR LF.
    const bool breaksInside = std::any_of(m_log.cbegin(), m_log.cend(), [](const QString& line) {
        return line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'));
    });
    const QString text = m_log.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QByteArray bytes = TextFiles::encode(breaksInside ? TextFiles::toCrLf(text) : text, TextFiles::Encoding::Gb18030);
    // A log of the same second never replaces another: the next free name is taken.
    for (int n = 0; n < 100; ++n) {
        const QString path = folder + QLatin1Char('/') + stamp + (n ? QStringLiteral("-%1").arg(n) : QString())
                             + QStringLiteral(".log");
        QFile file(path);
        // NewOnly fails when the file exists, so an existing log is never replaced; any other
        // failure is reported.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            Prompt::information(QStringLiteral("不能写入导入日志“%1”：%2").arg(path, ErrorReasons::File(file)), this);
            return;
        }
        QString error;
        if (!ErrorReasons::WriteAll(&file, bytes, &error)) {
            Prompt::information(QStringLiteral("不能写入导入日志“%1”：%2").arg(path, error), this);
            // A log that could not be written whole is removed.
            file.remove();
            return;
        }
        // Kept as the path of this run's log; the loop ends after the first name written.
        m_logFile = path;
        return;
    }
}
