#pragma once

#include <QWidget>

#include "SqlCondition.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBGrid;

// The mobile number segments: which city and SIM card type the first seven digits of a number
// belong to. Unlike the other reference directories the user keeps this one up to date: the page
// "维护" adds, deletes and edits segments in TfrmMobileTelephoneProperty.
class TfrmInfoMobile : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfoMobile(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QLineEdit* LabeledEdit1; // 手机前七位号码
    QComboBox* ComboBox5;    // cities
    QPushButton* BitBtn2;    // 查找
    QPushButton* btnNew;
    QPushButton* btnDelete;
    QPushButton* btnEdit;
    TDBGrid* DBGrid_MobileTelephone;

    // The segments whose city name contains `city` and whose digits contain `code` (an empty text
    // adds no condition; without a city condition a segment whose city is gone is listed too).
    static SqlCondition SearchStatement(const QString& city, const QString& code);

public slots:
    void Search();
    void UpdateCommands();
    void NewRecord();
    void DeleteRecord();
    void EditRecord();
    void ViewRecord(int record);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openEditorOn(int record, bool viewOnly);
};
