/*
 * Builds the editor of one customer: two group boxes of fields, each bound by name to a column of
 * the load statement, and seven sub-list pages below them. Saving goes through
 * TdmeDatabase::SaveCustomer, after validateRecord checks the name, its uniqueness, the fields and
 * the keyword combos. Province and city are linked: a new province refills the city combo, and the
 * stored city is chosen from that list. Every sub-list queries its rows by recordId(), and its add
 * commands first save the customer through the shared RelatedRecordPages owner.
 */
#include "CustomerProperty.h"

#include "Attachments.h"
#include "Common.h"
#include "ContractNewPaying.h"
#include "FormNames.h"
#include "KeywordCombos.h"
#include "RelatedRecordPages.h"
#include "Relations.h"
#include "SharedDialogs.h"
#include "SubListPage.h"
#include "WindowRegistry.h"
#include "DbConversions.h"
#include "DesktopOpener.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The load statement selects seventeen columns. Each one is bound exactly once below by nameField,
// textField, memoField, keywordField, ownField or invalidFlag, by the same column name.
TfrmCustomerProperty::TfrmCustomerProperty(QWidget* parent)
    : RecordEditor(Setup{QStringLiteral("frmCustomerProperty"), QStringLiteral("客户"), FormName::Customer,
                         QStringLiteral("lvwCustomer"), QStringLiteral("名称"),
                         QStringLiteral("SELECT Name, Abbreviation, Trade, Type, Status, Area, Remark, Telephone, Fax, WebURL, "
                                        "Province, City, Address, PostalCode, Bank, Account, Taxation FROM Customer "
                                        "WHERE Customer.ID=:ID"),
                         &TdmeDatabase::SaveCustomer},
                   parent)
{
    setWindowTitle(QStringLiteral("客户属性"));

    gbxGeneral = newGroup(QStringLiteral("常规"), "gbxGeneral");
    gbxBasic = newGroup(QStringLiteral("基本"), "gbxBasic");
    auto* general = new QGridLayout(gbxGeneral);
    auto* basic = new QGridLayout(gbxBasic);
    // One labelled control per row; the label follows its enabled state.
    auto place = [this](QGridLayout* grid, int row, int column, const QString& caption, QWidget* control, int span = 1) {
        placeField(grid, row, caption, control, {column, span});
    };

    edtName = newEdit(gbxGeneral, "edtName");
    edtAbbreviation = newEdit(gbxGeneral, "edtAbbreviation");
    cbxType = newCombo(gbxGeneral, "cbxType");
    cbxTrade = newCombo(gbxGeneral, "cbxTrade");
    cbxArea = newCombo(gbxGeneral, "cbxArea");
    mmoNote = newMemo(gbxGeneral, "mmoNote");
    cbxValid = new QCheckBox(QStringLiteral("将客户置为无效"), gbxGeneral);
    cbxValid->setObjectName(QStringLiteral("cbxValid"));
    place(general, 0, 0, QStringLiteral("名    称(&N)： "), edtName);
    place(general, 1, 0, QStringLiteral("助 记 码(&U)： "), edtAbbreviation);
    place(general, 2, 0, QStringLiteral("类    型(&Y)："), cbxType);
    place(general, 3, 0, QStringLiteral("行    业(&C)："), cbxTrade);
    place(general, 4, 0, QStringLiteral("区    域(&A)："), cbxArea);
    place(general, 5, 0, QStringLiteral("描    述(&R)："), mmoNote);
    // The check box sits in the control column of row 6 with no caption of its own.
    general->addWidget(cbxValid, 6, 1);
    // Row 5 holds the memo, so only it grows when the group box gets taller.
    general->setRowStretch(5, 1);
    general->setColumnStretch(1, 1);

    edtTelephone = newEdit(gbxBasic, "edtTelephone");
    edtFax = newEdit(gbxBasic, "edtFax");
    edtAddress = newEdit(gbxBasic, "edtAddress");
    edtPostalCode = newEdit(gbxBasic, "edtPostalCode");
    cbxProvince = newCombo(gbxBasic, "cbxProvince");
    cbxCity = newCombo(gbxBasic, "cbxCity");
    edtBank = newEdit(gbxBasic, "edtBank");
    edtAccount = newEdit(gbxBasic, "edtAccount");
    edtTaxation = newEdit(gbxBasic, "edtTaxation");
    edtWebURL = newEdit(gbxBasic, "edtWebURL");
    // Without this filter, the double-click on the web address would never reach eventFilter.
    edtWebURL->installEventFilter(this);
    place(basic, 0, 0, QStringLiteral("电    话(&T)： "), edtTelephone, 3);
    place(basic, 1, 0, QStringLiteral("传    真(&L)： "), edtFax, 3);
    place(basic, 2, 0, QStringLiteral("地    址(&Z)： "), edtAddress, 3);
    place(basic, 3, 0, QStringLiteral("邮政编码(&O)： "), edtPostalCode, 3);
    place(basic, 4, 0, QStringLiteral("省    份(&P)："), cbxProvince);
    // Province and city share row 4. The single-line fields therefore span three columns to reach
    // as far as the city control.
    place(basic, 4, 2, QStringLiteral("城市(&D)："), cbxCity);
    place(basic, 5, 0, QStringLiteral("开户银行(&K)： "), edtBank, 3);
    place(basic, 6, 0, QStringLiteral("帐    号(&J)： "), edtAccount, 3);
    place(basic, 7, 0, QStringLiteral("税    号(&V)： "), edtTaxation, 3);
    place(basic, 8, 0, QStringLiteral("网    址(&S)： "), edtWebURL, 3);
    basic->setColumnStretch(1, 1);
    basic->setColumnStretch(3, 1);
    // An empty stretching row 9 keeps the fields packed at the top of the group box.
    basic->setRowStretch(9, 1);

    // These object names must match the names that buildSubLists looks up with findChild. A
    // mismatch would give it a null page.
    pclRelated = makeRelatedPages({{"tshActionPlan", "活动计划"}, {"tshActionHistory", "活动历史"}, {"tshCorrMan", "联系人"},
                              {"tshProject", "项目"},        {"tshContract", "合同"},            {"tshRelation", "关系"},
                              {"tshAttachment", "资料"}});
    // The sub-lists are built before layOutEditor, because they need the pages made just above.
    buildSubLists();
    layOutEditor({gbxGeneral, gbxBasic}, pclRelated);

    nameField("Name", edtName);
    textField("Abbreviation", edtAbbreviation);
    memoField("Remark", mmoNote);
    for (const auto& [column, edit] : {std::pair{"Telephone", edtTelephone}, {"Fax", edtFax}, {"WebURL", edtWebURL},
                                       {"Address", edtAddress}, {"PostalCode", edtPostalCode}, {"Bank", edtBank},
                                       {"Account", edtAccount}, {"Taxation", edtTaxation}})
        textField(column, edit);
    keywordField("Type", cbxType, QStringLiteral("类型"),
                 {TKeywordTable::CustomerType, QStringLiteral("CustomerType"), QStringLiteral("客户分类")});
    keywordField("Trade", cbxTrade, QStringLiteral("行业"), {TKeywordTable::Trade, QStringLiteral("Trade"), QStringLiteral("行业")});
    keywordField("Area", cbxArea, QStringLiteral("区域"), {TKeywordTable::Area, QStringLiteral("Area"), QStringLiteral("客户区域")});
    // Another province offers its own cities, from the first.
    keywordField("Province", cbxProvince, QStringLiteral("省份"),
                 {TKeywordTable::Province, QStringLiteral("Province"), QStringLiteral("省份"),
                  [this] { refillKeywordCombo(cbxCity); }});
    // The loader appends a blank entry with data 1 after the cities. A typed name not in the list
    // is found or created under the current province; without a database it gives -1.
    addKeywordCombo(
        cbxCity, QStringLiteral("城市"),
        [this](QComboBox* c) {
            if (dmeDatabase)
                LoadCityCombo(c, provinceKey());
            c->addItem(QStringLiteral(" "), 1);
        },
        [this](const QString& name) { return dmeDatabase ? dmeDatabase->FindOrCreateCity(name, provinceKey()) : -1; });
    // The cities of the province shown; a stored city the list lacks shows the first.
    ownField("City", {{},
                      [this](const QString& stored) {
                          // The city combo is refilled from whatever province cbxProvince shows at
                          // this moment, before the stored city is looked up in it.
                          refillKeywordCombo(cbxCity);
                          qint64 city = 0;
                          // Worked example: a stored value that is not a whole number, or a city
                          // missing from the refilled list, gives -1. The combo then falls back to
                          // entry 0.
                          const int at = DbConversions::parseWholeNumber(stored, &city) ? IndexOfObjectId(int(city), cbxCity) : -1;
                          cbxCity->setCurrentIndex(at >= 0 ? at : 0);
                      },
                      [this]() -> std::optional<QString> { return QString::number(keyChosen(cbxCity)); }});
    invalidFlag("Status", cbxValid);
    // The default size leaves room for both group boxes above the seven pages.
    resize(900, 620);
}

bool TfrmCustomerProperty::LoadCustomer(int id)
{
    // LoadRecord does all the work; id -1 gives a new customer.
    return LoadRecord(id);
}

int TfrmCustomerProperty::provinceKey() const
{
    // With no province chosen (index -1), the key is 0 and the city loader asks for cities of key
    // 0.
    return cbxProvince->currentIndex() >= 0 ? cbxProvince->currentData().toInt() : 0;
}

bool TfrmCustomerProperty::validateRecord()
{
    // Each check runs only if the one before succeeded, so a missing name stops validation before
    // any database query.
    if (!nameGiven())
        return false;
    // The database's own equality decides what counts as the same name.
    SqlCondition sameName;
    // The trimmed name is bound as a text parameter rather than spliced into the SQL. nameUnique
    // receives the statement and the message text for a duplicate.
    sameName.append(QStringLiteral("SELECT ID FROM Customer WHERE Name=") + sameName.addText(edtName->text().trimmed()));
    return nameUnique(sameName, QStringLiteral("的同名客户")) && fieldsValid() && keywordCombosChosen();
}

void TfrmCustomerProperty::edtWebURLDblClick()
{
    // The normalized address is written back into the field. setModified is called only when
    // normalizing changed the text, and an empty result opens nothing.
    const QString before = edtWebURL->text();
    const QString address = NormalizeWebAddress(before);
    edtWebURL->setText(address);
    if (address != before)
        setModified();
    if (!address.isEmpty())
        DesktopOpener::open(address);
}

bool TfrmCustomerProperty::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the double-click, so QLineEdit's own word selection does not run.
    // Every other event goes to the base filter.
    if (watched == edtWebURL && event->type() == QEvent::MouseButtonDblClick) {
        edtWebURLDblClick();
        return true;
    }
    return RecordEditor::eventFilter(watched, event);
}

// ---- the sub-lists ----

namespace {

// The customer's rows of a table: the key is bound.
SqlCondition idsOfCustomer(const QString& head, int customerId, const QString& tail = {})
{
    // Example: head "SELECT ID FROM CorrMan WHERE (Customer=", id 42 and tail ")" give that head,
    // a bound integer placeholder for 42, then ")".
    SqlCondition query(head);
    query.append(query.addInteger(customerId) + tail);
    return query;
}

} // namespace

void TfrmCustomerProperty::buildSubLists()
{
    // Pages are found by object name inside pclRelated. A name not created in the constructor
    // returns null.
    auto page = [this](const char* name) { return pclRelated->findChild<QWidget*>(QLatin1String(name)); };
    using P = SubListPage;
    // 活动计划, 活动历史, 项目, 关系 and 资料: as the contact person editor has them
    const RelatedPageOwner owner{this, [this] { return recordId(); }, [this] { return SaveBeforeAdding(); }};
    const ActionPages actions = MakeActionPages(page("tshActionPlan"), page("tshActionHistory"), QStringLiteral("Customer"),
                                                &IRecordPreset::PresetCustomer, owner);
    ActionPlanPage = actions.plan;
    ActionHistoryPage = actions.history;
    // The finish button of the action plan page is kept as a member.
    tbnFinishActionPlan = actions.finish;

    // 联系人
    CorrManPage = new P(page("tshCorrMan"), QStringLiteral("lvwCorrMan"), true);
    // The captions are narrow UTF-8 literals, so each is converted with QString::fromUtf8 before
    // being added.
    for (const auto& [caption, width] : {std::pair{"姓名", 80}, {"部门", 80}, {"职务", 80}, {"工作电话", 100}, {"移动电话", 100},
                                         {"电子邮件", 150}, {"生日", 80}, {"描述", 200}})
        CorrManPage->list->addColumn(QString::fromUtf8(caption), width);
    // Left joins keep a contact whose department or rank row is missing. The eight types match the
    // eight selected columns, with Birthday read as a date.
    CorrManPage->setFill([this](TListView* list) {
        return P::fillByIds(
            list, idsOfCustomer(QStringLiteral("SELECT ID FROM CorrMan WHERE (Customer="), recordId(), QStringLiteral(")")),
            QStringLiteral("SELECT CorrMan.Name, Department.Name, Rank.Name, CorrMan.Telephone, CorrMan.MobileTelephone, "
                           "CorrMan.Email, CorrMan.Birthday, CorrMan.Remark FROM (CorrMan LEFT JOIN Department ON "
                           "Department.ID=CorrMan.Department) LEFT JOIN Rank ON Rank.ID=CorrMan.Rank WHERE CorrMan.ID=:ID"),
            {dtString, dtString, dtString, dtString, dtString, dtString, dtDate, dtString}, false);
    });
    AddChildEditorCommands(CorrManPage, FormName::RelatedManProperty, QStringLiteral("CorrMan"), QStringLiteral("联系人"),
                           QStringLiteral("CorrMan"), &IRecordPreset::PresetCustomer, owner);

    ProjectPage = MakeProjectPage(page("tshProject"), QStringLiteral("Customer"), &IRecordPreset::PresetCustomer, owner);

    // 合同
    ContractPage = new P(page("tshContract"), QStringLiteral("lvwContract"), false);
    // Money columns are recognized by their width of 90. Changing the width of 总金额, 已收款 or 未收款
    // would also change that column's alignment.
    for (const auto& [caption, width] : {std::pair{"编号", 80}, {"主题", 180}, {"总金额", 90}, {"已收款", 90}, {"未收款", 90},
                                         {"签单日期", 80}, {"描述", 200}}) {
        const bool money = width == 90;
        ContractPage->list->addColumn(QString::fromUtf8(caption), width, money ? Qt::AlignRight : Qt::AlignLeft);
    }
    // Worked example: TotalMoney 1000 with Payed NULL gives Payed 0 and Unpayed 1000. TotalMoney
    // NULL with Payed 200 gives Unpayed -200.
    ContractPage->setFill([this](TListView* list) {
        // A contract whose Payed was never filled has received nothing.
        return P::fillByIds(
            list, idsOfCustomer(QStringLiteral("SELECT ID FROM Contract WHERE (Customer="), recordId(), QStringLiteral(")")),
            QStringLiteral("SELECT Code, Subject, TotalMoney, IFNULL(Payed, 0) AS Payed, "
                           "(IFNULL(TotalMoney, 0) - IFNULL(Payed, 0)) AS Unpayed, SignDate, Remark FROM Contract WHERE ID=:ID"),
            {dtString, dtString, dtMoney, dtMoney, dtMoney, dtDate, dtString}, false);
    });
    AddChildEditorCommands(ContractPage, FormName::ContractProperty, QStringLiteral("Contract"), QStringLiteral("合同"),
                           QStringLiteral("Contract"), &IRecordPreset::PresetCustomer, owner);
    // A new payment needs exactly one selected contract. The editor reloads only when
    // RecordContractPayment reports true.
    ContractPage->addButton(QStringLiteral("tbnNewGathering"), QStringLiteral("新收款"), P::One, [this] {
        const int id = ContractPage->singleSelectedId();
        if (id >= 0 && RecordContractPayment(id))
            RefreshData();
    }, {FormName::ContractNewPaying});

    RelationPage = MakeRelationPage(page("tshRelation"), CustomerRelations, QStringLiteral("客户"), 200, owner);
    AttachmentPage = MakeAttachmentPage(page("tshAttachment"), AttachedToCustomer, owner);
    // The list order here follows the page order created in the constructor.
    setSubLists({ActionPlanPage, ActionHistoryPage, CorrManPage, ProjectPage, ContractPage, RelationPage, AttachmentPage});
}
