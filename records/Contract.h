#pragma once

#include "RecordListWindow.h"

class QAction;
class QLabel;
class QPlainTextEdit;

// "合同列表": the list window of the contracts, where all work on contracts starts, the payments
// among it.
//
// Views (tabs): 欠款合同 (received less than the amount; an empty received amount counts as
// nothing received), by customer, 所有合同, and the result of 查找合同. The list reads the
// contract table alone, so a contract whose customer or project is gone is listed all the same.
// 付款 adds the amount typed to what the database holds for the contract, so a payment recorded
// meanwhile in another window is kept, and the list is read again.
class TfrmContract : public RecordListWindow {
    Q_OBJECT
public:
    static constexpr int UnpaidView = -2;
    static constexpr int ByCustomerView = 0;
    static constexpr int AllView = -3;

    explicit TfrmContract(QWidget* parent = nullptr);

    // The summary of one contract (":ID"), which the plans test reads.
    static QString SummaryStatement();

    QLabel* lblMoney;
    QLabel* lblPayed;
    QLabel* lblUnpayed;
    QPlainTextEdit* mmoRemark;

    QAction* acnNew;
    QAction* acnDelete;
    QAction* acnEdit;
    QAction* acnPrint;
    QAction* acnNewAction;
    QAction* acnNewPaying;
    QAction* acnImport;
    QAction* acnExport;
    QAction* acnProperty;

protected:
    void clearSummary() override;
    bool readSummary(int id) override;
};
