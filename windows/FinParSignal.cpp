#include "FinParSignal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array Signaux{SIGTERM, SIGHUP, SIGINT};
// Ignored when the program started: they stay so.
std::array<bool, Signaux.size()> Ignores{};

// Both ends never block: a handler that waits is a program that hangs.
int Tube[2] = {-1, -1};

// The monotonic time of the first signal, in milliseconds; 0 before it.
// Signals may reach any of Qt's threads, so only lock-free atomics here.
std::atomic<std::int64_t> PremierSignalMs{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
constexpr std::int64_t DelaiAvantFinForceeMs = 3000;

std::int64_t MaintenantMs()
{
    timespec maintenant{};
    ::clock_gettime(CLOCK_MONOTONIC, &maintenant);
    // Never 0, which means "no signal yet".
    return static_cast<std::int64_t>(maintenant.tv_sec) * 1000 + maintenant.tv_nsec / 1000000 + 1;
}

extern "C" void SignalRecu(int numero)
{
    const int errnoAvant = errno;
    const std::int64_t maintenant = MaintenantMs();
    std::int64_t premier = 0;
    if (!PremierSignalMs.compare_exchange_strong(premier, maintenant)
        && maintenant - premier > DelaiAvantFinForceeMs) {
        static constexpr char Message[] =
            "gravolin\u00A0: toujours pas terminé quelques secondes après le premier signal\u00A0; "
            "fin immédiate, ce qui n'était pas encore enregistré est perdu.\n";
        [[maybe_unused]] const ssize_t dit = ::write(STDERR_FILENO, Message, sizeof Message - 1);
        // Blocked while this handler runs: it ends the process as soon as
        // the handler returns.
        ::signal(numero, SIG_DFL);
        ::raise(numero);
    } else {
        // A full pipe already holds a wake-up: nothing is lost.
        const char octet = 1;
        [[maybe_unused]] const ssize_t ecrit = ::write(Tube[1], &octet, 1);
    }
    errno = errnoAvant;
}

void Vider(int fd)
{
    char octets[64];
    while (::read(fd, octets, sizeof octets) > 0) {
    }
}

void Armer()
{
    static bool ignoresLus = false;
    struct sigaction action {};
    action.sa_handler = SignalRecu;
    sigemptyset(&action.sa_mask);
    for (const int signal : Signaux)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Signaux.size(); ++i) {
        if (!ignoresLus && Signaux[i] != SIGTERM) {
            struct sigaction avant {};
            ::sigaction(Signaux[i], nullptr, &avant);
            Ignores[i] = avant.sa_handler == SIG_IGN;
        }
        if (!Ignores[i])
            ::sigaction(Signaux[i], &action, nullptr);
    }
    ignoresLus = true;
}

}

void TerminerSurSignal(QCoreApplication &application)
{
    static QPointer<QSocketNotifier> reveil;
    if (reveil == nullptr) {
        if (Tube[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Tube) != 0)
            return;
        reveil = new QSocketNotifier(Tube[0], QSocketNotifier::Read, &application);
        QObject::connect(reveil, &QSocketNotifier::activated, &application, [] {
            Vider(Tube[0]);
            // One end, whatever the number of signals: never a second one
            // from a loop that runs again on the way out.
            reveil->setEnabled(false);
            // Not quit(): it asks the windows to close, and a window may
            // refuse, or wait for an answer that nobody will give.
            QCoreApplication::exit(0);
        });
    }
    Vider(Tube[0]);
    PremierSignalMs = 0;
    reveil->setEnabled(true);
    Armer();
}

void SignauxFinImmediate()
{
    for (std::size_t i = 0; i < Signaux.size(); ++i) {
        if (!Ignores[i])
            ::signal(Signaux[i], SIG_DFL);
    }
}
