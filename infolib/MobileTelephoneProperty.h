#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// One mobile number segment: its seven digits, SIM card type and home city; insert, update (of a
// key) or view mode.
class TfrmMobileTelephoneProperty : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Insert, Update, View };

    explicit TfrmMobileTelephoneProperty(QWidget* parent = nullptr);

    QLineEdit* LabeledEdit2; // the segment
    QComboBox* ComboBox1;    // SIM card types
    QComboBox* ComboBox2;    // cities
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnClose;
    QPushButton* btnEditType;
    QPushButton* btnEditCity;

    Mode EditMode = Mode::Insert;
    qint64 RecordKey = -1;

    void setRecord(Mode mode, qint64 key, const QString& code, const QString& type, const QString& city);

public slots:
    bool Save();
    void EditTypes();
    void EditCities();

private:
    void loadTypes();
    void loadCities();
};
