/*
 * Drives the Prompt service through a recording presenter installed with Prompt::setPresenter.
 * Each prompt call must reach the presenter with the caption, text and options it was given, and
 * must return the presenter's answer. Prompt::isOpen must hold while any prompt is shown. Work
 * queued with whenNoneOpen must wait for the last prompt to close and is dropped along with its
 * context. Without a presenter, every prompt must answer as cancelled. init turns test mode off,
 * and cleanup removes the presenter so that none carries into the next test.
 */
#include "Prompt.h"
#include "TestMain.h"

#include <QtTest>

// Outside test mode the prompt service hands every prompt to the installed presenter, and answers
// as cancelled when a program installed none.
class TestPrompt : public QObject {
    Q_OBJECT

    struct Presenter : Prompt::Presenter {
        // Each call appends one line of its kind and arguments joined by bars, so a test can
        // compare the whole sequence at once.
        QStringList calls;
        Prompt::Answer answer = Prompt::Answer::Yes;
        QStringList files;
        std::function<void()> during = [] {}; // runs while each prompt is shown
        void information(QWidget*, const QString& caption, const QString& text) override
        {
            calls << QStringLiteral("information|%1|%2").arg(caption, text);
            during();
        }
        void message(QWidget*, const QString& caption, const QString& text) override
        {
            calls << QStringLiteral("message|%1|%2").arg(caption, text);
            during();
        }
        Prompt::Answer question(QWidget*, const QString& caption, const QString& text, bool withCancel) override
        {
            calls << QStringLiteral("question|%1|%2|%3").arg(caption, text).arg(withCancel);
            during();
            return answer;
        }
        bool inputText(QWidget*, const QString& caption, const QString& label, QString* value, bool password) override
        {
            // The incoming value is logged before it is replaced, so the log shows what the caller
            // passed in.
            calls << QStringLiteral("input|%1|%2|%3|%4").arg(caption, label, *value).arg(password);
            during();
            *value = QStringLiteral("typed");
            return true;
        }
        QStringList fileDialog(QWidget*, Prompt::Kind kind, bool several, const QString& caption, const QString& folder,
                               const QString& filter) override
        {
            calls << QStringLiteral("file|%1|%2|%3|%4|%5").arg(int(kind)).arg(several).arg(caption, folder, filter);
            during();
            return files;
        }
    };

private slots:
    void init()
    {
        Prompt::setTestMode(false);
        Prompt::setCaption(QStringLiteral("Kelvray"));
        // The record of shown prompts is read back later even with a presenter installed, so it is
        // emptied before each test.
        Prompt::clearShown();
    }
    void cleanup() { Prompt::setPresenter(nullptr); }

    void presenterShowsEveryPrompt()
    {
        Presenter p;
        Prompt::setPresenter(&p);
        Prompt::information(QStringLiteral("已保存"));
        Prompt::message(QStringLiteral("已发送"));
        QVERIFY(Prompt::question(QStringLiteral("删除吗？"), nullptr, QStringLiteral("确认")));
        p.answer = Prompt::Answer::No;
        QCOMPARE(Prompt::questionYesNoCancel(QStringLiteral("保存吗？")), Prompt::Answer::No);
        QString value = QStringLiteral("old");
        QVERIFY(Prompt::inputText(QStringLiteral("密码"), QStringLiteral("请输入"), &value, true));
        QCOMPARE(value, QStringLiteral("typed"));
        p.files = {QStringLiteral("/a"), QStringLiteral("/b")};
        QCOMPARE(Prompt::openFileNames(QStringLiteral("打开"), QStringLiteral("/f"), QStringLiteral("*.txt")), p.files);
        QCOMPARE(Prompt::saveFileName(QStringLiteral("另存为")), QStringLiteral("/a"));
        p.files.clear();
        QCOMPARE(Prompt::existingFolder(QStringLiteral("目录")), QString());

        // Prompts without a caption use the one set in init; question takes a caption as its third
        // argument and uses that instead. The trailing 0 or 1 is withCancel for question and
        // questionYesNoCancel, and password for inputText. The file kinds 5, 6 and 7 are the int
        // values of the Kind passed by openFileNames, saveFileName and existingFolder.
        QCOMPARE(p.calls, (QStringList{
                              "information|Kelvray|已保存",
                              "message|Kelvray|已发送",
                              "question|确认|删除吗？|0",
                              "question|Kelvray|保存吗？|1",
                              "input|密码|请输入|old|1",
                              "file|5|1|打开|/f|*.txt",
                              "file|6|0|另存为||",
                              "file|7|0|目录||",
                          }));
        QCOMPARE(Prompt::shown().size(), 8); // read back as in test mode
    }

    // A prompt of any kind counts as open while it is shown, one opened on top of another too.
    // Work waiting for the user to be free runs from the event loop once the last one has closed,
    // and not at all when its context went first.
    void openWhileShown()
    {
        Presenter p;
        Prompt::setPresenter(&p);
        QStringList seen;
        p.during = [&seen] { seen << (Prompt::isOpen() ? QStringLiteral("open") : QStringLiteral("closed")); };
        QString value;
        Prompt::information(QStringLiteral("i"));
        Prompt::message(QStringLiteral("m"));
        Prompt::question(QStringLiteral("q"));
        Prompt::questionYesNoCancel(QStringLiteral("c"));
        Prompt::inputText(QStringLiteral("t"), QStringLiteral("l"), &value);
        Prompt::openFileName(QStringLiteral("o"));
        Prompt::saveFileName(QStringLiteral("s"));
        Prompt::existingFolder(QStringLiteral("f"));
        QCOMPARE(seen, QStringList(8, QStringLiteral("open")));
        QVERIFY(!Prompt::isOpen());

        QObject context;
        auto gone = std::make_unique<QObject>();
        int ran = 0;
        int ranUnderTheQuestion = -1;
        bool openWhenRun = true;
        p.calls.clear();
        p.during = [&] {
            // calls grows before during runs, so this acts only inside the first prompt, the
            // question. The nested information prompt makes the count 2 and returns at once.
            if (p.calls.size() != 1)
                return;
            Prompt::whenNoneOpen(&context, [&] {
                ++ran;
                openWhenRun = Prompt::isOpen();
            });
            // gone is destroyed straight after, so this work must never run; if it did, ran would
            // jump by 100.
            Prompt::whenNoneOpen(gone.get(), [&ran] { ran += 100; });
            gone.reset();
            Prompt::information(QStringLiteral("on top"));
            // Events processed while the question is still open must not run the queued work, so
            // ranUnderTheQuestion stays 0.
            QCoreApplication::processEvents();
            ranUnderTheQuestion = ran;
        };
        Prompt::question(QStringLiteral("q"));
        QCOMPARE(ranUnderTheQuestion, 0);
        QTRY_COMPARE(ran, 1);
        QVERIFY(!openWhenRun);

        // None open: soon, from the event loop.
        Prompt::whenNoneOpen(&context, [&ran] { ++ran; });
        // Even with no prompt open, the work does not run inside the call: ran stays 1 until the
        // event loop turns.
        QCOMPARE(ran, 1);
        QTRY_COMPARE(ran, 2);
    }

    void withoutPresenterEveryPromptIsCancelled()
    {
        // No presenter is installed here, because cleanup cleared it and init sets none.
        Prompt::information(QStringLiteral("已保存"));
        QVERIFY(!Prompt::question(QStringLiteral("删除吗？")));
        QCOMPARE(Prompt::questionYesNoCancel(QStringLiteral("保存吗？")), Prompt::Answer::Cancel);
        QString value = QStringLiteral("old");
        QVERIFY(!Prompt::inputText(QStringLiteral("密码"), QStringLiteral("请输入"), &value));
        QCOMPARE(value, QStringLiteral("old"));
        QCOMPARE(Prompt::openFileName(QStringLiteral("打开")), QString());
        QCOMPARE(Prompt::shownTexts().first(), QStringLiteral("已保存"));
    }
};

KELVRAY_TEST_GUILESS_MAIN(TestPrompt)
#include "tst_Prompt.moc"
