/*
 * Keeps one printer, created on first use, as the choice that the setup dialog edits and that
 * SetOutputFileName switches between native output and a PDF file. CreateJobPrinter copies that
 * choice into a new printer for each job: the PDF file or printer name, the copy count, full page
 * and the letter paper from the settings. The other functions open the system options on the
 * envelope page, the help file, a support mail and the about dialog.
 */
#include "LetterPrinter.h"

#include "About.h"
#include "AppPaths.h"
#include "DesktopOpener.h"
#include "FormNames.h"
#include "LetterRenderer.h"
#include "SettingsStore.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace {

QPrinter* chosenPrinter()
{
    // A function-local static, so the setup choices last for the program's run and are shared by
    // every job.
    static QPrinter printer(QPrinter::HighResolution);
    return &printer;
}

} // namespace

namespace LetterPrinter {

void Setup(QWidget* parent)
{
    QPrintDialog dialog(chosenPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.exec();
}

std::unique_ptr<QPrinter> CreateJobPrinter(const TLetterSettings& settings)
{
    const QPrinter* chosen = chosenPrinter();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // A PDF choice carries its file name, while otherwise only the printer name is taken.
    if (chosen->outputFormat() == QPrinter::PdfFormat) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(chosen->outputFileName());
    } else {
        printer->setPrinterName(chosen->printerName());
    }
    printer->setCopyCount(chosen->copyCount());
    printer->setDocName(QStringLiteral("打印信封"));
    printer->setFullPage(true);
    SetLetterPaper(printer.get(), settings);
    return printer;
}

void SetOutputFileName(const QString& path)
{
    QPrinter* chosen = chosenPrinter();
    if (path.isEmpty()) {
        chosen->setOutputFormat(QPrinter::NativeFormat);
    } else {
        chosen->setOutputFormat(QPrinter::PdfFormat);
        chosen->setOutputFileName(path);
    }
}

void ShowEnvelopeOptions(QWidget* parent)
{
    // The scoped pointer deletes the created window once exec returns.
    QScopedPointer<QWidget> options(WindowRegistry::create(FormName::SystemOption, parent));
    if (auto* dialog = qobject_cast<QDialog*>(options.data())) {
        if (auto* paged = windowAs<IPagedDialog>(dialog))
            paged->SetActivePageIndex(EnvelopeOptionsPage);
        dialog->exec();
    }
}

void OpenHelp()
{
    DesktopOpener::open(AppPaths::programFile(QStringLiteral("Help/VARQ.html")));
}

void MailSupport()
{
    const QString mail = SettingsStore::value(QStringLiteral("Support/Mail"), QStringLiteral("support@kelvray.example"));
    DesktopOpener::open(QStringLiteral("mailto:") + mail);
}

void ShowAbout()
{
    // Nothing is shown while frmAbout is null.
    if (frmAbout)
        frmAbout->exec();
}

} // namespace LetterPrinter
