#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class TDBGrid;

// The directory of postal and telephone area codes: four search combos above a grid of the
// reference data set ADOQuery_PostalCode; a double click shows the row in a read-only dialog.
class TfrmInfoPostalCode : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfoPostalCode(QWidget* parent = nullptr);

    QComboBox* ComboBox1; // provinces
    QComboBox* ComboBox2; // cities or counties (of the province typed, or all)
    QComboBox* ComboBox3; // telephone area codes
    QComboBox* ComboBox4; // postal codes
    QPushButton* btnFind;
    TDBGrid* DBGrid_PostalCode;

public slots:
    void Search();
    void ShowRecord(int record);

private:
    void loadCities(const QString& province);
    QString m_citiesOf; // the province whose cities ComboBox2 lists; empty for all
};
