// The recovery copy written when the logbook itself cannot be saved.

#include "FichierFiches.h"

#include "AppelsSysteme.h"
#include "NomsHorodates.h"

#include <QDir>
#include <QFile>

#include <ctime>
#include <unistd.h>

namespace FichierFiches {

namespace {

// $XDG_STATE_HOME, or its default: a relative value is to be ignored, as the
// XDG base-directory rules say.
QString DossierEtat()
{
    const QString etat = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    if (!etat.isEmpty() && QDir::isAbsolutePath(etat))
        return etat;
    return QDir::homePath() + QStringLiteral("/.local/state");
}

QString EcrireDans(const QString &dossier, const QString &radical, std::span<const TFiche> fiches)
{
    if (!QDir().mkpath(dossier))
        return {};
    QString chemin;
    AppelsSysteme::TDescripteur fd(NomsHorodates::CreerHorodate(dossier, radical, std::time(nullptr), 1, chemin));
    if (!fd.EstOuvert())
        return {};
    if (AppelsSysteme::EcrireTout(fd.Fd(), fiches.data(), fiches.size_bytes()) == 0 && ::fsync(fd.Fd()) == 0
        && fd.Fermer() == 0) {
        AppelsSysteme::SynchroniserDossier(dossier);
        return chemin;
    }
    ::unlink(QFile::encodeName(chemin).constData());
    return {};
}

}

QString EcrireSecours(std::span<const TFiche> fiches) noexcept
{
    try {
        QString chemin = EcrireDans(DossierEtat() + QStringLiteral("/gravolin/secours"), QStringLiteral("peche"), fiches);
        if (chemin.isEmpty())
            chemin = EcrireDans(QDir::tempPath(), QStringLiteral("gravolin-secours-peche"), fiches);
        return chemin;
    } catch (...) {
        return {};
    }
}

}
