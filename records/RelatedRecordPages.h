#pragma once

#include <QString>

#include <functional>

class QWidget;
class SubListPage;

// The relation and attachment pages that the customer and contact person editors share: the same
// lists, buttons and dialogs, told apart by the relation kind and the attachment owner kind.
struct RelatedPageOwner {
    QWidget* editor;                   // refreshed (RefreshData) after the opened dialog saves
    std::function<int()> ownerId;      // the edited record's key
    std::function<bool()> saveFirst;   // the editor's silent save before an add
};

// "关系": the other record (first column caption and width), the relation and its remark.
SubListPage* MakeRelationPage(QWidget* page, int relationKind, const QString& otherCaption, int otherWidth,
                              const RelatedPageOwner& owner);
// "资料": the attachments of owner kind ownerKind.
SubListPage* MakeAttachmentPage(QWidget* page, int ownerKind, const RelatedPageOwner& owner);
