#pragma once

#include "RecordListWindow.h"

class QAction;
class QLabel;
class QPlainTextEdit;

// "客户列表": the list window of the customers, and where all work on customers starts.
//
// Views (tabs): 最近客户 (created or changed on one of the last five calendar days), by area, by
// type, by trade, 所有客户, and the result of 查找客户. The list joins the keyword tables with inner
// joins: a customer whose trade, type or area row is gone shows in no view (the customer picker
// still finds it). Commands that open windows of other parts of the program stay disabled while
// those windows are not part of the build.
class TfrmCustomer : public RecordListWindow {
    Q_OBJECT
public:
    explicit TfrmCustomer(QWidget* parent = nullptr);

    // What the command states read of the one selected record, by its key (":ID").
    static QString StateStatement();

    QLabel* lblCreatedTime;
    QLabel* lblLastCommunicateTime;
    QLabel* lblLastCommunicateType;
    QPlainTextEdit* mmoNote;

    QAction* acnNew;
    QAction* acnDelete;
    QAction* acnEdit;
    QAction* acnPrint;
    QAction* acnNewAction;
    QAction* acnNewRelation;
    QAction* acnNewCorrMan;
    QAction* acnNewProject;
    QAction* acnNewContract;
    QAction* acnSendFax;
    QAction* acnValid;
    QAction* acnImport;
    QAction* acnExport;
    QAction* acnOpenHomePage;

protected:
    void clearSummary() override;
    bool readSummary(int id) override;
    void UpdateCommandStates(int selectedCount) override;

private:
    QWidget* buildSummary();
    void openCustomerEditor(int id);
    void acnValidExecute();
    void acnOpenHomePageExecute();
};
