/*
 * Builds the contract list on RecordListWindow. The setup passes the row statement and the column
 * types, and the constructor then adds the columns, the views, a summary panel and the commands.
 * The clearSummary and readSummary overrides empty and fill that panel for one contract through
 * SummaryStatement. Payment runs through RecordContractPayment, after which the whole list is read
 * again.
 */
#include "Contract.h"

#include "ContractNewPaying.h"
#include "FormNames.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

TfrmContract::TfrmContract(QWidget* parent)
    : RecordListWindow(
          Setup{QStringLiteral("frmContract"), QStringLiteral("合同列表"), QStringLiteral("Contract"), QStringLiteral("lvwAll"),
                QStringLiteral("Contract"), QStringLiteral("合同对象"), QStringLiteral("合同"),
                // A contract whose received amount was never filled has received nothing.
                SqlCondition(QStringLiteral(
                    "SELECT Contract.ID AS ID, Code, Subject, TotalMoney, IFNULL(Payed, 0) AS Payed, "
                    "ROUND(IFNULL(TotalMoney, 0) - IFNULL(Payed, 0), 4) AS Unpayed, SignDate, Remark FROM Contract")),
                {dtString, dtString, dtMoney, dtMoney, dtMoney, dtDate, dtString}},
          parent)
{
    addColumn(QStringLiteral("编号"), 80);
    addColumn(QStringLiteral("主题"), 250);
    addColumn(QStringLiteral("总金额"), 80, Qt::AlignRight);
    addColumn(QStringLiteral("已收款"), 80, Qt::AlignRight);
    addColumn(QStringLiteral("未收款"), 80, Qt::AlignRight);
    addColumn(QStringLiteral("签单日期"), 90, Qt::AlignHCenter);
    addColumn(QStringLiteral("描述"), 300);

    // The comparison with TotalMoney has no IFNULL, so a contract with an empty TotalMoney is
    // never in this view, because a comparison with NULL is not true.
    addFixedView(QStringLiteral("欠款合同"), UnpaidView, [] {
        return SqlCondition(QStringLiteral("SELECT ID FROM Contract WHERE (IFNULL(Contract.Payed, 0) < Contract.TotalMoney)"));
    });
    addKeywordView(QStringLiteral("按照客户查看"), ByCustomerView, QStringLiteral("Customer"),
                   KeywordComboLoader(TKeywordTable::Customer), QStringLiteral("所有客户的合同"), QString());
    addFixedView(QStringLiteral("所有合同"), AllView, [] { return SqlCondition(QStringLiteral("SELECT ID FROM Contract")); });
    addSearchView(QStringLiteral("特殊查找..."), FormName::ContractSearch);

    QList<QLabel*> labels;
    // The three labels are taken by position, so the order of the three pairs here decides which
    // field each one names.
    setSummaryPanel(SummaryGroup({{QStringLiteral("总金额："), "lblMoney"},
                                  {QStringLiteral("已收款："), "lblPayed"},
                                  {QStringLiteral("余款："), "lblUnpayed"}},
                                 labels, QStringLiteral("描述："), "mmoRemark", mmoRemark));
    lblMoney = labels.at(0);
    lblPayed = labels.at(1);
    lblUnpayed = labels.at(2);

    using R = Rule;
    // -1 opens the editor for a new contract.
    auto openEditor = [this](int id) { OpenEditor(FormName::ContractProperty, id, {}, true); };
    acnNew = addCommand(QStringLiteral("acnNew"), QStringLiteral("新建"), R::Always, [openEditor] { openEditor(-1); }, {FormName::ContractProperty});
    acnDelete = addCommand(QStringLiteral("acnDelete"), QStringLiteral("删除"), R::AtLeastOne, [this] { DeleteSelected(); });
    // The guard skips the editor when no single row is selected.
    acnEdit = addCommand(QStringLiteral("acnEdit"), QStringLiteral("编辑"), R::One, [this, openEditor] {
        if (const int id = singleSelectedId(); id >= 0)
            openEditor(id);
    }, {FormName::ContractProperty});
    acnPrint = addCommand(QStringLiteral("acnPrint"), QStringLiteral("打印"), R::One, [this] { PrintSelected(3); },
                          {FormName::Print});
    acnNewAction = addCommand(QStringLiteral("acnNewAction"), QStringLiteral("新建活动(&A)"), R::One,
                              [this] { NewActionForSelected(&IRecordPreset::PresetContract); },
                              {FormName::ActionProperty});
    // A payment needs exactly one contract. Without one, nothing is asked.
    acnNewPaying = addCommand(QStringLiteral("acnNewPaying"), QStringLiteral("付款"), R::One, [this] {
        const int id = singleSelectedId();
        if (id < 0)
            return;
        // Cancel and an amount of 0 write nothing; the list is read again all the same.
        RecordContractPayment(id);
        RefreshData();
    }, {FormName::ContractNewPaying});
    acnImport = addCommand(QStringLiteral("acnImport"), QStringLiteral("导入(&I)"), R::Always, [] { ImportRecords(2); },
                           {FormName::Import});
    acnExport = addCommand(QStringLiteral("acnExport"), QStringLiteral("导出(&E)"), R::AtLeastOne, [this] { ExportSelected(3); },
                           {FormName::Export});
    // 属性 has no command here.
    acnProperty = addCommand(QStringLiteral("acnProperty"), QStringLiteral("属性(&P)"), R::One, {});
    acnProperty->setVisible(false);

    for (QAction* a : {acnNew, acnDelete, acnEdit, acnPrint})
        addToolButton(a);
    popupMenu->addActions({acnNew, acnDelete, acnEdit});
    popupMenu->addSeparator();
    popupMenu->addAction(acnNewAction);
    popupMenu->addSeparator();
    popupMenu->addAction(acnNewPaying);
    popupMenu->addSeparator();
    popupMenu->addActions({acnImport, acnExport});
    popupMenu->addSeparator();
    popupMenu->addAction(acnPrint);
    // Edit, print and export are left out.
    markWriting({acnNew, acnDelete, acnNewAction, acnNewPaying, acnImport});
    setDoubleClickCommand(acnEdit);
    // Called after every command exists, so all of them start matched to the current selection.
    refreshCommandStates();
}

QString TfrmContract::SummaryStatement()
{
    return QStringLiteral("SELECT TotalMoney, IFNULL(Payed, 0) AS Payed, ROUND(IFNULL(TotalMoney, 0) - IFNULL(Payed, 0), 4) AS Unpayed, "
                          "Remark FROM Contract WHERE ID=:ID");
}

void TfrmContract::clearSummary()
{
    lblMoney->clear();
    lblPayed->clear();
    lblUnpayed->clear();
    mmoRemark->clear();
}

bool TfrmContract::readSummary(int id)
{
    QStringList values;
    // Without a database, the panel is left as it is and no error is reported.
    if (!dmeDatabase)
        return true;
    // A failed read returns false and leaves the panel unchanged.
    if (!dmeDatabase->LoadRecordValues(values, SummaryStatement(), id))
        return false;
    // Values are looked up by column name, so their order in the statement does not matter.
    auto value = [&values](const char* name) { return RecordValues::value(values, QString::fromLatin1(name)).trimmed(); };
    lblMoney->setText(value("TotalMoney"));
    lblPayed->setText(value("Payed"));
    lblUnpayed->setText(value("Unpayed"));
    mmoRemark->setPlainText(value("Remark"));
    return true;
}
