#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class TDBGrid;

// The flight timetable: departure, arrival and airline combos above a grid of the reference data
// set ADOQuery_AeroTime; a double click shows the flight in a read-only dialog.
class TfrmInfoFly : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfoFly(QWidget* parent = nullptr);

    QComboBox* ComboBox1; // departure airports
    QComboBox* ComboBox2; // arrival airports
    QComboBox* ComboBox3; // airlines, each with its AirwaysID
    QPushButton* btnFind;
    TDBGrid* DBGrid_Aero;

public slots:
    void Search();
    void ShowRecord(int record);

protected:
    void showEvent(QShowEvent* event) override;
};
