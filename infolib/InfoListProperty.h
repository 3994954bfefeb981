#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataSetModel;
class TLazyConnection;

// The table of an information list and its category table.
struct InfoTable {
    QString table;         // WebURL
    QString keyField;      // WebURLID
    QString nameField;     // WebURLName
    QString valueField;    // WebURLAddress
    QString remarkField;   // WebURLRemark
    QString typeField;     // WebURLType: the category's key
    QString typeTable;     // WebURLType
    QString typeNameField; // WebURLType
};

// What tells one information-list editor from another.
struct InfoListPropertySpec {
    InfoTable data;
    QString objectName;
    QString caption;
    QString nameCaption, valueCaption, typeCaption, remarkCaption;
    QString nameMissing, valueMissing, typeMissing;
    QString typeEditorCaption; // the category editor's caption
    bool remarkNeverNull = false; // an empty note is saved as one blank
    bool refillListTypes = true;  // after 编辑分类, the list's search combo is filled again
    bool selectEditedType = true; // and the name returned is selected
};

// The modal editor of an information list: name, a value, category and note, with "保存并新建",
// "保存并关闭", "关闭" and "编辑分类"; insert, update (of a key) or view mode.
class TfrmInfoListProperty : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Insert, Update, View };

    TfrmInfoListProperty(const InfoListPropertySpec& spec, TDataSetModel* dataSet, TDataSetModel* typeDataSet,
                         QWidget* parent = nullptr);

    QLineEdit* LabeledEdit2;   // the name
    QLineEdit* LabeledEdit1;   // the value (address, content, path)
    QComboBox* ComboBox1;      // the categories
    QPlainTextEdit* Memo1;     // the note
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnClose;
    QPushButton* btnEditType;

    Mode EditMode = Mode::Insert;
    qint64 RecordKey = -1;

    void setRecord(Mode mode, qint64 key, const QString& name, const QString& value, const QString& type,
                   const QString& remark);
    void LoadTypes();

public slots:
    bool Save();
    void EditTypes();

signals:
    // The categories were edited: the list window fills its search combo again.
    void typesChanged();

protected:
    // The value as stored (the password book seals it).
    virtual QString storedValue(const QString& typed) const { return typed; }
    QLabel* valueLabel() const { return m_valueLabel; }
    // Where a list adds a control beside the value field (a browse button).
    void addBesideValue(QWidget* control);

    const InfoListPropertySpec m_spec;
    TDataSetModel* m_dataSet;
    TDataSetModel* m_typeDataSet;

private:
    QLabel* m_valueLabel;
    class QHBoxLayout* m_valueRow;
};
