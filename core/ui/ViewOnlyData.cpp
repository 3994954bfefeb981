/*
 * Reports whether the business data may only be viewed by asking the data module. While they are,
 * it makes a form's editing controls read-only or disabled, walking all the form's descendants and
 * sparing anything inside the named controls.
 */
#include "ViewOnlyData.h"

#include "dmeDatabase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ViewOnlyData {

bool Active()
{
    // False while no data module exists.
    return dmeDatabase && dmeDatabase->IsViewOnly();
}

void ShowOnly(QWidget* form, std::initializer_list<QWidget*> stillUsable)
{
    if (!form || !Active())
        return;
    // A widget is spared when it is one of the named controls or lies anywhere inside one; null
    // entries in the list are skipped.
    const auto kept = [stillUsable](const QWidget* w) {
        for (const QWidget* k : stillUsable)
            if (k && (k == w || k->isAncestorOf(w)))
                return true;
        return false;
    };
    // findChildren is recursive, so controls nested in group boxes and pages are reached too, and
    // a spin box's inner line edit is also met and made read-only on its own.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (kept(w))
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setReadOnly(true);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            memo->setReadOnly(true);
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            rich->setReadOnly(true);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            spin->setReadOnly(true);
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w)) {
            // Combos and buttons have no read-only mode, so they are disabled instead.
            w->setEnabled(false);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // Only the items present now lose their tick box, which is why this must run again
            // after each load.
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // A list of ticks (the days a recurrence runs on) shows them without letting them change.
            if (auto* list = qobject_cast<QListWidget*>(view))
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setFlags(list->item(i)->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
}

} // namespace ViewOnlyData
