/*
 * Carries out one import run for a record kind: the constructor maps each source field's target
 * caption to a column and keyword table once. Each ImportLine first validates values and settles
 * every duplicate question, both for referenced customers and projects and for the record itself,
 * before anything is written. It then writes keyword rows, cities, new references and the record
 * inside a per-line transaction, which is nested in a longer batch transaction that is committed
 * by age, before any question and on failure. Keyword and city keys are cached across lines, and
 * answers like "Yes to all" are remembered per question type. Callers feed lines in order, then
 * call finish; the destructor commits any open batch too.
 */
#include "ImportRun.h"

#include "Common.h"
#include "DbConnection.h"
#include "DbConversions.h"
#include "DbQuery.h"
#include "MoneyAmount.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

namespace {

// A batch of lines is committed after this long, so that another program waits at most briefly
// for the database and a crash loses little.
constexpr qint64 BatchMilliseconds = 250;

// The state a new project starts in ("未启动", the first of the states the project list's
// commands know), for the project a contract line names and the import makes.
constexpr int NewProjectProcess = 1;

// The kind's own table, its key column, and the column whose value the duplicate test compares.
struct KindTable {
    QString table;
    QString keyColumn;
    QString nameColumn;
};

// Unknown kinds fall back to Customer here, as in the other kind switches below.
KindTable tableOf(int kind)
{
    switch (kind) {
    case ikCorrMan:
        return {QStringLiteral("CorrMan"), QStringLiteral("ID"), QStringLiteral("Name")};
    case ikContract:
        return {QStringLiteral("Contract"), QStringLiteral("ID"), QStringLiteral("Subject")};
    case ikProduct:
        return {QStringLiteral("Product"), QStringLiteral("ProductID"), QStringLiteral("ProductName")};
    default:
        return {QStringLiteral("Customer"), QStringLiteral("ID"), QStringLiteral("Name")};
    }
}

// The keyword table a column of the kind refers to; empty for other columns.
QString keywordTableOf(int kind, const QString& column)
{
    // Values of these columns are stored as keys of the returned table; a customer's or contract's
    // "Type" refers to a differently named table, the others to a table named as the column.
    switch (kind) {
    case ikCustomer:
        if (column == QLatin1String("Type"))
            return QStringLiteral("CustomerType");
        if (column == QLatin1String("Trade") || column == QLatin1String("Area") || column == QLatin1String("Province"))
            return column;
        return {};
    case ikCorrMan:
        if (column == QLatin1String("Title") || column == QLatin1String("Department") || column == QLatin1String("Rank"))
            return column;
        return {};
    case ikContract:
        if (column == QLatin1String("Type"))
            return QStringLiteral("ContractType");
        if (column == QLatin1String("PayMethod"))
            return column;
        return {};
    case ikProduct:
        return column == QLatin1String("ProductType") ? column : QString();
    }
    return {};
}

// Whether a column of the kind holds money: its values are read by the money rule, so the import
// refuses what the amount fields refuse.
bool isMoneyColumn(int kind, const QString& column)
{
    if (kind == ikContract)
        return column == QLatin1String("TotalMoney") || column == QLatin1String("Payed");
    return kind == ikProduct && column == QLatin1String("ProductPrice");
}

const QString PromptEnd = QStringLiteral(
    "请单击“是”，否则单击“否”。如果需要对以下情况都按照前者方式处理，则请单击“全是”，否则单击“全否”。"
    "如果需要停止操作，请单击“取消”按钮。");

// PromptEnd is appended, so every prompt ends with the explanation of the five buttons.
TImportQuestion question(const char* caption, const char* source, const char* dest, const char* prompt)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(source), QString::fromUtf8(dest),
            QString::fromUtf8(prompt) + PromptEnd};
}

} // namespace

QStringList ImportCaptionsOf(int kind)
{
    switch (kind) {
    case ikCorrMan:
        return {QStringLiteral("姓名"),     QStringLiteral("称谓"),     QStringLiteral("性别"),
                QStringLiteral("助记码"),   QStringLiteral("客户"),     QStringLiteral("生日"),
                QStringLiteral("爱好"),     QStringLiteral("描述"),     QStringLiteral("是否主联系人"),
                QStringLiteral("是否个人联系人"), QStringLiteral("状态"), QStringLiteral("部门"),
                QStringLiteral("职务"),     QStringLiteral("负责业务"), QStringLiteral("工作电话"),
                QStringLiteral("传真"),     QStringLiteral("手机"),     QStringLiteral("电子邮件"),
                QStringLiteral("助手"),     QStringLiteral("助手电话"), QStringLiteral("家庭电话"),
                QStringLiteral("家庭地址")};
    case ikContract:
        return {QStringLiteral("主题"), QStringLiteral("编号"),     QStringLiteral("金额"),
                QStringLiteral("签单日期"), QStringLiteral("类型"), QStringLiteral("客户"),
                QStringLiteral("项目"), QStringLiteral("付款方式"), QStringLiteral("已付金额"),
                QStringLiteral("描述")};
    case ikProduct:
        return {QStringLiteral("名称"), QStringLiteral("型号"), QStringLiteral("分类"), QStringLiteral("编码"),
                QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("库存"), QStringLiteral("描述")};
    default:
        return {QStringLiteral("名称"),   QStringLiteral("助记码"), QStringLiteral("类型"),     QStringLiteral("行业"),
                QStringLiteral("区域"),   QStringLiteral("描述"),   QStringLiteral("状态"),     QStringLiteral("电话"),
                QStringLiteral("传真"),   QStringLiteral("网址"),   QStringLiteral("省份"),     QStringLiteral("城市"),
                QStringLiteral("地址"),   QStringLiteral("邮政编码"), QStringLiteral("开户银行"), QStringLiteral("帐号"),
                QStringLiteral("税号")};
    }
}

QString ImportColumnOf(int kind, const QString& caption)
{
    switch (kind) {
    case ikCorrMan:
        return ImportColumnOfCorrMan(caption);
    case ikContract:
        return ImportColumnOfContract(caption);
    case ikProduct:
        return ImportColumnOfProduct(caption);
    default:
        return ImportColumnOfCustomer(caption);
    }
}

TImportQuestion ImportRecordQuestion(int kind)
{
    // Made once: every line of a run passes the record's question to the duplicate test.
    static const TImportQuestion questions[] = {
        question("同名客户已经存在", "正在导入的客户", "已经存在与其同名的客户", "如果需要导入该当前客户，并新建同名客户，"),
        question("同名联系人已经存在", "正在导入的联系人", "已经存在与其同名的联系人",
                 "如果需要导入该当前联系人，并新建同名联系人，"),
        question("同主题合同已经存在", "正在导入的合同", "已经存在与其同主题的合同",
                 "如果需要导入该当前合同，并新建同主题合同，"),
        question("同名产品已经存在", "正在导入的产品", "已经存在与其同名的产品", "如果需要导入该当前产品，并新建同名产品，"),
    };
    // The array is indexed by the kind's value, so its order must match TImportKind (customer 0,
    // contact 1, contract 2, product 3); other values get the customer question.
    return questions[kind == ikCorrMan || kind == ikContract || kind == ikProduct ? kind : ikCustomer];
}

TImportQuestion ImportCustomerQuestion(int kind)
{
    static const TImportQuestion ofContract = question("合同的同名客户已经存在", "正在导入的合同的客户",
                                                       "已经存在与其同名的客户",
                                                       "如果需要导入该当前合同的客户，并新建同名客户，");
    static const TImportQuestion ofCorrMan = question("联系人的同名客户已经存在", "正在导入的联系人的客户",
                                                      "已经存在与其同名的客户",
                                                      "如果需要导入该当前联系人的客户，并新建同名客户，");
    // Any kind other than contract gets the contact wording.
    return kind == ikContract ? ofContract : ofCorrMan;
}

TImportQuestion ImportProjectQuestion()
{
    static const TImportQuestion project = question("合同的同主题项目已经存在", "正在导入的合同的项目",
                                                    "已经存在与其同主题的项目",
                                                    "如果需要导入该当前合同的项目，并新建同名项目，");
    return project;
}

TImportRun::TImportRun(TdmeDatabase& db, int kind, const QStringList& targets, TImportAsker ask)
    : m_db(db), m_kind(kind), m_targets(targets), m_ask(std::move(ask))
{
    for (const QString& target : targets) {
        // m_columns and m_keywordTables stay parallel to targets, one entry each; an empty caption
        // gives an empty column, which importLine skips.
        const QString column = target.isEmpty() ? QString() : ImportColumnOf(kind, target);
        m_columns << column;
        m_keywordTables << (column.isEmpty() ? QString() : keywordTableOf(kind, column));
    }
    const KindTable own = tableOf(kind);
    m_recordLookup = lookupSql(own.table, own.keyColumn, own.nameColumn);
}

TImportRun::~TImportRun()
{
    // Lines imported before the run is dropped stay stored even without finish; the result is not
    // checked here.
    commitBatch();
}

// Returns false so callers can write "return fail(...)".
bool TImportRun::fail(const QString& reason)
{
    m_failure = reason;
    return false;
}

bool TImportRun::beginBatch()
{
    // A batch already open is reused; the age timer starts only with a new batch.
    if (m_batch)
        return true;
    m_batch = std::make_unique<DbTransaction>(&m_db.ADOConnection1);
    if (!m_batch->isActive()) {
        // A transaction that did not become active is dropped, so the next line tries to open a
        // fresh one.
        m_batch.reset();
        return fail(m_db.ADOConnection1.lastError());
    }
    m_batchAge.start();
    return true;
}

bool TImportRun::commitBatch()
{
    if (!m_batch)
        return true;
    const bool ok = m_batch->commit();
    // The batch is released whether or not the commit succeeded, so a refused commit is not
    // retried.
    m_batch.reset();
    return ok || fail(m_db.ADOConnection1.lastError());
}

bool TImportRun::finish()
{
    return commitBatch();
}

TImportRun::Decision TImportRun::decide(Remembered& remembered, const TImportQuestion& q, const QString& value, bool found)
{
    // A name not found is created without asking, and "Yes to all" creates even when one is found;
    // only a found name with no remembered answer reaches the user.
    if (remembered.allYes || !found)
        return Decision::Create;
    if (remembered.allNo)
        return Decision::Existing;
    // Nobody waits on our lock while the user thinks: what is imported so far is stored first.
    if (!commitBatch())
        return Decision::Cancel;
    // The asker is handed the trimmed name; for a reference, p.existing already holds the key the
    // No answers will use.
    switch (m_ask(q, value)) {
    case TImportAnswer::Yes:
        return Decision::Create;
    case TImportAnswer::No:
        return Decision::Existing;
    case TImportAnswer::YesToAll:
        remembered.allYes = true;
        remembered.allNo = false;
        return Decision::Create;
    case TImportAnswer::NoToAll:
        remembered.allNo = true;
        remembered.allYes = false;
        return Decision::Existing;
    case TImportAnswer::Cancel:
        break;
    }
    fail(QStringLiteral("使用者放弃导入"));
    return Decision::Cancel;
}

QString TImportRun::lookupSql(const QString& table, const QString& keyColumn, const QString& nameColumn)
{
    // ORDER BY with LIMIT 1 picks the lowest key among rows of the same name. Only the name is a
    // bound parameter; table and columns come from this file's constants.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Name ORDER BY %1 LIMIT 1").arg(keyColumn, table, nameColumn);
}

int TImportRun::firstKeyNamed(const QString& sql, const QString& name, bool* ok)
{
    DbQuery query(&m_db.ADOConnection1);
    query.setSql(sql);
    query.bindPlainText(QStringLiteral("Name"), name);
    *ok = query.open();
    if (!*ok) {
        fail(query.lastError());
        return -1;
    }
    // -1 means both "no row" and "query failed"; *ok tells them apart.
    return query.eof() ? -1 : int(query.integer(0));
}

int TImportRun::cachedKey(const QString& table, const QString& name) const
{
    // The run cache is searched first, then the keys made earlier in the same line.
    for (const KeyCache* cache : {&m_keys, &m_lineKeys}) {
        const auto names = cache->constFind(table);
        if (names == cache->constEnd())
            continue;
        const auto key = names->constFind(name);
        if (key != names->constEnd())
            return key.value();
    }
    return -1;
}

int TImportRun::keyword(const QString& table, const QString& name)
{
    if (const int known = cachedKey(table, name); known >= 0)
        return known;
    const int key = m_db.FindOrCreateKeyword(table, name);
    // A failed lookup (negative key) is not cached, so a later line tries again.
    if (key >= 0)
        m_lineKeys[table].insert(name, key);
    return key;
}

int TImportRun::city(const QString& name, int province)
{
    // The province key is part of the cache table, so the same city name under two provinces
    // caches separately.
    const QString table = QStringLiteral("City\x1f") + QString::number(province);
    if (const int known = cachedKey(table, name); known >= 0)
        return known;
    const int key = m_db.FindOrCreateCity(name, province);
    if (key >= 0)
        m_lineKeys[table].insert(name, key);
    return key;
}

bool TImportRun::checkValue(const QString& table, const QString& column, const QString& caption, const QString& value,
                            int position)
{
    const ColumnKind kind = m_db.ADOConnection1.columnKind(table, column);
    // Text and unknown columns accept any value; other kinds must convert, and money columns must
    // also fit the exact range.
    if (kind == ColumnKind::Text || kind == ColumnKind::Unknown)
        return true;
    QVariant stored;
    QString error;
    if (!DbConversions::textToStorage(kind, value, &stored, &error))
        return fail(QStringLiteral("第 %1 条数据的“%2”：%3。").arg(position).arg(caption, error));
    if (isMoneyColumn(m_kind, column) && MoneyAmount::read(value) == MoneyAmount::Reading::TooLarge)
        return fail(QStringLiteral("第 %1 条数据的“%2”：“%3”超出了可以准确保存的范围，%4。")
                        .arg(position)
                        .arg(caption, value.trimmed(), MoneyAmount::rangeText(true)));
    return true;
}

bool TImportRun::saveRecord(int& key, QStringList& values)
{
    switch (m_kind) {
    case ikCorrMan:
        // key goes in as -1; values are "Column=value" strings built by importLine.
        return m_db.SaveCorrMan(key, values);
    case ikContract:
        return m_db.SaveContract(key, values);
    case ikProduct:
        return m_db.SaveProduct(key, values);
    default:
        return m_db.SaveCustomer(key, values);
    }
}

bool TImportRun::ImportLine(const QStringList& fields, int position)
{
    // Line keys start empty, so only what this line created can be discarded or promoted.
    m_lineKeys.clear();
    const bool ok = importLine(fields, position);
    if (!ok) {
        m_lineKeys.clear();
        const QString reason = m_failure;
        // commitBatch may overwrite m_failure through fail, so the line's own reason is saved and
        // restored.
        commitBatch(); // the lines before this one stay
        m_failure = reason;
        return false;
    }
    // Keys of a kept line join the run cache; keys of a failed line never do, since its rows were
    // not stored.
    for (auto table = m_lineKeys.constBegin(); table != m_lineKeys.constEnd(); ++table) {
        QHash<QString, int>& keys = m_keys[table.key()];
        for (auto it = table->constBegin(); it != table->constEnd(); ++it)
            keys.insert(it.key(), it.value());
    }
    m_lineKeys.clear();
    // Example: at about 10 ms a line, some 25 lines share one commit before 250 ms elapse.
    if (m_batch && m_batchAge.elapsed() >= BatchMilliseconds)
        return commitBatch();
    return true;
}

bool TImportRun::importLine(const QStringList& fields, int position)
{
    const KindTable own = tableOf(m_kind);
    struct Pair {
        QString caption;
        QString column;
        QString value;
        QString keywordTable;
        Decision reference = Decision::Create;
        int existing = -1;
    };
    QList<Pair> pairs;
    // Fields beyond the targets are ignored, and blank fields are skipped, including the single
    // blank that SplitImportLine gives empty fields.
    for (int i = 0; i < fields.size() && i < m_targets.size(); ++i) {
        if (m_columns.at(i).isEmpty() || QStringView(fields.at(i)).trimmed().isEmpty())
            continue;
        pairs.append({m_targets.at(i), m_columns.at(i), fields.at(i), m_keywordTables.at(i)});
    }
    if (pairs.isEmpty())
        return true; // nothing of this line is imported

    // First everything that may refuse the line or ask the user, before anything is written.
    const bool references = m_kind == ikCorrMan || m_kind == ikContract;
    for (Pair& p : pairs) {
        // Keyword and city values are found or created later, never refused, so the checks skip
        // them.
        if (!p.keywordTable.isEmpty() || (m_kind == ikCustomer && p.column == QLatin1String("City")))
            continue;
        const bool customer = references && p.column == QLatin1String("Customer");
        const bool project = m_kind == ikContract && p.column == QLatin1String("Project");
        if (customer || project) {
            Remembered& remembered = project ? m_project : m_customer;
            bool ok = true;
            const QString name = p.value.trimmed();
            // With "Yes to all" no lookup is needed: existing stays -1, and decide returns Create.
            if (!remembered.allYes) {
                // Built once per process, since the statements never change.
                static const QString projects = lookupSql(QStringLiteral("Project"), QStringLiteral("ID"), QStringLiteral("Subject"));
                static const QString customers = lookupSql(QStringLiteral("Customer"), QStringLiteral("ID"), QStringLiteral("Name"));
                p.existing = firstKeyNamed(project ? projects : customers, name, &ok);
                if (!ok)
                    return false;
            }
            p.reference = decide(remembered, project ? ImportProjectQuestion() : ImportCustomerQuestion(m_kind), name,
                                 p.existing >= 0);
            if (p.reference == Decision::Cancel)
                return false;
            continue;
        }
        // Contact flags are read leniently below, so they skip the type check.
        if (m_kind == ikCorrMan && (p.column == QLatin1String("Main") || p.column == QLatin1String("Personal")))
            continue;
        if (!checkValue(own.table, p.column, p.caption, p.value, position))
            return false;
    }
    bool insert = true;
    if (!m_record.allYes) {
        QString name;
        for (const Pair& p : std::as_const(pairs))
            if (p.column == own.nameColumn) {
                name = p.value.trimmed();
                break;
            }
        bool ok = true;
        const bool found = firstKeyNamed(m_recordLookup, name, &ok) >= 0;
        if (!ok)
            return false;
        const Decision d = decide(m_record, ImportRecordQuestion(m_kind), name, found);
        if (d == Decision::Cancel)
            return false;
        // A No keeps the existing record: the line still writes its keywords, cities and
        // references, only the record itself is not saved.
        insert = d == Decision::Create;
    }

    // Then the writes of the line, all or none.
    if (!beginBatch())
        return false;
    DbTransaction line(&m_db.ADOConnection1);
    if (!line.isActive())
        return fail(m_db.ADOConnection1.lastError());
    QStringList values;
    // A city uses the province key only when the Province field comes before City in the target
    // order; otherwise province is 0.
    int province = 0;
    for (const Pair& p : std::as_const(pairs)) {
        QString value = p.value;
        if (!p.keywordTable.isEmpty()) {
            const int key = keyword(p.keywordTable, p.value);
            if (m_kind == ikCustomer && p.column == QLatin1String("Province"))
                province = key;
            value = QString::number(key);
        } else if (m_kind == ikCustomer && p.column == QLatin1String("City")) {
            value = QString::number(city(p.value, province));
        } else if (references && (p.column == QLatin1String("Customer") || p.column == QLatin1String("Project"))) {
            int key = p.existing;
            // Create makes a fresh row holding only the name (and the new-project state for a
            // project); even an equal name found under "Yes to all" gets a new row.
            if (p.reference == Decision::Create) {
                key = -1;
                QStringList created;
                const bool project = p.column == QLatin1String("Project");
                created << (project ? QStringLiteral("Subject=") : QStringLiteral("Name=")) + p.value;
                if (project)
                    created << QStringLiteral("Process=") + QString::number(NewProjectProcess);
                if (!(project ? m_db.SaveProject(key, created) : m_db.SaveCustomer(key, created)))
                    return fail(QStringLiteral("第 %1 条数据的“%2”不能新建：%3").arg(position).arg(p.caption, m_db.lastError()));
            }
            value = QString::number(key);
        } else if (m_kind == ikCorrMan && (p.column == QLatin1String("Main") || p.column == QLatin1String("Personal"))) {
            const QString lower = p.value.toLower();
            // Example: "TRUE" lowers to "true" and gives 1, "10" contains '1' and gives 1, "no"
            // gives 0.
            const bool yes = lower.contains(QLatin1String("true")) || lower.contains(QLatin1Char('1'))
                          || lower.contains(QStringLiteral("是"));
            value = yes ? QStringLiteral("1") : QStringLiteral("0");
        }
        // Plain columns keep the untrimmed value; the trimmed value was only used for name
        // comparison.
        values << p.column + QLatin1Char('=') + value;
    }
    if (insert) {
        int key = -1;
        if (!saveRecord(key, values))
            return fail(QStringLiteral("第 %1 条数据不能保存：%2").arg(position).arg(m_db.lastError()));
        // Only saved records count; lines answered No and empty lines are not counted.
        ++m_inserted;
    }
    if (!line.commit())
        return fail(m_db.ADOConnection1.lastError());
    return true;
}
