/*
 * Asks for the result of an action being finished, in a memo with OK and Cancel buttons that
 * accept or reject the dialog. showEvent empties the memo and focuses it on each showing, so
 * ResultText, which the caller reads after OK, holds only what was typed during that showing.
 */
#include "ActionResult.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmActionResult::TfrmActionResult(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmActionResult"));
    setWindowTitle(QStringLiteral("活动结果"));
    auto* prompt = new QLabel(QStringLiteral("请输入活动结果："), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    prompt->setBuddy(Memo1);
    bbnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    bbnOk->setObjectName(QStringLiteral("bbnOk"));
    bbnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbnCancel->setObjectName(QStringLiteral("bbnCancel"));
    // Enter in the memo starts a new line; only the buttons close the dialog.
    bbnOk->setAutoDefault(false);
    bbnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbnOk);
    buttons->addWidget(bbnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    // OK only accepts and does not check the text, so an empty result is not refused here; the
    // caller reads ResultText afterwards.
    connect(bbnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 240);
}

QString TfrmActionResult::ResultText() const
{
    return Memo1->toPlainText();
}

void TfrmActionResult::showEvent(QShowEvent* event)
{
    // Clearing here rather than in the constructor keeps a dialog that is shown again from
    // offering the previous result.
    Memo1->clear();
    Memo1->setFocus();
    QDialog::showEvent(event);
}
