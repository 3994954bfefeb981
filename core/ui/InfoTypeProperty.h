#pragma once

#include <QDialog>
#include <QPointer>

#include "WindowInterfaces.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TDataSetModel;
class TLazyConnection;

// The category editor of every kind of category (web addresses, the password book, program
// shortcuts, products, mobile number ranges): a grid of the names and an edit box to add one.
// Opened through EditCategoryTable, which hands it its table.
class TfrmInfoTypeProperty : public QDialog, public ICategoryEditor {
    Q_OBJECT
public:
    explicit TfrmInfoTypeProperty(QWidget* parent = nullptr);

    TDBGrid* DBGrid1;
    QLabel* lblName;
    QLineEdit* LabeledEdit1;
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnClose;
    QPushButton* btnDelete;

    QPointer<TLazyConnection> Connection;
    QString ConnectionString;
    QString TableName;
    QString NameFieldName;

    void SetCategoryTable(const Table& table) override;
    QString EditText() const override;

public slots:
    bool SaveCategory(bool trimmedTest);
    void DeleteCategory();

private:
    TDataSetModel* dataSet() const;
};
