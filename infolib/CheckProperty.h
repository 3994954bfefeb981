#pragma once

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// One entry of the cash journal: its date, an expense or an income, its category and a remark.
class TfrmCheckProperty : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Insert, Update, View };

    explicit TfrmCheckProperty(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1;   // the date; the time of day stays as set
    QLineEdit* LabeledEdit1;      // 支出金额
    QLineEdit* LabeledEdit2;      // 收入金额
    QComboBox* ComboBox1;         // 收支分类, each item with its key
    QPlainTextEdit* Memo1;        // 说明
    QToolButton* SpeedButton1;    // calculator
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnClose;
    QPushButton* btnEditType;

    Mode EditMode = Mode::Insert;
    qint64 EntryKey = -1;
    QString FirstSavedDate; // date-time text of this editor's first save

    // The entry's date and time as the picker and the kept time of day make it.
    QDateTime entryDateTime() const;
    void setEntryDateTime(const QDateTime& moment);
    // Fills the editor from a journal row for editing or viewing.
    void setEntry(Mode mode, qint64 key, const QDateTime& date, const QString& expense, const QString& income,
                  const QString& category, const QString& remark);

public slots:
    void LoadEntryCategories();
    bool SaveJournalEntry();
    void EditCategories();

private:
    void amountLeft(QLineEdit* left, QLineEdit* other);
    // The amount of one of the two fields by the money rule; a refusal says why and puts the
    // cursor there.
    bool readAmount(QLineEdit* edit, qint64* value);
    QTime m_timeOfDay;
};
