/*
 * Provides the editor of one contract on top of RecordEditor. The constructor lays out three group
 * boxes and the related pages, then registers each field with the base class by kind; the own
 * fields supply three callbacks each, one for a new record, one for showing a stored value and one
 * giving the value to store. validateRecord runs checks before saveRecord, which writes the
 * contract and any new payment in one transaction and then reloads the received total from the
 * database. The product page lists lines through two statements, first the product ids and then
 * one detail row per id, and it opens a single TfrmContractProduct that is created on first use
 * and refreshes this editor after each save.
 */
#include "ContractProperty.h"

#include "AmountField.h"
#include "Attachments.h"
#include "Clock.h"
#include "Common.h"
#include "ContractNewPaying.h"
#include "ContractProduct.h"
#include "DateField.h"
#include "DbConnection.h"
#include "DbConversions.h"
#include "FormNames.h"
#include "KeywordCombos.h"
#include "ListViewCommon.h"
#include "RecordValues.h"
#include "RelatedRecordPages.h"
#include "SubListPage.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

SqlCondition productIds(int contractId)
{
    // The contract id enters through addInteger, and the text it returns is appended to the
    // statement rather than formatted into it.
    SqlCondition query(QStringLiteral("SELECT Product AS ID FROM ContractProduct WHERE Contract="));
    query.append(query.addInteger(contractId));
    return query;
}

// Read from the line outward: a product that has left the catalogue shows the name stored with
// its line. "%1" the contract's key.
const QString ProductLineDetail = QStringLiteral(
    "SELECT IFNULL(Product.ProductName, ContractProduct.ProductName) AS ProductName, Product.ProductModel, "
    "Product.ProductCode, ContractProduct.OldPrice, ContractProduct.Price, ContractProduct.Quantity, ContractProduct.Unit, "
    "ContractProduct.TotalMoney, ContractProduct.Remark FROM ContractProduct LEFT JOIN Product ON "
    "Product.ProductID=ContractProduct.Product WHERE ContractProduct.Contract=%1 AND ContractProduct.Product=:ID");

bool deleteProductLines(int contractId, const QList<int>& productIds)
{
    SqlCondition statement(QStringLiteral("DELETE FROM ContractProduct WHERE (Contract="));
    // Builds "(Contract=…) AND (Product IN (…, …))", with each selected product id passed through
    // addInteger in the same way.
    statement.append(statement.addInteger(contractId) + QStringLiteral(") AND (Product IN ("));
    QStringList keys;
    for (int id : productIds)
        keys << statement.addInteger(id);
    statement.append(keys.join(QStringLiteral(", ")) + QStringLiteral("))"));
    // Reports failure when there is no database connection.
    return dmeDatabase && dmeDatabase->ExecuteSql(statement);
}
} // namespace

TfrmContractProperty::TfrmContractProperty(QWidget* parent)
    : RecordEditor(Setup{QStringLiteral("frmContractProperty"), QStringLiteral("合同"), FormName::Contract,
                         QStringLiteral("lvwAll"), QStringLiteral("主题"), QStringLiteral("SELECT * FROM Contract WHERE ID=:ID")},
                   parent)
{
    setWindowTitle(QStringLiteral("合同属性"));

    gbxGeneral = newGroup(QStringLiteral("常规"), "gbxGeneral");
    gbxBasic = newGroup(QStringLiteral("基本"), "gbxBasic");
    gbxRemark = newGroup(QStringLiteral("描述"), "gbxRemark");
    auto* general = new QGridLayout(gbxGeneral);
    auto* basic = new QGridLayout(gbxBasic);

    auto place = [this](QGridLayout* grid, int row, const QString& caption, QWidget* control, bool data = true) {
        placeField(grid, row, caption, control, {0, 1, nullptr, data});
    };
    // Typing gives digits and points only; an emptied field shows zeroText once the user leaves it.
    auto amount = [this](QGroupBox* box, const char* name, const QString& zeroText) {
        QLineEdit* e = newEdit(box, name);
        AmountField::attach(e, zeroText);
        e->setAlignment(Qt::AlignRight);
        return e;
    };

    edtSubject = newEdit(gbxGeneral, "edtSubject");
    edtCode = newEdit(gbxGeneral, "edtCode");
    // A contract stored without a sign date shows none until the user sets one.
    dtpSignDate = new TDateField(gbxGeneral);
    dtpSignDate->setObjectName(QStringLiteral("dtpSignDate"));
    dtpSignDate->showLongDate();
    connect(dtpSignDate, &QDateTimeEdit::dateChanged, this, [this] {
        // Setting the date while a record loads is not an edit; only later changes mark the
        // contract modified.
        if (!isLoading())
            setModified();
    });
    cbxType = newCombo(gbxGeneral, "cbxType", 140);
    // Its zero text "0" matches the zero text given to amountField for TotalMoney below.
    edtMoney = amount(gbxGeneral, "edtMoney", QStringLiteral("0"));
    place(general, 0, QStringLiteral("合同主题(&N)： "), edtSubject);
    place(general, 1, QStringLiteral("合同编号(&U)： "), edtCode);
    place(general, 2, QStringLiteral("签单日期(&Q)："), dtpSignDate);
    place(general, 3, QStringLiteral("合同类型(&H)："), cbxType);
    place(general, 4, QStringLiteral("合同金额(&T)： "), edtMoney);
    general->setColumnStretch(1, 1);
    general->setRowStretch(5, 1);

    edtPayed = amount(gbxBasic, "edtPayed", QStringLiteral("0.00"));
    edtNewPaying = amount(gbxBasic, "edtNewPaying", QStringLiteral("0.00"));
    cbxPayMethod = newCombo(gbxBasic, "cbxPayMethod", 140);
    cbxProject = newCombo(gbxBasic, "cbxProject", 140);
    cbxCustomer = newCombo(gbxBasic, "cbxCustomer", 140);
    // What was received changes by payments only.
    edtPayed->setEnabled(false);
    place(basic, 0, QStringLiteral("已付金额(&L)： "), edtPayed, false);
    place(basic, 1, QStringLiteral("新增付款(&W)： "), edtNewPaying);
    place(basic, 2, QStringLiteral("付款方式(&D)："), cbxPayMethod);
    place(basic, 3, QStringLiteral("项    目(&X)："), cbxProject);
    place(basic, 4, QStringLiteral("客    户(&K)："), cbxCustomer);
    basic->setColumnStretch(1, 1);
    basic->setRowStretch(5, 1);

    mmoRemark = newMemo(gbxRemark, "mmoRemark");
    addDataControl(mmoRemark);
    auto* remark = new QVBoxLayout(gbxRemark);
    remark->addWidget(mmoRemark);

    pclRelated = makeRelatedPages({{"tshActionPlan", "活动计划"}, {"tshActionHistory", "活动历史"}, {"tshProduct", "产品"},
                                   {"tshAttachment", "资料"}});
    buildSubLists();
    layOutEditor({gbxGeneral, gbxBasic, gbxRemark}, pclRelated);

    nameField("Subject", edtSubject);
    textField("Code", edtCode);
    amountField("TotalMoney", edtMoney, QStringLiteral("合同金额"), QStringLiteral("0"));
    // What the contract has received: never filled counts as 0. It only grows by payments
    // (saveRecord): a new contract starts at 0, a stored one never writes it. The payment to add
    // starts at "0.00".
    ownField("Payed", {[this] {
                           // Called for a new contract: it displays "0.00", while the store
                           // callback writes "0" for Payed.
                           edtPayed->setText(QStringLiteral("0.00"));
                           edtNewPaying->setText(QStringLiteral("0.00"));
                       },
                       [this](const QString& stored) { edtPayed->setText(stored.isEmpty() ? QStringLiteral("0") : stored); },
                       [this]() -> std::optional<QString> {
                           // Returning nothing leaves the column out of the write, so the received
                           // amount of a stored contract changes only through AddContractPayment
                           // in saveRecord.
                           return recordId() < 0 ? std::optional<QString>(QStringLiteral("0")) : std::nullopt;
                       }});
    memoField("Remark", mmoRemark);
    // A new contract is signed now, time of day included; one stored without a valid sign date
    // shows none (not today's date, which a save would then write as if the user had set it).
    ownField("SignDate", {[this] {
                              const QDateTime now = Clock::now();
                              dtpSignDate->setDateTime(now);
                              // The picker shows no time of day, so the time is kept separately; a
                              // contract loaded with a time of 14:30 keeps 14:30 when the user
                              // picks another day.
                              m_signTime = now.time();
                          },
                          [this](const QString& stored) { showSignDate(stored); },
                          [this]() -> std::optional<QString> {
                              // With no date in the picker the column is stored as null rather
                              // than as a default date.
                              return hasSignDate() ? DbConversions::canonicalDateTime(QDateTime(dtpSignDate->date(), m_signTime))
                                                   : RecordValues::NullValue;
                          }});
    keywordField("Type", cbxType, QStringLiteral("合同类型"),
                 {TKeywordTable::ContractType, QStringLiteral("ContractType"), QStringLiteral("合同类型")});
    keywordField("PayMethod", cbxPayMethod, QStringLiteral("付款方式"),
                 {TKeywordTable::PayMethod, QStringLiteral("PayMethod"), QStringLiteral("付款方式")});
    // A picked customer brings its projects; a picked project brings its customer.
    referenceField("Customer", cbxCustomer, QStringLiteral("客户"), &TdmeDatabase::GetCustomerName, Need::Required,
                   {FormName::CustomerLookForList,
                    [this](int key) { FillRelatedCombos(key, cbxCustomer, nullptr, cbxProject, nullptr, -1); }});
    referenceField("Project", cbxProject, QStringLiteral("项目"), &TdmeDatabase::GetProjectSubject, Need::Optional,
                   {FormName::ProjectLookForList, [this](int key) {
                        FillRelatedCombosFromProject(key, cbxCustomer, nullptr, cbxProject, nullptr, FillRelatedCombos);
                    }});
    watchEdit(edtPayed);
    watchEdit(edtNewPaying);
    resize(980, 640);
}

bool TfrmContractProperty::LoadContract(int id)
{
    return LoadRecord(id);
}

// ---- loading ----

void TfrmContractProperty::showSignDate(const QString& stored)
{
    QDateTime signedAt;
    // When the stored value parses, the picker shows its date and m_signTime keeps its time of
    // day.
    if (DbConversions::parseDateTime(stored, &signedAt)) {
        dtpSignDate->setDateTime(signedAt);
        m_signTime = signedAt.time();
        return;
    }
    // An unparsable value leaves the picker empty and resets the kept time to midnight. An empty
    // stored value means simply no date and shows no message.
    dtpSignDate->clearDate();
    m_signTime = QTime(0, 0);
    if (!stored.isEmpty())
        ShowInfoMessage(QStringLiteral("合同“%1”的“签单日期”数据“%2”不是有效的日期，无法显示。").arg(nameAsTyped(), stored));
}

bool TfrmContractProperty::hasSignDate() const
{
    return dtpSignDate->hasDate();
}

void TfrmContractProperty::PresetCustomer(int customerId)
{
    presetReference(cbxCustomer, customerId);
}

void TfrmContractProperty::PresetProject(int projectId)
{
    presetReference(cbxProject, projectId);
}

// ---- saving ----

bool TfrmContractProperty::validateRecord()
{
    // The checks run in order, and the first failure stops validation with its own message and
    // focus.
    if (!nameGiven() || !fieldsValid())
        return false;
    double payment = 0;
    if (!AmountField::readForSave(edtNewPaying, QStringLiteral("新增付款"), &payment))
        return false;
    // The received amount shown plus the payment is what the save stores.
    double payed = 0;
    // The sum is checked only when 已付金额 reads as an amount, because saveRecord adds the payment to
    // the stored total.
    if (AmountField::read(edtPayed->text(), &payed) == AmountField::Reading::Amount && !AmountField::fits(payed + payment)) {
        ShowInfoMessage(AmountField::tooLargeText(QStringLiteral("已付金额加上新增付款")));
        edtNewPaying->setFocus();
        return false;
    }
    return keywordCombosChosen();
}

bool TfrmContractProperty::saveRecord(int& key, QStringList& values)
{
    double payment = 0;
    // The payment is read again here; validateRecord has already reported any problem with it.
    if (AmountField::read(edtNewPaying->text(), &payment) != AmountField::Reading::Amount)
        return false;
    // The contract's fields and its payment are written together or not at all.
    DbTransaction transaction(&dmeDatabase->ADOConnection1);
    // If no transaction could be started, nothing is written.
    if (!transaction.isActive())
        return false;
    // The save works on copies, so the caller's key and values change only after the commit has
    // succeeded.
    int savedKey = key;
    QStringList saved = values;
    if (!dmeDatabase->SaveContract(savedKey, saved))
        return false;
    // A payment that rounds to zero cents, such as 0.004, adds no payment record.
    if (DbConversions::roundCurrency(payment) != 0 && !AddContractPayment(savedKey, payment))
        return false;
    if (!transaction.commit())
        return false;
    key = savedKey;
    values = saved;
    // What the contract has received now, payments of other windows included; the payment is in.
    QStringList stored;
    dmeDatabase->LoadRecordValues(stored, QStringLiteral("SELECT IFNULL(Payed, 0) AS Payed FROM Contract WHERE ID=:ID"), key);
    // Uses the value reloaded from the database, so the total includes payments recorded in other
    // windows.
    edtPayed->setText(RecordValues::value(stored, QStringLiteral("Payed")));
    edtNewPaying->setText(QStringLiteral("0.00"));
    return true;
}

// ---- the pages ----

QList<SqlCondition> TfrmContractProperty::ProductPageStatements(int contractId)
{
    // These are the same two statements the product page's fill uses below.
    return {productIds(contractId), SqlCondition(ProductLineDetail.arg(contractId))};
}

void TfrmContractProperty::buildSubLists()
{
    using P = SubListPage;
    // Finds each tab by the object name given to it in makeRelatedPages.
    auto page = [this](const char* name) { return pclRelated->findChild<QWidget*>(QLatin1String(name)); };
    const RelatedPageOwner owner{this, [this] { return recordId(); }, [this] { return SaveBeforeAdding(); }};

    const ActionPages actions = MakeActionPages(page("tshActionPlan"), page("tshActionHistory"), QStringLiteral("Contract"),
                                                &IRecordPreset::PresetContract, owner);
    ActionPlanPage = actions.plan;
    ActionHistoryPage = actions.history;

    // 产品
    ProductPage = new P(page("tshProduct"), QStringLiteral("lvwProduct"), false);
    // The nine columns follow, in order, the nine columns selected by ProductLineDetail, and the
    // type list passed to fillByIds matches them; the two must change together.
    for (const auto& [caption, width, alignment] :
         {std::tuple{"名称", 100, Qt::AlignLeft}, {"型号", 60, Qt::AlignHCenter}, {"编码", 80, Qt::AlignHCenter},
          {"价格", 80, Qt::AlignRight}, {"成交价格", 80, Qt::AlignRight}, {"销售数量", 90, Qt::AlignRight},
          {"单位", 40, Qt::AlignLeft}, {"成交金额", 110, Qt::AlignRight}, {"备注", 150, Qt::AlignLeft}})
        ProductPage->list->addColumn(QString::fromUtf8(caption), width, alignment);
    ProductPage->setFill([this](TListView* list) {
        // The contract id is read at fill time, so the page follows whichever contract is loaded.
        return P::fillByIds(list, productIds(recordId()), ProductLineDetail.arg(recordId()),
                            {dtString, dtString, dtString, dtMoney, dtMoney, dtString, dtString, dtMoney, dtString}, false);
    });
    ProductPage->addButton(QStringLiteral("tbnAddProduct"), QStringLiteral("增加"), P::Always, [this] {
        // A new contract first gets saved and receives its key, because a line is stored against
        // the contract's id.
        if (SaveBeforeAdding())
            openProductLine(-1);
    }, {FormName::ProductLookForList});
    ProductPage->addButton(QStringLiteral("tbnDeleteProduct"), QStringLiteral("删除"), P::AtLeastOne, [this] {
        // The confirmation text receives the number of selected lines in %1; the deletion removes
        // only this contract's rows for those products.
        ProductPage->deleteSelected(
            QStringLiteral("产品关联"), [this](const QList<int>& ids) { return deleteProductLines(recordId(), ids); },
            QStringLiteral("正在删除当前选中的 %1 条合同与产品的关联信息，如果删除这些关联，它们将永久丢失与该合同的关联。\r\n\r\n"
                           "确实要删除这些选中的产品关联吗？"));
    });
    ProductPage->addButton(QStringLiteral("tbnEditProduct"), QStringLiteral("编辑"), P::One, [this] {
        if (const int id = ProductPage->singleSelectedId(); id >= 0)
            openProductLine(id);
    }, {}, P::Effect::Shows);
    ProductPage->setDoubleClick([this](int id) { openProductLine(id); }, P::Effect::Shows);

    AttachmentPage = MakeAttachmentPage(page("tshAttachment"), AttachedToContract, owner);
    setSubLists({ActionPlanPage, ActionHistoryPage, ProductPage, AttachmentPage});
}

void TfrmContractProperty::openProductLine(int productId)
{
    // An unsaved contract has no id that a line could reference, so nothing opens.
    if (recordId() < 0)
        return;
    // Parented to the editor and reused; the QPointer becomes null if the dialog is destroyed, and
    // it is then recreated here.
    if (!frmContractProduct)
        frmContractProduct = new TfrmContractProduct(this);
    // Both ContractId and OnSaved are set before every use, so the reused dialog always targets
    // the contract shown now.
    frmContractProduct->ContractId = recordId();
    QPointer<TfrmContractProperty> self(this);
    // The callback refreshes this editor only if the editor still exists.
    frmContractProduct->OnSaved = [self] {
        if (self)
            self->RefreshData();
    };
    // LoadLine runs before exec(), so its fills happen while the linkage is still off; showing the
    // dialog turns it on.
    frmContractProduct->LoadLine(productId);
    frmContractProduct->exec();
}
