/*
 * Builds, on first use, a table of six record kinds that the export wizard reads by index, and
 * turns any chosen list of columns into one SELECT over a JSON array of keys. Each kind lists its
 * source-list columns, the fields a user may export, and the LEFT JOINs those fields need.
 * RecordReader builds its statement once in its constructor and then, for each set of keys, binds
 * them, walks the rows and replaces reference keys by the names they point to. CaptionLine and
 * AppendExportLine produce the text of the export file's caption line and data lines. Every lookup
 * goes through kindOf and a range check, so an unknown kind or field index gives empty results
 * rather than a fault.
 */
#include "ExportCatalogue.h"

#include "DbConversions.h"
#include "DbQuery.h"
#include "dmeDatabase.h"

namespace ExportCatalogue {

namespace {

using R = Reference;

// A plain field whose caption is also its file caption. The type label defaults to "字符串" and is
// only shown. It has no reference, so its value is written as the expression reads it.
Field text(const char* caption, const char* expression, const char* type = "字符串")
{
    return {QString::fromUtf8(caption), QString::fromUtf8(type), {QString::fromUtf8(expression), R::None},
            QString::fromUtf8(caption)};
}

// Differs from text only in its type label "枚举"; the value is still read by name through the
// kind's joins or as stored.
Field keyword(const char* caption, const char* expression) { return text(caption, expression, "枚举"); }

// A field whose column holds another record's key. RecordsStatement gives it its own join and
// reads the name. The type label defaults to "引用" but may be passed, as the contact person's 客户 is
// with "字符串".
Field reference(const char* caption, const char* expression, R ref, const char* type = "引用")
{
    Field f = text(caption, expression, type);
    f.column.reference = ref;
    return f;
}

// A column of the source list with its width, alignment and display format; a reference column
// there is turned into a name the same way as a field.
SourceColumn source(const char* caption, int width, Qt::Alignment alignment, TDataType format, const char* expression,
                    R ref = R::None)
{
    return {QString::fromUtf8(caption), width, alignment, format, {QString::fromUtf8(expression), ref}};
}

// Short names for the alignments used in the table below.
constexpr Qt::Alignment Left = Qt::AlignLeft;
constexpr Qt::Alignment Centre = Qt::AlignHCenter;
constexpr Qt::Alignment Right = Qt::AlignRight;

// The position of each kind in this list is its number everywhere: 0 customers, 1 contact persons,
// 2 projects, 3 contracts, 4 actions, 5 products. A kind added or moved here shifts every caller's
// numbering.
QList<Kind> buildKinds()
{
    QList<Kind> kinds;

    // Fields are addressed by position, and index 15 counted from 0 is 帐号, whose file caption is
    // set just below. A field inserted or removed before it moves that fixed-index caption onto
    // another field.
    Kind customers{QStringLiteral("Customer"), QStringLiteral("ID"),
                   QStringLiteral(" LEFT JOIN CustomerType ON Customer.Type = CustomerType.ID"
                                  " LEFT JOIN Trade ON Customer.Trade = Trade.ID"
                                  " LEFT JOIN Area ON Customer.Area = Area.ID"
                                  " LEFT JOIN Province ON Customer.Province = Province.ID"
                                  " LEFT JOIN City ON Customer.City = City.ID"),
                   QStringLiteral("导出  客户数据"), QStringLiteral("正在导出选择的客户数据，请稍候......"),
                   {source("名称", 200, Left, dtString, "Customer.Name"), source("行业", 80, Left, dtString, "Trade.Name"),
                    source("类型", 70, Centre, dtString, "CustomerType.Name"),
                    source("状态", 50, Centre, dtString, "Customer.Status")},
                   {text("名称", "Customer.Name"), text("助记码", "Customer.Abbreviation"),
                    keyword("类型", "CustomerType.Name"), keyword("行业", "Trade.Name"), keyword("区域", "Area.Name"),
                    text("描述", "Customer.Remark"), keyword("状态", "Customer.Status"), text("电话", "Customer.Telephone"),
                    text("传真", "Customer.Fax"), text("网址", "Customer.WebURL"), keyword("省份", "Province.Name"),
                    keyword("城市", "City.Name"), text("地址", "Customer.Address"),
                    text("邮政编码", "Customer.PostalCode"), text("开户银行", "Customer.Bank"),
                    text("帐号", "Customer.Account"), text("税号", "Customer.Taxation")}};
    // The field list has always said 帐号; the file carries the standard form.
    customers.fields[15].fileCaption = QStringLiteral("账号");
    kinds << customers;

    // 客户 holds a customer key. In both the source list and the fields it is turned into the
    // customer's name by a join of its own, not by the kind's joins.
    kinds << Kind{QStringLiteral("CorrMan"), QStringLiteral("ID"),
                  QStringLiteral(" LEFT JOIN Title ON CorrMan.Title = Title.ID"
                                 " LEFT JOIN Department ON CorrMan.Department = Department.ID"
                                 " LEFT JOIN Rank ON CorrMan.Rank = Rank.ID"),
                  QStringLiteral("导出  联系人数据"), QStringLiteral("正在导出选择的联系人数据，请稍候......"),
                  {source("姓名", 70, Left, dtString, "CorrMan.Name"),
                   source("客户", 250, Left, dtString, "CorrMan.Customer", R::Customer),
                   source("是否个人", 60, Centre, dtBoolean, "CorrMan.Personal"),
                   source("职务", 60, Left, dtString, "CorrMan.Rank")},
                  {text("姓名", "CorrMan.Name"), keyword("称谓", "Title.Name"), keyword("性别", "CorrMan.Sex"),
                   text("助记码", "CorrMan.Abbreviation"), reference("客户", "CorrMan.Customer", R::Customer, "字符串"),
                   text("生日", "CorrMan.Birthday", "日期"), text("爱好", "CorrMan.Appreciation"),
                   text("描述", "CorrMan.Remark"), text("是否主联系人", "CorrMan.Main", "是/否"),
                   text("是否个人联系人", "CorrMan.Personal", "是/否"), text("状态", "CorrMan.Status"),
                   keyword("部门", "Department.Name"), keyword("职务", "Rank.Name"), text("负责业务", "CorrMan.Duty"),
                   text("工作电话", "CorrMan.Telephone"), text("传真", "CorrMan.Fax"),
                   text("手机", "CorrMan.MobileTelephone"), text("电子邮件", "CorrMan.Email"),
                   text("助手", "CorrMan.Assistant"), text("助手电话", "CorrMan.AssistantTelephone"),
                   text("家庭电话", "CorrMan.HomeTelephone"), text("家庭地址", "CorrMan.HomeAddress")}};

    // Two references, customer then contact person. For the chosen columns [客户, 联系人] they get the
    // aliases RefCustomer1 and RefCorrMan2, numbered by the order of the references.
    kinds << Kind{QStringLiteral("Project"), QStringLiteral("ID"),
                  QStringLiteral(" LEFT JOIN Probability ON Project.Probability = Probability.ID"
                                 " LEFT JOIN ProjectProcess ON Project.Process = ProjectProcess.ID"),
                  QStringLiteral("导出  项目数据"), QStringLiteral("正在导出选择的项目数据，请稍候......"),
                  {source("主题", 200, Left, dtString, "Project.Subject"),
                   source("客户", 200, Left, dtString, "Project.Customer", R::Customer),
                   source("状态", 70, Centre, dtString, "ProjectProcess.Name"),
                   source("可能性", 50, Right, dtString, "Probability.Name"),
                   source("预计金额", 70, Right, dtMoney, "Project.Premoney")},
                  // 类型 and 状态 are written as the keys they store.
                  {text("主题", "Project.Subject"), keyword("类型", "Project.Type"), keyword("状态", "Project.Process"),
                   keyword("可能性", "Probability.Name"), text("预计金额", "Project.Premoney", "货币"),
                   text("有效", "Project.Status"), text("描述", "Project.Remark"),
                   reference("客户", "Project.Customer", R::Customer), reference("联系人", "Project.CorrMan", R::CorrMan)}};

    // 未收款 and 未付金额 are computed in SQL. IFNULL counts a missing total or payment as 0, so a total
    // of 1000 with nothing paid gives 1000, and ROUND keeps 4 decimals.
    kinds << Kind{QStringLiteral("Contract"), QStringLiteral("ID"),
                  QStringLiteral(" LEFT JOIN PayMethod ON Contract.PayMethod = PayMethod.ID"),
                  QStringLiteral("导出  合同数据"), QStringLiteral("正在导出选择的数据，请稍候......"),
                  {source("编号", 80, Left, dtString, "Contract.Code"), source("主题", 250, Left, dtString, "Contract.Subject"),
                   source("总金额", 80, Right, dtMoney, "Contract.TotalMoney"),
                   source("已收款", 80, Right, dtMoney, "Contract.Payed"),
                   source("未收款", 80, Right, dtMoney, "ROUND(IFNULL(Contract.TotalMoney, 0) - IFNULL(Contract.Payed, 0), 4)")},
                  {text("主题", "Contract.Subject"), text("编号", "Contract.Code"),
                   text("金额", "Contract.TotalMoney", "货币"), text("签单日期", "Contract.SignDate", "日期"),
                   keyword("类型", "Contract.Type"), reference("客户", "Contract.Customer", R::Customer),
                   reference("项目", "Contract.Project", R::Project), keyword("付款方式", "PayMethod.Name"),
                   text("已付金额", "Contract.Payed", "货币"),
                   text("未付金额", "ROUND(IFNULL(Contract.TotalMoney, 0) - IFNULL(Contract.Payed, 0), 4)", "货币"), text("描述", "Contract.Remark")}};

    // Actions live in the table Action_1, and four of their fields are references, each joined
    // apart.
    kinds << Kind{QStringLiteral("Action_1"), QStringLiteral("ID"),
                  QStringLiteral(" LEFT JOIN ActionImportance ON Action_1.Importance = ActionImportance.ID"
                                 " LEFT JOIN ActionMethod ON Action_1.Method = ActionMethod.ID"),
                  QStringLiteral("导出  活动数据"), QStringLiteral("正在导出选择的数据，请稍候......"),
                  {source("主题", 200, Left, dtString, "Action_1.Subject"), source("日期", 100, Centre, dtDate, "Action_1.DoDate"),
                   source("联系人", 80, Left, dtString, "Action_1.CorrMan", R::CorrMan),
                   source("客户", 200, Left, dtString, "Action_1.Customer", R::Customer)},
                  // 是否警告 and 是否使用模板 are the minutes and the template key as stored.
                  {text("执行日期", "Action_1.DoDate", "日期"), text("执行时间", "Action_1.DoTime", "时间"),
                   text("是否警告", "Action_1.WarningSpace", "是/否"), keyword("优先级", "ActionImportance.Name"),
                   reference("客户", "Action_1.Customer", R::Customer), reference("联系人", "Action_1.CorrMan", R::CorrMan),
                   reference("项目", "Action_1.Project", R::Project), reference("合同", "Action_1.Contract", R::Contract),
                   keyword("活动方式", "ActionMethod.Name"), text("是否使用模板", "Action_1.Template", "是/否"),
                   text("主题", "Action_1.Subject"), text("内容", "Action_1.Content")}};

    // Products are keyed by ProductID, not ID, so the key expression becomes Product.ProductID. 分类
    // is a plain field labelled "引用" that is read by name through ProductType.
    kinds << Kind{QStringLiteral("Product"), QStringLiteral("ProductID"),
                  QStringLiteral(" LEFT JOIN ProductType ON Product.ProductType = ProductType.ID"),
                  QStringLiteral("导出  产品数据"), QStringLiteral("正在导出选择的产品数据，请稍候......"),
                  {source("名称", 200, Left, dtString, "Product.ProductName"),
                   source("型号", 100, Centre, dtString, "Product.ProductModel"),
                   source("分类", 80, Left, dtString, "ProductType.Name"),
                   source("编码", 200, Left, dtString, "Product.ProductCode"),
                   source("单位", 200, Left, dtString, "Product.ProductUnit"),
                   source("单价", 100, Centre, dtMoney, "Product.ProductPrice"),
                   source("库存", 80, Left, dtString, "Product.ProductNumber"),
                   source("备注", 200, Left, dtString, "Product.ProductRemark")},
                  {text("名称", "Product.ProductName"), text("型号", "Product.ProductModel"),
                   text("分类", "ProductType.Name", "引用"), text("编码", "Product.ProductCode"),
                   text("单位", "Product.ProductUnit"), text("单价", "Product.ProductPrice", "货币"),
                   text("数量", "Product.ProductNumber"), text("备注", "Product.ProductRemark")}};
    return kinds;
}

// Where a reference points: the table, the alias prefix its join uses and the column read as its
// name.
struct ReferenceTarget {
    const char* table;
    const char* alias;
    const char* nameColumn;
};

// None gives empty strings; RecordsStatement never asks for it, since it skips plain columns
// before calling this.
ReferenceTarget targetOf(Reference r)
{
    switch (r) {
    case R::Customer:
        return {"Customer", "RefCustomer", "Name"};
    case R::CorrMan:
        return {"CorrMan", "RefCorrMan", "Name"};
    case R::Project:
        return {"Project", "RefProject", "Subject"};
    case R::Contract:
        return {"Contract", "RefContract", "Subject"};
    case R::None:
        break;
    }
    return {"", "", ""};
}

} // namespace

// The list is a function-local static, built once on the first call with initialisation that C++
// makes thread-safe. The returned pointer stays valid for the rest of the program.
const Kind* kindOf(int kind)
{
    static const QList<Kind> kinds = buildKinds();
    return kind >= 0 && kind < kinds.size() ? &kinds.at(kind) : nullptr;
}

// Example: kind 1 with the columns [CorrMan.Name, CorrMan.Customer as Customer] gives SELECT
// CorrMan.ID, CorrMan.Name, CorrMan.Customer, RefCustomer1.Name FROM CorrMan plus the kind's joins
// plus LEFT JOIN Customer AS RefCustomer1 ON RefCustomer1.ID = CorrMan.Customer, then WHERE
// CorrMan.ID IN the keys. An unknown kind or an empty column list gives an empty string, which
// RecordReader reports as a fault in the fields.
QString RecordsStatement(int kind, const QList<Column>& columns)
{
    const Kind* k = kindOf(kind);
    if (!k || columns.isEmpty())
        return {};
    const QString key = k->table + QLatin1Char('.') + k->keyColumn;
    QStringList fields{key};
    QString joins = k->joins;
    // A column of the record (CorrMan.Customer) names the record it points to: one join per
    // column, so an action's customer and its contact person's customer stay apart.
    int referenceCount = 0;
    for (const Column& c : columns) {
        fields << c.expression;
        if (c.reference == Reference::None)
            continue;
        const ReferenceTarget t = targetOf(c.reference);
        // Only reference columns are numbered, starting from 1, so aliases stay unique however
        // many columns point to the same table.
        const QString alias = QString::fromLatin1(t.alias) + QString::number(++referenceCount);
        fields << alias + QLatin1Char('.') + QLatin1String(t.nameColumn);
        // The join condition compares against the column's own expression, so the name read
        // belongs to that column's key.
        joins += QStringLiteral(" LEFT JOIN %1 AS %2 ON %2.ID = %3").arg(QLatin1String(t.table), alias, c.expression);
    }
    // json_each is SQLite's JSON table function and turns the bound array into rows. Because this
    // is an IN test, a key listed twice still selects its record once.
    return QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + k->table + joins
           + QStringLiteral(" WHERE ") + key + QStringLiteral(" IN (SELECT value FROM json_each(:IDs))");
}

// The source list's columns in table order; an unknown kind gives none.
QList<Column> SourceListColumns(int kind)
{
    QList<Column> columns;
    if (const Kind* k = kindOf(kind))
        for (const SourceColumn& c : k->sourceColumns)
            columns << c.column;
    return columns;
}

// Field indices outside the kind's list are dropped. The rest keep the order given, and a repeated
// index gives the column twice.
QList<Column> FieldColumns(int kind, const QList<int>& fields)
{
    QList<Column> columns;
    if (const Kind* k = kindOf(kind))
        for (int f : fields)
            if (f >= 0 && f < k->fields.size())
                columns << k->fields.at(f).column;
    return columns;
}

// The statement is built once here. m_columns is kept so that readEach can match the result's
// fields to the columns by position.
RecordReader::RecordReader(DbConnection* connection, int kind, const QList<Column>& columns)
    : m_connection(connection), m_columns(columns), m_sql(RecordsStatement(kind, columns))
{
}

// Collects every record into rows by key. A key whose record is not found gets no entry.
bool RecordReader::read(const QList<int>& keys, QHash<int, QStringList>* rows, QString* error)
{
    return readEach(
        keys, [rows](int key, const QStringList& values) { rows->insert(key, values); }, error);
}

// Reads every key in one statement and hands each row to onRecord as it comes.
bool RecordReader::readEach(const QList<int>& keys, const std::function<void(int key, const QStringList& values)>& onRecord,
                            QString* error)
{
    if (m_sql.isEmpty()) {
        *error = QStringLiteral("没有正确设置导出字段");
        return false;
    }
    // Keys become a JSON array, for example [3,17,42]. No keys gives [], which matches no record.
    QString ids;
    ids.reserve(keys.size() * 8 + 2);
    ids += QLatin1Char('[');
    for (int i = 0; i < keys.size(); ++i) {
        if (i > 0)
            ids += QLatin1Char(',');
        ids += QString::number(keys.at(i));
    }
    ids += QLatin1Char(']');
    DbQuery query(m_connection);
    query.setSql(m_sql);
    // Bound as text so that json_each parses it as JSON.
    query.bindPlainText(QStringLiteral("IDs"), ids);
    // NoneId is compared as text with the stored key, before any parsing.
    const QString none = QString::number(NoneId);
    // One list of values serves every record in turn.
    QStringList values;
    values.reserve(m_columns.size());
    QString failure;
    const bool read = query.openEach([&] {
        values.clear();
        // Field 0 is the key, so the columns start at 1, and a reference column uses two fields:
        // its stored key, then the joined name.
        int field = 1;
        for (const Column& c : std::as_const(m_columns)) {
            QString value = query.text(field++).trimmed();
            if (c.reference != Reference::None) {
                const QString name = query.text(field++).trimmed();
                qint64 ref = 0;
                // An empty key stays empty, NoneId becomes "没有", and a whole number is replaced by
                // the joined name, which is empty when the LEFT JOIN found no record. Anything
                // else gives false to openEach, with the reason kept in failure.
                if (value.isEmpty()) {
                    // no reference: stays empty
                } else if (value == none) {
                    value = QStringLiteral("没有");
                } else if (DbConversions::parseWholeNumber(value, &ref)) {
                    value = name;
                } else {
                    failure = QStringLiteral("引用的编号“%1”不是整数").arg(value);
                    return false;
                }
            }
            values << value;
        }
        // The key comes from field 0, read after the columns of the same row.
        onRecord(int(query.integer(0)), values);
        return true;
    });
    // A failed walk reports the query's own error.
    if (!read) {
        *error = query.lastError();
        return false;
    }
    // The reason kept from a reference that is not a whole number.
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    return true;
}

// The file captions of the valid field indices, joined by TAB. With no valid index it is empty,
// which ExportRun::start reports as fields not set.
QString CaptionLine(int kind, const QList<int>& fields)
{
    QStringList captions;
    if (const Kind* k = kindOf(kind))
        for (int f : fields)
            if (f >= 0 && f < k->fields.size())
                captions << k->fields.at(f).fileCaption;
    return captions.join(QLatin1Char('\t'));
}

QString ExportLine(const QStringList& values)
{
    QString line;
    AppendExportLine(line, values);
    return line;
}

// Example: ["ACME", ""] gives "ACME" TAB " ", each in double quotes. A value goes in as it stands;
// only an empty one is changed, to a single blank.
void AppendExportLine(QString& text, const QStringList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\t');
        text += QLatin1Char('"');
        if (values.at(i).isEmpty())
            text += QLatin1Char(' ');
        else
            text += values.at(i);
        text += QLatin1Char('"');
    }
}

} // namespace ExportCatalogue
