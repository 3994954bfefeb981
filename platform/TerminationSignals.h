#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a session that logs out, a shutdown) as a Qt signal on the user-interface
// thread, so that either program can end as its own 退出 does instead of being killed without its
// clean-up. The signal handler only notes the request and writes the signal's number into a socket
// pair; a notifier on the other end hands it to the event loop.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Catches both signals from now on, before any object of Qt exists: the first line of main().
    // A signal that comes before the event loop runs waits in the socket and is handed over once
    // instance() listens.
    static void catchNow();
    // Catches both signals (catchNow() when it has not run) and hands them over as received();
    // one instance, owned by the application object. When it goes, the signals take their default
    // action again.
    static TerminationSignals* instance();

    // True once either signal came, or the program was told to end otherwise (requestEnd()). Set
    // by the handler itself, so a long task that runs without the event loop (an import, an export,
    // an upgrade) sees it at its next step and stops there.
    static bool endRequested();
    static void requestEnd();
    // Forgets the request: for a test that goes on in the same process after one.
    static void clearEndRequest();

signals:
    void received(int signalNumber);

private:
    explicit TerminationSignals(QObject* parent);
    ~TerminationSignals() override;
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};
