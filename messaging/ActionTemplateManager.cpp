/*
 * Lists every action template in one window, with toolbar and context-menu actions for new, delete
 * and edit, and opens a template's file on double-click. The list is refilled from ListStatement
 * each time the window is shown and after each save in the editor. New and edit both go through
 * one property dialog made on first use, owned by the manager and run modally with a callback that
 * refreshes the list. Delete removes the rows through TemplateStore first and the files after,
 * then reports the files it kept. UpdateCommands enables the actions by the selection count and
 * whether the data is view-only.
 */
#include "ActionTemplateManager.h"

#include "ActionTemplateProperty.h"
#include "DesktopOpener.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "Prompt.h"
#include "TemplateStore.h"
#include "ViewOnlyData.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString ManagerListStatement = QStringLiteral(
    "SELECT ActionTemplate.ID AS ID, ActionTemplate.Name, ActionTemplate.Path, ActionTemplate.Remark FROM ActionTemplate");
// Index of the path among the shown columns (name 0, path 1, remark 2), used to read a row's file
// name.
constexpr int PathColumn = 1;
} // namespace

TfrmActionTemplateManager::TfrmActionTemplateManager(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmActionTemplateManager"));
    setWindowTitle(QStringLiteral("模板管理器"));
    setWindowFlag(Qt::Window);
    resize(900, 420);

    acnNew = new QAction(QStringLiteral("新建"), this);
    acnNew->setObjectName(QStringLiteral("acnNew"));
    acnDelete = new QAction(QStringLiteral("删除"), this);
    acnDelete->setObjectName(QStringLiteral("acnDelete"));
    acnEdit = new QAction(QStringLiteral("编辑"), this);
    acnEdit->setObjectName(QStringLiteral("acnEdit"));
    connect(acnNew, &QAction::triggered, this, &TfrmActionTemplateManager::acnNewExecute);
    connect(acnDelete, &QAction::triggered, this, &TfrmActionTemplateManager::acnDeleteExecute);
    connect(acnEdit, &QAction::triggered, this, &TfrmActionTemplateManager::acnEditExecute);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({acnNew, acnDelete, acnEdit});

    lvwActionTemplate = new TListView(this);
    lvwActionTemplate->setObjectName(QStringLiteral("lvwActionTemplate"));
    lvwActionTemplate->addColumn(QStringLiteral("名称"), 169);
    lvwActionTemplate->addColumn(QStringLiteral("路径"), 300);
    lvwActionTemplate->addColumn(QStringLiteral("描述"), 400);
    lvwActionTemplate->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The same three actions show on right-click, so the enabled state set in UpdateCommands holds
    // there too.
    lvwActionTemplate->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvwActionTemplate->addActions({acnNew, acnDelete, acnEdit});
    connect(lvwActionTemplate, &TListView::itemSelectionChanged, this, &TfrmActionTemplateManager::UpdateCommands);
    connect(lvwActionTemplate, &TListView::itemDoubleClicked, this, &TfrmActionTemplateManager::OpenTemplateFile);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(lvwActionTemplate, 1);
    UpdateCommands();
}

QString TfrmActionTemplateManager::ListStatement()
{
    return ManagerListStatement;
}

// The editor is made with no parent, so it is not deleted with this window and is deleted here.
TfrmActionTemplateManager::~TfrmActionTemplateManager()
{
    delete m_editor;
}

// Refilling on every show keeps the list current with changes made while the window was hidden.
void TfrmActionTemplateManager::showEvent(QShowEvent* event)
{
    RefreshTemplateList();
    QWidget::showEvent(event);
}

void TfrmActionTemplateManager::RefreshTemplateList()
{
    lvwActionTemplate->clear();
    FillListViewFromSql(ListStatement(), lvwActionTemplate, {dtString, dtString, dtString}, false);
    UpdateCommands();
}

void TfrmActionTemplateManager::UpdateCommands()
{
    const int selected = lvwActionTemplate->selectedCount();
    // Templates kept in data that may only be viewed are opened to be looked at, nothing more.
    const bool writable = !ViewOnlyData::Active();
    acnNew->setEnabled(writable);
    acnDelete->setEnabled(selected > 0 && writable);
    // Edit stays enabled for view-only data, because the editor then only shows the template.
    acnEdit->setEnabled(selected == 1);
}

TfrmActionTemplateProperty* TfrmActionTemplateManager::Editor()
{
    if (!m_editor)
        m_editor = new TfrmActionTemplateProperty(nullptr);
    return m_editor;
}

void TfrmActionTemplateManager::runEditor(int key)
{
    TfrmActionTemplateProperty* editor = Editor();
    if (!editor->LoadTemplate(key))
        return;
    // The callback holds a QPointer, so a save after the manager is gone does nothing; it is
    // cleared after exec so the kept editor does not call this manager when reused.
    QPointer<TfrmActionTemplateManager> self(this);
    editor->SetOnSaved([self] {
        if (self)
            self->RefreshTemplateList();
    });
    editor->exec();
    editor->SetOnSaved({});
}

void TfrmActionTemplateManager::acnNewExecute()
{
    runEditor(-1);
}

void TfrmActionTemplateManager::acnEditExecute()
{
    if (lvwActionTemplate->selectedCount() != 1)
        return;
    // The selected row's item id is the template key; acnNewExecute passes -1 instead, which asks
    // the editor for a new template.
    runEditor(lvwActionTemplate->itemId(lvwActionTemplate->selectedRow()));
}

void TfrmActionTemplateManager::acnDeleteExecute()
{
    const QList<int> rows = lvwActionTemplate->selectedRows();
    if (rows.isEmpty())
        return;
    if (!Prompt::question(QStringLiteral("即将删除选择的%1个模板及其模板文件，一旦删除将无法恢复，请确认是否要这样操作。"
                                         "\r\n要删除选择的模板吗？")
                              .arg(rows.size()),
                          this))
        return;
    // Ids and file names are read before any row is removed, while the row indices still match the
    // list.
    QList<int> ids;
    QStringList files;
    for (int row : rows) {
        ids << lvwActionTemplate->itemId(row);
        files << lvwActionTemplate->itemText(row, PathColumn);
    }
    // The rows go first, in one statement: a failed delete leaves every template with its file.
    QString error;
    if (!TemplateStore::deleteTemplates(ids, &error)) {
        Prompt::information(QStringLiteral("不能删除模板：") + error, this);
        return;
    }
    QStringList kept;
    for (const QString& name : std::as_const(files)) {
        // A file name that leads out of the template folder is never touched.
        const QString path = TemplateStore::filePath(name);
        // An empty path means TemplateStore refused the name; a file that exists but cannot be
        // removed is also kept, while a file already missing counts as removed.
        if (path.isEmpty() || (QFile::exists(path) && !QFile::remove(path)))
            kept << name;
    }
    // Rows are removed from the last entry of rows back to the first, so each removal leaves the
    // indices still to be removed where they were.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        lvwActionTemplate->removeItem(rows.at(i));
    UpdateCommands();
    if (!kept.isEmpty())
        Prompt::information(QStringLiteral("模板已经删除，但下列模板文件没有删除：\r\n") + kept.join(QStringLiteral("\r\n")), this);
}

void TfrmActionTemplateManager::OpenTemplateFile()
{
    if (lvwActionTemplate->selectedCount() != 1)
        return;
    QString error;
    // When filePath refuses the name it fills error, and that message is shown.
    const QString path = TemplateStore::filePath(lvwActionTemplate->itemText(lvwActionTemplate->selectedRow(), PathColumn), &error);
    if (path.isEmpty()) {
        Prompt::information(error, this);
        return;
    }
    DesktopOpener::open(path);
}
