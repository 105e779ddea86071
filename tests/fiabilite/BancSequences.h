#pragma once

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

// The steps of the random sequences and the bench that runs them against
// the real files, in a private folder (on /dev/shm when there is one: the
// saves' fsync then costs nothing).

enum class TGenre {
    Saisir,
    Enregistrer,
    EchecEnregistrement,
    CopieReprise,
    CopieGardee,
    CopieSupprimee,
    AutreRemplace,
    AutreReecrit,
    AutreTouche,
    AutreSupprime,
    Fuseau,
    Horloge,
    Restaurer,
    Importer,
    Remplacer,
    EchecEnfant,
    TuerKill,
    TuerTerm,
};

struct TGenreEtape {
    TGenre Genre;
    const char *Nom;
    int Poids; // how often, against the others
};

// Each kind of step about 400 times in 10,000; those that start a process
// a little less.
inline constexpr std::array<TGenreEtape, 18> Genres{{
    {TGenre::Saisir, "saisie", 50},
    {TGenre::Enregistrer, "enregistrement", 25},
    {TGenre::EchecEnregistrement, "enregistrement-echoue", 12},
    {TGenre::CopieReprise, "copie-reprise", 10},
    {TGenre::CopieGardee, "copie-gardee", 10},
    {TGenre::CopieSupprimee, "copie-supprimee", 10},
    {TGenre::AutreRemplace, "autre-remplace", 10},
    {TGenre::AutreReecrit, "autre-reecrit", 10},
    {TGenre::AutreTouche, "autre-touche", 10},
    {TGenre::AutreSupprime, "autre-supprime", 10},
    {TGenre::Fuseau, "fuseau", 10},
    {TGenre::Horloge, "horloge", 10},
    {TGenre::Restaurer, "restaurer", 8},
    {TGenre::Importer, "importer", 8},
    {TGenre::Remplacer, "importer-remplacer", 8},
    {TGenre::EchecEnfant, "enfant-ulimit-f", 8},
    {TGenre::TuerKill, "sigkill", 8},
    {TGenre::TuerTerm, "sigterm", 8},
}};

// A step: its kind and the seed of everything it chooses, so that a step
// does the same whatever steps are left out around it (shrinking).
struct TEtape {
    TGenre Genre;
    quint64 Graine;
};

std::vector<TEtape> TirerEtapes(quint64 graine, std::size_t nombre);
QString EcrireEtape(const TEtape &etape);
TEtape LireEtape(const QString &texte);

// What the oracle found wrong: which check, a known fault's name or
// nothing, and the details.
struct TEcart {
    QString Controle;
    QString Cle;
    QString Texte;
};

// Faults of the current code that the hunt finds. Each is counted and
// told; the model then takes the disk as it is and the run goes on. A
// line goes when its fix lands.
struct TDefautConnu {
    const char *Cle;
    const char *Quoi;
};
inline constexpr std::array<TDefautConnu, 0> DefautsConnus{};

struct TConnu {
    int Fois = 0;
    int Premier = -1;
};

struct TResultat {
    std::array<int, Genres.size()> Comptes{};
    int CopiesOffertes = 0;
    std::map<QString, TConnu> Connus;
    // The first fault not in the list, and the step that showed it.
    std::optional<TEcart> Ecart;
    int Index = -1;
};

// Runs the steps from a new logbook, in a private folder, until the end or
// the first unknown fault.
TResultat Rejouer(const std::vector<TEtape> &etapes);

// The shortest sublist found within secondes that still fails the same
// check (delta debugging).
std::vector<TEtape> Raccourcir(const std::vector<TEtape> &etapes, const TEcart &ecart, int secondes);
