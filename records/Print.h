#pragma once

#include "WindowInterfaces.h"

#include <QDialog>

class QPrinter;
class QTextEdit;
class QToolButton;

// The window "打印": the plain-text summary of one record in an editable text box, printed as it
// stands. One shared instance (SharedDialogs::Get("TfrmPrint")), kept above the other windows and
// shown without waiting: openers set RecordId and SummaryKind (SetSummaryRecord) (0 customer, 1 contact person,
// 2 project, 3 contract, 4 action) and call show(). The summary is built each time the window
// appears, and again when an opener asks an open window for another record; asking it for the
// record it already shows only brings it to the front with the text as the user left it.
class TfrmPrint : public QDialog, public ISummaryPrint {
    Q_OBJECT
public:
    explicit TfrmPrint(QWidget* parent = nullptr);
    ~TfrmPrint() override;

    int RecordId = -1;
    int SummaryKind = 0;
    // What an opener sets before show() (ISummaryPrint).
    void SetSummaryRecord(int recordId, int summaryKind) override
    {
        RecordId = recordId;
        SummaryKind = summaryKind;
    }

    // Builds the summary of RecordId and SummaryKind into the text box (a kind outside 0 to 4
    // leaves the text as it was).
    void BuildSummary();
    // The "打印" button: prints the text box's text on Printer() under the kind's job name, as many
    // pages as it needs. False (after a message) when the printer could not start.
    bool PrintSummary();

    // The printer "打印" prints on: the system's default printer unless changed (tests point it
    // at a PDF file).
    QPrinter* Printer() const { return m_printer; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* tbnPrint;
    QToolButton* tbnClose;
    QTextEdit* RichEdit1;
    QPrinter* m_printer;
    int m_shownId = -1;
    int m_shownKind = -1;
};
