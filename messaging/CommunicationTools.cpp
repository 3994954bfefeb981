/*
 * Builds the composition window and runs its commands: recipients reach the list from the shared
 * pickers, from keys waiting in ContactIds and CustomerIds, or from text files, and each send
 * command walks the list, normalises one column per row and hands the usable rows as items to a
 * sending window. The three channels share one index everywhere: the tab index, m_channel, the tag
 * of the template and option actions, the editor that TemplateText picks, the option page and the
 * allowed-type bit 1 << tag. Waiting keys are emptied as they are loaded, so a later
 * LoadRecipients adds only keys set since then. Enabled states are recomputed as a whole by
 * UpdateCommands, which is called again after the steps that change the rows, the selection or the
 * channel.
 */
#include "CommunicationTools.h"

#include "AppPaths.h"
#include "Common.h"
#include "FormNames.h"
#include "ListView.h"
#include "Prompt.h"
#include "SendingWindows.h"
#include "SharedDialogs.h"
#include "TaskItems.h"
#include "TemplateCommon.h"
#include "TemplateStore.h"
#include "TextFiles.h"
#include "ViewOnlyData.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Hands a batch to the sending window of its channel; false when the window takes no such items.
template <class Item>
bool queueItems(QWidget* window, const QList<Item>& items)
{
    // The cast is what checks that the window accepts this item type, so an e-mail batch offered
    // to a window that takes no e-mail items fails here and QueueBatch can free a window made for
    // it.
    auto* queue = windowAs<ITaskQueue<Item>>(window);
    if (!queue)
        return false;
    queue->QueueItems(items);
    return true;
}


// The values are the column indexes in the order the constructor adds the columns, and also the
// column argument of ImportFromFile; KindColumn is the hidden column holding "0", "1" or "2".
enum Column { NameColumn = 0, EmailColumn = 1, MobileColumn = 2, FaxColumn = 3, CustomerColumn = 4, KindColumn = 5 };

// Read from the contact person outwards: one whose customer is gone is still a recipient.
const QString ContactRecipientSql = QStringLiteral(
    "SELECT CorrMan.Name AS RecipientName, CorrMan.Email AS Email, CorrMan.MobileTelephone AS Mobile, "
    "CorrMan.Fax AS Fax, Customer.Name AS CustomerName, '1' AS RecipientKind "
    "FROM (CorrMan LEFT JOIN Department ON Department.ID=CorrMan.Department) "
    "LEFT JOIN Customer ON CorrMan.Customer=Customer.ID WHERE (CorrMan.ID=:ID)");
// A customer row has no name, e-mail or mobile number of its own, only the fax and customer name,
// so only a fax can be sent to it; its kind is "0".
const QString CustomerRecipientSql = QStringLiteral(
    "SELECT '' AS RecipientName, '' AS Email, '' AS Mobile, Customer.Fax AS Fax, Customer.Name AS CustomerName, "
    "'0' AS RecipientKind FROM Customer WHERE (Customer.ID=:ID)");

// Used as the starting text of the short message editor; it is ordinary editor text and is not
// cleared by any code here.
const QString ShortMessageHint =
    QStringLiteral("每次发送最多60个汉字，如果多于60个汉字，则自动截断作为多个短信发送，并自动追加序号！");

// Four header lines pushed right by 39 blanks, then the salutation, an empty line and the opening
// line; the $ markers stay in the text as the sending side merges fields. Joined with '\n' and no
// final break, so linesOf yields seven lines.
QString defaultFaxCover()
{
    const QString indent(39, QLatin1Char(' '));
    return QStringList{indent + QStringLiteral("日期 : $D"),
                       indent + QStringLiteral("时间 : $T"),
                       indent + QStringLiteral("来自 : $F"),
                       indent + QStringLiteral("发给 : $R"),
                       QStringLiteral("尊敬的$R："),
                       QString(),
                       QStringLiteral("    您的来信已经收到，下面是附件")}
        .join(QLatin1Char('\n'));
}

// The lines of an editor's text as a line list holds them: no line for an empty text, none after a
// final line break.
QStringList linesOf(const QString& text)
{
    // An empty editor gives no line at all, so FaxCoverText then writes only the subject and the
    // blank line.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Example: "a\nb\n" splits into "a", "b", "" and drops the last, giving two lines; "\n" gives
    // "", "" and keeps one empty line, since the size check leaves a single element alone.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList attachmentPaths(const QListWidget* list)
{
    // The item texts are the absolute paths AttachmentBox stored; a file added twice appears twice
    // here.
    QStringList paths;
    for (int i = 0; i < list->count(); ++i)
        paths << list->item(i)->text();
    return paths;
}

} // namespace

TfrmCommunicationTools::TfrmCommunicationTools(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCommunicationTools"));
    setWindowTitle(QStringLiteral("发送电子邮件、短消息、传真"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Window modality blocks only the parent chain, so sending windows opened from here stay
    // usable, as the header asks.
    setWindowModality(Qt::WindowModal);
    setWindowState(Qt::WindowMaximized);
    // With the window shown maximized this size applies once the user restores it.
    resize(900, 640);

    auto makeAction = [this](const QString& text, const char* name) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setIconText(text); // buttons show the text whole, "..." included
        return a;
    };
    acnAdd = makeAction(QStringLiteral("增加联系人"), "acnAdd");
    acnAddCustomer = makeAction(QStringLiteral("增加客户"), "acnAddCustomer");
    acnImport = makeAction(QStringLiteral("从文件导入"), "acnImport");
    acnImportEmail = makeAction(QStringLiteral("电子邮件"), "acnImportEmail");
    acnImportMobile = makeAction(QStringLiteral("手机号码"), "acnImportMobile");
    acnImportFax = makeAction(QStringLiteral("传真号码"), "acnImportFax");
    acnDelete = makeAction(QStringLiteral("删除对象"), "acnDelete");
    acnClose = makeAction(QStringLiteral("关闭窗口"), "acnClose");
    acnSendEmail = makeAction(QStringLiteral("立刻发送邮件"), "acnSendEmail");
    acnSendShortMessage = makeAction(QStringLiteral("立即发送短消息"), "acnSendShortMessage");
    acnSendFax = makeAction(QStringLiteral("立即发送传真"), "acnSendFax");
    acnUseShortMessageSignature = makeAction(QStringLiteral("使用短消息署名"), "acnUseShortMessageSignature");
    acnUseShortMessageSignature->setCheckable(true);
    acnUseShortMessageSignature->setChecked(true);
    acnUseFaxSignature = makeAction(QStringLiteral("使用传真署名"), "acnUseFaxSignature");
    acnUseFaxSignature->setCheckable(true);
    acnUseFaxSignature->setChecked(true);
    // Index 0, 1 and 2 are e-mail, short message and fax in each array, matching the tab order
    // below and TemplateText; each lambda captures its own tag.
    static const char* const useNames[] = {"acnUseEmailTemplate", "acnUseShortMessageTemplate", "acnUseFaxTemplate"};
    static const char* const saveNames[] = {"acnSaveEmailTemplate", "acnSaveShortMessageTemplate", "acnSaveFaxTemplate"};
    static const char* const optionNames[] = {"acnEmailOptions", "acnShortMessageOptions", "acnFaxOptions"};
    const QString useTexts[] = {QStringLiteral("使用电子邮件模板"), QStringLiteral("使用短消息模板"), QStringLiteral("使用传真模板")};
    const QString optionTexts[] = {QStringLiteral("设置电子邮件选项"), QStringLiteral("设置短消息选项"),
                                   QStringLiteral("设置传真选项")};
    for (int tag = 0; tag < 3; ++tag) {
        acnUseTemplate[tag] = makeAction(useTexts[tag], useNames[tag]);
        acnSaveTemplate[tag] = makeAction(QStringLiteral("另存为模板..."), saveNames[tag]);
        acnOptions[tag] = makeAction(optionTexts[tag], optionNames[tag]);
        connect(acnUseTemplate[tag], &QAction::triggered, this, [this, tag] { UseTemplate(tag); });
        connect(acnSaveTemplate[tag], &QAction::triggered, this, [this, tag] { SaveAsTemplate(tag); });
        connect(acnOptions[tag], &QAction::triggered, this, [this, tag] { ShowOptions(tag); });
    }
    connect(acnAdd, &QAction::triggered, this, &TfrmCommunicationTools::acnAddExecute);
    connect(acnAddCustomer, &QAction::triggered, this, &TfrmCommunicationTools::acnAddCustomerExecute);
    // The import button's own click imports into the e-mail column, the same as its first menu
    // entry.
    connect(acnImport, &QAction::triggered, this, [this] { ImportFromFile(EmailColumn); });
    connect(acnImportEmail, &QAction::triggered, this, [this] { ImportFromFile(EmailColumn); });
    connect(acnImportMobile, &QAction::triggered, this, [this] { ImportFromFile(MobileColumn); });
    connect(acnImportFax, &QAction::triggered, this, [this] { ImportFromFile(FaxColumn); });
    connect(acnDelete, &QAction::triggered, this, &TfrmCommunicationTools::acnDeleteExecute);
    connect(acnClose, &QAction::triggered, this, &QDialog::reject);
    connect(acnSendEmail, &QAction::triggered, this, &TfrmCommunicationTools::SendEmail);
    connect(acnSendShortMessage, &QAction::triggered, this, &TfrmCommunicationTools::SendShortMessage);
    connect(acnSendFax, &QAction::triggered, this, &TfrmCommunicationTools::SendFax);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbrCommunication"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(acnAdd);
    toolBar->addAction(acnAddCustomer);
    auto* importButton = new QToolButton(toolBar);
    importButton->setObjectName(QStringLiteral("tbnImport"));
    importButton->setDefaultAction(acnImport);
    auto* importMenu = new QMenu(importButton);
    importMenu->addAction(acnImportEmail);
    importMenu->addAction(acnImportMobile);
    importMenu->addAction(acnImportFax);
    importButton->setMenu(importMenu);
    importButton->setPopupMode(QToolButton::MenuButtonPopup);
    toolBar->addWidget(importButton);
    toolBar->addAction(acnDelete);
    toolBar->addSeparator();
    toolBar->addAction(acnClose);

    ListView1 = new TListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->addColumn(QStringLiteral("姓名"), 100);
    ListView1->addColumn(QStringLiteral("电子邮件"), 180);
    ListView1->addColumn(QStringLiteral("手机号码"), 110);
    ListView1->addColumn(QStringLiteral("传真"), 110);
    ListView1->addColumn(QStringLiteral("客户"), 200);
    // The kind column has no width and is hidden; it only carries data that RecipientKindAt and
    // LoadRecipientsOfKind read.
    ListView1->addColumn(QStringLiteral("类型"), 0);
    ListView1->setColumnHidden(KindColumn, true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Selection changes drive the enabled state of the delete command.
    connect(ListView1, &TListView::itemSelectionChanged, this, &TfrmCommunicationTools::UpdateCommands);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tabs must be added in channel order, since SetChannel uses the tab index as the channel
    // number.
    PageControl1->addTab(CreateEmailPage(), QStringLiteral("电子邮件"));
    PageControl1->addTab(CreateShortMessagePage(), QStringLiteral("手机短消息"));
    PageControl1->addTab(CreateFaxPage(), QStringLiteral("传真"));
    // Clicking a tab switches the channel; SetChannel blocks this signal when it moves the tab
    // itself.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmCommunicationTools::SetChannel);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(ListView1);
    splitter->addWidget(PageControl1);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    // The list is still empty, so every send command starts disabled.
    UpdateCommands();
}

// With the action as default action the button follows its text and enabled state, so
// UpdateCommands needs to touch only the actions.
QToolButton* TfrmCommunicationTools::CommandButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QWidget* TfrmCommunicationTools::AttachmentBox(QListWidget* list, const QString& addName, const QString& deleteName)
{
    auto* box = new QWidget;
    auto* add = new QPushButton(QStringLiteral("添加"), box);
    add->setObjectName(addName);
    auto* remove = new QPushButton(QStringLiteral("删除"), box);
    remove->setObjectName(deleteName);
    // The list is made without a parent by the page builders and only gets one here, inside the
    // box that the grid then owns.
    list->setParent(box);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMaximumHeight(90);
    list->setIconSize(QSize(16, 16));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(list, 1);
    row->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this, list] {
        // An empty path means the dialog was cancelled and nothing is added.
        const QString path = Prompt::openFileName(QStringLiteral("添加附件"), {}, QStringLiteral("所有文件(*.*)"), this);
        if (path.isEmpty())
            return;
        // Passing the list as parent appends the item; no check for duplicates is made, so one
        // file may be listed and sent twice.
        auto* item = new QListWidgetItem(QFileIconProvider().icon(QFileInfo(path)), QFileInfo(path).absoluteFilePath(), list);
        item->setToolTip(item->text());
    });
    connect(remove, &QPushButton::clicked, this, [list] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        // Deleting a QListWidgetItem removes it from its list, so no takeItem call is needed; the
        // selection is copied first because it changes as items go.
        for (QListWidgetItem* item : selected)
            delete item;
    });
    return box;
}

QWidget* TfrmCommunicationTools::CreateEmailPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshEmail"));
    edtEmailSubject = new QLineEdit(page);
    edtEmailSubject->setObjectName(QStringLiteral("edtEmailSubject"));
    // Parented later by AttachmentBox, unlike the other editors of the page.
    lvwEmailAttachment = new QListWidget;
    lvwEmailAttachment->setObjectName(QStringLiteral("lvwEmailAttachment"));
    retEmailContent = new QPlainTextEdit(page);
    retEmailContent->setObjectName(QStringLiteral("retEmailContent"));

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("主题："), page), 0, 0);
    grid->addWidget(edtEmailSubject, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("附件："), page), 1, 0, Qt::AlignTop);
    grid->addWidget(AttachmentBox(lvwEmailAttachment, QStringLiteral("btnAddEmailAttachment"),
                                  QStringLiteral("btnDeleteEmailAttachment")),
                    1, 1);
    grid->addWidget(retEmailContent, 2, 0, 1, 2);
    auto* commands = new QHBoxLayout;
    // The tag 0 actions: the e-mail page's template and option commands.
    for (QAction* a : {acnUseTemplate[0], acnSaveTemplate[0], acnOptions[0]})
        commands->addWidget(CommandButton(a, page));
    commands->addStretch();
    commands->addWidget(CommandButton(acnSendEmail, page));
    grid->addLayout(commands, 3, 0, 1, 2);
    // Only the body row grows with the window; subject, attachments and command row keep their
    // height.
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TfrmCommunicationTools::CreateShortMessagePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshShortMessage"));
    // The editor starts with the hint as its text, which the send command treats like any typed
    // content.
    mmoShortMessageContent = new QPlainTextEdit(ShortMessageHint, page);
    mmoShortMessageContent->setObjectName(QStringLiteral("mmoShortMessageContent"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("内容："), page));
    v->addWidget(mmoShortMessageContent, 1);
    auto* commands = new QHBoxLayout;
    for (QAction* a : {acnUseTemplate[1], acnSaveTemplate[1], acnOptions[1], acnUseShortMessageSignature})
        commands->addWidget(CommandButton(a, page));
    commands->addStretch();
    commands->addWidget(CommandButton(acnSendShortMessage, page));
    v->addLayout(commands);
    return page;
}

QWidget* TfrmCommunicationTools::CreateFaxPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshFax"));
    edtFaxSubject = new QLineEdit(page);
    edtFaxSubject->setObjectName(QStringLiteral("edtFaxSubject"));
    lvwFaxAttachment = new QListWidget;
    lvwFaxAttachment->setObjectName(QStringLiteral("lvwFaxAttachment"));
    // The fax page has no body editor: the cover text is the only typed content, turned into the
    // cover file by SendFax.
    retFaxCover = new QPlainTextEdit(defaultFaxCover(), page);
    retFaxCover->setObjectName(QStringLiteral("retFaxCover"));

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("主题："), page), 0, 0);
    grid->addWidget(edtFaxSubject, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("附件："), page), 1, 0, Qt::AlignTop);
    grid->addWidget(AttachmentBox(lvwFaxAttachment, QStringLiteral("btnAddFaxAttachment"),
                                  QStringLiteral("btnDeleteFaxAttachment")),
                    1, 1);
    grid->addWidget(retFaxCover, 2, 0, 1, 2);
    auto* commands = new QHBoxLayout;
    for (QAction* a : {acnUseTemplate[2], acnSaveTemplate[2], acnOptions[2], acnUseFaxSignature})
        commands->addWidget(CommandButton(a, page));
    commands->addStretch();
    commands->addWidget(CommandButton(acnSendFax, page));
    grid->addLayout(commands, 3, 0, 1, 2);
    grid->setRowStretch(2, 1);
    return page;
}

void TfrmCommunicationTools::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimized, and
    // must not rebuild the list.
    if (event->spontaneous())
        return;
    // Rows left from an earlier showing are dropped, imported addresses included; only keys set
    // since the last load come back.
    ListView1->clear();
    LoadRecipients();
    UpdateCommands();
}

void TfrmCommunicationTools::SetChannel(int kind)
{
    // Example: SetChannel(3) leaves m_channel and the tab as they were but still refreshes the
    // commands.
    if (kind >= 0 && kind <= 2) {
        m_channel = kind;
        if (PageControl1->currentIndex() != kind) {
            // Blocks currentChanged so setting the tab does not call SetChannel again from inside
            // itself.
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(kind);
        }
    }
    UpdateCommands();
}

void TfrmCommunicationTools::UpdateCommands()
{
    // A send command needs rows, its own page being the current one, and its sending window being
    // available; rows without a usable address are only sorted out when sending.
    const bool hasRows = ListView1->itemCount() > 0;
    acnAdd->setEnabled(WindowRegistry::isRegistered(FormName::RelatedManLookForList));
    acnAddCustomer->setEnabled(WindowRegistry::isRegistered(FormName::CustomerLookForList));
    acnClose->setEnabled(true);
    // Delete follows the selection, not the row count.
    acnDelete->setEnabled(ListView1->selectedCount() > 0);
    acnSendEmail->setEnabled(hasRows && m_channel == 0 && SendingWindows::IsAvailable(SendingWindows::Email));
    acnSendShortMessage->setEnabled(hasRows && m_channel == 1 && SendingWindows::IsAvailable(SendingWindows::ShortMessage));
    acnSendFax->setEnabled(hasRows && m_channel == 2 && SendingWindows::IsAvailable(SendingWindows::Fax));
    const bool templates = WindowRegistry::isRegistered(FormName::TemplateOpen);
    const bool options = WindowRegistry::isRegistered(FormName::SystemOption);
    for (int tag = 0; tag < 3; ++tag) {
        acnUseTemplate[tag]->setEnabled(templates);
        // Saving a template writes its row: not into data that may only be viewed.
        acnSaveTemplate[tag]->setEnabled(templates && !ViewOnlyData::Active());
        acnOptions[tag]->setEnabled(options);
    }
}

// ---- recipients ----

void TfrmCommunicationTools::LoadRecipientsOfKind(QStringList& ids, const QString& kind, const QString& sql)
{
    // No waiting keys: the list is left unchanged and no query is run.
    if (ids.isEmpty())
        return;
    QSet<int> keys;
    // Keys are compared as numbers after trimming, so " 12" matches a row with key 12; a text that
    // is not a number counts as 0.
    for (const QString& id : std::as_const(ids))
        keys.insert(id.trimmed().toInt());
    QList<int> replaced;
    for (int row = 0; row < ListView1->itemCount(); ++row)
        if (ListView1->itemText(row, KindColumn) == kind && keys.contains(ListView1->itemId(row)))
            replaced.append(row);
    ListView1->removeItems(replaced);
    // One type per list column, all read as text, including the kind.
    const TDataTypes kinds(6, dtString);
    if (!LoadListViewByIds(ListView1, ids, sql, kinds, false))
        ShowInfoMessage(QStringLiteral("读取收件人失败：") + (dmeDatabase ? dmeDatabase->lastError() : QString()));
    // Cleared even after a failed load, so the keys that failed are not tried again on the next
    // load.
    ids.clear();
}

void TfrmCommunicationTools::LoadRecipients()
{
    // Contacts are loaded before customers, so when both lists hold keys, contact rows come first.
    LoadRecipientsOfKind(ContactIds, QStringLiteral("1"), ContactRecipientSql);
    LoadRecipientsOfKind(CustomerIds, QStringLiteral("0"), CustomerRecipientSql);
}

int TfrmCommunicationTools::RecipientKindAt(int row) const
{
    // The kind texts are "0", "1" and "2"; an empty cell reads as 0.
    return ListView1->itemText(row, KindColumn).trimmed().toInt();
}

void TfrmCommunicationTools::PickRecipients(const QString& pickerForm, QStringList& ids)
{
    // The picker is shared and not deleted here; it is only borrowed for this call.
    auto* picker = qobject_cast<QDialog*>(SharedDialogs::Get(pickerForm));
    if (!picker)
        return;
    auto* chosen = windowAs<IRecordPicker>(picker);
    if (!chosen)
        return;
    chosen->SetMultiSelect(true);
    const bool picked = picker->exec() == QDialog::Accepted;
    // The keys are read while multi-select is still on, then the picker is reset for its other
    // users whether or not OK was pressed.
    const QStringList selected = chosen->selectedIds();
    chosen->SetMultiSelect(false);
    // Cancel leaves the waiting keys and the list as they were.
    if (!picked)
        return;
    ids += selected;
    // Loads both kinds, so keys of the other kind that were waiting are loaded as well.
    LoadRecipients();
    UpdateCommands();
}

void TfrmCommunicationTools::acnAddExecute()
{
    PickRecipients(FormName::RelatedManLookForList, ContactIds);
}

void TfrmCommunicationTools::acnAddCustomerExecute()
{
    PickRecipients(FormName::CustomerLookForList, CustomerIds);
}

void TfrmCommunicationTools::ImportFromFile(int column)
{
    // Only the three address columns take imported lines; other values do nothing.
    if (column != EmailColumn && column != MobileColumn && column != FaxColumn)
        return;
    const QString path = Prompt::openFileName(QStringLiteral("打开"), {},
                                              QStringLiteral("文本文件(*.txt);;所有文件(*.*)"), this);
    if (path.isEmpty())
        return;
    QString text;
    QString error;
    if (!TextFiles::readText(path, &text, nullptr, &error)) {
        ShowInfoMessage(QStringLiteral("无法读取文件“%1”：%2").arg(path, error));
        return;
    }
    // Windows and old Mac line breaks both become '\n' before splitting, so a file of either kind
    // gives one row per line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The rows are added between beginUpdate and endUpdate so the view redraws once for the whole
    // file.
    ListView1->beginUpdate();
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Blank lines and lines of blanks only make no row; example: "a@x\r\n\r\n b@y " gives two
        // rows, "a@x" and "b@y".
        if (line.isEmpty())
            continue;
        TListItem item;
        item.texts = QStringList(6, QString());
        item.texts[column] = line;
        // Kind "2" and key -1 mark an imported address; no duplicate check is made against
        // existing rows.
        item.texts[KindColumn] = QStringLiteral("2");
        item.data = -1;
        ListView1->addItem(item);
    }
    ListView1->endUpdate();
    UpdateCommands();
}

void TfrmCommunicationTools::acnDeleteExecute()
{
    ListView1->removeItems(ListView1->selectedRows());
    UpdateCommands();
}

// ---- sending ----

void TfrmCommunicationTools::QueueBatch(int channel, const std::function<bool(QWidget*)>& invoke)
{
    // Must be read before Obtain, which may make the window; only a window made by this call may
    // be freed after a refused batch.
    const bool existed = SendingWindows::Current(channel) != nullptr;
    QWidget* window = SendingWindows::Obtain(channel);
    if (!window)
        return;
    // A window that existed before is kept even when it refused the items, since it may hold other
    // work.
    if (!invoke(window) && !existed) {
        SendingWindows::Release(window);
        delete window;
    }
}

void TfrmCommunicationTools::SendEmail()
{
    const QString subject = edtEmailSubject->text().trimmed();
    // The subject is required and sent trimmed; the body is sent as typed.
    if (subject.isEmpty()) {
        ShowInfoMessage(QStringLiteral("邮件主题不允许为空"));
        return;
    }
    QList<TEmailItem> items;
    for (int row = 0; row < ListView1->itemCount(); ++row) {
        const QString address = NormalizeEmailAddress(ListView1->itemText(row, EmailColumn));
        // The normalised address is written back into the row even when it is then skipped, so the
        // list shows what the check saw.
        ListView1->setItemText(row, EmailColumn, address);
        // Invalid addresses are skipped without a message; when no row is left, nothing is queued
        // and no message is shown.
        if (!IsValidEmail(address))
            continue;
        TEmailItem item;
        item.RecipientId = ListView1->itemId(row);
        item.RecipientKind = quint8(RecipientKindAt(row));
        item.Address = address;
        item.Subject = subject;
        // Every item carries the same body and attachment list, read again for each row.
        item.Body = retEmailContent->toPlainText();
        item.Attachments = attachmentPaths(lvwEmailAttachment);
        items << item;
    }
    if (items.isEmpty())
        return;
    // Capturing items by reference is enough because QueueBatch calls invoke before it returns.
    QueueBatch(SendingWindows::Email, [&items](QWidget* w) {
        return queueItems(w, items);
    });
}

void TfrmCommunicationTools::SendShortMessage()
{
    // The content is trimmed and the trimmed text is what each item carries.
    const QString content = mmoShortMessageContent->toPlainText().trimmed();
    if (content.isEmpty()) {
        ShowInfoMessage(QStringLiteral("短消息内容不允许为空"));
        return;
    }
    // The sending window reads the signature when the tasks' turn comes, as it reads their merge
    // fields: the click never waits for another program's lock, nor takes a failed read for none.
    const bool useSignature = acnUseShortMessageSignature->isChecked();
    QList<TShortMessageItem> items;
    for (int row = 0; row < ListView1->itemCount(); ++row) {
        // As for e-mail, the normalised number replaces the cell before the check.
        const QString mobile = NormalizeMobileNumber(ListView1->itemText(row, MobileColumn));
        ListView1->setItemText(row, MobileColumn, mobile);
        if (!IsMobileNumber(mobile))
            continue;
        TShortMessageItem item;
        item.RecipientId = ListView1->itemId(row);
        item.RecipientKind = quint8(RecipientKindAt(row));
        item.MobileNumber = mobile;
        item.Content = content;
        item.UseSignature = useSignature;
        items << item;
    }
    if (items.isEmpty())
        return;
    QueueBatch(SendingWindows::ShortMessage, [&items](QWidget* w) {
        return queueItems(w, items);
    });
}

QStringList TfrmCommunicationTools::RecipientStatements()
{
    // Contact statement first, customer statement second.
    return {ContactRecipientSql, CustomerRecipientSql};
}

QString TfrmCommunicationTools::FaxCoverFile()
{
    return AppPaths::programFile(QStringLiteral("FaxCover.txt"));
}

QString TfrmCommunicationTools::FaxCoverText(const QString& subject, const QString& cover)
{
    // Example: subject "Hi" and cover "a\nb\n" give "        Hi\n        \n        a\n
    // b\n"; empty lines get the indent too.
    const QString indent(8, QLatin1Char(' '));
    QStringList lines{subject, QString()};
    lines += linesOf(cover);
    QString text;
    for (const QString& line : std::as_const(lines))
        text += indent + line + QLatin1Char('\n');
    return text;
}

void TfrmCommunicationTools::SendFax()
{
    // Unlike e-mail the fax subject is neither trimmed nor required.
    const QString subject = edtFaxSubject->text();
    // Read by the sending window when the jobs' turn comes, as for short messages.
    const bool useSignature = acnUseFaxSignature->isChecked();
    const QString coverFile = FaxCoverFile();
    QList<TFaxItem> items;
    for (int row = 0; row < ListView1->itemCount(); ++row) {
        const QString fax = NormalizeFaxNumber(ListView1->itemText(row, FaxColumn));
        ListView1->setItemText(row, FaxColumn, fax);
        if (!IsPhoneNumber(fax))
            continue;
        TFaxItem item;
        item.RecipientId = ListView1->itemId(row);
        item.RecipientKind = quint8(RecipientKindAt(row));
        item.CoverFile = coverFile;
        // The header line is the subject after 14 blanks, separate from the 8-blank subject line
        // in the cover file.
        item.HeaderLine = QString(14, QLatin1Char(' ')) + subject;
        item.RecipientName = ListView1->itemText(row, NameColumn);
        item.UseSignature = useSignature;
        item.FaxNumber = fax;
        item.Attachments = attachmentPaths(lvwFaxAttachment);
        items << item;
    }
    if (items.isEmpty())
        return;
    // Every fax of the batch names the one cover file; its content is the same for all of them.
    QString error;
    // The file is written only when at least one fax number passed; a failed write queues nothing.
    if (!TextFiles::writeText(coverFile, FaxCoverText(subject, retFaxCover->toPlainText()), TextFiles::Encoding::Gb18030,
                              true, &error)) {
        ShowInfoMessage(QStringLiteral("无法写入传真封面文件“%1”：%2").arg(coverFile, error));
        return;
    }
    QueueBatch(SendingWindows::Fax, [&items](QWidget* w) {
        return queueItems(w, items);
    });
}

// ---- templates and options ----

QPlainTextEdit* TfrmCommunicationTools::TemplateText(int tag) const
{
    // The tag is the channel number; any other value gives null, and the template commands then do
    // nothing.
    switch (tag) {
    case 0:
        return retEmailContent;
    case 1:
        return mmoShortMessageContent;
    case 2:
        return retFaxCover;
    default:
        return nullptr;
    }
}

QString TfrmCommunicationTools::ChooseTemplateFile(int tag, bool saveMode)
{
    QWidget* window = WindowRegistry::create(FormName::TemplateOpen, this);
    auto* picker = qobject_cast<QDialog*>(window);
    auto* templates = windowAs<ITemplatePicker>(window);
    // The window must be both a dialog and a template picker; otherwise it is freed at once and no
    // path is returned.
    if (!picker || !templates) {
        delete window;
        return {};
    }
    templates->SetSaveMode(saveMode);
    // One bit per channel: tag 0 gives 1, tag 1 gives 2, tag 2 gives 4.
    templates->SetAllowedTypes(1 << tag);
    QString path;
    if (picker->exec() == QDialog::Accepted) {
        // The stored name comes from the database: one that leads out of the template folder is
        // neither read nor written.
        QString error;
        path = TemplateStore::filePath(templates->chosenTemplate().Path, &error);
        // An empty path after OK means the stored name was refused and error explains why; after
        // Cancel path stays empty and no message is shown.
        if (path.isEmpty())
            ShowInfoMessage(error);
    }
    // picker and window are the same object, so this frees the window made above.
    delete picker;
    return path;
}

void TfrmCommunicationTools::UseTemplate(int tag)
{
    QPlainTextEdit* editor = TemplateText(tag);
    if (!editor)
        return;
    const QString path = ChooseTemplateFile(tag, false);
    if (path.isEmpty())
        return;
    QString text;
    QString error;
    if (!TextFiles::readText(path, &text, nullptr, &error)) {
        ShowInfoMessage(QStringLiteral("无法读取模板文件“%1”：%2").arg(path, error));
        return;
    }
    // Only Windows line breaks are converted here; the whole editor text is replaced by the file's
    // text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    editor->setPlainText(text);
}

void TfrmCommunicationTools::SaveAsTemplate(int tag)
{
    QPlainTextEdit* editor = TemplateText(tag);
    if (!editor)
        return;
    const QString path = ChooseTemplateFile(tag, true);
    if (path.isEmpty())
        return;
    QString error;
    // Writes the editor's whole text to the chosen file; whether the template row changes is up to
    // the picker.
    if (!TextFiles::writeText(path, editor->toPlainText(), TextFiles::Encoding::Gb18030, true, &error))
        ShowInfoMessage(QStringLiteral("无法写入模板文件“%1”：%2").arg(path, error));
}

void TfrmCommunicationTools::ShowOptions(int page)
{
    QWidget* window = WindowRegistry::create(FormName::SystemOption, this);
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog) {
        delete window;
        return;
    }
    // A dialog without pages still opens, on whatever page it shows first.
    if (auto* pages = windowAs<IPagedDialog>(dialog))
        pages->SetActivePageIndex(page);
    dialog->exec();
    // The dialog was made for this call and is freed once it closes.
    delete dialog;
}
