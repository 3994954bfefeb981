#pragma once

#include "RecordListWindow.h"

class QAction;
class QLabel;
class QPlainTextEdit;

// "联系人列表": the list window of the contact persons, where all work on them starts, and from
// which they are handed to the composition window and to envelope printing.
//
// Views (tabs): 最近联系人 (created or changed on one of the last five calendar days), 个人联系人,
// by customer (business contacts only: personal contacts never show under a customer), 所有联系人,
// and the result of 查找联系人. Unlike the customer list it joins with outer joins, so a contact
// person whose customer or rank row is gone still shows, with that cell empty. Commands that open
// windows of other parts of the program stay disabled while those windows are not registered.
class TfrmRelatedMan : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmRelatedMan(QWidget* parent = nullptr);

    void RefreshContactList() { RefreshData(); }

    // What the command states read of the one selected record, by its key (":ID").
    static QString StateStatement();

    QLabel* lblMobileTelephone;
    QLabel* lblEmail;
    QLabel* lblDepartment;
    QPlainTextEdit* mmoRemark;

    QAction* acnNew;
    QAction* acnDelete;
    QAction* acnEdit;
    QAction* acnPrint;
    QAction* acnPrintLetter;
    QAction* acnSendMail;
    QAction* acnSendFax;
    QAction* acnSendShortMessage;
    QAction* acnNewAction;
    QAction* acnNewRelation;
    QAction* acnNewProject;
    QAction* acnValid;
    QAction* acnMain;
    QAction* acnPersonal;
    QAction* acnImport;
    QAction* acnExport;

protected:
    void clearSummary() override;
    bool readSummary(int id) override;
    void UpdateCommandStates(int selectedCount) override;

private:
    QWidget* buildSummary();
    void openContactEditor(int id);
    void sendToComposition(int channel);
    void acnValidExecute();
    // 主联系人 and 个人联系人: the yes/no column flipped for the one selected row, and its cell.
    void toggleFlag(QAction* action, const QString& column, int cell, const QString& what);
};
