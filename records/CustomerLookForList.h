#pragma once

#include "LookForListDialog.h"

// "客户查找列表": picks one customer, or several in multi-select mode, by a fragment of its name.
// Every customer can be found, also one whose keyword references name no row. Each opening starts
// with an empty list and no pick; the search text stays.
class TfrmCustomerLookForList : public LookForListDialog {
    Q_OBJECT
public:
    explicit TfrmCustomerLookForList(QWidget* parent = nullptr);
    // The statement of the list for a search text, with its bound values.
    static SqlCondition ListStatement(const QString& searchText);

protected:
    bool fillList(const QString& searchText) override;
    void showEvent(QShowEvent* event) override;
};
