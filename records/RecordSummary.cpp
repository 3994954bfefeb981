/*
 * Builds the plain-text summaries of single records. Each public function supplies one SELECT with
 * an :ID parameter and a table of SummaryLine entries. summaryText runs the query once through the
 * shared database object, then renders each entry: either as the raw value, through a format
 * function, or by looking up the name of the record the value refers to. BuildRecordSummary and
 * SummaryJobName map a kind number from 0 to 4 onto the builders and the job names. Both arrays
 * follow the order of SummaryKinds.
 */
#include "RecordSummary.h"

#include "DbConversions.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QStringList>

#include <climits>

namespace {
// CRLF ends every line, including the last.
const QString LineEnd = QStringLiteral("\r\n");

QStringList readRecord(const QString& sql, int id)
{
    QStringList values;
    // Without a database object the list stays empty, so each line later shows its label with an
    // empty value.
    if (dmeDatabase)
        dmeDatabase->LoadRecordValues(values, sql, id);
    return values;
}

// One line of a summary: its label and the column it shows. A reference shows the name (or subject)
// of the record it names, or nothing when it is not set; a formatted line shows what format makes
// of the value; any other line the value as the reader delivered it.
struct SummaryLine {
    const char* label;
    const char* field;
    // When set, it takes precedence over format, and the value is treated as the ID of another
    // record.
    QString (TdmeDatabase::*reader)(int) = nullptr;
    QString (*format)(const QString& value) = nullptr;
};

QString referenceText(const QString& value, QString (TdmeDatabase::*reader)(int))
{
    qint64 key = 0;
    // Example: " 12 " trims to 12 and the reader is called with 12. A value that does not parse as
    // a whole number, or one outside the int range such as 5000000000, gives empty text instead of
    // a truncated ID.
    const bool set = DbConversions::parseWholeNumber(value.trimmed(), &key) && key >= INT_MIN && key <= INT_MAX;
    return set && dmeDatabase ? (dmeDatabase->*reader)(int(key)) : QString();
}

// 0 男, 1 女, 2 not given; an empty value counts as 0.
QString sexText(const QString& value)
{
    // Trimmed before comparing, so " 2 " still counts as not given. Every value other than 0 and 2
    // shows 女.
    const QString sex = value.trimmed().isEmpty() ? QStringLiteral("0") : value.trimmed();
    return sex == QLatin1String("0") ? QStringLiteral("男") : sex == QLatin1String("2") ? QString() : QStringLiteral("女");
}

QString dateText(const QString& value)
{
    // A blank or whitespace-only date shows nothing; any other value passes through unchanged and
    // untrimmed.
    return value.trimmed().isEmpty() ? QString() : value;
}

// The record that sql reads, one line per entry of lines.
QString summaryText(const QString& sql, int id, std::initializer_list<SummaryLine> lines)
{
    // The record is read once, and every line then takes its value from this same list.
    const QStringList values = readRecord(sql, id);
    QString text;
    for (const SummaryLine& line : lines) {
        // Each field string must match a column name the query returns, which is why the joined
        // queries give every column an AS alias.
        const QString value = RecordValues::value(values, QLatin1String(line.field));
        // Order of choice: the reader first, then format, otherwise the value exactly as read.
        const QString shown = line.reader ? referenceText(value, line.reader) : line.format ? line.format(value) : value;
        // The label is decoded from UTF-8 and joined to the value without a separator, since each
        // label already ends in a full-width colon.
        text += QString::fromUtf8(line.label) + shown + LineEnd;
    }
    return text;
}

// Pointers to TdmeDatabase members, kept short for the line tables. Each one takes a record ID and
// is called on dmeDatabase by referenceText.
constexpr auto CustomerName = &TdmeDatabase::GetCustomerName;
constexpr auto CorrManName = &TdmeDatabase::GetCorrManName;
constexpr auto ProjectSubject = &TdmeDatabase::GetProjectSubject;
constexpr auto ContractSubject = &TdmeDatabase::GetContractSubject;
} // namespace

QString CustomerSummaryText(int customerId)
{
    // Output follows the order of the line table, not the SELECT list. For example, Type is
    // printed before Trade even though the query selects Trade first.
    return summaryText(
        QStringLiteral(
            "SELECT Customer.Name AS Name, Customer.Abbreviation AS Abbreviation, Trade.Name AS Trade, CustomerType.Name AS Type, "
            "Customer.Status AS Status, Area.Name AS Area, Customer.Remark AS Remark, Customer.Telephone AS Telephone, "
            "Customer.Fax AS Fax, Customer.WebURL AS WebURL, Province.Name AS Province, City.Name AS City, "
            "Customer.Address AS Address, Customer.PostalCode AS PostalCode, Customer.Bank AS Bank, Customer.Account AS Account, "
            "Customer.Taxation AS Taxation FROM Customer LEFT JOIN Trade ON (Trade.ID=Customer.Trade) "
            "LEFT JOIN CustomerType ON (CustomerType.ID=Customer.Type) LEFT JOIN Area ON (Area.ID=Customer.Area) "
            "LEFT JOIN Province ON (Province.ID=Customer.Province) LEFT JOIN City ON (City.ID=Customer.City) "
            "WHERE (Customer.ID=:ID)"),
        customerId,
        {{"客户    ：", "Name"}, {"助记码  ：", "Abbreviation"}, {"类型    ：", "Type"}, {"行业    ：", "Trade"},
         {"区域    ：", "Area"}, {"状态    ：", "Status"}, {"电话    ：", "Telephone"}, {"网址    ：", "WebURL"},
         {"省份    ：", "Province"}, {"城市    ：", "City"}, {"地址    ：", "Address"}, {"邮编    ：", "PostalCode"},
         {"银行    ：", "Bank"}, {"帐号    ：", "Account"}, {"税号    ：", "Taxation"}, {"描述    ：", "Remark"}});
}

QString CorrManSummaryText(int contactId)
{
    // Title, department and rank arrive as names through outer joins. Customer arrives as a raw ID
    // that the CustomerName reader turns into a name.
    return summaryText(
        QStringLiteral(
            "SELECT CorrMan.Name AS Name, CorrMan.Abbreviation AS Abbreviation, Title.Name AS Title, Department.Name AS Department, "
            "Rank.Name AS Rank, CorrMan.Telephone AS Telephone, CorrMan.MobileTelephone AS MobileTelephone, CorrMan.Email AS Email, "
            "CorrMan.Birthday AS Birthday, CorrMan.Remark AS Remark, CorrMan.Sex AS Sex, CorrMan.Appreciation AS Appreciation, "
            "CorrMan.Status AS Status, CorrMan.Assistant AS Assistant, CorrMan.AssistantTelephone AS AssistantTelephone, "
            "CorrMan.HomeTelephone AS HomeTelephone, CorrMan.HomeAddress AS HomeAddress, CorrMan.Customer AS Customer, "
            "CorrMan.Duty AS Duty, CorrMan.Fax AS Fax FROM CorrMan LEFT JOIN Department ON (Department.ID=CorrMan.Department) "
            "LEFT JOIN Rank ON (Rank.ID=CorrMan.Rank) LEFT JOIN Title ON (Title.ID=CorrMan.Title) WHERE (CorrMan.ID=:ID)"),
        contactId,
        {{"联系人  ：", "Name"}, {"助记码  ：", "Abbreviation"}, {"称谓    ：", "Title"}, {"性别    ：", "Sex", nullptr, sexText},
         {"客户    ：", "Customer", CustomerName}, {"生日    ：", "Birthday", nullptr, dateText},
         {"爱好    ：", "Appreciation"}, {"状态    ：", "Status"}, {"部门    ：", "Department"}, {"职位    ：", "Rank"},
         {"负责业务：", "Duty"}, {"工作电话：", "Telephone"}, {"传真    ：", "Fax"}, {"手机    ：", "MobileTelephone"},
         {"电子邮件：", "Email"}, {"助手    ：", "Assistant"}, {"助手电话：", "AssistantTelephone"},
         {"家庭电话：", "HomeTelephone"}, {"家庭地址：", "HomeAddress"}, {"描述    ：", "Remark"}});
}

QString ProjectSummaryText(int projectId)
{
    return summaryText(
        QStringLiteral(
            "SELECT Project.Subject AS Subject, ProjectType.Name AS Type, ProjectProcess.Name AS Process, "
            "Probability.Name AS Probability, Project.Premoney AS Premoney, Project.Status AS Status, Project.Customer AS Customer, "
            "Project.CorrMan AS CorrMan, Project.Remark AS Remark, Project.FinishedResult AS FinishedResult FROM Project "
            "LEFT JOIN ProjectProcess ON (ProjectProcess.ID=Project.Process) LEFT JOIN Probability ON (Probability.ID=Project.Probability) "
            "LEFT JOIN ProjectType ON (ProjectType.ID=Project.Type) WHERE (Project.ID=:ID)"),
        projectId,
        {{"项目    ：", "Subject"}, {"类型    ：", "Type"}, {"进度    ：", "Process"}, {"可能性  ：", "Probability"},
         {"客户    ：", "Customer", CustomerName}, {"联系人  ：", "CorrMan", CorrManName}, {"预计金额：", "Premoney"},
         {"状态    ：", "Status"}, {"完成结果：", "FinishedResult"}, {"描述    ：", "Remark"}});
}

// This query joins nothing: Customer and Project are raw IDs resolved by readers, and columns are
// read by their own names. Example: TotalMoney 1000 with Payed NULL gives Unpayed 1000.
QString ContractSummaryText(int contractId)
{
    // The unpaid amount as the contract list reckons it: a received amount never filled is 0.
    return summaryText(QStringLiteral("SELECT Code, Subject, TotalMoney, Payed, Customer, Project, "
                                      "ROUND(IFNULL(TotalMoney, 0) - IFNULL(Payed, 0), 4) AS Unpayed, "
                                      "SignDate, Remark FROM Contract WHERE ID=:ID"),
                       contractId,
                       {{"合同    ：", "Subject"}, {"代码    ：", "Code"}, {"总金额  ：", "TotalMoney"}, {"已付金额：", "Payed"},
                        {"客户    ：", "Customer", CustomerName}, {"项目    ：", "Project", ProjectSubject},
                        {"未付款  ：", "Unpayed"}, {"签单日期：", "SignDate"}, {"描述    ：", "Remark"}});
}

QString ActionSummaryText(int actionId)
{
    // Customer, contact, project and contract are stored as IDs, and each is shown through its own
    // reader. Importance and method come from outer joins.
    return summaryText(
        QStringLiteral(
            "SELECT Action_1.DoDate AS DoDate, Action_1.Subject AS Subject, Action_1.Customer AS Customer, "
            "Action_1.CorrMan AS CorrMan, Action_1.Project AS Project, Action_1.Contract AS Contract, Action_1.Content AS Content, "
            "Action_1.FinishedResult AS FinishedResult, ActionImportance.Name AS Importance, ActionMethod.Name AS Method "
            "FROM Action_1 LEFT JOIN ActionImportance ON (ActionImportance.ID=Action_1.Importance) "
            "LEFT JOIN ActionMethod ON (ActionMethod.ID=Action_1.Method) WHERE (Action_1.ID=:ID)"),
        actionId,
        {{"活动    ：", "Subject"}, {"执行日期：", "DoDate"}, {"内容    ：", "Content"}, {"重要性  ：", "Importance"},
         {"活动方式：", "Method"}, {"客户    ：", "Customer", CustomerName}, {"联系人  ：", "CorrMan", CorrManName},
         {"项目    ：", "Project", ProjectSubject}, {"合同    ：", "Contract", ContractSubject}, {"完成结果：", "FinishedResult"}});
}

bool BuildRecordSummary(int kind, int id, QString* text)
{
    using Builder = QString (*)(int);
    // Indexed by kind, so the order must match SummaryKinds: 0 customer through 4 action.
    static const Builder builders[] = {CustomerSummaryText, CorrManSummaryText, ProjectSummaryText, ContractSummaryText,
                                       ActionSummaryText};
    // The range check comes before indexing the array. A null text also returns false, and nothing
    // is built.
    if (kind < 0 || kind > 4 || !text)
        return false;
    *text = builders[kind](id);
    return true;
}

QString SummaryJobName(int kind)
{
    // Same order as builders in BuildRecordSummary.
    static const char* const names[] = {"客户", "联系人", "项目", "合同", "活动"};
    if (kind < 0 || kind > 4)
        return QStringLiteral("Kelvray");
    // Example: kind 3 appends " -- 合同" to the base name that an out-of-range kind returns alone.
    return QStringLiteral("Kelvray -- ") + QString::fromUtf8(names[kind]);
}
