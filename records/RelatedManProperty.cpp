/*
 * Edits one contact person on the RecordEditor base. The Setup gives the select by :ID, the name
 * caption and TdmeDatabase::SaveCorrMan as the save. The constructor lays out the 常规 and 基本 groups
 * with their related-page tabs, then binds each control to a CorrMan column through the field
 * helpers, so loading and saving run through the base. A NoneId entry in the customer combo opens
 * the customer picker, and PresetCustomer fills in the customer with its telephone and fax without
 * marking the record changed. validateRecord checks the name, same-name uniqueness under the same
 * customer, the fields and the keyword choices, and buildSubLists wires the five related pages.
 */
#include "RelatedManProperty.h"

#include "Attachments.h"
#include "Common.h"
#include "DateTimeTyping.h"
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
// Used both as the picker's first date and as the date the field's clear step sets.
const QDate DefaultBirthday(1990, 1, 1);
} // namespace

TfrmRelatedManProperty::TfrmRelatedManProperty(QWidget* parent)
    : RecordEditor(Setup{QStringLiteral("frmRelatedManProperty"), QStringLiteral("联系人"), FormName::RelatedMan,
                         QStringLiteral("lvwAll"), QStringLiteral("姓名"), QStringLiteral("SELECT * FROM CorrMan WHERE ID=:ID"),
                         &TdmeDatabase::SaveCorrMan},
                   parent)
{
    setWindowTitle(QStringLiteral("联系人属性"));

    gbxGeneral = newGroup(QStringLiteral("常规"), "gbxGeneral");
    gbxBasic = newGroup(QStringLiteral("基本"), "gbxBasic");
    auto* general = new QGridLayout(gbxGeneral);
    auto* basic = new QGridLayout(gbxBasic);

    // One labelled control per row. Data controls follow EnableEditing, the named labels (those of
    // the choosers) with them; 爱好 stays editable on an invalid contact.
    auto place = [this](QGridLayout* grid, int row, const QString& caption, QWidget* control,
                        const char* labelName = nullptr, bool data = true) {
        // Label in column 0, control in column 1. The last flag is set only for rows with a named
        // label.
        placeField(grid, row, caption, control, {0, 1, labelName, data, labelName != nullptr});
    };
    auto check = [](QGroupBox* box, const QString& caption, const char* name) {
        auto* c = new QCheckBox(caption, box);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    edtName = newEdit(gbxGeneral, "edtName");
    edtAbbreviation = newEdit(gbxGeneral, "edtAbbreviation");
    cbxCustomer = newCombo(gbxGeneral, "cbxCustomer");
    dtpBirthday = new QDateEdit(DefaultBirthday, gbxGeneral);
    dtpBirthday->setObjectName(QStringLiteral("dtpBirthday"));
    dtpBirthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpBirthday->setCalendarPopup(true);
    EnableSectionTyping(dtpBirthday);
    mmoRemark = newMemo(gbxGeneral, "mmoRemark");
    cbxTitle = newCombo(gbxGeneral, "cbxTitle");
    cbxSex = newCombo(gbxGeneral, "cbxSex");
    // The item index is what is stored.
    cbxSex->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("  ")});
    edtAppreciation = newEdit(gbxGeneral, "edtAppreciation");
    cbxPersonal = check(gbxGeneral, QStringLiteral("个人联系人"), "cbxPersonal");
    cbxMain = check(gbxGeneral, QStringLiteral("主联系人"), "cbxMain");
    cbxDisabled = check(gbxGeneral, QStringLiteral("无效"), "cbxDisabled");
    addDataControl(cbxPersonal);
    addDataControl(cbxMain);

    place(general, 0, QStringLiteral("姓    名(&N)： "), edtName);
    place(general, 1, QStringLiteral("助 记 码(&U)： "), edtAbbreviation);
    place(general, 2, QStringLiteral("客    户(&C)："), cbxCustomer, "lblCustomer");
    place(general, 3, QStringLiteral("生    日(&D)："), dtpBirthday, "lblBirthday");
    place(general, 4, QStringLiteral("描    述(&R)："), mmoRemark);
    place(general, 5, QStringLiteral("称    谓(&T)："), cbxTitle, "lblTitle");
    place(general, 6, QStringLiteral("性别(&S)："), cbxSex, "lblSex");
    place(general, 7, QStringLiteral("爱    好(&A)： "), edtAppreciation, nullptr, false);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cbxPersonal);
    boxes->addWidget(cbxMain);
    boxes->addWidget(cbxDisabled);
    boxes->addStretch(1);
    // The check boxes share one row below the fields, in the control column.
    general->addLayout(boxes, 8, 1);
    // Row 4, the description memo, takes the spare height of the group.
    general->setRowStretch(4, 1);
    general->setColumnStretch(1, 1);

    cbxDepartment = newCombo(gbxBasic, "cbxDepartment");
    cbxRank = newCombo(gbxBasic, "cbxRank");
    edtDuty = newEdit(gbxBasic, "edtDuty");
    edtTelephone = newEdit(gbxBasic, "edtTelephone");
    edtFax = newEdit(gbxBasic, "edtFax");
    edtMobileTelephone = newEdit(gbxBasic, "edtMobileTelephone");
    edtEmail = newEdit(gbxBasic, "edtEmail");
    edtAssistant = newEdit(gbxBasic, "edtAssistant");
    edtAssistantTelephone = newEdit(gbxBasic, "edtAssistantTelephone");
    edtHomeTelephone = newEdit(gbxBasic, "edtHomeTelephone");
    edtHomeAddress = newEdit(gbxBasic, "edtHomeAddress");
    place(basic, 0, QStringLiteral("部    门(&B)："), cbxDepartment, "lblDepartment");
    place(basic, 1, QStringLiteral("职    务(&K)："), cbxRank, "lblRank");
    place(basic, 2, QStringLiteral("负责业务(&F)： "), edtDuty);
    place(basic, 3, QStringLiteral("工作电话(&E)： "), edtTelephone);
    place(basic, 4, QStringLiteral("传    真(&L)： "), edtFax);
    place(basic, 5, QStringLiteral("手    机(&S)： "), edtMobileTelephone);
    place(basic, 6, QStringLiteral("电子邮件(&I)： "), edtEmail);
    place(basic, 7, QStringLiteral("助    手(&Z)： "), edtAssistant);
    place(basic, 8, QStringLiteral("助手电话(&X)： "), edtAssistantTelephone);
    place(basic, 9, QStringLiteral("家庭电话(&H)： "), edtHomeTelephone);
    place(basic, 10, QStringLiteral("家庭地址(&G)： "), edtHomeAddress);
    basic->setColumnStretch(1, 1);
    basic->setRowStretch(11, 1);

    // These object names are what buildSubLists looks pages up by; a renamed tab would give it no
    // page.
    pclRelated = makeRelatedPages({{"tshActionPlan", "活动计划"}, {"tshActionHistory", "活动历史"}, {"tshProject", "项目"},
                              {"tshRelation", "关系"},       {"tshAttachment", "资料"}});
    buildSubLists();
    layOutEditor({gbxGeneral, gbxBasic}, pclRelated);

    nameField("Name", edtName);
    // Each pair binds one CorrMan column to its line edit.
    for (const auto& [column, edit] :
         {std::pair{"Abbreviation", edtAbbreviation}, {"Appreciation", edtAppreciation}, {"Duty", edtDuty},
          {"Telephone", edtTelephone}, {"Fax", edtFax}, {"MobileTelephone", edtMobileTelephone}, {"Email", edtEmail},
          {"Assistant", edtAssistant}, {"AssistantTelephone", edtAssistantTelephone}, {"HomeTelephone", edtHomeTelephone},
          {"HomeAddress", edtHomeAddress}})
        textField(column, edit);
    memoField("Remark", mmoRemark);
    keywordField("Title", cbxTitle, QStringLiteral("称谓"), {TKeywordTable::Title, QStringLiteral("Title"), QStringLiteral("联系人称谓")});
    keywordField("Department", cbxDepartment, QStringLiteral("部门"),
                 {TKeywordTable::Department, QStringLiteral("Department"), QStringLiteral("联系人部门")});
    keywordField("Rank", cbxRank, QStringLiteral("职务"), {TKeywordTable::Rank, QStringLiteral("Rank"), QStringLiteral("联系人职务")});
    choiceField("Sex", cbxSex, QStringLiteral("性别"));
    // Delete leaves the contact without a customer; saving writes that, but this alone is no change
    // to ask about.
    referenceField("Customer", cbxCustomer, QStringLiteral("客户"), &TdmeDatabase::GetCustomerName);
    // The three parts are clear, load and save. A stored value that is empty or does not parse
    // leaves the picker's date as it is.
    ownField("Birthday", {[this] { dtpBirthday->setDate(DefaultBirthday); },
                          [this](const QString& stored) {
                              QDateTime born;
                              if (!stored.isEmpty() && DbConversions::parseDateTime(stored, &born))
                                  dtpBirthday->setDate(born.date());
                          },
                          [this]() -> std::optional<QString> {
                              // Always gives a value, never nullopt. For example, an untouched
                              // picker saves "1990-01-01 00:00:00".
                              return QDateTime(dtpBirthday->date(), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                          }});
    flagField("Main", cbxMain);
    flagField("Personal", cbxPersonal);
    invalidFlag("Status", cbxDisabled);

    connect(cbxCustomer, &QComboBox::activated, this, &TfrmRelatedManProperty::cbxCustomerSelect);
    // The picker's own changes: a load fills it silently.
    connect(dtpBirthday, &QDateEdit::dateChanged, this, [this] {
        if (!isLoading())
            setModified();
    });
    // A new editor starts with the NoneId entry and no customer name.
    setRecordEntry(cbxCustomer, NoneId, {});
    resize(900, 640);
}

bool TfrmRelatedManProperty::LoadContact(int id)
{
    return LoadRecord(id);
}

void TfrmRelatedManProperty::PresetCustomer(int customerId)
{
    // A customerId of 0 or less, or one whose name cannot be preset, falls back to the NoneId
    // entry.
    const bool known = customerId > 0 && presetRecordEntry(cbxCustomer, customerId, &TdmeDatabase::GetCustomerName);
    if (!known)
        setRecordEntry(cbxCustomer, NoneId, {});
    if (known) {
        QStringList values;
        // Telephone and fax are copied from the customer only when the customer was found.
        dmeDatabase->LoadRecordValues(values, QStringLiteral("SELECT Telephone, Fax FROM Customer WHERE ID=:ID"), customerId);
        edtTelephone->setText(RecordValues::value(values, QStringLiteral("Telephone")).trimmed());
        edtFax->setText(RecordValues::value(values, QStringLiteral("Fax")).trimmed());
    }
    // What the opener filled in is not a change of the user.
    setModified(false);
}

void TfrmRelatedManProperty::cbxCustomerSelect(int index)
{
    // Only the NoneId item opens the picker; choosing any other item does nothing here.
    if (cbxCustomer->itemData(index).toInt() != NoneId)
        return;
    // A picker that is not part of this build opens nothing; the customer stays as it is.
    QWidget* window = WindowRegistry::create(FormName::CustomerLookForList, this);
    auto* picker = qobject_cast<QDialog*>(window);
    if (!picker) {
        delete window;
        return;
    }
    // The result and the pick are read before the dialog is deleted.
    const bool picked = picker->exec() == QDialog::Accepted;
    auto* chosen = windowAs<IRecordPicker>(picker);
    const int key = chosen ? chosen->selectedId() : -1;
    const QString name = chosen ? chosen->selectedName() : QString();
    delete picker;
    // A key of 0 or less, or NoneId itself, counts as no pick.
    if (!picked || key <= 0 || key == NoneId) {
        // Cancel keeps the customer chosen before.
        cbxCustomer->setCurrentIndex(0);
        return;
    }
    setRecordEntry(cbxCustomer, key, name);
    setModified();
}

// The checks run in order and stop at the first failure: name given, then same-name uniqueness,
// then fields, then keyword choices.
bool TfrmRelatedManProperty::validateRecord()
{
    if (!nameGiven())
        return false;
    const QString name = edtName->text().trimmed();
    // Same name under the same customer; a contact without a customer matches none.
    SqlCondition sameName;
    // The name and the customer's shown text are bound values, and the placeholders they return
    // fill %1 and %2.
    const QString nameValue = sameName.addText(name);
    const QString customerValue = sameName.addText(cbxCustomer->currentText());
    sameName.append(QStringLiteral("SELECT CorrMan.ID AS ID FROM CorrMan LEFT JOIN Customer ON CorrMan.Customer=Customer.ID "
                                   "WHERE (CorrMan.Name=%1) AND (Customer.Name=%2)")
                        .arg(nameValue, customerValue));
    // The text is the wording used in the duplicate-name message.
    return nameUnique(sameName, QStringLiteral("的相同客户的同名联系人")) && fieldsValid() && keywordCombosChosen();
}

// ---- the sub-lists ----

void TfrmRelatedManProperty::buildSubLists()
{
    // Finds a tab page by the object name given in makeRelatedPages.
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
    // Registers the five pages with the base editor.
    setSubLists({ActionPlanPage, ActionHistoryPage, ProjectPage, RelationPage, AttachmentPage});
}
