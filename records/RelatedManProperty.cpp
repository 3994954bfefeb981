#include "RelatedManProperty.h"

#include "Attachments.h"
#include "Common.h"
#include "FormNames.h"
#include "KeywordCombos.h"
#include "RelatedRecordPages.h"
#include "Relations.h"
#include "SharedDialogs.h"
#include "SubListPage.h"
#include "DbConversions.h"
#include "RecordValues.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString ChooseEntry = QStringLiteral("-- 选择 --");
const QDate DefaultBirthday(1990, 1, 1);
} // namespace

TfrmRelatedManProperty::TfrmRelatedManProperty(QWidget* parent)
    : RecordEditor(Setup{QStringLiteral("frmRelatedManProperty"), QStringLiteral("联系人"), FormName::RelatedMan,
                         QStringLiteral("lvwAll")},
                   parent)
{
    setWindowTitle(QStringLiteral("联系人属性"));

    gbxGeneral = new QGroupBox(QStringLiteral("常规"), this);
    gbxGeneral->setObjectName(QStringLiteral("gbxGeneral"));
    gbxBasic = new QGroupBox(QStringLiteral("基本"), this);
    gbxBasic->setObjectName(QStringLiteral("gbxBasic"));
    auto* general = new QGridLayout(gbxGeneral);
    auto* basic = new QGridLayout(gbxBasic);

    // One labelled control per row; the label names it for the user. Data controls follow
    // EnableEditing, the named labels (those of the choosers) with them; 爱好 stays editable on an
    // invalid contact.
    auto place = [this](QGridLayout* grid, int row, int column, const QString& caption, QWidget* control,
                        const char* labelName = nullptr, bool data = true) {
        auto* label = new QLabel(caption, control->parentWidget());
        if (labelName)
            label->setObjectName(QLatin1String(labelName));
        label->setBuddy(control);
        grid->addWidget(label, row, column, qobject_cast<QPlainTextEdit*>(control) ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(control, row, column + 1);
        if (data)
            addDataControl(control, labelName ? label : nullptr);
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
    auto check = [this](QGroupBox* box, const QString& caption, const char* name) {
        auto* c = new QCheckBox(caption, box);
        c->setObjectName(QLatin1String(name));
        connect(c, &QCheckBox::clicked, this, &TfrmRelatedManProperty::checkBoxClick);
        return c;
    };

    edtName = edit(gbxGeneral, "edtName");
    edtAbbreviation = edit(gbxGeneral, "edtAbbreviation");
    cbxCustomer = combo(gbxGeneral, "cbxCustomer");
    cbxCustomer->installEventFilter(this);
    dtpBirthday = new QDateEdit(DefaultBirthday, gbxGeneral);
    dtpBirthday->setObjectName(QStringLiteral("dtpBirthday"));
    dtpBirthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpBirthday->setCalendarPopup(true);
    mmoRemark = new QPlainTextEdit(gbxGeneral);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    mmoRemark->setTabChangesFocus(true);
    watchMemo(mmoRemark);
    cbxTitle = combo(gbxGeneral, "cbxTitle");
    cbxSex = combo(gbxGeneral, "cbxSex");
    // The item index is what is stored.
    cbxSex->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("  ")});
    edtAppreciation = edit(gbxGeneral, "edtAppreciation");
    cbxPersonal = check(gbxGeneral, QStringLiteral("个人联系人"), "cbxPersonal");
    cbxMain = check(gbxGeneral, QStringLiteral("主联系人"), "cbxMain");
    cbxDisabled = check(gbxGeneral, QStringLiteral("无效"), "cbxDisabled");
    addDataControl(cbxPersonal);
    addDataControl(cbxMain);

    place(general, 0, 0, QStringLiteral("姓    名(&N)： "), edtName);
    place(general, 1, 0, QStringLiteral("助 记 码(&U)： "), edtAbbreviation);
    place(general, 2, 0, QStringLiteral("客    户(&C)："), cbxCustomer, "lblCustomer");
    place(general, 3, 0, QStringLiteral("生    日(&D)："), dtpBirthday, "lblBirthday");
    place(general, 4, 0, QStringLiteral("描    述(&R)："), mmoRemark);
    place(general, 5, 0, QStringLiteral("称    谓(&T)："), cbxTitle, "lblTitle");
    place(general, 6, 0, QStringLiteral("性别(&S)："), cbxSex, "lblSex");
    place(general, 7, 0, QStringLiteral("爱    好(&A)： "), edtAppreciation, nullptr, false);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cbxPersonal);
    boxes->addWidget(cbxMain);
    boxes->addWidget(cbxDisabled);
    boxes->addStretch(1);
    general->addLayout(boxes, 8, 1);
    general->setRowStretch(4, 1);
    general->setColumnStretch(1, 1);

    cbxDepartment = combo(gbxBasic, "cbxDepartment");
    cbxRank = combo(gbxBasic, "cbxRank");
    edtDuty = edit(gbxBasic, "edtDuty");
    edtTelephone = edit(gbxBasic, "edtTelephone");
    edtFax = edit(gbxBasic, "edtFax");
    edtMobileTelephone = edit(gbxBasic, "edtMobileTelephone");
    edtEmail = edit(gbxBasic, "edtEmail");
    edtAssistant = edit(gbxBasic, "edtAssistant");
    edtAssistantTelephone = edit(gbxBasic, "edtAssistantTelephone");
    edtHomeTelephone = edit(gbxBasic, "edtHomeTelephone");
    edtHomeAddress = edit(gbxBasic, "edtHomeAddress");
    place(basic, 0, 0, QStringLiteral("部    门(&B)："), cbxDepartment, "lblDepartment");
    place(basic, 1, 0, QStringLiteral("职    务(&K)："), cbxRank, "lblRank");
    place(basic, 2, 0, QStringLiteral("负责业务(&F)： "), edtDuty);
    place(basic, 3, 0, QStringLiteral("工作电话(&E)： "), edtTelephone);
    place(basic, 4, 0, QStringLiteral("传    真(&L)： "), edtFax);
    place(basic, 5, 0, QStringLiteral("手    机(&S)： "), edtMobileTelephone);
    place(basic, 6, 0, QStringLiteral("电子邮件(&I)： "), edtEmail);
    place(basic, 7, 0, QStringLiteral("助    手(&Z)： "), edtAssistant);
    place(basic, 8, 0, QStringLiteral("助手电话(&X)： "), edtAssistantTelephone);
    place(basic, 9, 0, QStringLiteral("家庭电话(&H)： "), edtHomeTelephone);
    place(basic, 10, 0, QStringLiteral("家庭地址(&G)： "), edtHomeAddress);
    basic->setColumnStretch(1, 1);
    basic->setRowStretch(11, 1);

    auto* steps = new QVBoxLayout;
    steps->addWidget(SpeedButton1);
    steps->addWidget(SpeedButton2);
    steps->addStretch(1);
    auto* upper = new QHBoxLayout;
    upper->addWidget(gbxGeneral, 1);
    upper->addWidget(gbxBasic, 1);
    upper->addLayout(steps);

    pclRelated = makeRelatedPages({{"tshActionPlan", "活动计划"}, {"tshActionHistory", "活动历史"}, {"tshProject", "项目"},
                              {"tshRelation", "关系"},       {"tshAttachment", "资料"}});
    buildSubLists();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(upper);
    layout->addWidget(pclRelated, 1);

    addKeywordCombo(cbxTitle, QStringLiteral("联系人称谓"), TKeywordTable::Title, QStringLiteral("Title"));
    addKeywordCombo(cbxDepartment, QStringLiteral("联系人部门"), TKeywordTable::Department, QStringLiteral("Department"));
    addKeywordCombo(cbxRank, QStringLiteral("联系人职务"), TKeywordTable::Rank, QStringLiteral("Rank"));

    connect(cbxSex, &QComboBox::activated, this, [this] { setModified(); });
    connect(cbxCustomer, &QComboBox::activated, this, &TfrmRelatedManProperty::cbxCustomerSelect);
    // The picker's own changes: a load fills it silently.
    connect(dtpBirthday, &QDateEdit::dateChanged, this, [this] {
        if (!isLoading())
            setModified();
    });
    setCustomerEntry(NoneId, {});
    resize(900, 640);
}

bool TfrmRelatedManProperty::LoadContact(int id)
{
    return LoadRecord(id);
}

QString TfrmRelatedManProperty::nameAsTyped() const
{
    return edtName->text();
}

void TfrmRelatedManProperty::setCustomerEntry(int key, const QString& name)
{
    cbxCustomer->clear();
    if (key > 0 && key != NoneId)
        cbxCustomer->addItem(name, key);
    cbxCustomer->addItem(ChooseEntry, NoneId);
    cbxCustomer->setCurrentIndex(0);
}

void TfrmRelatedManProperty::clearFields()
{
    refillKeywordCombos();
    for (QLineEdit* e : {edtName, edtAbbreviation, edtAppreciation, edtDuty, edtTelephone, edtFax, edtMobileTelephone, edtEmail,
                         edtAssistant, edtAssistantTelephone, edtHomeTelephone, edtHomeAddress})
        e->clear();
    mmoRemark->clear();
    cbxSex->setCurrentIndex(0);
    setCustomerEntry(NoneId, {});
    dtpBirthday->setDate(DefaultBirthday);
    for (QCheckBox* c : {cbxPersonal, cbxMain, cbxDisabled})
        c->setChecked(false);
    setWindowTitle(QStringLiteral("新建  联系人"));
}

void TfrmRelatedManProperty::showRecord(int id)
{
    setWindowTitle(QStringLiteral("联系人  属性"));
    QStringList values;
    if (!dmeDatabase || !dmeDatabase->LoadRecordValues(values, QStringLiteral("SELECT * FROM CorrMan WHERE ID=:ID"), id))
        return;
    auto value = [&values](const char* name) { return RecordValues::value(values, QString::fromLatin1(name)).trimmed(); };
    edtName->setText(value("Name"));
    edtAbbreviation->setText(value("Abbreviation"));
    mmoRemark->setPlainText(value("Remark"));
    edtAppreciation->setText(value("Appreciation"));
    edtDuty->setText(value("Duty"));
    edtTelephone->setText(value("Telephone"));
    edtFax->setText(value("Fax"));
    edtMobileTelephone->setText(value("MobileTelephone"));
    edtEmail->setText(value("Email"));
    edtAssistant->setText(value("Assistant"));
    edtAssistantTelephone->setText(value("AssistantTelephone"));
    edtHomeTelephone->setText(value("HomeTelephone"));
    edtHomeAddress->setText(value("HomeAddress"));
    selectStoredKey(cbxTitle, value("Title"), QStringLiteral("称谓"));
    selectStoredKey(cbxDepartment, value("Department"), QStringLiteral("部门"));
    selectStoredKey(cbxRank, value("Rank"), QStringLiteral("职务"));

    // An empty sex counts as 男; a number outside the list leaves no choice.
    const QString sex = value("Sex");
    qint64 sexIndex = 0;
    if (!sex.isEmpty() && !DbConversions::parseWholeNumber(sex, &sexIndex)) {
        ShowInfoMessage(QStringLiteral("联系人“%1”的“性别”数据“%2”不是有效的编号，无法显示。").arg(nameAsTyped(), sex));
        sexIndex = -1;
    }
    cbxSex->setCurrentIndex(sexIndex >= 0 && sexIndex < cbxSex->count() ? int(sexIndex) : -1);

    const QString customer = value("Customer");
    qint64 customerKey = NoneId;
    if (!customer.isEmpty() && !DbConversions::parseWholeNumber(customer, &customerKey)) {
        ShowInfoMessage(QStringLiteral("联系人“%1”的“客户”数据“%2”不是有效的编号，无法显示。").arg(nameAsTyped(), customer));
        customerKey = NoneId;
    }
    const int key = int(customerKey);
    setCustomerEntry(key, key > 0 && key != NoneId ? dmeDatabase->GetCustomerName(key) : QString());

    QDateTime birthday;
    if (!value("Birthday").isEmpty() && DbConversions::parseDateTime(value("Birthday"), &birthday))
        dtpBirthday->setDate(birthday.date());
    cbxMain->setChecked(value("Main").toLower() == QLatin1String("true"));
    cbxPersonal->setChecked(value("Personal").toLower() == QLatin1String("true"));
    cbxDisabled->setChecked(value("Status") == QStringLiteral("无效"));
}

void TfrmRelatedManProperty::afterLoad()
{
    SubListPage::reloadAll(subLists(), recordId() >= 0);
    pclRelated->setCurrentIndex(0);
}

void TfrmRelatedManProperty::EnableEditing(bool enabled)
{
    RecordEditor::EnableEditing(enabled);
    SubListPage::enableAll(subLists(), enabled);
}

bool TfrmRelatedManProperty::isRecordInvalid() const
{
    return cbxDisabled->isChecked();
}

void TfrmRelatedManProperty::checkBoxClick()
{
    setModified();
    EnableEditing(!cbxDisabled->isChecked());
}

void TfrmRelatedManProperty::PresetCustomer(int customerId)
{
    const bool known = customerId > 0 && customerId != NoneId && dmeDatabase;
    setCustomerEntry(known ? customerId : NoneId, known ? dmeDatabase->GetCustomerName(customerId) : QString());
    if (known) {
        QStringList values;
        dmeDatabase->LoadRecordValues(values, QStringLiteral("SELECT Telephone, Fax FROM Customer WHERE ID=:ID"), customerId);
        edtTelephone->setText(RecordValues::value(values, QStringLiteral("Telephone")).trimmed());
        edtFax->setText(RecordValues::value(values, QStringLiteral("Fax")).trimmed());
    }
    // What the opener filled in is not a change of the user.
    setModified(false);
}

void TfrmRelatedManProperty::cbxCustomerSelect(int index)
{
    if (cbxCustomer->itemData(index).toInt() != NoneId)
        return;
    // A picker that is not part of this build opens nothing; the customer stays as it is.
    QWidget* window = WindowRegistry::create(FormName::CustomerLookForList, this);
    auto* picker = qobject_cast<QDialog*>(window);
    if (!picker) {
        delete window;
        return;
    }
    const bool picked = picker->exec() == QDialog::Accepted;
    auto* chosen = windowAs<IRecordPicker>(picker);
    const int key = chosen ? chosen->selectedId() : -1;
    const QString name = chosen ? chosen->selectedName() : QString();
    delete picker;
    if (!picked || key <= 0 || key == NoneId) {
        // Cancel keeps the customer chosen before.
        cbxCustomer->setCurrentIndex(0);
        return;
    }
    setCustomerEntry(key, name);
    setModified();
}

bool TfrmRelatedManProperty::validateRecord()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        ShowInfoMessage(QStringLiteral("联系人姓名不允许为空，请输入联系人姓名并重试......"));
        return false;
    }
    // Same name under the same customer; a contact without a customer matches none.
    SqlCondition sameName;
    const QString nameValue = sameName.addText(name);
    const QString customerValue = sameName.addText(cbxCustomer->currentText());
    sameName.append(QStringLiteral("SELECT CorrMan.ID AS ID FROM CorrMan LEFT JOIN Customer ON CorrMan.Customer=Customer.ID "
                                   "WHERE (CorrMan.Name=%1) AND (Customer.Name=%2)")
                        .arg(nameValue, customerValue));
    bool failed = false;
    if (anotherRecordMatches(sameName, &failed)) {
        ShowInfoMessage(QStringLiteral("%1“%2”的相同客户的同名联系人已经存在，可能存在数据重复，请检查后重试......")
                            .arg(recordId() < 0 ? QStringLiteral("正在新建的联系人") : QStringLiteral("正在保存的联系人"), name));
        return false;
    }
    return !failed && keywordCombosChosen();
}

QStringList TfrmRelatedManProperty::recordValues() const
{
    auto text = [](const QString& t) {
        const QString v = t.trimmed();
        return v.isEmpty() ? RecordValues::NullValue : v;
    };
    auto key = [](const QComboBox* c) { return QString::number(c->currentIndex() >= 0 ? c->currentData().toInt() : NoneId); };
    auto flag = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    QStringList values;
    auto set = [&values](const char* field, const QString& value) { RecordValues::setValue(values, QString::fromLatin1(field), value); };
    set("Name", text(edtName->text()));
    set("Title", key(cbxTitle));
    set("Sex", QString::number(cbxSex->currentIndex() >= 0 ? cbxSex->currentIndex() : 0));
    set("Abbreviation", text(edtAbbreviation->text()));
    set("Customer", key(cbxCustomer));
    set("Birthday", QDateTime(dtpBirthday->date(), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    set("Appreciation", text(edtAppreciation->text()));
    set("Remark", text(mmoRemark->toPlainText()));
    set("Main", flag(cbxMain));
    set("Personal", flag(cbxPersonal));
    set("Status", cbxDisabled->isChecked() ? QStringLiteral("无效") : QStringLiteral("有效"));
    set("Department", key(cbxDepartment));
    set("Rank", key(cbxRank));
    set("Duty", text(edtDuty->text()));
    set("Telephone", text(edtTelephone->text()));
    set("Fax", text(edtFax->text()));
    set("MobileTelephone", text(edtMobileTelephone->text()));
    set("Email", text(edtEmail->text()));
    set("Assistant", text(edtAssistant->text()));
    set("AssistantTelephone", text(edtAssistantTelephone->text()));
    set("HomeTelephone", text(edtHomeTelephone->text()));
    set("HomeAddress", text(edtHomeAddress->text()));
    return values;
}

bool TfrmRelatedManProperty::saveRecord(int& key, QStringList& values)
{
    return dmeDatabase->SaveCorrMan(key, values);
}

bool TfrmRelatedManProperty::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbxCustomer && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            // No customer; saving writes that, but this alone is no change to ask about.
            cbxCustomer->setCurrentIndex(cbxCustomer->count() - 1);
            return true;
        }
    }
    return RecordEditor::eventFilter(watched, event);
}

// ---- the sub-lists ----

QList<SubListPage*> TfrmRelatedManProperty::subLists() const
{
    return {ActionPlanPage, ActionHistoryPage, ProjectPage, RelationPage, AttachmentPage};
}

void TfrmRelatedManProperty::buildSubLists()
{
    auto page = [this](const char* name) { return pclRelated->findChild<QWidget*>(QLatin1String(name)); };
    // 活动计划, 活动历史, 项目, 关系 and 资料: as the customer editor has them
    const RelatedPageOwner owner{this, [this] { return recordId(); }, [this] { return SaveBeforeAdding(); }};
    const ActionPages actions = MakeActionPages(page("tshActionPlan"), page("tshActionHistory"), QStringLiteral("CorrMan"),
                                                &IRecordPreset::PresetCorrMan, owner);
    ActionPlanPage = actions.plan;
    ActionHistoryPage = actions.history;
    tbnFinishActionPlan = actions.finish;

    ProjectPage = MakeProjectPage(page("tshProject"), QStringLiteral("CorrMan"), &IRecordPreset::PresetCorrMan, owner);
    RelationPage = MakeRelationPage(page("tshRelation"), CorrManRelations, QStringLiteral("联系人"), 250, owner);
    AttachmentPage = MakeAttachmentPage(page("tshAttachment"), AttachedToCorrMan, owner);
}
