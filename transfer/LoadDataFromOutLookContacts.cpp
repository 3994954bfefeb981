#include "LoadDataFromOutLookContacts.h"

#include "Clock.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "TextFiles.h"
#include "dmeDatabase.h"

// GLib's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libebook-contacts/libebook-contacts.h>
#pragma pop_macro("signals")

#include <QRegularExpression>
#include <QStringDecoder>

#include <memory>

namespace {

QString utf8(const char* text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

QString stringField(EContact* contact, EContactField field)
{
    return utf8(static_cast<const char*>(e_contact_get_const(contact, field)));
}

// The cards of a file: each from its BEGIN line to its END line, as the file holds them. The library
// parses one card; the lines outside cards (blank lines between them) carry nothing.
QList<QByteArray> splitCards(const QByteArray& file)
{
    QList<QByteArray> cards;
    QByteArray card;
    bool inside = false;
    for (const QByteArray& rawLine : file.split('\n')) {
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        const QByteArray bare = line.trimmed().toUpper();
        if (!inside && bare == "BEGIN:VCARD") {
            inside = true;
            card.clear();
        }
        if (inside)
            card += line + "\r\n";
        if (inside && bare == "END:VCARD") {
            inside = false;
            cards << card;
        }
    }
    return cards;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A quoted-printable value, from its first line (the part after the colon) on, as one line. A line
// ending in "=" (a soft break) goes on in the next line; a value ends at its line otherwise, and
// also at a line that shows it damaged: one with an escape that is not "=" and two hex digits, or
// one holding nothing but a soft break (an encoder breaks a line only to go on with data). The card's
// own END line always ends it. A bad escape's "=" is handed over as "=3D", so the library reads it as
// the character and keeps in step with the lines. *line moves to the value's last line.
QByteArray quotedPrintableValue(const QList<QByteArray>& lines, qsizetype* line, qsizetype valueStart)
{
    QByteArray value;
    QByteArray segment = lines.at(*line).mid(valueStart);
    for (bool first = true;; first = false) {
        bool damaged = false;
        bool softBreak = false;
        for (qsizetype k = 0; k < segment.size(); ++k) {
            if (segment.at(k) != '=') {
                value += segment.at(k);
            } else if (k + 2 < segment.size() && isHexDigit(segment.at(k + 1)) && isHexDigit(segment.at(k + 2))) {
                value += segment.mid(k, 3);
                k += 2;
            } else if (k == segment.size() - 1) {
                softBreak = first || k > 0;
                damaged = damaged || !softBreak;
            } else {
                damaged = true;
                value += "=3D";
            }
        }
        const bool cardEnds = *line + 1 >= lines.size() || lines.at(*line + 1).trimmed().toUpper() == "END:VCARD";
        if (!softBreak || damaged || cardEnds)
            return value;
        ++*line;
        segment = lines.at(*line);
    }
}

// The library reads UTF-8 only (other bytes are replaced before it parses), and it applies a
// property's CHARSET to the bytes it decodes from quoted-printable and to plain values alike. So
// a quoted-printable value is handed over encoded, on one line, and every other line as UTF-8,
// decoded from its property's CHARSET (the card's own code page when none is named: UTF-8, else
// GB18030) and then declared UTF-8. Folded lines go with their property.
QByteArray asLibraryInput(const QByteArray& card, bool utf8Card)
{
    static const QRegularExpression charsetParam(QStringLiteral(";CHARSET=([^;:]*)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QList<QByteArray> lines = card.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    QByteArray text;
    QByteArray charset;
    bool quotedPrintable = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const bool continues = line.startsWith(' ') || line.startsWith('\t');
        const qsizetype colon = line.indexOf(':');
        QString head;
        if (!continues) {
            head = QString::fromLatin1(line.left(colon < 0 ? line.size() : colon));
            quotedPrintable = head.contains(QStringLiteral("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
            const QRegularExpressionMatch named = charsetParam.match(head);
            charset = named.hasMatch() ? named.captured(1).trimmed().toLatin1() : QByteArray();
            if (quotedPrintable && colon >= 0) {
                text += line.left(colon + 1) + quotedPrintableValue(lines, &i, colon + 1) + "\r\n";
                continue;
            }
        }
        if (quotedPrintable) {
            text += line + "\r\n";
            continue;
        }
        QStringDecoder decoder(charset.isEmpty() ? (utf8Card ? "UTF-8" : "GB18030") : charset.constData());
        if (!decoder.isValid())
            decoder = QStringDecoder(utf8Card ? "UTF-8" : "GB18030");
        QString decoded = decoder.decode(line);
        if (!continues && !charset.isEmpty())
            decoded = head.replace(charsetParam, QStringLiteral(";CHARSET=UTF-8")) + decoded.mid(colon < 0 ? decoded.size() : decoded.indexOf(QLatin1Char(':')));
        text += decoded.toUtf8() + "\r\n";
    }
    return text;
}

TOutlookContact contactOf(EContact* card)
{
    TOutlookContact c;
    c.company = stringField(card, E_CONTACT_ORG);
    c.department = stringField(card, E_CONTACT_ORG_UNIT);
    c.jobTitle = stringField(card, E_CONTACT_TITLE);
    c.email = stringField(card, E_CONTACT_EMAIL_1);
    c.assistant = stringField(card, E_CONTACT_ASSISTANT);
    c.assistantTelephone = stringField(card, E_CONTACT_PHONE_ASSISTANT);
    if (auto* name = static_cast<EContactName*>(e_contact_get(card, E_CONTACT_NAME))) {
        c.lastName = utf8(name->family);
        c.firstName = utf8(name->given);
        c.title = utf8(name->prefixes);
        e_contact_name_free(name);
    }
    // A card may carry its name only in the formatted form (N is optional since version 4.0).
    if (c.lastName.isEmpty() && c.firstName.isEmpty())
        c.lastName = stringField(card, E_CONTACT_FULL_NAME);
    if (auto* date = static_cast<EContactDate*>(e_contact_get(card, E_CONTACT_BIRTH_DATE))) {
        const QDate birthday(int(date->year), int(date->month), int(date->day));
        if (birthday.isValid())
            c.birthday = birthday.toString(QStringLiteral("yyyy-MM-dd"));
        e_contact_date_free(date);
    }
    return c;
}

// Address books mark a group card each in their own way: Evolution's list flag, the KIND of
// version 4.0, and the same KIND under Apple's extension name.
bool isGroup(EContact* card)
{
    if (GPOINTER_TO_INT(e_contact_get(card, E_CONTACT_IS_LIST)))
        return true;
    for (const char* name : {"KIND", "X-ADDRESSBOOKSERVER-KIND"}) {
        EVCardAttribute* kind = e_vcard_get_attribute(E_VCARD(card), name);
        if (!kind)
            continue;
        gchar* value = e_vcard_attribute_get_value(kind);
        const bool group = value && g_ascii_strcasecmp(value, "group") == 0;
        g_free(value);
        if (group)
            return true;
    }
    return false;
}

} // namespace

bool ReadVCardContacts(const QByteArray& file, QList<TOutlookContact>* contacts, QString* error)
{
    contacts->clear();
    const QList<QByteArray> cards = splitCards(file.startsWith("\xEF\xBB\xBF") ? file.mid(3) : file);
    if (cards.isEmpty()) {
        *error = QStringLiteral("文件中没有联系人名片（vCard）。");
        return false;
    }
    for (int i = 0; i < cards.size(); ++i) {
        // Each card in its own code page: one damaged card leaves the others as they were written.
        TextFiles::Encoding encoding;
        TextFiles::decode(cards.at(i), &encoding);
        const QByteArray input = asLibraryInput(cards.at(i), encoding != TextFiles::Encoding::Gb18030);
        std::unique_ptr<EContact, void (*)(gpointer)> card(e_contact_new_from_vcard(input.constData()), g_object_unref);
        if (!card) {
            *error = QStringLiteral("第 %1 张名片不能读取。").arg(i + 1);
            return false;
        }
        if (isGroup(card.get()))
            continue; // a distribution list names no person
        contacts->append(contactOf(card.get()));
    }
    return true;
}

namespace {

// The first key of the rows the statement finds, -1 when none; false on an error.
bool firstKey(DbQuery& query, int* key)
{
    if (!query.open())
        return false;
    *key = query.eof() ? -1 : int(query.integer(0));
    query.close();
    return true;
}

} // namespace

bool ImportOutlookContact(TdmeDatabase& db, const TOutlookContact& contact, QString* error)
{
    DbConnection& connection = db.ADOConnection1;
    DbTransaction transaction(&connection);
    const auto failed = [&](const QString& message) {
        *error = message.isEmpty() ? connection.lastError() : message;
        return false;
    };
    if (!transaction.isActive())
        return failed(connection.lastError());
    DbQuery query(&connection);
    int customer = -1;
    if (!contact.company.isEmpty()) {
        query.setSql(QStringLiteral("SELECT ID FROM Customer WHERE Name = :Name ORDER BY ID LIMIT 1"));
        query.bindPlainText(QStringLiteral("Name"), contact.company);
        if (!firstKey(query, &customer))
            return failed(query.lastError());
        if (customer < 0) {
            customer = db.NextKeyOf(QStringLiteral("Customer"));
            if (customer < 0)
                return failed(db.lastError());
            query.setSql(QStringLiteral("INSERT INTO Customer(ID, Name, Type, Trade, Area, Province, City, CreatedTime, "
                                        "UpdatedTime) VALUES(:ID, :Name, 1, 1, 1, 1, 1, :CreatedTime, :UpdatedTime)"));
            query.bindInteger(QStringLiteral("ID"), customer);
            query.bindPlainText(QStringLiteral("Name"), contact.company);
            query.bindDateTime(QStringLiteral("CreatedTime"), Clock::now());
            query.bindDateTime(QStringLiteral("UpdatedTime"), Clock::now());
            if (!query.exec())
                return failed(query.lastError());
        }
    }

    const QString name = contact.lastName + contact.firstName;
    // A card that names no one (an empty card, or a company alone) makes no contact person.
    if (name.isEmpty())
        return transaction.commit() || failed(connection.lastError());
    int existing = -1;
    // By the name's index: one customer (or none, -1) may have thousands of contact persons.
    query.setSql(QStringLiteral("SELECT ID FROM CorrMan WHERE Name = :Name AND +Customer = :Customer ORDER BY ID LIMIT 1"));
    query.bindPlainText(QStringLiteral("Name"), name);
    query.bindInteger(QStringLiteral("Customer"), customer);
    if (!firstKey(query, &existing))
        return failed(query.lastError());
    if (existing < 0) {
        // An empty title, department or job title stays -1 rather than pointing at a row of no name.
        const auto keywordOf = [&db](const QString& table, const QString& value) {
            return value.isEmpty() ? -1 : db.FindOrCreateKeyword(table, value);
        };
        const int title = keywordOf(QStringLiteral("Title"), contact.title);
        const int department = keywordOf(QStringLiteral("Department"), contact.department);
        const int rank = keywordOf(QStringLiteral("Rank"), contact.jobTitle);
        const int key = db.NextKeyOf(QStringLiteral("CorrMan"));
        if (key < 0)
            return failed(db.lastError());
        query.setSql(QStringLiteral("INSERT INTO CorrMan(ID, Name, Title, Birthday, Department, Email, Assistant, "
                                    "AssistantTelephone, Rank, Customer) VALUES(:ID, :Name, :Title, :Birthday, "
                                    ":Department, :Email, :Assistant, :AssistantTelephone, :Rank, :Customer)"));
        query.bindInteger(QStringLiteral("ID"), key);
        query.bindPlainText(QStringLiteral("Name"), name);
        query.bindInteger(QStringLiteral("Title"), title);
        query.bindText(QStringLiteral("Birthday"), contact.birthday);
        query.bindInteger(QStringLiteral("Department"), department);
        query.bindPlainText(QStringLiteral("Email"), contact.email);
        query.bindPlainText(QStringLiteral("Assistant"), contact.assistant);
        query.bindPlainText(QStringLiteral("AssistantTelephone"), contact.assistantTelephone);
        query.bindInteger(QStringLiteral("Rank"), rank);
        query.bindInteger(QStringLiteral("Customer"), customer);
        if (!query.exec())
            return failed(query.lastError());
    }
    if (!transaction.commit())
        return failed(connection.lastError());
    return true;
}
