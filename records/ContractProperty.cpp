#include "ContractProperty.h"

#include "AmountField.h"
#include "Attachments.h"
#include "Clock.h"
#include "Common.h"
#include "ContractNewPaying.h"
#include "ContractProduct.h"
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

#include <QCalendarWidget>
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
    statement.append(statement.addInteger(contractId) + QStringLiteral(") AND (Product IN ("));
    QStringList keys;
    for (int id : productIds)
        keys << statement.addInteger(id);
    statement.append(keys.join(QStringLiteral(", ")) + QStringLiteral("))"));
    return dmeDatabase && dmeDatabase->ExecuteSql(statement);
}
} // namespace

TfrmContractProperty::TfrmContractProperty(QWidget* parent)
    : RecordEditor(Setup{QStringLiteral("frmContractProperty"), QStringLiteral("合同"), FormName::Contract,
                         QStringLiteral("lvwAll")},
                   parent)
{
    setWindowTitle(QStringLiteral("合同属性"));

    gbxGeneral = new QGroupBox(QStringLiteral("常规"), this);
    gbxGeneral->setObjectName(QStringLiteral("gbxGeneral"));
    gbxBasic = new QGroupBox(QStringLiteral("基本"), this);
    gbxBasic->setObjectName(QStringLiteral("gbxBasic"));
    gbxRemark = new QGroupBox(QStringLiteral("描述"), this);
    gbxRemark->setObjectName(QStringLiteral("gbxRemark"));
    auto* general = new QGridLayout(gbxGeneral);
    auto* basic = new QGridLayout(gbxBasic);

    auto place = [this](QGridLayout* grid, int row, const QString& caption, QWidget* control, bool data = true) {
        auto* label = new QLabel(caption, control->parentWidget());
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (data)
            addDataControl(control, label);
    };
    auto edit = [this](QGroupBox* box, const char* name) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QLatin1String(name));
        watchEdit(e);
        return e;
    };
    // Typing gives digits and points only; an emptied field shows zeroText once the user leaves it.
    auto amount = [edit](QGroupBox* box, const char* name, const QString& zeroText) {
        QLineEdit* e = edit(box, name);
        AmountField::attach(e, zeroText);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto combo = [](QGroupBox* box, const char* name) {
        auto* c = new QComboBox(box);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(140);
        return c;
    };

    edtSubject = edit(gbxGeneral, "edtSubject");
    edtCode = edit(gbxGeneral, "edtCode");
    dtpSignDate = new QDateTimeEdit(gbxGeneral);
    dtpSignDate->setObjectName(QStringLiteral("dtpSignDate"));
    dtpSignDate->setCalendarPopup(true);
    dtpSignDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    // A contract stored without a sign date shows none: the picker's smallest date stands for
    // "no date" and shows blank, until the user picks one.
    dtpSignDate->setSpecialValueText(QStringLiteral(" "));
    dtpSignDate->calendarWidget()->installEventFilter(this);
    connect(dtpSignDate, &QDateTimeEdit::dateChanged, this, [this] {
        if (!isLoading())
            setModified();
    });
    cbxType = combo(gbxGeneral, "cbxType");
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
    cbxPayMethod = combo(gbxBasic, "cbxPayMethod");
    cbxProject = combo(gbxBasic, "cbxProject");
    cbxCustomer = combo(gbxBasic, "cbxCustomer");
    // What was received changes by payments only.
    edtPayed->setEnabled(false);
    place(basic, 0, QStringLiteral("已付金额(&L)： "), edtPayed, false);
    place(basic, 1, QStringLiteral("新增付款(&W)： "), edtNewPaying);
    place(basic, 2, QStringLiteral("付款方式(&D)："), cbxPayMethod);
    place(basic, 3, QStringLiteral("项    目(&X)："), cbxProject);
    place(basic, 4, QStringLiteral("客    户(&K)："), cbxCustomer);
    basic->setColumnStretch(1, 1);
    basic->setRowStretch(5, 1);
    for (QComboBox* c : {cbxProject, cbxCustomer})
        addRecordCombo(c);

    mmoRemark = new QPlainTextEdit(gbxRemark);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    mmoRemark->setTabChangesFocus(true);
    watchMemo(mmoRemark);
    addDataControl(mmoRemark);
    auto* remark = new QVBoxLayout(gbxRemark);
    remark->addWidget(mmoRemark);

    auto* steps = new QVBoxLayout;
    steps->addWidget(SpeedButton1);
    steps->addWidget(SpeedButton2);
    steps->addStretch(1);
    auto* upper = new QHBoxLayout;
    upper->addWidget(gbxGeneral, 1);
    upper->addWidget(gbxBasic, 1);
    upper->addWidget(gbxRemark, 1);
    upper->addLayout(steps);

    pclRelated = makeRelatedPages({{"tshActionPlan", "活动计划"}, {"tshActionHistory", "活动历史"}, {"tshProduct", "产品"},
                                   {"tshAttachment", "资料"}});
    buildSubLists();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(upper);
    layout->addWidget(pclRelated, 1);

    addKeywordCombo(cbxType, QStringLiteral("合同类型"), TKeywordTable::ContractType, QStringLiteral("ContractType"));
    addKeywordCombo(cbxPayMethod, QStringLiteral("付款方式"), TKeywordTable::PayMethod, QStringLiteral("PayMethod"));
    connect(cbxCustomer, &QComboBox::activated, this, &TfrmContractProperty::cbxCustomerSelect);
    connect(cbxProject, &QComboBox::activated, this, &TfrmContractProperty::cbxProjectSelect);
    resize(980, 640);
}

bool TfrmContractProperty::LoadContract(int id)
{
    return LoadRecord(id);
}

QString TfrmContractProperty::nameAsTyped() const
{
    return edtSubject->text();
}

// ---- loading ----

void TfrmContractProperty::clearFields()
{
    refillKeywordCombos();
    edtSubject->clear();
    edtCode->clear();
    edtMoney->setText(QStringLiteral("0.00"));
    // A new contract is signed now, time of day included.
    const QDateTime now = Clock::now();
    dtpSignDate->setDateTime(now);
    m_signTime = now.time();
    edtPayed->setText(QStringLiteral("0.00"));
    edtNewPaying->setText(QStringLiteral("0.00"));
    setRecordEntry(cbxCustomer, NoneId, {});
    setRecordEntry(cbxProject, NoneId, {});
    mmoRemark->clear();
    setWindowTitle(QStringLiteral("新建  合同"));
}

void TfrmContractProperty::showRecord(int id)
{
    setWindowTitle(QStringLiteral("合同  属性"));
    QStringList values;
    if (!dmeDatabase || !dmeDatabase->LoadRecordValues(values, QStringLiteral("SELECT * FROM Contract WHERE ID=:ID"), id))
        return;
    auto value = [&values](const char* name) { return RecordValues::value(values, QString::fromLatin1(name)).trimmed(); };
    edtSubject->setText(value("Subject"));
    edtCode->setText(value("Code"));
    // Amounts never filled count as 0.
    const QString total = value("TotalMoney");
    const QString payed = value("Payed");
    edtMoney->setText(total.isEmpty() ? QStringLiteral("0") : total);
    edtPayed->setText(payed.isEmpty() ? QStringLiteral("0") : payed);
    mmoRemark->setPlainText(value("Remark"));
    const QString signDate = value("SignDate");
    QDateTime signedAt;
    if (DbConversions::parseDateTime(signDate, &signedAt)) {
        dtpSignDate->setDateTime(signedAt);
        m_signTime = signedAt.time();
    } else {
        // Not today's date, which a save would then write as if the user had set it.
        dtpSignDate->setDateTime(dtpSignDate->minimumDateTime());
        m_signTime = QTime(0, 0);
        if (!signDate.isEmpty())
            ShowInfoMessage(QStringLiteral("合同“%1”的“签单日期”数据“%2”不是有效的日期，无法显示。").arg(nameAsTyped(), signDate));
    }
    selectStoredKey(cbxType, value("Type"), QStringLiteral("合同类型"));
    selectStoredKey(cbxPayMethod, value("PayMethod"), QStringLiteral("付款方式"));
    showStoredReference(cbxCustomer, value("Customer"), QStringLiteral("客户"), &TdmeDatabase::GetCustomerName);
    showStoredReference(cbxProject, value("Project"), QStringLiteral("项目"), &TdmeDatabase::GetProjectSubject);
}

bool TfrmContractProperty::hasSignDate() const
{
    return dtpSignDate->dateTime() != dtpSignDate->minimumDateTime();
}

bool TfrmContractProperty::eventFilter(QObject* watched, QEvent* event)
{
    // The calendar of a picker without a date opens on this month, not on the picker's smallest date.
    if (watched == dtpSignDate->calendarWidget() && event->type() == QEvent::Show && !hasSignDate()) {
        const QDate today = Clock::today();
        dtpSignDate->calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return RecordEditor::eventFilter(watched, event);
}

void TfrmContractProperty::afterLoad()
{
    SubListPage::reloadAll(subLists(), recordId() >= 0);
    pclRelated->setCurrentIndex(0);
}

void TfrmContractProperty::PresetCustomer(int customerId)
{
    if (presetRecordEntry(cbxCustomer, customerId, &TdmeDatabase::GetCustomerName))
        FillRelatedCombos(customerId, cbxCustomer, nullptr, cbxProject, nullptr, -1);
}

void TfrmContractProperty::PresetProject(int projectId)
{
    if (presetRecordEntry(cbxProject, projectId, &TdmeDatabase::GetProjectSubject))
        FillRelatedCombosFromProject(projectId, cbxCustomer, nullptr, cbxProject, nullptr, FillRelatedCombos);
}

void TfrmContractProperty::cbxCustomerSelect(int index)
{
    int key = -1;
    if (!recordComboChosen(cbxCustomer, index, FormName::CustomerLookForList, &key))
        return;
    FillRelatedCombos(key, cbxCustomer, nullptr, cbxProject, nullptr, -1);
    setModified();
}

void TfrmContractProperty::cbxProjectSelect(int index)
{
    int key = -1;
    if (!recordComboChosen(cbxProject, index, FormName::ProjectLookForList, &key))
        return;
    // The project's customer becomes the contract's.
    FillRelatedCombosFromProject(key, cbxCustomer, nullptr, cbxProject, nullptr, FillRelatedCombos);
    setModified();
}

// ---- saving ----

bool TfrmContractProperty::validateRecord()
{
    if (edtSubject->text().trimmed().isEmpty()) {
        ShowInfoMessage(QStringLiteral("合同主题不允许为空，请输入合同主题并重试......"));
        return false;
    }
    if (cbxCustomer->currentIndex() < 0 || cbxCustomer->currentData().toInt() == NoneId) {
        ShowInfoMessage(QStringLiteral("必须为合同指定“客户”，请重试..."));
        return false;
    }
    // Amounts as the data layer will store them exactly: "1.2.3" would fail the write, and an
    // amount too large would be stored rounded.
    double payment = 0;
    if (!AmountField::readForSave(edtMoney, QStringLiteral("合同金额"))
        || !AmountField::readForSave(edtNewPaying, QStringLiteral("新增付款"), &payment))
        return false;
    // The received amount shown plus the payment is what the save stores.
    double payed = 0;
    if (AmountField::read(edtPayed->text(), &payed) == AmountField::Reading::Amount && !AmountField::fits(payed + payment)) {
        ShowInfoMessage(AmountField::tooLargeText(QStringLiteral("已付金额加上新增付款")));
        edtNewPaying->setFocus();
        return false;
    }
    return keywordCombosChosen();
}

QStringList TfrmContractProperty::recordValues() const
{
    auto text = [](const QString& t) {
        const QString v = t.trimmed();
        return v.isEmpty() ? RecordValues::NullValue : v;
    };
    auto key = [](const QComboBox* c) { return QString::number(c->currentIndex() >= 0 ? c->currentData().toInt() : NoneId); };
    QStringList values;
    auto set = [&values](const char* field, const QString& value) { RecordValues::setValue(values, QString::fromLatin1(field), value); };
    set("Subject", text(edtSubject->text()));
    set("Code", text(edtCode->text()));
    set("TotalMoney", AmountField::storedText(edtMoney));
    set("SignDate", hasSignDate() ? DbConversions::canonicalDateTime(QDateTime(dtpSignDate->date(), m_signTime))
                                  : RecordValues::NullValue);
    set("Type", key(cbxType));
    set("Customer", key(cbxCustomer));
    set("Project", key(cbxProject));
    set("PayMethod", key(cbxPayMethod));
    // The received amount only grows by payments (saveRecord); a new contract starts at 0.
    if (recordId() < 0)
        set("Payed", QStringLiteral("0"));
    set("Remark", text(mmoRemark->toPlainText()));
    return values;
}

bool TfrmContractProperty::saveRecord(int& key, QStringList& values)
{
    double payment = 0;
    if (AmountField::read(edtNewPaying->text(), &payment) != AmountField::Reading::Amount)
        return false;
    // The contract's fields and its payment are written together or not at all.
    DbTransaction transaction(&dmeDatabase->ADOConnection1);
    if (!transaction.isActive())
        return false;
    int savedKey = key;
    QStringList saved = values;
    if (!dmeDatabase->SaveContract(savedKey, saved))
        return false;
    if (DbConversions::roundCurrency(payment) != 0 && !AddContractPayment(savedKey, payment))
        return false;
    if (!transaction.commit())
        return false;
    key = savedKey;
    values = saved;
    // What the contract has received now, payments of other windows included; the payment is in.
    QStringList stored;
    dmeDatabase->LoadRecordValues(stored, QStringLiteral("SELECT IFNULL(Payed, 0) AS Payed FROM Contract WHERE ID=:ID"), key);
    edtPayed->setText(RecordValues::value(stored, QStringLiteral("Payed")));
    edtNewPaying->setText(QStringLiteral("0.00"));
    return true;
}

// ---- the pages ----

QList<SqlCondition> TfrmContractProperty::ProductPageStatements(int contractId)
{
    return {productIds(contractId), SqlCondition(ProductLineDetail.arg(contractId))};
}

QList<SubListPage*> TfrmContractProperty::subLists() const
{
    return {ActionPlanPage, ActionHistoryPage, ProductPage, AttachmentPage};
}

void TfrmContractProperty::buildSubLists()
{
    using P = SubListPage;
    auto page = [this](const char* name) { return pclRelated->findChild<QWidget*>(QLatin1String(name)); };
    const RelatedPageOwner owner{this, [this] { return recordId(); }, [this] { return SaveBeforeAdding(); }};

    const ActionPages actions = MakeActionPages(page("tshActionPlan"), page("tshActionHistory"), QStringLiteral("Contract"),
                                                &IRecordPreset::PresetContract, owner);
    ActionPlanPage = actions.plan;
    ActionHistoryPage = actions.history;

    // 产品
    ProductPage = new P(page("tshProduct"), QStringLiteral("lvwProduct"), false);
    for (const auto& [caption, width, alignment] :
         {std::tuple{"名称", 100, Qt::AlignLeft}, {"型号", 60, Qt::AlignHCenter}, {"编码", 80, Qt::AlignHCenter},
          {"价格", 80, Qt::AlignRight}, {"成交价格", 80, Qt::AlignRight}, {"销售数量", 90, Qt::AlignRight},
          {"单位", 40, Qt::AlignLeft}, {"成交金额", 110, Qt::AlignRight}, {"备注", 150, Qt::AlignLeft}})
        ProductPage->list->addColumn(QString::fromUtf8(caption), width, alignment);
    ProductPage->setFill([this](TListView* list) {
        return P::fillByIds(list, productIds(recordId()), ProductLineDetail.arg(recordId()),
                            {dtString, dtString, dtString, dtMoney, dtMoney, dtString, dtString, dtMoney, dtString}, false);
    });
    ProductPage->addButton(QStringLiteral("tbnAddProduct"), QStringLiteral("增加"), P::Always, [this] {
        if (SaveBeforeAdding())
            openProductLine(-1);
    }, {FormName::ProductLookForList});
    ProductPage->addButton(QStringLiteral("tbnDeleteProduct"), QStringLiteral("删除"), P::AtLeastOne, [this] {
        ProductPage->deleteSelected(
            QStringLiteral("产品关联"), [this](const QList<int>& ids) { return deleteProductLines(recordId(), ids); },
            QStringLiteral("正在删除当前选中的 %1 条合同与产品的关联信息，如果删除这些关联，它们将永久丢失与该合同的关联。\r\n\r\n"
                           "确实要删除这些选中的产品关联吗？"));
    });
    ProductPage->addButton(QStringLiteral("tbnEditProduct"), QStringLiteral("编辑"), P::One, [this] {
        if (const int id = ProductPage->singleSelectedId(); id >= 0)
            openProductLine(id);
    });
    ProductPage->setDoubleClick([this](int id) { openProductLine(id); });

    AttachmentPage = MakeAttachmentPage(page("tshAttachment"), AttachedToContract, owner);
}

void TfrmContractProperty::openProductLine(int productId)
{
    if (recordId() < 0)
        return;
    if (!frmContractProduct)
        frmContractProduct = new TfrmContractProduct(this);
    frmContractProduct->ContractId = recordId();
    QPointer<TfrmContractProperty> self(this);
    frmContractProduct->OnSaved = [self] {
        if (self)
            self->RefreshData();
    };
    frmContractProduct->LoadLine(productId);
    frmContractProduct->exec();
}
