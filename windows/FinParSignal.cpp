#include "FinParSignal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int Tube[2] = {-1, -1};

extern "C" void SignalRecu(int)
{
    // Only what a signal handler may do: a write that wakes the event loop.
    const char octet = 1;
    [[maybe_unused]] const ssize_t ecrit = ::write(Tube[1], &octet, 1);
}

}

void TerminerSurSignal(QCoreApplication &application)
{
    static QPointer<QSocketNotifier> reveil;
    if (reveil != nullptr)
        return;
    if (Tube[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Tube) != 0)
        return;
    reveil = new QSocketNotifier(Tube[0], QSocketNotifier::Read, &application);
    QObject::connect(reveil, &QSocketNotifier::activated, &application, [] {
        char octet = 0;
        [[maybe_unused]] const ssize_t lu = ::read(Tube[0], &octet, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = SignalRecu;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}
