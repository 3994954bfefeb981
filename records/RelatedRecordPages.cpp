#include "RelatedRecordPages.h"

#include "Attachments.h"
#include "Relations.h"
#include "SharedDialogs.h"
#include "SubListPage.h"
#include "WindowRegistry.h"

#include <QStringList>

namespace {
const QString RelationForm = QStringLiteral("TfrmRelationDef");
const QString AttachmentForm = QStringLiteral("TfrmAttachmentProperty");

void openRelation(int relationKind, int otherId, const RelatedPageOwner& owner)
{
    QWidget* dialog = SharedDialogs::Get(RelationForm);
    RelationRow row;
    if (!dialog || !ReadRelation(relationKind, owner.ownerId(), otherId, &row))
        return;
    dialog->setProperty("RelationKind", relationKind);
    dialog->setProperty("Object1Id", row.id1);
    dialog->setProperty("Object2Ids", QStringList{QString::number(row.id2)});
    dialog->setProperty("RemarkText", row.remark);
    dialog->setProperty("RelationId", row.relation);
    SubListPage::execWithOnSaved(dialog, owner.editor);
    dialog->setProperty("RelationId", -1);
    dialog->setProperty("Object1Id", -1);
    dialog->setProperty("RemarkText", QString());
}

void openAttachment(int ownerKind, int id, const RelatedPageOwner& owner)
{
    QWidget* dialog = SharedDialogs::Get(AttachmentForm);
    if (!dialog)
        return;
    dialog->setProperty("Related", ownerKind);
    dialog->setProperty("RelatedId", owner.ownerId());
    SubListPage::callMethod(dialog, "LoadAttachment", id);
    SubListPage::execWithOnSaved(dialog, owner.editor);
}
} // namespace

SubListPage* MakeRelationPage(QWidget* page, int relationKind, const QString& otherCaption, int otherWidth,
                              const RelatedPageOwner& owner)
{
    using P = SubListPage;
    auto* p = new P(page, QStringLiteral("lvwRelation"), true);
    p->list->addColumn(otherCaption, otherWidth);
    p->list->addColumn(QStringLiteral("关系"), 100);
    p->list->addColumn(QStringLiteral("描述"), 250);
    p->setFill([relationKind, owner](TListView* list) {
        return relationKind == CustomerRelations ? LoadCustomerRelations(list, owner.ownerId())
                                                 : LoadCorrManRelations(list, owner.ownerId());
    });
    p->addButton(QStringLiteral("tbnNewRelationWithFather"), QStringLiteral("关联"), P::Always, [relationKind, owner] {
        QWidget* dialog = owner.saveFirst() ? SharedDialogs::Get(RelationForm) : nullptr;
        if (!dialog)
            return;
        dialog->setProperty("RelationKind", relationKind);
        dialog->setProperty("Object1Id", owner.ownerId());
        dialog->setProperty("Object2Ids", QStringList());
        P::execWithOnSaved(dialog, owner.editor);
        dialog->setProperty("Object1Id", -1);
    }, {RelationForm});
    p->addButton(QStringLiteral("tbnDeleteRelation"), QStringLiteral("取消"), P::AtLeastOne, [p, relationKind, owner] {
        p->deleteSelected(QStringLiteral("关联"), [relationKind, owner](const QList<int>& others) {
            return DeleteRelations(relationKind, owner.ownerId(), others);
        });
    });
    p->addButton(QStringLiteral("tbnEditRelation"), QStringLiteral("编辑"), P::One, [p, relationKind, owner] {
        if (const QList<int> others = p->list->selectedIds(); !others.isEmpty())
            openRelation(relationKind, others.first(), owner);
    }, {RelationForm});
    p->setDoubleClick([p, relationKind, owner](int) {
        if (const QList<int> others = p->list->selectedIds(); !others.isEmpty() && WindowRegistry::isRegistered(RelationForm))
            openRelation(relationKind, others.first(), owner);
    });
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
    }, {AttachmentForm});
    p->addButton(QStringLiteral("tbnDeleteAttachment"), QStringLiteral("删除"), P::AtLeastOne, [p] {
        p->deleteSelected(QStringLiteral("附件"), [](const QList<int>& ids) { return DeleteAttachments(ids); });
    });
    p->addButton(QStringLiteral("tbnEditAttachment"), QStringLiteral("编辑"), P::One, [p, ownerKind, owner] {
        if (const int id = p->singleSelectedId(); id >= 0)
            openAttachment(ownerKind, id, owner);
    }, {AttachmentForm});
    p->setDoubleClick([](int id) { OpenAttachmentFile(id); });
    return p;
}
