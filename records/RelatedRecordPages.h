#pragma once

#include <QString>

#include <functional>

class IRecordPreset;
class QToolButton;
class QWidget;
class SubListPage;

// The pages that the customer and contact person editors share: action plans and history,
// relations and attachments, with the same lists, buttons and dialogs, told apart by the owner
// column of the actions, the relation kind and the attachment owner kind.
struct RelatedPageOwner {
    QWidget* editor;                   // refreshed (IChildCommands) after the opened dialog saves
    std::function<int()> ownerId;      // the edited record's key
    std::function<bool()> saveFirst;   // the editor's silent save before an add
};

// "活动计划" and "活动历史": the owner's actions (ownerColumn of Action_1: "Customer", "CorrMan"),
// unfinished and finished; single actions and the occurrences of recurring ones, never a
// recurrence master. A new action is preset with the owner (presetOwner). 设为完成 on a plan asks
// for the result and finishes it, or re-opens a finished one (SubListPage::toggleActionFinished),
// then reloads the editor.
struct ActionPages {
    SubListPage* plan;
    SubListPage* history;
    QToolButton* finish; // tbnFinishActionPlan, pressed while the selected action is finished
};
ActionPages MakeActionPages(QWidget* planPage, QWidget* historyPage, const QString& ownerColumn,
                            void (IRecordPreset::*presetOwner)(int), const RelatedPageOwner& owner);

// "关系": the other record (first column caption and width), the relation and its remark.
SubListPage* MakeRelationPage(QWidget* page, int relationKind, const QString& otherCaption, int otherWidth,
                              const RelatedPageOwner& owner);
// "资料": the attachments of owner kind ownerKind.
SubListPage* MakeAttachmentPage(QWidget* page, int ownerKind, const RelatedPageOwner& owner);
