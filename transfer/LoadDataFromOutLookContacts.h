#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TdmeDatabase;

// What one address-book contact gives the business database: its company becomes a customer and
// the person a contact person of it.
struct TOutlookContact {
    QString company;
    QString lastName;
    QString firstName;
    QString title;        // form of address (honorific prefix)
    QString birthday;     // "yyyy-MM-dd", empty when not given
    QString department;
    QString email;        // the first address
    QString assistant;
    QString assistantTelephone;
    QString jobTitle;
};

// Reads the contacts of a vCard file (versions 2.1, 3.0 and 4.0; folded lines, quoted-printable,
// CHARSET parameters), parsed by Evolution's contact library. Each card is UTF-8 when it is valid
// UTF-8 (the file may start with a byte-order mark), else GB18030. Group cards (distribution
// lists) are left out. False with a message when the file holds no card at all or a card cannot
// be parsed.
bool ReadVCardContacts(const QByteArray& file, QList<TOutlookContact>* contacts, QString* error);

// Copies one contact: its customer found by the company name or created, then the contact person
// found by name and customer or created (none for a contact without a name). One transaction;
// false with the database's message.
bool ImportOutlookContact(TdmeDatabase& db, const TOutlookContact& contact, QString* error);
