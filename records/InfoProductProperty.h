#pragma once

#include "WindowInterfaces.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// A window that lists the product categories and fills them again when the category editor (opened
// from the product editor) changed them.
class IProductCategories {
public:
    virtual ~IProductCategories() = default;
    virtual void RefillCategories() = 0;
};

// "产品": the modal editor of one product, created by its opener for one use. LoadRecord(-1)
// prepares a new product ("Insert"), LoadRecord(key) the product of that key ("Update"); the
// opener then shows it and refreshes its own list afterwards.
//
// Saving checks the fields in a fixed order and stops at the first fault with its message, the
// cursor in that field. A product name is unique without regard to letter case. A new product
// takes the next key of Product; a refusal of the database is shown with its reason and the editor
// stays open with what was typed.
class TfrmInfoProductProperty : public QDialog, public IRecordWindow {
    Q_OBJECT
public:
    explicit TfrmInfoProductProperty(QWidget* parent = nullptr);

    QString EditMode = QStringLiteral("Insert"); // "Insert" or "Update"
    QString ProductKey;                          // the edited product's key as text

    // False when the product of that key cannot be read.
    bool LoadRecord(int key) override;
    // Checks and writes the product; true when it was written.
    bool SaveProductRecord();

    QTabWidget* PageControl1;
    QLineEdit* LabeledEdit2; // 名称
    QLineEdit* LabeledEdit1; // 型号
    QComboBox* ComboBox1;    // 分类
    QLineEdit* LabeledEdit3; // 单位
    QLineEdit* LabeledEdit4; // 编码
    QLineEdit* LabeledEdit5; // 单价
    QLineEdit* LabeledEdit6; // 库存
    QPlainTextEdit* Memo1;   // 备注
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnClose;
    QPushButton* btnEditType;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillCategories();
    void selectCategory(const QString& name);
    void clearFields();
    bool refuse(const QString& message, QWidget* field);
    void editCategories();
};
