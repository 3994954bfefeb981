#pragma once

#include <QString>

class QWidget;
class TDataSetModel;
class TLazyConnection;

// Opens the category editor (form "TfrmInfoTypeProperty", from the window registry) modally on a
// category table and answers the text left in its edit box ("" when no editor is registered).
//
// The editor receives, as Qt properties set before it is shown: "Connection" (QObject*, the
// TLazyConnection), "ConnectionString" (QString), "TableName", "NameFieldName", "DataSet"
// (QObject*, the TDataSetModel its grid shows, opened here when closed) and "LabelCaption" (the
// caption followed by "(&U)："); its window title is the caption. It hands back its edit box's text
// in the property "EditText".
QString EditCategoryTable(TLazyConnection* connection, const QString& connectionString, const QString& caption,
                          const QString& table, const QString& nameField, TDataSetModel* dataSet,
                          QWidget* parent = nullptr);
