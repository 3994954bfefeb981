/*
 * Implements the generic modal editor of an information list, driven by an InfoListPropertySpec
 * that names the table, fields and texts. The constructor builds the name, value, category and
 * note fields, fills the category combo and wires the four buttons. The list window then calls
 * setRecord for update or view mode. Save checks the fields, writes one INSERT or UPDATE through
 * the reference data module's main connection, and after an insert requeries the list's data set.
 * EditTypes runs the category editor and refills the combo. Subclasses change the stored value
 * through storedValue and add controls beside the value.
 */
#include "InfoListProperty.h"

#include "DataModuleResourceData.h"
#include "ResourceDataControls.h"
#include "DbQuery.h"
#include "EditCategoryTable.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

TfrmInfoListProperty::TfrmInfoListProperty(const InfoListPropertySpec& spec, TDataSetModel* dataSet,
                                           TDataSetModel* typeDataSet, QWidget* parent)
    : QDialog(parent), m_spec(spec), m_dataSet(dataSet), m_typeDataSet(typeDataSet)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.caption);

    // The name is created before the value, so it comes first in the default focus chain, which
    // follows construction order.
    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    // The limit applies to what is typed, before storedValue turns it into the stored text.
    LabeledEdit1->setMaxLength(255);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab leaves the note instead of inserting a tab character, so keyboard navigation is not
    // trapped there.
    Memo1->setTabChangesFocus(true);
    const InfoLibForm::EditorButtons buttons =
        InfoLibForm::newEditorButtons(this, QStringLiteral("编辑分类"), QStringLiteral("btnEditType"));
    btnSaveAndNew = buttons.saveAndNew;
    btnSaveAndClose = buttons.saveAndClose;
    btnClose = buttons.close;
    btnEditType = buttons.fourth;

    auto* form = new QFormLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(spec.nameCaption, LabeledEdit2), LabeledEdit2);
    // The value's label and row are kept as members, so subclasses can reach them through
    // valueLabel and addBesideValue.
    m_valueLabel = label(spec.valueCaption, LabeledEdit1);
    m_valueRow = new QHBoxLayout;
    m_valueRow->addWidget(LabeledEdit1, 1);
    form->addRow(m_valueLabel, m_valueRow);
    form->addRow(label(spec.typeCaption, ComboBox1), ComboBox1);
    form->addRow(label(spec.remarkCaption, Memo1), Memo1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    setMinimumWidth(420);
    InfoLibForm::enterMovesFocus(this);

    // The combo is filled here, so it already holds the categories when setRecord selects one by
    // text.
    LoadTypes();

    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    // Save-and-new keeps the chosen category but resets mode and key. The next save therefore
    // inserts a fresh row instead of updating the one just saved.
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] {
        if (!Save())
            return;
        LabeledEdit2->clear();
        LabeledEdit1->clear();
        Memo1->clear();
        EditMode = Mode::Insert;
        RecordKey = -1;
        LabeledEdit2->setFocus();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEditType, &QPushButton::clicked, this, &TfrmInfoListProperty::EditTypes);
}

void TfrmInfoListProperty::addBesideValue(QWidget* control)
{
    m_valueRow->addWidget(control);
}

void TfrmInfoListProperty::LoadTypes()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    if (!ComboBoxLoadData(*dm, ComboBox1, &dm->ADOConnection_Main, {}, m_spec.data.typeTable, m_spec.data.typeNameField, false,
                              m_spec.data.typeTable + QStringLiteral("ID"), false, {}))
        showDatabaseError(this, dm->lastError());
    // Nothing is left selected after a load, so Save refuses until a category is picked.
    ComboBox1->setCurrentIndex(-1);
}

void TfrmInfoListProperty::setRecord(Mode mode, qint64 key, const QString& name, const QString& value,
                                     const QString& type, const QString& remark)
{
    EditMode = mode;
    RecordKey = key;
    LabeledEdit2->setText(name);
    LabeledEdit1->setText(value);
    // The result of selectText is ignored here.
    InfoLibForm::selectText(ComboBox1, type);
    Memo1->setPlainText(remark);
    // Insert and update leave every control live; only view mode disables the save commands and
    // locks the fields.
    if (mode != Mode::View)
        return;
    InfoLibForm::enterViewMode({btnSaveAndNew, btnSaveAndClose, btnEditType}, {LabeledEdit2, LabeledEdit1, Memo1},
                               {ComboBox1});
}

bool TfrmInfoListProperty::Save()
{
    // Returning false keeps the dialog open, because both save buttons act only on true.
    if (EditMode == Mode::View)
        return false;
    if (LabeledEdit2->text().isEmpty()) {
        Prompt::information(m_spec.nameMissing, this);
        LabeledEdit2->setFocus();
        return false;
    }
    if (LabeledEdit1->text().isEmpty()) {
        Prompt::information(m_spec.valueMissing, this);
        LabeledEdit1->setFocus();
        return false;
    }
    if (ComboBox1->currentIndex() < 0) {
        Prompt::information(m_spec.typeMissing, this);
        ComboBox1->setFocus();
        return false;
    }
    // storedValue may change the typed text; an empty result from a non-empty entry stops the
    // save.
    const QString value = storedValue(LabeledEdit1->text());
    if (value.isEmpty()) { // no key to seal it with: the book was not opened through its prompt
        Prompt::information(QStringLiteral("无法保存内容，请重新打开后重试......"), this);
        return false;
    }
    QString remark = Memo1->toPlainText();
    // With remarkNeverNull, an empty note is written as one blank; otherwise an empty note is
    // bound as NULL below.
    if (remark.isEmpty() && m_spec.remarkNeverNull)
        remark = QStringLiteral(" ");
    TLazyConnection* c = &DataModuleResourceData->ADOConnection_Main;
    if (!c->Connect()) {
        showDatabaseError(this, c->lastError());
        return false;
    }
    DbQuery q(c);
    // Table and field names come from the spec and are spliced in with arg, while typed texts go
    // through bound parameters. For example, with the WebURL names this gives INSERT INTO WebURL
    // (WebURLName, WebURLAddress, WebURLRemark, WebURLType).
    if (EditMode == Mode::Insert)
        q.setSql(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (:Name, :Value, :Remark, :Type)")
                     .arg(m_spec.data.table, m_spec.data.nameField, m_spec.data.valueField, m_spec.data.remarkField, m_spec.data.typeField));
    else
        q.setSql(QStringLiteral("UPDATE %1 SET %2 = :Name, %3 = :Value, %4 = :Remark, %5 = :Type WHERE %6 = :Key")
                     .arg(m_spec.data.table, m_spec.data.nameField, m_spec.data.valueField, m_spec.data.remarkField, m_spec.data.typeField,
                          m_spec.data.keyField));
    q.bindPlainText(QStringLiteral("Name"), LabeledEdit2->text());
    q.bindPlainText(QStringLiteral("Value"), value);
    if (remark.isEmpty())
        q.bindNull(QStringLiteral("Remark"));
    else
        q.bindPlainText(QStringLiteral("Remark"), remark);
    // The category is bound by the key held as item data, not by its shown name.
    q.bindInteger(QStringLiteral("Type"), ComboBox1->currentData().toLongLong());
    if (EditMode == Mode::Update)
        q.bindInteger(QStringLiteral("Key"), RecordKey);
    if (!q.exec()) {
        showDatabaseError(this, q.lastError());
        return false;
    }
    // Only an insert needs the requery here; after an update, the list window requeries on its own
    // once the editor closes.
    if (EditMode == Mode::Insert) {
        // The new row's id becomes the record key until save-and-new resets it to -1.
        RecordKey = q.lastInsertId();
        // The new row shows in the list at once.
        if (m_dataSet->isOpen() && !m_dataSet->requery())
            showDatabaseError(this, m_dataSet->lastError());
    }
    return true;
}

void TfrmInfoListProperty::EditTypes()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    const QString name = EditCategoryTable(&dm->ADOConnection_Main, {}, m_spec.typeEditorCaption, m_spec.data.typeTable,
                                           m_spec.data.typeNameField, m_typeDataSet, this);
    // The current text is taken before LoadTypes clears the selection, so it can be restored
    // afterwards.
    const QString current = ComboBox1->currentText();
    LoadTypes();
    if (m_spec.refillListTypes)
        emit typesChanged();
    // With selectEditedType, the returned name is tried first. If that option is off or the name
    // is not in the refilled list, the earlier category is selected again.
    if (!(m_spec.selectEditedType && InfoLibForm::selectText(ComboBox1, name)))
        InfoLibForm::selectText(ComboBox1, current);
}
