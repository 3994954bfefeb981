/*
 * Opens the form registered as InfoTypeProperty modally on one category table and returns the text
 * left in its edit box. The connection, names, data set and label reach the form through
 * ICategoryEditor::SetCategoryTable before exec runs.
 */
#include "EditCategoryTable.h"

#include "DataSetModel.h"
#include "FormNames.h"
#include "LazyConnection.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QPointer>

QString EditCategoryTable(TLazyConnection* connection, const QString& connectionString, const QString& caption,
                          const QString& table, const QString& nameField, TDataSetModel* dataSet, QWidget* parent)
{
    // QPointer turns null if the window is destroyed while the dialog runs, so the read after exec
    // checks it first.
    QPointer<QWidget> editor = WindowRegistry::create(FormName::InfoTypeProperty, parent);
    auto* dialog = qobject_cast<QDialog*>(editor.data());
    auto* categories = windowAs<ICategoryEditor>(editor.data());
    if (!dialog || !categories) {
        delete editor;
        return {};
    }
    dialog->setWindowTitle(caption);
    if (dataSet && !dataSet->isOpen())
        dataSet->open(); // a failure shows as an empty grid; the editor reports its own errors
    ICategoryEditor::Table edited;
    edited.connection = connection;
    edited.connectionString = connectionString;
    edited.tableName = table;
    edited.nameFieldName = nameField;
    edited.dataSet = dataSet;
    edited.labelCaption = caption + QStringLiteral("(&U)：");
    categories->SetCategoryTable(edited);
    // The result of exec is ignored: the text is read whether the dialog was accepted or rejected.
    dialog->exec();
    QString text;
    if (editor) {
        text = categories->EditText();
        delete editor;
    }
    return text;
}
