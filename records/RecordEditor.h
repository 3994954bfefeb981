#pragma once

#include "SqlCondition.h"
#include "WindowInterfaces.h"

#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>

class ChildActivation;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
enum class TKeywordTable;
class QToolButton;
class TListView;
class TdmeDatabase;

// The record editor of the customers, contact persons, projects and contracts: one instance per
// kind of record (an MDI child of the main window) that every opener points at another record.
//
// How it works:
// - LoadRecord(id) shows a record (-1: a new one). With unsaved changes it first asks whether to
//   save them; a failed save keeps the record and its changes on screen.
// - Only the user's own edits set Modified: line edits through textEdited, memos through their
//   text changes outside a load, keyword combos through activated, check boxes through clicked.
// - Keyword combos end in "-- 新建 --": choosing it asks for a new keyword and creates it on the spot
//   (or selects an entry of that name). Backspace does nothing in them; Delete clears the choice
//   and marks the record modified, and saving then asks for a choice.
// - ValidateAndSave() checks the input (validateRecord), builds the record value list
//   (recordValues) and writes it through the table's save routine of TdmeDatabase (saveRecord); on
//   success the key is kept (a new record gets its key), Modified clears and OnSaved is emitted.
// - The window asks about unsaved changes when it is closed and when it is really activated again
//   (ChildActivation); the activation reloads a saved record shown, the one just saved when the
//   answer was Yes. A record never saved is left as it is: nothing stored could be read for it.
//   A load never runs inside another (the question's own dialog cannot start a second).
// - SpeedButton1 / SpeedButton2 step to the previous / next row of the owner list window's list;
//   each load selects the record there and enables them as far as there are rows before / after.
// - A record marked invalid is shown read-only (EnableEditing(false)).
//
// Extension points for an editor built on it (TfrmCustomerProperty is the worked example):
// - the constructor's Setup: form name, the record's noun for the questions ("客户"), the owner
//   list window's form class and list name (for previous/next);
// - a public Load<Kind>(int) that calls LoadRecord (openers call LoadRecord through
//   IRecordWindow), and <Kind>Id() reading recordId();
// - the overrides: nameAsTyped(); clearFields() (refill the keyword combos with
//   refillKeywordCombos(), empty the fields, caption of a new record); showRecord(id) (read and
//   show an existing record, caption of an existing one); afterLoad() (sub-lists, page 0);
//   validateRecord() (messages shown here; anotherRecordMatches helps with duplicates);
//   recordValues(); saveRecord() (the TdmeDatabase save routine); isRecordInvalid() and
//   EnableEditing() (call the base, which switches every data control given to addDataControl);
// - the question and message texts are built from the noun; override them where a kind words them
//   otherwise (autoSaveFailedText for the sub-lists' silent save);
// - helpers: watchEdit / watchMemo, addKeywordCombo + selectStoredKey, setRelatedPages (RefreshData
//   keeps the active page), SaveBeforeAdding (the sub-lists' silent save before an add),
//   ownerList().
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
    };
    RecordEditor(const Setup& setup, QWidget* parent);

    virtual QString nameAsTyped() const = 0;
    virtual void clearFields() = 0;
    virtual void showRecord(int id) = 0;
    virtual void afterLoad() {}
    virtual bool validateRecord() = 0;
    virtual QStringList recordValues() const = 0;
    virtual bool saveRecord(int& key, QStringList& values) = 0;
    virtual bool isRecordInvalid() const { return false; }
    virtual void EnableEditing(bool enabled);

    virtual QString loadQuestionText() const;
    virtual QString loadSaveFailedText() const;
    virtual QString closeQuestionText() const;
    virtual QString closeSaveFailedText() const;
    virtual QString autoSaveFailedText() const { return closeSaveFailedText(); }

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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

    Setup m_setup;
    int m_recordId = 0;
    bool m_modified = false;
    bool m_loading = false; // fields are being filled by a load
    bool m_busy = false;    // a load runs (its question may be open)
    bool m_saveFailedInDatabase = false;
    QList<KeywordCombo> m_keywordCombos;
    QList<QComboBox*> m_recordCombos;
    QList<QPair<QWidget*, QLabel*>> m_dataControls;
    QTabWidget* m_relatedPages = nullptr;
    QMetaObject::Connection m_onSavedConnection;
    ChildActivation* m_activation;
};
