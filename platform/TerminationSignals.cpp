#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] written by the handler, [1] read by the notifier. Made once; the handler may run at any time.
int g_pair[2] = {-1, -1};
volatile std::sig_atomic_t g_endRequested = 0;
QPointer<TerminationSignals> g_instance;

const int CaughtSignals[] = {SIGTERM, SIGHUP};

extern "C" void onTerminationSignal(int signalNumber)
{
    // Only what is safe in a signal handler: a flag and one write that never blocks.
    const int savedErrno = errno;
    g_endRequested = 1;
    const char byte = char(signalNumber);
    if (g_pair[0] >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
    }
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : CaughtSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

bool g_catching = false;

} // namespace

void TerminationSignals::catchNow()
{
    if (g_catching)
        return;
    // Not inherited by the programs this one starts. Without the pair the flag still tells.
    if (g_pair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pair) != 0)
        g_pair[0] = g_pair[1] = -1;
    setHandler(onTerminationSignal);
    g_catching = true;
}

TerminationSignals* TerminationSignals::instance()
{
    if (!g_instance && QCoreApplication::instance())
        g_instance = new TerminationSignals(QCoreApplication::instance());
    return g_instance;
}

bool TerminationSignals::endRequested()
{
    return g_endRequested != 0;
}

void TerminationSignals::requestEnd()
{
    g_endRequested = 1;
}

void TerminationSignals::clearEndRequest()
{
    g_endRequested = 0;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    catchNow();
    if (g_pair[1] < 0)
        return;
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    setHandler(SIG_DFL);
    g_catching = false;
}

void TerminationSignals::readPending()
{
    char bytes[16];
    ssize_t count;
    while ((count = ::read(g_pair[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            emit received(int(bytes[i]));
}
