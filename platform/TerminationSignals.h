#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a session that logs out, a shutdown) as a Qt signal on the user-interface
// thread, so that either program can end as its own 退出 does instead of being killed without its
// clean-up. The signal handler only writes the signal's number into a socket pair; a notifier on
// the other end hands it to the event loop.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Catches both signals from now on; one instance, owned by the application object. When it goes,
    // the signals take their default action again.
    static TerminationSignals* instance();

signals:
    void received(int signalNumber);

private:
    explicit TerminationSignals(QObject* parent);
    ~TerminationSignals() override;
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};
