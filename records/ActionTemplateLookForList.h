#pragma once

#include "LookForListDialog.h"

// Picks the message template of an action; the action editor's "设置模板(&S)" opens it.
class TfrmActionTemplateLookForList : public LookForListDialog {
    Q_OBJECT
public:
    explicit TfrmActionTemplateLookForList(QWidget* parent = nullptr);
    // The statement of the list for a search text, with its bound values.
    static SqlCondition ListStatement(const QString& searchText);

protected:
    bool fillList(const QString& searchText) override;
    // OK closes even without a pick: the action then keeps no template.
    bool okNeedsSelection() const override { return false; }
    void showEvent(QShowEvent* event) override;
};
