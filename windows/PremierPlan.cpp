#include "PremierPlan.h"

#include "IdentiteCarnet.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

QByteArray TPremierPlan::CheminSocket(const QString &carnet)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(TIdentiteCarnet(carnet).Cle(), QCryptographicHash::Sha256).toHex().left(24);
    const QString execution = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    const QString nom = !execution.isEmpty() && QDir::isAbsolutePath(execution)
        ? execution + QStringLiteral("/gravolin-") + QLatin1String(empreinte)
        // The temporary folder is shared by all users: the name says whose.
        : QDir::tempPath() + QStringLiteral("/gravolin-%1-%2").arg(::getuid()).arg(QLatin1String(empreinte));
    return QFile::encodeName(nom);
}

namespace {

// The longest line either side reads: anything longer is not a request.
constexpr qsizetype LongueurMax = 64;
// Connections read at once; more are closed unread.
constexpr qsizetype EntrantsMax = 8;
// How long the first copy waits for a request line.
constexpr int AttenteDemandeMs = 1000;
// How long the second copy waits for the answer, then for the window
// manager to make the window active.
constexpr int AttenteReponseMs = 1500;
constexpr int AttenteActivationMs = 2000;

// Nothing when the path does not fit an address (a very deep runtime
// folder): the copies then simply do not call each other.
std::optional<sockaddr_un> Adresse(const QByteArray &chemin)
{
    sockaddr_un adresse {};
    adresse.sun_family = AF_UNIX;
    if (chemin.isEmpty() || std::size_t(chemin.size()) >= sizeof adresse.sun_path)
        return std::nullopt;
    std::memcpy(adresse.sun_path, chemin.constData(), std::size_t(chemin.size()));
    return adresse;
}

int Relier(int fd, const sockaddr_un &adresse)
{
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse);
}

// A decimal number that fits 32 bits, digits only.
std::optional<std::uint32_t> Nombre(const QByteArray &texte)
{
    if (texte.isEmpty() || texte.size() > 10)
        return std::nullopt;
    for (const char c : texte)
        if (c < '0' || c > '9')
            return std::nullopt;
    bool ok = false;
    const qulonglong valeur = texte.toULongLong(&ok);
    if (!ok || valeur > 0xFFFFFFFFu)
        return std::nullopt;
    return std::uint32_t(valeur);
}

// The text before the first end of line, when there is one.
std::optional<QByteArray> Ligne(const QByteArray &recu)
{
    const qsizetype fin = recu.indexOf('\n');
    if (fin < 0)
        return std::nullopt;
    return recu.left(fin);
}

#if QT_CONFIG(xcb)
// This copy's connection to the X server, when it runs on one (X11 or
// XWayland); nothing on other platforms (Wayland, offscreen).
xcb_connection_t *ConnexionX()
{
    if (qGuiApp == nullptr)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

template <typename T>
using TReponseX = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atome(xcb_connection_t *connexion, const char *nom)
{
    const TReponseX<xcb_intern_atom_reply_t> reponse(
        xcb_intern_atom_reply(connexion, xcb_intern_atom(connexion, 0, std::uint16_t(std::strlen(nom)), nom), nullptr),
        &std::free);
    return reponse ? reponse->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first 32-bit value of a window's property.
std::optional<std::uint32_t> Propriete(xcb_connection_t *connexion, xcb_window_t fenetre, xcb_atom_t nom,
                                       xcb_atom_t type)
{
    if (fenetre == XCB_WINDOW_NONE || nom == XCB_ATOM_NONE)
        return std::nullopt;
    const TReponseX<xcb_get_property_reply_t> reponse(
        xcb_get_property_reply(connexion, xcb_get_property(connexion, 0, fenetre, nom, type, 0, 1), nullptr),
        &std::free);
    if (!reponse || reponse->format != 32 || reponse->type != type || xcb_get_property_value_length(reponse.get()) < 4)
        return std::nullopt;
    std::uint32_t valeur = 0;
    std::memcpy(&valeur, xcb_get_property_value(reponse.get()), sizeof valeur);
    return valeur;
}

xcb_window_t Racine(xcb_connection_t *connexion, xcb_window_t fenetre)
{
    const TReponseX<xcb_get_geometry_reply_t> reponse(
        xcb_get_geometry_reply(connexion, xcb_get_geometry(connexion, fenetre), nullptr), &std::free);
    if (reponse)
        return reponse->root;
    const xcb_screen_iterator_t ecrans = xcb_setup_roots_iterator(xcb_get_setup(connexion));
    return ecrans.rem > 0 ? ecrans.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The time of the user's last key press or click in fenetre, as Qt gives it
// to the window manager (EWMH _NET_WM_USER_TIME, on the window that
// _NET_WM_USER_TIME_WINDOW names when there is one); 0 when unknown.
std::uint32_t TempsUtilisateur(xcb_connection_t *connexion, xcb_window_t fenetre)
{
    const xcb_atom_t temps = Atome(connexion, "_NET_WM_USER_TIME");
    const std::optional<std::uint32_t> porteur =
        Propriete(connexion, fenetre, Atome(connexion, "_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW);
    std::optional<std::uint32_t> valeur;
    if (porteur)
        valeur = Propriete(connexion, *porteur, temps, XCB_ATOM_CARDINAL);
    if (!valeur)
        valeur = Propriete(connexion, fenetre, temps, XCB_ATOM_CARDINAL);
    return valeur.value_or(0);
}

// The window that the root window's _NET_ACTIVE_WINDOW names, or 0.
std::uint32_t FenetreActive(xcb_connection_t *connexion, xcb_window_t racine)
{
    return Propriete(connexion, racine, Atome(connexion, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW).value_or(0);
}

// Asks the window manager to activate fenetre, as an application (source
// 1) acting on the user's action made at temps.
void DemanderActivation(xcb_connection_t *connexion, xcb_window_t fenetre, std::uint32_t temps,
                        xcb_window_t actif)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = fenetre;
    message.type = Atome(connexion, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = temps;
    message.data.data32[2] = actif;
    xcb_send_event(connexion, 0, Racine(connexion, fenetre),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connexion);
}
#endif

}

// One connection from another copy, read without blocking, for a second at
// most.
class TPremierPlan::TEntrant : public QObject {
public:
    TEntrant(int fd, TPremierPlan &plan)
        : QObject(&plan), Fd(fd), Lecture(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
          Limite(new QTimer(this))
    {
        Limite->setSingleShot(true);
        Limite->start(AttenteDemandeMs);
    }
    ~TEntrant() override
    {
        delete Lecture;
        ::close(Fd);
    }
    Q_DISABLE_COPY(TEntrant)

    const int Fd;
    QSocketNotifier *const Lecture;
    QTimer *const Limite;
    QByteArray Recu;
    bool Traite = false;
};

QByteArray TPremierPlan::LigneDemande(std::uint32_t temps)
{
    return QByteArrayLiteral("premier-plan 1 ") + QByteArray::number(temps) + '\n';
}

bool TPremierPlan::LireDemande(const QByteArray &recu, std::uint32_t &temps)
{
    const std::optional<QByteArray> ligne = Ligne(recu);
    if (!ligne)
        return false;
    // A later version may add fields after these.
    const QList<QByteArray> champs = ligne->split(' ');
    if (champs.size() < 3 || champs[0] != "premier-plan")
        return false;
    const std::optional<std::uint32_t> version = Nombre(champs[1]);
    const std::optional<std::uint32_t> valeur = Nombre(champs[2]);
    if (!version || *version < 1 || !valeur)
        return false;
    temps = *valeur;
    return true;
}

bool TPremierPlan::LireReponse(const QByteArray &recu, std::uint32_t &fenetre)
{
    const std::optional<QByteArray> ligne = Ligne(recu);
    const std::optional<std::uint32_t> valeur = ligne ? Nombre(*ligne) : std::nullopt;
    if (!valeur)
        return false;
    fenetre = *valeur;
    return true;
}

TPremierPlan::TPremierPlan(QWidget &fenetre)
    : QObject(&fenetre), Fenetre_(fenetre)
{
}

TPremierPlan::~TPremierPlan()
{
    Arreter();
}

void TPremierPlan::Ecouter(const QString &carnet)
{
    Arreter();
    const QByteArray chemin = CheminSocket(carnet);
    const std::optional<sockaddr_un> adresse = Adresse(chemin);
    if (!adresse)
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // This copy holds the logbook: a socket left there is a crashed copy's.
    if (Relier(fd, *adresse) != 0 && (errno != EADDRINUSE || ::unlink(chemin.constData()) != 0
                                      || Relier(fd, *adresse) != 0)) {
        ::close(fd);
        return;
    }
    // Only this user calls (the runtime folder is private already).
    static_cast<void>(::chmod(chemin.constData(), S_IRUSR | S_IWUSR));
    if (::listen(fd, 4) != 0) {
        ::close(fd);
        ::unlink(chemin.constData());
        return;
    }
    Fd_ = fd;
    Chemin_ = chemin;
    Appels_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(Appels_, &QSocketNotifier::activated, this, [this] { Repondre(); });
}

void TPremierPlan::Repondre()
{
    int appel = -1;
    while ((appel = ::accept4(Fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
        if (Entrants_.size() >= EntrantsMax) {
            ::close(appel);
            continue;
        }
        auto *entrant = new TEntrant(appel, *this);
        Entrants_ << entrant;
        connect(entrant->Lecture, &QSocketNotifier::activated, entrant, [this, entrant] {
            for (;;) {
                char morceau[LongueurMax];
                const ssize_t lu = ::recv(entrant->Fd, morceau,
                                          std::size_t(LongueurMax - entrant->Recu.size()), MSG_DONTWAIT);
                if (lu > 0) {
                    entrant->Recu.append(morceau, qsizetype(lu));
                    if (entrant->Recu.contains('\n') || entrant->Recu.size() >= LongueurMax)
                        return Traiter(*entrant, false);
                    continue;
                }
                if (lu < 0 && errno == EINTR)
                    continue;
                if (lu < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return;
                // Closed by the other side, or broken.
                return Traiter(*entrant, true);
            }
        });
        connect(entrant->Limite, &QTimer::timeout, entrant, [this, entrant] { Traiter(*entrant, false); });
    }
}

void TPremierPlan::Traiter(TEntrant &entrant, bool fin)
{
    if (entrant.Traite)
        return;
    entrant.Traite = true;
    entrant.Lecture->setEnabled(false);
    entrant.Limite->stop();
    Entrants_.removeOne(&entrant);
    entrant.deleteLater();
    // An older copy: the connection alone was the request.
    if (entrant.Recu.isEmpty() && fin) {
        static_cast<void>(Montrer(0));
        return;
    }
    std::uint32_t temps = 0;
    if (!LireDemande(entrant.Recu, temps))
        return;
    const QByteArray reponse = QByteArray::number(Montrer(temps)) + '\n';
    // A few bytes on a connection with nothing waiting: they fit at once, or
    // the other copy has gone.
    static_cast<void>(::send(entrant.Fd, reponse.constData(), std::size_t(reponse.size()), MSG_NOSIGNAL | MSG_DONTWAIT));
}

std::uint32_t TPremierPlan::Montrer(std::uint32_t temps)
{
    if (!Fenetre_.isVisible())
        return 0;
    Fenetre_.setWindowState(Fenetre_.windowState() & ~Qt::WindowMinimized);
    Fenetre_.raise();
#if QT_CONFIG(xcb)
    if (xcb_connection_t *connexion = ConnexionX()) {
        const auto fenetre = xcb_window_t(Fenetre_.winId());
        if (temps != 0) {
            const QWindow *focus = QGuiApplication::focusWindow();
            DemanderActivation(connexion, fenetre, temps, focus != nullptr ? xcb_window_t(focus->winId()) : 0);
        } else {
            Fenetre_.activateWindow();
        }
        return fenetre;
    }
#endif
    static_cast<void>(temps);
    Fenetre_.activateWindow();
    return 0;
}

void TPremierPlan::Arreter()
{
    for (TEntrant *entrant : std::as_const(Entrants_)) {
        entrant->Traite = true;
        entrant->Lecture->setEnabled(false);
        entrant->Limite->stop();
        entrant->deleteLater();
    }
    Entrants_.clear();
    if (Fd_ < 0)
        return;
    delete Appels_;
    Appels_ = nullptr;
    ::close(Fd_);
    Fd_ = -1;
    ::unlink(Chemin_.constData());
    Chemin_.clear();
}

TPremierPlan::TAppel TPremierPlan::Demander(const QString &carnet, const QWidget *depuis)
{
    const std::optional<sockaddr_un> adresse = Adresse(CheminSocket(carnet));
    if (!adresse)
        return TAppel::PasDeReponse;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return TAppel::PasDeReponse;
    // A copy that does not take the call within a second is not waited for.
    const timeval attente{1, 0};
    static_cast<void>(::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &attente, sizeof attente));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&*adresse), sizeof *adresse) != 0) {
        ::close(fd);
        return TAppel::PasDeReponse;
    }
    std::uint32_t temps = 0;
#if QT_CONFIG(xcb)
    xcb_connection_t *connexion = ConnexionX();
    if (connexion != nullptr && depuis != nullptr && depuis->window()->internalWinId() != 0)
        temps = TempsUtilisateur(connexion, xcb_window_t(depuis->window()->internalWinId()));
#else
    static_cast<void>(depuis);
#endif
    const QByteArray demande = LigneDemande(temps);
    // An older copy may have closed already: nothing to send it then.
    static_cast<void>(::send(fd, demande.constData(), std::size_t(demande.size()), MSG_NOSIGNAL));

    // Its answer, a bounded time: a copy that is busy or older says nothing.
    QByteArray reponse;
    const QDeadlineTimer limite(AttenteReponseMs);
    while (!reponse.contains('\n') && reponse.size() < LongueurMax) {
        pollfd attendu{fd, POLLIN, 0};
        const int pret = ::poll(&attendu, 1, int(std::max<qint64>(0, limite.remainingTime())));
        if (pret < 0 && errno == EINTR)
            continue;
        if (pret <= 0)
            break;
        char morceau[LongueurMax];
        const ssize_t lu = ::recv(fd, morceau, std::size_t(LongueurMax - reponse.size()), MSG_DONTWAIT);
        if (lu < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (lu <= 0)
            break;
        reponse.append(morceau, qsizetype(lu));
    }
    ::close(fd);

    std::uint32_t fenetre = 0;
    if (!LireReponse(reponse, fenetre) || fenetre == 0)
        return TAppel::Appele;
#if QT_CONFIG(xcb)
    // The window manager acts in its own time: its answer is the active
    // window it names, read until it names that window or two seconds pass.
    if (connexion == nullptr)
        return TAppel::Appele;
    const xcb_window_t racine = Racine(connexion, fenetre);
    const QDeadlineTimer activation(AttenteActivationMs);
    while (FenetreActive(connexion, racine) != fenetre) {
        if (activation.hasExpired())
            return TAppel::Appele;
        QThread::msleep(20);
    }
    return TAppel::AuPremierPlan;
#else
    return TAppel::Appele;
#endif
}
