/*
 * Builds the project editor: a general and a basic group bound to Project columns, with eight
 * related pages below them. Fields are declared to RecordEditor, which loads with the SELECT *
 * statement and saves through SaveProject. The process combo decides whether 结果描述 can be used.
 * Four pages list link rows (customers, contact persons, rivals, products) described by LinkPage
 * and share add, delete and describe commands built by local lambdas. The action pages and
 * attachments come from shared builders, and the contracts are set up on their own. PageStatements
 * gives out the same key and detail statements the pages fill with.
 */
#include "ProjectProperty.h"

#include "AmountField.h"
#include "Attachments.h"
#include "Common.h"
#include "FormNames.h"
#include "KeywordCombos.h"
#include "ListViewCommon.h"
#include "RecordValues.h"
#include "RelatedRecordPages.h"
#include "SubListPage.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// The process keys of a finished project, equal to TfrmProject's Succeeded and Failed; only these
// make 结果描述 usable.
constexpr int SucceededProcess = 4;
constexpr int FailedProcess = 5;
constexpr int RemarkColumn = 4; // 影响描述 of the customer, contact person and rival pages

// A link page: the project's rows of table, each naming a record in column. The detail statement
// reads from the link row outward, so a link whose record (or keyword row) is gone still shows.
struct LinkPage {
    QString table;
    QString column;
    QString detail; // "%1" the project's key
};

// The customer and rival pages read the same customer columns, but from different link tables.
const LinkPage CustomerLinks{QStringLiteral("ProjectCustomer"), QStringLiteral("Customer"),
                             QStringLiteral("SELECT Customer.Name, Area.Name, Customer.Telephone, Customer.Fax, "
                                            "ProjectCustomer.Remark AS Remark FROM ProjectCustomer LEFT JOIN Customer ON "
                                            "Customer.ID=ProjectCustomer.Customer LEFT JOIN Area ON Area.ID=Customer.Area "
                                            "WHERE ProjectCustomer.Project=%1 AND ProjectCustomer.Customer=:ID")};
const LinkPage CorrManLinks{QStringLiteral("ProjectCorrMan"), QStringLiteral("CorrMan"),
                            QStringLiteral("SELECT CorrMan.Name AS Name, Rank.Name AS Rank, CorrMan.Telephone, CorrMan.Email, "
                                           "ProjectCorrMan.Remark AS Remark FROM ProjectCorrMan LEFT JOIN CorrMan ON "
                                           "CorrMan.ID=ProjectCorrMan.CorrMan LEFT JOIN Rank ON Rank.ID=CorrMan.Rank "
                                           "WHERE ProjectCorrMan.Project=%1 AND ProjectCorrMan.CorrMan=:ID")};
const LinkPage RivalLinks{QStringLiteral("ProjectRival"), QStringLiteral("Customer"),
                          QStringLiteral("SELECT Customer.Name, Area.Name, Customer.Telephone, Customer.Fax, "
                                         "ProjectRival.Remark AS Remark FROM ProjectRival LEFT JOIN Customer ON "
                                         "Customer.ID=ProjectRival.Customer LEFT JOIN Area ON Area.ID=Customer.Area "
                                         "WHERE ProjectRival.Project=%1 AND ProjectRival.Customer=:ID")};
// Seven detail columns, matching the seven columns of the product page.
const LinkPage ProductLinks{QStringLiteral("ProjectProduct"), QStringLiteral("Product"),
                            QStringLiteral("SELECT ProductType.Name, Product.ProductName, Product.ProductModel, "
                                           "Product.ProductCode, Product.ProductUnit, Product.ProductPrice, "
                                           "Product.ProductRemark FROM ProjectProduct LEFT JOIN Product ON "
                                           "Product.ProductID=ProjectProduct.Product LEFT JOIN ProductType ON "
                                           "ProductType.ID=Product.ProductType "
                                           "WHERE ProjectProduct.Project=%1 AND ProjectProduct.Product=:ID")};
// The contract's creation time has no column: 描述 shows its remark.
const QString ContractDetail = QStringLiteral(
    "SELECT ContractType.Name, Contract.Subject, Contract.Code, Contract.TotalMoney, Contract.Remark FROM Contract "
    "LEFT JOIN ContractType ON ContractType.ID=Contract.Type WHERE Contract.ID=:ID");

// For CustomerLinks: "SELECT Customer AS ID FROM ProjectCustomer WHERE Project=<key>", with the
// key placed by addInteger.
SqlCondition linkIds(const LinkPage& link, int projectId)
{
    SqlCondition query(QStringLiteral("SELECT %1 AS ID FROM %2 WHERE Project=").arg(link.column, link.table));
    query.append(query.addInteger(projectId));
    return query;
}

// The contracts belong to the project directly through Contract.Project, with no link table.
SqlCondition contractIds(int projectId)
{
    SqlCondition query(QStringLiteral("SELECT ID FROM Contract WHERE Project="));
    query.append(query.addInteger(projectId));
    return query;
}

// The project's link rows to those records.
bool deleteLinks(const LinkPage& link, int projectId, const QList<int>& ids)
{
    // For project 7 and ids {3, 9}: "DELETE FROM ProjectCustomer WHERE (Project=7) AND (Customer
    // IN (3, 9))", each number placed through addInteger.
    SqlCondition statement(QStringLiteral("DELETE FROM %1 WHERE (Project=").arg(link.table));
    statement.append(statement.addInteger(projectId) + QStringLiteral(") AND (%1 IN (").arg(link.column));
    QStringList keys;
    for (int id : ids)
        keys << statement.addInteger(id);
    statement.append(keys.join(QStringLiteral(", ")) + QStringLiteral("))"));
    // With no database it returns false and runs nothing.
    return dmeDatabase && dmeDatabase->ExecuteSql(statement);
}
} // namespace

// The Setup ties the editor to the Project table, names 主题 as the record's name and passes
// SaveProject as its save step.
TfrmProjectProperty::TfrmProjectProperty(QWidget* parent)
    : RecordEditor(Setup{QStringLiteral("frmProjectProperty"), QStringLiteral("项目"), FormName::Project,
                         QStringLiteral("lvwAll"), QStringLiteral("主题"), QStringLiteral("SELECT * FROM Project WHERE ID=:ID"),
                         &TdmeDatabase::SaveProject},
                   parent)
{
    setWindowTitle(QStringLiteral("项目属性"));

    gbxGeneral = newGroup(QStringLiteral("常规"), "gbxGeneral");
    gbxBasic = newGroup(QStringLiteral("基本"), "gbxBasic");
    auto* general = new QGridLayout(gbxGeneral);
    auto* basic = new QGridLayout(gbxBasic);

    // One labelled control per row. Data controls follow EnableEditing, the named labels with them.
    auto place = [this](QGridLayout* grid, int row, const QString& caption, QWidget* control, const char* labelName,
                        bool data = true) {
        return placeField(grid, row, caption, control, {0, 1, labelName, data, labelName != nullptr});
    };

    edtSubject = newEdit(gbxGeneral, "edtSubject");
    cbxType = newCombo(gbxGeneral, "cbxType");
    cbxProcess = newCombo(gbxGeneral, "cbxProcess");
    cbxProbability = newCombo(gbxGeneral, "cbxProbability");
    edtPremoney = newEdit(gbxGeneral, "edtPremoney");
    // Typing gives digits and points only; emptied, it shows 0 once the user leaves it.
    AmountField::attach(edtPremoney, QStringLiteral("0"));
    // Bound below to Project.Status through invalidFlag.
    cbxInvalid = new QCheckBox(QStringLiteral("将项目置为无效"), gbxGeneral);
    cbxInvalid->setObjectName(QStringLiteral("cbxInvalid"));
    place(general, 0, QStringLiteral("主    题(&S)： "), edtSubject, nullptr);
    place(general, 1, QStringLiteral("类    型(&T)："), cbxType, "lblType");
    place(general, 2, QStringLiteral("状    态(&M)："), cbxProcess, "lblProcess");
    place(general, 3, QStringLiteral("可 能 性(&I)："), cbxProbability, "lblProbability");
    place(general, 4, QStringLiteral("预计金额(&L)： "), edtPremoney, nullptr);
    // The box sits under the controls in column 1; row 6 takes the spare height.
    general->addWidget(cbxInvalid, 5, 1);
    general->setRowStretch(6, 1);
    general->setColumnStretch(1, 1);

    cbxCustomer = newCombo(gbxBasic, "cbxCustomer");
    cbxCorrMan = newCombo(gbxBasic, "cbxCorrMan");
    mmoRemark = newMemo(gbxBasic, "mmoRemark");
    mmoFinishedResult = newMemo(gbxBasic, "mmoFinishedResult");
    place(basic, 0, QStringLiteral("客    户(&C)："), cbxCustomer, "lblCustomer");
    place(basic, 1, QStringLiteral("联 系 人(&N)："), cbxCorrMan, "lblCorrMan");
    place(basic, 2, QStringLiteral("描    述(&R)："), mmoRemark, "lblRemark");
    // The result follows the process, not only the editing state.
    lblFinishResult = place(basic, 3, QStringLiteral("结果描述(&D)："), mmoFinishedResult, "lblFinishResult", false);
    basic->setColumnStretch(1, 1);
    // The two memo rows share the spare height of the basic group.
    basic->setRowStretch(2, 1);
    basic->setRowStretch(3, 1);

    // buildSubLists finds these tabs by their object names, so the names must stay the same in
    // both places.
    pclRelated = makeRelatedPages({{"tshImportantCustomer", "有影响的客户"}, {"tshImportantCorrMan", "有影响的人"},
                              {"tshActionPlan", "活动计划"},          {"tshActionHistory", "活动历史"},
                              {"tshRival", "竞争对手"},               {"tshProduct", "产品"},
                              {"tshAttachment", "资料"},              {"tshContract", "合同"}});
    // Must follow makeRelatedPages, because the pages are looked up inside pclRelated.
    buildSubLists();
    layOutEditor({gbxGeneral, gbxBasic}, pclRelated);

    // Each call binds a Project column to its control for load and save.
    nameField("Subject", edtSubject);
    amountField("Premoney", edtPremoney, QStringLiteral("预计金额"), QString());
    memoField("Remark", mmoRemark);
    memoField("FinishedResult", mmoFinishedResult);
    // The type is asked for by name; the process and the probability need a choice too (a stored
    // key may name no row).
    keywordField("Type", cbxType, QStringLiteral("类型"),
                 {TKeywordTable::ProjectType, QStringLiteral("ProjectType"), QStringLiteral("项目类型")}, Need::Required);
    // A change of process calls setResultFieldByProcess with focus, so picking a finished state
    // moves the cursor into 结果描述.
    keywordField("Process", cbxProcess, QStringLiteral("状态"),
                 {TKeywordTable::ProjectProcess, QStringLiteral("ProjectProcess"), QStringLiteral("项目状态"),
                  [this] { setResultFieldByProcess(true); }});
    keywordField("Probability", cbxProbability, QStringLiteral("可能性"),
                 {TKeywordTable::Probability, QStringLiteral("Probability"), QStringLiteral("可能性等级")});
    invalidFlag("Status", cbxInvalid);
    // A picked customer brings its contact persons (the first chosen); a picked contact person
    // brings its customer. A cancelled pick keeps the record chosen before.
    referenceField("Customer", cbxCustomer, QStringLiteral("客户"), &TdmeDatabase::GetCustomerName, Need::Required,
                   {FormName::CustomerLookForList,
                    [this](int key) { FillRelatedCombos(key, cbxCustomer, cbxCorrMan, nullptr, nullptr, -1); }});
    referenceField("CorrMan", cbxCorrMan, QStringLiteral("联系人"), &TdmeDatabase::GetCorrManName, Need::Required,
                   {FormName::RelatedManLookForList, [this](int key) {
                        FillRelatedCombosFromCorrMan(key, cbxCustomer, cbxCorrMan, nullptr, nullptr, FillRelatedCombos);
                    }});
    setRecordEntry(cbxCustomer, NoneId, {});
    setRecordEntry(cbxCorrMan, NoneId, {});
    resize(900, 640);
}

// Loads through RecordEditor, with the result it reports.
bool TfrmProjectProperty::LoadProject(int id)
{
    return LoadRecord(id);
}

QString TfrmProjectProperty::autoSaveFailedText() const
{
    // The message names the subject as it stands in the editor.
    return QStringLiteral("自动保存项目 “ %1 ” 的数据时发生错误，请重试......").arg(nameAsTyped());
}

void TfrmProjectProperty::setResultFieldByProcess(bool focus)
{
    // No current item gives -1. For example, data 4 enables the memo and, with focus set, selects
    // its text; data 2 replaces its text with a single space and disables it.
    const int process = cbxProcess->currentIndex() >= 0 ? cbxProcess->currentData().toInt() : -1;
    const bool hasResult = process == SucceededProcess || process == FailedProcess;
    // The text is replaced, not hidden, so a process that is not finished saves " " as its result.
    if (!hasResult)
        mmoFinishedResult->setPlainText(QStringLiteral(" "));
    mmoFinishedResult->setEnabled(hasResult);
    lblFinishResult->setEnabled(hasResult);
    if (hasResult && focus) {
        mmoFinishedResult->setFocus();
        mmoFinishedResult->selectAll();
    }
}

void TfrmProjectProperty::EnableEditing(bool enabled)
{
    // A load and the invalid box alike show the result as the process has it.
    setResultFieldByProcess(false);
    // The memo is kept out of the base's editing control, since place passed data false for it.
    RecordEditor::EnableEditing(enabled);
    // The contracts stay usable on an invalid project; their selection goes all the same.
    ContractPage->list->clearItemSelection();
    // With editing off the memo goes off too, so it is usable only while editing and in a finished
    // process.
    if (!enabled) {
        mmoFinishedResult->setEnabled(false);
        lblFinishResult->setEnabled(false);
    }
}

void TfrmProjectProperty::PresetCustomer(int customerId)
{
    presetReference(cbxCustomer, customerId);
}

void TfrmProjectProperty::PresetCorrMan(int corrManId)
{
    presetReference(cbxCorrMan, corrManId);
}

// ---- the pages ----

QList<SqlCondition> TfrmProjectProperty::PageStatements(int projectId)
{
    // Ten statements, in page order: for each link page its key query and then its detail with %1
    // filled in, and the contracts last.
    const QString project = QString::number(projectId);
    QList<SqlCondition> statements;
    for (const LinkPage* link : {&CustomerLinks, &CorrManLinks, &RivalLinks, &ProductLinks}) {
        statements << linkIds(*link, projectId);
        // The detail's :ID stays unbound here, to be bound per row key.
        statements << SqlCondition(link->detail.arg(project));
    }
    statements << contractIds(projectId) << SqlCondition(ContractDetail);
    return statements;
}

void TfrmProjectProperty::buildSubLists()
{
    using P = SubListPage;
    // Finds a tab by object name inside pclRelated.
    auto page = [this](const char* name) { return pclRelated->findChild<QWidget*>(QLatin1String(name)); };
    // recordId and SaveBeforeAdding are called when the shared pages need them, so they see the
    // record loaded at that time.
    const RelatedPageOwner owner{this, [this] { return recordId(); }, [this] { return SaveBeforeAdding(); }};

    // One link page: its list, its fill, 增加 through the picker (a record shown already is
    // refused), 删除 of the links. what: the picked record's noun in the refusal.
    auto linkPage = [this, page](const char* tab, const char* listName, const LinkPage& link, const TDataTypes& kinds,
                                 std::initializer_list<std::pair<const char*, int>> columns) {
        auto* p = new P(page(tab), QLatin1String(listName), true);
        for (const auto& [caption, width] : columns)
            p->list->addColumn(QString::fromUtf8(caption), width);
        // recordId() is read on every fill, so the page lists the links of whatever project is
        // loaded then.
        p->setFill([this, link, kinds](TListView* list) {
            return P::fillByIds(list, linkIds(link, recordId()), link.detail.arg(recordId()), kinds, false);
        });
        return p;
    };
    // Stops when SaveBeforeAdding returns false or the pick is cancelled; then it refuses a
    // duplicate and only after that inserts.
    auto addCommand = [this](P* p, const char* buttonName, const LinkPage& link, const QString& picker, const QString& what) {
        p->addButton(QLatin1String(buttonName), QStringLiteral("增加"), P::Always, [this, p, link, picker, what] {
            if (!SaveBeforeAdding())
                return;
            int key = -1;
            QString name;
            if (!pickRecord(picker, &key, &name))
                return;
            // The check is against the rows this page shows now.
            if (IndexOfItemId(key, p->list) >= 0) {
                ShowInfoMessage(QStringLiteral("选定的%1 “%2” 已经存在，请选择其他%1！").arg(what, name));
                return;
            }
            // For CustomerLinks, project 7 and customer 12: "INSERT INTO ProjectCustomer(Project,
            // Customer, Importance) VALUES(7, 12, 1)".
            SqlCondition insert(QStringLiteral("INSERT INTO %1(Project, %2, Importance) VALUES(").arg(link.table, link.column));
            insert.append(insert.addInteger(recordId()) + QStringLiteral(", ") + insert.addInteger(key) + QStringLiteral(", 1)"));
            if (!dmeDatabase || !dmeDatabase->ExecuteSql(insert))
                ShowInfoMessage(QStringLiteral("增加%1 “%2” 时发生错误，请重试......").arg(what, name)
                                + (dmeDatabase ? QStringLiteral("\r\n\r\n") + dmeDatabase->lastError() : QString()));
            // Reloads after a failed insert as well as after a successful one.
            RefreshData();
        }, {picker});
    };
    auto deleteCommand = [this](P* p, const char* buttonName, const LinkPage& link, const QString& what, const QString& noun) {
        // The %1 in the question is left unfilled here and handed to deleteSelected with the
        // question.
        const QString question = QStringLiteral("正在删除当前选中的%1条") + what
                                 + QStringLiteral("，如果删除这些关联，它们将永久丢失与该项目的影响关系。\r\n\r\n确实要删除这些选中的")
                                 + noun + QStringLiteral("关联吗？");
        p->addButton(QLatin1String(buttonName), QStringLiteral("删除"), P::AtLeastOne, [this, p, link, noun, question] {
            // Only the link rows of this project are deleted; the linked records remain.
            p->deleteSelected(noun + QStringLiteral("关联"),
                              [this, link](const QList<int>& ids) { return deleteLinks(link, recordId(), ids); }, question);
        });
    };
    // 编辑影响描述: an empty answer changes nothing; the row shows the new text without a reload.
    auto describeCommand = [this](P* p, const char* buttonName, const LinkPage& link, const QString& caption,
                                  const QString& what, bool defaultFromRow) {
        p->addButton(QLatin1String(buttonName), QStringLiteral("编辑影响描述"), P::One, [this, p, link, caption, what, defaultFromRow] {
            // Both the key and the row must exist, or nothing happens.
            const int id = p->singleSelectedId();
            const int row = p->list->selectedRow();
            if (id < 0 || row < 0)
                return;
            const QString prompt = QStringLiteral("请输入%1“%2”对项目“%3”的重要性描述内容......")
                                       .arg(what, p->list->itemText(row, 0), nameAsTyped());
            // With defaultFromRow the box starts with the row's current 影响描述; otherwise it starts
            // empty.
            const QString answer =
                ShowInputBox(caption, prompt, defaultFromRow ? p->list->itemText(row, RemarkColumn) : QString());
            // A blank answer is dropped. Any other answer is stored untrimmed.
            if (answer.trimmed().isEmpty() || !dmeDatabase)
                return;
            // For CustomerLinks: "UPDATE ProjectCustomer SET Remark=<text> WHERE (Project=7) AND
            // (Customer=12)", with the text placed through addText.
            SqlCondition update(QStringLiteral("UPDATE %1 SET Remark=").arg(link.table));
            update.append(update.addText(answer) + QStringLiteral(" WHERE (Project=") + update.addInteger(recordId())
                          + QStringLiteral(") AND (%1=").arg(link.column) + update.addInteger(id) + QStringLiteral(")"));
            // The cell changes only after the update succeeds.
            if (dmeDatabase->ExecuteSql(update))
                p->list->setItemText(row, RemarkColumn, answer);
            else
                ShowInfoMessage(QStringLiteral("保存影响描述时发生错误，请重试......\r\n\r\n") + dmeDatabase->lastError());
        });
    };
    // Column types shared by the three five-column link pages.
    const TDataTypes fiveTexts{dtString, dtString, dtString, dtString, dtString};

    // 有影响的客户: a double-click opens the customer.
    ImportantCustomerPage = linkPage("tshImportantCustomer", "lvwImportantCustomer", CustomerLinks, fiveTexts,
                                     {{"名称", 180}, {"区域", 80}, {"电话", 100}, {"传真", 100}, {"影响描述", 250}});
    addCommand(ImportantCustomerPage, "tbnAddImportantCustomer", CustomerLinks, FormName::CustomerLookForList, QStringLiteral("客户"));
    deleteCommand(ImportantCustomerPage, "tbnDeleteImportantCustomer", CustomerLinks, QStringLiteral("重要客户"),
                  QStringLiteral("客户"));
    describeCommand(ImportantCustomerPage, "tbnEditImportance", CustomerLinks, QStringLiteral("客户重要性描述"),
                    QStringLiteral("客户"), true);
    // Opens only if the customer editor is registered; otherwise the double-click does nothing.
    ImportantCustomerPage->setDoubleClick([this](int id) {
        if (WindowRegistry::isRegistered(FormName::CustomerProperty))
            P::openChildEditor(FormName::CustomerProperty, id, this);
    }, P::Effect::Shows);

    // 有影响的人: a double-click opens the contact person.
    ImportantCorrManPage = linkPage("tshImportantCorrMan", "lvwImportantCorrMan", CorrManLinks, fiveTexts,
                                    {{"联系人", 100}, {"职务", 80}, {"电话", 100}, {"电子邮件", 150}, {"影响描述", 250}});
    addCommand(ImportantCorrManPage, "tbnAddImportantCorrMan", CorrManLinks, FormName::RelatedManLookForList, QStringLiteral("联系人"));
    deleteCommand(ImportantCorrManPage, "tbnDeleteImportantCorrMan", CorrManLinks, QStringLiteral("重要联系人"),
                  QStringLiteral("联系人"));
    describeCommand(ImportantCorrManPage, "tbnEditImportantCorrMan", CorrManLinks, QStringLiteral("联系人重要性描述"),
                    QStringLiteral("联系人"), true);
    // Same rule for the contact person editor.
    ImportantCorrManPage->setDoubleClick([this](int id) {
        if (WindowRegistry::isRegistered(FormName::RelatedManProperty))
            P::openChildEditor(FormName::RelatedManProperty, id, this);
    }, P::Effect::Shows);

    // 活动计划 and 活动历史: the project's actions, new ones preset with the project.
    const ActionPages actions = MakeActionPages(page("tshActionPlan"), page("tshActionHistory"), QStringLiteral("Project"),
                                                &IRecordPreset::PresetProject, owner);
    // Both action pages filter on the Project column and preset new actions through PresetProject.
    ActionPlanPage = actions.plan;
    ActionHistoryPage = actions.history;

    // 竞争对手: only this page's rows count as duplicates; the description starts empty.
    RivalPage = linkPage("tshRival", "lvwRival", RivalLinks, fiveTexts,
                         {{"名称", 180}, {"区域", 80}, {"电话", 100}, {"传真", 100}, {"影响描述", 250}});
    addCommand(RivalPage, "tbnAddRival", RivalLinks, FormName::CustomerLookForList, QStringLiteral("客户"));
    deleteCommand(RivalPage, "tbnDeleteRival", RivalLinks, QStringLiteral("竞争对手"), QStringLiteral("客户"));
    describeCommand(RivalPage, "tbnEditRival", RivalLinks, QStringLiteral("竞争对手的重要性描述"), QStringLiteral("竞争对手"), false);

    // 产品: 编辑 opens the product's own dialog; the page shows its changes after the next load.
    ProductPage = linkPage("tshProduct", "lvwProduct", ProductLinks,
                           {dtString, dtString, dtString, dtString, dtString, dtString, dtString},
                           {{"类别", 80}, {"名称", 150}, {"型号", 80}, {"编码", 80}, {"单位", 50}, {"单价", 70}, {"产品备注", 200}});
    addCommand(ProductPage, "tbnAddProduct", ProductLinks, FormName::ProductLookForList, QStringLiteral("产品"));
    deleteCommand(ProductPage, "tbnDeleteProduct", ProductLinks, QStringLiteral("产品"), QStringLiteral("产品"));
    // A negative id creates no window. The unique_ptr deletes the window when editProduct returns,
    // after exec has finished.
    auto editProduct = [this](int id) {
        QWidget* window = id >= 0 ? WindowRegistry::create(FormName::InfoProductProperty, this) : nullptr;
        std::unique_ptr<QWidget> owned(window);
        auto* dialog = qobject_cast<QDialog*>(window);
        auto* record = windowAs<IRecordWindow>(window);
        // A product that no longer exists opens nothing.
        if (dialog && record && record->LoadRecord(id))
            dialog->exec();
    };
    // Runs editProduct on the single selected key.
    ProductPage->addButton(QStringLiteral("tbnEditProduct"), QStringLiteral("编辑"), P::One,
                           [this, editProduct] { editProduct(ProductPage->singleSelectedId()); }, {FormName::InfoProductProperty},
                           P::Effect::Shows);
    ProductPage->setDoubleClick([editProduct](int id) {
        if (WindowRegistry::isRegistered(FormName::InfoProductProperty))
            editProduct(id);
    }, P::Effect::Shows);

    // The attachments are tied to this project through AttachedToProject and use the shared owner
    // hooks.
    AttachmentPage = MakeAttachmentPage(page("tshAttachment"), AttachedToProject, owner);

    // 合同: usable on an invalid project too. The contract editor is not told to reload this one:
    // the activation of this editor reads the project again.
    ContractPage = new P(page("tshContract"), QStringLiteral("lvwContract"), true);
    // Only 金额 has width 90, so the width alone right-aligns the money column.
    for (const auto& [caption, width] : {std::pair{"类型", 80}, {"主题", 180}, {"编号", 80}, {"金额", 90}, {"描述", 250}})
        ContractPage->list->addColumn(QString::fromUtf8(caption), width, width == 90 ? Qt::AlignRight : Qt::AlignLeft);
    // Fills with the contract keys of the loaded project, with 金额 read as money.
    ContractPage->setFill([this](TListView* list) {
        return P::fillByIds(list, contractIds(recordId()), ContractDetail, {dtString, dtString, dtString, dtMoney, dtString}, false);
    });
    auto openContract = [this](int id) {
        // id -1 opens a new contract and presets it with this project's key.
        P::openChildEditor(FormName::ContractProperty, id, nullptr, [this, id](QWidget* editor) {
            if (id < 0)
                P::preset(editor, &IRecordPreset::PresetProject, recordId());
            if (auto* saved = windowAs<ISavedNotify>(editor))
                saved->SetOnSaved({});
        });
    };
    ContractPage->addButton(QStringLiteral("ToolButton1"), QStringLiteral("新建"), P::Always, [this, openContract] {
        if (SaveBeforeAdding())
            openContract(-1);
    }, {FormName::ContractProperty});
    // deleteRows removes Contract rows themselves, not link rows.
    ContractPage->addButton(QStringLiteral("ToolButton2"), QStringLiteral("删除"), P::Always, [this] {
        ContractPage->deleteSelected(QStringLiteral("合同"), [](const QList<int>& ids) { return P::deleteRows(QStringLiteral("Contract"), ids); });
    });
    // Opens only when exactly one contract is selected.
    ContractPage->addButton(QStringLiteral("ToolButton3"), QStringLiteral("编辑"), P::Always, [this, openContract] {
        if (const int id = ContractPage->singleSelectedId(); id >= 0)
            openContract(id);
    }, {FormName::ContractProperty}, P::Effect::Shows);
    ContractPage->setDoubleClick([openContract](int id) {
        if (WindowRegistry::isRegistered(FormName::ContractProperty))
            openContract(id);
    }, P::Effect::Shows);
    // All eight pages are handed over, and ContractPage is also named in the second list.
    setSubLists({ImportantCustomerPage, ImportantCorrManPage, ActionPlanPage, ActionHistoryPage, RivalPage, ProductPage,
                 AttachmentPage, ContractPage},
                {ContractPage});
}
