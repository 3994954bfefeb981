#pragma once

#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;
class QPushButton;

// Asks for the custom period of the action list. Both dates start at today on every show;
// RangeBegin is the earlier and RangeEnd the later, in whichever order they were entered.
class TfrmActionSetTimeRange : public QDialog {
    Q_OBJECT
public:
    explicit TfrmActionSetTimeRange(QWidget* parent = nullptr);

    QDateTime RangeBegin() const;
    QDateTime RangeEnd() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateTimeEdit* dtpRangeFrom;
    QDateTimeEdit* dtpRangeTo;
    QPushButton* bbnOk;
    QPushButton* bbnCancel;
};
