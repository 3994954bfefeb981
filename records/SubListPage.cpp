/*
 * Builds a record editor's sub-list page: a button bar over a TListView, with the fill function,
 * button rules and double-click handler registered by the editor after construction. Every
 * selection change, reload, clear, delete and change of the editing state ends in updateButtons.
 * It recomputes each button from the editing flag, the view-only state, the registered forms and
 * the selected count. Static helpers fill lists by ID, delete rows, and open editors or shared
 * dialogs with their OnSaved pointed at a refresh target.
 */
#include "SubListPage.h"

#include <QSet>

#include "AppInfo.h"
#include "Common.h"
#include "Prompt.h"
#include "ViewOnlyData.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

SubListPage::SubListPage(QWidget* page, const QString& listName, bool multiSelect)
    : QObject(page)
{
    setObjectName(listName + QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_bar = new QHBoxLayout;
    m_bar->setSpacing(2);
    // The stretch sits at the end of the bar and addButton inserts before it, so buttons stay
    // packed to the left in the order they were added.
    m_bar->addStretch(1);
    layout->addLayout(m_bar);
    list = new TListView(page);
    list->setObjectName(listName);
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    layout->addWidget(list, 1);
    connect(list, &TListView::itemSelectionChanged, this, &SubListPage::updateButtons);
    connect(list, &TListView::itemDoubleClicked, this, [this](int row) {
        // The row is checked against the item count before itemId is read. A double-click that
        // writes is ignored while editing is off or the data is view-only.
        if (m_doubleClick && m_enabled && row >= 0 && row < list->itemCount()
            && (m_doubleClickEffect == Effect::Shows || !ViewOnlyData::Active()))
            m_doubleClick(list->itemId(row));
    });
}

QToolButton* SubListPage::addButton(const QString& objectName, const QString& caption, Rule rule,
                                    std::function<void()> run, const QStringList& neededForms, Effect effect)
{
    auto* button = new QToolButton(list->parentWidget());
    button->setObjectName(objectName);
    button->setText(caption);
    button->setAutoRaise(true);
    m_bar->insertWidget(m_bar->count() - 1, button); // before the stretch
    connect(button, &QToolButton::clicked, this, [this, button, run = std::move(run)] {
        // A click that arrives after the state changed (keyboard, a test) obeys the state too.
        if (button->isEnabled())
            run();
    });
    m_buttons.append({button, rule, neededForms, effect});
    // Sets the new button's state at once instead of waiting for the next selection change.
    updateButtons();
    return button;
}

bool SubListPage::reload()
{
    list->clear();
    // Without a fill the list just stays empty and reload reports success.
    const bool ok = m_fill ? m_fill(list) : true;
    list->clearItemSelection();
    updateButtons();
    return ok;
}

void SubListPage::clear()
{
    list->clear();
    updateButtons();
}

void SubListPage::updateButtons()
{
    const int selected = list->selectedCount();
    const bool viewOnly = ViewOnlyData::Active();
    for (const Button& b : std::as_const(m_buttons)) {
        // Example: a One button with two rows selected ends off, an AtLeastOne button with none
        // selected ends off, and an Always button ignores the count. An empty neededForms list
        // adds no condition.
        bool on = m_enabled && (b.effect == Effect::Shows || !viewOnly);
        for (const QString& form : b.neededForms)
            on = on && WindowRegistry::isRegistered(form);
        if (b.rule == One)
            on = on && selected == 1;
        else if (b.rule == AtLeastOne)
            on = on && selected >= 1;
        b.button->setEnabled(on);
    }
    if (m_afterUpdate)
        m_afterUpdate();
}

void SubListPage::setEditingEnabled(bool enabled)
{
    m_enabled = enabled;
    list->setEnabled(enabled);
    updateButtons();
}

int SubListPage::singleSelectedId() const
{
    return list->selectedCount() == 1 ? list->itemId(list->selectedRow()) : -1;
}

bool SubListPage::deleteSelected(const QString& noun, const std::function<bool(const QList<int>&)>& remove,
                                 const QString& ownQuestion)
{
    const QList<int> ids = list->selectedIds();
    if (ids.isEmpty())
        return false;
    // A page's own question only gets the count; the shared one gets both the count and the noun,
    // e.g. 3 and 活动.
    const QString question = !ownQuestion.isEmpty() ? ownQuestion.arg(ids.size()) : QStringLiteral("正在删除当前选中的%1条%2信息，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n"
                                            "确实要删除这些选中的%2数据吗？")
                                 .arg(ids.size())
                                 .arg(noun);
    if (!Prompt::question(question, list->window(), ApplicationTitle()))
        return false;
    // On failure the database's last error, when there is one, is appended after a blank line, and
    // no row is removed.
    if (!remove(ids)) {
        const QString reason = dmeDatabase ? dmeDatabase->lastError() : QString();
        ShowInfoMessage(QStringLiteral("删除选中的%1数据时发生错误，数据没有被删除。").arg(noun)
                        + (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason));
        return false;
    }
    // Every row of a deleted key goes, not only the selected one: a relation list shows a pair in
    // both directions under the one key of the other record, and both rows are deleted.
    const QSet<int> gone(ids.begin(), ids.end());
    QList<int> rows;
    for (int row = 0; row < list->itemCount(); ++row)
        if (gone.contains(list->itemId(row)))
            rows.append(row);
    list->removeItems(rows);
    updateButtons();
    return true;
}

bool SubListPage::fillByIds(TListView* list, const SqlCondition& idQuery, const QString& detailQuery,
                            const TDataTypes& kinds, bool actionList)
{
    QStringList ids;
    if (!dmeDatabase || !dmeDatabase->LoadFirstColumn(ids, idQuery))
        return false;
    return LoadListViewByIds(list, ids, detailQuery, kinds, actionList);
}

bool SubListPage::deleteRows(const QString& table, const QList<int>& ids)
{
    // An empty list succeeds without a statement; ids 3 and 7 on Action_1 give DELETE FROM
    // Action_1 WHERE ID IN(3, 7).
    if (ids.isEmpty())
        return true;
    // The keys come from the list, whole numbers written by the program.
    QStringList keys;
    for (int id : ids)
        keys << QString::number(id);
    return dmeDatabase
        && dmeDatabase->ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE ID IN(%2)").arg(table, keys.join(QStringLiteral(", "))));
}

QWidget* SubListPage::openChildEditor(const QString& editorForm, int id, QObject* notify,
                                      const std::function<void(QWidget*)>& prepare)
{
    QWidget* editor = WindowRegistry::findOpen(editorForm);
    if (editor && editor->isHidden())
        editor = nullptr; // closed, waiting to be freed
    // An editor that is already open loads the record before it is brought up. A new one is opened
    // first and loaded afterwards, and null is returned when it cannot be opened.
    if (editor) {
        if (auto* record = windowAs<IRecordWindow>(editor))
            record->LoadRecord(id);
        WindowRegistry::openChild(editorForm);
    } else {
        editor = WindowRegistry::openChild(editorForm);
        if (!editor)
            return nullptr;
        if (auto* record = windowAs<IRecordWindow>(editor))
            record->LoadRecord(id);
    }
    if (prepare)
        prepare(editor);
    // A null notify skips this, so the editor keeps whatever OnSaved it had.
    if (auto* saved = notify ? windowAs<ISavedNotify>(editor) : nullptr)
        saved->SetOnSaved(refreshOf(notify));
    return editor;
}

void SubListPage::preset(QWidget* editor, void (IRecordPreset::*presetOwner)(int), int key)
{
    // An editor that does not take presets is left as it is.
    if (auto* presets = windowAs<IRecordPreset>(editor))
        (presets->*presetOwner)(key);
}

int SubListPage::execWithOnSaved(QWidget* dialog, QObject* refresh)
{
    auto* modal = qobject_cast<QDialog*>(dialog);
    // Anything that is not a QDialog answers Rejected without being shown.
    if (!modal)
        return QDialog::Rejected;
    auto* notify = windowAs<ISavedNotify>(modal);
    if (notify)
        notify->SetOnSaved(refreshOf(refresh));
    const int result = modal->exec();
    // Clearing after exec keeps later saves of the shared dialog, made for another opener, from
    // refreshing this one.
    if (notify)
        notify->SetOnSaved({});
    return result;
}

void SubListPage::reloadAll(const QList<SubListPage*>& pages, bool storedRecord)
{
    for (SubListPage* page : pages) {
        if (storedRecord)
            page->reload();
        else
            page->clear();
    }
}

void SubListPage::enableAll(const QList<SubListPage*>& pages, bool enabled)
{
    for (SubListPage* page : pages) {
        // The selection is dropped first, so the button update inside setEditingEnabled already
        // sees no selection.
        page->list->clearItemSelection();
        page->setEditingEnabled(enabled);
    }
}
