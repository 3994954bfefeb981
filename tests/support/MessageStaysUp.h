#pragma once

#include "Prompt.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

// Answers the prompts as a user at the screen would, keeping a message up while the rest of the
// program goes on: the first message stays until stays() is false (or a while has passed), the
// event loop turning meanwhile; one that comes up on top of it is read and closed at once.
// Questions answer Yes, a file dialog gives fileName. Each message is kept in boxes with the
// number of messages it came up on top of.
class MessageStaysUp : public Prompt::Presenter {
public:
    std::function<bool()> stays;
    QString fileName;
    QList<QPair<QString, int>> boxes;

    MessageStaysUp() = default;
    MessageStaysUp(const MessageStaysUp&) = delete;
    MessageStaysUp& operator=(const MessageStaysUp&) = delete;
    ~MessageStaysUp() override { putAway(); }

    // The prompt service shows its prompts through it from show() until putAway() (or its end),
    // then takes the test's answers again.
    void show()
    {
        Prompt::setTestMode(false);
        Prompt::setPresenter(this);
        m_shown = true;
    }
    void putAway()
    {
        if (!m_shown)
            return;
        m_shown = false;
        Prompt::setPresenter(nullptr);
        Prompt::setTestMode(true);
    }

    void information(QWidget*, const QString&, const QString& text) override
    {
        boxes.append({text, m_up ? 1 : 0});
        if (m_up)
            return;
        m_up = true;
        (void)QTest::qWaitFor([this] { return !stays(); }, 30000);
        m_up = false;
    }
    void message(QWidget*, const QString&, const QString&) override {}
    Prompt::Answer question(QWidget*, const QString&, const QString&, bool) override { return Prompt::Answer::Yes; }
    bool inputText(QWidget*, const QString&, const QString&, QString*, bool) override { return false; }
    QStringList fileDialog(QWidget*, Prompt::Kind, bool, const QString&, const QString&, const QString&) override
    {
        return {fileName};
    }

    // The messages' texts, and for each the number of messages it came up on top of.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& box : boxes)
            out << box.first;
        return out;
    }
    QList<int> beneath() const
    {
        QList<int> out;
        for (const auto& box : boxes)
            out << box.second;
        return out;
    }

private:
    bool m_up = false;
    bool m_shown = false;
};
