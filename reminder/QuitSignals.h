#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (the session ends, the system shuts down) end the reminder program the way
// its "退出" does, so the mail sender is stopped with it. The handler only writes the signal's
// number into a socket pair; the user-interface thread reads it there and announces it, so no
// code that is unsafe in a signal handler ever runs in one.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void quitRequested(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
