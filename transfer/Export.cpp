/*
 * A four-tab wizard dialog exports records of one kind (ExportKind, an index into ExportCatalogue
 * and PickerForms) to a text file: the records, the fields and their order, the target file, then
 * the run. FormShow resets every tab each time code shows the dialog, loading the kind's field
 * catalogue and the records in SourceIds. Next and Back move between tabs once CheckPage accepts
 * the current one, and tab clicks go through PageControl1Change. bbnStartClick sets m_running,
 * which closeEvent and reject obey, then WriteExportFile hands the checked keys and chosen field
 * indexes to an ExportRun in slices and logs each slice; the log is saved, a message shown, and
 * the dialog accepted on success.
 */
#include "Export.h"

#include "Clock.h"
#include "Common.h"
#include "ExportCatalogue.h"
#include "ExportWriter.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "TerminationSignals.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Records read and written per slice of a run; the window shows its progress between slices.
constexpr int SliceSize = 1000;

// One hint per tab, indexed by the page number pageWithHint gets, so there must be as many entries
// as tabs the constructor adds (four).
const char* const PageHints[] = {
    "操作提示\n\n第一步：数据源\n\n列表中打勾的记录将被导出。点击“添加”可以选择更多的记录，"
    "点击“删除”从列表中去掉选中的记录。",
    "操作提示\n\n第二步：导出设置\n\n从左边的字段列表中选择需要导出的字段，右边列表中字段的顺序就是"
    "导出文件中各列的顺序，可以用“向上”和“向下”调整。",
    "操作提示\n\n第三步：目标文件\n\n点击“浏览”选择导出的文件名。如果该文件已经存在，它将被替换。",
    "操作提示\n\n第四步：导出\n\n点击“开始导出”执行导出。导出日志以导出的时间为文件名保存在 Export "
    "文件夹中。导出开始后不能取消。",
};

// Picker window per export kind, indexed by ExportKind; tbnAddSourceClick checks the index against
// ExportCatalogue::KindCount before using it.
const char* const PickerForms[] = {"TfrmCustomerLookForList", "TfrmRelatedManLookForList", "TfrmProjectLookForList",
                                   "TfrmContractLookForList", "TfrmActionLookForList",    "TfrmProductLookForList"};
// Index in PickerForms of the product picker, the one kind whose picker this dialog creates and
// deletes itself.
constexpr int ProductKind = 5;

// Wraps a tab's content with its hint: a fixed 170-pixel read-only text on the left, named
// mmoHint1 to mmoHint4, and the content taking all the width left.
QWidget* pageWithHint(int page, QWidget* content)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    auto* hint = new QPlainTextEdit(QString::fromUtf8(PageHints[page]));
    hint->setObjectName(QStringLiteral("mmoHint%1").arg(page + 1));
    hint->setReadOnly(true);
    hint->setFixedWidth(170);
    layout->addWidget(hint);
    layout->addWidget(content, 1);
    return widget;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Field lists have name and type columns; header sorting is off because the row order of
// lvwSelectedFields is the column order of the export file.
TListView* fieldList(const QString& name)
{
    auto* list = new TListView;
    list->setObjectName(name);
    list->addColumn(QStringLiteral("名称"), 110);
    list->addColumn(QStringLiteral("类型"), 60);
    list->setSortOnHeaderClick(false);
    return list;
}

} // namespace

// Builds the four tabs and wires the buttons; nothing is loaded here, as FormShow fills the lists
// each time the dialog is shown.
TfrmExport::TfrmExport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExport"));
    setModal(true);
    resize(700, 440);

    // Page 1: the records.
    auto* sourcePage = new QWidget;
    auto* sourceLayout = new QVBoxLayout(sourcePage);
    auto* sourceTools = new QHBoxLayout;
    tbnAddSource = new QToolButton;
    tbnAddSource->setObjectName(QStringLiteral("tbnAddSource"));
    tbnAddSource->setText(QStringLiteral("添加"));
    tbnDeleteSource = new QToolButton;
    tbnDeleteSource->setObjectName(QStringLiteral("tbnDeleteSource"));
    tbnDeleteSource->setText(QStringLiteral("删除"));
    sourceTools->addWidget(tbnAddSource);
    sourceTools->addWidget(tbnDeleteSource);
    sourceTools->addStretch();
    lvwSource = new TListView;
    lvwSource->setObjectName(QStringLiteral("lvwSource"));
    lvwSource->setCheckboxes(true);
    sourceLayout->addLayout(sourceTools);
    sourceLayout->addWidget(lvwSource);

    // Page 2: the fields.
    auto* fieldsPage = new QWidget;
    auto* fieldsLayout = new QHBoxLayout(fieldsPage);
    lvwAllFields = fieldList(QStringLiteral("lvwAllFields"));
    lvwSelectedFields = fieldList(QStringLiteral("lvwSelectedFields"));
    auto* moveButtons = new QVBoxLayout;
    btnLeft = button(QStringLiteral("btnLeft"), QStringLiteral(">"), fieldsPage);
    btnLeftAll = button(QStringLiteral("btnLeftAll"), QStringLiteral(">>"), fieldsPage);
    btnRight = button(QStringLiteral("btnRight"), QStringLiteral("<"), fieldsPage);
    btnRightAll = button(QStringLiteral("btnRightAll"), QStringLiteral("<<"), fieldsPage);
    moveButtons->addStretch();
    for (QPushButton* b : {btnLeft, btnLeftAll, btnRight, btnRightAll}) {
        b->setFixedWidth(40);
        moveButtons->addWidget(b);
    }
    moveButtons->addStretch();
    auto* orderButtons = new QVBoxLayout;
    btnUp = button(QStringLiteral("btnUp"), QStringLiteral("向上(&V)"), fieldsPage);
    btnDown = button(QStringLiteral("btnDown"), QStringLiteral("向下(&E)"), fieldsPage);
    orderButtons->addStretch();
    orderButtons->addWidget(btnUp);
    orderButtons->addWidget(btnDown);
    orderButtons->addStretch();
    fieldsLayout->addWidget(lvwAllFields, 1);
    fieldsLayout->addLayout(moveButtons);
    fieldsLayout->addWidget(lvwSelectedFields, 1);
    fieldsLayout->addLayout(orderButtons);

    // Page 3: the target file.
    auto* destPage = new QWidget;
    auto* destLayout = new QVBoxLayout(destPage);
    auto* destRow = new QHBoxLayout;
    sttDest = new QLabel;
    sttDest->setObjectName(QStringLiteral("sttDest"));
    sttDest->setFrameShape(QFrame::StyledPanel);
    sttDest->setMinimumHeight(24);
    sttDest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bbnPreview = button(QStringLiteral("bbnPreview"), QStringLiteral("浏览(&P)"), destPage);
    destRow->addWidget(sttDest, 1);
    destRow->addWidget(bbnPreview);
    destLayout->addWidget(new QLabel(QStringLiteral("导出到文件：")));
    destLayout->addLayout(destRow);
    destLayout->addStretch();

    // Page 4: the run.
    auto* runPage = new QWidget;
    auto* runLayout = new QVBoxLayout(runPage);
    bbnStart = button(QStringLiteral("bbnStart"), QStringLiteral("开始导出(&S)"), runPage);
    pnlResult = new QWidget;
    pnlResult->setObjectName(QStringLiteral("pnlResult"));
    auto* resultLayout = new QVBoxLayout(pnlResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    lblPrompt = new QLabel(QStringLiteral("正在导出选择的数据，请稍候......"));
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    mmoLog = new QPlainTextEdit;
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    resultLayout->addWidget(lblPrompt);
    resultLayout->addWidget(ProgressBar1);
    resultLayout->addWidget(mmoLog, 1);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(bbnStart);
    startRow->addStretch();
    runLayout->addLayout(startRow);
    runLayout->addWidget(pnlResult, 1);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(pageWithHint(0, sourcePage), QStringLiteral("数据源"));
    PageControl1->addTab(pageWithHint(1, fieldsPage), QStringLiteral("导出设置"));
    PageControl1->addTab(pageWithHint(2, destPage), QStringLiteral("目标文件"));
    PageControl1->addTab(pageWithHint(3, runPage), QStringLiteral("导出..."));

    btnPre = button(QStringLiteral("btnPre"), QStringLiteral("上一步(&P)"), this);
    btnNext = button(QStringLiteral("btnNext"), QStringLiteral("下一步(&N)"), this);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"), this);
    // Not auto-default, so Enter in the dialog does not press the focused button and start an
    // export or change tab.
    for (QPushButton* b : {btnPre, btnNext, btnCancel, bbnStart, bbnPreview})
        b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnPre);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);

    connect(btnNext, &QPushButton::clicked, this, &TfrmExport::btnNextClick);
    connect(btnPre, &QPushButton::clicked, this, &TfrmExport::btnPreClick);
    // Cancel goes through reject, which does nothing while a run is going.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmExport::reject);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmExport::PageControl1Change);
    connect(tbnAddSource, &QToolButton::clicked, this, &TfrmExport::tbnAddSourceClick);
    connect(tbnDeleteSource, &QToolButton::clicked, this, &TfrmExport::tbnDeleteSourceClick);
    // Single-arrow buttons and double clicks move the selected rows; double-arrow buttons move
    // every row.
    connect(btnLeft, &QPushButton::clicked, this, [this] { MoveFields(lvwAllFields, lvwSelectedFields, false); });
    connect(btnLeftAll, &QPushButton::clicked, this, [this] { MoveFields(lvwAllFields, lvwSelectedFields, true); });
    connect(btnRight, &QPushButton::clicked, this, [this] { MoveFields(lvwSelectedFields, lvwAllFields, false); });
    connect(btnRightAll, &QPushButton::clicked, this, [this] { MoveFields(lvwSelectedFields, lvwAllFields, true); });
    connect(lvwAllFields, &TListView::itemDoubleClicked, this, [this] { MoveFields(lvwAllFields, lvwSelectedFields, false); });
    connect(lvwSelectedFields, &TListView::itemDoubleClicked, this,
            [this] { MoveFields(lvwSelectedFields, lvwAllFields, false); });
    connect(btnUp, &QPushButton::clicked, this, [this] { MoveSelectedField(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { MoveSelectedField(1); });
    // Any change of selection re-enables only the buttons that have something to act on.
    connect(lvwAllFields, &TListView::itemSelectionChanged, this, &TfrmExport::UpdateFieldButtons);
    connect(lvwSelectedFields, &TListView::itemSelectionChanged, this, &TfrmExport::UpdateFieldButtons);
    connect(bbnPreview, &QPushButton::clicked, this, &TfrmExport::bbnPreviewClick);
    connect(bbnStart, &QPushButton::clicked, this, &TfrmExport::bbnStartClick);
}

void TfrmExport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows asked for by code (show, exec) reset the wizard; a spontaneous show from the
    // window system, such as after the window is restored, keeps what the user did.
    if (!event->spontaneous())
        FormShow();
}

void TfrmExport::closeEvent(QCloseEvent* event)
{
    // While a run is going, closing by the title bar is refused, as reject refuses Esc and Cancel.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfrmExport::reject()
{
    // A started run cannot be cancelled: it would leave no log of what it did.
    if (!m_running)
        QDialog::reject();
}

void TfrmExport::FormShow()
{
    // With no catalogue entry for ExportKind the title is empty, the prompt is the default, and no
    // columns, fields or records are loaded.
    const ExportCatalogue::Kind* kind = ExportCatalogue::kindOf(ExportKind);
    setWindowTitle(kind ? kind->windowCaption : QString());
    lblPrompt->setText(kind ? kind->prompt : QStringLiteral("正在导出选择的数据，请稍候......"));
    // Tabs cannot be chosen by clicking until Next or Back has been pressed once.
    m_navigation = Navigation::Locked;
    btnPre->setEnabled(false);
    btnNext->setEnabled(true);
    btnCancel->setEnabled(true);
    pnlResult->hide();
    ShowPage(0);
    sttDest->clear();
    mmoLog->clear();
    m_log.clear();
    LoadFieldCatalogue();
    // Columns are dropped before SetupSourceColumns adds them, so showing the dialog again does
    // not add them twice.
    lvwSource->clearColumns();
    SetupSourceColumns();
    lvwSource->clear();
    LoadSourceRecords();
}

void TfrmExport::SetupSourceColumns()
{
    if (const ExportCatalogue::Kind* kind = ExportCatalogue::kindOf(ExportKind))
        for (const ExportCatalogue::SourceColumn& c : kind->sourceColumns)
            lvwSource->addColumn(c.caption, c.width, c.alignment);
}

// Adds rows for the keys in SourceIds to those already listed; only FormShow empties the list
// first. Keys that do not parse as integers are dropped, and nothing is added when the kind, the
// database or the keys are missing.
void TfrmExport::LoadSourceRecords()
{
    const ExportCatalogue::Kind* kind = ExportCatalogue::kindOf(ExportKind);
    if (!kind || !dmeDatabase || SourceIds.isEmpty())
        return;
    QList<int> keys;
    for (const QString& id : SourceIds) {
        bool ok = false;
        const int key = id.trimmed().toInt(&ok);
        if (ok)
            keys << key;
    }
    ExportCatalogue::RecordReader reader(&dmeDatabase->ADOConnection1, ExportKind, ExportCatalogue::SourceListColumns(ExportKind));
    QHash<int, QStringList> rows;
    QString error;
    // Reads at most 5000 keys per call, merging into rows; 12000 keys make three calls (0-4999,
    // 5000-9999, 10000-11999). A failing call shows its error and returns before the list is
    // touched.
    for (int from = 0; from < keys.size(); from += 5000) {
        if (!reader.read(keys.mid(from, 5000), &rows, &error)) {
            ShowInfoMessage(error);
            return;
        }
    }
    // One row per key handed in, in that order (a key picked twice stands twice); a record
    // deleted meanwhile has no row.
    lvwSource->beginUpdate();
    for (int key : keys) {
        const auto row = rows.constFind(key);
        if (row == rows.constEnd())
            continue;
        TListItem item;
        for (int i = 0; i < row->size(); ++i)
            item.texts << FormatCellValue(row->at(i), kind->sourceColumns.at(i).format);
        // The key is kept as the row's data; CheckedKeys and the check loop below read it back.
        item.data = key;
        lvwSource->addItem(std::move(item));
    }
    lvwSource->endUpdate();
    // Rows of these keys are checked, earlier rows with the same key included; other earlier rows
    // keep their check state.
    const QSet<int> handedIn(keys.cbegin(), keys.cend());
    for (int r = 0; r < lvwSource->itemCount(); ++r)
        if (handedIn.contains(lvwSource->itemId(r)))
            lvwSource->setItemChecked(r, true);
}

// Fills lvwAllFields with every field of the kind, each row's data being its index in
// kind->fields; WriteExportFile hands these indexes to the run in the order of lvwSelectedFields.
void TfrmExport::LoadFieldCatalogue()
{
    lvwAllFields->clear();
    lvwSelectedFields->clear();
    if (const ExportCatalogue::Kind* kind = ExportCatalogue::kindOf(ExportKind)) {
        for (int i = 0; i < kind->fields.size(); ++i) {
            TListItem item;
            item.texts = QStringList{kind->fields.at(i).caption, kind->fields.at(i).typeLabel};
            item.data = i;
            lvwAllFields->addItem(std::move(item));
        }
    }
    UpdateFieldButtons();
}

// Keys of the checked rows of lvwSource, taken from their data in row order; an id that does not
// parse becomes 0.
QList<int> TfrmExport::CheckedKeys() const
{
    QStringList ids;
    CollectCheckedIds(lvwSource, ids);
    QList<int> keys;
    for (const QString& id : ids)
        keys << id.toInt();
    return keys;
}

// Validates the tab being left: page 0 needs a checked record, page 1 a chosen field, page 2 a
// file name; the last tab and any other index pass. Page 0 also stores the checked count.
bool TfrmExport::CheckPage(int page)
{
    switch (page) {
    case 0:
        m_checkedCount = int(CheckedKeys().size());
        if (m_checkedCount == 0) {
            ShowInfoMessage(QStringLiteral("请选择需要导出的数据，否则无法执行”下一步“操作......"));
            return false;
        }
        return true;
    case 1:
        if (lvwSelectedFields->itemCount() == 0) {
            ShowInfoMessage(QStringLiteral("请选择需要导出的数据字段，否则无法执行”下一步“操作......"));
            return false;
        }
        return true;
    case 2:
        if (sttDest->text().isEmpty()) {
            ShowInfoMessage(QStringLiteral("请选择导出的文件名，否则无法执行”下一步“操作......"));
            return false;
        }
        return true;
    default:
        return true;
    }
}

void TfrmExport::ShowPage(int page)
{
    // The flag makes PageControl1Change ignore the currentChanged signal that setCurrentIndex
    // sends here.
    m_changingPage = true;
    PageControl1->setCurrentIndex(page);
    m_changingPage = false;
    m_page = page;
    const int last = PageControl1->count() - 1;
    // Back is off on the first tab, Next on the last, the run tab, where bbnStart takes over.
    btnPre->setEnabled(page > 0);
    btnNext->setEnabled(page < last);
}

// A click on a page's tab: refused until Next or Back was used, checked like Next while going
// forward, free while going back.
void TfrmExport::PageControl1Change(int page)
{
    // The tab widget has already switched when this runs, so ShowPage(m_page) switches back first.
    // Forward and Backward are whichever of Next or Back was pressed last, not the direction of
    // the clicked tab: after Back any tab can be clicked without a check, after Next the current
    // tab must pass CheckPage, and during a run none can.
    if (m_changingPage || page == m_page)
        return;
    const int wanted = page;
    ShowPage(m_page); // stay until the change is allowed
    if (m_running || m_navigation == Navigation::Locked)
        return;
    if (m_navigation == Navigation::Forward && !CheckPage(m_page))
        return;
    ShowPage(wanted);
}

void TfrmExport::btnNextClick()
{
    // The direction is set even when the check fails, so tab clicks are then checked like Next.
    m_navigation = Navigation::Forward;
    if (m_page < PageControl1->count() - 1 && CheckPage(m_page))
        ShowPage(m_page + 1);
}

void TfrmExport::btnPreClick()
{
    // After Back, tab clicks move freely, without CheckPage.
    m_navigation = Navigation::Backward;
    if (m_page > 0)
        ShowPage(m_page - 1);
}

void TfrmExport::tbnAddSourceClick()
{
    // An ExportKind outside the catalogue has no picker; the button does nothing.
    if (ExportKind < 0 || ExportKind >= ExportCatalogue::KindCount)
        return;
    const QString form = QString::fromLatin1(PickerForms[ExportKind]);
    // The product picker is made for this use only; the others are the program's shared pickers.
    const bool ownPicker = ExportKind == ProductKind;
    // The product picker is created with this dialog as parent and deleted below; a shared picker
    // comes from SharedDialogs and is never deleted here.
    QWidget* widget = ownPicker ? WindowRegistry::create(form, this) : SharedDialogs::Get(form);
    auto* dialog = qobject_cast<QDialog*>(widget);
    IRecordPicker* picker = windowAs<IRecordPicker>(widget);
    // A window that is not a dialog or not a record picker is dropped, and deleted only when this
    // dialog made it.
    if (!dialog || !picker) {
        if (ownPicker)
            delete widget;
        return;
    }
    // SourceIds holds only the latest pick, whose records LoadSourceRecords adds to the rows
    // already listed. A cancelled pick empties SourceIds but leaves the list as it was.
    SourceIds.clear();
    picker->SetMultiSelect(true);
    if (dialog->exec() == QDialog::Accepted) {
        SourceIds << picker->selectedIds();
        LoadSourceRecords();
    }
    // Single selection is set back once the pick ends, so the shared picker behaves as before for
    // its other users.
    picker->SetMultiSelect(false);
    if (ownPicker)
        delete dialog;
}

void TfrmExport::tbnDeleteSourceClick()
{
    // The selected rows are removed whether checked or not.
    lvwSource->removeItems(lvwSource->selectedRows());
}

void TfrmExport::MoveFields(TListView* from, TListView* to, bool all)
{
    // Rows are gathered before any is moved, then removed in one call, so indexes do not shift
    // while they are copied; moved rows go to the end of the target list in their old order and
    // keep their field index.
    const int count = from->itemCount();
    QList<int> rows;
    for (int r = 0; r < count; ++r)
        if (all || from->isItemSelected(r))
            rows << r;
    for (int r : rows)
        to->addItem(from->item(r));
    from->removeItems(rows);
    UpdateFieldButtons();
}

void TfrmExport::MoveSelectedField(int step)
{
    // Only a single selected row moves; with none or several, nothing happens.
    const QList<int> selected = lvwSelectedFields->selectedRows();
    if (selected.size() != 1)
        return;
    const int row = selected.first();
    const int target = row + step;
    // A row cannot move above the first or below the last: row 0 with step -1 gives target -1 and
    // stops here.
    if (target < 0 || target >= lvwSelectedFields->itemCount())
        return;
    // The row is taken out and put back at its new index (row 2, step -1: removed, then inserted
    // at 1) and selected again, so the next click moves the same field.
    const TListItem item = lvwSelectedFields->item(row);
    lvwSelectedFields->removeItem(row);
    lvwSelectedFields->insertItem(target, item);
    lvwSelectedFields->selectItem(target);
    UpdateFieldButtons();
}

// Arrows are enabled when they have rows to move; Up and Down only with exactly one selected row
// that is not already first (Up) or last (Down).
void TfrmExport::UpdateFieldButtons()
{
    btnLeft->setEnabled(lvwAllFields->selectedCount() > 0);
    btnLeftAll->setEnabled(lvwAllFields->itemCount() > 0);
    btnRight->setEnabled(lvwSelectedFields->selectedCount() > 0);
    btnRightAll->setEnabled(lvwSelectedFields->itemCount() > 0);
    const QList<int> selected = lvwSelectedFields->selectedRows();
    const bool one = selected.size() == 1;
    btnUp->setEnabled(one && selected.first() > 0);
    btnDown->setEnabled(one && selected.first() < lvwSelectedFields->itemCount() - 1);
}

void TfrmExport::bbnPreviewClick()
{
    QString name = Prompt::saveFileName(QStringLiteral("导出到文件"), {}, QStringLiteral("文本文件(*.TXT *.txt)"), this);
    // A cancelled dialog keeps the earlier file name.
    if (name.isEmpty())
        return;
    // A name with no suffix gets ".txt" ("report" becomes "report.txt"); one with any suffix, such
    // as "a.csv", is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    sttDest->setText(name);
}

void TfrmExport::AddLog(const QStringList& lines)
{
    // Lines go both to m_log, which bbnStartClick saves as the export log, and to the visible log.
    m_log << lines;
    mmoLog->appendPlainText(lines.join(QLatin1Char('\n')));
}

bool TfrmExport::WriteExportFile()
{
    // Without a database nothing is written and false is returned; m_failureReason keeps the value
    // bbnStartClick cleared.
    if (!dmeDatabase)
        return false;
    QList<int> fields;
    // Each selected field's data is its index in the kind's catalogue; their row order becomes the
    // column order.
    for (int r = 0; r < lvwSelectedFields->itemCount(); ++r)
        fields << lvwSelectedFields->itemId(r);
    // The keys are read again from the checked rows; the run writes to the file named in sttDest.
    ExportRun run(&dmeDatabase->ADOConnection1, ExportKind, fields, CheckedKeys(), sttDest->text());
    bool ok = run.start();
    // Each step handles up to SliceSize records; run.done() is the count so far, shown against the
    // range of checked keys set in bbnStartClick.
    while (ok && !run.atEnd()) {
        // Told to end (SIGTERM, SIGHUP), the run stops: its file is not put in place, and what
        // stood at the target stays.
        if (TerminationSignals::endRequested())
            return false;
        QStringList lines;
        ok = run.step(SliceSize, &lines);
        AddLog(lines);
        ProgressBar1->setValue(run.done());
        // Let the bar and the log repaint; the user's input waits until the run is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // finish() is called only when start and every step succeeded; whichever of them fails leaves
    // its error as the reason.
    ok = ok && run.finish();
    if (!ok) {
        m_failureReason = run.error();
        return false;
    }
    // The success message reports the records written, not the count checked on page 0; records
    // deleted since they were picked are counted by skipped() and logged apart.
    m_checkedCount = run.written();
    if (run.skipped() > 0)
        AddLog({QString(), QStringLiteral("有 %1 条数据在导出前已被删除，没有导出。").arg(run.skipped())});
    return true;
}

void TfrmExport::bbnStartClick()
{
    if (m_running)
        return;
    m_running = true;
    btnCancel->setEnabled(false);
    btnPre->setEnabled(false);
    bbnStart->setEnabled(false);
    m_failureReason.clear();
    pnlResult->show();
    const QList<int> keys = CheckedKeys();
    // The range is at least 0..1, since a 0..0 range makes QProgressBar show a busy indicator.
    ProgressBar1->setRange(0, std::max(1, int(keys.size())));
    ProgressBar1->setValue(0);
    mmoLog->clear();
    m_log.clear();
    // The log opens with the kind's prompt and a blank line.
    AddLog({lblPrompt->text(), QString()});

    const bool ok = WriteExportFile();
    // On this path no log is saved, no message shown and the buttons stay disabled.
    if (TerminationSignals::endRequested()) {
        // The program is ending: nobody is left to read a message, which would keep it up.
        m_running = false;
        return;
    }
    QString text;
    if (ok) {
        text = QStringLiteral("成功导出选择的 %1 条数据！").arg(m_checkedCount);
    } else {
        text = QStringLiteral("导出数据时发生错误，错误原因如下：\r\n\r\n") + m_failureReason
               + QStringLiteral("\r\n\r\n请重试......");
    }
    AddLog({QString()});
    // The message's "\r\n" becomes "\n" before the split, so log lines carry no carriage returns;
    // the message itself keeps them.
    AddLog(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n')));
    QString path;
    QString error;
    // The log, ending with the outcome lines, is saved under Clock::now() before the message is
    // shown; m_running stays true through ShowInfoMessage, so the dialog cannot be cancelled or
    // closed meanwhile.
    const bool logSaved = SaveExportLog(m_log, Clock::now(), &path, &error);
    ShowInfoMessage(text);
    m_running = false;
    btnCancel->setEnabled(true);
    btnPre->setEnabled(true);
    bbnStart->setEnabled(true);
    // Here the dialog stays open with the result panel shown, even after a successful export.
    if (!logSaved) {
        // The export file is written; what is missing is the record of it, which the user must hear.
        ShowInfoMessage(QStringLiteral("无法保存导出日志：") + error);
        return;
    }
    // Success closes the dialog; after a failure the result panel is hidden and Start can be
    // pressed again with the same settings.
    if (ok)
        accept();
    else
        pnlResult->hide();
}
