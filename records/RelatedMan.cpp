/*
 * Builds the contact-person list window on the RecordListWindow base. The base query selects ID
 * and nine typed columns, the views each give an ID subquery over CorrMan, and the summary panel
 * shows the selected record's mobile phone, email, department and remark. The overrides
 * clearSummary, readSummary and UpdateCommandStates are the hooks where this window reads the
 * selected record, and StateStatement names the columns whose stored values set the check marks of
 * 有效, 主联系人 and 个人联系人. The two flag commands write straight to CorrMan and then patch the list cell
 * in place. Mail, fax, short message and envelope printing pass the selected IDs to a dialog
 * opened through RunDialogOnce.
 */
#include "RelatedMan.h"

#include "Clock.h"
#include "Common.h"
#include "FormNames.h"
#include "KeywordCombos.h"
#include "RecordValues.h"
#include "SubListPage.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Cell index of 是否个人 in the list: 姓名 is 0, 客户 1, 是否个人 2, so it must move if the columns added in
// the constructor are reordered.
constexpr int PersonalColumn = 2;
// Cell index of 是否主联系人, counted the same way: 职务 3, 工作电话 4, 是否主联系人 5.
constexpr int MainColumn = 5;
} // namespace

// The select lists ID and then nine columns, and the type list gives one entry per column in that
// order: Personal (third) and Main (sixth) are dtBoolean, and the two times are dtDateTime. The
// LEFT JOINs keep a contact whose customer or rank row is missing.
TfrmRelatedMan::TfrmRelatedMan(QWidget* parent)
    : RecordListWindow(
          Setup{QStringLiteral("frmRelatedMan"), QStringLiteral("联系人列表"), QStringLiteral("CorrMan"),
                QStringLiteral("lvwAll"), QStringLiteral("pmuRelatedMan"), QStringLiteral("联系人对象"),
                QStringLiteral("联系人"),
                SqlCondition(QStringLiteral(
                    "SELECT CorrMan.ID AS ID, CorrMan.Name AS Name, Customer.Name AS Customer, Personal, Rank.Name AS Rank, "
                    "CorrMan.Telephone AS Telephone, Main, Email, CorrMan.CreatedTime, CorrMan.UpdatedTime "
                    "FROM (CorrMan LEFT JOIN Rank ON CorrMan.Rank=Rank.ID) LEFT JOIN Customer ON CorrMan.Customer=Customer.ID")),
                {dtString, dtString, dtBoolean, dtString, dtString, dtBoolean, dtString, dtDateTime, dtDateTime}},
          parent)
{
    // 所有联系人 holds every contact person of years: rows are read as they are shown, and a sort
    // is the database's.
    listView()->setReadOnDemand(true);
    // Column order must follow the select after ID. PersonalColumn and MainColumn index into this
    // order.
    addColumn(QStringLiteral("姓名"), 70);
    addColumn(QStringLiteral("客户"), 250);
    addColumn(QStringLiteral("是否个人"), 60, Qt::AlignHCenter);
    addColumn(QStringLiteral("职务"), 60);
    addColumn(QStringLiteral("工作电话"), 70);
    addColumn(QStringLiteral("是否主联系人"), 90, Qt::AlignHCenter);
    addColumn(QStringLiteral("电子邮件"), 200);
    addColumn(QStringLiteral("创建时间"), 120);
    addColumn(QStringLiteral("最后修改时间"), 120);

    // The recent view keeps what was created or changed after the calendar day five days ago.
    addFixedView(QStringLiteral("最近联系人"), -1, [] {
        // The recent view's filter is an ID subquery, and the day conditions are appended after
        // the open WHERE.
        SqlCondition filter(QStringLiteral("SELECT ID FROM CorrMan WHERE "));
        // Example: today is the 10th, so fiveDaysAgo is the 5th and both conditions start on the
        // 6th. No end day is given to either condition.
        const QDate fiveDaysAgo = Clock::today().addDays(-5);
        // Joining with OR keeps a row that was either created or last changed from that day on.
        filter.append(SqlCondition::joined({DayRangeCondition(QStringLiteral("CorrMan.CreatedTime"), fiveDaysAgo.addDays(1), {}),
                                            DayRangeCondition(QStringLiteral("CorrMan.UpdatedTime"), fiveDaysAgo.addDays(1), {})},
                                           QStringLiteral(" OR ")));
        return filter;
    });
    // Any nonzero Personal counts as personal. The business-contact keyword view below uses
    // Personal = 0, so the two sets do not overlap.
    addFixedView(QStringLiteral("个人联系人"), -3,
                 [] { return SqlCondition(QStringLiteral("SELECT ID FROM CorrMan WHERE CorrMan.Personal <> 0")); });
    // Business contacts only; under "所有业务联系人" also those without a customer.
    addKeywordView(QStringLiteral("按照客户查看"), 0, QStringLiteral("Customer"), KeywordComboLoader(TKeywordTable::Customer),
                   QStringLiteral("所有业务联系人"), QStringLiteral("CorrMan.Personal = 0"));
    addFixedView(QStringLiteral("所有联系人"), -2, [] { return SqlCondition(QStringLiteral("SELECT ID FROM CorrMan")); });
    addSearchView(QStringLiteral("特殊查找..."), FormName::RelatedManSearch);

    // The panel and its labels are built once here. clearSummary and readSummary only change their
    // text.
    setSummaryPanel(buildSummary());

    using R = Rule;
    acnNew = addCommand(QStringLiteral("acnNew"), QStringLiteral("新建"), R::Always, [this] { openContactEditor(-1); },
                        {FormName::RelatedManProperty});
    acnDelete = addCommand(QStringLiteral("acnDelete"), QStringLiteral("删除"), R::AtLeastOne, [this] { DeleteSelected(); });
    // R::One ties the command to a one-row selection. The id check still stops the editor from
    // opening on a row without a valid key.
    acnEdit = addCommand(QStringLiteral("acnEdit"), QStringLiteral("编辑"), R::One, [this] {
        if (singleSelectedId() >= 0)
            openContactEditor(singleSelectedId());
    }, {FormName::RelatedManProperty});
    acnPrint = addCommand(QStringLiteral("acnPrint"), QStringLiteral("打印"), R::One, [this] { PrintSelected(1); },
                          {FormName::Print});
    // The IDs go as text. With an empty selection no dialog is opened.
    acnPrintLetter = addCommand(QStringLiteral("acnPrintLetter"), QStringLiteral("打印信封"), R::AtLeastOne, [this] {
        const QStringList ids = selectedIdTexts();
        if (ids.isEmpty())
            return;
        // The envelope window gets the IDs only if it implements IIdReceiver; otherwise it opens
        // without them.
        RunDialogOnce(FormName::PrintLetter, [&ids](QWidget* w) {
            if (auto* envelopes = windowAs<IIdReceiver>(w))
                envelopes->SetContactIds(ids);
        });
    }, {FormName::PrintLetter});
    // The channel numbers are sendToComposition's: 0 for mail, 2 for fax, 1 for short message.
    acnSendMail = addCommand(QStringLiteral("acnSendMail"), QStringLiteral("发送邮件"), R::AtLeastOne,
                             [this] { sendToComposition(0); }, {FormName::CommunicationTools});
    acnSendFax = addCommand(QStringLiteral("acnSendFax"), QStringLiteral("发送传真"), R::Unmanaged,
                            [this] { sendToComposition(2); }, {FormName::CommunicationTools});
    acnSendShortMessage = addCommand(QStringLiteral("acnSendShortMessage"), QStringLiteral("发送手机短消息"), R::Unmanaged,
                                     [this] { sendToComposition(1); }, {FormName::CommunicationTools});
    acnNewAction = addCommand(QStringLiteral("acnNewAction"), QStringLiteral("新建活动(&A)"), R::One,
                              [this] { NewActionForSelected(&IRecordPreset::PresetCorrMan); }, {FormName::ActionProperty});
    acnNewRelation = addCommand(QStringLiteral("acnNewRelation"), QStringLiteral("新建关系(&R)"), R::AtLeastOne,
                                [this] { NewRelationForSelected(1); }, {FormName::RelationDef});
    // The new project editor opens with id -1, and its CorrMan is preset to the one selected
    // contact.
    acnNewProject = addCommand(QStringLiteral("acnNewProject"), QStringLiteral("新建项目"), R::One, [this] {
        if (const int id = singleSelectedId(); id >= 0)
            OpenEditor(FormName::ProjectProperty, -1,
                       [id](QWidget* editor) { SubListPage::preset(editor, &IRecordPreset::PresetCorrMan, id); });
    }, {FormName::ProjectProperty});
    acnValid = addCommand(QStringLiteral("acnValid"), QStringLiteral("有效(&V)"), R::One, [this] { acnValidExecute(); });
    // Checkable commands show the stored state read in UpdateCommandStates. Qt flips a checkable
    // action's mark before its handler runs, which is why toggleFlag reads isChecked as the wanted
    // value.
    acnValid->setCheckable(true);
    acnMain = addCommand(QStringLiteral("acnMain"), QStringLiteral("主联系人"), R::One,
                         [this] { toggleFlag(acnMain, QStringLiteral("Main"), MainColumn, QStringLiteral("主联系人")); });
    acnMain->setCheckable(true);
    acnPersonal = addCommand(QStringLiteral("acnPersonal"), QStringLiteral("个人联系人"), R::One, [this] {
        toggleFlag(acnPersonal, QStringLiteral("Personal"), PersonalColumn, QStringLiteral("个人联系人"));
    });
    acnPersonal->setCheckable(true);
    acnImport = addCommand(QStringLiteral("acnImport"), QStringLiteral("导入(&I)"), R::Always, [] { ImportRecords(1); },
                           {FormName::Import});
    acnExport = addCommand(QStringLiteral("acnExport"), QStringLiteral("导出(&E)"), R::AtLeastOne, [this] { ExportSelected(1); },
                           {FormName::Export});

    // Only new, delete, edit and print get tool buttons. Everything else is reached through the
    // popup menu.
    for (QAction* a : {acnNew, acnDelete, acnEdit, acnPrint})
        addToolButton(a);
    popupMenu->addActions({acnNew, acnDelete, acnEdit});
    popupMenu->addSeparator();
    popupMenu->addActions({acnNewAction, acnNewRelation, acnNewProject});
    popupMenu->addSeparator();
    popupMenu->addActions({acnSendMail, acnSendFax, acnSendShortMessage});
    popupMenu->addSeparator();
    popupMenu->addActions({acnValid, acnMain, acnPersonal});
    popupMenu->addSeparator();
    popupMenu->addActions({acnImport, acnExport});
    popupMenu->addSeparator();
    popupMenu->addActions({acnPrint, acnPrintLetter});
    // Edit, export, printing and sending are not in this list.
    markWriting({acnNew, acnDelete, acnNewAction, acnNewRelation, acnNewProject, acnValid, acnMain, acnPersonal, acnImport});
    // A double click runs the same action as 编辑, with the same one-row rule.
    setDoubleClickCommand(acnEdit);
    // Sets the enabled and checked states once before any selection exists.
    refreshCommandStates();
}

QWidget* TfrmRelatedMan::buildSummary()
{
    // The width is limited to 220–280 so the summary stays a narrow side column next to the list.
    auto* group = new QGroupBox(QStringLiteral("摘要"));
    group->setObjectName(QStringLiteral("gbxSummary"));
    group->setMinimumWidth(220);
    group->setMaximumWidth(280);
    // Each label is created with the group as its parent, and the layout is set on the group, so
    // the group owns all of them.
    auto makeLabel = [group](const char* name) { return SummaryLabel(group, name); };
    lblMobileTelephone = makeLabel("lblMobileTelephone");
    lblEmail = makeLabel("lblEmail");
    lblDepartment = makeLabel("lblDepartment");
    mmoRemark = new QPlainTextEdit(group);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    // The remark is shown read-only; edits happen only in the property editor.
    mmoRemark->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("移动电话："), lblMobileTelephone);
    form->addRow(QStringLiteral("电子邮件："), lblEmail);
    form->addRow(QStringLiteral("部门："), lblDepartment);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("描述："), group));
    layout->addWidget(mmoRemark, 1);
    return group;
}

void TfrmRelatedMan::clearSummary()
{
    lblMobileTelephone->clear();
    lblEmail->clear();
    lblDepartment->clear();
    mmoRemark->clear();
}

// Without a database it reports success and leaves the panel as it is. It returns false only when
// LoadRecordValues fails, and then no label is changed.
bool TfrmRelatedMan::readSummary(int id)
{
    if (!dmeDatabase)
        return true;
    // An inner join: a contact person whose department row is gone shows nothing at all.
    QStringList values;
    if (!dmeDatabase->LoadRecordValues(values,
                                       QStringLiteral("SELECT CorrMan.MobileTelephone AS MobileTelephone, CorrMan.Email AS Email, "
                                                      "Department.Name AS Department, CorrMan.Remark AS Remark FROM CorrMan, Department "
                                                      "WHERE (CorrMan.ID=:ID) AND (CorrMan.Department=Department.ID)"),
                                       id))
        return false;
    // Values are looked up by the select's column aliases and trimmed before display.
    auto value = [&values](const char* name) { return RecordValues::value(values, QString::fromLatin1(name)).trimmed(); };
    lblMobileTelephone->setText(value("MobileTelephone"));
    lblEmail->setText(value("Email"));
    lblDepartment->setText(value("Department"));
    mmoRemark->setPlainText(value("Remark"));
    return true;
}

void TfrmRelatedMan::UpdateCommandStates(int selectedCount)
{
    // The base states go first; the three check marks are then set from the one selected record.
    RecordListWindow::UpdateCommandStates(selectedCount);
    QStringList values;
    // When the record cannot be read, known is false and all three marks are cleared.
    const bool known = ReadSelectedRecord(StateStatement(), &values, {acnValid, acnMain, acnPersonal});
    // Booleans come back as text, and only the exact word True checks a mark. For example, a Main
    // value of "True " trims to True and checks 主联系人.
    auto yes = [&values](const char* name) {
        return RecordValues::value(values, QString::fromLatin1(name)).trimmed() == QLatin1String("True");
    };
    acnValid->setChecked(known && StatusIsValid(values));
    acnMain->setChecked(known && yes("Main"));
    acnPersonal->setChecked(known && yes("Personal"));
}

// The column names here must match those read by yes() and by StatusIsValid in
// UpdateCommandStates.
QString TfrmRelatedMan::StateStatement()
{
    return QStringLiteral("SELECT Status, Main, Personal FROM CorrMan WHERE ID=:ID");
}

void TfrmRelatedMan::openContactEditor(int id)
{
    // An id of -1 opens the editor for a new contact, as 新建 does.
    OpenEditor(FormName::RelatedManProperty, id, {}, true);
}

void TfrmRelatedMan::sendToComposition(int channel)
{
    // With nothing selected, the composition window is not opened at all.
    const QStringList ids = selectedIdTexts();
    if (ids.isEmpty())
        return;
    // The two interfaces are checked separately, so a window can get the IDs without the channel,
    // or the channel without the IDs.
    RunDialogOnce(FormName::CommunicationTools, [&ids, channel](QWidget* w) {
        if (auto* receiver = windowAs<IIdReceiver>(w))
            receiver->SetContactIds(ids);
        if (auto* compose = windowAs<IChannelWindow>(w))
            compose->SetChannel(channel);
    });
}

void TfrmRelatedMan::acnValidExecute()
{
    // The list shows no status column.
    SetSelectedStatus(acnValid, -1);
}

// The column name comes only from the two fixed callers, Main or Personal, and is put into the SQL
// text.
void TfrmRelatedMan::toggleFlag(QAction* action, const QString& column, int cell, const QString& what)
{
    TListView* list = listView();
    // A row is used only when exactly one is selected; otherwise nothing is written.
    const int row = list->selectedCount() == 1 ? list->selectedRow() : -1;
    if (row < 0 || !dmeDatabase)
        return;
    const int id = list->itemId(row);
    // The action has already flipped its mark to the value wanted.
    const bool on = action->isChecked();
    // Example: checking 主联系人 on the contact with ID 42 runs UPDATE CorrMan SET Main=1 WHERE ID=42.
    if (!dmeDatabase->ExecuteSql(QStringLiteral("UPDATE CorrMan SET %1=%2 WHERE ID=%3").arg(column).arg(on ? 1 : 0).arg(id))) {
        ShowInfoMessage(QStringLiteral("修改联系人“%1”的“%2”设置时发生错误，请重试......").arg(list->itemText(row, 0), what)
                        + QStringLiteral("\r\n\r\n") + dmeDatabase->lastError());
        // On failure the message names the contact from cell 0, and refreshing the command states
        // sets the mark back from the stored value.
        refreshCommandStates();
        return;
    }
    // The cell is patched with 是 or 否 instead of reloading the list, so the row keeps its place.
    list->setItemText(row, cell, on ? QStringLiteral("是") : QStringLiteral("否"));
    // Deselecting and reselecting the same row makes the selection change again without moving it.
    list->setItemSelected(row, false);
    list->setItemSelected(row, true);
}
