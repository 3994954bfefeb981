/*
 * Implements the generic record editor that record forms build on. A subclass registers its
 * fields, each with a column and a kind, and the editor clears, shows, validates and collects them
 * all in one loop per step. loadRecord() offers to save pending changes, clears the fields, shows
 * the stored values, reloads the sub-lists and enables editing by the invalid flag.
 * ValidateAndSave() checks the input, gathers column values and hands them to the Setup's save
 * routine on dmeDatabase. The control watchers set m_modified; load and save clear it, and
 * m_loading keeps a load's own changes from counting.
 */
#include "RecordEditor.h"

#include "AmountField.h"
#include "ChildActivation.h"
#include "Common.h"
#include "DateTimeTyping.h"
#include "KeywordComboEntry.h"
#include "KeywordCombos.h"
#include "DbConversions.h"
#include "ListView.h"
#include "Prompt.h"
#include "RecordValues.h"
#include "SubListPage.h"
#include "ViewOnlyData.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Both step buttons start disabled. After each load and each save, they are passed to
// SelectListItemById together with the record's id.
RecordEditor::RecordEditor(const Setup& setup, QWidget* parent) : QWidget(parent), m_setup(setup)
{
    setObjectName(setup.formName);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    SpeedButton1->setToolTip(QStringLiteral("上一个"));
    SpeedButton1->setEnabled(false);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    SpeedButton2->setToolTip(QStringLiteral("下一个"));
    SpeedButton2->setEnabled(false);
    // A step of -1 moves to the row above in the owner list, and +1 moves to the row below.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { stepInOwnerList(-1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { stepInOwnerList(+1); });

    // Only a saved record has anything stored to read again. A record never saved (-1) keeps what
    // the user typed and what its opener preset; a reload would ask about it and, answered No,
    // empty it.
    m_activation = new ChildActivation(this, [this] {
        if (m_recordId > 0)
            RefreshData();
    });
}

// ---- loading ----

bool RecordEditor::LoadRecord(int id)
{
    return loadRecord(id, false);
}

void RecordEditor::RefreshData()
{
    // The current related page is remembered because loadRecord returns the page control to its
    // first page whenever there are sub-lists. The value is -1 when the form has no page control.
    const int page = m_relatedPages ? m_relatedPages->currentIndex() : -1;
    loadRecord(m_recordId, true);
    if (m_relatedPages && page >= 0)
        m_relatedPages->setCurrentIndex(page);
}

bool RecordEditor::loadRecord(int id, bool reloadShown)
{
    // The question below opens a dialog, and its closing activates this window again.
    if (m_busy)
        return false;
    // The rollback resets the busy flag on every return below, including the early ones.
    QScopedValueRollback busy(m_busy, true);
    // A refused year stops the load before the question, so the record shown stays.
    if (!TakeTypedDateTimes(this))
        return false;
    // If the answer is No, nothing is saved, and the clearing below discards the changes.
    if (m_modified && Prompt::question(loadQuestionText(), this, ApplicationTitle())) {
        if (!ValidateAndSave()) {
            showSaveFailed(loadSaveFailedText());
            return false;
        }
        // The record shown is read again under the key its save gave it.
        if (reloadShown)
            id = m_recordId;
    }
    // For example, id -1 clears every field and reads nothing, so the form shows a new, empty
    // record under the "新建" title that clearFields sets.
    m_recordId = id;
    {
        QScopedValueRollback loading(m_loading, true);
        clearFields();
        if (id >= 0)
            showRecord(id);
        // reloadAll is told whether a stored record is shown, which is true for any id of 0 or
        // more.
        SubListPage::reloadAll(m_subLists, id >= 0);
        if (m_relatedPages && !m_subLists.isEmpty())
            m_relatedPages->setCurrentIndex(0);
        afterLoad();
        // Editing follows the invalid flag that was just shown. A new record has its flag cleared,
        // so it is editable.
        EnableEditing(!isRecordInvalid());
    }
    // Whatever the load put into the fields now counts as unchanged.
    m_modified = false;
    SelectListItemById(ownerList(), SpeedButton2, SpeedButton1, id);
    return true;
}

// Nothing happens at either end of the list or when no owner list is open. For example, with row 0
// selected a step of -1 returns, while with no row selected (-1) a step of +1 moves to row 0.
void RecordEditor::stepInOwnerList(int step)
{
    TListView* list = ownerList();
    if (!list)
        return;
    const int index = list->selectedRow();
    if (step < 0 && index <= 0)
        return;
    if (step > 0 && index >= list->itemCount() - 1)
        return;
    const int target = index + step;
    list->clearItemSelection();
    list->selectItem(target);
    LoadRecord(list->itemId(target));
}

// The owner list is found by object name inside its registered window, and only while that window
// is open and not hidden.
TListView* RecordEditor::ownerList() const
{
    QWidget* window = WindowRegistry::findOpen(m_setup.listForm);
    if (!window || window->isHidden())
        return nullptr;
    return window->findChild<TListView*>(m_setup.listName);
}

// ---- saving ----

bool RecordEditor::ValidateAndSave()
{
    // Both are reset so that databaseFailed describes only this attempt.
    m_saveFailedInDatabase = false;
    m_saveFailure.clear();
    // A year typed into a date field and not yet left (保存 on the tool bar keeps the focus there)
    // is taken first; one refused has said so with its beep, and nothing is stored.
    if (!TakeTypedDateTimes(this))
        return false;
    if (!validateRecord())
        return false;
    // key starts as the record's id and saveRecord can change it through the reference. The editor
    // adopts the new value only when the save succeeds.
    QStringList values = recordValues();
    int key = m_recordId;
    // The last error is emptied so that databaseFailed reports this save's reason and not an
    // earlier one.
    if (dmeDatabase)
        dmeDatabase->setLastError(QString());
    if (!dmeDatabase || !saveRecord(key, values)) {
        databaseFailed();
        return false;
    }
    m_recordId = key;
    m_modified = false;
    // OnSaved is emitted only after a successful write.
    emit OnSaved();
    return true;
}

void RecordEditor::SaveData()
{
    // Validation failures have said why; a failure of the database is told here.
    if (!ValidateAndSave() && m_saveFailedInDatabase)
        showSaveFailed(loadSaveFailedText());
    // The list selection and the step buttons are brought in line with m_recordId whether the save
    // succeeded or not.
    SelectListItemById(ownerList(), SpeedButton2, SpeedButton1, m_recordId);
}

// This is used before a sub-list row is added. An unmodified record is not saved again. The result
// is true only when the record has a key, so a new record that was never saved returns false
// without a message.
bool RecordEditor::SaveBeforeAdding()
{
    if (!TakeTypedDateTimes(this))
        return false;
    if (m_modified && !ValidateAndSave()) {
        showSaveFailed(autoSaveFailedText());
        return false;
    }
    return m_recordId >= 0;
}

void RecordEditor::SetOnSaved(std::function<void()> onSaved)
{
    ConnectOnSaved(this, &RecordEditor::OnSaved, &m_onSavedConnection, std::move(onSaved));
}

// Runs idQuery and looks for an id other than this record's. For a new record, any row counts as a
// match. For record 7, the ids {7} give false and {7, 12} give true. A failed query also returns
// false but sets *failed, so callers must tell the two cases apart.
bool RecordEditor::anotherRecordMatches(const SqlCondition& idQuery, bool* failed)
{
    if (failed)
        *failed = false;
    QStringList ids;
    if (!dmeDatabase || !dmeDatabase->LoadIdColumn(ids, idQuery)) {
        databaseFailed();
        if (failed)
            *failed = true;
        return false;
    }
    if (m_recordId < 0)
        return !ids.isEmpty();
    const QString own = QString::number(m_recordId);
    for (const QString& id : std::as_const(ids))
        if (id != own)
            return true;
    return false;
}

void RecordEditor::databaseFailed()
{
    // This flag makes SaveData and showSaveFailed show the database's reason instead of only the
    // text.
    m_saveFailedInDatabase = true;
    // The routine's own reason; a failure of the connection itself (a transaction that could not
    // begin) leaves it there.
    m_saveFailure = !dmeDatabase                          ? QStringLiteral("数据库没有打开。")
                    : !dmeDatabase->lastError().isEmpty() ? dmeDatabase->lastError()
                                                          : dmeDatabase->ADOConnection1.lastError();
}

void RecordEditor::showSaveFailed(const QString& text)
{
    // A refusal of the input has said why already; the database's reason follows the text.
    if (m_saveFailedInDatabase)
        ShowSaveFailure(text, m_saveFailure);
    else
        ShowInfoMessage(text);
}

// ---- texts ----

QString RecordEditor::loadQuestionText() const
{
    // The record is named by its name field as typed, not as stored, and %1 is the Setup's noun.
    return QStringLiteral("%1“%2”的部分数据已经被修改，如果不保存，则自上次保存以来的修改操作都将丢失，请确认是否要保存修改。\r\n"
                          "要保存对%1数据的修改操作吗？")
        .arg(m_setup.noun, nameAsTyped());
}

QString RecordEditor::loadSaveFailedText() const
{
    return QStringLiteral("保存%1“%2”的数据时发生错误，请重试......").arg(m_setup.noun, nameAsTyped());
}

QString RecordEditor::closeQuestionText() const
{
    return QStringLiteral("%1 “ %2 ” 的部分数据已经被修改！如果不保存，则自上次执行保存操作以后的所有修改操作都将丢失，请确认是否要保存修改。\r\n\r\n"
                          "要保存对%1数据的修改操作吗？")
        .arg(m_setup.noun, nameAsTyped());
}

QString RecordEditor::closeSaveFailedText() const
{
    return QStringLiteral("保存%1 “ %2 ” 的数据时发生错误，请重试......").arg(m_setup.noun, nameAsTyped());
}

// ---- the focus ----

void RecordEditor::focusInEvent(QFocusEvent* event)
{
    // Fields are tried in registration order. Own fields have no control and are skipped.
    QWidget::focusInEvent(event);
    // The form itself takes no keys. It is handed the focus when it opens with none of its
    // controls focused yet (a new window of the main window): the focus goes on to its first field
    // that takes keys, where a person opening it types first.
    for (const Field& field : std::as_const(m_fields)) {
        QWidget* control = field.control;
        if (control && control->isEnabled() && control->isVisibleTo(this) && (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(event->reason());
            return;
        }
    }
}

// ---- closing ----

void RecordEditor::closeEvent(QCloseEvent* event)
{
    // A load waiting for its question keeps the window.
    if (m_busy) {
        event->ignore();
        return;
    }
    // A year still being typed is a change like any other, and the question asks about it; one
    // refused keeps the window, with the field showing its year again.
    if (!TakeTypedDateTimes(this)) {
        event->ignore();
        return;
    }
    // If the answer is No, the window closes and the changes are discarded. If a save is attempted
    // and fails, the window stays open.
    if (m_modified && Prompt::question(closeQuestionText(), this, ApplicationTitle())) {
        if (!ValidateAndSave()) {
            showSaveFailed(closeSaveFailedText());
            event->ignore();
            return;
        }
    }
    event->accept();
}

// ---- controls ----

void RecordEditor::watchEdit(QLineEdit* edit)
{
    // Every change of the text but the load's own: typing, pasting, and text set through the
    // accessibility interface (a screen reader's or a speech program's), which edits no other way.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        // An amount field rewriting its own text while AmountField puts it in order is not counted
        // as a change.
        if (!m_loading && !AmountField::puttingInOrder(edit))
            m_modified = true;
    });
}

void RecordEditor::watchMemo(QPlainTextEdit* memo)
{
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        // The memo counts any text change outside a load, with no exception for amounts.
        if (!m_loading)
            m_modified = true;
    });
}

void RecordEditor::addDataControl(QWidget* control, QLabel* label)
{
    m_dataControls.append({control, label});
}

// m_dataControls are the controls placed with placeField's data option, each with its label when
// labelFollows was set. Sub-lists listed in m_keptUsable never change here; for example, a
// project's contracts page stays usable on an invalid project.
void RecordEditor::EnableEditing(bool enabled)
{
    // Data that may only be viewed are shown as an invalid record is, the invalid box included;
    // their sub-lists stay to be looked through, their commands that write off (SubListPage).
    const bool viewOnly = ViewOnlyData::Active();
    for (const auto& [control, label] : std::as_const(m_dataControls)) {
        control->setEnabled(enabled && !viewOnly);
        if (label)
            label->setEnabled(enabled && !viewOnly);
    }
    // Every field goes, the invalid box and those kept editable on an invalid record (a contact
    // person's hobbies) too.
    if (viewOnly)
        for (const Field& field : std::as_const(m_fields))
            if (field.control)
                field.control->setEnabled(false);
    QList<SubListPage*> switched;
    for (SubListPage* page : std::as_const(m_subLists))
        if (!m_keptUsable.contains(page))
            switched << page;
    SubListPage::enableAll(switched, enabled);
}

// keptUsable should be a subset of pages; only pages in both lists are left alone by
// EnableEditing.
void RecordEditor::setSubLists(const QList<SubListPage*>& pages, const QList<SubListPage*>& keptUsable)
{
    m_subLists = pages;
    m_keptUsable = keptUsable;
}

// ---- the fields ----

void RecordEditor::nameField(const char* column, QLineEdit* edit)
{
    watchEdit(edit);
    addField({column, Field::Name, edit, {}});
}

void RecordEditor::textField(const char* column, QLineEdit* edit)
{
    watchEdit(edit);
    addField({column, Field::Text, edit, {}});
}

void RecordEditor::memoField(const char* column, QPlainTextEdit* memo)
{
    watchMemo(memo);
    addField({column, Field::Memo, memo, {}});
}

void RecordEditor::amountField(const char* column, QLineEdit* edit, const QString& label, const QString& emptyShown)
{
    watchEdit(edit);
    addField({column, Field::Amount, edit, label, emptyShown});
}

void RecordEditor::keywordField(const char* column, QComboBox* combo, const QString& label, KeywordSource source, Need need)
{
    // The combo is registered twice: as a keyword combo, which is filled from its table with the
    // new-entry item last and takes part in keywordCombosChosen, and as a field.
    addKeywordCombo(combo, source.label, source.table, source.tableName, std::move(source.afterChoice));
    addField({column, Field::Keyword, combo, label, {}, nullptr, need});
}

void RecordEditor::referenceField(const char* column, QComboBox* combo, const QString& label,
                                  QString (TdmeDatabase::*name)(int), Need need, Picker picker)
{
    // Registering the combo lets the event filter handle Backspace and Delete on it, even when no
    // picker form is given.
    addRecordCombo(combo);
    addField({column, Field::Reference, combo, label, {}, name, need, picker.picked});
    if (picker.form.isEmpty())
        return;
    // Only choosing the "-- 选择 --" entry opens the picker. Choosing the record already listed does
    // nothing and is not counted as a change. After a successful pick, the picked callback runs
    // before the record is marked modified.
    connect(combo, &QComboBox::activated, this, [this, combo, form = picker.form, picked = picker.picked](int index) {
        int key = -1;
        if (!recordComboChosen(combo, index, form, &key))
            return;
        if (picked)
            picked(key);
        m_modified = true;
    });
}

void RecordEditor::presetReference(QComboBox* combo, int key)
{
    // Only a Reference field with this control is preset; any other combo is ignored. The picked
    // callback runs only when the key is known, meaning it is 0 or more, not NoneId, and the
    // database is open.
    for (const Field& field : std::as_const(m_fields)) {
        if (field.control != combo || field.kind != Field::Reference)
            continue;
        if (presetRecordEntry(combo, key, field.name) && field.picked)
            field.picked(key);
        return;
    }
}

void RecordEditor::choiceField(const char* column, QComboBox* combo, const QString& label)
{
    // activated is emitted only for the user's own choice, so a load's setCurrentIndex does not
    // mark the record modified.
    connect(combo, &QComboBox::activated, this, [this] { m_modified = true; });
    addField({column, Field::Choice, combo, label});
}

void RecordEditor::flagField(const char* column, QCheckBox* box)
{
    watchFlag(box);
    addField({column, Field::Flag, box, {}});
}

void RecordEditor::invalidFlag(const char* column, QCheckBox* box)
{
    watchFlag(box);
    // isRecordInvalid reads the first field of this kind, so a form should register at most one.
    addField({column, Field::InvalidFlag, box, {}});
}

void RecordEditor::ownField(const char* column, OwnWay way)
{
    // This field has no control. The OwnWay callbacks clear it, show its stored text and give its
    // value, and any of them may be empty.
    addField({column, Field::Own, nullptr, {}, {}, nullptr, Need::Optional, {}, std::move(way)});
}

void RecordEditor::watchFlag(QCheckBox* box)
{
    // Any box may be the one that makes the record read-only, or undoes that.
    connect(box, &QCheckBox::clicked, this, [this] {
        m_modified = true;
        EnableEditing(!isRecordInvalid());
    });
}

const RecordEditor::Field* RecordEditor::fieldOf(Field::Kind kind) const
{
    // Returns the first field of the kind in registration order, or nullptr when none is
    // registered.
    for (const Field& field : m_fields)
        if (field.kind == kind)
            return &field;
    return nullptr;
}

QString RecordEditor::nameAsTyped() const
{
    const Field* name = fieldOf(Field::Name);
    // Without a name field this is empty, so the messages show "“”" where the name would go.
    return name ? static_cast<QLineEdit*>(name->control)->text() : QString();
}

bool RecordEditor::isRecordInvalid() const
{
    const Field* flag = fieldOf(Field::InvalidFlag);
    return flag && static_cast<QCheckBox*>(flag->control)->isChecked();
}

void RecordEditor::clearFields()
{
    // The keyword combos are refilled here, which is why their case in the loop does nothing.
    refillKeywordCombos();
    for (const Field& field : std::as_const(m_fields)) {
        switch (field.kind) {
        case Field::Name:
        case Field::Text:
            static_cast<QLineEdit*>(field.control)->clear();
            break;
        case Field::Memo:
            static_cast<QPlainTextEdit*>(field.control)->clear();
            break;
        case Field::Amount:
            static_cast<QLineEdit*>(field.control)->setText(QStringLiteral("0.00"));
            break;
        case Field::Keyword:
            break; // refilled above
        case Field::Reference:
            // With NoneId, only "-- 选择 --" is left in the combo.
            setRecordEntry(static_cast<QComboBox*>(field.control), NoneId, {});
            break;
        case Field::Choice:
            static_cast<QComboBox*>(field.control)->setCurrentIndex(0);
            break;
        case Field::Flag:
        case Field::InvalidFlag:
            static_cast<QCheckBox*>(field.control)->setChecked(false);
            break;
        case Field::Own:
            if (field.own.clear)
                field.own.clear();
            break;
        }
    }
    setWindowTitle(QStringLiteral("新建  ") + m_setup.noun);
}

void RecordEditor::showRecord(int id)
{
    // The title is set before the read, so a failed read leaves the fields cleared under the
    // properties title.
    setWindowTitle(m_setup.noun + QStringLiteral("  属性"));
    QStringList values;
    if (!dmeDatabase || !dmeDatabase->LoadRecordValues(values, m_setup.recordSql, id))
        return;
    for (const Field& field : std::as_const(m_fields)) {
        // Values are looked up by column name and trimmed, so stored surrounding spaces never
        // reach a control.
        const QString value = RecordValues::value(values, QLatin1String(field.column)).trimmed();
        switch (field.kind) {
        case Field::Name:
        case Field::Text:
            static_cast<QLineEdit*>(field.control)->setText(value);
            break;
        case Field::Memo:
            static_cast<QPlainTextEdit*>(field.control)->setPlainText(value);
            break;
        case Field::Amount:
            // An empty amount shows the field's emptyShown text instead of the "0.00" that
            // clearing writes.
            static_cast<QLineEdit*>(field.control)->setText(value.isEmpty() ? field.emptyShown : value);
            break;
        case Field::Keyword:
            selectStoredKey(static_cast<QComboBox*>(field.control), value, field.label);
            break;
        case Field::Reference:
            showStoredReference(static_cast<QComboBox*>(field.control), value, field.label, field.name);
            break;
        case Field::Choice: {
            // An empty value is the first entry; a number outside the list leaves no choice.
            auto* combo = static_cast<QComboBox*>(field.control);
            qint64 index = 0;
            // For example, "2" in a combo with five entries selects the third entry, "7" leaves no
            // choice, and "x" shows the message and leaves no choice.
            if (!value.isEmpty() && !DbConversions::parseWholeNumber(value, &index)) {
                ShowInfoMessage(QStringLiteral("%1“%2”的“%3”数据“%4”不是有效的编号，无法显示。")
                                    .arg(m_setup.noun, nameAsTyped(), field.label, value));
                index = -1;
            }
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? int(index) : -1);
            break;
        }
        case Field::Flag:
            // The box is checked only for the text "true" in any letter case; anything else leaves
            // it unchecked.
            static_cast<QCheckBox*>(field.control)->setChecked(value.toLower() == QLatin1String("true"));
            break;
        case Field::InvalidFlag:
            // The invalid flag is stored as the text "无效" or "有效"; any other stored text shows the
            // record as valid.
            static_cast<QCheckBox*>(field.control)->setChecked(value == QStringLiteral("无效"));
            break;
        case Field::Own:
            if (field.own.show)
                field.own.show(value);
            break;
        }
    }
}

bool RecordEditor::nameGiven()
{
    // A name made only of spaces counts as empty.
    if (!nameAsTyped().trimmed().isEmpty())
        return true;
    ShowInfoMessage(QStringLiteral("%1%2不允许为空，请输入%1%2并重试......").arg(m_setup.noun, m_setup.nameWhat));
    return false;
}

bool RecordEditor::nameUnique(const SqlCondition& sameName, const QString& clash)
{
    bool failed = false;
    // A failed query returns false without this message, because databaseFailed has already
    // recorded the reason.
    if (!anotherRecordMatches(sameName, &failed))
        return !failed;
    const QString editing = (m_recordId < 0 ? QStringLiteral("正在新建的") : QStringLiteral("正在保存的")) + m_setup.noun;
    ShowInfoMessage(QStringLiteral("%1“%2”%3已经存在，可能存在数据重复，请检查后重试......")
                        .arg(editing, nameAsTyped().trimmed(), clash));
    return false;
}

bool RecordEditor::fieldsValid()
{
    for (const Field& field : std::as_const(m_fields)) {
        // Every Required field is read as a combo. It is refused when it has no choice or its
        // choice carries NoneId, such as a reference left on "-- 选择 --".
        if (field.need != Need::Required)
            continue;
        auto* combo = static_cast<QComboBox*>(field.control);
        if (combo->currentIndex() < 0 || combo->currentData().toInt() == NoneId) {
            ShowInfoMessage(QStringLiteral("必须为%1指定“%2”，请重试...").arg(m_setup.noun, field.label));
            return false;
        }
    }
    // Amounts as the data layer will store them exactly: "1.2.3" would fail the write, and an
    // amount too large would be stored rounded.
    for (const Field& field : std::as_const(m_fields))
        if (field.kind == Field::Amount && !AmountField::readForSave(static_cast<QLineEdit*>(field.control), field.label))
            return false;
    return true;
}

bool RecordEditor::validateRecord()
{
    // The checks run in this order and stop at the first failure, which has shown its own message.
    return nameGiven() && fieldsValid() && keywordCombosChosen();
}

QStringList RecordEditor::recordValues() const
{
    QStringList values;
    // An empty or all-space text is stored as RecordValues::NullValue, not as an empty string.
    auto text = [](const QString& t) {
        const QString v = t.trimmed();
        return v.isEmpty() ? RecordValues::NullValue : v;
    };
    for (const Field& field : std::as_const(m_fields)) {
        QString value;
        switch (field.kind) {
        case Field::Name:
        case Field::Text:
            value = text(static_cast<QLineEdit*>(field.control)->text());
            break;
        case Field::Memo:
            value = text(static_cast<QPlainTextEdit*>(field.control)->toPlainText());
            break;
        case Field::Amount:
            value = AmountField::storedText(static_cast<QLineEdit*>(field.control));
            break;
        case Field::Keyword:
        case Field::Reference:
            // A combo with no choice stores NoneId, as keyChosen gives.
            value = QString::number(keyChosen(static_cast<QComboBox*>(field.control)));
            break;
        case Field::Choice: {
            const int index = static_cast<QComboBox*>(field.control)->currentIndex();
            // A choice combo with no selection stores 0, the first entry.
            value = QString::number(index >= 0 ? index : 0);
            break;
        }
        case Field::Flag:
            value = static_cast<QCheckBox*>(field.control)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case Field::InvalidFlag:
            value = static_cast<QCheckBox*>(field.control)->isChecked() ? QStringLiteral("无效") : QStringLiteral("有效");
            break;
        case Field::Own: {
            const std::optional<QString> stored = field.own.store ? field.own.store() : std::nullopt;
            // An own field without a value leaves its column out of the values entirely.
            if (!stored)
                continue;
            value = *stored;
            break;
        }
        }
        RecordValues::setValue(values, QLatin1String(field.column), value);
    }
    return values;
}

int RecordEditor::keyChosen(const QComboBox* combo)
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : NoneId;
}

bool RecordEditor::saveRecord(int& key, QStringList& values)
{
    // A Setup without a save routine counts as a failed save.
    return m_setup.save && (dmeDatabase->*m_setup.save)(key, values);
}

// ---- making the controls ----

QGroupBox* RecordEditor::newGroup(const QString& caption, const char* name)
{
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* RecordEditor::newEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QComboBox* RecordEditor::newCombo(QWidget* parent, const char* name, int minimumWidth)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumWidth(minimumWidth);
    return combo;
}

QPlainTextEdit* RecordEditor::newMemo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setTabChangesFocus(true);
    return memo;
}

QLabel* RecordEditor::placeField(QGridLayout* grid, int row, const QString& caption, QWidget* control, const Placing& how)
{
    // The label is the control's buddy, so its "&" shortcut moves the focus to the control.
    auto* label = new QLabel(caption, control->parentWidget());
    if (how.labelName)
        label->setObjectName(QLatin1String(how.labelName));
    label->setBuddy(control);
    // A memo's label stays beside its first line.
    grid->addWidget(label, row, how.column, qobject_cast<QPlainTextEdit*>(control) ? Qt::AlignTop : Qt::Alignment());
    grid->addWidget(control, row, how.column + 1, 1, how.span);
    if (how.data)
        addDataControl(control, how.labelFollows ? label : nullptr);
    return label;
}

void RecordEditor::layOutEditor(std::initializer_list<QGroupBox*> boxes, QTabWidget* pages)
{
    auto* steps = new QVBoxLayout;
    steps->addWidget(SpeedButton1);
    steps->addWidget(SpeedButton2);
    steps->addStretch(1);
    auto* upper = new QHBoxLayout;
    for (QGroupBox* box : boxes)
        upper->addWidget(box, 1);
    upper->addLayout(steps);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(upper);
    layout->addWidget(pages, 1);
}

RecordEditor::KeywordCombo* RecordEditor::keywordEntry(QComboBox* combo)
{
    for (KeywordCombo& entry : m_keywordCombos)
        if (entry.combo == combo)
            return &entry;
    return nullptr;
}

void RecordEditor::addKeywordCombo(QComboBox* combo, const QString& label, TKeywordTable table, const QString& tableName,
                                   std::function<void()> afterChoice)
{
    // A typed new name is found or created in the named table. Without a database, the result is
    // -1, which keywordChosen treats as a failure.
    addKeywordCombo(
        combo, label, [table](QComboBox* c) { LoadKeywordCombo(c, table); },
        [tableName](const QString& name) { return dmeDatabase ? dmeDatabase->FindOrCreateKeyword(tableName, name) : -1; },
        std::move(afterChoice));
}

QTabWidget* RecordEditor::makeRelatedPages(std::initializer_list<std::pair<const char*, const char*>> pages)
{
    auto* control = new QTabWidget(this);
    control->setObjectName(QStringLiteral("pclRelated"));
    for (const auto& [name, caption] : pages) {
        auto* page = new QWidget(control);
        page->setObjectName(QLatin1String(name));
        control->addTab(page, QString::fromUtf8(caption));
    }
    setRelatedPages(control);
    return control;
}

void RecordEditor::addKeywordCombo(QComboBox* combo, const QString& label, std::function<void(QComboBox*)> fill,
                                   std::function<int(const QString&)> create, std::function<void()> afterChoice)
{
    m_keywordCombos.append(KeywordCombo{combo, label, std::move(fill), std::move(create), std::move(afterChoice)});
    // The filter gives Backspace and Delete their meaning on this combo.
    combo->installEventFilter(this);
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        if (KeywordCombo* entry = keywordEntry(combo))
            keywordChosen(*entry, index);
    });
}

void RecordEditor::refillKeywordCombo(QComboBox* combo)
{
    KeywordCombo* entry = keywordEntry(combo);
    if (!entry)
        return;
    combo->clear();
    if (entry->fill)
        entry->fill(combo);
    // The new-entry item is always last and carries NoneId. Index 0 is then the first keyword, or
    // the new entry when the table gave none.
    combo->addItem(NewKeywordEntry, NoneId);
    combo->setCurrentIndex(0);
}

void RecordEditor::refillKeywordCombos()
{
    for (const KeywordCombo& entry : std::as_const(m_keywordCombos))
        refillKeywordCombo(entry.combo);
}

// Only the last entry carrying NoneId opens the input box. For example, with "A", "B" and the new
// entry, typing "B" selects index 1 without creating anything. Typing "C" creates key k and
// inserts "C" at index 2, just before the new entry. An empty answer or a failed creation returns
// to the first entry. afterChoice runs and the record is marked modified for any choice, even the
// same one again.
void RecordEditor::keywordChosen(KeywordCombo& entry, int index)
{
    QComboBox* combo = entry.combo;
    const int newAt = combo->count() - 1;
    if (index == newAt && combo->itemData(index).toInt() == NoneId) {
        const QString answer =
            ShowInputBox(QStringLiteral("新建"), QStringLiteral("请输入新的“%1”值，然后单击“确定”...").arg(entry.label), QString())
                .trimmed();
        int existing = -1;
        for (int i = 0; i < newAt && existing < 0 && !answer.isEmpty(); ++i)
            if (combo->itemText(i) == answer)
                existing = i;
        if (answer.isEmpty()) {
            combo->setCurrentIndex(0);
        } else if (existing >= 0) {
            combo->setCurrentIndex(existing);
        } else {
            const int key = entry.create ? entry.create(answer) : -1;
            if (key < 0) {
                combo->setCurrentIndex(0);
            } else {
                combo->insertItem(newAt, answer, key);
                combo->setCurrentIndex(newAt);
            }
        }
    }
    if (entry.afterChoice)
        entry.afterChoice();
    m_modified = true;
}

void RecordEditor::selectStoredKey(QComboBox* combo, const QString& stored, const QString& label)
{
    const QString text = stored.trimmed();
    qint64 key = 0;
    // Empty or non-numeric text leaves the combo with no choice, and only non-numeric text is
    // reported.
    if (text.isEmpty() || !DbConversions::parseWholeNumber(text, &key)) {
        combo->setCurrentIndex(-1);
        if (!text.isEmpty())
            ShowInfoMessage(QStringLiteral("%1“%2”的“%3”数据“%4”不是有效的编号，无法显示。").arg(m_setup.noun, nameAsTyped(), label, text));
        return;
    }
    combo->setCurrentIndex(IndexOfObjectId(int(key), combo));
}

bool RecordEditor::keywordCombosChosen()
{
    // Every registered keyword combo must hold a real keyword, so a combo with no choice or one
    // left on the new entry is refused.
    for (const KeywordCombo& entry : std::as_const(m_keywordCombos)) {
        const int index = entry.combo->currentIndex();
        if (index < 0 || entry.combo->itemData(index).toInt() == NoneId) {
            ShowInfoMessage(QStringLiteral("请选择%1的“%2”，然后重试......").arg(m_setup.noun, entry.label));
            return false;
        }
    }
    return true;
}

void RecordEditor::addRecordCombo(QComboBox* combo)
{
    m_recordCombos.append(combo);
    combo->installEventFilter(this);
}

void RecordEditor::setRecordEntry(QComboBox* combo, int key, const QString& name)
{
    // A record with a key above 0 other than NoneId becomes entry 0, and "-- 选择 --" is always
    // last. That is why Delete's count() - 1 lands on "-- 选择 --". A key of 0 or -1 leaves only "--
    // 选择 --".
    combo->clear();
    if (key > 0 && key != NoneId)
        combo->addItem(name, key);
    combo->addItem(QStringLiteral("-- 选择 --"), NoneId);
    combo->setCurrentIndex(0);
}

void RecordEditor::showStoredReference(QComboBox* combo, const QString& stored, const QString& label,
                                       QString (TdmeDatabase::*name)(int))
{
    // Empty stored text keeps NoneId, and a number's name is read through the given database
    // member.
    qint64 key = NoneId;
    if (!stored.isEmpty() && !DbConversions::parseWholeNumber(stored, &key)) {
        ShowInfoMessage(QStringLiteral("%1“%2”的“%3”数据“%4”不是有效的编号，无法显示。").arg(m_setup.noun, nameAsTyped(), label, stored));
        key = NoneId;
    }
    const int k = int(key);
    setRecordEntry(combo, k, k > 0 && k != NoneId && dmeDatabase ? (dmeDatabase->*name)(k) : QString());
}

bool RecordEditor::pickRecord(const QString& form, int* key, QString* name)
{
    // The picker is created by form name. A window that is not a dialog is deleted and counts as
    // no pick.
    QWidget* window = WindowRegistry::create(form, this);
    auto* picker = qobject_cast<QDialog*>(window);
    if (!picker) {
        delete window;
        return false;
    }
    const bool picked = picker->exec() == QDialog::Accepted;
    // The selection is read after exec() and before the dialog is deleted. The pick counts only
    // when the dialog was accepted with a key of 0 or more other than NoneId.
    auto* chosen = windowAs<IRecordPicker>(picker);
    *key = chosen ? chosen->selectedId() : -1;
    *name = chosen ? chosen->selectedName() : QString();
    delete picker;
    return picked && *key >= 0 && *key != NoneId;
}

bool RecordEditor::presetRecordEntry(QComboBox* combo, int key, QString (TdmeDatabase::*name)(int))
{
    // When the key is not known, the combo keeps only "-- 选择 --" and false is returned.
    const bool known = key >= 0 && key != NoneId && dmeDatabase;
    setRecordEntry(combo, known ? key : NoneId, known ? (dmeDatabase->*name)(key) : QString());
    return known;
}

bool RecordEditor::recordComboChosen(QComboBox* combo, int index, const QString& form, int* key)
{
    // Choosing the entry of the record already shown returns false, so nothing changes.
    if (combo->itemData(index).toInt() != NoneId)
        return false;
    QString name;
    if (!pickRecord(form, key, &name)) {
        // A cancelled pick returns to entry 0, which is the earlier record or "-- 选择 --" when
        // there was none.
        combo->setCurrentIndex(0);
        return false;
    }
    setRecordEntry(combo, *key, name);
    return true;
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* recordCombo = qobject_cast<QComboBox*>(watched);
    // On a record combo, Backspace is swallowed and Delete moves to "-- 选择 --" without marking the
    // record modified.
    if (event->type() == QEvent::KeyPress && recordCombo && m_recordCombos.contains(recordCombo)) {
        auto* combo = recordCombo;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace)
            return true;
        if (key == Qt::Key_Delete) {
            // "-- 选择 --", without a picker; saving then asks for a choice.
            combo->setCurrentIndex(combo->count() - 1);
            return true;
        }
    }
    // On a keyword combo, Backspace is swallowed and Delete leaves no choice. Every other event of
    // any watched object is passed on to QWidget.
    if (event->type() == QEvent::KeyPress) {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (combo && keywordEntry(combo)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Backspace)
                return true;
            if (key == Qt::Key_Delete) {
                // Clearing the choice is an edit of the record like any other.
                combo->setCurrentIndex(-1);
                m_modified = true;
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
