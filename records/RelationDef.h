#pragma once

#include "WindowInterfaces.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TListView;

// The dialog "关系定义": relates one object one to one or several objects two (customers or
// contact persons) with a relation keyword and a remark. One shared instance
// (SharedDialogs::Get("TfrmRelationDef")); its fields keep their values between openings, so an
// opener sets what it needs, shows it with exec() and resets what it set:
//   - a new relation from the own record: RelationKind, Object1Id = own key, Object2Ids empty;
//   - a new relation towards the own record(s): Object1Id = -1, Object2Ids = the own keys;
//   - editing a stored pair (see ReadRelation in Relations.h): Object1Id = its ID1,
//     Object2Ids = {its ID2}, RelationId and RemarkText of the row;
// point OnSaved at the opener's refresh (ISavedNotify) before exec() and clear it afterwards; set
// Object1Id back to -1 (and after an edit RelationId to -1 and RemarkText to "").
// OK writes every pair (object one, object two) in one transaction (ReplaceRelations) and closes;
// when the write fails, the dialog says so and stays open with the user's input.
class TfrmRelationDef : public QDialog, public ISavedNotify {
    Q_OBJECT
public:
    explicit TfrmRelationDef(QWidget* parent = nullptr);

    int RelationKind = 0;    // 0 customers, 1 contact persons
    int Object1Id = -1;      // object one; -1 lets the user pick it
    QStringList Object2Ids;  // keys (decimal text) of the objects two shown at the start
    int RelationId = -1;     // keyword to preselect; below 1 selects the first
    QString RemarkText;      // remark to show

    // Fills the controls from the fields (what showing the dialog does).
    void FormShow();
    // The OK button: writes the relations; true when they were written (the dialog then closes).
    bool SaveRelations();
    void SetOnSaved(std::function<void()> onSaved) override
    {
        ConnectOnSaved(this, &TfrmRelationDef::OnSaved, &m_onSavedConnection, std::move(onSaved));
    }

signals:
    // After the relations were written.
    void OnSaved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QMetaObject::Connection m_onSavedConnection;
    bool isContacts() const { return RelationKind == 1; }
    bool pickRecord(int* key);
    void BitBtn1Click();
    void btnAdd2Click();
    void btnDelete2Click();
    void cbxRelationSelect(int index);
    void UpdateOkButton();

    QComboBox* cbxObject1;
    QPushButton* BitBtn1;
    TListView* lvwObject2;
    QPushButton* btnAdd2;
    QPushButton* btnDelete2;
    QComboBox* cbxRelation;
    QPlainTextEdit* mmoRemark;
    QPushButton* btnOk;
    QPushButton* Button6;
};
