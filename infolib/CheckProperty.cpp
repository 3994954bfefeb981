/*
 * Edits one cash-journal entry in a dialog with a date picker, an expense field, an income field,
 * a category list and a remark. The constructor builds the form, starts at the current moment and
 * loads the categories; setEntry fills the dialog for an update or a view. SaveJournalEntry checks
 * the date, the amounts and the category's kind, then inserts or updates through CashJournal and
 * requeries the shared financing query. The picker holds only the date, and m_timeOfDay holds the
 * time, so every read and write of the moment goes through entryDateTime and setEntryDateTime.
 * FirstSavedDate remembers the first save, so a later save at the same moment moves one second on.
 */
#include "CheckProperty.h"

#include "AmountField.h"
#include "CashJournal.h"
#include "Clock.h"
#include "DataModuleResourceData.h"
#include "ResourceDataControls.h"
#include "DbConversions.h"
#include "DateTimeTyping.h"
#include "DbQuery.h"
#include "IncomeAndExpensesType.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "MoneyAmount.h"
#include "ProcessStarter.h"
#include "Prompt.h"
#include "SettingsStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

using CashJournal::Money;
using InfoLibSearch::showDatabaseError;

TfrmCheckProperty::TfrmCheckProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckProperty"));
    setWindowTitle(QStringLiteral("收支属性"));

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EnableSectionTyping(DateTimePicker1);
    // Only digits and the decimal point reach the amount fields.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    // One validator serves both amount fields; it still lets through texts such as "1.2.3", so
    // readAmount decides what counts as an amount.
    LabeledEdit1->setValidator(digits);
    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    LabeledEdit2->setValidator(digits);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("计算器"));

    const InfoLibForm::EditorButtons buttons =
        InfoLibForm::newEditorButtons(this, QStringLiteral("编辑分类"), QStringLiteral("btnEditType"));
    btnSaveAndNew = buttons.saveAndNew;
    btnSaveAndClose = buttons.saveAndClose;
    btnClose = buttons.close;
    btnEditType = buttons.fourth;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("日    期"), DateTimePicker1);
    auto* expense = new QHBoxLayout;
    expense->addWidget(LabeledEdit1, 1);
    expense->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("支出金额"), expense);
    form->addRow(QStringLiteral("收入金额"), LabeledEdit2);
    form->addRow(QStringLiteral("收支分类"), ComboBox1);
    form->addRow(QStringLiteral("说    明"), Memo1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    InfoLibForm::enterMovesFocus(this);

    // A new entry starts at the current moment, and the time of day is kept aside from the picker.
    setEntryDateTime(Clock::now());
    LoadEntryCategories();

    // Leaving either amount field tidies its text and may zero the other field; the arguments are
    // swapped for the income field.
    connect(LabeledEdit1, &QLineEdit::editingFinished, this, [this] { amountLeft(LabeledEdit1, LabeledEdit2); });
    connect(LabeledEdit2, &QLineEdit::editingFinished, this, [this] { amountLeft(LabeledEdit2, LabeledEdit1); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        // The calculator command comes from the Programs/Calculator setting, with gnome-calculator
        // as the default; a start that fails only prompts.
        if (!ProcessStarter::startCommand(SettingsStore::value(QStringLiteral("Programs/Calculator"),
                                                               QStringLiteral("gnome-calculator"))))
            Prompt::information(QStringLiteral("无法启动计算器！"), this);
    });
    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] {
        if (SaveJournalEntry())
            accept();
    });
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] {
        if (!SaveJournalEntry())
            return;
        // After a good save, the next entry starts one second later, so that entries saved in a
        // row keep their order.
        setEntryDateTime(entryDateTime().addSecs(1));
        LabeledEdit1->clear();
        LabeledEdit2->clear();
        Memo1->clear();
        // Back to Insert with no key, so the next save adds a row instead of overwriting the one
        // just stored. The category stays selected.
        EditMode = Mode::Insert;
        EntryKey = -1;
        LabeledEdit2->setFocus();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEditType, &QPushButton::clicked, this, &TfrmCheckProperty::EditCategories);
}

QDateTime TfrmCheckProperty::entryDateTime() const
{
    // The picker's date joined with the kept time of day.
    return QDateTime(DateTimePicker1->date(), m_timeOfDay);
}

void TfrmCheckProperty::setEntryDateTime(const QDateTime& moment)
{
    // Milliseconds are dropped, so 10:15:30.750 is kept as 10:15:30 and the one-second steps work
    // on whole seconds.
    m_timeOfDay = QTime(moment.time().hour(), moment.time().minute(), moment.time().second());
    DateTimePicker1->setDate(moment.date());
}

void TfrmCheckProperty::setEntry(Mode mode, qint64 key, const QDateTime& date, const QString& expense,
                                 const QString& income, const QString& category, const QString& remark)
{
    // Mode and key are set first; SaveJournalEntry reads them to choose between update and insert.
    EditMode = mode;
    EntryKey = key;
    setEntryDateTime(date);
    LabeledEdit1->setText(expense);
    LabeledEdit2->setText(income);
    InfoLibForm::selectText(ComboBox1, category);
    Memo1->setPlainText(remark);
    // Insert and Update leave every control editable; only View goes on to lock the dialog.
    if (mode != Mode::View)
        return;
    InfoLibForm::enterViewMode({btnSaveAndNew, btnSaveAndClose, btnEditType}, {LabeledEdit1, LabeledEdit2},
                               {DateTimePicker1, ComboBox1, Memo1});
}

void TfrmCheckProperty::LoadEntryCategories()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    // Fills the list with category names, each keyed by its IncomeAndExpensesTypeID;
    // SaveJournalEntry reads that key back through currentData.
    if (!ComboBoxLoadData(*dm, ComboBox1, &dm->ADOConnection_Main, {}, QStringLiteral("IncomeAndExpensesType"),
                              QStringLiteral("IncomeAndExpensesType"), false, QStringLiteral("IncomeAndExpensesTypeID"),
                              false, {}))
        showDatabaseError(this, dm->lastError());
    // No category is preselected, so SaveJournalEntry's index check makes the user choose one.
    ComboBox1->setCurrentIndex(-1);
}

bool TfrmCheckProperty::readAmount(QLineEdit* edit, Money* value)
{
    if (CashJournal::parseMoney(edit->text(), value))
        return true;
    // The message tells an amount that is too large apart from text that is no amount at all, and
    // names the field by which edit it is.
    if (MoneyAmount::read(edit->text()) == MoneyAmount::Reading::TooLarge)
        Prompt::information(AmountField::tooLargeText(edit == LabeledEdit1 ? QStringLiteral("支出金额") : QStringLiteral("收入金额"),
                                                      AmountField::Sign::NotNegative),
                            this);
    else
        Prompt::information(QStringLiteral("“") + edit->text() + QStringLiteral("”不是有效的金额！"), this);
    edit->setFocus();
    return false;
}

void TfrmCheckProperty::amountLeft(QLineEdit* left, QLineEdit* other)
{
    // View mode, with its read-only fields, and empty fields are left alone, so leaving a blank
    // field raises no prompt.
    if (left->isReadOnly() || left->text().isEmpty())
        return;
    Money value = 0;
    if (!readAmount(left, &value))
        return;
    // Only an amount clears the other field: leaving a field that holds 0 must not wipe the
    // amount typed into the other one.
    if (value != 0)
        other->setText(QStringLiteral("0"));
    // The field is rewritten in the journal's money form.
    left->setText(CashJournal::moneyText(value));
}

bool TfrmCheckProperty::SaveJournalEntry()
{
    // A viewed entry is never saved.
    if (EditMode == Mode::View)
        return false;
    // A part of the date still being typed is taken first (保存并关闭 just took the focus from
    // it); one refused has said so with its beep, and nothing is stored.
    if (!TakeTypedDateTimes(this))
        return false;
    // The current moment is taken once, so the check and the reset below use the same value.
    const QDateTime now = Clock::now();
    QDateTime moment = entryDateTime();
    // The date is what the user sees and picks; the time of day is the program's own and may
    // stand a second or two ahead after quick "保存并新建" steps.
    if (moment.date() > now.date()) {
        Prompt::information(QStringLiteral("不能超前建立收支记录！"), this);
        // A future date is refused, and the picker is set back to today.
        setEntryDateTime(now);
        return false;
    }
    // A "0" in either field passes here, and the zero-amount question further down then asks about
    // it.
    if (LabeledEdit1->text().isEmpty() && LabeledEdit2->text().isEmpty()) {
        Prompt::information(QStringLiteral("请填写收支金额！"), this);
        LabeledEdit1->setFocus();
        return false;
    }
    if (ComboBox1->currentIndex() < 0) {
        Prompt::information(QStringLiteral("请选择分类！"), this);
        ComboBox1->setFocus();
        return false;
    }
    Money expense = 0;
    Money income = 0;
    // Each non-empty field is read by the money rule; an empty field stays 0, and a refusal stops
    // the save.
    for (auto [edit, value] : {std::pair{LabeledEdit1, &expense}, std::pair{LabeledEdit2, &income}}) {
        if (!edit->text().isEmpty() && !readAmount(edit, value))
            return false;
    }
    // An income wins over an expense typed beside it, as the entry holds one amount.
    if (income > 0)
        expense = 0;

    TDataModuleResourceData* dm = DataModuleResourceData;
    TLazyConnection* c = &dm->ADOConnection_Main;
    // The connection is opened only when needed; a failure stores nothing.
    if (!c->Connect()) {
        showDatabaseError(this, c->lastError());
        return false;
    }
    const qint64 typeId = ComboBox1->currentData().toLongLong();
    DbQuery kind(c);
    kind.setSql(QStringLiteral("SELECT IncomeAndExpensesTypeProperty FROM IncomeAndExpensesType "
                               "WHERE IncomeAndExpensesTypeID = :Key"));
    kind.bindInteger(QStringLiteral("Key"), typeId);
    if (!kind.open()) {
        showDatabaseError(this, kind.lastError());
        return false;
    }
    // A category row that is missing gives an empty kind, and an empty kind passes both kind
    // checks, as does any kind other than 支出 and 收入.
    const QString property = kind.rowCount() > 0 ? kind.text(0) : QString();
    if (property == QStringLiteral("支出") && income > 0) {
        Prompt::information(QStringLiteral("您选择的是支出类，请重新确定收支类别！"), this);
        ComboBox1->setFocus();
        return false;
    }
    if (property == QStringLiteral("收入") && expense > 0) {
        Prompt::information(QStringLiteral("您选择的是收入类，请重新确定收支类别！"), this);
        ComboBox1->setFocus();
        return false;
    }
    QString remark = Memo1->toPlainText();
    // An empty remark is stored as a single space.
    if (remark.isEmpty())
        remark = QStringLiteral(" ");
    // Both amounts zero: the save goes ahead only when the user confirms it.
    if (income == 0 && expense == 0
        && !Prompt::question(QStringLiteral("您确定填写零金额吗？"), this, QStringLiteral("金额提醒")))
        return false;
    // A second entry saved from this editor at the same moment goes one second after the first.
    if (DbConversions::canonicalDateTime(moment) == FirstSavedDate) {
        // For example, a first save at 10:00:00 followed by another at 10:00:00 stores the second
        // at 10:00:01, and the picker shows the new moment.
        moment = moment.addSecs(1);
        setEntryDateTime(moment);
    }

    CashJournal::Entry entry;
    // Update reuses the loaded key; Insert passes -1, and insertEntry writes the new row's key
    // back into entry.
    entry.key = EditMode == Mode::Update ? EntryKey : -1;
    entry.date = moment;
    entry.typeId = typeId;
    entry.income = income;
    entry.expense = expense;
    entry.remark = remark;
    QString error;
    const bool ok = EditMode == Mode::Update ? CashJournal::updateEntry(c, entry, &error)
                                             : CashJournal::insertEntry(c, &entry, &error);
    if (!ok) {
        showDatabaseError(this, error);
        return false;
    }
    // The stored row's key is kept.
    EntryKey = entry.key;
    // The shared journal query is refreshed so that its grid shows the change. A failure here is
    // only reported, and the save still counts as done.
    if (!dm->ADOQuery_Financing.requery())
        showDatabaseError(this, dm->ADOQuery_Financing.lastError());
    // Only the first save sets this, so every later save is compared with that one moment.
    if (FirstSavedDate.isEmpty())
        FirstSavedDate = DbConversions::canonicalDateTime(moment);
    return true;
}

void TfrmCheckProperty::EditCategories()
{
    QString name;
    {
        // The category editor lives in its own scope, so it is destroyed before the list is
        // reloaded.
        TfrmIncomeAndExpensesType types(this);
        types.exec();
        name = types.editText();
    }
    const QString current = ComboBox1->currentText();
    // Reloading clears the selection (see LoadEntryCategories), so a selection has to be made
    // again afterwards.
    LoadEntryCategories();
    // When inserting, the name last typed in the category editor is chosen if it is now in the
    // list; otherwise the earlier choice is restored by its text.
    if (EditMode == Mode::Insert && InfoLibForm::selectText(ComboBox1, name.trimmed()))
        return;
    InfoLibForm::selectText(ComboBox1, current);
}
