/*
 * Keeps at most one hidden instance per dialog class name, made through the window registry on
 * first request and reused afterwards. CreateAll builds the registered ones in a fixed order at
 * start-up, and FreeAll deletes them all. DataSourceChanged frees every instance and rebuilds
 * exactly those that existed.
 */
#include "SharedDialogs.h"

#include "FormNames.h"
#include "WindowRegistry.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace SharedDialogs {

namespace {
QHash<QString, QPointer<QWidget>>& instances()
{
    // The QPointer slots turn null when a dialog is deleted elsewhere, so Exists and Get treat it
    // as gone, and Get makes a new one.
    static QHash<QString, QPointer<QWidget>> h;
    return h;
}
} // namespace

const QStringList& StartupOrder()
{
    // The input box, the please-wait window and the cash journal's editor are made where they are
    // first used and kept (frmMyInputBox, frmPrompt); they are not opened through the registry.
    static const QStringList order{
        FormName::ActionTemplateManager, FormName::ActionProperty,
        FormName::ActionTemplateLookForList, FormName::ImportExistingObject,
        FormName::ActionSetTimeRange, FormName::ProjectLookForList,
        FormName::CustomerSearch, FormName::RelatedManSearch,
        FormName::ActionSearch, FormName::ProjectSearch,
        FormName::ContractSearch, FormName::ActionMethod,
        FormName::ContractLookForList, FormName::CustomerLookForList,
        FormName::RelatedManLookForList, FormName::Print,
        FormName::RelationDef, FormName::Export,
        FormName::ActionLookForList, FormName::Import,
        FormName::ActionResult, FormName::ContractNewPaying,
        FormName::AttachmentProperty, FormName::SetLatterFace,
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
            // The operator[] call above inserted an empty slot; removing it keeps names the
            // registry cannot create out of the map.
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
    // The map is copied and emptied before any delete, so the loop never walks a map that changes
    // while it runs.
    const auto all = instances();
    instances().clear();
    for (const QPointer<QWidget>& w : all)
        delete w.data();
}

void DataSourceChanged()
{
    QStringList existing;
    for (auto it = instances().cbegin(); it != instances().cend(); ++it)
        if (!it.value().isNull())
            existing << it.key();
    FreeAll();
    // Names in the start-up order are rebuilt first, in that order; any others that existed
    // follow, in the map's order.
    for (const QString& formClass : StartupOrder())
        if (existing.removeOne(formClass))
            Get(formClass);
    for (const QString& formClass : std::as_const(existing))
        Get(formClass);
}

} // namespace SharedDialogs
