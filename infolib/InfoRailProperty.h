#pragma once

#include <QString>
#include <QWidget>

#include "SqlCondition.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The fares of one band for one fare class, split from its two texts.
struct TRailFares {
    QString hardSeat, softSeat;
    QString hardSleeperUpper, hardSleeperMiddle, hardSleeperLower;
    QString softSleeperUpper, softSleeperLower;

    // seat: "hard,soft"; sleeper: five fares each followed by a comma. A text without a comma
    // gives empty fares.
    static TRailFares split(const QString& seat, const QString& sleeper);
};

// The stops of one train with their times and distances, and the fares from the train's first
// station to the stop clicked.
class TfrmInfoRailProperty : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfoRailProperty(QWidget* parent = nullptr);

    QLineEdit* edtArriveTime;
    QLineEdit* edtDepartTime;
    QLineEdit* edtTrainRemark;
    QLineEdit* edtDistance;
    QLineEdit* edtHardSeat;
    QLineEdit* edtSoftSeat;
    QLineEdit* edtHardSleeperUpper;
    QLineEdit* edtHardSleeperMiddle;
    QLineEdit* edtHardSleeperLower;
    QLineEdit* edtSoftSleeperUpper;
    QLineEdit* edtSoftSleeperLower;
    QTreeWidget* ListView4;

    // Empties the fields, lists the stops of the train in their order and shows the first one.
    // The train's fare class is kept for the fares of every stop, so choosing another train in the
    // timetable does not change the fares shown here.
    bool LoadTrain(qint64 trainKey, const QString& fareClass);
    QString fareClass() const { return m_fareClass; }

    static SqlCondition StopsStatement(qint64 trainKey);
    // The band that prices a stop at this distance: the first band reaching beyond it.
    static SqlCondition FareBandStatement(qint64 distance);

public slots:
    // The arrival, departure and distance of the row.
    void ShowStop(QTreeWidgetItem* item);
    // As ShowStop, with the fares of the row's distance.
    void ShowFares(QTreeWidgetItem* item);

private:
    void clearFares();
    QString m_fareClass;
};
