/*
 * Owns one lazy connection per database file and the data sets the grids show over them. It runs
 * statements either on a connection the caller passes or on a temporary one built from a database
 * file name. The constructor only names the connections and defines the data sets;
 * DataModuleCreate, or SetMainDatabaseFile for the main one, must set connection strings before
 * anything opens. Each routine clears m_lastError first and leaves a failure's reason there. A
 * file-or-connection routine called with neither shows a prompt instead and leaves it empty, as
 * does a refused duplicate name.
 */
#include "DataModuleResourceData.h"

#include "AppPaths.h"
#include "AppInfo.h"
#include "DbQuery.h"
#include "Prompt.h"
#include "dmeDatabase.h"

#include <memory>

// Program-wide instance. The destructor clears it only while it still points at the object being
// destroyed.
TDataModuleResourceData* DataModuleResourceData = nullptr;

namespace {
// Table and column names are quoted this way before they go into SQL. Each embedded quote is
// doubled, so a"b becomes "a""b" and cannot close the identifier early.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The binder is chosen by the variant's type. Invalid or null binds NULL; Int, UInt and LongLong
// bind integers; Double binds a number; any other type, bool and dates included, binds its
// toString() text. So QVariant(3) binds the integer 3, while a QString "3" binds the text "3".
void bindAll(DbQuery& query, const QVariantMap& parameters)
{
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        const QVariant& v = it.value();
        if (!v.isValid() || v.isNull())
            query.bindNull(it.key());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt)
            query.bindInteger(it.key(), v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            query.bindNumber(it.key(), v.toDouble());
        else
            query.bindText(it.key(), v.toString());
    }
}

// A file name that does not resolve still gets a path inside the database folder, so the
// connection string is never built on a bare name.
QString databaseFile(const QString& fileName)
{
    const QString path = AppPaths::resolveDatabaseFile(fileName);
    return path.isEmpty() ? AppPaths::databaseFolder() + QLatin1Char('/') + fileName : path;
}

// The connection a routine works on: the one given, or a temporary one on a database file.
class RoutineConnection {
public:
    // A passed connection wins even when a file name is also given. Only a file name alone makes a
    // connection owned here, and that connection is destroyed with this object. With neither,
    // m_connection stays null and open() prompts.
    RoutineConnection(TLazyConnection* connection, const QString& connectionString)
    {
        if (connection) {
            m_connection = connection;
        } else if (!connectionString.isEmpty()) {
            m_own = std::make_unique<TLazyConnection>();
            // The temporary connection uses the same connection-string builder and password as the
            // module's own connections.
            m_own->setConnectionString(BuildJetConnectionString(connectionString, DatabasePassword()));
            m_connection = m_own.get();
        }
    }
    // Opens it when needed. A routine called with neither a connection nor a database file shows
    // `incompleteCall` and answers false with *error left empty; a refusal leaves the reason in *error.
    bool open(const QString& incompleteCall, QString* error)
    {
        if (!m_connection) {
            Prompt::information(incompleteCall);
            return false;
        }
        if (m_connection->Connect())
            return true;
        *error = m_connection->lastError();
        return false;
    }
    // Valid only while this object lives, since an owned connection dies with it; a query bound to
    // it must be finished before then.
    DbConnection* get() const { return m_connection; }

private:
    std::unique_ptr<TLazyConnection> m_own;
    TLazyConnection* m_connection = nullptr;
};

// Read opens the statement to step through its result rows; None only executes it.
enum class Rows { Read, None };

// Opens the routine's connection and runs the statement with its named parameters on `query`,
// reading its rows or not; false as RoutineConnection::open() tells, or with the database's reason
// in *error. The query must not outlive the routine's connection.
bool runRoutine(RoutineConnection& routine, const QString& incompleteCall, DbQuery& query, const QString& statement,
                const QVariantMap& parameters, Rows rows, QString* error)
{
    if (!routine.open(incompleteCall, error))
        return false;
    query.setConnection(routine.get());
    query.setSql(statement);
    bindAll(query, parameters);
    // A failed open or exec copies the query's own reason into *error.
    if (rows == Rows::Read ? query.open() : query.exec())
        return true;
    *error = query.lastError();
    return false;
}
} // namespace

// Nothing here sets a connection string, so no connection has anything to open until
// DataModuleCreate runs.
TDataModuleResourceData::TDataModuleResourceData(QObject* parent) : QObject(parent)
{
    ADOConnection_Train.setObjectName(QStringLiteral("ADOConnection_Train"));
    ADOConnection_Aero.setObjectName(QStringLiteral("ADOConnection_Aero"));
    ADOConnection_PostalCode.setObjectName(QStringLiteral("ADOConnection_PostalCode"));
    ADOConnection_MobileTelephone.setObjectName(QStringLiteral("ADOConnection_MobileTelephone"));
    ADOConnection_Bus.setObjectName(QStringLiteral("ADOConnection_Bus"));
    ADOConnection_Main.setObjectName(QStringLiteral("ADOConnection_Main"));
    setUpDataSets();
}

TDataModuleResourceData::~TDataModuleResourceData()
{
    if (DataModuleResourceData == this)
        DataModuleResourceData = nullptr;
}

// Every connection gets the same database password, and each file name goes through
// databaseFile(). Calling this after SetMainDatabaseFile puts the main connection back on
// Varq.mdb.
void TDataModuleResourceData::DataModuleCreate()
{
    const QString password = DatabasePassword();
    const std::pair<TLazyConnection*, const char*> files[] = {
        {&ADOConnection_Train, "TrainTime.mdb"},
        {&ADOConnection_Aero, "AeroTime.mdb"},
        {&ADOConnection_PostalCode, "PostalCode.mdb"},
        {&ADOConnection_MobileTelephone, "MobileTelephone.mdb"},
        {&ADOConnection_Bus, "Bus.mdb"},
        {&ADOConnection_Main, "Varq.mdb"},
    };
    for (const auto& [connection, file] : files)
        connection->setConnectionString(BuildJetConnectionString(databaseFile(QLatin1String(file)), password));
}

// Only the main connection's string changes, with the access mode built into it. The others keep
// what DataModuleCreate gave them.
void TDataModuleResourceData::SetMainDatabaseFile(const QString& filePath, DbAccess access)
{
    ADOConnection_Main.setConnectionString(BuildJetConnectionString(filePath, DatabasePassword(), access));
}

void TDataModuleResourceData::setUpDataSets()
{
    // A null SQL leaves the data set without a statement, as for ADOQuery_FinancingTemp and
    // ADOQuery_Temp. Every set still gets its connection here.
    auto setUp = [](TDataSetModel& dataSet, const char* name, TLazyConnection& connection, const char* sql) {
        dataSet.setObjectName(QLatin1String(name));
        dataSet.setConnection(&connection);
        if (sql)
            dataSet.setSql(QString::fromUtf8(sql));
    };
    using F = TFieldDef;
    constexpr bool hidden = false; // the visible flag of a field the grids do not show

    setUp(ADOQuery_IncomeAndExpensesType, "ADOQuery_IncomeAndExpensesType", ADOConnection_Main,
          "select * from IncomeAndExpensesType");
    // The category grids title their columns 分类 (and 分类属性).
    ADOQuery_IncomeAndExpensesType.setFields({F::data("IncomeAndExpensesTypeID", {}, hidden),
                                              F::data("IncomeAndExpensesType", "分类"),
                                              F::data("IncomeAndExpensesTypeProperty", "分类属性")});
    setUp(ADOQuery_Financing, "ADOQuery_Financing", ADOConnection_Main, "select * from financing");
    // Each lookup ties a column of this set to one of the category data sets defined above by
    // address. Those sets are members of this object, so they live as long as the set that refers
    // to them.
    ADOQuery_Financing.setFields({
        F::data("FinancingID", {}, hidden),
        F::dateTime("IncomeAndExpensesDate", "收支日期"),
        F::lookup("Up_IncomeAndExpensesType", "收支类型", "IncomeAndExpensesTypeID", &ADOQuery_IncomeAndExpensesType,
                  "IncomeAndExpensesTypeID", "IncomeAndExpensesType"),
        F::data("IncomeAndExpensesTypeID", {}, hidden),
        F::data("IncomeMoney", "收入"),
        F::data("ExpensesMoney", "支出"),
        F::data("Balance", "余额"),
        F::data("Remark", "说明"),
    });
    // A set on the main connection whose statement is not set here.
    setUp(ADOQuery_FinancingTemp, "ADOQuery_FinancingTemp", ADOConnection_Main, nullptr);

    setUp(ADOQuery_WebURLType, "ADOQuery_WebURLType", ADOConnection_Main, "select * from WebURLType");
    ADOQuery_WebURLType.setFields({F::data("WebURLTypeID"), F::data("WebURLType", "分类")});
    setUp(ADOQuery_WebURL, "ADOQuery_WebURL", ADOConnection_Main, "select * from weburl");
    ADOQuery_WebURL.setFields({
        F::data("WebURLID", {}, hidden),
        F::lookup("up_Type", "类别", "WebURLType", &ADOQuery_WebURLType, "WebURLTypeID", "WebURLType"),
        F::data("WebURLName", "名称"),
        F::data("WebURLAddress", "地址"),
        F::data("WebURLRemark", "说明"),
        F::data("WebURLType", {}, hidden),
    });

    setUp(ADOQuery_IndividualInfoType, "ADOQuery_IndividualInfoType", ADOConnection_Main,
          "select * from IndividualInfoType");
    ADOQuery_IndividualInfoType.setFields({F::data("IndividualInfoTypeID"), F::data("IndividualInfoType", "分类")});
    setUp(ADOQuery_IndividualInfo, "ADOQuery_IndividualInfo", ADOConnection_Main, "select * from IndividualInfo");
    ADOQuery_IndividualInfo.setFields({
        F::data("IndividualInfoID", {}, hidden),
        F::lookup("up_Type", "类别", "IndividualInfoType", &ADOQuery_IndividualInfoType, "IndividualInfoTypeID",
                  "IndividualInfoType"),
        F::data("IndividualInfoName", "名称"),
        F::data("IndividualInfo", "内容"),
        F::data("IndividualInfoRemark", "说明"),
        F::data("IndividualInfoType", {}, hidden),
    });

    setUp(ADOQuery_CommonToolsType, "ADOQuery_CommonToolsType", ADOConnection_Main, "select * from CommonToolsType");
    ADOQuery_CommonToolsType.setFields({F::data("CommonToolsTypeID"), F::data("CommonToolsType", "分类")});
    setUp(ADOQuery_CommonTools, "ADOQuery_CommonTools", ADOConnection_Main, "select * from CommonTools");
    ADOQuery_CommonTools.setFields({
        F::data("CommonToolsID", {}, hidden),
        F::data("CommonToolsName", "工具名称"),
        F::data("CommonToolsFilePath", "工具路径"),
        F::data("CommonToolsType", {}, hidden),
        F::lookup("Up_Type", "工具类型", "CommonToolsType", &ADOQuery_CommonToolsType, "CommonToolsTypeID",
                  "CommonToolsType"),
        F::data("CommonToolsRemark", "说明"),
    });

    setUp(ADOQuery_ProductType, "ADOQuery_ProductType", ADOConnection_Main, "select * from productType");
    ADOQuery_ProductType.setFields({F::data("ID"), F::data("Name", "分类")});
    setUp(ADOQuery_Temp, "ADOQuery_Temp", ADOConnection_Main, nullptr);

    // The two category sets and ADOQuery_MobileTelephone share ADOConnection_MobileTelephone, so
    // its lookups read from the same file as its rows.
    setUp(ADOQuery_MobileTelephoneType, "ADOQuery_MobileTelephoneType", ADOConnection_MobileTelephone,
          "select * from MobileTelephoneType");
    setUp(ADOQuery_MobileTelephoneCity, "ADOQuery_MobileTelephoneCity", ADOConnection_MobileTelephone,
          "select * from City");
    setUp(ADOQuery_MobileTelephone, "ADOQuery_MobileTelephone", ADOConnection_MobileTelephone,
          "select * from MobileTelephone");
    ADOQuery_MobileTelephone.setFields({
        F::data("MobileTelephoneID", {}, hidden),
        F::data("MobileTelephoneCode", "号码段"),
        F::lookup("up_type", "类别", "MobileTelephoneType", &ADOQuery_MobileTelephoneType, "MobileTelephoneTypeID",
                  "MobileTelephoneType"),
        F::lookup("up_city", "所属地", "MobileTelephoneCity", &ADOQuery_MobileTelephoneCity, "CityID", "CityName"),
        F::data("MobileTelephoneCity", {}, hidden),
        F::data("MobileTelephoneType", {}, hidden),
    });

    setUp(ADOQuery_PostalCode, "ADOQuery_PostalCode", ADOConnection_PostalCode, "select * from PostalCode");
    ADOQuery_PostalCode.setFields({
        F::data("ID", {}, hidden),
        F::data("Province", "省份"),
        F::data("City", "城市"),
        F::data("AreaCode", "区号"),
        F::data("PostalCode", "邮编/时差"),
    });

    // Begin and end stations use two separate data sets over the same station table, one per
    // lookup field; the train sets below do the same.
    setUp(ADOQuery_Airways, "ADOQuery_Airways", ADOConnection_Aero, "select * from Airways");
    setUp(ADOQuery_AeroBeginStation, "ADOQuery_AeroBeginStation", ADOConnection_Aero, "select * from station");
    setUp(ADOQuery_EndAeroStation, "ADOQuery_EndAeroStation", ADOConnection_Aero, "select * from station");
    setUp(ADOQuery_AeroTime, "ADOQuery_AeroTime", ADOConnection_Aero, "select * from AeroTime");
    ADOQuery_AeroTime.setFields({
        F::data("AeroTimeID", {}, hidden),
        F::data("PlaneNumber", "班机号"),
        F::lookup("up_beginstation", "起点站", "BeginStation", &ADOQuery_AeroBeginStation, "StationID", "StationName"),
        F::lookup("up_endstation", "到达站", "EndStation", &ADOQuery_EndAeroStation, "StationID", "StationName"),
        F::data("BeginTime", "登机时间"),
        F::data("EndTime", "到达时间"),
        F::data("Cycle", "班期"),
        F::data("PlaneType", "机型"),
        F::data("Grade", "等级"),
        F::lookup("up_airways", "航空公司", "AirwaysID", &ADOQuery_Airways, "AirwaysID", "AirwaysName"),
        F::data("Remark", "备注", hidden),
        F::data("PassStation", "经停站"),
    });

    // These train sets share ADOConnection_Train; only ADOQuery_TrainNumber gets field definitions
    // here.
    setUp(ADOQuery_TrainArea, "ADOQuery_TrainArea", ADOConnection_Train, "select * from area");
    setUp(ADOQuery_PassbyStation, "ADOQuery_PassbyStation", ADOConnection_Train, "select * from passbystation");
    setUp(ADOQuery_TrainProvince, "ADOQuery_TrainProvince", ADOConnection_Train, "select * from province");
    setUp(ADOQuery_TrainBeginStation, "ADOQuery_TrainBeginStation", ADOConnection_Train, "select * from station");
    setUp(ADOQuery_TrainLine, "ADOQuery_TrainLine", ADOConnection_Train, "select * from trainline");
    setUp(ADOQuery_TrainType, "ADOQuery_TrainType", ADOConnection_Train, "select * from traintype");
    setUp(ADOQuery_TrainEndStation, "ADOQuery_TrainEndStation", ADOConnection_Train, "select * from station");
    setUp(ADOQuery_TrainNumber, "ADOQuery_TrainNumber", ADOConnection_Train, "select * from trainnumber");
    ADOQuery_TrainNumber.setFields({
        F::data("TrainNumberID", {}, hidden),
        F::data("TrainNumber", "车次"),
        F::lookup("up_beginstation", "起点站", "BeginStation", &ADOQuery_TrainBeginStation, "StationID", "StationName"),
        F::lookup("up_endstation", "到达站", "EndStation", &ADOQuery_TrainEndStation, "StationID", "StationName"),
        F::data("BeginTime", "发车时间"),
        F::data("EndTime", "到站时间"),
        F::data("StationNumber", "途经站数"),
        F::data("TrainTypeID", "到站时间"),
        F::data("Distance", "里程"),
        F::lookup("up_TrainType", "列车类型", "TrainTypeID", &ADOQuery_TrainType, "TrainTypeID", "TrainTypeName"),
        F::lookup("Up_TrainPriceType", {}, "TrainTypeID", &ADOQuery_TrainType, "TrainTypeID", "TrainTypePriceType",
                  hidden),
    });

    setUp(ADOQuery_Bus, "ADOQuery_Bus", ADOConnection_Bus, "select * from bj_line");
}

// The field names, table and tail are pasted in unquoted. For example, name City, no value field,
// table T and tail " where P=:P" give " select Distinct(City),'' from T where P=:P"; a missing
// name field puts '' first instead. Rows are appended to rows without clearing it first. The
// parameters bind to named placeholders in the tail.
bool TDataModuleResourceData::LoadNameValueRows(TLazyConnection* connection, const QString& connectionString,
                                                const QString& table, const QString& nameField,
                                                const QString& valueField, const QString& tail,
                                                QList<QPair<QString, QString>>& rows, const QVariantMap& parameters)
{
    m_lastError.clear();
    // A missing table, or both fields missing, prompts and fails with m_lastError left empty.
    if (table.isEmpty()) {
        Prompt::information(QStringLiteral("ComboBoxLoadData函数的DataTable参数值为空！"));
        return false;
    }
    QString statement;
    if (!nameField.isEmpty() && !valueField.isEmpty())
        statement = QStringLiteral(" select Distinct(") + nameField + QStringLiteral("),") + valueField
                  + QStringLiteral(" from ") + table + tail;
    else if (!nameField.isEmpty())
        statement = QStringLiteral(" select Distinct(") + nameField + QStringLiteral("),'' from ") + table + tail;
    else if (!valueField.isEmpty())
        statement = QStringLiteral(" select '',") + valueField + QStringLiteral(" from ") + table + tail;
    else {
        Prompt::information(QStringLiteral("ComboBoxLoadData函数的DataNameField、DataValueField参数都为空！"));
        return false;
    }
    RoutineConnection routine(connection, connectionString);
    DbQuery query;
    if (!runRoutine(routine, QStringLiteral("ComboBoxLoadData函数参数填写不完整！"), query, statement, parameters,
                    Rows::Read, &m_lastError))
        return false;
    // Each row pairs the text of column 0 with that of column 1, so a '' literal column yields
    // empty strings.
    for (; !query.eof(); query.next())
        rows.append({query.text(0), query.text(1)});
    return true;
}

// Columns before k become the row's key, each followed by "#@#@"; columns from k onward become its
// texts. For k = 2 and a row (7, A, x, y), the key is "7#@#@A#@#@" and the texts are x and y. With
// k = 0 the key is empty and every column goes into texts.
bool TDataModuleResourceData::LoadListRows(TLazyConnection* connection, const QString& connectionString,
                                           const QString& statement, int k, QList<TListRow>& rows,
                                           const QVariantMap& parameters)
{
    m_lastError.clear();
    RoutineConnection routine(connection, connectionString);
    DbQuery query;
    if (!runRoutine(routine, QStringLiteral("ListViewLoadData函数的数据查询设置参数填写不完整！"), query, statement,
                    parameters, Rows::Read, &m_lastError))
        return false;
    // Checked after the query opens, because only then is its field count known; an out-of-range k
    // fails with a message and adds no rows.
    if (k < 0 || k >= query.fieldCount()) {
        m_lastError = QStringLiteral("列表的标题字段序号 %1 超出了查询的字段数。").arg(k);
        return false;
    }
    for (; !query.eof(); query.next()) {
        TListRow row;
        for (int i = 0; i < k; ++i)
            row.key += query.text(i) + QStringLiteral("#@#@");
        for (int i = k; i < query.fieldCount(); ++i)
            row.texts << query.text(i);
        rows << row;
    }
    return true;
}

// Runs a statement without reading rows; the prompt and error rules are those of
// RoutineConnection::open().
bool TDataModuleResourceData::UpdateData(TLazyConnection* connection, const QString& connectionString,
                                         const QString& statement, const QVariantMap& parameters)
{
    m_lastError.clear();
    RoutineConnection routine(connection, connectionString);
    DbQuery query;
    return runRoutine(routine, QStringLiteral("UpdateData函数的数据查询设置参数填写不完整！"), query, statement, parameters,
                      Rows::None, &m_lastError);
}

// Unlike UpdateData, a null connection here is reported in m_lastError rather than by a prompt.
// The empty connection string passed on means only the given connection is ever used.
bool TDataModuleResourceData::ExecuteSqlOn(TLazyConnection* connection, const QString& statement,
                                           const QVariantMap& parameters)
{
    m_lastError.clear();
    if (!connection) {
        m_lastError = QStringLiteral("数据库没有打开。");
        return false;
    }
    return UpdateData(connection, QString(), statement, parameters);
}

// The duplicate check and the insert run inside one transaction, which commits only after the
// insert succeeds. A name already present shows a prompt and returns false with m_lastError empty,
// so a caller can tell a refused duplicate from a database failure.
bool TDataModuleResourceData::AddUniqueNameRow(TLazyConnection* connection, const QString& connectionString,
                                               const QString& table, const QString& nameColumn, const QString& name)
{
    m_lastError.clear();
    RoutineConnection routine(connection, connectionString);
    if (!routine.open(QStringLiteral("程序遇到功能调用错误，建议重新启动本程序后重试！"), &m_lastError))
        return false;
    DbConnection* db = routine.get();
    DbTransaction transaction(db);
    if (!transaction.isActive()) {
        m_lastError = db->lastError();
        return false;
    }
    DbQuery query(db);
    // Table and column are quoted identifiers, while the name is bound rather than pasted, so any
    // text, quotes included, is compared as given.
    query.setSql(QStringLiteral("SELECT * FROM ") + quotedName(table) + QStringLiteral(" WHERE ")
                 + quotedName(nameColumn) + QStringLiteral(" = :Name"));
    query.bindPlainText(QStringLiteral("Name"), name);
    if (!query.open()) {
        m_lastError = query.lastError();
        return false;
    }
    if (!query.eof()) {
        Prompt::information(QStringLiteral("添加的产品类型“") + name + QStringLiteral("”已经存在！"));
        return false;
    }
    // A table with a column named ID, in any letter case, takes its key from nextKey and names ID
    // in the insert; other tables leave the key to the database.
    if (db->columns(table).contains(QStringLiteral("ID"), Qt::CaseInsensitive)) {
        qint64 key = 0;
        if (!db->nextKey(table, QStringLiteral("ID"), &key)) {
            m_lastError = db->lastError();
            return false;
        }
        query.setSql(QStringLiteral("INSERT INTO ") + quotedName(table) + QStringLiteral("(ID, ") + quotedName(nameColumn)
                     + QStringLiteral(") VALUES(:ID, :Name)"));
        query.bindInteger(QStringLiteral("ID"), key);
    } else {
        // The category tables key their rows by a column named after the table, assigned by the
        // database as the largest key ever held plus one.
        query.setSql(QStringLiteral("INSERT INTO ") + quotedName(table) + QStringLiteral("(") + quotedName(nameColumn)
                     + QStringLiteral(") VALUES(:Name)"));
    }
    // The name is bound again for the insert statement just set.
    query.bindPlainText(QStringLiteral("Name"), name);
    // When the query reports no reason, as when exec succeeded but the commit failed, the
    // connection's reason is kept instead.
    if (!query.exec() || !transaction.commit()) {
        m_lastError = query.lastError().isEmpty() ? db->lastError() : query.lastError();
        return false;
    }
    return true;
}

// Needs a given connection, which is opened when needed. The table must exist and have keyColumn,
// matched regardless of case, before nextKey is asked. Each failure sets m_lastError without a
// prompt and leaves *id untouched; on success the key is stored as an int.
bool TDataModuleResourceData::NextIdOf(TLazyConnection* connection, const QString& table, const QString& keyColumn,
                                       int* id)
{
    m_lastError.clear();
    if (!connection) {
        m_lastError = QStringLiteral("数据库没有打开。");
        return false;
    }
    if (!connection->Connect()) {
        m_lastError = connection->lastError();
        return false;
    }
    if (!connection->hasTable(table) || !connection->columns(table).contains(keyColumn, Qt::CaseInsensitive)) {
        m_lastError = QStringLiteral("数据表 %1 没有字段 %2。").arg(table, keyColumn);
        return false;
    }
    qint64 key = 0;
    if (!connection->nextKey(table, keyColumn, &key)) {
        m_lastError = connection->lastError();
        return false;
    }
    *id = int(key);
    return true;
}
