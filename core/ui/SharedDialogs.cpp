#include "SharedDialogs.h"

#include "WindowRegistry.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace SharedDialogs {

namespace {
QHash<QString, QPointer<QWidget>>& instances()
{
    static QHash<QString, QPointer<QWidget>> h;
    return h;
}
} // namespace

const QStringList& StartupOrder()
{
    static const QStringList order{
        QStringLiteral("TfrmActionTemplateManager"), QStringLiteral("TfrmActionProperty"),
        QStringLiteral("TfrmActionTemplateLookForList"), QStringLiteral("TfrmImportExistingObject"),
        QStringLiteral("TfrmActionSetTimeRange"), QStringLiteral("TfrmProjectLookForList"),
        QStringLiteral("TfrmCustomerSearch"), QStringLiteral("TfrmRelatedManSearch"),
        QStringLiteral("TfrmActionSearch"), QStringLiteral("TfrmProjectSearch"),
        QStringLiteral("TfrmContractSearch"), QStringLiteral("TfrmCheckProperty"),
        QStringLiteral("TfrmInfoNewData"), QStringLiteral("TfrmInfoNewClass"),
        QStringLiteral("TfrmActionMethod"), QStringLiteral("TfrmContractLookForList"),
        QStringLiteral("TfrmCustomerLookForList"), QStringLiteral("TfrmRelatedManLookForList"),
        QStringLiteral("TfrmPrint"), QStringLiteral("TfrmRelationDef"),
        QStringLiteral("TfrmExport"), QStringLiteral("TfrmActionLookForList"),
        QStringLiteral("TfrmImport"), QStringLiteral("TfrmActionResult"),
        QStringLiteral("TfrmContractNewPaying"), QStringLiteral("TfrmAttachmentProperty"),
        QStringLiteral("TfrmMyInputBox"), QStringLiteral("TfrmPrompt"),
        QStringLiteral("TfrmSetLatterFace"),
    };
    return order;
}

bool Exists(const QString& formClass)
{
    return !instances().value(formClass).isNull();
}

QWidget* Get(const QString& formClass)
{
    QPointer<QWidget>& slot = instances()[formClass];
    if (slot.isNull()) {
        QWidget* w = WindowRegistry::create(formClass, nullptr);
        if (!w) {
            instances().remove(formClass);
            return nullptr;
        }
        w->hide();
        slot = w;
    }
    return slot.data();
}

void CreateAll(const std::function<void(const QString&)>& created)
{
    for (const QString& formClass : StartupOrder()) {
        if (!WindowRegistry::isRegistered(formClass) || Exists(formClass))
            continue;
        if (Get(formClass) && created)
            created(formClass);
    }
}

void FreeAll()
{
    const auto all = instances();
    instances().clear();
    for (const QPointer<QWidget>& w : all)
        delete w.data();
}

} // namespace SharedDialogs
