// Tells, one line each, the name of every file renamed into a folder, as
// they happen: a save replaces the logbook with a rename, so the test that
// reads these lines counts the saves without slowing or tracing the
// program. "pret" comes first, once the watch is in place. Runs until
// killed.
// Usage: remplacements_dossier <folder>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage : %s <dossier>\n", argv[0]);
        return 2;
    }
    const int surveillance = ::inotify_init1(IN_CLOEXEC);
    if (surveillance < 0 || ::inotify_add_watch(surveillance, argv[1], IN_MOVED_TO) < 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::puts("pret");
    std::fflush(stdout);
    alignas(inotify_event) char tampon[4096];
    for (;;) {
        const ssize_t lus = ::read(surveillance, tampon, sizeof tampon);
        if (lus < 0 && errno == EINTR)
            continue;
        if (lus <= 0) {
            std::perror("inotify");
            return 1;
        }
        for (ssize_t i = 0; i < lus;) {
            const auto *evenement = reinterpret_cast<const inotify_event *>(tampon + i);
            if (evenement->len > 0)
                std::puts(evenement->name);
            i += static_cast<ssize_t>(sizeof(inotify_event) + evenement->len);
        }
        std::fflush(stdout);
    }
}
