#pragma once

#include <QString>

#include <functional>

class IRecordPreset;
class QToolButton;
class QWidget;
class SubListPage;

// The pages that the customer and contact person editors share: action plans and history,
// projects, relations and attachments, with the same lists, buttons and dialogs, told apart by the
// owner column of the actions and projects, the relation kind and the attachment owner kind.
struct RelatedPageOwner {
    QWidget* editor;                   // refreshed (IChildCommands) after the opened dialog saves
    std::function<int()> ownerId;      // the edited record's key
    std::function<bool()> saveFirst;   // the editor's silent save before an add
};

// "活动计划" and "活动历史": the owner's actions (ownerColumn of Action_1: "Customer", "CorrMan"),
// unfinished and finished; single actions and the occurrences of recurring ones, never a
// recurrence master. A new action is preset with the owner (presetOwner). 设为完成 on a plan asks
// for the result and finishes it (a cancelled result leaves it unfinished with a one-blank
// result), or re-opens a finished one (ActionCommands::ToggleFinished), then reloads the editor.
struct ActionPages {
    SubListPage* plan;
    SubListPage* history;
    QToolButton* finish; // tbnFinishActionPlan, pressed while the selected action is finished
};
ActionPages MakeActionPages(QWidget* planPage, QWidget* historyPage, const QString& ownerColumn,
                            void (IRecordPreset::*presetOwner)(int), const RelatedPageOwner& owner);

// The 新建, 删除 and 编辑 buttons ("tbnNew" + what, ...) and the double-click of a page whose
// records have an editor child window of their own (form): 新建 opens it, after the silent save, on
// a new record preset with the owner; 编辑 and the double-click on the selected row; each save of
// that editor reloads the owner's editor. 删除 asks with noun and deletes from table.
void AddChildEditorCommands(SubListPage* page, const QString& form, const QString& what, const QString& noun,
                            const QString& table, void (IRecordPreset::*presetOwner)(int), const RelatedPageOwner& owner);

// "项目": the owner's projects (ownerColumn of Project), edited in the project editor.
SubListPage* MakeProjectPage(QWidget* page, const QString& ownerColumn, void (IRecordPreset::*presetOwner)(int),
                             const RelatedPageOwner& owner);

// "关系": the other record (first column caption and width), the relation and its remark.
SubListPage* MakeRelationPage(QWidget* page, int relationKind, const QString& otherCaption, int otherWidth,
                              const RelatedPageOwner& owner);
// "资料": the attachments of owner kind ownerKind.
SubListPage* MakeAttachmentPage(QWidget* page, int ownerKind, const RelatedPageOwner& owner);
