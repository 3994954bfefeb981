#pragma once

#include "LookForListDialog.h"

// "产品查找列表": picks one product, or several in multi-select mode, by a fragment of its name.
// Each caller creates it, uses it modally and frees it. The list stays empty until "查找"; a pick
// hands over the product's key, name, unit and price (SelectedName is the name, not the category
// that the first column shows).
class TfrmProductLookForList : public LookForListDialog {
    Q_OBJECT
public:
    explicit TfrmProductLookForList(QWidget* parent = nullptr);

    QString SelectedUnit;
    QString SelectedPrice;

protected:
    bool fillList(const QString& searchText) override;
};
