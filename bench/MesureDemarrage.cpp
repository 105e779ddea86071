// Times the start-up of programs to their first window: from the moment the
// process is spawned to the X server's MapNotify for a window of that
// process (told by its _NET_WM_PID), seen on the root window, so that no
// polling adds its own delay. Run it on an X server with nothing else on it
// (Xvfb, no window manager: see mesurer-demarrage.sh).
//
// Also the processor time the process used until then (all its threads,
// from /proc/<pid>/task/*/schedstat): on a busy machine the wall time
// mostly measures the others' load, the processor time far less.
//
// The programs run in turns, the order turning each round, and each is
// killed once mapped. Reports, per program, the median, the quartiles and
// the extremes, and each program's median against the first one's.
//
// Usage: gravolin_demarrage <rounds> <yardstick program> <program>...

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Horloge = std::chrono::steady_clock;

struct TLibererEvenement {
    void operator()(void *p) const { std::free(p); }
};
using TEvenement = std::unique_ptr<xcb_generic_event_t, TLibererEvenement>;

class TEcran {
public:
    TEcran()
    {
        Connexion_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(Connexion_) != 0) {
            std::fprintf(stderr, "pas d'écran X (DISPLAY)\n");
            std::exit(2);
        }
        Racine_ = xcb_setup_roots_iterator(xcb_get_setup(Connexion_)).data->root;
        const std::uint32_t masque = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(Connexion_, Racine_, XCB_CW_EVENT_MASK, &masque);
        const char nom[] = "_NET_WM_PID";
        std::unique_ptr<xcb_intern_atom_reply_t, TLibererEvenement> atome(xcb_intern_atom_reply(
            Connexion_, xcb_intern_atom(Connexion_, 0, sizeof nom - 1, nom), nullptr));
        Pid_ = atome ? atome->atom : XCB_NONE;
        xcb_flush(Connexion_);
    }
    ~TEcran() { xcb_disconnect(Connexion_); }
    TEcran(const TEcran &) = delete;
    TEcran &operator=(const TEcran &) = delete;

    // Drops what earlier runs left in the queue.
    void Vider()
    {
        xcb_aux_sync();
        while (TEvenement e{xcb_poll_for_event(Connexion_)}) {
        }
    }

    // Waits for a window of process pid to be mapped; false when the
    // connection is lost.
    bool AttendreCarte(pid_t pid)
    {
        while (TEvenement e{xcb_wait_for_event(Connexion_)}) {
            if ((e->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto *carte = reinterpret_cast<const xcb_map_notify_event_t *>(e.get());
            if (carte->override_redirect == 0 && PidDe(carte->window) == pid)
                return true;
        }
        return false;
    }

private:
    void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(Connexion_, xcb_get_input_focus(Connexion_), nullptr));
    }

    std::optional<pid_t> PidDe(xcb_window_t fenetre)
    {
        std::unique_ptr<xcb_get_property_reply_t, TLibererEvenement> reponse(xcb_get_property_reply(
            Connexion_, xcb_get_property(Connexion_, 0, fenetre, Pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reponse || xcb_get_property_value_length(reponse.get()) != 4)
            return std::nullopt;
        return static_cast<pid_t>(*static_cast<const std::uint32_t *>(xcb_get_property_value(reponse.get())));
    }

    xcb_connection_t *Connexion_ = nullptr;
    xcb_window_t Racine_ = XCB_NONE;
    xcb_atom_t Pid_ = XCB_NONE;
};

// Milliseconds of processor time that the threads of pid have used.
double TempsProcesseur(pid_t pid)
{
    double ns = 0;
    std::error_code erreur;
    for (const auto &tache :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", erreur)) {
        std::ifstream statistiques(tache.path() / "schedstat");
        double execution = 0;
        if (statistiques >> execution)
            ns += execution;
    }
    return ns / 1e6;
}

struct TMesure {
    double Mur = -1;       // ms from the spawn to the map; negative on failure
    double Processeur = 0; // ms of processor time used by then
};

TMesure Mesurer(TEcran &ecran, const char *programme)
{
    ecran.Vider();
    char *arguments[] = {const_cast<char *>(programme), nullptr};
    pid_t pid = 0;
    const Horloge::time_point debut = Horloge::now();
    if (posix_spawn(&pid, programme, nullptr, nullptr, arguments, environ) != 0)
        return {};
    const bool carte = ecran.AttendreCarte(pid);
    const Horloge::time_point fin = Horloge::now();
    const double processeur = TempsProcesseur(pid);
    ::kill(pid, SIGKILL);
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    // Lets the server close the dead client's windows before the next run.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (!carte)
        return {};
    return {std::chrono::duration<double, std::milli>(fin - debut).count(), processeur};
}

double Quantile(std::vector<double> valeurs, double q)
{
    std::sort(valeurs.begin(), valeurs.end());
    const double position = q * static_cast<double>(valeurs.size() - 1);
    const auto bas = static_cast<std::size_t>(position);
    const std::size_t haut = std::min(bas + 1, valeurs.size() - 1);
    return valeurs[bas] + (valeurs[haut] - valeurs[bas]) * (position - static_cast<double>(bas));
}

}

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "Utilisation : %s <tours> <programme étalon> <programme>...\n", argv[0]);
        return 2;
    }
    const int tours = std::atoi(argv[1]);
    const std::vector<const char *> programmes(argv + 2, argv + argc);
    std::vector<std::vector<double>> murs(programmes.size());
    std::vector<std::vector<double>> processeurs(programmes.size());
    TEcran ecran;
    // One run of each first, not counted: the caches warm up.
    for (const char *programme : programmes)
        Mesurer(ecran, programme);
    for (int tour = 0; tour < tours; ++tour) {
        for (std::size_t i = 0; i < programmes.size(); ++i) {
            const std::size_t j = (i + static_cast<std::size_t>(tour)) % programmes.size();
            const TMesure mesure = Mesurer(ecran, programmes[j]);
            if (mesure.Mur < 0) {
                std::fprintf(stderr, "%s : pas de fenêtre\n", programmes[j]);
                return 1;
            }
            murs[j].push_back(mesure.Mur);
            processeurs[j].push_back(mesure.Processeur);
        }
    }
    const auto tableau = [&](const char *titre, const std::vector<std::vector<double>> &durees) {
        const double etalon = Quantile(durees[0], 0.5);
        std::printf("%s, %d tours (ms) :\n", titre, tours);
        std::printf("%-24s %8s %8s %8s %8s %8s %8s\n", "programme", "médiane", "q1", "q3", "min", "max", "rapport");
        for (std::size_t i = 0; i < programmes.size(); ++i) {
            const auto &d = durees[i];
            std::string nom = programmes[i];
            nom = nom.substr(nom.find_last_of('/') + 1);
            std::printf("%-24s %8.1f %8.1f %8.1f %8.1f %8.1f %8.2f\n", nom.c_str(), Quantile(d, 0.5),
                        Quantile(d, 0.25), Quantile(d, 0.75), *std::min_element(d.begin(), d.end()),
                        *std::max_element(d.begin(), d.end()), Quantile(d, 0.5) / etalon);
        }
    };
    tableau("Du lancement à la MapNotify de la première fenêtre", murs);
    tableau("Temps processeur du programme jusque-là", processeurs);
    return 0;
}
