/*
 * Shows the cash journal in a window. A period view or a search fills the shared
 * ADOQuery_Financing dataset shown in the grid, and the status bar sums the same rows.
 * runCondition is the one loading path: it keeps the WHERE text and its bindings in m_condition
 * and m_values, which showStatistics reuses for its count, sum and closing-balance queries, and
 * then it refreshes the buttons. New and edited entries go through the TfrmCheckProperty dialog,
 * while deletion calls CashJournal::deleteEntry so that later balances move with it.
 */
#include "Check.h"

#include "CashJournal.h"
#include "CheckProperty.h"
#include "Clock.h"
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "ResourceDataControls.h"
#include "DbConversions.h"
#include "DateTimeTyping.h"
#include "DbQuery.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "PinyinSearch.h"
#include "Prompt.h"
#include "SqlCondition.h"
#include "ViewOnlyData.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using CashJournal::Money;
using InfoLibSearch::showDatabaseError;

namespace {
// Ten status panels. Each caption at an even index is followed by a value panel at the next odd
// index, which showStatistics fills: 1 and 5 are counts, 3 and 7 are sums, and 9 is the closing
// balance.
const char* const PanelCaptions[] = {"收入笔数", nullptr, "金额（元）", nullptr, "支出笔数",
                                     nullptr,    "金额（元）", nullptr, "帐面余额（元）", nullptr};
// Appended as the last item of the type list. SearchJournal compares the chosen text with it to
// leave the type out of the filter.
const QString AllCategories = QStringLiteral("全部分类");
} // namespace

TfrmCheck::TfrmCheck(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCheck"));
    setWindowTitle(QStringLiteral("日记帐"));

    const InfoLibForm::ListPages pages = InfoLibForm::newListPages(this);
    PageControl1 = pages.control;
    QWidget* searchPage = pages.search;
    QWidget* keepPage = pages.keep;
    btnNew = pages.btnNew;
    btnDelete = pages.btnDelete;
    btnEdit = pages.btnEdit;

    ComboBox1 = new QComboBox(keepPage);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The item order matches the views array in RunJournalView: index 0 is today and index 3 is
    // the year.
    ComboBox1->addItems({QStringLiteral("今天的"), QStringLiteral("本周的"), QStringLiteral("本月的"), QStringLiteral("今年的")});
    auto* keep = new QHBoxLayout(keepPage);
    keep->addWidget(new QLabel(QStringLiteral(" 选择视图 "), keepPage));
    keep->addWidget(ComboBox1);
    keep->addSpacing(20);
    for (QPushButton* b : {btnNew, btnDelete, btnEdit})
        keep->addWidget(b);
    keep->addStretch();

    DateTimePicker2 = new QDateEdit(searchPage);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker1 = new QDateEdit(searchPage);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    for (QDateEdit* d : {DateTimePicker2, DateTimePicker1}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(Clock::today());
        EnableSectionTyping(d);
    }
    ComboBox2 = new QComboBox(searchPage);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(140);
    Edit1 = new QLineEdit(searchPage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn1 = InfoLibForm::newButton(QStringLiteral("查找"), QStringLiteral("BitBtn1"), searchPage);
    auto* search = new QHBoxLayout(searchPage);
    // DateTimePicker2 is labelled as the start and DateTimePicker1 as the end, and SearchJournal
    // uses them as the first and last day in that order.
    const std::pair<const char*, QWidget*> searchFields[] = {
        {"起始", DateTimePicker2}, {"截至", DateTimePicker1}, {"收支类型", ComboBox2}, {"说明", Edit1}};
    for (const auto& [caption, control] : searchFields) {
        auto* label = new QLabel(QString::fromUtf8(caption), searchPage);
        label->setBuddy(control);
        search->addWidget(label);
        search->addWidget(control);
    }
    search->addWidget(BitBtn1);
    search->addStretch();

    TDataModuleResourceData* dm = DataModuleResourceData;
    DBGrid_Financing = new TDBGrid(this);
    DBGrid_Financing->setObjectName(QStringLiteral("DBGrid_Financing"));
    DBGrid_Financing->setDataSet(&dm->ADOQuery_Financing);
    DBGrid_Financing->setColumns(
        {"IncomeAndExpensesDate", "Up_IncomeAndExpensesType", "IncomeMoney", "ExpensesMoney", "Balance", "Remark"});
    DBGrid_Financing->setColumnWidth(0, 150);
    DBGrid_Financing->horizontalHeader()->setStretchLastSection(true);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 10; ++i) {
        m_panels[i] = new QLabel(PanelCaptions[i] ? QString::fromUtf8(PanelCaptions[i]) : QString(), StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Value panels have no caption, so they get a minimum width to keep the numbers from
        // collapsing when empty.
        if (!PanelCaptions[i])
            m_panels[i]->setMinimumWidth(90);
        StatusBar1->addWidget(m_panels[i]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(DBGrid_Financing, 1);
    layout->addWidget(StatusBar1);
    // The tab strip is held to its preferred height, so the grid, with stretch 1, takes the rest
    // of the space.
    PageControl1->setMaximumHeight(PageControl1->sizeHint().height());
    PageControl1->setCurrentIndex(1);

    TPinyinComboSearch::attach(ComboBox2);
    loadSearchCategories();

    connect(ComboBox1, &QComboBox::activated, this, &TfrmCheck::RunJournalView);
    connect(btnNew, &QPushButton::clicked, this, &TfrmCheck::NewEntry);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCheck::DeleteEntry);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmCheck::EditEntry);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmCheck::SearchJournal);
    connect(DBGrid_Financing, &TDBGrid::recordDoubleClicked, this, &TfrmCheck::ViewEntry);
    // Any reset of the shared dataset, from this window or elsewhere, re-evaluates the buttons.
    connect(&dm->ADOQuery_Financing, &QAbstractItemModel::modelReset, this, &TfrmCheck::UpdateJournalCommands);

    // ComboBox1 starts on its first item, so the window opens on today's entries.
    RunJournalView();
}

void TfrmCheck::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The buttons are re-evaluated on every show, reading the view-only state and the row count
    // afresh.
    UpdateJournalCommands();
}

QString TfrmCheck::panelText(int panel) const
{
    // An index outside 0..9 gives an empty string instead of reaching past the array.
    return panel >= 0 && panel < 10 ? m_panels[panel]->text() : QString();
}

void TfrmCheck::loadSearchCategories()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    if (!ComboBoxLoadData(*dm, ComboBox2, &dm->ADOConnection_Main, {}, QStringLiteral("IncomeAndExpensesType"),
                              QStringLiteral("IncomeAndExpensesType"), false, QStringLiteral("IncomeAndExpensesTypeID"),
                              false, {}))
        showDatabaseError(this, dm->lastError());
    // Added even when loading the types failed, so the list always holds this item and starts on
    // it, which means no type filter.
    ComboBox2->addItem(AllCategories);
    ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
}

void TfrmCheck::RunJournalView()
{
    static const CashJournal::View views[] = {CashJournal::View::Today, CashJournal::View::Week,
                                              CashJournal::View::Month, CashJournal::View::Year};
    // With no selection, currentIndex is -1, which the clamp turns into 0 (today).
    const int index = qBound(0, ComboBox1->currentIndex(), 3);
    const CashJournal::Range range = CashJournal::viewRange(views[index], Clock::now());
    runCondition(QStringLiteral("IncomeAndExpensesDate >= :DateFrom AND IncomeAndExpensesDate < :DateTo"),
                 {{QStringLiteral("DateFrom"), range.from}, {QStringLiteral("DateTo"), range.to}});
}

void TfrmCheck::SearchJournal()
{
    // When the typed dates are not taken, nothing is searched.
    if (!TakeTypedDateTimes(this))
        return;
    // Both days are included: the end bound is the start of the day after DateTimePicker1's date.
    const CashJournal::Range range = CashJournal::dayRange(DateTimePicker2->date(), DateTimePicker1->date());
    QString condition = QStringLiteral("IncomeAndExpensesDate >= :DateFrom AND IncomeAndExpensesDate < :DateTo");
    Bindings values{{QStringLiteral("DateFrom"), range.from}, {QStringLiteral("DateTo"), range.to}};
    // A type filter is added only for a real category, and the key is taken from the item's data,
    // not its text.
    if (ComboBox2->currentIndex() >= 0 && ComboBox2->currentText() != AllCategories) {
        condition += QStringLiteral(" AND IncomeAndExpensesTypeID = :TypeID");
        values.append({QStringLiteral("TypeID"), ComboBox2->currentData().toString()});
    }
    const QString remark = Edit1->text().trimmed();
    if (!remark.isEmpty()) {
        condition += QStringLiteral(" AND Remark LIKE :Remark");
        // The remark is bound as a LIKE pattern built from the trimmed text rather than written
        // into the statement.
        values.append({QStringLiteral("Remark"), SqlCondition::likePattern(remark)});
    }
    // The empty-result prompt appears only after a successful query; a failure has already shown
    // its error in runCondition.
    if (runCondition(condition, values) && DataModuleResourceData->ADOQuery_Financing.recordCount() == 0)
        Prompt::information(QStringLiteral("没有查到符合条件的信息！"), this);
}

bool TfrmCheck::runCondition(const QString& condition, const Bindings& values)
{
    // Kept before opening, even if opening fails, so showStatistics uses the same filter and
    // bindings as the grid.
    m_condition = condition;
    m_values = values;
    TDataSetModel& journal = DataModuleResourceData->ADOQuery_Financing;
    // The condition text comes only from fixed fragments, and its values are bound. Ordering by
    // date-time, then key, is the journal's own order, so the Balance column reads as a running
    // balance down the grid.
    journal.setSql(QStringLiteral("SELECT * FROM Financing WHERE ") + condition +
                   QStringLiteral(" ORDER BY IncomeAndExpensesDate, FinancingID"));
    for (const auto& [name, value] : values)
        journal.bindPlainText(name, value);
    const bool ok = journal.open();
    if (!ok)
        showDatabaseError(this, journal.lastError());
    showStatistics();
    UpdateJournalCommands();
    return ok;
}

void TfrmCheck::showStatistics()
{
    // The odd-index value panels are cleared first, so a missing condition, no connection or a
    // failed query leaves them empty rather than stale.
    for (int i = 1; i < 10; i += 2)
        m_panels[i]->clear();
    TLazyConnection* c = &DataModuleResourceData->ADOConnection_Main;
    if (m_condition.isEmpty() || !c->Connect())
        return;
    // The sums in ten-thousandths, whole numbers the engine adds exactly: each amount is within the
    // money rule's limit, which its double holds to the ten-thousandth, while their sum need not be.
    DbQuery sums(c);
    // The CASE inside count counts only rows whose amount is not zero. Each amount is scaled to
    // ten-thousandths and rounded to a whole number before summing: 12.5 becomes 125000, which
    // moneyText shows as 12.5 again.
    sums.setSql(QStringLiteral("SELECT count(CASE WHEN IncomeMoney <> 0 THEN 1 END), "
                               "coalesce(sum(CAST(round(IncomeMoney * 10000) AS INTEGER)), 0), "
                               "count(CASE WHEN ExpensesMoney <> 0 THEN 1 END), "
                               "coalesce(sum(CAST(round(ExpensesMoney * 10000) AS INTEGER)), 0) "
                               "FROM Financing WHERE ") + m_condition);
    DbQuery last(c);
    // The last row in journal order within the filter holds the closing balance of the rows shown.
    last.setSql(QStringLiteral("SELECT Balance FROM Financing WHERE ") + m_condition +
                QStringLiteral(" ORDER BY IncomeAndExpensesDate DESC, FinancingID DESC LIMIT 1"));
    for (const auto& [name, value] : std::as_const(m_values)) {
        sums.bindPlainText(name, value);
        last.bindPlainText(name, value);
    }
    if (!sums.open() || !last.open()) {
        // If sums failed, last was never opened, so the sums error is preferred.
        showDatabaseError(this, sums.lastError().isEmpty() ? last.lastError() : sums.lastError());
        return;
    }
    m_panels[1]->setText(sums.text(0));
    m_panels[3]->setText(CashJournal::moneyText(sums.integer(1)));
    m_panels[5]->setText(sums.text(2));
    m_panels[7]->setText(CashJournal::moneyText(sums.integer(3)));
    // With no rows, the balance shown is 0.
    m_panels[9]->setText(CashJournal::moneyText(last.rowCount() > 0 ? CashJournal::moneyFromText(last.text(0)) : 0));
}

void TfrmCheck::UpdateJournalCommands()
{
    const TDataSetModel& journal = DataModuleResourceData->ADOQuery_Financing;
    // Delete and edit need a current row; New needs none.
    const bool rows = journal.isOpen() && journal.recordCount() > 0;
    // A journal kept in data that may only be viewed is looked through, not changed.
    const bool writable = !ViewOnlyData::Active();
    btnNew->setEnabled(writable);
    btnDelete->setEnabled(writable && rows);
    btnEdit->setEnabled(writable && rows);
}

void TfrmCheck::NewEntry()
{
    {
        // The dialog is destroyed at the end of this block, before the view reloads.
        TfrmCheckProperty editor(this);
        editor.exec();
    }
    // Reloads the period view chosen in ComboBox1, even if a search was on screen, so the new
    // entry and the moved balances appear.
    RunJournalView();
}

void TfrmCheck::openEditor(int mode, int record)
{
    const TDataSetModel& journal = DataModuleResourceData->ADOQuery_Financing;
    // A record index outside the dataset opens nothing.
    if (record < 0 || record >= journal.recordCount())
        return;
    QDateTime date;
    DbConversions::parseDateTime(journal.text(record, QStringLiteral("IncomeAndExpensesDate")), &date);
    TfrmCheckProperty editor(this);
    // setEntry takes the expense before the income, and the type is passed as its shown name from
    // Up_IncomeAndExpensesType rather than its key.
    editor.setEntry(static_cast<TfrmCheckProperty::Mode>(mode), journal.text(record, QStringLiteral("FinancingID")).toLongLong(),
                    date,
                    journal.text(record, QStringLiteral("ExpensesMoney")), journal.text(record, QStringLiteral("IncomeMoney")),
                    journal.text(record, QStringLiteral("Up_IncomeAndExpensesType")),
                    journal.text(record, QStringLiteral("Remark")));
    editor.exec();
}

void TfrmCheck::EditEntry()
{
    const int record = DBGrid_Financing->currentRecord();
    if (record < 0)
        return;
    openEditor(int(TfrmCheckProperty::Mode::Update), record);
    TDataSetModel& journal = DataModuleResourceData->ADOQuery_Financing;
    // The dataset is queried again after the dialog closes, whether or not anything changed, and
    // the statistics are then rebuilt from m_condition.
    if (!journal.requery())
        showDatabaseError(this, journal.lastError());
    showStatistics();
    UpdateJournalCommands();
}

void TfrmCheck::ViewEntry(int record)
{
    // A double-click opens the entry in view mode and reloads nothing.
    openEditor(int(TfrmCheckProperty::Mode::View), record);
}

void TfrmCheck::DeleteEntry()
{
    const TDataSetModel& journal = DataModuleResourceData->ADOQuery_Financing;
    const int record = DBGrid_Financing->currentRecord();
    if (record < 0)
        return;
    // Nothing is deleted unless the user confirms.
    if (!Prompt::question(QStringLiteral("您确定要删除这条记录吗？"), this, QStringLiteral("提示")))
        return;
    TLazyConnection* c = &DataModuleResourceData->ADOConnection_Main;
    QString error;
    // Both failures, no connection and a failed deleteEntry with its own message, reach the single
    // error dialog below; the empty branch only routes the second one there.
    if (!c->Connect())
        error = c->lastError();
    else if (!CashJournal::deleteEntry(c, journal.text(record, QStringLiteral("FinancingID")).toLongLong(), &error)) {
    } else {
        // On success the period view is reloaded, which replaces any search result on screen.
        RunJournalView();
        return;
    }
    showDatabaseError(this, error);
}
