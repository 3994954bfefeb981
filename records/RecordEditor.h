#pragma once

#include "SqlCondition.h"
#include "WindowInterfaces.h"

#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class ChildActivation;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
enum class TKeywordTable;
class QToolButton;
class SubListPage;
class TListView;
class TdmeDatabase;

// The record editor of the customers, contact persons, projects and contracts: one instance per
// kind of record (an MDI child of the main window) that every opener points at another record.
//
// How it works:
// - LoadRecord(id) shows a record (-1: a new one). With unsaved changes it first asks whether to
//   save them; a failed save keeps the record and its changes on screen.
// - Only the user's own edits set Modified: line edits and memos through every change of their
//   text outside a load (typing, and text set through the accessibility interface alike; an
//   amount field showing its zero in place of an emptied text is no change), keyword combos
//   through activated, check boxes through clicked.
// - Keyword combos end in "-- 新建 --": choosing it asks for a new keyword and creates it on the spot
//   (or selects an entry of that name). Backspace does nothing in them; Delete clears the choice
//   and marks the record modified, and saving then asks for a choice.
// - ValidateAndSave() checks the input (validateRecord), builds the record value list
//   (recordValues) and writes it through the table's save routine of TdmeDatabase (saveRecord); on
//   success the key is kept (a new record gets its key), Modified clears and OnSaved is emitted.
//   A save the database refuses is told by the caller's message (the load's, the close's, 保存's,
//   the sub-lists' silent save) with the database's reason after it; the reason is logged too.
// - The window asks about unsaved changes when it is closed and when it is really activated again
//   (ChildActivation); the activation reloads a saved record shown, the one just saved when the
//   answer was Yes. A record never saved is left as it is: nothing stored could be read for it.
//   A load never runs inside another (the question's own dialog cannot start a second).
// - SpeedButton1 / SpeedButton2 step to the previous / next row of the owner list window's list;
//   each load selects the record there and enables them as far as there are rows before / after.
// - A record marked invalid is shown read-only (EnableEditing(false)). So is every record while the
//   data in use may only be viewed (a LAN client's, ViewOnlyData.h): its invalid box too, and its
//   sub-lists keep only the commands that show a record.
//
// The record's fields are declared once, in the constructor, after their controls are made: each
// names its column, its control and its kind (textField, memoField, amountField, keywordField with
// its keyword table, referenceField, choiceField, flagField, invalidFlag; nameField is the text
// field that names the record; ownField one shown and stored its own way). From the declarations,
// in their order, the base
// - marks the record modified on the user's own edits of each kind (see above);
// - empties the fields for a new record (clearFields) and shows a stored record's values,
//   reporting a stored key that is no number (showRecord reads Setup::recordSql);
// - validates: the name must not be empty, required choices must be made ("必须为…指定“…”"),
//   amounts must read as amounts the money columns hold, every keyword combo needs a choice;
// - writes each field's value under its column (recordValues) and saves through Setup::save.
// An editor overrides these only for checks of its own (validateRecord), calling the base's parts.
//
// Extension points for an editor built on it (TfrmCustomerProperty is the worked example):
// - the constructor's Setup: form name, the record's noun for the questions ("客户"), the owner
//   list window's form class and list name (for previous/next), what the name field is called
//   ("名称"), the statement that reads one record, the TdmeDatabase save routine;
// - a public Load<Kind>(int) that calls LoadRecord (openers call LoadRecord through
//   IRecordWindow), and <Kind>Id() reading recordId();
// - the field declarations, and the lower pages (makeRelatedPages, setSubLists): every load
//   refills the sub-lists (a record never saved empties them) and shows the first page;
//   EnableEditing switches them with the fields;
// - the overrides: afterLoad(); validateRecord() (nameGiven, nameUnique, fieldsValid and
//   keywordCombosChosen are its parts; messages shown here); saveRecord() (another way to store);
//   EnableEditing() (calling the base);
// - the question and message texts are built from the noun; override them where a kind words them
//   otherwise (autoSaveFailedText for the sub-lists' silent save);
// - helpers: newEdit / newCombo / newMemo / placeField / layOutEditor for the controls,
//   addKeywordCombo + selectStoredKey for a keyword combo that is no field of its own,
//   SaveBeforeAdding (the sub-lists' silent save before an add), ownerList().
class RecordEditor : public QWidget, public IRecordWindow, public IChildCommands, public ISavedNotify {
    Q_OBJECT
public:
    int recordId() const { return m_recordId; } // -1 new, 0 before the first load
    bool isModified() const { return m_modified; }

    // Shows the record (-1 new); false when the user's save failed or another load is running.
    bool LoadRecord(int id) override;
    // The main window's 刷新(&R) and every real activation: the record shown, read again.
    void RefreshData() override;
    // The main window's 保存(&S): validates and saves, then selects the record in the owner list.
    void SaveData() override;
    // Points OnSaved at the opener's refresh, instead of the previous opener's.
    void SetOnSaved(std::function<void()> onSaved) override;
    // True when the record was written.
    bool ValidateAndSave();
    // False when the last failed ValidateAndSave failed in the database rather than on the input.
    bool lastSaveFailedInDatabase() const { return m_saveFailedInDatabase; }

    QToolButton* SpeedButton1; // previous record of the owner list
    QToolButton* SpeedButton2; // next record

signals:
    // After every successful save.
    void OnSaved();

protected:
    struct Setup {
        QString formName;   // "frmCustomerProperty"
        QString noun;       // "客户"
        QString listForm;   // "TfrmCustomer"
        QString listName;   // "lvwCustomer"
        QString nameWhat;   // "名称": what the name field is called after the noun
        QString recordSql;  // reads one record, its key bound as :ID
        bool (TdmeDatabase::*save)(int& key, QStringList& values) = nullptr;
    };
    RecordEditor(const Setup& setup, QWidget* parent);

    // The name field's text as the user typed it.
    virtual QString nameAsTyped() const;
    // Empties every field (keyword combos refilled) and captions a new record.
    virtual void clearFields();
    // Reads the record (Setup::recordSql) and shows its fields.
    virtual void showRecord(int id);
    virtual void afterLoad() {}
    // The name given, required choices made, amounts readable, every keyword combo chosen.
    virtual bool validateRecord();
    virtual QStringList recordValues() const;
    virtual bool saveRecord(int& key, QStringList& values);
    // The invalid flag is checked.
    virtual bool isRecordInvalid() const;
    virtual void EnableEditing(bool enabled);

    virtual QString loadQuestionText() const;
    virtual QString loadSaveFailedText() const;
    virtual QString closeQuestionText() const;
    virtual QString closeSaveFailedText() const;
    virtual QString autoSaveFailedText() const { return closeSaveFailedText(); }

    // ---- the fields ----
    enum class Need { Optional, Required };
    // A keyword table a combo is filled from; a new entry is created in it by name. afterChoice
    // runs after every choice of the user.
    struct KeywordSource {
        TKeywordTable table;
        QString tableName; // "CustomerType"
        QString label;     // for the new entry and the missing choice: "客户分类"
        std::function<void()> afterChoice = {};
    };
    // The text field that names the record ("Name", "Subject").
    void nameField(const char* column, QLineEdit* edit);
    // Trimmed text; an empty one is stored as no value.
    void textField(const char* column, QLineEdit* edit);
    void memoField(const char* column, QPlainTextEdit* memo);
    // An amount (AmountField): an empty stored value shows emptyShown, a new record "0.00"; a save
    // refuses what no money column holds, naming label.
    void amountField(const char* column, QLineEdit* edit, const QString& label, const QString& emptyShown);
    // The key of a keyword row; label names the field in a load message.
    void keywordField(const char* column, QComboBox* combo, const QString& label, KeywordSource source,
                      Need need = Need::Optional);
    // A record picker and what a record picked (or preset) brings along, such as the combos of
    // the records that belong to it.
    struct Picker {
        QString form;
        std::function<void(int key)> picked;
    };
    // The key of another record, chosen through picker in a record combo (addRecordCombo); name
    // reads its name. Without a picker the editor handles the choice itself.
    void referenceField(const char* column, QComboBox* combo, const QString& label, QString (TdmeDatabase::*name)(int),
                        Need need = Need::Optional, Picker picker = {});
    // An opener's preset of a reference field: the record of that key, and what it brings along.
    void presetReference(QComboBox* combo, int key);
    // The index of the entry chosen in a fixed list; an empty value is the first entry.
    void choiceField(const char* column, QComboBox* combo, const QString& label);
    // A yes/no column: stored "1" or "0".
    void flagField(const char* column, QCheckBox* box);
    // The status column: "无效" while checked, else "有效"; a checked record is shown read-only.
    void invalidFlag(const char* column, QCheckBox* box);
    // A field no kind above describes: clear empties it for a new record, show takes the stored
    // value (trimmed), store answers the value to write or, empty, writes none.
    struct OwnWay {
        std::function<void()> clear;
        std::function<void(const QString& stored)> show;
        std::function<std::optional<QString>()> store;
    };
    void ownField(const char* column, OwnWay way);
    // The key of the entry chosen, NoneId without a choice.
    static int keyChosen(const QComboBox* combo);
    // The validation of the declarations without the keyword combos: required choices, amounts.
    bool fieldsValid();
    // The name field is not empty; otherwise says so and answers false.
    bool nameGiven();
    // No other record matches the statement (selecting IDs, see anotherRecordMatches); otherwise
    // says "正在新建的<noun>“<name>”<clash>已经存在…" (or 正在保存的) and answers false, as it does
    // when the statement cannot run.
    bool nameUnique(const SqlCondition& sameName, const QString& clash);
    // The lower pages' sub-lists: each load refills them all and shows the first page; EnableEditing
    // switches them, except those kept usable on an invalid record.
    void setSubLists(const QList<SubListPage*>& pages, const QList<SubListPage*>& keptUsable = {});

    // ---- making the controls ----
    QGroupBox* newGroup(const QString& caption, const char* name);
    QLineEdit* newEdit(QWidget* parent, const char* name);
    QComboBox* newCombo(QWidget* parent, const char* name, int minimumWidth = 120);
    QPlainTextEdit* newMemo(QWidget* parent, const char* name);
    // A labelled control in a grid row; the label names it for the user (a memo's beside its first
    // line). What follows EnableEditing is told by how.
    struct Placing {
        int column = 0;
        int span = 1;
        const char* labelName = nullptr;
        bool data = true;           // the control follows EnableEditing
        bool labelFollows = true;   // its label with it
    };
    QLabel* placeField(QGridLayout* grid, int row, const QString& caption, QWidget* control, const Placing& how);
    // The editor's layout: the group boxes side by side with the previous/next buttons, the lower
    // pages below.
    void layOutEditor(std::initializer_list<QGroupBox*> boxes, QTabWidget* pages);

    // ---- helpers ----
    void setModified(bool modified = true) { m_modified = modified; }
    bool isLoading() const { return m_loading; }
    void watchEdit(QLineEdit* edit);
    void watchMemo(QPlainTextEdit* memo);
    // A control that EnableEditing switches, with its label.
    void addDataControl(QWidget* control, QLabel* label = nullptr);

    // A keyword combo: fill appends the keyword rows (text = name, data = key); the base appends
    // "-- 新建 --" (NoneId). Choosing that entry asks for a new "label" value and creates it with
    // create (answering its key, < 0 on failure). afterChoice runs after every choice of the user.
    void addKeywordCombo(QComboBox* combo, const QString& label, std::function<void(QComboBox*)> fill,
                         std::function<int(const QString&)> create, std::function<void()> afterChoice = {});
    // The same on one keyword table: filled from it, and a new entry created in it by name.
    void addKeywordCombo(QComboBox* combo, const QString& label, TKeywordTable table, const QString& tableName,
                         std::function<void()> afterChoice = {});
    void refillKeywordCombo(QComboBox* combo);
    void refillKeywordCombos();
    // Selects the entry whose key is the stored value. An empty value or a key that no entry holds
    // leaves the combo without a choice; a value that is no whole number is reported as well.
    void selectStoredKey(QComboBox* combo, const QString& stored, const QString& label);
    // Every keyword combo has a choice; otherwise says which one lacks it and answers false.
    bool keywordCombosChosen();

    // A record combo (the customer, contact person or project a record belongs to): it holds the
    // record chosen and "-- 选择 --", choosing which opens a picker. Backspace does nothing in it;
    // Delete leaves it on "-- 选择 --" without a picker and without marking the record modified.
    void addRecordCombo(QComboBox* combo);
    // The combo holds the record (when key > 0 and not NoneId) and "-- 选择 --"; item 0 chosen.
    static void setRecordEntry(QComboBox* combo, int key, const QString& name);
    // Shows a stored reference in a record combo; a value that is no whole number is reported.
    void showStoredReference(QComboBox* combo, const QString& stored, const QString& label,
                             QString (TdmeDatabase::*name)(int));
    // Opens the picker (form) modally: the picked key and name, or false (also when the picker is
    // not part of the build).
    bool pickRecord(const QString& form, int* key, QString* name);
    // An opener's preset: the record of that key (its name read by name) in the combo, or
    // "-- 选择 --" alone for none; true for a record.
    bool presetRecordEntry(QComboBox* combo, int key, QString (TdmeDatabase::*name)(int));
    // The user chose entry index of a record combo: "-- 选择 --" opens the picker (form), whose pick
    // becomes the combo's record (true, its key in *key); a cancel goes back to the record before.
    bool recordComboChosen(QComboBox* combo, int index, const QString& form, int* key);

    // Whether the statement (selecting IDs) finds a record other than the one edited: for a new
    // record any row. *failed turns true (and the answer false) when the statement cannot run.
    bool anotherRecordMatches(const SqlCondition& idQuery, bool* failed);
    // The sub-lists' silent save before an add: with changes, save (a failure shows
    // autoSaveFailedText and answers false); then true only for a record that has a key.
    bool SaveBeforeAdding();
    void setRelatedPages(QTabWidget* pages) { m_relatedPages = pages; }
    // The lower pages "pclRelated": one empty page per (object name, caption), in order; they
    // become the related pages.
    QTabWidget* makeRelatedPages(std::initializer_list<std::pair<const char*, const char*>> pages);
    // The list of the owner list window while it is open, else nullptr.
    TListView* ownerList() const;

    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        enum Kind { Name, Text, Memo, Amount, Keyword, Reference, Choice, Flag, InvalidFlag, Own };
        const char* column;
        Kind kind;
        QWidget* control;
        QString label = {};
        QString emptyShown = {};
        QString (TdmeDatabase::*name)(int) = nullptr;
        Need need = Need::Optional;
        std::function<void(int key)> picked = {};
        OwnWay own = {};
    };
    void addField(Field field) { m_fields.append(std::move(field)); }
    void watchFlag(QCheckBox* box);
    const Field* fieldOf(Field::Kind kind) const;

    struct KeywordCombo {
        QComboBox* combo;
        QString label;
        std::function<void(QComboBox*)> fill;
        std::function<int(const QString&)> create;
        std::function<void()> afterChoice;
    };
    bool loadRecord(int id, bool reloadShown);
    void keywordChosen(KeywordCombo& entry, int index);
    void stepInOwnerList(int step);
    KeywordCombo* keywordEntry(QComboBox* combo);
    // The save failed in the database: its reason is kept for the message.
    void databaseFailed();
    // A failed save's message: text, and the database's reason when the database refused it.
    void showSaveFailed(const QString& text);

    Setup m_setup;
    int m_recordId = 0;
    bool m_modified = false;
    bool m_loading = false; // fields are being filled by a load
    bool m_busy = false;    // a load runs (its question may be open)
    bool m_saveFailedInDatabase = false;
    QString m_saveFailure; // the database's reason of the last failed save
    QList<Field> m_fields;
    QList<SubListPage*> m_subLists;
    QList<SubListPage*> m_keptUsable;
    QList<KeywordCombo> m_keywordCombos;
    QList<QComboBox*> m_recordCombos;
    QList<QPair<QWidget*, QLabel*>> m_dataControls;
    QTabWidget* m_relatedPages = nullptr;
    QMetaObject::Connection m_onSavedConnection;
    ChildActivation* m_activation;
};
