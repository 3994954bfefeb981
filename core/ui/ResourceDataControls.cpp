/*
 * Loads rows read by the reference data module into Qt controls and reads a combo's choice back.
 * Each loader asks the module for its rows first and touches the control only after that read
 * succeeds, so a failed read leaves the control as it was.
 */
#include "ResourceDataControls.h"

#include "DataModuleResourceData.h"
#include "Prompt.h"

#include <QComboBox>
#include <QTreeWidget>

bool ComboBoxLoadData(TDataModuleResourceData& module, QComboBox* combo, TLazyConnection* connection,
                      const QString& connectionString, const QString& table, const QString& nameField, bool nameFlag,
                      const QString& valueField, bool valueFlag, const QString& tail, const QVariantMap& parameters)
{
    QList<QPair<QString, QString>> rows;
    if (!module.LoadNameValueRows(connection, connectionString, table, nameField, valueField, tail, rows, parameters))
        return false;
    // Blocking the combo's signals through the clear, the adds and the reset to -1 keeps
    // index-change handlers from running for entries the user never chose; the blocker unblocks
    // when the function returns.
    const QSignalBlocker blocker(combo); // filling from code is not the user's choice
    combo->clear();
    for (const auto& [name, value] : rows)
        combo->addItem(nameFlag ? TDataModuleResourceData::CopyText(name) : name,
                       valueFlag ? TDataModuleResourceData::CopyText(value) : value);
    combo->setCurrentIndex(-1);
    return true;
}

bool ListViewLoadData(TDataModuleResourceData& module, QTreeWidget* listView, TLazyConnection* connection,
                      const QString& connectionString, const QString& statement, int k, const QVariantMap& parameters)
{
    QList<TDataModuleResourceData::TListRow> rows;
    if (!module.LoadListRows(connection, connectionString, statement, k, rows, parameters))
        return false;
    listView->clear();
    QList<QTreeWidgetItem*> items;
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem(row.texts);
        item->setData(0, Qt::UserRole, row.key);
        items << item;
    }
    listView->addTopLevelItems(items);
    return true;
}

QString GetComboSelectedValue(QComboBox* combo, const QString& message)
{
    const QString text = combo->currentText();
    if (text.isEmpty())
        return QStringLiteral("-1");
    // Finds the first item whose whole text equals the combo's text, ignoring case: typed "abc"
    // finds item "ABC", while an edited text that equals no item gives -1.
    const int index = combo->findText(text, Qt::MatchFixedString); // letter case ignored
    if (index < 0) {
        Prompt::information(message, combo);
        combo->setFocus();
        return QStringLiteral("-1");
    }
    combo->setCurrentIndex(index);
    return combo->itemData(index).toString();
}
