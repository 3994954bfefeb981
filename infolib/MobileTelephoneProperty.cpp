/*
 * Edits one mobile number segment in a dialog: a seven-digit code plus a SIM card type and a home
 * city, each chosen from a list filled from the mobile telephone connection. The caller sets the
 * mode and values through setRecord, then Save checks the input, tests for a duplicate code and
 * inserts or updates the row in one transaction before refreshing the shared segment query. The
 * two edit buttons open the category editors for types and cities, reload the matching list and
 * select a name again by its text. Save and new clears only the code and returns to insert mode,
 * so several segments can be entered in a row.
 */
#include "MobileTelephoneProperty.h"

#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "EditCategoryTable.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "Prompt.h"
#include "ResourceDataControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

namespace {
// Exact length of a segment code: both the edit's maximum length and the length Save requires come
// from here, so "1391234" (7 digits) passes and "139123" (6) is refused.
constexpr int SegmentLength = 7;
} // namespace

TfrmMobileTelephoneProperty::TfrmMobileTelephoneProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMobileTelephoneProperty"));
    setWindowTitle(QStringLiteral("手机号码段"));

    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    LabeledEdit2->setMaxLength(SegmentLength);
    // Only digits are accepted, and the empty text too; with the maximum length this keeps the
    // field at up to seven digits, and Save still refuses a shorter code.
    LabeledEdit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), LabeledEdit2));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // newEditorButtons builds save-and-new, save-and-close and close plus a fourth button with the
    // given caption and object name, here the SIM type editor; the city button is then added to
    // the same row.
    const InfoLibForm::EditorButtons buttons =
        InfoLibForm::newEditorButtons(this, QStringLiteral("编辑SIM卡"), QStringLiteral("btnEditType"));
    btnSaveAndNew = buttons.saveAndNew;
    btnSaveAndClose = buttons.saveAndClose;
    btnClose = buttons.close;
    btnEditType = buttons.fourth;
    btnEditCity = InfoLibForm::newButton(QStringLiteral("编辑归属地"), QStringLiteral("btnEditCity"), this);
    buttons.row->addWidget(btnEditCity);

    auto* form = new QFormLayout;
    // Each label takes its field as buddy, so the letter marked with & in its caption moves focus
    // to that field.
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label("号 码  段(&M)：", LabeledEdit2), LabeledEdit2);
    form->addRow(label("SIM卡类型(&S)：", ComboBox1), ComboBox1);
    form->addRow(label("归 属  地(&G)：", ComboBox2), ComboBox2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    setMinimumWidth(420);
    InfoLibForm::enterMovesFocus(this);

    // The lists are filled here, before any setRecord call, because setRecord selects the type and
    // city by text and would find nothing in empty lists.
    loadTypes();
    loadCities();

    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    // After a successful save the dialog stays open for a fresh insert: the key goes back to -1
    // and the current type and city are kept for the next segment.
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] {
        if (!Save())
            return;
        // The two lists keep their choice for the next segment.
        LabeledEdit2->clear();
        EditMode = Mode::Insert;
        RecordKey = -1;
        LabeledEdit2->setFocus();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEditType, &QPushButton::clicked, this, &TfrmMobileTelephoneProperty::EditTypes);
    connect(btnEditCity, &QPushButton::clicked, this, &TfrmMobileTelephoneProperty::EditCities);
}

void TfrmMobileTelephoneProperty::loadTypes()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    // Fills the type list from table MobileTelephoneType, showing column MobileTelephoneType and
    // keyed by MobileTelephoneTypeID; on failure the database error is shown and the dialog stays
    // open.
    if (!ComboBoxLoadData(*dm, ComboBox1, &dm->ADOConnection_MobileTelephone, {}, QStringLiteral("MobileTelephoneType"),
                          QStringLiteral("MobileTelephoneType"), false, QStringLiteral("MobileTelephoneTypeID"), false, {}))
        showDatabaseError(this, dm->lastError());
}

void TfrmMobileTelephoneProperty::loadCities()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    // Same as loadTypes, for table City shown by CityName and keyed by CityID.
    if (!ComboBoxLoadData(*dm, ComboBox2, &dm->ADOConnection_MobileTelephone, {}, QStringLiteral("City"),
                          QStringLiteral("CityName"), false, QStringLiteral("CityID"), false, {}))
        showDatabaseError(this, dm->lastError());
}

// Mode and key are kept first because Save reads them; in view mode the save and edit buttons, the
// code edit and both lists go to enterViewMode, so the record can only be looked at.
void TfrmMobileTelephoneProperty::setRecord(Mode mode, qint64 key, const QString& code, const QString& type,
                                            const QString& city)
{
    EditMode = mode;
    RecordKey = key;
    LabeledEdit2->setText(code);
    InfoLibForm::selectText(ComboBox1, type);
    InfoLibForm::selectText(ComboBox2, city);
    if (mode == Mode::View)
        InfoLibForm::enterViewMode({btnSaveAndNew, btnSaveAndClose, btnEditType, btnEditCity}, {LabeledEdit2},
                                   {ComboBox1, ComboBox2});
}

// True only when the row was written and committed; every refusal or error shows a message and
// returns false, which keeps the dialog open. In view mode it returns false with no message.
bool TfrmMobileTelephoneProperty::Save()
{
    if (EditMode == Mode::View)
        return false;
    const QString code = LabeledEdit2->text();
    // Shows the message, puts focus on the field at fault and yields false, so each check can
    // return it directly.
    auto refuse = [this](const QString& message, QWidget* focus) {
        Prompt::information(message, this);
        focus->setFocus();
        return false;
    };
    if (code.isEmpty())
        return refuse(QStringLiteral("请填写号码段！"), LabeledEdit2);
    if (code.size() != SegmentLength)
        return refuse(QStringLiteral("填写的号码段长度不正确！"), LabeledEdit2);
    // An index below zero means nothing is chosen, for example when the list loaded empty.
    if (ComboBox1->currentIndex() < 0)
        return refuse(QStringLiteral("请选择SIM卡类型！"), ComboBox1);
    if (ComboBox2->currentIndex() < 0)
        return refuse(QStringLiteral("请选择归属地！"), ComboBox2);

    TLazyConnection* c = &DataModuleResourceData->ADOConnection_MobileTelephone;
    if (!c->Connect()) {
        showDatabaseError(this, c->lastError());
        return false;
    }
    // The check and the write in one transaction, so two windows cannot list one segment twice.
    DbTransaction transaction(c);
    if (!transaction.isActive()) {
        showDatabaseError(this, c->lastError());
        return false;
    }
    DbQuery q(c);
    // The key left out of the check is the record's own in update mode and -1 on insert, so an
    // update may keep its own code; for example, editing key 12 with code 1391234 is refused only
    // if a row other than 12 has that code.
    q.setSql(QStringLiteral("SELECT 1 FROM MobileTelephone WHERE MobileTelephoneCode = :Code AND MobileTelephoneID <> :Key LIMIT 1"));
    q.bindPlainText(QStringLiteral("Code"), code);
    q.bindInteger(QStringLiteral("Key"), EditMode == Mode::Update ? RecordKey : -1);
    if (!q.open()) {
        showDatabaseError(this, q.lastError());
        return false;
    }
    if (!q.eof())
        return refuse(QStringLiteral("此号码段已经存在！"), LabeledEdit2);
    // The same query object is reused; the new statement replaces the check, and every parameter
    // is bound again below.
    if (EditMode == Mode::Insert)
        q.setSql(QStringLiteral("INSERT INTO MobileTelephone (MobileTelephoneCode, MobileTelephoneCity, MobileTelephoneType) "
                                "VALUES (:Code, :City, :Type)"));
    else
        q.setSql(QStringLiteral("UPDATE MobileTelephone SET MobileTelephoneCode = :Code, MobileTelephoneCity = :City, "
                                "MobileTelephoneType = :Type WHERE MobileTelephoneID = :Key"));
    q.bindPlainText(QStringLiteral("Code"), code);
    // Each list's current item data is converted to a number and written as the city and type id.
    q.bindInteger(QStringLiteral("City"), ComboBox2->currentData().toLongLong());
    q.bindInteger(QStringLiteral("Type"), ComboBox1->currentData().toLongLong());
    if (EditMode == Mode::Update)
        q.bindInteger(QStringLiteral("Key"), RecordKey);
    // A failed write and a failed commit both end here; the query's error is shown when it has
    // one, otherwise the connection's.
    if (!q.exec() || !transaction.commit()) {
        showDatabaseError(this, q.lastError().isEmpty() ? c->lastError() : q.lastError());
        return false;
    }
    // On insert the new row id becomes RecordKey, so a later Save without save-and-new updates
    // that row instead of inserting again.
    if (EditMode == Mode::Insert)
        RecordKey = q.lastInsertId();
    // The list shows the segment saved at once.
    TDataSetModel& segments = DataModuleResourceData->ADOQuery_MobileTelephone;
    // The shared segment query is refreshed only if open; a failed refresh is reported, but Save
    // still returns true because the row is already committed.
    if (segments.isOpen() && !segments.requery())
        showDatabaseError(this, segments.lastError());
    return true;
}

void TfrmMobileTelephoneProperty::EditTypes()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    const QString current = ComboBox1->currentText();
    // The name the category editor returns is selected after the reload if the list has it;
    // otherwise the type chosen before is selected again by its text.
    const QString name = EditCategoryTable(&dm->ADOConnection_MobileTelephone, {}, QStringLiteral("SIM卡分类"),
                                           QStringLiteral("MobileTelephoneType"), QStringLiteral("MobileTelephoneType"),
                                           &dm->ADOQuery_MobileTelephoneType, this);
    loadTypes();
    if (!InfoLibForm::selectText(ComboBox1, name))
        InfoLibForm::selectText(ComboBox1, current);
}

void TfrmMobileTelephoneProperty::EditCities()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    const QString current = ComboBox2->currentText();
    // Same as EditTypes, for cities with their own table editor and query.
    const QString name = EditCategoryTable(&dm->ADOConnection_MobileTelephone, {}, QStringLiteral("所属地"),
                                           QStringLiteral("City"), QStringLiteral("CityName"),
                                           &dm->ADOQuery_MobileTelephoneCity, this);
    loadCities();
    if (!InfoLibForm::selectText(ComboBox2, name))
        InfoLibForm::selectText(ComboBox2, current);
}
