#pragma once

#include <QString>

// Files exchanged with people and other programs are GB18030 (GBK) with CR LF line ends; reading
// accepts a UTF-8 BOM or valid UTF-8 first, else GB18030.
namespace TextFiles {

enum class Encoding { Gb18030, Utf8, Utf8Bom };

// Decodes bytes by the rule above and tells which encoding was found.
QString decode(const QByteArray& bytes, Encoding* found = nullptr);
// Decodes bytes known to be GB18030, such as a text from a peer that always writes it: short
// GB18030 texts can be valid UTF-8 as well ("同时0" reads "ͬʱ0"), so no guess is made.
QString decodeGb18030(const QByteArray& bytes);
QByteArray encode(const QString& text, Encoding encoding);

bool readText(const QString& path, QString* text, Encoding* found = nullptr, QString* error = nullptr);

// Writes the whole text; line ends become CR LF when crlf is set. The file is replaced only when the
// new content was written completely, so a failure never leaves a half file in place of a good one.
bool writeText(const QString& path, const QString& text, Encoding encoding = Encoding::Gb18030,
               bool crlf = true, QString* error = nullptr);

QString toCrLf(const QString& text);

} // namespace TextFiles
