/*
 * Asks, as a modal dialog, what to do with one imported value that clashes with a value already
 * present, showing the two side by side above five answer buttons. AskImportExisting fills every
 * caption and text from the question, blocks in exec(), and returns whichever answer closed the
 * dialog. Each button stores its own answer before closing: Cancel closes through reject(), the
 * other four through accept().
 */
#include "ImportExistingObject.h"


#include "FormNames.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmImportExistingObject::TfrmImportExistingObject(QWidget* parent) : QDialog(parent)
{
    setObjectName(FormName::ImportExistingObject);
    setModal(true);
    resize(460, 300);

    sttSource = new QLabel(this);
    sttSource->setObjectName(QStringLiteral("sttSource"));
    sttDest = new QLabel(this);
    sttDest->setObjectName(QStringLiteral("sttDest"));
    sttPrompt = new QLabel(this);
    sttPrompt->setObjectName(QStringLiteral("sttPrompt"));
    sttPrompt->setWordWrap(true);
    // Both value boxes are read-only and capped at 60 pixels high, leaving the stretch of the
    // layout to the prompt.
    const auto memo = [this](const char* name) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setReadOnly(true);
        m->setMaximumHeight(60);
        return m;
    };
    mmoSource = memo("mmoSource");
    mmoDest = memo("mmoDest");

    auto* values = new QGridLayout;
    values->addWidget(sttSource, 0, 0);
    values->addWidget(sttDest, 0, 1);
    values->addWidget(mmoSource, 1, 0);
    values->addWidget(mmoDest, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Auto-default is turned off on every button, so that Enter only triggers the one button
    // marked as default.
    const auto button = [this, buttons](const QString& text, const char* name, TImportAnswer answer) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, answer] {
            m_answer = answer;
            answer == TImportAnswer::Cancel ? reject() : accept();
        });
        return b;
    };
    btnYes = button(QStringLiteral("是(&Y)"), "btnYes", TImportAnswer::Yes);
    btnNo = button(QStringLiteral("否(&N)"), "btnNo", TImportAnswer::No);
    btnYesToAll = button(QStringLiteral("全是(&A)"), "btnYesToAll", TImportAnswer::YesToAll);
    btnNoToAll = button(QStringLiteral("全否(&Z)"), "btnNoToAll", TImportAnswer::NoToAll);
    btnCancel = button(QStringLiteral("取消(&C)"), "btnCancel", TImportAnswer::Cancel);
    // Pressing Enter therefore answers Yes.
    btnYes->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(values);
    layout->addWidget(sttPrompt, 1);
    layout->addLayout(buttons);
}

// Every label and text is set anew on each call, so one dialog can be reused for many questions in
// a run.
TImportAnswer TfrmImportExistingObject::AskImportExisting(const TImportQuestion& question, const QString& source,
                                                         const QString& dest)
{
    setWindowTitle(question.caption);
    sttSource->setText(question.sourceLabel);
    sttDest->setText(question.destLabel);
    sttPrompt->setText(question.prompt);
    mmoSource->setPlainText(source);
    mmoDest->setPlainText(dest);
    // The title bar's close button and Esc end in reject() without a button: that is Cancel.
    m_answer = TImportAnswer::Cancel;
    // Returns only after a button, Esc or the close button ends the modal loop.
    exec();
    return m_answer;
}
