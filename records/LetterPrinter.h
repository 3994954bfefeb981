#pragma once

#include "PrintLetterStyle.h"

#include <memory>

class QPrinter;
class QWidget;

// The printer envelopes go to: the one the user chose with 打印设置 (the system's default printer
// until then). Each job gets a printer object of its own, made from that choice with the paper of
// the job's settings, so that a running job never shares its device with a window.
namespace LetterPrinter {

// The printer setup dialog; the choice is kept for the next jobs.
void Setup(QWidget* parent);
// A printer for one job, paper and margins set from the settings.
std::unique_ptr<QPrinter> CreateJobPrinter(const TLetterSettings& settings);
// Sends every job to a PDF file instead of the chosen printer ("" goes back to the printer).
void SetOutputFileName(const QString& path);

// The options dialog on its envelope page, modally.
void ShowEnvelopeOptions(QWidget* parent);

// The help commands the envelope windows share.
void OpenHelp();
void MailSupport();
void ShowAbout();

} // namespace LetterPrinter
