#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class DbConnection;

// Where the text of a message template lives: a file inside the folder "Template" beside the
// program, named by ActionTemplate.Path. The stored name comes from the database, which other
// programs and older versions write too, so it is checked before any file is opened or written.
namespace TemplateStore {

QString folder();

// The full path of the template file a stored Path names. Refused (empty result, the reason in
// *error in the user's words) when the name is empty, holds a folder part or "..", or is a link
// that leads out of the template folder.
QString filePath(const QString& storedName, QString* error = nullptr);

// The base of a file name made from the current time ("yyyyMMddHHmmss").
QString timeName();

// Creates a new file in the template folder named base + extension, or base + "_2" + extension and
// so on when that name is taken, holding content. An existing file is never opened for writing.
// Answers the bare file name, or an empty text with the reason in *error.
QString createFile(const QString& base, const QString& extension, const QByteArray& content,
                   QString* error = nullptr);

// The content of the empty template "NullTemplate" shipped in the template folder; false with the
// reason when it cannot be read.
bool readNullTemplate(QByteArray* content, QString* error = nullptr);

// Deletes the class with every template in it, in one transaction; false with the reason.
bool deleteClassWithTemplates(int classId, QString* error = nullptr, DbConnection* connection = nullptr);

// Deletes the templates of the keys in one statement; false with the reason.
bool deleteTemplates(const QList<int>& ids, QString* error = nullptr, DbConnection* connection = nullptr);

} // namespace TemplateStore
