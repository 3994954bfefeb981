/*
 * Lists contact persons as envelope recipients and turns the list into letter tasks for printing,
 * previewing and envelope settings. An opener passes contact ids with SetContactIds before showing
 * the window; each show made by the program clears the list and loads those ids. The add action
 * gathers more ids from a multi-select picker and sends them through the same AddContacts path,
 * which uses up the pending ids. UpdateCommands runs after every change to the list, and
 * BuildTasks reads the rows in the order they are shown.
 */
#include "PrintLetter.h"

#include "FormNames.h"
#include "LetterPrinter.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "PrintLetterStatus.h"
#include "PrintPreview.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QMenuBar>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// These indexes follow the order of the addColumn calls below and of the fields in
// RecipientStatement's SELECT, so all three must change together.
constexpr int NameColumn = 0, CustomerColumn = 1, DepartmentColumn = 2, PostalCodeColumn = 3, AddressColumn = 4;
}

TfrmPrintLetter::TfrmPrintLetter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintLetter"));
    setWindowTitle(QStringLiteral("打印信封"));
    setWindowState(windowState() | Qt::WindowMaximized);

    ListView1 = new TListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->addColumn(QStringLiteral("姓名"), 70);
    ListView1->addColumn(QStringLiteral("客户"), 200);
    ListView1->addColumn(QStringLiteral("部门"), 70);
    ListView1->addColumn(QStringLiteral("邮编"), 80);
    ListView1->addColumn(QStringLiteral("地址"), 300);
    // A change of selection turns the delete command on or off.
    connect(ListView1, &TListView::itemSelectionChanged, this, &TfrmPrintLetter::UpdateCommands);

    // Creates a named action, connects its trigger to the given callable and adds it to the
    // window's actions, so the same action can serve the menu and the toolbar.
    auto action = [this](const char* name, const QString& caption, auto slot) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    acnAdd = action("acnAdd", QStringLiteral("增加联系人"), [this] { acnAddExecute(); });
    acnAdd->setIconText(QStringLiteral("增加"));
    acnDelete = action("acnDelete", QStringLiteral("删除联系人"), [this] { acnDeleteExecute(); });
    acnDelete->setIconText(QStringLiteral("删除"));
    // The tasks are built when the action fires, so printing uses the rows as they stand at that
    // moment.
    acnFilePrint = action("acnFilePrint", QStringLiteral("打印联系人"),
                          [this] { TfrmPrintLetterStatus::PrintTasks(BuildTasks(), this); });
    acnFilePrint->setIconText(QStringLiteral("打印"));
    acnFilePrintPreview = action("acnFilePrintPreview", QStringLiteral("打印预览(&P)"),
                                 [this] { acnFilePrintPreviewExecute(); });
    acnFilePrintPreview->setIconText(QStringLiteral("打印预览"));
    acnFilePrintSetup = action("acnFilePrintSetup", QStringLiteral("打印设置(&U)..."), [this] { LetterPrinter::Setup(this); });
    acnFilePrintSetup->setIconText(QStringLiteral("打印设置"));
    acnFilePrintOptions = action("acnFilePrintOptions", QStringLiteral("信封设置"), [this] { acnFilePrintOptionsExecute(); });
    acnFileClose = action("acnFileClose", QStringLiteral("关闭窗口"), [this] { close(); });
    acnFileClose->setIconText(QStringLiteral("关闭"));
    acnHelpOnlineHelp = action("acnHelpOnlineHelp", QStringLiteral("联机帮助(&O)..."), [] { LetterPrinter::OpenHelp(); });
    acnHelpSupport = action("acnHelpSupport", QStringLiteral("技术支持(&S)..."), [] { LetterPrinter::MailSupport(); });
    acnHelpAbout = action("acnHelpAbout", QStringLiteral("关于(&A)..."), [] { LetterPrinter::ShowAbout(); });

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({acnFilePrintPreview, acnFilePrint, acnFilePrintSetup});
    file->addSeparator();
    file->addAction(acnFileClose);
    QMenu* operations = bar->addMenu(QStringLiteral("操作(&O)"));
    operations->addActions({acnAdd, acnDelete});
    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->addAction(acnHelpOnlineHelp);
    help->addAction(acnHelpSupport);
    help->addSeparator();
    help->addAction(acnHelpAbout);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({acnAdd, acnDelete});
    tools->addSeparator();
    tools->addActions({acnFilePrint, acnFilePrintPreview, acnFilePrintSetup, acnFilePrintOptions});
    tools->addSeparator();
    tools->addAction(acnFileClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(tools);
    layout->addWidget(ListView1, 1);
    resize(800, 500);
    UpdateCommands();
}

// Fetches one contact per bound :ID. The LEFT JOINs still return the contact when it has no
// department or no customer.
QString TfrmPrintLetter::RecipientStatement()
{
    return QStringLiteral(
        "SELECT CorrMan.Name, Customer.Name, Department.Name, Customer.PostalCode, Customer.Address "
        "FROM (CorrMan LEFT JOIN Department ON Department.ID=CorrMan.Department) "
        "LEFT JOIN Customer ON CorrMan.Customer=Customer.ID WHERE (CorrMan.ID=:ID)");
}

void TfrmPrintLetter::SetContactIds(const QStringList& ids)
{
    ContactIds = ids;
}

void TfrmPrintLetter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring the window from minimized, keeps the list. A show made
    // by the program rebuilds the list from ContactIds.
    if (event->spontaneous())
        return;
    ListView1->clear();
    AddContacts();
    UpdateCommands();
}

void TfrmPrintLetter::AddContacts()
{
    // With no pending ids the list is left exactly as it is.
    if (ContactIds.isEmpty())
        return;
    // A contact person is listed once: added again, it moves to the end.
    QList<int> repeated;
    // Rows whose id is among the incoming ids are removed first, so reloading them puts them at
    // the end instead of listing them twice.
    for (int row = 0; row < ListView1->itemCount(); ++row)
        if (ContactIds.contains(QString::number(ListView1->itemId(row))))
            repeated << row;
    ListView1->removeItems(repeated);
    // Duplicates are dropped after trimming: ["7", " 7", "9"] becomes ["7", "9"].
    QStringList unique;
    for (const QString& id : ContactIds)
        if (!unique.contains(id.trimmed()))
            unique << id.trimmed();
    // Wrapping the load in beginUpdate and endUpdate adds all the rows in one batch.
    ListView1->beginUpdate();
    LoadListViewByIds(ListView1, unique, RecipientStatement(),
                      {dtString, dtString, dtString, dtString, dtString}, false);
    ListView1->endUpdate();
    // Clearing the ids keeps the next show or add from loading them a second time.
    ContactIds.clear();
}

void TfrmPrintLetter::acnAddExecute()
{
    // The scoped pointer deletes the picker window on every return path, including the early
    // return below.
    QScopedPointer<QWidget> w(WindowRegistry::create(FormName::RelatedManLookForList, this));
    auto* picker = windowAs<IRecordPicker>(w.data());
    auto* dialog = qobject_cast<QDialog*>(w.data());
    if (!picker || !dialog)
        return;
    // Multi-select is on only while this window is using the picker.
    picker->SetMultiSelect(true);
    if (dialog->exec() == QDialog::Accepted) {
        // The chosen ids are added to any still pending and loaded at once.
        ContactIds << picker->selectedIds();
        AddContacts();
    }
    picker->SetMultiSelect(false);
    UpdateCommands();
}

void TfrmPrintLetter::acnDeleteExecute()
{
    // Removes every selected row; with nothing selected the list stays as it is.
    ListView1->removeItems(ListView1->selectedRows());
    UpdateCommands();
}

void TfrmPrintLetter::acnFilePrintPreviewExecute()
{
    // The preview runs modally on the stack with a snapshot of the current rows.
    TfrmPrintPreview preview(this);
    preview.SetTasks(BuildTasks());
    preview.exec();
}

void TfrmPrintLetter::acnFilePrintOptionsExecute()
{
    LetterPrinter::ShowEnvelopeOptions(this);
}

void TfrmPrintLetter::UpdateCommands()
{
    // Printing and preview need at least one row, and delete needs at least one selected row.
    const bool any = ListView1->itemCount() > 0;
    acnDelete->setEnabled(ListView1->selectedCount() > 0);
    acnFilePrint->setEnabled(any);
    acnFilePrintPreview->setEnabled(any);
}

TPrintLetterTasks TfrmPrintLetter::BuildTasks() const
{
    TPrintLetterTasks tasks;
    // Builds one task per row in list order, copying each column into its receiver field.
    for (int row = 0; row < ListView1->itemCount(); ++row) {
        TPrintLetterTaskItem t;
        t.ReceiverPostalCode = ListView1->itemText(row, PostalCodeColumn);
        t.ReceiverAddress = ListView1->itemText(row, AddressColumn);
        t.ReceiverCompany = ListView1->itemText(row, CustomerColumn);
        t.ReceiverDepartment = ListView1->itemText(row, DepartmentColumn);
        t.ReceiverName = ListView1->itemText(row, NameColumn);
        tasks << t;
    }
    return tasks;
}
