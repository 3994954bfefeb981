#pragma once

#include <QString>

// Documents that a word processor opens (Word, RTF, OpenDocument...) are turned into PDF by
// LibreOffice run headless: each run gets a profile folder of its own (a second run, or the
// user's own LibreOffice, never waits for a shared profile's lock) and a time-out, and is started
// without a shell. The program is the setting "Fax/OfficeProgram" (default "soffice").
namespace DocumentConverter {

QString officeProgram();
// The message shown when the word processor cannot be started.
QString missingOfficeMessage();

enum class Result { Ok, Missing, Failed };

// Converts source into a PDF file in workFolder (which must exist) and gives its path in *pdfPath.
// Missing: the program could not be started; Failed: it ran but gave no PDF (reason in *error).
Result convertToPdf(const QString& source, const QString& workFolder, QString* pdfPath, QString* error,
                    int timeoutMs = 120000);

// Whether the file is laid out as plain text rather than handed to the word processor.
bool isPlainText(const QString& path);

} // namespace DocumentConverter
