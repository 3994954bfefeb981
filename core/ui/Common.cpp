/*
 * Collects the shared helpers of the main program: message boxes and the input box,
 * search-condition fragments, the related combos of an editor, the import wizard's caption tables,
 * address normalizers and validators, and two file and text utilities. Every condition builder
 * puts the user's text into a SqlCondition as a bound value and writes only its placeholder into
 * the SQL text, while column and table names go in as given. The combo fillers read through the
 * global dmeDatabase. A FillRelatedCombosFrom… call first looks up the starting record's customer,
 * then hands that customer and the starting key to the filler, which by default is
 * FillRelatedCombos.
 */
#include "Common.h"

#include "DbConversions.h"
#include "Prompt.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

// ---- messages ----

void ShowInfoMessage(const QString& text)
{
    Prompt::information(text, nullptr, ApplicationTitle());
}

void ShowSaveFailure(const QString& text, const QString& reason)
{
    // Without a reason the message is the text alone, with no trailing blank line.
    if (reason.isEmpty()) {
        qWarning("save failed: %s", qPrintable(text));
        ShowInfoMessage(text);
        return;
    }
    qWarning("save failed: %s %s", qPrintable(text), qPrintable(reason));
    // The two line breaks leave one blank line between the window's text and the data layer's
    // reason.
    ShowInfoMessage(text + QStringLiteral("\r\n\r\n") + reason);
}

QString ShowInputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    // The prompt service answers in place of the real box; `value` starts as the default, and a
    // refused answer returns the default just as Cancel would.
    if (Prompt::testMode()) {
        QString value = defaultText;
        return Prompt::inputText(caption, prompt, &value) ? value : defaultText;
    }
    // Title, prompt and text are all set before exec, so the box shows only this call's values.
    TfrmMyInputBox* box = frmMyInputBox();
    box->setWindowTitle(caption);
    box->sttPrompt->setText(prompt);
    box->edtContent->setText(defaultText);
    return box->exec() == QDialog::Accepted ? box->edtContent->text() : defaultText;
}

// ---- search-condition fragments ----

SqlCondition LikeCondition(const QString& text, const QString& wildcard, const QString& column)
{
    // An empty text gives an empty condition, which means no restriction.
    if (text.isEmpty())
        return {};
    SqlCondition c;
    // addText binds the pattern and returns its placeholder, so only the placeholder reaches the
    // SQL; text "ab" with wildcard "%" binds "%ab%" and yields "(column LIKE placeholder)".
    const QString pattern = c.addText(SqlCondition::likePattern(text, wildcard));
    c.append(QStringLiteral("(") + column + QStringLiteral(" LIKE ") + pattern + QStringLiteral(")"));
    return c;
}

SqlCondition ComboEqualsCondition(const QComboBox* combo, const QString& column)
{
    // Index -1 (nothing chosen) and the last index (the "no restriction" entry) both give no
    // condition; with 4 items, index 3 restricts nothing.
    if (!combo || combo->currentIndex() < 0 || combo->currentIndex() == combo->count() - 1)
        return {};
    // The item data is written into the SQL as an integer literal rather than bound; data that is
    // not a number converts to 0. For column "Type" and data 7 the result is "(Type=7)".
    return SqlCondition(QStringLiteral("(%1=%2)").arg(column).arg(combo->currentData().toInt()));
}

SqlCondition DayRangeCondition(const QString& column, const QDate& from, const QDate& to)
{
    SqlCondition c;
    // The lower bound is always bound, whether or not `to` is valid.
    const QString fromParameter = c.addDate(from);
    // An invalid `to` leaves only the lower bound.
    if (!to.isValid()) {
        c.append(QStringLiteral("(%1 >= %2)").arg(column, fromParameter));
        return c;
    }
    // The upper bound is the start of the day after `to`, and the comparison is strict, so a value
    // stored with any time on day `to` still falls inside.
    const QString toParameter = c.addDate(to.addDays(1));
    c.append(QStringLiteral("((%1 >= %2) AND (%1 < %3))").arg(column, fromParameter, toParameter));
    return c;
}

SqlCondition DateRangeCondition(const QString& interval, const QString& column, const QDateTime& from, const QDateTime& to)
{
    // Both sides are cut to the interval's unit and compared as texts, which order like the
    // moments they stand for: the column lies from `from` to `to` counted in whole units.
    static const QHash<QString, QString> units = {
        {QStringLiteral("yyyy"), QStringLiteral("strftime('%Y', %1)")},
        {QStringLiteral("m"), QStringLiteral("strftime('%Y-%m', %1)")},
        {QStringLiteral("h"), QStringLiteral("strftime('%Y-%m-%d %H', %1)")},
        {QStringLiteral("n"), QStringLiteral("strftime('%Y-%m-%d %H:%M', %1)")},
        {QStringLiteral("s"), QStringLiteral("datetime(%1)")},
    };
    // Whole days ("d", "y" and any other interval), the searches' unit, compare the stored text
    // itself so the column's index serves.
    const QString unit = units.value(interval.toLower());
    // The times of `from` and `to` are dropped here; only their dates bound the range.
    if (unit.isEmpty())
        return DayRangeCondition(column, from.date(), to.date());
    SqlCondition c;
    // Both moments are bound as parameters, and each placeholder is then wrapped in the same
    // strftime as the column.
    const QString fromParameter = c.addDateTime(from);
    const QString toParameter = c.addDateTime(to);
    // Both ends are inclusive on the cut-down text. With "m", any value in the month of `to`
    // passes, even one later than `to` itself.
    c.append(QStringLiteral("((%1 >= %2) AND (%1 <= %3))")
                 .arg(unit.arg(column), unit.arg(fromParameter), unit.arg(toParameter)));
    return c;
}

SqlCondition NameLikeSubqueryCondition(const QString& text, const QString& wildcard, const QString& column,
                                       const QString& table, const QString& nameColumn)
{
    if (text.isEmpty())
        return {};
    SqlCondition c;
    const QString pattern = c.addText(SqlCondition::likePattern(text, wildcard));
    // The column matches the IDs of the rows of `table` whose name column matches the pattern;
    // only the pattern is bound.
    c.append(QStringLiteral("(%1 IN (SELECT ID FROM %2 WHERE %3 LIKE %4))").arg(column, table, nameColumn, pattern));
    return c;
}

// ---- related combos ----

namespace {

void putOnTop(QComboBox* combo, int id, const QString& text)
{
    // Each insert lands at index 0 with the key as item data, so the entry inserted last ends up
    // first.
    combo->insertItem(0, text, id);
}

void fillRelated(QComboBox* combo, const QString& sql, QString (TdmeDatabase::*name)(int), int selectId)
{
    // A null combo is skipped, so callers may leave out any of the three.
    if (!combo)
        return;
    QStringList ids;
    // The query's first column arrives as text, one entry per row.
    dmeDatabase->LoadFirstColumn(ids, sql);
    for (const QString& idText : ids) {
        qint64 id = 0;
        // Texts that are not whole numbers are skipped, as are keys already in the combo, so no
        // key appears twice.
        if (!DbConversions::parseWholeNumber(idText, &id) || IndexOfObjectId(int(id), combo) >= 0)
            continue;
        // The member-function pointer picks the getter for the display text, such as a name or a
        // subject.
        putOnTop(combo, int(id), (dmeDatabase->*name)(int(id)));
    }
    // A negative selectId, or one not found in the combo, falls back to the top entry; selectId 12
    // missing from the combo selects index 0.
    const int selected = selectId < 0 ? -1 : IndexOfObjectId(selectId, combo);
    combo->setCurrentIndex(selected >= 0 ? selected : 0);
}

void fillFrom(const QString& sql, int start, QComboBox* customerCombo, QComboBox* corrManCombo, QComboBox* projectCombo,
              QComboBox* contractCombo, const TRelatedCombosFiller& filler)
{
    // Without a database or a callable filler nothing is loaded and the combos stay as they are.
    if (!dmeDatabase || !filler)
        return;
    QStringList values;
    // A failed load leaves the combos untouched.
    if (!dmeDatabase->LoadRecordValues(values, sql, start))
        return;
    // The loaded values are searched for the "Customer" field; surrounding blanks are trimmed
    // before parsing.
    const QString customer = RecordValues::value(values, QStringLiteral("Customer")).trimmed();
    qint64 c = 0;
    // A record without a customer, or with a non-numeric one, stops here.
    if (customer.isEmpty() || !DbConversions::parseWholeNumber(customer, &c))
        return;
    // The starting key goes in as selectId, so the starting record ends up selected. For example,
    // contact 5 of customer 9 fills customer 9's records and selects key 5.
    filler(int(c), customerCombo, corrManCombo, projectCombo, contractCombo, start);
}

} // namespace

void FillRelatedCombos(int customer, QComboBox* customerCombo, QComboBox* corrManCombo, QComboBox* projectCombo,
                       QComboBox* contractCombo, int selectId)
{
    // A negative customer key or a missing database fills nothing.
    if (customer < 0 || !dmeDatabase)
        return;
    // Any existing entry for the customer is removed before it is reinserted at the top, so it
    // appears exactly once and is selected.
    if (customerCombo) {
        const int existing = IndexOfObjectId(customer, customerCombo);
        if (existing >= 0)
            customerCombo->removeItem(existing);
        putOnTop(customerCombo, customer, dmeDatabase->GetCustomerName(customer));
        customerCombo->setCurrentIndex(0);
    }
    // The customer key is formatted into the SQL as an integer literal. The same selectId is
    // looked up in all three combos.
    fillRelated(corrManCombo, QStringLiteral("SELECT ID FROM CorrMan WHERE Customer=%1").arg(customer),
                &TdmeDatabase::GetCorrManName, selectId);
    fillRelated(projectCombo, QStringLiteral("SELECT ID FROM Project WHERE Customer=%1").arg(customer),
                &TdmeDatabase::GetProjectSubject, selectId);
    fillRelated(contractCombo, QStringLiteral("SELECT ID FROM Contract WHERE Customer=%1").arg(customer),
                &TdmeDatabase::GetContractSubject, selectId);
}

void FillRelatedCombosFromCorrMan(int corrMan, QComboBox* customerCombo, QComboBox* corrManCombo, QComboBox* projectCombo,
                                  QComboBox* contractCombo, const TRelatedCombosFiller& filler)
{
    // The three starting points differ only in the table whose Customer column is read.
    fillFrom(QStringLiteral("SELECT Customer FROM CorrMan WHERE ID=:ID"), corrMan, customerCombo, corrManCombo, projectCombo,
             contractCombo, filler);
}

void FillRelatedCombosFromProject(int project, QComboBox* customerCombo, QComboBox* corrManCombo, QComboBox* projectCombo,
                                  QComboBox* contractCombo, const TRelatedCombosFiller& filler)
{
    fillFrom(QStringLiteral("SELECT Customer FROM Project WHERE ID=:ID"), project, customerCombo, corrManCombo, projectCombo,
             contractCombo, filler);
}

void FillRelatedCombosFromContract(int contract, QComboBox* customerCombo, QComboBox* corrManCombo,
                                   QComboBox* projectCombo, QComboBox* contractCombo, const TRelatedCombosFiller& filler)
{
    fillFrom(QStringLiteral("SELECT Customer FROM Contract WHERE ID=:ID"), contract, customerCombo, corrManCombo,
             projectCombo, contractCombo, filler);
}

// ---- import captions ----

namespace {
using CaptionTable = QHash<QString, QString>;

QString columnOf(const CaptionTable& table, const QString& caption)
{
    // QHash::value returns an empty string for a caption that is not in the table, which is the ""
    // answer for unknown captions.
    return table.value(caption);
}
} // namespace

QString ImportColumnOfCustomer(const QString& caption)
{
    // The tables are built once, on the first call. The same caption can map to different columns
    // in different tables, for example Remark here but ProductRemark in the product table.
    static const CaptionTable table = {
        {QStringLiteral("名称"), QStringLiteral("Name")},         {QStringLiteral("助记码"), QStringLiteral("Abbreviation")},
        {QStringLiteral("类型"), QStringLiteral("Type")},         {QStringLiteral("行业"), QStringLiteral("Trade")},
        {QStringLiteral("区域"), QStringLiteral("Area")},         {QStringLiteral("描述"), QStringLiteral("Remark")},
        {QStringLiteral("状态"), QStringLiteral("Status")},       {QStringLiteral("电话"), QStringLiteral("Telephone")},
        {QStringLiteral("传真"), QStringLiteral("Fax")},          {QStringLiteral("网址"), QStringLiteral("WebURL")},
        {QStringLiteral("省份"), QStringLiteral("Province")},     {QStringLiteral("城市"), QStringLiteral("City")},
        {QStringLiteral("地址"), QStringLiteral("Address")},      {QStringLiteral("邮政编码"), QStringLiteral("PostalCode")},
        {QStringLiteral("开户银行"), QStringLiteral("Bank")},     {QStringLiteral("帐号"), QStringLiteral("Account")},
        {QStringLiteral("税号"), QStringLiteral("Taxation")},
    };
    return columnOf(table, caption);
}

QString ImportColumnOfCorrMan(const QString& caption)
{
    static const CaptionTable table = {
        {QStringLiteral("姓名"), QStringLiteral("Name")},
        {QStringLiteral("称谓"), QStringLiteral("Title")},
        {QStringLiteral("性别"), QStringLiteral("Sex")},
        {QStringLiteral("助记码"), QStringLiteral("Abbreviation")},
        {QStringLiteral("客户"), QStringLiteral("Customer")},
        {QStringLiteral("生日"), QStringLiteral("Birthday")},
        {QStringLiteral("爱好"), QStringLiteral("Appreciation")},
        {QStringLiteral("描述"), QStringLiteral("Remark")},
        {QStringLiteral("是否主联系人"), QStringLiteral("Main")},
        {QStringLiteral("是否个人联系人"), QStringLiteral("Personal")},
        {QStringLiteral("状态"), QStringLiteral("Status")},
        {QStringLiteral("部门"), QStringLiteral("Department")},
        {QStringLiteral("职务"), QStringLiteral("Rank")},
        {QStringLiteral("负责业务"), QStringLiteral("Duty")},
        {QStringLiteral("工作电话"), QStringLiteral("Telephone")},
        {QStringLiteral("传真"), QStringLiteral("Fax")},
        {QStringLiteral("手机"), QStringLiteral("MobileTelephone")},
        {QStringLiteral("电子邮件"), QStringLiteral("Email")},
        {QStringLiteral("助手"), QStringLiteral("Assistant")},
        {QStringLiteral("助手电话"), QStringLiteral("AssistantTelephone")},
        {QStringLiteral("家庭电话"), QStringLiteral("HomeTelephone")},
        {QStringLiteral("家庭地址"), QStringLiteral("HomeAddress")},
    };
    return columnOf(table, caption);
}

QString ImportColumnOfProduct(const QString& caption)
{
    static const CaptionTable table = {
        {QStringLiteral("名称"), QStringLiteral("ProductName")}, {QStringLiteral("型号"), QStringLiteral("ProductModel")},
        {QStringLiteral("分类"), QStringLiteral("ProductType")}, {QStringLiteral("编码"), QStringLiteral("ProductCode")},
        {QStringLiteral("单位"), QStringLiteral("ProductUnit")}, {QStringLiteral("单价"), QStringLiteral("ProductPrice")},
        {QStringLiteral("库存"), QStringLiteral("ProductNumber")}, {QStringLiteral("描述"), QStringLiteral("ProductRemark")},
    };
    return columnOf(table, caption);
}

QString ImportColumnOfContract(const QString& caption)
{
    static const CaptionTable table = {
        {QStringLiteral("主题"), QStringLiteral("Subject")},       {QStringLiteral("编号"), QStringLiteral("Code")},
        {QStringLiteral("金额"), QStringLiteral("TotalMoney")},    {QStringLiteral("签单日期"), QStringLiteral("SignDate")},
        {QStringLiteral("类型"), QStringLiteral("Type")},          {QStringLiteral("客户"), QStringLiteral("Customer")},
        {QStringLiteral("项目"), QStringLiteral("Project")},       {QStringLiteral("付款方式"), QStringLiteral("PayMethod")},
        {QStringLiteral("已付金额"), QStringLiteral("Payed")},     {QStringLiteral("描述"), QStringLiteral("Remark")},
    };
    return columnOf(table, caption);
}

// ---- addresses ----

namespace {
QString asciiDigitsOnly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Only '0' to '9' are kept; blanks, '+', '-' and non-ASCII digits are dropped, so "+86
    // 138-0000" becomes "861380000".
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

bool allAsciiDigits(const QString& text)
{
    // An empty text counts as all digits; callers reject it through their length checks.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

QString NormalizeEmailAddress(const QString& text)
{
    return text.trimmed();
}

QString NormalizeWebAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty() || address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return address;
    return QStringLiteral("http://") + address;
}

QString NormalizeMobileNumber(const QString& text)
{
    return asciiDigitsOnly(text);
}

QString NormalizeFaxNumber(const QString& text)
{
    return asciiDigitsOnly(text);
}

bool IsValidEmail(const QString& text)
{
    // A single blank or control character anywhere rejects the address.
    for (QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    // The first '@' must have at least one character before and after it: "a@" gives at = 1 with
    // size 2, and 1 < 1 fails.
    const int at = int(text.indexOf(QLatin1Char('@')));
    return at > 0 && at < text.size() - 1;
}

bool IsMobileNumber(const QString& text)
{
    // More than 10 means at least 11 ASCII digits.
    return text.size() > 10 && allAsciiDigits(text);
}

bool IsPhoneNumber(const QString& text)
{
    // More than 5 means at least 6 ASCII digits.
    return text.size() > 5 && allAsciiDigits(text);
}

// ---- utilities ----

qint64 FileSizeOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened for reading counts as size 0.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    file.close();
    // A negative size is clamped to 0.
    return size > 0 ? size : 0;
}

int CountQuotes(const QString& text)
{
    // Only double quotes are counted; single quotes are not.
    return int(text.count(QLatin1Char('"')));
}
