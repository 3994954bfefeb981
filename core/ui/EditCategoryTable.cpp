#include "EditCategoryTable.h"

#include "DataSetModel.h"
#include "LazyConnection.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QPointer>

QString EditCategoryTable(TLazyConnection* connection, const QString& connectionString, const QString& caption,
                          const QString& table, const QString& nameField, TDataSetModel* dataSet, QWidget* parent)
{
    QPointer<QWidget> editor = WindowRegistry::create(QStringLiteral("TfrmInfoTypeProperty"), parent);
    auto* dialog = qobject_cast<QDialog*>(editor.data());
    if (!dialog) {
        delete editor;
        return {};
    }
    dialog->setProperty("Connection", QVariant::fromValue<QObject*>(connection));
    dialog->setWindowTitle(caption);
    dialog->setProperty("LabelCaption", caption + QStringLiteral("(&U)："));
    if (dataSet && !dataSet->isOpen())
        dataSet->open(); // a failure shows as an empty grid; the editor reports its own errors
    dialog->setProperty("DataSet", QVariant::fromValue<QObject*>(dataSet));
    dialog->setProperty("ConnectionString", connectionString);
    dialog->setProperty("TableName", table);
    dialog->setProperty("NameFieldName", nameField);
    dialog->exec();
    QString text;
    if (editor) {
        text = editor->property("EditText").toString();
        delete editor;
    }
    return text;
}
