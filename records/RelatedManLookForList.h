#pragma once

#include "LookForListDialog.h"

// "联系人查找列表": picks one contact person, or several in multi-select mode, by a fragment of its
// own name or of its customer's name. Each opening starts with an empty list and no pick.
class TfrmRelatedManLookForList : public LookForListDialog {
    Q_OBJECT
public:
    explicit TfrmRelatedManLookForList(QWidget* parent = nullptr);
    // The statement of the list for a search text, with its bound values.
    static SqlCondition ListStatement(const QString& searchText);

protected:
    bool fillList(const QString& searchText) override;
    void showEvent(QShowEvent* event) override;
};
