#pragma once

#include "ListViewCommon.h"
#include "SqlCondition.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QToolButton;
class IRecordPreset;
class QWidget;

// One sub-list page of a record editor (the customer, contact, project and contract editors' lower
// half): a small row of command buttons above a read-only list of the records that belong to the
// one edited. The page widget is the editor's tab page (tshActionPlan ...); the page builds into it.
//
//     auto* plan = new SubListPage(tshActionPlan, "lvwActionPlan", true);
//     plan->list->addColumn("日期", 80); ...
//     plan->setFill([this](TListView* l) {             // what a load shows
//         return SubListPage::fillByIds(l, "SELECT ID FROM Action_1 WHERE ...", "SELECT ... WHERE X.ID=:ID", kinds, true);
//     });
//     plan->addButton("tbnNewActionPlan", "新建", SubListPage::Always, [this] { ... }, {"TfrmActionProperty"});
//     plan->addButton("tbnDeleteActionPlan", "删除", SubListPage::AtLeastOne, [plan] {
//         plan->deleteSelected("活动", [](const QList<int>& ids) { return SubListPage::deleteRows("Action_1", ids); });
//     });
//     plan->setDoubleClick([this](int id) { ... });
//
// - reload() empties the list, fills it and resets the buttons as for no selection; the editor calls
//   it for every page after each load (clear() for a new record). Nothing else reloads a page:
//   deletes and sorting act on the items shown.
// - Button rules follow the selected count on every selection change: Always, One (exactly one),
//   AtLeastOne. A button whose neededForms are not all registered in the window registry stays
//   disabled (a window another subsystem has not built yet). afterUpdate runs after each update
//   (a check button showing the selected row's state).
// - setEditingEnabled(false) (a record marked invalid) disables the list and every button.
// - While the data in use may only be viewed (ViewOnlyData.h), a button or double-click that writes
//   is off; one declared Effect::Shows (it opens a window that shows the record and obeys the
//   same state itself) stays as the selection has it.
// - deleteSelected asks the shared delete question with the selected count and noun; on Yes it
//   runs the delete; when that succeeds the selected rows go (last first), when it fails the
//   failure is reported and the list stays as it was.
// - fillByIds reads the owner's IDs with one statement and then each row with a detail statement
//   (":ID"); detail statements join keyword tables with LEFT JOIN, so a row whose keyword row is
//   gone still shows (with empty cells) and can be deleted. deleteRows deletes by an IN list.
// - openChildEditor opens a registered editor child window (one instance), loads a record into it
//   (IRecordWindow) and points its OnSaved at the editor that owns this page (ISavedNotify).
class SubListPage : public QObject {
    Q_OBJECT
public:
    enum Rule { Always, One, AtLeastOne };
    // What a command does to the data: writes them (adds, deletes, opens a dialog that changes a
    // row), or only shows a record.
    enum class Effect { Writes, Shows };

    SubListPage(QWidget* page, const QString& listName, bool multiSelect);

    TListView* list;

    QToolButton* addButton(const QString& objectName, const QString& caption, Rule rule, std::function<void()> run,
                           const QStringList& neededForms = {}, Effect effect = Effect::Writes);
    void setFill(std::function<bool(TListView*)> fill) { m_fill = std::move(fill); }
    // Runs with the selected row's key on a double-click.
    void setDoubleClick(std::function<void(int id)> run, Effect effect = Effect::Writes)
    {
        m_doubleClick = std::move(run);
        m_doubleClickEffect = effect;
    }
    void setAfterUpdate(std::function<void()> afterUpdate) { m_afterUpdate = std::move(afterUpdate); }

    bool reload();
    void clear();
    void updateButtons();
    void setEditingEnabled(bool enabled);
    bool editingEnabled() const { return m_enabled; }
    // The key of the one selected row, -1 unless exactly one row is selected.
    int singleSelectedId() const;

    // question: the page's own wording with "%1" for the count; empty: the shared delete question.
    bool deleteSelected(const QString& noun, const std::function<bool(const QList<int>&)>& remove,
                        const QString& question = {});

    static bool fillByIds(TListView* list, const SqlCondition& idQuery, const QString& detailQuery,
                          const TDataTypes& kinds, bool actionList);
    static bool deleteRows(const QString& table, const QList<int>& ids);
    // notify: the window refreshed (IChildCommands) by each save of the editor; null leaves the
    // editor's OnSaved as it was. prepare runs after the load (presets).
    static QWidget* openChildEditor(const QString& editorForm, int id, QObject* notify,
                                    const std::function<void(QWidget*)>& prepare = {});
    // Presets an owner of the new record an editor shows, when the editor takes presets:
    // preset(editor, &IRecordPreset::PresetCustomer, key).
    static void preset(QWidget* editor, void (IRecordPreset::*presetOwner)(int), int key);
    // Shows a shared dialog modally; while it is open each of its saves (ISavedNotify) refreshes
    // refresh (no refresh: nothing); afterwards its OnSaved is cleared. Answers the dialog's result.
    static int execWithOnSaved(QWidget* dialog, QObject* refresh);
    // An editor's pages after it loaded a record: filled for a stored record, empty for a new one.
    static void reloadAll(const QList<SubListPage*>& pages, bool storedRecord);
    // An editor's pages follow its editing state; selections are dropped either way.
    static void enableAll(const QList<SubListPage*>& pages, bool enabled);

private:
    struct Button {
        QToolButton* button;
        Rule rule;
        QStringList neededForms;
        Effect effect;
    };
    QHBoxLayout* m_bar;
    QList<Button> m_buttons;
    std::function<bool(TListView*)> m_fill;
    std::function<void(int)> m_doubleClick;
    Effect m_doubleClickEffect = Effect::Writes;
    std::function<void()> m_afterUpdate;
    bool m_enabled = true;
};
