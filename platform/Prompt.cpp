/*
 * Keeps all prompt state in file-level globals shared by the static Prompt methods: the caption,
 * the test-mode flag, the queued replies, the record of shown prompts, the presenter, the count of
 * prompts on screen and the beep count. Each prompt records itself first, then either takes a
 * queued reply in test mode or hands the call to the presenter under an OnScreen guard. When the
 * last guard ends, the callbacks parked by whenNoneOpen are posted to the event loop.
 */
#include "Prompt.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QQueue>

#include <utility>

namespace {
struct Reply {
    Prompt::Answer answer = Prompt::Answer::Cancel;
    QString text;
};

QString g_caption;
bool g_testMode = false;
QQueue<Reply> g_replies;
QList<Prompt::Record> g_shown;
Prompt::Presenter* g_presenter = nullptr;
int g_open = 0; // prompts the presenter is showing now
int g_beeps = 0;

struct OpenWaiter {
    QPointer<QObject> context;
    std::function<void()> act;
};
// Filled by whenNoneOpen while g_open is above zero, and emptied by the OnScreen that brings the
// count back to zero.
QList<OpenWaiter> g_openWaiters;

void runWhenIdle(const OpenWaiter& waiter)
{
    // The QPointer turns null once its context is destroyed, so that act is dropped; the queued
    // call runs the act from the event loop rather than inside the code that closed the prompt.
    if (waiter.context)
        QMetaObject::invokeMethod(waiter.context, waiter.act, Qt::QueuedConnection);
}

// Counts a prompt as open while the presenter shows it.
class OnScreen {
public:
    OnScreen() { ++g_open; }
    ~OnScreen()
    {
        // When a nested prompt ends, the outer one is still open; only the close that brings the
        // count to zero releases the waiters.
        if (--g_open > 0)
            return;
        // The list is swapped out before the acts are posted, so a waiter added meanwhile goes to
        // a fresh list and none is posted twice.
        const QList<OpenWaiter> waiters = std::exchange(g_openWaiters, {});
        for (const OpenWaiter& w : waiters)
            runWhenIdle(w);
    }
    OnScreen(const OnScreen&) = delete;
    OnScreen& operator=(const OnScreen&) = delete;
};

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

// Outside test mode: the presenter, else a line in the log (the prompt then counts as cancelled).
Prompt::Presenter* presenterOrLog(const QString& caption, const QString& text)
{
    if (!g_presenter)
        qWarning().noquote() << "prompt without a presenter:" << caption << text;
    return g_presenter;
}
} // namespace

void Prompt::setPresenter(Presenter* presenter) { g_presenter = presenter; }

void Prompt::setCaption(const QString& caption) { g_caption = caption; }
QString Prompt::caption() { return g_caption; }

void Prompt::information(const QString& text, QWidget* parent, const QString& caption)
{
    record(Kind::Information, captionOr(caption), text);
    if (g_testMode)
        return; // a message needs no answer and takes none from the queue
    if (Presenter* p = presenterOrLog(captionOr(caption), text)) {
        const OnScreen shown;
        p->information(parent, captionOr(caption), text);
    }
}

void Prompt::message(const QString& text, QWidget* parent, const QString& caption)
{
    record(Kind::Message, captionOr(caption), text);
    if (g_testMode)
        return;
    if (Presenter* p = presenterOrLog(captionOr(caption), text)) {
        const OnScreen shown;
        p->message(parent, captionOr(caption), text);
    }
}

bool Prompt::question(const QString& text, QWidget* parent, const QString& caption)
{
    record(Kind::Question, captionOr(caption), text);
    if (g_testMode) {
        Reply r;
        // No queued reply, or any answer but Yes, counts as No.
        return takeReply(&r) && r.answer == Answer::Yes;
    }
    Presenter* p = presenterOrLog(captionOr(caption), text);
    // The guard is made even without a presenter, so the prompt counts as open for that moment and
    // its end can release waiters.
    const OnScreen shown;
    return p && p->question(parent, captionOr(caption), text, false) == Answer::Yes;
}

Prompt::Answer Prompt::questionYesNoCancel(const QString& text, QWidget* parent, const QString& caption)
{
    record(Kind::QuestionCancel, captionOr(caption), text);
    if (g_testMode) {
        Reply r;
        return takeReply(&r) ? r.answer : Answer::Cancel;
    }
    Presenter* p = presenterOrLog(captionOr(caption), text);
    const OnScreen shown;
    return p ? p->question(parent, captionOr(caption), text, true) : Answer::Cancel;
}

bool Prompt::inputText(const QString& caption, const QString& label, QString* value, bool password, QWidget* parent)
{
    record(Kind::Input, captionOr(caption), label);
    if (g_testMode) {
        Reply r;
        // Only an Ok reply writes *value; queueAnswer(Answer::Ok) carries a null text, while
        // queueInput always carries a non-null one.
        if (!takeReply(&r) || r.answer != Answer::Ok)
            return false;
        *value = r.text;
        return true;
    }
    Presenter* p = presenterOrLog(captionOr(caption), label);
    const OnScreen shown;
    return p && p->inputText(parent, captionOr(caption), label, value, password);
}

static QString fileReply(Prompt::Kind kind, const QString& caption)
{
    // A file dialog has no text of its own, so its caption is recorded as the text too.
    record(kind, caption, caption);
    Reply r;
    if (!takeReply(&r) || r.answer != Prompt::Answer::Ok)
        return {};
    return r.text;
}

static QStringList fileDialog(Prompt::Kind kind, bool several, const QString& caption, const QString& folder,
                              const QString& filter, QWidget* parent)
{
    record(kind, caption, caption);
    // In the log line, the folder takes the place of the text.
    Prompt::Presenter* p = presenterOrLog(caption, folder);
    const OnScreen shown;
    return p ? p->fileDialog(parent, kind, several, caption, folder, filter) : QStringList();
}

QString Prompt::openFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_testMode)
        return fileReply(Kind::OpenFile, caption);
    // value(0) gives an empty string when the presenter returned no names.
    return fileDialog(Kind::OpenFile, false, caption, folder, filter, parent).value(0);
}

QStringList Prompt::openFileNames(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_testMode) {
        const QString f = fileReply(Kind::OpenFile, caption);
        // In test mode several paths are queued as one text joined by newlines, so "a.txt\nb.txt"
        // gives two names and an empty reply gives none.
        return f.isEmpty() ? QStringList() : f.split(QLatin1Char('\n'));
    }
    return fileDialog(Kind::OpenFile, true, caption, folder, filter, parent);
}

QString Prompt::saveFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    if (g_testMode)
        return fileReply(Kind::SaveFile, caption);
    return fileDialog(Kind::SaveFile, false, caption, folder, filter, parent).value(0);
}

QString Prompt::existingFolder(const QString& caption, const QString& folder, QWidget* parent)
{
    if (g_testMode)
        return fileReply(Kind::Folder, caption);
    return fileDialog(Kind::Folder, false, caption, folder, {}, parent).value(0);
}

void Prompt::beep()
{
    // Beeps are counted in test mode too, so tests can check them, but they are sounded only
    // through a presenter.
    ++g_beeps;
    if (!g_testMode && g_presenter)
        g_presenter->beep();
}

bool Prompt::isOpen() { return g_open > 0; }

void Prompt::whenNoneOpen(QObject* context, std::function<void()> act)
{
    OpenWaiter waiter{context, std::move(act)};
    // Even with nothing open the act is posted rather than run, so it never runs inside the
    // caller.
    if (g_open > 0)
        g_openWaiters.append(std::move(waiter));
    else
        runWhenIdle(waiter);
}

void Prompt::setTestMode(bool on) { g_testMode = on; }
bool Prompt::testMode() { return g_testMode; }
void Prompt::queueAnswer(Answer answer) { g_replies.enqueue({answer, QString()}); }
// A null text is queued as an empty, non-null one, so an answered input box always writes a
// non-null value.
void Prompt::queueInput(const QString& text) { g_replies.enqueue({Answer::Ok, text.isNull() ? QStringLiteral("") : text}); }
void Prompt::queueFileName(const QString& path)
{
    // An empty path is queued as Cancel, which fileReply turns into an empty answer.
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
int Prompt::beeps() { return g_beeps; }
void Prompt::clearShown()
{
    // Queued replies stay; clearReplies empties those.
    g_shown.clear();
    g_beeps = 0;
}
