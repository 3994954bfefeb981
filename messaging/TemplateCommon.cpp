#include "TemplateCommon.h"

#include "AppPaths.h"
#include "Clock.h"
#include "DateTimePattern.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorReasons.h"
#include "IniFile.h"
#include "dmeDatabase.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

const QString TemplateIniName = QStringLiteral("Template.ini");
const QString DefinitionSection = QStringLiteral("Definition");
const QString PlaceholderOpen = QStringLiteral("<%");
const QString PlaceholderClose = QStringLiteral("%>");

const QString CustomerFieldFrom = QStringLiteral(
    " FROM (((Customer LEFT JOIN CustomerType ON Customer.Type = CustomerType.ID) "
    " LEFT JOIN Trade ON Customer.Trade = Trade.ID) "
    " LEFT JOIN Province ON Customer.Province = Province.ID) "
    " LEFT JOIN City ON Customer.City = City.ID WHERE  Customer.ID = :ID");

const QString CorrManFieldFrom = QStringLiteral(
    " FROM (((((((CorrMan LEFT JOIN Title ON CorrMan.Title = Title.ID) "
    " LEFT JOIN Customer ON CorrMan.Customer = Customer.ID) "
    " LEFT JOIN Department ON CorrMan.Department = Department.ID) "
    " LEFT JOIN Rank ON CorrMan.Rank = Rank.ID) "
    " LEFT JOIN Trade ON Customer.Trade = Trade.ID) "
    " LEFT JOIN CustomerType ON Customer.Type = CustomerType.ID) "
    " LEFT JOIN Province ON Customer.Province = Province.ID) "
    " LEFT JOIN City ON Customer.City = City.ID  WHERE CorrMan.ID = :ID");

DbConnection* connectionOrDefault(DbConnection* connection)
{
    if (connection)
        return connection;
    return dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr;
}

// Whether a field is selected by the query of a recipient kind: a contact person's query also
// gives the customer fields, of the contact person's own customer.
bool selectedFor(const TTemplateFieldDef& field, quint8 recipientKind)
{
    if (recipientKind == RecipientCustomer)
        return field.Kind == TTemplateFieldDef::CustomerField;
    if (recipientKind == RecipientCorrMan)
        return field.Kind == TTemplateFieldDef::CustomerField || field.Kind == TTemplateFieldDef::CorrManField;
    return false;
}

QString fieldQuery(quint8 recipientKind, const QStringList& expressions)
{
    if (expressions.isEmpty())
        return {};
    return QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", "))
        + (recipientKind == RecipientCorrMan ? CorrManFieldFrom : CustomerFieldFrom);
}

QString buildQuery(const QList<TTemplateFieldDef>& fields, quint8 recipientKind)
{
    QStringList expressions;
    for (const TTemplateFieldDef& f : fields)
        if (selectedFor(f, recipientKind))
            expressions << f.Expression;
    return fieldQuery(recipientKind, expressions);
}

// A value as the record readers give it: trimmed, and one blank when empty so that a field whose
// column is empty still stands out in the merged text.
QString readerValue(const QString& text)
{
    const QString v = text.trimmed();
    return v.isEmpty() ? QStringLiteral(" ") : v;
}

// Runs a field query for one recipient. Answers false when the statement fails, with the
// query's error code and text.
bool runFieldQuery(DbConnection* connection, const QString& sql, int recipientId, QStringList* values, bool* found,
                   int* errorCode, QString* error)
{
    DbQuery q(connection);
    q.setSql(sql);
    q.bindInteger(QStringLiteral("ID"), recipientId);
    if (!q.open()) {
        *errorCode = q.lastErrorCode();
        *error = q.lastError();
        return false;
    }
    *found = !q.eof();
    values->clear();
    if (*found)
        for (int i = 0; i < q.fieldCount(); ++i)
            values->append(readerValue(q.text(i)));
    return true;
}

// A statement the database cannot take (an expression of "Template.ini" it cannot run), as
// opposed to a database that cannot be read now.
bool statementRefused(int errorCode)
{
    return (errorCode & 0xff) == SQLITE_ERROR;
}

// The one refusal a field merges as empty for: its expression names a column the tables of the
// field query do not have. The engine tells it by its text alone.
bool missingColumn(int errorCode, const QString& error)
{
    return statementRefused(errorCode) && error.contains(QLatin1String("no such column:"));
}

QString fieldsUnreadable(const QString& reason)
{
    return QStringLiteral("无法读取合并字段的内容，没有发送：") + ErrorReasons::ReasonSentence(reason);
}

const QString RecipientGone = QStringLiteral("收件人的记录已经不存在。");

// Whether the text holds a placeholder of a field the recipient's record gives.
bool holdsRecordField(const QString& text, const QList<TTemplateFieldDef>& fields, quint8 recipientKind)
{
    for (const TTemplateFieldDef& f : fields)
        if (selectedFor(f, recipientKind) && text.contains(PlaceholderOpen + f.Key + PlaceholderClose, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString DateFieldNameToFormat(const QString& key)
{
    static const QString PatternLetters = QStringLiteral("HMadhmnpsy");
    QString out;
    bool quoted = false;
    int i = 0;
    while (i < key.size()) {
        // The am/pm markers hold a "/" that must stay a part of them, not become quoted text.
        const QStringView rest = QStringView(key).mid(i);
        const int marker = rest.startsWith(QLatin1String("am/pm")) ? 5 : rest.startsWith(QLatin1String("a/p")) ? 3 : 0;
        if (marker) {
            if (quoted) {
                out += QLatin1Char('"');
                quoted = false;
            }
            out += rest.left(marker);
            i += marker;
            continue;
        }
        const QChar c = key.at(i++);
        const bool letter = PatternLetters.contains(c);
        if (!quoted && !letter) {
            out += QLatin1Char('"');
            quoted = true;
        } else if (quoted && letter) {
            out += QLatin1Char('"');
            quoted = false;
        }
        out += c;
    }
    if (quoted)
        out += QLatin1Char('"');
    return out;
}

QList<TTemplateFieldDef> LoadTemplateFieldDefs()
{
    QList<TTemplateFieldDef> fields;
    const QString folder = AppPaths::programFolder();
    QString path = AppPaths::resolveInFolder(folder, TemplateIniName);
    if (path.isEmpty())
        return fields;
    IniFile ini;
    if (!ini.load(path))
        return fields;
    const auto entries = ini.entries(DefinitionSection);
    for (const auto& [key, value] : entries) {
        TTemplateFieldDef f;
        f.Key = key;
        f.Expression = value;
        if (key.startsWith(QStringLiteral("客户"))) {
            f.Kind = TTemplateFieldDef::CustomerField;
            f.Name = key;
        } else if (key.startsWith(QStringLiteral("联系"))) {
            f.Kind = TTemplateFieldDef::CorrManField;
            f.Name = key;
        } else {
            f.Kind = TTemplateFieldDef::DateField;
            f.Name = DateFieldNameToFormat(key);
        }
        fields.append(f);
    }
    return fields;
}

QString BuildCustomerFieldQuery(const QList<TTemplateFieldDef>& fields)
{
    return buildQuery(fields, RecipientCustomer);
}

QString BuildCorrManFieldQuery(const QList<TTemplateFieldDef>& fields)
{
    return buildQuery(fields, RecipientCorrMan);
}

bool ResolveTemplateFields(QList<TTemplateFieldDef>& fields, quint8 recipientKind, int recipientId,
                           DbConnection* connection, QString* failure)
{
    connection = connectionOrDefault(connection);
    QStringList values(fields.size());

    // Values are matched to fields by their place in the select list: a name could not tell
    // "Customer.Name" from "CorrMan.Name", which both come back as a column "Name".
    QList<int> selected;
    for (int i = 0; i < fields.size(); ++i)
        if (selectedFor(fields.at(i), recipientKind))
            selected << i;
    const QString sql = buildQuery(fields, recipientKind);
    if (!sql.isEmpty()) {
        auto unreadable = [failure](const QString& reason) {
            if (failure)
                *failure = fieldsUnreadable(reason);
            return false;
        };
        if (!connection || !connection->isOpen())
            return unreadable(connection && !connection->lastError().isEmpty() ? connection->lastError()
                                                                               : QStringLiteral("数据库没有打开。"));
        // The old file another program replaced still reads, but as the data that were replaced.
        if (connection->fileReplaced())
            return unreadable(DbConnection::replacedFileText());
        QStringList row;
        bool found = false;
        int code = 0;
        QString error;
        if (runFieldQuery(connection, sql, recipientId, &row, &found, &code, &error)) {
            // The record was deleted meanwhile: its fields are not empty, they are gone.
            if (!found)
                return unreadable(RecipientGone);
            for (int p = 0; p < selected.size() && p < row.size(); ++p)
                values[selected.at(p)] = row.at(p);
        } else if (!statementRefused(code)) {
            return unreadable(error);
        } else {
            // One expression naming a column that does not exist (a mistyped column in
            // "Template.ini") must not blank every other field: read each field on its own. Only
            // that field merges as empty; any other failure fails the whole merge at once, naming
            // the field whose expression the database cannot take.
            for (int i : std::as_const(selected)) {
                const TTemplateFieldDef& f = fields.at(i);
                if (runFieldQuery(connection, fieldQuery(recipientKind, {f.Expression}), recipientId, &row, &found, &code,
                                  &error)) {
                    if (!found)
                        return unreadable(RecipientGone);
                    values[i] = row.value(0);
                } else if (!missingColumn(code, error)) {
                    if (failure && statementRefused(code))
                        *failure = QStringLiteral("无法读取合并字段“%1”的内容，没有发送：").arg(f.Key)
                                 + ErrorReasons::ReasonSentence(error);
                    else if (failure)
                        *failure = fieldsUnreadable(error);
                    return false;
                }
            }
        }
    }

    const QDateTime now = Clock::now();
    for (int i = 0; i < fields.size(); ++i) {
        TTemplateFieldDef& f = fields[i];
        f.Value = f.Kind == TTemplateFieldDef::DateField ? DateTimePattern::format(f.Name, now) : values.at(i);
    }
    return true;
}

QString ReplaceTemplateFields(const QString& text, const QList<TTemplateFieldDef>& fields)
{
    if (fields.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(PlaceholderOpen, i);
        if (open < 0)
            break;
        out += QStringView(text).mid(i, open - i);
        i = open;
        bool replaced = false;
        const QStringView rest = QStringView(text).mid(open + PlaceholderOpen.size());
        for (const TTemplateFieldDef& f : fields) {
            if (rest.startsWith(f.Key, Qt::CaseInsensitive)
                && rest.mid(f.Key.size()).startsWith(PlaceholderClose)) {
                out += f.Value;
                i = open + int(PlaceholderOpen.size() + f.Key.size() + PlaceholderClose.size());
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // Not a field: the "<" stays, and the search goes on from the next character, so a
            // field inside an unknown placeholder's text is still found.
            out += text.at(i);
            ++i;
        }
    }
    out += QStringView(text).mid(i);
    return out;
}

QString MergeTemplate(quint8 recipientKind, int recipientId, const QString& text, QString* failure,
                      DbConnection* connection)
{
    if (failure)
        failure->clear();
    QList<TTemplateFieldDef> fields = LoadTemplateFieldDefs();
    if (fields.isEmpty())
        return text;
    // A text without a record's field needs nothing of the database (date fields come from the
    // clock), so another program's lock does not keep it from going out.
    if (!holdsRecordField(text, fields, recipientKind))
        recipientKind = RecipientFreeAddress;
    if (!ResolveTemplateFields(fields, recipientKind, recipientId, connection, failure))
        return {};
    return ReplaceTemplateFields(text, fields);
}

namespace {
bool readTime(const DbQuery& q, int column, QDateTime* out, QString* error)
{
    if (q.isNull(column)) {
        *out = QDateTime();
        return true;
    }
    bool ok = false;
    *out = q.dateTime(column, &ok);
    if (!ok && error)
        *error = QStringLiteral("“%1”不是有效的日期时间").arg(q.text(column));
    return ok;
}
} // namespace

QString TemplateClassListStatement()
{
    return QStringLiteral("SELECT ID, Name, Type, CreatedTime, UpdatedTime FROM ActionTClass ORDER BY Type, Name");
}

QString ActionTemplateListStatement()
{
    return QStringLiteral(
        "SELECT ID, Name, ClassID, Path, Remark, CreatedTime, UpdatedTime FROM ActionTemplate ORDER BY ClassID, Name");
}

bool LoadTemplateClasses(QList<TTemplateClass>& list, QString* error, DbConnection* connection)
{
    DbQuery q(connectionOrDefault(connection));
    q.setSql(TemplateClassListStatement());
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (; !q.eof(); q.next()) {
        TTemplateClass c;
        c.ClassId = int(q.integer(0));
        c.Name = q.text(1);
        c.TemplateType = quint8(q.integer(2));
        if (!readTime(q, 3, &c.CreatedTime, error) || !readTime(q, 4, &c.UpdatedTime, error))
            return false;
        list.append(c);
    }
    return true;
}

bool LoadActionTemplates(QList<TActionTemplate>& list, QString* error, DbConnection* connection)
{
    DbQuery q(connectionOrDefault(connection));
    q.setSql(ActionTemplateListStatement());
    if (!q.open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    for (; !q.eof(); q.next()) {
        TActionTemplate t;
        t.TemplateId = int(q.integer(0));
        t.Name = q.text(1);
        t.ClassId = int(q.integer(2));
        t.Path = q.text(3);
        t.Remark = q.text(4);
        if (!readTime(q, 5, &t.CreatedTime, error) || !readTime(q, 6, &t.UpdatedTime, error))
            return false;
        list.append(t);
    }
    return true;
}
