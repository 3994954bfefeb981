#pragma once

#include <QDialog>

class QLineEdit;
class TDataSetModel;

// One flight, read only.
class TfrmFlyProperty : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFlyProperty(QWidget* parent = nullptr);
    // Fills the fields from a record of the flights data set.
    void setRecord(const TDataSetModel& flights, int record);

    QLineEdit* edtPlaneNumber;
    QLineEdit* edtBeginStation;
    QLineEdit* edtBeginTime;
    QLineEdit* edtEndStation;
    QLineEdit* edtEndTime;
    QLineEdit* edtCycle;
    QLineEdit* edtGrade;
    QLineEdit* edtAirways;
    QLineEdit* edtPlaneType;
    QLineEdit* edtRemark;
};
