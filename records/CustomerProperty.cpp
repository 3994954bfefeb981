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

TfrmCustomerProperty::TfrmCustomerProperty(QWidget* parent)
    : RecordEditor(Setup{QStringLiteral("frmCustomerProperty"), QStringLiteral("客户"), FormName::Customer,
                         QStringLiteral("lvwCustomer")},
                   parent)
{
    setWindowTitle(QStringLiteral("客户属性"));

    gbxGeneral = new QGroupBox(QStringLiteral("常规"), this);
    gbxGeneral->setObjectName(QStringLiteral("gbxGeneral"));
    gbxBasic = new QGroupBox(QStringLiteral("基本"), this);
    gbxBasic->setObjectName(QStringLiteral("gbxBasic"));
    auto* general = new QGridLayout(gbxGeneral);
    auto* basic = new QGridLayout(gbxBasic);

    // One labelled control per row; the label names it for the user and follows its enabled state.
    auto place = [this](QGridLayout* grid, int row, int column, const QString& caption, QWidget* control, int span = 1) {
        auto* label = new QLabel(caption, control->parentWidget());
        label->setBuddy(control);
        // A memo's label stays beside its first line.
        grid->addWidget(label, row, column, qobject_cast<QPlainTextEdit*>(control) ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(control, row, column + 1, 1, span);
        addDataControl(control, label);
    };
    auto edit = [this](QGroupBox* box, const char* name) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QLatin1String(name));
        watchEdit(e);
        return e;
    };
    auto combo = [](QGroupBox* box, const char* name) {
        auto* c = new QComboBox(box);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(120);
        return c;
    };

    edtName = edit(gbxGeneral, "edtName");
    edtAbbreviation = edit(gbxGeneral, "edtAbbreviation");
    cbxType = combo(gbxGeneral, "cbxType");
    cbxTrade = combo(gbxGeneral, "cbxTrade");
    cbxArea = combo(gbxGeneral, "cbxArea");
    mmoNote = new QPlainTextEdit(gbxGeneral);
    mmoNote->setObjectName(QStringLiteral("mmoNote"));
    mmoNote->setTabChangesFocus(true);
    watchMemo(mmoNote);
    cbxValid = new QCheckBox(QStringLiteral("将客户置为无效"), gbxGeneral);
    cbxValid->setObjectName(QStringLiteral("cbxValid"));
    place(general, 0, 0, QStringLiteral("名    称(&N)： "), edtName);
    place(general, 1, 0, QStringLiteral("助 记 码(&U)： "), edtAbbreviation);
    place(general, 2, 0, QStringLiteral("类    型(&Y)："), cbxType);
    place(general, 3, 0, QStringLiteral("行    业(&C)："), cbxTrade);
    place(general, 4, 0, QStringLiteral("区    域(&A)："), cbxArea);
    place(general, 5, 0, QStringLiteral("描    述(&R)："), mmoNote);
    general->addWidget(cbxValid, 6, 1);
    general->setRowStretch(5, 1);
    general->setColumnStretch(1, 1);

    edtTelephone = edit(gbxBasic, "edtTelephone");
    edtFax = edit(gbxBasic, "edtFax");
    edtAddress = edit(gbxBasic, "edtAddress");
    edtPostalCode = edit(gbxBasic, "edtPostalCode");
    cbxProvince = combo(gbxBasic, "cbxProvince");
    cbxCity = combo(gbxBasic, "cbxCity");
    edtBank = edit(gbxBasic, "edtBank");
    edtAccount = edit(gbxBasic, "edtAccount");
    edtTaxation = edit(gbxBasic, "edtTaxation");
    edtWebURL = edit(gbxBasic, "edtWebURL");
    edtWebURL->installEventFilter(this);
    place(basic, 0, 0, QStringLiteral("电    话(&T)： "), edtTelephone, 3);
    place(basic, 1, 0, QStringLiteral("传    真(&L)： "), edtFax, 3);
    place(basic, 2, 0, QStringLiteral("地    址(&Z)： "), edtAddress, 3);
    place(basic, 3, 0, QStringLiteral("邮政编码(&O)： "), edtPostalCode, 3);
    place(basic, 4, 0, QStringLiteral("省    份(&P)："), cbxProvince);
    place(basic, 4, 2, QStringLiteral("城市(&D)："), cbxCity);
    place(basic, 5, 0, QStringLiteral("开户银行(&K)： "), edtBank, 3);
    place(basic, 6, 0, QStringLiteral("帐    号(&J)： "), edtAccount, 3);
    place(basic, 7, 0, QStringLiteral("税    号(&V)： "), edtTaxation, 3);
    place(basic, 8, 0, QStringLiteral("网    址(&S)： "), edtWebURL, 3);
    basic->setColumnStretch(1, 1);
    basic->setColumnStretch(3, 1);
    basic->setRowStretch(9, 1);

    auto* steps = new QVBoxLayout;
    steps->addWidget(SpeedButton1);
    steps->addWidget(SpeedButton2);
    steps->addStretch(1);
    auto* upper = new QHBoxLayout;
    upper->addWidget(gbxGeneral, 1);
    upper->addWidget(gbxBasic, 1);
    upper->addLayout(steps);

    pclRelated = makeRelatedPages({{"tshActionPlan", "活动计划"}, {"tshActionHistory", "活动历史"}, {"tshCorrMan", "联系人"},
                              {"tshProject", "项目"},        {"tshContract", "合同"},            {"tshRelation", "关系"},
                              {"tshAttachment", "资料"}});
    buildSubLists();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(upper);
    layout->addWidget(pclRelated, 1);

    addKeywordCombo(cbxType, QStringLiteral("客户分类"), TKeywordTable::CustomerType, QStringLiteral("CustomerType"));
    addKeywordCombo(cbxTrade, QStringLiteral("行业"), TKeywordTable::Trade, QStringLiteral("Trade"));
    addKeywordCombo(cbxArea, QStringLiteral("客户区域"), TKeywordTable::Area, QStringLiteral("Area"));
    // Another province offers its own cities, from the first.
    addKeywordCombo(cbxProvince, QStringLiteral("省份"), TKeywordTable::Province, QStringLiteral("Province"),
                    [this] { refillKeywordCombo(cbxCity); });
    addKeywordCombo(
        cbxCity, QStringLiteral("城市"),
        [this](QComboBox* c) {
            if (dmeDatabase)
                LoadCityCombo(c, provinceKey());
            c->addItem(QStringLiteral(" "), 1);
        },
        [this](const QString& name) { return dmeDatabase ? dmeDatabase->FindOrCreateCity(name, provinceKey()) : -1; });

    connect(cbxValid, &QCheckBox::clicked, this, &TfrmCustomerProperty::cbxValidClick);
    resize(900, 620);
}

bool TfrmCustomerProperty::LoadCustomer(int id)
{
    return LoadRecord(id);
}

QString TfrmCustomerProperty::nameAsTyped() const
{
    return edtName->text();
}

int TfrmCustomerProperty::provinceKey() const
{
    return cbxProvince->currentIndex() >= 0 ? cbxProvince->currentData().toInt() : 0;
}

void TfrmCustomerProperty::clearFields()
{
    refillKeywordCombos();
    for (QLineEdit* e : {edtName, edtAbbreviation, edtTelephone, edtFax, edtAddress, edtPostalCode, edtBank, edtAccount,
                         edtTaxation, edtWebURL})
        e->clear();
    mmoNote->clear();
    cbxValid->setChecked(false);
    setWindowTitle(QStringLiteral("新建  客户"));
}

void TfrmCustomerProperty::showRecord(int id)
{
    setWindowTitle(QStringLiteral("客户  属性"));
    QStringList values;
    if (!dmeDatabase
        || !dmeDatabase->LoadRecordValues(values,
                                          QStringLiteral("SELECT Name, Abbreviation, Trade, Type, Status, Area, Remark, "
                                                         "Telephone, Fax, WebURL, Province, City, Address, PostalCode, "
                                                         "Bank, Account, Taxation FROM Customer WHERE Customer.ID=:ID"),
                                          id))
        return;
    auto value = [&values](const char* name) { return RecordValues::value(values, QString::fromLatin1(name)).trimmed(); };
    edtName->setText(value("Name"));
    edtAbbreviation->setText(value("Abbreviation"));
    mmoNote->setPlainText(value("Remark"));
    edtTelephone->setText(value("Telephone"));
    edtFax->setText(value("Fax"));
    edtWebURL->setText(value("WebURL"));
    edtAddress->setText(value("Address"));
    edtPostalCode->setText(value("PostalCode"));
    edtBank->setText(value("Bank"));
    edtAccount->setText(value("Account"));
    edtTaxation->setText(value("Taxation"));
    selectStoredKey(cbxType, value("Type"), QStringLiteral("类型"));
    selectStoredKey(cbxTrade, value("Trade"), QStringLiteral("行业"));
    selectStoredKey(cbxArea, value("Area"), QStringLiteral("区域"));
    selectStoredKey(cbxProvince, value("Province"), QStringLiteral("省份"));
    refillKeywordCombo(cbxCity);
    qint64 city = 0;
    const int cityAt = DbConversions::parseWholeNumber(value("City"), &city) ? IndexOfObjectId(int(city), cbxCity) : -1;
    cbxCity->setCurrentIndex(cityAt >= 0 ? cityAt : 0);
    cbxValid->setChecked(value("Status") == QStringLiteral("无效"));
}

void TfrmCustomerProperty::afterLoad()
{
    SubListPage::reloadAll(subLists(), recordId() >= 0);
    pclRelated->setCurrentIndex(0);
}

void TfrmCustomerProperty::EnableEditing(bool enabled)
{
    RecordEditor::EnableEditing(enabled);
    SubListPage::enableAll(subLists(), enabled);
}

bool TfrmCustomerProperty::isRecordInvalid() const
{
    return cbxValid->isChecked();
}

void TfrmCustomerProperty::cbxValidClick()
{
    setModified();
    EnableEditing(!cbxValid->isChecked());
}

bool TfrmCustomerProperty::validateRecord()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        ShowInfoMessage(QStringLiteral("客户名称不允许为空，请输入客户名称并重试......"));
        return false;
    }
    // The database's own equality decides what counts as the same name.
    SqlCondition sameName;
    sameName.append(QStringLiteral("SELECT ID FROM Customer WHERE Name=") + sameName.addText(name));
    bool failed = false;
    if (anotherRecordMatches(sameName, &failed)) {
        ShowInfoMessage(QStringLiteral("%1“%2”的同名客户已经存在，可能存在数据重复，请检查后重试......")
                            .arg(recordId() < 0 ? QStringLiteral("正在新建的客户") : QStringLiteral("正在保存的客户"), name));
        return false;
    }
    return !failed && keywordCombosChosen();
}

QStringList TfrmCustomerProperty::recordValues() const
{
    auto text = [](const QString& t) {
        const QString v = t.trimmed();
        return v.isEmpty() ? RecordValues::NullValue : v;
    };
    auto key = [](const QComboBox* c) { return QString::number(c->currentData().toInt()); };
    QStringList values;
    RecordValues::setValue(values, QStringLiteral("Name"), text(edtName->text()));
    RecordValues::setValue(values, QStringLiteral("Abbreviation"), text(edtAbbreviation->text()));
    RecordValues::setValue(values, QStringLiteral("Type"), key(cbxType));
    RecordValues::setValue(values, QStringLiteral("Trade"), key(cbxTrade));
    RecordValues::setValue(values, QStringLiteral("Area"), key(cbxArea));
    RecordValues::setValue(values, QStringLiteral("Status"), cbxValid->isChecked() ? QStringLiteral("无效") : QStringLiteral("有效"));
    RecordValues::setValue(values, QStringLiteral("Telephone"), text(edtTelephone->text()));
    RecordValues::setValue(values, QStringLiteral("Fax"), text(edtFax->text()));
    RecordValues::setValue(values, QStringLiteral("WebURL"), text(edtWebURL->text()));
    RecordValues::setValue(values, QStringLiteral("Province"), key(cbxProvince));
    RecordValues::setValue(values, QStringLiteral("City"), key(cbxCity));
    RecordValues::setValue(values, QStringLiteral("Address"), text(edtAddress->text()));
    RecordValues::setValue(values, QStringLiteral("PostalCode"), text(edtPostalCode->text()));
    RecordValues::setValue(values, QStringLiteral("Bank"), text(edtBank->text()));
    RecordValues::setValue(values, QStringLiteral("Account"), text(edtAccount->text()));
    RecordValues::setValue(values, QStringLiteral("Taxation"), text(edtTaxation->text()));
    RecordValues::setValue(values, QStringLiteral("Remark"), text(mmoNote->toPlainText()));
    return values;
}

bool TfrmCustomerProperty::saveRecord(int& key, QStringList& values)
{
    return dmeDatabase->SaveCustomer(key, values);
}

void TfrmCustomerProperty::edtWebURLDblClick()
{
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
    SqlCondition query(head);
    query.append(query.addInteger(customerId) + tail);
    return query;
}

} // namespace

QList<SubListPage*> TfrmCustomerProperty::subLists() const
{
    return {ActionPlanPage, ActionHistoryPage, CorrManPage, ProjectPage, ContractPage, RelationPage, AttachmentPage};
}

void TfrmCustomerProperty::buildSubLists()
{
    auto page = [this](const char* name) { return pclRelated->findChild<QWidget*>(QLatin1String(name)); };
    using P = SubListPage;
    // 活动计划, 活动历史, 项目, 关系 and 资料: as the contact person editor has them
    const RelatedPageOwner owner{this, [this] { return recordId(); }, [this] { return SaveBeforeAdding(); }};
    const ActionPages actions = MakeActionPages(page("tshActionPlan"), page("tshActionHistory"), QStringLiteral("Customer"),
                                                &IRecordPreset::PresetCustomer, owner);
    ActionPlanPage = actions.plan;
    ActionHistoryPage = actions.history;
    tbnFinishActionPlan = actions.finish;

    // 联系人
    CorrManPage = new P(page("tshCorrMan"), QStringLiteral("lvwCorrMan"), true);
    for (const auto& [caption, width] : {std::pair{"姓名", 80}, {"部门", 80}, {"职务", 80}, {"工作电话", 100}, {"移动电话", 100},
                                         {"电子邮件", 150}, {"生日", 80}, {"描述", 200}})
        CorrManPage->list->addColumn(QString::fromUtf8(caption), width);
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
    for (const auto& [caption, width] : {std::pair{"编号", 80}, {"主题", 180}, {"总金额", 90}, {"已收款", 90}, {"未收款", 90},
                                         {"签单日期", 80}, {"描述", 200}}) {
        const bool money = width == 90;
        ContractPage->list->addColumn(QString::fromUtf8(caption), width, money ? Qt::AlignRight : Qt::AlignLeft);
    }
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
    ContractPage->addButton(QStringLiteral("tbnNewGathering"), QStringLiteral("新收款"), P::One, [this] {
        const int id = ContractPage->singleSelectedId();
        if (id >= 0 && RecordContractPayment(id))
            RefreshData();
    }, {FormName::ContractNewPaying});

    RelationPage = MakeRelationPage(page("tshRelation"), CustomerRelations, QStringLiteral("客户"), 200, owner);
    AttachmentPage = MakeAttachmentPage(page("tshAttachment"), AttachedToCustomer, owner);
}
