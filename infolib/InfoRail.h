#pragma once

#include <QWidget>

#include "SqlCondition.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class TDBGrid;

// The railway timetable: trains found by the stations they stop at, by their first and last
// station or by number, in a grid of the reference data set ADOQuery_TrainNumber; a double click
// shows the train's stops and fares in the details window.
class TfrmInfoRail : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfoRail(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QComboBox* ComboBox1; // 出发站
    QComboBox* ComboBox2; // 目的站
    QComboBox* ComboBox3; // 始发站
    QComboBox* ComboBox4; // 终到站
    QComboBox* ComboBox5; // train numbers, each with its TrainNumberID
    QPushButton* btnFindPassBy;
    QPushButton* btnFindEnds;
    QPushButton* btnFindNumber;
    TDBGrid* DBGrid_Train;

    // The trains that stop at a station whose name contains each text given (an empty text adds
    // no condition; the two stops may come in either order).
    static SqlCondition PassByStatement(const QString& departure, const QString& destination);
    // The trains that start and end at these stations (a key of -1 finds none; an empty key adds
    // no condition).
    static SqlCondition EndsStatement(const QString& beginKey, const QString& endKey);
    static SqlCondition TrainStatement(const QString& trainKey);

public slots:
    void SearchPassBy();
    void SearchEnds();
    void SearchNumber();
    void ShowTrain(int record);

private:
    void run(const SqlCondition& statement);
};
