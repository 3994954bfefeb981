#pragma once

#include <QString>
#include <QVariantMap>

class QComboBox;
class QTreeWidget;
class TDataModuleResourceData;
class TLazyConnection;

// The controls of the information library filled from the reference data module's rows. Each
// answers as the module's routine it reads with (false, the reason in module.lastError(); a call
// without the arguments it needs shows its own message), and leaves the control as it was then.

// Fills the combo with field 0 as each item's text and field 1 as its value text, read by
// module.LoadNameValueRows; the combo is cleared first and left with no item selected.
bool ComboBoxLoadData(TDataModuleResourceData& module, QComboBox* combo, TLazyConnection* connection,
                      const QString& connectionString, const QString& table, const QString& nameField, bool nameFlag,
                      const QString& valueField, bool valueFlag, const QString& tail, const QVariantMap& parameters = {});
// Fills the list: one item per row of module.LoadListRows, its caption in column 0, the further
// texts in columns 1..., and its key text as the data of column 0 (Qt::UserRole). Cleared first.
bool ListViewLoadData(TDataModuleResourceData& module, QTreeWidget* listView, TLazyConnection* connection,
                      const QString& connectionString, const QString& statement, int k,
                      const QVariantMap& parameters = {});

// The value text of the combo's item whose text is the combo's text (letter case ignored), which
// becomes the selected item; "-1" for an empty text, and for a text that is in no item after
// showing `message` and putting the focus into the combo.
QString GetComboSelectedValue(QComboBox* combo, const QString& message);
