#include "Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QQueue>

namespace {
struct Reply {
    Prompt::Answer answer = Prompt::Answer::Cancel;
    QString text;
};

QString g_caption;
bool g_testMode = false;
QQueue<Reply> g_replies;
QList<Prompt::Record> g_shown;

void record(Prompt::Kind kind, const QString& caption, const QString& text)
{
    g_shown.append({kind, caption, text});
}

bool takeReply(Reply* r)
{
    if (g_replies.isEmpty())
        return false;
    *r = g_replies.dequeue();
    return true;
}

QString captionOr(const QString& c)
{
    return c.isEmpty() ? g_caption : c;
}

QWidget* parentOr(QWidget* p)
{
    return p ? p : QApplication::activeWindow();
}
} // namespace

void Prompt::setCaption(const QString& caption) { g_caption = caption; }
QString Prompt::caption() { return g_caption; }

void Prompt::information(const QString& text, QWidget* parent, const QString& caption)
{
    record(Kind::Information, captionOr(caption), text);
    if (g_testMode)
        return; // a message needs no answer and takes none from the queue
    QMessageBox::information(parentOr(parent), captionOr(caption), text, QMessageBox::Ok);
}

void Prompt::message(const QString& text, QWidget* parent, const QString& caption)
{
    record(Kind::Message, captionOr(caption), text);
    if (g_testMode)
        return;
    QMessageBox box(QMessageBox::NoIcon, captionOr(caption), text, QMessageBox::Ok, parentOr(parent));
    box.exec();
}

bool Prompt::question(const QString& text, QWidget* parent, const QString& caption)
{
    record(Kind::Question, captionOr(caption), text);
    if (g_testMode) {
        Reply r;
        return takeReply(&r) && r.answer == Answer::Yes;
    }
    return QMessageBox::question(parentOr(parent), captionOr(caption), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

Prompt::Answer Prompt::questionYesNoCancel(const QString& text, QWidget* parent, const QString& caption)
{
    record(Kind::QuestionCancel, captionOr(caption), text);
    if (g_testMode) {
        Reply r;
        return takeReply(&r) ? r.answer : Answer::Cancel;
    }
    const auto b = QMessageBox::question(parentOr(parent), captionOr(caption), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         QMessageBox::Cancel);
    return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

bool Prompt::inputText(const QString& caption, const QString& label, QString* value, bool password, QWidget* parent)
{
    record(Kind::Input, captionOr(caption), label);
    if (g_testMode) {
        Reply r;
        if (!takeReply(&r) || r.answer != Answer::Ok)
            return false;
        *value = r.text;
        return true;
    }
    bool ok = false;
    const QString v = QInputDialog::getText(parentOr(parent), captionOr(caption), label,
                                            password ? QLineEdit::Password : QLineEdit::Normal, *value, &ok);
    if (ok)
        *value = v;
    return ok;
}

static QString fileReply(Prompt::Kind kind, const QString& caption)
{
    record(kind, caption, caption);
    Reply r;
    if (!takeReply(&r) || r.answer != Prompt::Answer::Ok)
        return {};
    return r.text;
}

QString Prompt::openFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_testMode)
        return fileReply(Kind::OpenFile, caption);
    record(Kind::OpenFile, caption, caption);
    return QFileDialog::getOpenFileName(parentOr(parent), caption, folder, filter);
}

QStringList Prompt::openFileNames(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_testMode) {
        const QString f = fileReply(Kind::OpenFile, caption);
        return f.isEmpty() ? QStringList() : f.split(QLatin1Char('\n'));
    }
    record(Kind::OpenFile, caption, caption);
    return QFileDialog::getOpenFileNames(parentOr(parent), caption, folder, filter);
}

QString Prompt::saveFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_testMode)
        return fileReply(Kind::SaveFile, caption);
    record(Kind::SaveFile, caption, caption);
    return QFileDialog::getSaveFileName(parentOr(parent), caption, folder, filter);
}

QString Prompt::existingFolder(const QString& caption, const QString& folder, QWidget* parent)
{
    if (g_testMode)
        return fileReply(Kind::Folder, caption);
    record(Kind::Folder, caption, caption);
    return QFileDialog::getExistingDirectory(parentOr(parent), caption, folder);
}

void Prompt::setTestMode(bool on) { g_testMode = on; }
bool Prompt::testMode() { return g_testMode; }
void Prompt::queueAnswer(Answer answer) { g_replies.enqueue({answer, QString()}); }
void Prompt::queueInput(const QString& text) { g_replies.enqueue({Answer::Ok, text.isNull() ? QStringLiteral("") : text}); }
void Prompt::queueFileName(const QString& path)
{
    g_replies.enqueue({path.isEmpty() ? Answer::Cancel : Answer::Ok, path});
}
int Prompt::pendingReplies() { return g_replies.size(); }
void Prompt::clearReplies() { g_replies.clear(); }

QList<Prompt::Record> Prompt::shown() { return g_shown; }
QStringList Prompt::shownTexts()
{
    QStringList out;
    for (const Record& r : g_shown)
        out << r.text;
    return out;
}
QString Prompt::lastText() { return g_shown.isEmpty() ? QString() : g_shown.last().text; }
void Prompt::clearShown() { g_shown.clear(); }
