#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

// Every message box, question, input box and file dialog of the program goes through here, so that
// tests can answer in advance and read back what the user would have seen. Messages and questions
// carry the application title as caption unless another caption is given.
//
// This part holds no widgets, so code without a user interface may prompt too. The dialogs that show
// a prompt on screen are the presenter, which a program installs at start (InstallPromptDialogs() of
// the user-interface part, PromptDialogs.h). Outside test mode and without a presenter a prompt is
// written to the log and answered as if cancelled.
class Prompt {
public:
    enum class Answer { Ok, Yes, No, Cancel };
    enum class Kind { Information, Message, Question, QuestionCancel, Input, OpenFile, SaveFile, Folder };

    // Shows prompts on screen. The caption is already resolved; parent may be null.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void information(QWidget* parent, const QString& caption, const QString& text) = 0;
        // One OK button and no icon.
        virtual void message(QWidget* parent, const QString& caption, const QString& text) = 0;
        // Yes/No, or Yes/No/Cancel with withCancel.
        virtual Answer question(QWidget* parent, const QString& caption, const QString& text, bool withCancel) = 0;
        virtual bool inputText(QWidget* parent, const QString& caption, const QString& label, QString* value,
                               bool password) = 0;
        // OpenFile (one name, or several with several), SaveFile or Folder; empty when cancelled.
        virtual QStringList fileDialog(QWidget* parent, Kind kind, bool several, const QString& caption,
                                       const QString& folder, const QString& filter) = 0;
        // The sound of a refused key.
        virtual void beep() {}
    };
    // The presenter stays owned by the caller and must outlive every prompt; null removes it.
    static void setPresenter(Presenter* presenter);

    struct Record {
        Kind kind;
        QString caption;
        QString text;
    };

    static void setCaption(const QString& caption);
    static QString caption();

    // One OK button.
    static void information(const QString& text, QWidget* parent = nullptr, const QString& caption = {});
    // One OK button and no icon, for the messages the system shows bare.
    static void message(const QString& text, QWidget* parent = nullptr, const QString& caption = {});
    // Yes/No; true only on Yes.
    static bool question(const QString& text, QWidget* parent = nullptr, const QString& caption = {});
    // Yes/No/Cancel.
    static Answer questionYesNoCancel(const QString& text, QWidget* parent = nullptr, const QString& caption = {});
    // An input box; false when cancelled (the value is then left as it was).
    static bool inputText(const QString& caption, const QString& label, QString* value, bool password = false,
                          QWidget* parent = nullptr);
    // File dialogs; an empty answer means cancelled.
    static QString openFileName(const QString& caption, const QString& folder = {}, const QString& filter = {},
                                QWidget* parent = nullptr);
    static QStringList openFileNames(const QString& caption, const QString& folder = {}, const QString& filter = {},
                                     QWidget* parent = nullptr);
    static QString saveFileName(const QString& caption, const QString& folder = {}, const QString& filter = {},
                                QWidget* parent = nullptr);
    static QString existingFolder(const QString& caption, const QString& folder = {}, QWidget* parent = nullptr);
    // The sign of a key refused where no text would help: a digit that cannot be in the part of a
    // date typed into. Nothing stops, nothing needs an answer.
    static void beep();

    // ---- prompts on screen ----
    // True while a prompt is on screen (one opened on top of another counts too). Work that would
    // put a prompt of its own before the user waits until none is left, so that no question is
    // answered in place of one the user has not seen yet.
    static bool isOpen();
    // Runs `act` from the event loop once no prompt is open (soon, when none is now); nothing
    // runs when `context` has gone by then.
    static void whenNoneOpen(QObject* context, std::function<void()> act);

    // ---- test hooks ----
    // In test mode nothing is shown: each prompt takes the next queued reply. Without one, questions
    // answer No (or Cancel), input boxes and file dialogs are cancelled, and the prompt is recorded.
    static void setTestMode(bool on);
    static bool testMode();
    static void queueAnswer(Answer answer);
    static void queueInput(const QString& text);       // an input box answered OK with this text
    static void queueFileName(const QString& path);    // a file dialog answered with this path ("" = cancel)
    static int pendingReplies();
    static void clearReplies();

    static QList<Record> shown();
    static QStringList shownTexts();
    static QString lastText();
    // The beeps since the last clearShown().
    static int beeps();
    static void clearShown();
};
