#pragma once

#include "LookForListDialog.h"

// Picks one or several actions (never a recurrence master); the export wizard opens it in
// multi-select mode. The last search stays for the next opening.
class TfrmActionLookForList : public LookForListDialog {
    Q_OBJECT
public:
    explicit TfrmActionLookForList(QWidget* parent = nullptr);

protected:
    void fillList(const QString& searchText) override;
};
