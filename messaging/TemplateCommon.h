#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class DbConnection;

// Merge fields in message texts: "<%name%>" is replaced with the value for one recipient. Which
// names exist is decided by the section [Definition] of "Template.ini" beside the program, read
// anew on every merge so that an edit takes effect with the next message:
//   a key starting with "客户" is a customer field, one starting with "联系" a contact-person field;
//   their value is an SQL column expression over the field query's tables (Customer, CustomerType,
//   Trade, Province, City; for contact persons also CorrMan, Title, Department, Rank);
//   every other key is a date field: the key is a date-time pattern and merges as the current time.
//
// The same unit loads the template classes and templates that the template picker shows.

// Recipient kinds, as the task items code them.
enum TemplateRecipientKind : quint8 {
    RecipientCustomer = 0,
    RecipientCorrMan = 1,
    RecipientFreeAddress = 2,
};

struct TTemplateFieldDef {
    enum FieldKind : quint8 { CustomerField = 0, CorrManField = 1, DateField = 2 };
    quint8 Kind = CustomerField;
    // The key as written in "Template.ini": the placeholder is "<%" + Key + "%>".
    QString Key;
    // Customer and contact fields: the key; date fields: the key as a date-time pattern.
    QString Name;
    QString Expression;
    QString Value;
};

// The text with every merge field replaced for one recipient (see the kinds above). Fields are
// replaced in one pass over the original text, so a value that itself holds "<%...%>" stays as it
// is. Unknown placeholders stay in the text; a field whose expression names a column that does not
// exist merges as empty.
// A value that cannot be read is never merged as empty: when the record's fields cannot be read
// (another program holds the database past the busy time-out, its file was replaced, it is not
// open, the recipient's record is gone, an expression fails otherwise than by a missing column),
// the answer is empty and *failure says why in the system's words; the text is not to be sent.
// One failed read decides it: no field is waited for again on its own. The database is read
// only when the text holds a customer or contact field. Runs on the user-interface thread;
// connection defaults to the business database.
QString MergeTemplate(quint8 recipientKind, int recipientId, const QString& text, QString* failure = nullptr,
                      DbConnection* connection = nullptr);

// The fields of "Template.ini" in file order (empty when the file or its section is missing).
QList<TTemplateFieldDef> LoadTemplateFieldDefs();
// Fills every field's Value for the recipient. False, with the reason in *failure, when the
// record's fields cannot be read (MergeTemplate); the values are then not to be used.
bool ResolveTemplateFields(QList<TTemplateFieldDef>& fields, quint8 recipientKind, int recipientId,
                           DbConnection* connection = nullptr, QString* failure = nullptr);
// The field queries; empty when no expression is to be selected.
QString BuildCustomerFieldQuery(const QList<TTemplateFieldDef>& fields);
QString BuildCorrManFieldQuery(const QList<TTemplateFieldDef>& fields);
// A date field's key as a date-time pattern: every run of characters that are not pattern letters
// is put in double quotes so that it is copied as it stands.
QString DateFieldNameToFormat(const QString& key);
// The one-pass replacement of the placeholders of fields in text.
QString ReplaceTemplateFields(const QString& text, const QList<TTemplateFieldDef>& fields);

// ---- template lists ----

enum TemplateType : quint8 { EmailTemplate = 0, ShortMessageTemplate = 1, FaxTemplate = 2 };

struct TTemplateClass {
    int ClassId = 0;
    QString Name;
    quint8 TemplateType = EmailTemplate;
    bool Flag = false;
    QDateTime CreatedTime;
    QDateTime UpdatedTime;
};

struct TActionTemplate {
    int TemplateId = 0;
    QString Name;
    int ClassId = 0;
    QString Path;
    QString Remark;
    QDateTime CreatedTime;
    QDateTime UpdatedTime;
};

// The template picker ("TfrmTemplateOpen"): in save mode it names a template file to write; the
// allowed types are bits (1 e-mail, 2 short message, 4 fax); after OK the template chosen, whose
// Path names the file inside the folder "Template".
class ITemplatePicker {
public:
    virtual ~ITemplatePicker() = default;
    virtual void SetSaveMode(bool saveMode) = 0;
    virtual void SetAllowedTypes(int kinds) = 0;
    virtual TActionTemplate chosenTemplate() const = 0;
};

// Append one record per row ("ORDER BY Type, Name" and "ORDER BY ClassID, Name"). A row whose
// times cannot be converted ends the load with false and the message in *error; the records added
// before it stay in the list.
// The statements of the two loads.
QString TemplateClassListStatement();
QString ActionTemplateListStatement();
bool LoadTemplateClasses(QList<TTemplateClass>& list, QString* error = nullptr, DbConnection* connection = nullptr);
bool LoadActionTemplates(QList<TActionTemplate>& list, QString* error = nullptr, DbConnection* connection = nullptr);
