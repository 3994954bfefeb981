#pragma once

#include "LookForListDialog.h"

// "项目查找列表": picks one project, or several in multi-select mode, by a fragment of its subject
// (a LIKE pattern, as in every search). Every project can be found, also one whose customer or keyword rows are
// gone. Each opening starts with an empty list and no pick; the search text stays.
class TfrmProjectLookForList : public LookForListDialog {
    Q_OBJECT
public:
    explicit TfrmProjectLookForList(QWidget* parent = nullptr);

protected:
    bool fillList(const QString& searchText) override;
    void showEvent(QShowEvent* event) override;
};
