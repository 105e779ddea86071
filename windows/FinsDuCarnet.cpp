#include "FinsDuCarnet.h"

#include "BoiteMessage.h"
#include "ECarnetModifie.h"
#include "FinEcranPerdu.h"
#include "FinParSignal.h"
#include "Gestionnaire.h"
#include "MemoireCarnets.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QScopeGuard>
#include <QSessionManager>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The logbook window, for the lost-display path: exit() runs its handlers
// with no object to call them on.
TForm2 *CarnetDesFins = nullptr;

// While the user is asked how to leave: an end of the session handled from
// that box's event loop would leave the logbook under the box, which would
// then go on with a logbook already left.
bool DepartEnCours = false;

void Dire(const QString &texte)
{
    // Standard error may be closed, a pipe nobody reads or a full device:
    // the write then fails, and nothing else depends on it.
    const QByteArray octets = texte.toUtf8();
    [[maybe_unused]] const ssize_t ecrit = ::write(STDERR_FILENO, octets.constData(), static_cast<std::size_t>(octets.size()));
}

QString EcrireCopie(TForm2 &carnet)
{
    const QString chemin =
        carnet.Table().EcrireSecours(carnet.Ouverture.Copie ? carnet.Ouverture.Copie->Chemin : QString());
    if (!chemin.isEmpty()) {
        // The copy this opening held, if any, is gone: this one holds
        // everything. Copies kept for later stay.
        carnet.Ouverture.Copie = CopieSecours::TCopie{.Chemin = chemin, .Carnet = carnet.Carnet().Chemin()};
    }
    return chemin;
}

// After each save that reached the disk.
void Enregistre(TForm2 &carnet, TModeDepart mode)
{
    carnet.Ouverture.CopieSurAutreVersion = false;
    carnet.Ouverture.BaseCopieInconnue = false;
    if (carnet.Ouverture.Copie) {
        // What it holds is in the logbook now.
        CopieSecours::Supprimer(*carnet.Ouverture.Copie);
        carnet.Ouverture.Copie.reset();
    }
    // What could not be done once the logbook was written: told once per
    // opening and per kind, as a warning, never as a failure.
    for (const FichierFiches::TAvertissement avertissement :
         FichierFiches::ListeAvertissements(carnet.Table().Avertissements())) {
        const auto bit = static_cast<unsigned>(avertissement);
        if ((carnet.Ouverture.AvertissementsDits & bit) != 0)
            continue;
        carnet.Ouverture.AvertissementsDits |= bit;
        const QString texte = FichierFiches::TexteAvertissement(avertissement);
        if (mode == TModeDepart::AvecUtilisateur)
            MontrerAvis(&carnet, QMessageBox::Warning, texte);
        else
            Dire(QStringLiteral("gravolin\u00A0: %1\n").arg(texte));
    }
    if (mode == TModeDepart::AvecUtilisateur)
        DireMemoireEnPanne(&carnet);
}

// After the English error box of a failed save: what happened, what is
// kept where, what to do. Escape and the box's close keep the user in the
// logbook window, with everything typed.
TReponse QuestionEchec(TForm2 &carnet, const TCause &cause, const QString &copie)
{
    const QString quoi = QStringLiteral("Le carnet n'a pas pu être enregistré\u00A0: %1.").arg(cause.Quoi);
    if (!copie.isEmpty()) {
        const QString texte =
            quoi
            + QStringLiteral("\n\nCe que vous avez tapé est gardé dans une copie de secours, qui vous sera proposée "
                             "à la prochaine ouverture du carnet\u00A0:\n%1\n\n%2, puis réessayez. Si vous revenez "
                             "à l'accueil, le carnet reste tel qu'il était.")
                  .arg(QDir::toNativeSeparators(copie), cause.QueFaire);
        return PoserQuestion(&carnet, texte,
                             {{TReponse::Reessayer, QStringLiteral("&Réessayer")},
                              {TReponse::RevenirAccueil, QStringLiteral("Revenir à l'&accueil")}},
                             TReponse::Reessayer, TReponse::Rester);
    }
    const QString texte =
        quoi
        + QStringLiteral("\n\nAucune copie de secours n'a pu être écrite\u00A0: ce que vous avez tapé n'est que dans "
                         "cette fenêtre.\n\n%1, puis réessayez. Si vous abandonnez vos modifications, elles seront "
                         "perdues et le carnet restera tel qu'il était.")
              .arg(cause.QueFaire);
    return PoserQuestion(&carnet, texte,
                         {{TReponse::Reessayer, QStringLiteral("&Réessayer")},
                          {TReponse::AbandonnerModifications, QStringLiteral("&Abandonner mes modifications")}},
                         TReponse::Reessayer, TReponse::Rester);
}

TReponse QuestionModifieAilleurs(TForm2 &carnet, const QString &quoi)
{
    const QString texte =
        quoi
        + QStringLiteral("\n\n«\u00A0Enregistrer ma version\u00A0» remplace la version de l'autre programme par la "
                         "vôtre\u00A0; la sienne est gardée dans le dossier sauvegardes à côté du carnet.\n"
                         "«\u00A0Quitter sans enregistrer\u00A0» garde la version de l'autre programme\u00A0; la "
                         "vôtre est écrite dans une copie de secours, proposée à la prochaine ouverture.\n"
                         "«\u00A0Annuler\u00A0» vous laisse dans le carnet.");
    return PoserQuestion(&carnet, texte,
                         {{TReponse::EnregistrerMaVersion, QStringLiteral("&Enregistrer ma version")},
                          {TReponse::QuitterSansEnregistrer, QStringLiteral("Quitter &sans enregistrer")},
                          {TReponse::Annuler, QStringLiteral("&Annuler")}},
                         TReponse::Annuler);
}

// The user chose to leave a logbook that another program changed: theirs
// stays, the user's goes to a recovery copy. True when the window may go.
bool PartirSansEnregistrer(TForm2 &carnet)
{
    if (!EcrireCopie(carnet).isEmpty())
        return true;
    const QString texte = QStringLiteral(
        "Aucune copie de secours n'a pu être écrite\u00A0: en quittant sans enregistrer, ce que vous avez tapé "
        "serait perdu. Le carnet reste tel que l'autre programme l'a laissé.\n\nAnnulez pour rester dans le "
        "carnet, par exemple pour noter ailleurs ce que vous avez tapé.");
    return Confirmer(&carnet, texte, TReponse::AbandonnerModifications,
                     QStringLiteral("&Abandonner mes modifications"));
}

bool DecisionAvecUtilisateur(TForm2 &carnet)
{
    TTableFiches &table = carnet.Table();
    for (;;) {
        QString modifieAilleurs;
        QString erreur;
        TCause cause;
        try {
            if (carnet.Ouverture.CopieSurAutreVersion) {
                table.MemoriserFiche();
                modifieAilleurs = carnet.Ouverture.BaseCopieInconnue
                    ? QStringLiteral("La copie de secours que vous avez reprise ne dit pas de quelle version du "
                                     "carnet elle est partie\u00A0: elle a peut-être été faite sur une autre "
                                     "version que celle qu'il contient maintenant.")
                    : QStringLiteral("La copie de secours que vous avez reprise a été faite sur une autre version "
                                     "du carnet que celle qu'il contient maintenant.");
            } else {
                table.EnregistrerFiches();
                Enregistre(carnet, TModeDepart::AvecUtilisateur);
                return true;
            }
        } catch (const ECarnetModifie &modifie) {
            modifieAilleurs = modifie.Message();
        } catch (...) {
            erreur = MessageErreurEnCours();
            cause = CauseEnCours();
        }
        if (!modifieAilleurs.isEmpty()) {
            switch (QuestionModifieAilleurs(carnet, modifieAilleurs)) {
            case TReponse::QuitterSansEnregistrer:
                return PartirSansEnregistrer(carnet);
            case TReponse::EnregistrerMaVersion:
                try {
                    table.RemplacerFiches();
                    Enregistre(carnet, TModeDepart::AvecUtilisateur);
                    return true;
                } catch (...) {
                    erreur = MessageErreurEnCours();
                    cause = CauseEnCours();
                }
                break;
            default:
                return false;
            }
        }
        // The run-time library's box first, as it always was; then what it
        // means, in French.
        MontrerErreur(&carnet, erreur);
        switch (QuestionEchec(carnet, cause, EcrireCopie(carnet))) {
        case TReponse::Reessayer:
            continue;
        case TReponse::Rester:
            return false;
        default:
            return true;
        }
    }
}

bool DecisionSansUtilisateur(TForm2 &carnet)
{
    TTableFiches &table = carnet.Table();
    QString erreur;
    try {
        if (carnet.Ouverture.CopieSurAutreVersion) {
            // With nobody to ask, another version is never replaced.
            table.MemoriserFiche();
            throw ECarnetModifie();
        }
        table.EnregistrerFiches();
        Enregistre(carnet, TModeDepart::SansUtilisateur);
        return true;
    } catch (...) {
        erreur = MessageErreurEnCours();
    }
    const QString copie = EcrireCopie(carnet);
    // Inside the brackets the cause takes no full stop of its own.
    if (erreur.endsWith(u'.'))
        erreur.chop(1);
    Dire(QStringLiteral("gravolin\u00A0: le carnet %1 n'a pas pu être enregistré avant la fin du programme (%2). ")
             .arg(carnet.Carnet().Chemin(), erreur));
    Dire(copie.isEmpty() ? QStringLiteral("Aucune copie de secours n'a pu être écrite.\n")
                         : QStringLiteral("Copie de secours\u00A0: %1\n").arg(copie));
    return false;
}

// A request to end the program from outside (the session manager's "die",
// QCoreApplication::quit()) would close each window in turn, and the
// logbook's close may ask a question that nobody will answer. The session
// had its say before: end the loop at once; aboutToQuit then keeps the
// logbook, with no box.
class TFinSansFermetures : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (objet != QCoreApplication::instance() || evenement->type() != QEvent::Quit)
            return false;
        QCoreApplication::exit(0);
        return true;
    }
};

}

bool QuitterLeCarnet(TForm2 &carnet, TModeDepart mode)
{
    if (!carnet.isVisible())
        return true;
    // Without a user nothing is drawn (the display may be gone): the
    // window stays as it is until the process ends.
    if (mode == TModeDepart::SansUtilisateur)
        return DecisionSansUtilisateur(carnet);
    if (DepartEnCours)
        return false;
    DepartEnCours = true;
    const auto fini = qScopeGuard([] { DepartEnCours = false; });
    if (!DecisionAvecUtilisateur(carnet))
        return false;
    carnet.PremierPlan().Arreter();
    carnet.Carnet().Fermer();
    emit carnet.CarnetQuitte();
    return true;
}

void ProtegerLesEntreesSorties()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int nul = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (nul >= 0 && nul != fd) {
                ::dup2(nul, fd);
                ::close(nul);
            }
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void BrancherLesFins(QApplication &application, TForm1 &accueil, TForm2 &carnet)
{
    QObject::connect(&accueil, &TForm1::FinDemandee, &accueil, [] {
        // At once: no logbook is open while the welcome window is shown.
        QCoreApplication::exit(0);
    });

    // The desktop session is ending. With the user there, as "&Quitter";
    // a user who stays refuses the session's end, once, so that nothing
    // typed is lost. Else, or the second time, without a user.
    auto refusee = std::make_shared<bool>(false);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &carnet,
                     [&carnet, refusee](QSessionManager &session) {
                         // One of "&Quitter"'s boxes is on screen: the user
                         // answers it first, so this end is refused; the
                         // next one finds the answer given.
                         if (DepartEnCours && session.allowsInteraction()) {
                             session.cancel();
                             session.release();
                             return;
                         }
                         if (!*refusee && session.allowsInteraction()) {
                             if (!QuitterLeCarnet(carnet, TModeDepart::AvecUtilisateur)) {
                                 *refusee = true;
                                 session.cancel();
                             }
                             session.release();
                             return;
                         }
                         QuitterLeCarnet(carnet, TModeDepart::SansUtilisateur);
                     },
                     Qt::DirectConnection);
    // Every other way out of the event loop (a signal, quit(), exit()).
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &carnet, [&carnet] {
        QuitterLeCarnet(carnet, TModeDepart::SansUtilisateur);
        ConserverSiEcranPerdu(nullptr);
        SignauxFinImmediate();
    });
    application.installEventFilter(new TFinSansFermetures(&carnet));
    // A lost display ends the process from inside Qt, past aboutToQuit.
    CarnetDesFins = &carnet;
    ConserverSiEcranPerdu([] {
        if (CarnetDesFins != nullptr)
            QuitterLeCarnet(*CarnetDesFins, TModeDepart::SansUtilisateur);
    });
}

void DebrancherLesFins()
{
    ConserverSiEcranPerdu(nullptr);
    CarnetDesFins = nullptr;
}
