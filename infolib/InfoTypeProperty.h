#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TDataSetModel;
class TLazyConnection;

// The category editor of every kind of category (web addresses, the password book, program
// shortcuts, products, mobile number ranges): a grid of the names and an edit box to add one.
// Opened through EditCategoryTable, which hands it its table as the properties below.
class TfrmInfoTypeProperty : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* Connection READ connectionObject WRITE setConnectionObject)
    Q_PROPERTY(QString ConnectionString MEMBER ConnectionString)
    Q_PROPERTY(QString TableName MEMBER TableName)
    Q_PROPERTY(QString NameFieldName MEMBER NameFieldName)
    Q_PROPERTY(QObject* DataSet READ dataSetObject WRITE setDataSetObject)
    Q_PROPERTY(QString LabelCaption READ labelCaption WRITE setLabelCaption)
    Q_PROPERTY(QString EditText READ editText)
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

    QString editText() const;
    QString labelCaption() const;
    void setLabelCaption(const QString& caption);

public slots:
    bool SaveCategory(bool trimmedTest);
    void DeleteCategory();

private:
    QObject* connectionObject() const;
    void setConnectionObject(QObject* connection);
    QObject* dataSetObject() const;
    void setDataSetObject(QObject* dataSet);
    TDataSetModel* dataSet() const;
};
