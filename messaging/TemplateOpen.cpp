/*
 * The template picker dialog: it lists the template classes and templates read once from the
 * database into m_classes and m_templates, and every later change (new class, rename, delete, new
 * template) updates the database, those lists, the drop-down and the shared model together.
 * Navigation always goes through ShowFolder, which refills the model that both the icon view and
 * the detail view show, appends the folder to m_history for Back and Up, and moves the drop-down
 * and the outlook bar to match. m_filling silences SelectionChanged and ItemRenamed while code
 * adds or removes rows. SetSaveMode and SetAllowedTypes only store their values, and showEvent
 * applies them, so they are to be called before the dialog is shown. OK picks the selected
 * template, or in save mode replaces a selected template of the same name or makes a new file and
 * record in the open class.
 */
#include "TemplateOpen.h"

#include "Clock.h"
#include "NavBar.h"
#include "Prompt.h"
#include "RecordValues.h"
#include "TemplateStore.h"
#include "ViewOnlyData.h"
#include "dmeDatabase.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The three kinds, as the outlook bar, the drop-down and the new-class names show them.
struct KindEntry {
    const char* caption;
    const char* itemName;
    const char* newClassName;
};
// Indexed by the template type (0 e-mail, 1 short message, 2 fax, as TemplateType codes them), so
// Kinds[type], the bar item at place type and the allowed bit 1 << type all name the same kind.
const KindEntry Kinds[] = {
    {"邮件模板", "itmEmailTemplates", "新建 邮件模板分类"},
    {"短消息模板", "itmShortMessageTemplates", "新建 短消息模板分类"},
    {"传真模板", "itmFaxTemplates", "新建 传真模板分类"},
};
// Loops index Kinds directly with 0 to KindCount - 1, so this must stay equal to the number of
// entries above.
constexpr int KindCount = 3;

// Roles of the first cell of a row and of a drop-down item.
constexpr int RowKindRole = Qt::UserRole + 1;
// KeyRole holds a row's class id or template id, and in the drop-down a class id, or -1 for a
// kind's own item; TypeRole holds a drop-down item's template type.
constexpr int KeyRole = Qt::UserRole + 2;
constexpr int TypeRole = Qt::UserRole + 3;

// OpenCaption and SaveCaption are also compared with btnOpen's text in btnOpenClick to tell which
// action the button stands for, so the button must only ever show these exact strings.
const QString ClassCaption = QStringLiteral("模板夹");
const QString TemplateCaption = QStringLiteral("模板");
const QString OpenCaption = QStringLiteral("打开(&O)");
const QString SaveCaption = QStringLiteral("保存(&S)");

QIcon folderIcon()
{
    return qApp->style()->standardIcon(QStyle::SP_DirIcon);
}
QIcon templateIcon()
{
    return qApp->style()->standardIcon(QStyle::SP_FileIcon);
}
QIcon kindIcon()
{
    return qApp->style()->standardIcon(QStyle::SP_DirHomeIcon);
}

QString timeText(const QDateTime& t)
{
    // A time read from a null column is invalid and shows as an empty cell.
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// The current date and time as the old day count (days since 1899-12-30 with the time as a
// fraction) times 100000, whole part: the number a new class's name ends with.
qint64 dayStamp(const QDateTime& now)
{
    const double days = double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
    // Example: at noon on 1899-12-31, days = 1 + 0.5 = 1.5, and 1.5 x 100000 gives 150000. One
    // step of the stamp is 1/100000 of a day, 0.864 seconds, so classes made within one step get
    // the same stamp.
    return qint64(std::floor(days * 100000.0));
}

// Where a template may be saved when no class of the kinds being saved is open: a class must be
// made (none of those kinds exists yet) or opened first.
QString whereToSaveText(const QList<TTemplateClass>& classes, int allowedKinds)
{
    // Only the allowed kinds are named and checked. For allowed kinds 5 (e-mail and fax), where
    // reads "“邮件模板”或“传真模板”", and the message asking to make a class first is chosen only when
    // neither kind has a class.
    QStringList kinds;
    bool anyClass = false;
    for (int type = 0; type < KindCount; ++type) {
        if (!(allowedKinds & (1 << type)))
            continue;
        kinds << QStringLiteral("“") + QString::fromUtf8(Kinds[type].caption) + QStringLiteral("”");
        anyClass = anyClass || std::any_of(classes.cbegin(), classes.cend(),
                                           [type](const TTemplateClass& c) { return c.TemplateType == type; });
    }
    const QString where = kinds.join(QStringLiteral("或"));
    if (!anyClass)
        return QStringLiteral("模板只能保存在模板分类中，%1下还没有分类。请先单击“查找范围”右边的“新建分类”按钮，在%1下建立一个分类，"
                              "双击打开它，再保存模板。")
            .arg(where);
    return QStringLiteral("模板只能保存在模板分类中。请先在%1下双击打开一个分类（或者单击“查找范围”右边的“新建分类”按钮建立一个），"
                          "再保存模板。")
        .arg(where);
}

QString lastErrorText()
{
    return dmeDatabase ? dmeDatabase->lastError() : QStringLiteral("数据库没有打开。");
}

} // namespace

// The model is owned by the dialog and shared by both views, so a row added or removed shows in
// whichever view is current.
TfrmTemplateOpen::TfrmTemplateOpen(QWidget* parent) : QDialog(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmTemplateOpen"));
    setWindowTitle(QStringLiteral("打开模板"));
    resize(720, 440);
    buildControls();

    // The lists are read once: templates saved elsewhere meanwhile appear in the next picker.
    QString error;
    // When the classes cannot be read, the templates are not read at all; the error is reported
    // and the dialog goes on with whatever rows were appended before the failure.
    if (!LoadTemplateClasses(m_classes, &error) || !LoadActionTemplates(m_templates, &error))
        reportError(QStringLiteral("不能读取模板列表"), error);
    // The drop-down is built from m_classes, so it must come after the load. SetAllowedTypes(0)
    // gives the types box its entry for no choice until the caller sets the kinds.
    buildSearchRange();
    SetAllowedTypes(0);
}

void TfrmTemplateOpen::buildControls()
{
    fcOutlookBar1 = new NavBar(this);
    fcOutlookBar1->setObjectName(QStringLiteral("fcOutlookBar1"));
    // One page whose items are checkable, so HighlightKind can mark the kind shown.
    const int page = fcOutlookBar1->addPage(QStringLiteral("所有模板"));
    for (int type = 0; type < KindCount; ++type) {
        QToolButton* item = fcOutlookBar1->addItem(page, QString::fromUtf8(Kinds[type].caption), kindIcon(),
                                                   QString::fromLatin1(Kinds[type].itemName));
        item->setCheckable(true);
    }
    fcOutlookBar1->setFixedWidth(110);
    // The page holds one item per kind, in the order of the kinds: an item's place is its kind.
    connect(fcOutlookBar1, &NavBar::itemClicked, this, [this, page](QToolButton* item) {
        // The item's place on the page is its type; -1 when the item is not on the page, which
        // opens nothing.
        const int type = int(fcOutlookBar1->items(page).indexOf(item));
        if (type >= 0)
            ShowFolder(Folder{type, -1});
    });

    cbxSearchRange = new QComboBox(this);
    cbxSearchRange->setObjectName(QStringLiteral("cbxSearchRange"));
    cbxSearchRange->setMinimumWidth(260);
    // activated fires only for the user's choice; ShowFolder sets the index itself under a signal
    // blocker.
    connect(cbxSearchRange, &QComboBox::activated, this, [this](int index) {
        ShowFolder(Folder{cbxSearchRange->itemData(index, TypeRole).toInt(), cbxSearchRange->itemData(index, KeyRole).toInt()});
    });
    auto* rangeLabel = new QLabel(QStringLiteral("查找范围(&R)："), this);
    rangeLabel->setBuddy(cbxSearchRange);

    // Icons only: a screen reader names each button by its accessible name, the hint describes it.
    auto makeTool = [this](const char* name, QStyle::StandardPixmap icon, const QString& accessibleName,
                           const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setAccessibleName(accessibleName);
        b->setAccessibleDescription(hint);
        b->setAutoRaise(true);
        return b;
    };
    tbnBack = makeTool("tbnBack", QStyle::SP_ArrowBack, QStringLiteral("返回"),
                       QStringLiteral("返回到上一个打开的模板分类"));
    tbnUp = makeTool("tbnUp", QStyle::SP_FileDialogToParent, QStringLiteral("上一级"),
                     QStringLiteral("打开上一级模板分类"));
    tbnNew = makeTool("tbnNew", QStyle::SP_FileDialogNewFolder, QStringLiteral("新建分类"),
                      QStringLiteral("新建当前类型的模板的一个子分类"));
    tbnDelete = makeTool("tbnDelete", QStyle::SP_TrashIcon, QStringLiteral("删除"), QStringLiteral("删除"));
    tbnView = makeTool("tbnView", QStyle::SP_FileDialogListView, QStringLiteral("查看方式"),
                       QStringLiteral("选择以大图标、小图标、列表或者详细资料方式查看内容"));
    // The button only opens its menu; the view is chosen by the menu's actions.
    tbnView->setPopupMode(QToolButton::InstantPopup);
    connect(tbnBack, &QToolButton::clicked, this, &TfrmTemplateOpen::tbnBackClick);
    connect(tbnUp, &QToolButton::clicked, this, &TfrmTemplateOpen::tbnUpClick);
    connect(tbnNew, &QToolButton::clicked, this, &TfrmTemplateOpen::tbnNewClick);
    connect(tbnDelete, &QToolButton::clicked, this, &TfrmTemplateOpen::tbnDeleteClick);

    auto* viewMenu = new QMenu(tbnView);
    auto* viewGroup = new QActionGroup(viewMenu);
    // The style numbers 1 to 4 index the actions in SetViewStyle, so the order of the four
    // makeView calls must match them.
    auto makeView = [&](const QString& caption, const char* name, int style) {
        QAction* a = viewMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        viewGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, style] { SetViewStyle(style); });
        return a;
    };
    mniLargeIcon = makeView(QStringLiteral("大图标(&L)"), "mniLargeIcon", 1);
    mniSmallIcon = makeView(QStringLiteral("小图标(&S)"), "mniSmallIcon", 2);
    mniList = makeView(QStringLiteral("列表(&I)"), "mniList", 3);
    mniReport = makeView(QStringLiteral("详细资料(&R)"), "mniReport", 4);
    tbnView->setMenu(viewMenu);

    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("备注"), QStringLiteral("创建时间")});
    // itemChanged also fires when code changes an item, so ItemRenamed filters by m_filling, the
    // column and KeyRole.
    connect(m_model, &QStandardItemModel::itemChanged, this, &TfrmTemplateOpen::ItemRenamed);

    lvwIcons = new QListView(this);
    lvwIcons->setObjectName(QStringLiteral("lvwIcons"));
    lvwDetails = new QTreeView(this);
    lvwDetails->setObjectName(QStringLiteral("lvwDetails"));
    lvwDetails->setRootIsDecorated(false);
    lvwDetails->setModel(m_model);
    lvwIcons->setModel(m_model);
    // Because both views share the details view's selection model, SelectedRow and SelectRow work
    // the same whichever view is showing.
    lvwIcons->setSelectionModel(lvwDetails->selectionModel()); // one selection in both views
    const int widths[] = {140, 70, 200, 130};
    for (int c = 0; c < 4; ++c)
        lvwDetails->setColumnWidth(c, widths[c]);
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(lvwIcons), static_cast<QAbstractItemView*>(lvwDetails)}) {
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Templates and classes kept in data that may only be viewed are not renamed.
        v->setEditTriggers(ViewOnlyData::Active() ? QAbstractItemView::NoEditTriggers
                                                  : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { RowDoubleClicked(i.row()); });
    }
    connect(lvwDetails->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmTemplateOpen::SelectionChanged);
    // The stack holds the icon view and the details view; SetViewStyle switches between them.
    ListView1 = new QStackedWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->addWidget(lvwIcons);
    ListView1->addWidget(lvwDetails);

    edtTemplateName = new QLineEdit(this);
    edtTemplateName->setObjectName(QStringLiteral("edtTemplateName"));
    // textEdited fires only for the user's typing, so the setText in SelectionChanged does not
    // come back here.
    connect(edtTemplateName, &QLineEdit::textEdited, this, &TfrmTemplateOpen::NameEdited);
    auto* nameLabel = new QLabel(QStringLiteral("模板名称(&N)："), this);
    nameLabel->setBuddy(edtTemplateName);
    cbxTemplateTypes = new QComboBox(this);
    cbxTemplateTypes->setObjectName(QStringLiteral("cbxTemplateTypes"));
    auto* typesLabel = new QLabel(QStringLiteral("模板类型(&T)："), this);
    typesLabel->setBuddy(cbxTemplateTypes);
    btnOpen = new QPushButton(OpenCaption, this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    // As default button, Enter in the dialog triggers it.
    btnOpen->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOpen, &QPushButton::clicked, this, &TfrmTemplateOpen::btnOpenClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(rangeLabel);
    top->addWidget(cbxSearchRange, 1);
    for (QToolButton* b : {tbnBack, tbnUp, tbnNew, tbnDelete, tbnView})
        top->addWidget(b);
    auto* bottom = new QGridLayout;
    bottom->addWidget(nameLabel, 0, 0);
    bottom->addWidget(edtTemplateName, 0, 1);
    bottom->addWidget(btnOpen, 0, 2);
    bottom->addWidget(typesLabel, 1, 0);
    bottom->addWidget(cbxTemplateTypes, 1, 1);
    bottom->addWidget(btnCancel, 1, 2);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(ListView1, 1);
    right->addLayout(bottom);
    auto* whole = new QHBoxLayout(this);
    whole->addWidget(fcOutlookBar1);
    whole->addLayout(right, 1);
}

void TfrmTemplateOpen::buildSearchRange()
{
    // Each kind's item is followed directly by its classes, indented by four blanks, in m_classes
    // order; tbnNewClick relies on this order to insert a new class after its kind's last class.
    cbxSearchRange->clear();
    for (int type = 0; type < KindCount; ++type) {
        cbxSearchRange->addItem(kindIcon(), QString::fromUtf8(Kinds[type].caption));
        const int kindIndex = cbxSearchRange->count() - 1;
        cbxSearchRange->setItemData(kindIndex, type, TypeRole);
        cbxSearchRange->setItemData(kindIndex, -1, KeyRole);
        for (const TTemplateClass& c : std::as_const(m_classes)) {
            if (c.TemplateType != type)
                continue;
            cbxSearchRange->addItem(folderIcon(), QStringLiteral("    ") + c.Name);
            cbxSearchRange->setItemData(cbxSearchRange->count() - 1, type, TypeRole);
            cbxSearchRange->setItemData(cbxSearchRange->count() - 1, c.ClassId, KeyRole);
        }
    }
}

int TfrmTemplateOpen::comboIndexOf(const Folder& folder) const
{
    for (int i = 0; i < cbxSearchRange->count(); ++i)
        if (cbxSearchRange->itemData(i, TypeRole).toInt() == folder.Type
            && cbxSearchRange->itemData(i, KeyRole).toInt() == folder.ClassId)
            return i;
    // setCurrentIndex(-1) with this answer leaves the drop-down with no item shown.
    return -1;
}

void TfrmTemplateOpen::SetSaveMode(bool saveMode)
{
    // Only stored: showEvent sets the title, the button and the name box from it.
    SaveMode = saveMode;
}

void TfrmTemplateOpen::SetAllowedTypes(int kinds)
{
    // Example: kinds 3 gives the single entry "模板（邮件模板，短消息模板）"; no allowed kind gives the entry
    // for no choice.
    AllowedKinds = kinds;
    QStringList names;
    for (int type = 0; type < KindCount; ++type)
        if (allowed(type))
            names << QString::fromUtf8(Kinds[type].caption);
    cbxTemplateTypes->clear();
    cbxTemplateTypes->addItem(names.isEmpty() ? QStringLiteral("模板（无可选模版）")
                                              : QStringLiteral("模板（") + names.join(QStringLiteral("，")) + QStringLiteral("）"));
    cbxTemplateTypes->setCurrentIndex(0);
}

void TfrmTemplateOpen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system (for instance a restore), so the setup below
    // runs only when the program shows the dialog; each such show opens a folder and adds it to
    // m_history.
    if (event->spontaneous())
        return;
    SetViewStyle(3);
    setWindowTitle(SaveMode ? QStringLiteral("保存模板") : QStringLiteral("打开模板"));
    btnOpen->setText(SaveMode ? SaveCaption : OpenCaption);
    edtTemplateName->setReadOnly(!SaveMode);
    // The first allowed kind is opened; with no allowed kind, no folder is opened and the list
    // stays as it was.
    for (int type = 0; type < KindCount; ++type) {
        if (allowed(type)) {
            ShowFolder(Folder{type, -1});
            break;
        }
    }
    UpdateOpenButton();
}

void TfrmTemplateOpen::SetViewStyle(int style)
{
    m_viewStyle = style;
    QAction* checked[] = {mniLargeIcon, mniSmallIcon, mniList, mniReport};
    // style must be 1 to 4: it indexes the four view actions, and checking one unchecks the others
    // through their action group.
    checked[style - 1]->setChecked(true);
    if (style == 4) {
        ListView1->setCurrentWidget(lvwDetails);
        return;
    }
    lvwIcons->setViewMode(style == 1 ? QListView::IconMode : QListView::ListMode);
    // With wrapping on, a top-to-bottom flow fills columns, while both icon styles fill rows left
    // to right.
    lvwIcons->setFlow(style == 3 ? QListView::TopToBottom : QListView::LeftToRight); // a list runs in columns
    lvwIcons->setWrapping(true);
    lvwIcons->setResizeMode(QListView::Adjust);
    lvwIcons->setIconSize(style == 1 ? QSize(32, 32) : QSize(16, 16));
    // Only large icons get a fixed grid; an empty size lets the items size themselves.
    lvwIcons->setGridSize(style == 1 ? QSize(96, 64) : QSize());
    ListView1->setCurrentWidget(lvwIcons);
}

// ---- folders ----

void TfrmTemplateOpen::ShowFolder(const Folder& folder)
{
    // m_filling keeps SelectionChanged from acting on the selection changes the refill causes; one
    // call at the end updates the buttons and the name box instead.
    m_filling = true;
    m_model->removeRows(0, m_model->rowCount());
    // Every folder shown is appended, even one already in the history; Back removes entries again
    // from the end.
    m_history.append(folder);
    tbnBack->setEnabled(m_history.size() > 1);
    tbnUp->setEnabled(!folder.isKind());
    // Classes are made only directly under a kind, so New is enabled only in a kind's folder and
    // not for data that may only be viewed.
    tbnNew->setEnabled(folder.isKind() && !ViewOnlyData::Active());
    {
        // No signal of the drop-down fires while it is moved to follow the folder.
        const QSignalBlocker quiet(cbxSearchRange);
        cbxSearchRange->setCurrentIndex(comboIndexOf(folder));
    }
    if (folder.isKind()) {
        for (const TTemplateClass& c : std::as_const(m_classes))
            if (c.TemplateType == folder.Type)
                addClassRow(c);
        HighlightKind(folder.Type);
    } else {
        // A class of a kind that is not allowed opens empty.
        if (allowed(folder.Type))
            for (const TActionTemplate& t : std::as_const(m_templates))
                if (t.ClassId == folder.ClassId)
                    addTemplateRow(t);
        // Inside a class no kind item stays checked.
        HighlightKind(-1);
    }
    m_filling = false;
    SelectionChanged();
}

void TfrmTemplateOpen::HighlightKind(int type)
{
    // Page 0 is the only page buildControls adds.
    const QList<QToolButton*> items = fcOutlookBar1->items(0);
    for (int kind = 0; kind < items.size(); ++kind)
        items[kind]->setChecked(kind == type);
}

void TfrmTemplateOpen::addClassRow(const TTemplateClass& c)
{
    auto* name = new QStandardItem(folderIcon(), c.Name);
    name->setData(ClassRow, RowKindRole);
    name->setData(c.ClassId, KeyRole);
    // A class row leaves the remark and time cells empty; only the name cell can be edited, so
    // renames always arrive on column 0.
    QList<QStandardItem*> row{name, new QStandardItem(ClassCaption), new QStandardItem, new QStandardItem};
    for (int i = 1; i < row.size(); ++i)
        row[i]->setEditable(false);
    m_model->appendRow(row);
}

void TfrmTemplateOpen::addTemplateRow(const TActionTemplate& t)
{
    auto* name = new QStandardItem(templateIcon(), t.Name);
    name->setData(TemplateRow, RowKindRole);
    name->setData(t.TemplateId, KeyRole);
    QList<QStandardItem*> row{name, new QStandardItem(TemplateCaption), new QStandardItem(t.Remark),
                              new QStandardItem(timeText(t.CreatedTime))};
    for (int i = 1; i < row.size(); ++i)
        row[i]->setEditable(false);
    m_model->appendRow(row);
}

int TfrmTemplateOpen::RowCount() const
{
    return m_model->rowCount();
}

QString TfrmTemplateOpen::RowName(int row) const
{
    const QStandardItem* item = m_model->item(row, 0);
    return item ? item->text() : QString();
}

TfrmTemplateOpen::RowKind TfrmTemplateOpen::RowKindOf(int row) const
{
    const QStandardItem* item = m_model->item(row, 0);
    // A missing row or one without the role counts as a class row.
    return item && item->data(RowKindRole).toInt() == TemplateRow ? TemplateRow : ClassRow;
}

int TfrmTemplateOpen::rowKey(int row) const
{
    const QStandardItem* item = m_model->item(row, 0);
    // -1 for a missing row, which no class or template lookup matches.
    return item ? item->data(KeyRole).toInt() : -1;
}

void TfrmTemplateOpen::SelectRow(int row)
{
    QItemSelectionModel* selection = lvwDetails->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clearSelection();
        return;
    }
    // Rows selects all four cells of the row, and Current moves the current index there too, so
    // the keyboard goes on from the selected row.
    selection->select(m_model->index(row, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows | QItemSelectionModel::Current);
}

int TfrmTemplateOpen::SelectedRow() const
{
    const QModelIndexList cells = lvwDetails->selectionModel()->selectedIndexes();
    // With whole rows selected, every index returned belongs to the same row, so the first one
    // gives it.
    return cells.isEmpty() ? -1 : cells.first().row();
}

int TfrmTemplateOpen::classIndex(int classId) const
{
    for (int i = 0; i < m_classes.size(); ++i)
        if (m_classes.at(i).ClassId == classId)
            return i;
    return -1;
}

int TfrmTemplateOpen::templateIndex(int templateId) const
{
    for (int i = 0; i < m_templates.size(); ++i)
        if (m_templates.at(i).TemplateId == templateId)
            return i;
    return -1;
}

// ---- selection and the name box ----

void TfrmTemplateOpen::SelectionChanged()
{
    if (m_filling)
        return;
    const int row = SelectedRow();
    tbnDelete->setEnabled(row >= 0 && !ViewOnlyData::Active());
    // With nothing selected the name box is cleared, also in save mode.
    if (row < 0) {
        edtTemplateName->clear();
        btnOpen->setText(SaveMode ? SaveCaption : OpenCaption);
    } else if (RowKindOf(row) == ClassRow) {
        btnOpen->setText(OpenCaption);
    } else {
        // Selecting a template copies its name, so saving with the name unchanged matches RowName
        // in btnOpenClick and asks to replace that template.
        edtTemplateName->setText(RowName(row));
        btnOpen->setText(SaveMode ? SaveCaption : OpenCaption);
    }
    UpdateOpenButton();
}

void TfrmTemplateOpen::NameEdited()
{
    UpdateOpenButton();
}

void TfrmTemplateOpen::UpdateOpenButton()
{
    // The button is enabled by a name that is not blank or by any selected row.
    btnOpen->setEnabled(!edtTemplateName->text().trimmed().isEmpty() || SelectedRow() >= 0);
}

// ---- commands ----

bool TfrmTemplateOpen::ConfirmReplace(const TActionTemplate& t)
{
    return Prompt::question(QStringLiteral("模板“") + t.Name
                                + QStringLiteral("”已经存在，请确认是否要替换该模板。\r\n要替换选择的模板吗？"),
                            this);
}

void TfrmTemplateOpen::RowDoubleClicked(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Double-clicking a class opens it; the class is looked up by id, so a row whose class is no
    // longer in m_classes does nothing.
    if (RowKindOf(row) == ClassRow) {
        const int i = classIndex(rowKey(row));
        if (i >= 0)
            ShowFolder(Folder{m_classes.at(i).TemplateType, m_classes.at(i).ClassId});
        return;
    }
    const int i = templateIndex(rowKey(row));
    if (i < 0)
        return;
    // In save mode choosing an existing template means overwriting it, so the user must confirm
    // first.
    if (SaveMode && !ConfirmReplace(m_templates.at(i)))
        return;
    ChosenTemplate = m_templates.at(i);
    accept();
}

void TfrmTemplateOpen::btnOpenClick()
{
    const Folder folder = CurrentFolder();
    const int row = SelectedRow();
    if (!SaveMode) {
        // Only a template row inside a class is picked; every other case falls through to opening
        // a selected class below.
        if (row >= 0 && !folder.isKind() && RowKindOf(row) == TemplateRow) {
            const int i = templateIndex(rowKey(row));
            if (i >= 0) {
                ChosenTemplate = m_templates.at(i);
                accept();
                return;
            }
        }
    } else {
        const QString name = edtTemplateName->text().trimmed();
        // A template goes into the class open, of a kind being saved; without one the user is
        // told where to make or open it rather than left with a button that does nothing.
        if (!name.isEmpty() && btnOpen->text() == SaveCaption
            && (m_history.isEmpty() || folder.isKind() || !allowed(folder.Type))) {
            Prompt::information(whereToSaveText(m_classes, AllowedKinds), this);
            return;
        }
        if (!name.isEmpty() && btnOpen->text() == SaveCaption) {
            // A template is replaced only when it is selected and the trimmed name equals its name
            // exactly; a typed name that matches another, unselected template makes a new one.
            if (row >= 0 && RowKindOf(row) == TemplateRow && RowName(row) == name) {
                const int i = templateIndex(rowKey(row));
                if (i >= 0 && ConfirmReplace(m_templates.at(i))) {
                    ChosenTemplate = m_templates.at(i);
                    accept();
                }
                return; // No leaves the picker open
            }
            // A failed save has already been reported and leaves the picker open.
            if (SaveNewTemplate(name, folder.ClassId))
                accept();
            return;
        }
    }
    // Reached in open mode when no template was picked, and in save mode with an empty name or
    // while the button reads Open because a class is selected.
    if (row >= 0 && RowKindOf(row) == ClassRow)
        RowDoubleClicked(row);
}

bool TfrmTemplateOpen::SaveNewTemplate(const QString& name, int classId)
{
    // The file is made first, with a name no other file has, so the row never names a file that
    // another template owns; a failed row save takes the new file away again.
    QByteArray empty;
    QString error;
    // The new file starts with the content readNullTemplate gives; without it nothing is made.
    if (!TemplateStore::readNullTemplate(&empty, &error)) {
        reportError(QStringLiteral("不能保存模板"), error);
        return false;
    }
    const QString fileName = TemplateStore::createFile(TemplateStore::timeName(), QString(), empty, &error);
    if (fileName.isEmpty()) {
        reportError(QStringLiteral("不能保存模板"), error);
        return false;
    }
    // key starts at -1 and, after a successful save, holds the new record's id, which becomes the
    // template's TemplateId.
    QStringList values{QStringLiteral("Name=") + name, QStringLiteral("ClassID=") + QString::number(classId),
                       QStringLiteral("Path=") + fileName};
    int key = -1;
    if (!dmeDatabase || !dmeDatabase->SaveTemplateRecord(key, values)) {
        // The error text is read before the file is removed, so the message given is the
        // database's.
        const QString why = lastErrorText();
        QFile::remove(TemplateStore::filePath(fileName));
        reportError(QStringLiteral("不能保存模板"), why);
        return false;
    }
    TActionTemplate t;
    t.TemplateId = key;
    t.Name = name;
    t.ClassId = classId;
    t.Path = fileName;
    // The times come from the clock because the list is not read again from the database.
    t.CreatedTime = t.UpdatedTime = Clock::now();
    m_templates.append(t);
    // The new template is not added to the model, since the dialog closes with it chosen.
    ChosenTemplate = t;
    return true;
}

void TfrmTemplateOpen::tbnBackClick()
{
    // Going back needs the current folder and one before it.
    if (m_history.size() < 2)
        return;
    m_history.removeLast();
    // Both entries are taken because ShowFolder appends the previous folder again: history [A, B,
    // C] becomes [A], and showing B leaves [A, B].
    const Folder previous = m_history.takeLast();
    ShowFolder(previous);
}

void TfrmTemplateOpen::tbnUpClick()
{
    const Folder folder = CurrentFolder();
    // Up from a class opens its kind; in a kind there is nothing above.
    if (m_history.isEmpty() || folder.isKind())
        return;
    ShowFolder(Folder{folder.Type, -1});
}

void TfrmTemplateOpen::tbnNewClick()
{
    const Folder folder = CurrentFolder();
    if (m_history.isEmpty() || !folder.isKind())
        return;
    const QDateTime now = Clock::now();
    // Example: an e-mail class made with stamp 150000 is named "新建 邮件模板分类150000".
    const QString name = QString::fromUtf8(Kinds[folder.Type].newClassName) + QString::number(dayStamp(now));
    QStringList values{QStringLiteral("Name=") + name, QStringLiteral("Type=") + QString::number(folder.Type)};
    int key = -1;
    if (!dmeDatabase || !dmeDatabase->SaveTemplateClass(key, values)) {
        reportError(QStringLiteral("不能建立模板分类"), lastErrorText());
        return;
    }
    TTemplateClass c;
    c.ClassId = key;
    c.Name = name;
    c.TemplateType = quint8(folder.Type);
    c.CreatedTime = c.UpdatedTime = now;
    m_classes.append(c);

    // The drop-down item goes after the last class of this kind.
    int at = comboIndexOf(Folder{folder.Type, -1}) + 1;
    // Class items carry a class id of 0 or more; the walk stops at the next kind's item, whose key
    // is -1, or at the end.
    while (at < cbxSearchRange->count() && cbxSearchRange->itemData(at, KeyRole).toInt() >= 0)
        ++at;
    cbxSearchRange->insertItem(at, folderIcon(), QStringLiteral("    ") + name);
    cbxSearchRange->setItemData(at, folder.Type, TypeRole);
    cbxSearchRange->setItemData(at, key, KeyRole);

    // Kept set while the row is added so that SelectionChanged and ItemRenamed stay out of it.
    m_filling = true;
    addClassRow(c);
    m_filling = false;
    const int row = m_model->rowCount() - 1;
    SelectRow(row);
    // The new name is opened for editing at once, in the view that is showing; the edit is saved
    // through ItemRenamed.
    QAbstractItemView* view = m_viewStyle == 4 ? static_cast<QAbstractItemView*>(lvwDetails) : lvwIcons;
    if (isVisible())
        view->edit(m_model->index(row, 0));
}

void TfrmTemplateOpen::RenameRow(int row, const QString& name)
{
    // The change goes through itemChanged, so ItemRenamed saves it unless m_filling is set.
    if (QStandardItem* item = m_model->item(row, 0))
        item->setText(name);
}

void TfrmTemplateOpen::ItemRenamed(QStandardItem* item)
{
    // Only a name cell with a key is a row's name; other changes are ignored.
    if (m_filling || item->column() != 0 || !item->data(KeyRole).isValid())
        return;
    const QString name = item->text();
    const int key = item->data(KeyRole).toInt();
    QStringList values{QStringLiteral("Name=") + name};
    int saveKey = key;
    if (item->data(RowKindRole).toInt() == ClassRow) {
        const int i = classIndex(key);
        // An unchanged name, such as an editor closed without a change, saves nothing.
        if (i < 0 || m_classes.at(i).Name == name)
            return;
        if (!dmeDatabase || !dmeDatabase->SaveTemplateClass(saveKey, values)) {
            reportError(QStringLiteral("不能更改模板分类的名称"), lastErrorText());
            // The old name is put back with the model's signals blocked, so restoring it does not
            // come back into this method.
            const QSignalBlocker quiet(m_model);
            item->setText(m_classes.at(i).Name);
            return;
        }
        m_classes[i].Name = name;
        const int at = comboIndexOf(Folder{m_classes.at(i).TemplateType, key});
        if (at >= 0)
            cbxSearchRange->setItemText(at, QStringLiteral("    ") + name);
    } else {
        const int i = templateIndex(key);
        if (i < 0 || m_templates.at(i).Name == name)
            return;
        if (!dmeDatabase || !dmeDatabase->SaveTemplateRecord(saveKey, values)) {
            reportError(QStringLiteral("不能更改模板的名称"), lastErrorText());
            const QSignalBlocker quiet(m_model);
            item->setText(m_templates.at(i).Name);
            return;
        }
        m_templates[i].Name = name;
    }
}

void TfrmTemplateOpen::tbnDeleteClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const Folder folder = CurrentFolder();
    const QString name = RowName(row);
    const int key = rowKey(row);
    // Templates are deleted only inside a class and classes only in a kind's folder; any other mix
    // does nothing.
    if (RowKindOf(row) == TemplateRow && !folder.isKind()) {
        if (!Prompt::question(QStringLiteral("即将删除模板“") + name
                                  + QStringLiteral("”，一旦删除将无法恢复，请确认是否要这样操作。\r\n要删除选择的模板吗？"),
                              this))
            return;
        if (!dmeDatabase || !dmeDatabase->DeleteActionTemplate(key)) {
            reportError(QStringLiteral("不能删除模板"), lastErrorText());
            return;
        }
        // The template is dropped from the local list only after the database deleted it.
        m_templates.removeAt(templateIndex(key));
    } else if (RowKindOf(row) == ClassRow && folder.isKind()) {
        if (!Prompt::question(QStringLiteral("即将删除模板分类“") + name
                                  + QStringLiteral("”以及该分类的所有模板，一旦删除将无法恢复，请确认是否要这样操作。"
                                                   "\r\n要删除选择的模板分类及其所有模板吗？"),
                              this))
            return;
        // The class and its templates go together or not at all.
        QString error;
        if (!TemplateStore::deleteClassWithTemplates(key, &error)) {
            reportError(QStringLiteral("不能删除模板分类"), error);
            return;
        }
        // The local lists and the drop-down lose the class and its templates only after the store
        // deleted them.
        m_templates.removeIf([key](const TActionTemplate& t) { return t.ClassId == key; });
        m_classes.removeAt(classIndex(key));
        cbxSearchRange->removeItem(comboIndexOf(Folder{folder.Type, key}));
        // Entries of the deleted class leave the history so Back never opens it; the kind shown is
        // appended again unless it is already last, so [kind, class, kind] becomes [kind, kind].
        m_history.removeIf([key](const Folder& f) { return f.ClassId == key; });
        if (m_history.isEmpty() || !(m_history.last() == folder))
            m_history.append(folder);
        tbnBack->setEnabled(m_history.size() > 1);
    } else {
        return;
    }
    m_filling = true;
    // The row goes under m_filling, and one SelectionChanged call then updates the buttons and the
    // name box.
    m_model->removeRow(row);
    m_filling = false;
    SelectionChanged();
}

void TfrmTemplateOpen::reportError(const QString& what, const QString& error)
{
    // An empty error gives just what followed by a full stop; otherwise what, a colon and the
    // error.
    Prompt::information(error.isEmpty() ? what + QStringLiteral("。") : what + QStringLiteral("：") + error, this);
}
