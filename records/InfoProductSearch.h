#pragma once

#include "RecordSearchDialog.h"

class QComboBox;
class QLineEdit;

// "产品查询": the criteria of the product list's search. The list creates it for one search and
// frees it; its SearchFilter carries the condition, grafted onto the list's own query (which joins
// the categories, so the category is matched by its name).
class TfrmInfoProductSearch : public RecordSearchDialog {
    Q_OBJECT
public:
    explicit TfrmInfoProductSearch(QWidget* parent = nullptr);

    QLineEdit* edtSubject;   // 产品名称
    QComboBox* cbxType;      // 类型
    QLineEdit* LabeledEdit4; // 产品型号
    QLineEdit* LabeledEdit1; // 编码
    QLineEdit* LabeledEdit2; // 单位
    QLineEdit* LabeledEdit3; // 价格: a condition with 全字匹配 only

protected:
    QList<SqlCondition> criteria(const QString& wildcard) const override;
};
