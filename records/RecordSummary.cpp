#include "RecordSummary.h"

#include "DbConversions.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QStringList>

#include <climits>

namespace {
const QString LineEnd = QStringLiteral("\r\n");

QStringList readRecord(const QString& sql, int id)
{
    QStringList values;
    if (dmeDatabase)
        dmeDatabase->LoadRecordValues(values, sql, id);
    return values;
}

// Collects the lines of one summary.
class Summary {
public:
    explicit Summary(QStringList values) : m_values(std::move(values)) {}

    QString value(const char* field) const { return RecordValues::value(m_values, QLatin1String(field)); }

    // The label and the value as the reader delivered it.
    void line(const char* label, const char* field) { add(label, value(field)); }
    void add(const char* label, const QString& text) { m_text += QString::fromUtf8(label) + text + LineEnd; }

    // The label and the name (or subject) of the referenced record; the label alone when the
    // reference is not set.
    void reference(const char* label, const char* field, QString (TdmeDatabase::*reader)(int))
    {
        qint64 key = 0;
        const bool set = DbConversions::parseWholeNumber(value(field).trimmed(), &key) && key >= INT_MIN && key <= INT_MAX;
        add(label, set && dmeDatabase ? (dmeDatabase->*reader)(int(key)) : QString());
    }

    QString text() const { return m_text; }

private:
    QStringList m_values;
    QString m_text;
};
} // namespace

QString CustomerSummaryText(int customerId)
{
    Summary s(readRecord(QStringLiteral(
        "SELECT Customer.Name AS Name, Customer.Abbreviation AS Abbreviation, Trade.Name AS Trade, CustomerType.Name AS Type, "
        "Customer.Status AS Status, Area.Name AS Area, Customer.Remark AS Remark, Customer.Telephone AS Telephone, "
        "Customer.Fax AS Fax, Customer.WebURL AS WebURL, Province.Name AS Province, City.Name AS City, "
        "Customer.Address AS Address, Customer.PostalCode AS PostalCode, Customer.Bank AS Bank, Customer.Account AS Account, "
        "Customer.Taxation AS Taxation FROM Customer LEFT JOIN Trade ON (Trade.ID=Customer.Trade) "
        "LEFT JOIN CustomerType ON (CustomerType.ID=Customer.Type) LEFT JOIN Area ON (Area.ID=Customer.Area) "
        "LEFT JOIN Province ON (Province.ID=Customer.Province) LEFT JOIN City ON (City.ID=Customer.City) "
        "WHERE (Customer.ID=:ID)"),
        customerId));
    s.line("客户    ：", "Name");
    s.line("助记码  ：", "Abbreviation");
    s.line("类型    ：", "Type");
    s.line("行业    ：", "Trade");
    s.line("区域    ：", "Area");
    s.line("状态    ：", "Status");
    s.line("电话    ：", "Telephone");
    s.line("网址    ：", "WebURL");
    s.line("省份    ：", "Province");
    s.line("城市    ：", "City");
    s.line("地址    ：", "Address");
    s.line("邮编    ：", "PostalCode");
    s.line("银行    ：", "Bank");
    s.line("帐号    ：", "Account");
    s.line("税号    ：", "Taxation");
    s.line("描述    ：", "Remark");
    return s.text();
}

QString CorrManSummaryText(int contactId)
{
    Summary s(readRecord(QStringLiteral(
        "SELECT CorrMan.Name AS Name, CorrMan.Abbreviation AS Abbreviation, Title.Name AS Title, Department.Name AS Department, "
        "Rank.Name AS Rank, CorrMan.Telephone AS Telephone, CorrMan.MobileTelephone AS MobileTelephone, CorrMan.Email AS Email, "
        "CorrMan.Birthday AS Birthday, CorrMan.Remark AS Remark, CorrMan.Sex AS Sex, CorrMan.Appreciation AS Appreciation, "
        "CorrMan.Status AS Status, CorrMan.Assistant AS Assistant, CorrMan.AssistantTelephone AS AssistantTelephone, "
        "CorrMan.HomeTelephone AS HomeTelephone, CorrMan.HomeAddress AS HomeAddress, CorrMan.Customer AS Customer, "
        "CorrMan.Duty AS Duty, CorrMan.Fax AS Fax FROM CorrMan LEFT JOIN Department ON (Department.ID=CorrMan.Department) "
        "LEFT JOIN Rank ON (Rank.ID=CorrMan.Rank) LEFT JOIN Title ON (Title.ID=CorrMan.Title) WHERE (CorrMan.ID=:ID)"),
        contactId));
    s.line("联系人  ：", "Name");
    s.line("助记码  ：", "Abbreviation");
    s.line("称谓    ：", "Title");
    // 0 男, 1 女, 2 not given; an empty value counts as 0.
    QString sex = s.value("Sex").trimmed();
    if (sex.isEmpty())
        sex = QStringLiteral("0");
    s.add("性别    ：", sex == QLatin1String("0")   ? QStringLiteral("男")
                      : sex == QLatin1String("2") ? QString()
                                                  : QStringLiteral("女"));
    s.reference("客户    ：", "Customer", &TdmeDatabase::GetCustomerName);
    const QString birthday = s.value("Birthday");
    s.add("生日    ：", birthday.trimmed().isEmpty() ? QString() : birthday);
    s.line("爱好    ：", "Appreciation");
    s.line("状态    ：", "Status");
    s.line("部门    ：", "Department");
    s.line("职位    ：", "Rank");
    s.line("负责业务：", "Duty");
    s.line("工作电话：", "Telephone");
    s.line("传真    ：", "Fax");
    s.line("手机    ：", "MobileTelephone");
    s.line("电子邮件：", "Email");
    s.line("助手    ：", "Assistant");
    s.line("助手电话：", "AssistantTelephone");
    s.line("家庭电话：", "HomeTelephone");
    s.line("家庭地址：", "HomeAddress");
    s.line("描述    ：", "Remark");
    return s.text();
}

QString ProjectSummaryText(int projectId)
{
    Summary s(readRecord(QStringLiteral(
        "SELECT Project.Subject AS Subject, ProjectType.Name AS Type, ProjectProcess.Name AS Process, "
        "Probability.Name AS Probability, Project.Premoney AS Premoney, Project.Status AS Status, Project.Customer AS Customer, "
        "Project.CorrMan AS CorrMan, Project.Remark AS Remark, Project.FinishedResult AS FinishedResult FROM Project "
        "LEFT JOIN ProjectProcess ON (ProjectProcess.ID=Project.Process) LEFT JOIN Probability ON (Probability.ID=Project.Probability) "
        "LEFT JOIN ProjectType ON (ProjectType.ID=Project.Type) WHERE (Project.ID=:ID)"),
        projectId));
    s.line("项目    ：", "Subject");
    s.line("类型    ：", "Type");
    s.line("进度    ：", "Process");
    s.line("可能性  ：", "Probability");
    s.reference("客户    ：", "Customer", &TdmeDatabase::GetCustomerName);
    s.reference("联系人  ：", "CorrMan", &TdmeDatabase::GetCorrManName);
    s.line("预计金额：", "Premoney");
    s.line("状态    ：", "Status");
    s.line("完成结果：", "FinishedResult");
    s.line("描述    ：", "Remark");
    return s.text();
}

QString ContractSummaryText(int contractId)
{
    Summary s(readRecord(QStringLiteral("SELECT Code, Subject, TotalMoney, Payed, Customer, Project, (TotalMoney - Payed) AS Unpayed, "
                                        "SignDate, Remark FROM Contract WHERE ID=:ID"),
                         contractId));
    s.line("合同    ：", "Subject");
    s.line("代码    ：", "Code");
    s.line("总金额  ：", "TotalMoney");
    s.line("已付金额：", "Payed");
    s.reference("客户    ：", "Customer", &TdmeDatabase::GetCustomerName);
    s.reference("项目    ：", "Project", &TdmeDatabase::GetProjectSubject);
    s.line("未付款  ：", "Unpayed");
    s.line("签单日期：", "SignDate");
    s.line("描述    ：", "Remark");
    return s.text();
}

QString ActionSummaryText(int actionId)
{
    Summary s(readRecord(QStringLiteral(
        "SELECT Action_1.DoDate AS DoDate, Action_1.Subject AS Subject, Action_1.Customer AS Customer, "
        "Action_1.CorrMan AS CorrMan, Action_1.Project AS Project, Action_1.Contract AS Contract, Action_1.Content AS Content, "
        "Action_1.FinishedResult AS FinishedResult, ActionImportance.Name AS Importance, ActionMethod.Name AS Method "
        "FROM Action_1 LEFT JOIN ActionImportance ON (ActionImportance.ID=Action_1.Importance) "
        "LEFT JOIN ActionMethod ON (ActionMethod.ID=Action_1.Method) WHERE (Action_1.ID=:ID)"),
        actionId));
    s.line("活动    ：", "Subject");
    s.line("执行日期：", "DoDate");
    s.line("内容    ：", "Content");
    s.line("重要性  ：", "Importance");
    s.line("活动方式：", "Method");
    s.reference("客户    ：", "Customer", &TdmeDatabase::GetCustomerName);
    s.reference("联系人  ：", "CorrMan", &TdmeDatabase::GetCorrManName);
    s.reference("项目    ：", "Project", &TdmeDatabase::GetProjectSubject);
    s.reference("合同    ：", "Contract", &TdmeDatabase::GetContractSubject);
    s.line("完成结果：", "FinishedResult");
    return s.text();
}

bool BuildRecordSummary(int kind, int id, QString* text)
{
    using Builder = QString (*)(int);
    static const Builder builders[] = {CustomerSummaryText, CorrManSummaryText, ProjectSummaryText, ContractSummaryText,
                                       ActionSummaryText};
    if (kind < 0 || kind > 4 || !text)
        return false;
    *text = builders[kind](id);
    return true;
}

QString SummaryJobName(int kind)
{
    static const char* const names[] = {"客户", "联系人", "项目", "合同", "活动"};
    if (kind < 0 || kind > 4)
        return QStringLiteral("Kelvray");
    return QStringLiteral("Kelvray -- ") + QString::fromUtf8(names[kind]);
}
