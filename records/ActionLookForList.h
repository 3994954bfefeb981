#pragma once

#include "LookForListDialog.h"

// Picks one or several actions (never a recurrence master); the export wizard opens it in
// multi-select mode. The last search stays for the next opening.
class TfrmActionLookForList : public LookForListDialog {
    Q_OBJECT
public:
    explicit TfrmActionLookForList(QWidget* parent = nullptr);
    // The statement of the list for a search text, with its bound values.
    static SqlCondition ListStatement(const QString& searchText);

protected:
    bool fillList(const QString& searchText) override;
};
