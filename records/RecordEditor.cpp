#include "RecordEditor.h"

#include "ChildActivation.h"
#include "Common.h"
#include "KeywordCombos.h"
#include "DbConversions.h"
#include "ListView.h"
#include "Prompt.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace {
const QString NewEntry = QStringLiteral("-- 新建 --");
}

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
    QScopedValueRollback busy(m_busy, true);
    if (m_modified && Prompt::question(loadQuestionText(), this, ApplicationTitle())) {
        if (!ValidateAndSave()) {
            ShowInfoMessage(loadSaveFailedText());
            return false;
        }
        // The record shown is read again under the key its save gave it.
        if (reloadShown)
            id = m_recordId;
    }
    m_recordId = id;
    {
        QScopedValueRollback loading(m_loading, true);
        clearFields();
        if (id >= 0)
            showRecord(id);
        afterLoad();
        EnableEditing(!isRecordInvalid());
    }
    m_modified = false;
    SelectListItemById(ownerList(), SpeedButton2, SpeedButton1, id);
    return true;
}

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
    m_saveFailedInDatabase = false;
    if (!validateRecord())
        return false;
    QStringList values = recordValues();
    int key = m_recordId;
    if (!dmeDatabase || !saveRecord(key, values)) {
        m_saveFailedInDatabase = true;
        return false;
    }
    m_recordId = key;
    m_modified = false;
    emit OnSaved();
    return true;
}

void RecordEditor::SaveData()
{
    // Validation failures have said why; a failure of the database is told here.
    if (!ValidateAndSave() && m_saveFailedInDatabase)
        ShowInfoMessage(loadSaveFailedText());
    SelectListItemById(ownerList(), SpeedButton2, SpeedButton1, m_recordId);
}

bool RecordEditor::SaveBeforeAdding()
{
    if (m_modified && !ValidateAndSave()) {
        ShowInfoMessage(autoSaveFailedText());
        return false;
    }
    return m_recordId >= 0;
}

void RecordEditor::SetOnSaved(std::function<void()> onSaved)
{
    ConnectOnSaved(this, &RecordEditor::OnSaved, &m_onSavedConnection, std::move(onSaved));
}

bool RecordEditor::anotherRecordMatches(const SqlCondition& idQuery, bool* failed)
{
    if (failed)
        *failed = false;
    QStringList ids;
    if (!dmeDatabase || !dmeDatabase->LoadIdColumn(ids, idQuery)) {
        m_saveFailedInDatabase = true;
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

// ---- texts ----

QString RecordEditor::loadQuestionText() const
{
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

// ---- closing ----

void RecordEditor::closeEvent(QCloseEvent* event)
{
    // A load waiting for its question keeps the window.
    if (m_busy) {
        event->ignore();
        return;
    }
    if (m_modified && Prompt::question(closeQuestionText(), this, ApplicationTitle())) {
        if (!ValidateAndSave()) {
            ShowInfoMessage(closeSaveFailedText());
            event->ignore();
            return;
        }
    }
    event->accept();
}

// ---- controls ----

void RecordEditor::watchEdit(QLineEdit* edit)
{
    connect(edit, &QLineEdit::textEdited, this, [this] { m_modified = true; });
}

void RecordEditor::watchMemo(QPlainTextEdit* memo)
{
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_modified = true;
    });
}

void RecordEditor::addDataControl(QWidget* control, QLabel* label)
{
    m_dataControls.append({control, label});
}

void RecordEditor::EnableEditing(bool enabled)
{
    for (const auto& [control, label] : std::as_const(m_dataControls)) {
        control->setEnabled(enabled);
        if (label)
            label->setEnabled(enabled);
    }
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
    combo->addItem(NewEntry, NoneId);
    combo->setCurrentIndex(0);
}

void RecordEditor::refillKeywordCombos()
{
    for (const KeywordCombo& entry : std::as_const(m_keywordCombos))
        refillKeywordCombo(entry.combo);
}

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
    combo->clear();
    if (key > 0 && key != NoneId)
        combo->addItem(name, key);
    combo->addItem(QStringLiteral("-- 选择 --"), NoneId);
    combo->setCurrentIndex(0);
}

void RecordEditor::showStoredReference(QComboBox* combo, const QString& stored, const QString& label,
                                       QString (TdmeDatabase::*name)(int))
{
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
    QWidget* window = WindowRegistry::create(form, this);
    auto* picker = qobject_cast<QDialog*>(window);
    if (!picker) {
        delete window;
        return false;
    }
    const bool picked = picker->exec() == QDialog::Accepted;
    auto* chosen = windowAs<IRecordPicker>(picker);
    *key = chosen ? chosen->selectedId() : -1;
    *name = chosen ? chosen->selectedName() : QString();
    delete picker;
    return picked && *key >= 0 && *key != NoneId;
}

bool RecordEditor::presetRecordEntry(QComboBox* combo, int key, QString (TdmeDatabase::*name)(int))
{
    const bool known = key >= 0 && key != NoneId && dmeDatabase;
    setRecordEntry(combo, known ? key : NoneId, known ? (dmeDatabase->*name)(key) : QString());
    return known;
}

bool RecordEditor::recordComboChosen(QComboBox* combo, int index, const QString& form, int* key)
{
    if (combo->itemData(index).toInt() != NoneId)
        return false;
    QString name;
    if (!pickRecord(form, key, &name)) {
        combo->setCurrentIndex(0);
        return false;
    }
    setRecordEntry(combo, *key, name);
    return true;
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* recordCombo = qobject_cast<QComboBox*>(watched);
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
