#pragma once

#include "LookForListDialog.h"

// "合同查找列表": picks one contract, or several in multi-select mode, by a fragment of its subject
// (a LIKE pattern, as in every search). A pick is named by the contract's code, the first column. Every contract can
// be found, also one whose project or customer is gone. Each opening starts with an empty list and
// no pick; the search text stays.
class TfrmContractLookForList : public LookForListDialog {
    Q_OBJECT
public:
    explicit TfrmContractLookForList(QWidget* parent = nullptr);

protected:
    bool fillList(const QString& searchText) override;
    void showEvent(QShowEvent* event) override;
};
