/*
 * Builds the sub-list pages that the customer and contact person editors share and wires their
 * commands to shared dialogs. Each Make function creates a SubListPage, adds its columns and gives
 * it a fill callback that asks owner.ownerId() at fill time, so a record first saved after the
 * page was built is still found. Add commands call owner.saveFirst() and stop when it returns
 * false. Most dialogs run through SubListPage::execWithOnSaved with owner.editor; the action
 * history passes none. RelatedPageOwner is captured by value into every lambda, carrying its
 * std::function members along.
 */
#include "RelatedRecordPages.h"

#include "ActionCommands.h"
#include "ActionStateImages.h"
#include "AttachmentProperty.h"
#include "Attachments.h"
#include "FormNames.h"
#include "ListViewCommon.h"
#include "RelationDef.h"
#include "Relations.h"
#include "SharedDialogs.h"
#include "SubListPage.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QPointer>
#include <QStringList>
#include <QToolButton>

#include <memory>

namespace {

// Keyword tables are joined outer: a row whose keyword is gone stays visible and deletable.
const QString ActionDetail = QStringLiteral(
    "SELECT Action_1.DoDate, Action_1.Subject, Action_1.Customer AS Customer, Action_1.CorrMan AS CorrMan, "
    "ActionImportance.Name, %1, Action_1.Finished AS Finished_10, Action_1.DoDate AS DoDate_10, "
    "Action_1.DoTime AS DoTime_10, Action_1.WarningSpace AS WarningSpace_10 FROM Action_1 LEFT JOIN ActionImportance "
    "ON ActionImportance.ID=Action_1.Importance WHERE Action_1.ID=:ID");

// The owner's actions in one finished state: the key is bound.
SqlCondition actionsOf(const QString& ownerColumn, int ownerId, const QString& finished)
{
    // The owner column and the finished test are spliced into the SQL text, so they must be fixed
    // expressions like those this file passes; only the key goes in bound, through the placeholder
    // text addInteger returns. For "CorrMan", key 42 and "Finished = 0" the text reads SELECT ID
    // FROM Action_1 WHERE (CorrMan=<placeholder>) AND (Finished = 0) AND (RedoMode=0), with 42
    // bound.
    SqlCondition query(QStringLiteral("SELECT ID FROM Action_1 WHERE (%1=").arg(ownerColumn));
    query.append(query.addInteger(ownerId) + QStringLiteral(") AND (%1) AND (RedoMode=0)").arg(finished));
    return query;
}

void refreshEditor(const RelatedPageOwner& owner)
{
    // Does nothing when the editor does not implement IChildCommands.
    if (auto* commands = windowAs<IChildCommands>(owner.editor))
        commands->RefreshData();
}

// The shared action editor on the action of that key (-1: a new one of the owner), modal; with
// refreshAfterSave each save reloads the owner's editor.
void openAction(int id, bool refreshAfterSave, void (IRecordPreset::*presetOwner)(int), const RelatedPageOwner& owner)
{
    QWidget* editor = SharedDialogs::Get(FormName::ActionProperty);
    // With no shared action editor available, the command quietly does nothing.
    if (!editor)
        return;
    // The record is loaded first and the owner preset afterwards, so the preset lands on the
    // freshly loaded new record.
    if (auto* record = windowAs<IRecordWindow>(editor))
        record->LoadRecord(id);
    if (id < 0)
        SubListPage::preset(editor, presetOwner, owner.ownerId());
    // Passing nullptr when refreshAfterSave is false leaves the owner editor unrefreshed after a
    // save.
    SubListPage::execWithOnSaved(editor, refreshAfterSave ? owner.editor : nullptr);
}

void openRelation(int relationKind, int otherId, const RelatedPageOwner& owner)
{
    auto* dialog = qobject_cast<TfrmRelationDef*>(SharedDialogs::Get(FormName::RelationDef));
    RelationRow row;
    // A missing dialog or a relation that ReadRelation cannot find ends the command without
    // showing anything.
    if (!dialog || !ReadRelation(relationKind, owner.ownerId(), otherId, &row))
        return;
    // The dialog reads these public fields in its show handler, so they must be set before it
    // runs.
    dialog->RelationKind = relationKind;
    dialog->Object1Id = row.id1;
    dialog->Object2Ids = QStringList{QString::number(row.id2)};
    dialog->RemarkText = row.remark;
    dialog->RelationId = row.relation;
    SubListPage::execWithOnSaved(dialog, owner.editor);
    // The shared dialog keeps its fields between uses, so the edited relation, object one and
    // remark are reset afterwards; RelationKind and Object2Ids are left for the next opener to
    // set.
    dialog->RelationId = -1;
    dialog->Object1Id = -1;
    dialog->RemarkText.clear();
}

void openAttachment(int ownerKind, int id, const RelatedPageOwner& owner)
{
    auto* dialog = qobject_cast<TfrmAttachmentProperty*>(SharedDialogs::Get(FormName::AttachmentProperty));
    if (!dialog)
        return;
    dialog->Related = ownerKind;
    dialog->RelatedId = owner.ownerId();
    dialog->LoadAttachment(id);
    SubListPage::execWithOnSaved(dialog, owner.editor);
}
} // namespace

ActionPages MakeActionPages(QWidget* planPage, QWidget* historyPage, const QString& ownerColumn,
                            void (IRecordPreset::*presetOwner)(int), const RelatedPageOwner& owner)
{
    using P = SubListPage;
    // These are the types of the first six selected columns, matching the six display columns;
    // ActionDetail returns four more aliased columns after them.
    const TDataTypes actionKinds{dtDate, dtString, dtString, dtString, dtString, dtString};
    const QList<QIcon> stateImages = ActionStateImages();
    // Both pages get the same five leading columns. Only the last caption differs: 备注 for plans
    // and 结果 for history, matching the Content and FinishedResult columns put into ActionDetail's
    // %1.
    auto addColumns = [&stateImages](P* page, const char* lastCaption) {
        for (const auto& [caption, width] : {std::pair{"日期", 100}, {"主题", 180}, {"客户", 150}, {"联系人", 80}, {"优先级", 60},
                                             {lastCaption, 250}})
            page->list->addColumn(QString::fromUtf8(caption), width);
        page->list->setStateImages(stateImages);
    };

    // 活动计划
    auto* plan = new P(planPage, QStringLiteral("lvwActionPlan"), true);
    addColumns(plan, "备注");
    // The owner key is asked for on each fill, so after the first silent save of a new record the
    // list loads that record's actions.
    plan->setFill([ownerColumn, owner, actionKinds](TListView* list) {
        return P::fillByIds(list, actionsOf(ownerColumn, owner.ownerId(), QStringLiteral("Finished = 0")),
                            ActionDetail.arg(QStringLiteral("Content")), actionKinds, true);
    });
    plan->addButton(QStringLiteral("tbnNewActionPlan"), QStringLiteral("新建"), P::Always, [presetOwner, owner] {
        // When saveFirst returns false, no editor opens.
        if (owner.saveFirst())
            openAction(-1, true, presetOwner, owner);
    }, {FormName::ActionProperty});
    plan->addButton(QStringLiteral("tbnDeleteActionPlan"), QStringLiteral("删除"), P::AtLeastOne, [plan] {
        plan->deleteSelected(QStringLiteral("活动"), [](const QList<int>& ids) { return P::deleteRows(QStringLiteral("Action_1"), ids); });
    });
    plan->addButton(QStringLiteral("tbnEditActionPlan"), QStringLiteral("编辑"), P::One, [plan, presetOwner, owner] {
        if (const int id = plan->singleSelectedId(); id >= 0)
            openAction(id, true, presetOwner, owner);
    }, {FormName::ActionProperty}, P::Effect::Shows);
    // The button, once made, for its own command: the click has toggled it already, so its state
    // now is the opposite of the one the user chose by.
    auto finishButton = std::make_shared<QPointer<QToolButton>>();
    QToolButton* finish = plan->addButton(QStringLiteral("tbnFinishActionPlan"), QStringLiteral("设为完成"), P::One,
                                          [plan, owner, finishButton] {
        if (plan->singleSelectedId() < 0 || !dmeDatabase || !*finishButton)
            return;
        using ActionCommands::FinishOutcome;
        const ActionCommands::FinishIntent intent = ActionCommands::IntentOfToggled((*finishButton)->isChecked());
        const FinishOutcome outcome = ActionCommands::ToggleFinished(plan->list, plan->list->selectedRow(), intent,
                                                                     ActionCommands::CancelledResult::ClearsResult);
        // Only a change of the finished state reloads the owner editor; any other outcome just
        // re-syncs the buttons.
        if (outcome == FinishOutcome::Changed || outcome == FinishOutcome::ChangedMeanwhile)
            refreshEditor(owner);
        else
            plan->updateButtons(); // the button shows the row's state again
    }, {FormName::ActionResult});
    finish->setCheckable(true);
    *finishButton = finish;
    // This runs after each button update, so the updateButtons call in the finish command is what
    // restores the check mark after an unchanged outcome.
    plan->setAfterUpdate([plan, finish] {
        // The check mark shows the action's state as its row does.
        finish->setChecked(plan->singleSelectedId() >= 0 && ActionRowFinished(plan->list, plan->list->selectedRow()));
    });
    plan->setDoubleClick([presetOwner, owner](int id) {
        // The double-click opens only when the action editor form is registered; otherwise it is
        // ignored.
        if (WindowRegistry::isRegistered(FormName::ActionProperty))
            openAction(id, true, presetOwner, owner);
    }, P::Effect::Shows);

    // 活动历史: a double-click shows the action; its saves reload nothing.
    auto* history = new P(historyPage, QStringLiteral("lvwActionHistory"), false);
    addColumns(history, "结果");
    history->setFill([ownerColumn, owner, actionKinds](TListView* list) {
        return P::fillByIds(list, actionsOf(ownerColumn, owner.ownerId(), QStringLiteral("Finished <> 0")),
                            ActionDetail.arg(QStringLiteral("FinishedResult")), actionKinds, true);
    });
    history->setDoubleClick([presetOwner, owner](int id) { openAction(id, false, presetOwner, owner); }, P::Effect::Shows);
    return {plan, history, finish};
}

void AddChildEditorCommands(SubListPage* page, const QString& form, const QString& what, const QString& noun,
                            const QString& table, void (IRecordPreset::*presetOwner)(int), const RelatedPageOwner& owner)
{
    using P = SubListPage;
    // Button names are composed from what: "Project" gives tbnNewProject, tbnDeleteProject and
    // tbnEditProject.
    page->addButton(QStringLiteral("tbnNew") + what, QStringLiteral("新建"), P::Always, [form, presetOwner, owner] {
        if (owner.saveFirst())
            P::openChildEditor(form, -1, owner.editor,
                               [presetOwner, owner](QWidget* editor) { P::preset(editor, presetOwner, owner.ownerId()); });
    }, {form});
    page->addButton(QStringLiteral("tbnDelete") + what, QStringLiteral("删除"), P::AtLeastOne, [page, noun, table] {
        page->deleteSelected(noun, [table](const QList<int>& ids) { return P::deleteRows(table, ids); });
    });
    // Shared by the edit button and the double-click; a negative key or an unregistered form opens
    // nothing.
    auto edit = [form, owner](int id) {
        if (id >= 0 && WindowRegistry::isRegistered(form))
            P::openChildEditor(form, id, owner.editor);
    };
    page->addButton(QStringLiteral("tbnEdit") + what, QStringLiteral("编辑"), P::One, [page, edit] { edit(page->singleSelectedId()); },
                    {form}, P::Effect::Shows);
    page->setDoubleClick(edit, P::Effect::Shows);
}

SubListPage* MakeProjectPage(QWidget* page, const QString& ownerColumn, void (IRecordPreset::*presetOwner)(int),
                             const RelatedPageOwner& owner)
{
    using P = SubListPage;
    auto* p = new P(page, QStringLiteral("lvwProject"), true);
    for (const auto& [caption, width] : {std::pair{"主题", 180}, {"状态", 70}, {"可能性", 70}, {"预计金额", 90}, {"持续时间", 80},
                                         {"描述", 250}})
        p->list->addColumn(QString::fromUtf8(caption), width);
    // The detail rows join the process and probability names outer, so a project lacking either
    // still shows.
    p->setFill([ownerColumn, owner](TListView* list) {
        // As in actionsOf, only the owner key is bound; ownerColumn is spliced into the text.
        SqlCondition ids(QStringLiteral("SELECT ID FROM Project WHERE (%1=").arg(ownerColumn));
        ids.append(ids.addInteger(owner.ownerId()) + QStringLiteral(")"));
        return P::fillByIds(
            list, ids,
            QStringLiteral("SELECT Project.Subject, ProjectProcess.Name, Probability.Name, Project.Premoney, Project.StartTime, "
                           "Project.Remark FROM (Project LEFT JOIN ProjectProcess ON ProjectProcess.ID=Project.Process) "
                           "LEFT JOIN Probability ON Probability.ID=Project.Probability WHERE Project.ID=:ID"),
            {dtString, dtString, dtString, dtMoney, dtDate, dtString}, false);
    });
    // Project rows use the generic child-editor commands; deletes go to the Project table and are
    // confirmed with the noun 项目.
    AddChildEditorCommands(p, FormName::ProjectProperty, QStringLiteral("Project"), QStringLiteral("项目"), QStringLiteral("Project"),
                           presetOwner, owner);
    return p;
}

SubListPage* MakeRelationPage(QWidget* page, int relationKind, const QString& otherCaption, int otherWidth,
                              const RelatedPageOwner& owner)
{
    using P = SubListPage;
    auto* p = new P(page, QStringLiteral("lvwRelation"), true);
    p->list->addColumn(otherCaption, otherWidth);
    p->list->addColumn(QStringLiteral("关系"), 100);
    p->list->addColumn(QStringLiteral("描述"), 250);
    p->setFill([relationKind, owner](TListView* list) {
        // CustomerRelations chooses customer relations; every other kind loads contact relations.
        return relationKind == CustomerRelations ? LoadCustomerRelations(list, owner.ownerId())
                                                 : LoadCorrManRelations(list, owner.ownerId());
    });
    // Opens the relation dialog with this record as object one and no object two, so the user
    // picks the other side; the owner is saved silently first.
    p->addButton(QStringLiteral("tbnNewRelationWithFather"), QStringLiteral("关联"), P::Always, [relationKind, owner] {
        auto* dialog = owner.saveFirst() ? qobject_cast<TfrmRelationDef*>(SharedDialogs::Get(FormName::RelationDef)) : nullptr;
        if (!dialog)
            return;
        dialog->RelationKind = relationKind;
        dialog->Object1Id = owner.ownerId();
        dialog->Object2Ids.clear();
        P::execWithOnSaved(dialog, owner.editor);
        // Reset afterwards so the shared dialog's next user does not inherit this owner.
        dialog->Object1Id = -1;
    }, {FormName::RelationDef});
    p->addButton(QStringLiteral("tbnDeleteRelation"), QStringLiteral("取消"), P::AtLeastOne, [p, relationKind, owner] {
        // The list ids are the other records' keys, so the selection is passed to DeleteRelations
        // as the far side of relations with this owner.
        p->deleteSelected(QStringLiteral("关联"), [relationKind, owner](const QList<int>& others) {
            return DeleteRelations(relationKind, owner.ownerId(), others);
        });
    });
    p->addButton(QStringLiteral("tbnEditRelation"), QStringLiteral("编辑"), P::One, [p, relationKind, owner] {
        // With several rows selected, the first one is edited.
        if (const QList<int> others = p->list->selectedIds(); !others.isEmpty())
            openRelation(relationKind, others.first(), owner);
    }, {FormName::RelationDef}, P::Effect::Shows);
    // The row key passed in is ignored; the selection is read instead, and an unregistered
    // relation form opens nothing.
    p->setDoubleClick([p, relationKind, owner](int) {
        if (const QList<int> others = p->list->selectedIds(); !others.isEmpty() && WindowRegistry::isRegistered(FormName::RelationDef))
            openRelation(relationKind, others.first(), owner);
    }, P::Effect::Shows);
    return p;
}

SubListPage* MakeAttachmentPage(QWidget* page, int ownerKind, const RelatedPageOwner& owner)
{
    using P = SubListPage;
    auto* p = new P(page, QStringLiteral("lvwAttachment"), true);
    for (const auto& [caption, width] : {std::pair{"主题", 180}, {"类型", 80}, {"日期", 130}, {"大小", 90}, {"描述", 250}})
        p->list->addColumn(QString::fromUtf8(caption), width);
    p->setFill([ownerKind, owner](TListView* list) { return LoadAttachmentList(list, ownerKind, owner.ownerId()); });
    p->addButton(QStringLiteral("tbnNewAttachment"), QStringLiteral("新建"), P::Always, [ownerKind, owner] {
        if (owner.saveFirst())
            openAttachment(ownerKind, -1, owner);
    }, {FormName::AttachmentProperty});
    p->addButton(QStringLiteral("tbnDeleteAttachment"), QStringLiteral("删除"), P::AtLeastOne, [p] {
        p->deleteSelected(QStringLiteral("附件"), [](const QList<int>& ids) { return DeleteAttachments(ids); });
    });
    p->addButton(QStringLiteral("tbnEditAttachment"), QStringLiteral("编辑"), P::One, [p, ownerKind, owner] {
        if (const int id = p->singleSelectedId(); id >= 0)
            openAttachment(ownerKind, id, owner);
    }, {FormName::AttachmentProperty}, P::Effect::Shows);
    // A double-click opens the attachment's file; its properties open only through 编辑.
    p->setDoubleClick([](int id) { OpenAttachmentFile(id); }, P::Effect::Shows);
    return p;
}
