#include "ZipEcrit.h"

#include "ERefusCarnet.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

namespace {

// The flux as Qt's device. QuaZip's C core sits between the two: a failure
// of the flux cannot be thrown through it, so it is kept here until the
// archive can throw it.
class TAppareilFlux : public QIODevice {
public:
    explicit TAppareilFlux(TFlux &flux) : Flux_(flux) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }
    const QString &Erreur() const { return Erreur_; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *donnees, qint64 taille) override
    {
        if (!Erreur_.isEmpty())
            return -1;
        try {
            Flux_.Ecrire(QByteArrayView(donnees, taille));
            return taille;
        } catch (const ERefusCarnet &refus) {
            Erreur_ = refus.Message();
        } catch (const std::bad_alloc &) {
            Erreur_ = QStringLiteral("mémoire insuffisante");
        }
        return -1;
    }

private:
    TFlux &Flux_;
    QString Erreur_;
};

}

TZipEcrit::TZipEcrit(TFlux &flux)
    : Appareil_(std::make_unique<TAppareilFlux>(flux))
    , Zip_(std::make_unique<QuaZip>(Appareil_.get()))
{
    if (!Zip_->open(QuaZip::mdCreate))
        Verifier();
}

TZipEcrit::~TZipEcrit()
{
    // An archive given up is left as it is: the export's target replaces
    // nothing without Terminer.
    Membre_.reset();
    if (Zip_->isOpen())
        Zip_->close();
}

QIODevice &TZipEcrit::Membre(const QString &nom, bool stocke)
{
    FermerMembre();
    Membre_ = std::make_unique<QuaZipFile>(Zip_.get());
    // zlib's fastest level: a large logbook's sheet is hundreds of
    // megabytes of XML, which the default level takes several times longer
    // to pack for a file hardly smaller.
    if (!Membre_->open(QIODevice::WriteOnly, QuaZipNewInfo(nom), nullptr, 0, stocke ? 0 : Z_DEFLATED,
                       stocke ? 0 : Z_BEST_SPEED))
        Verifier();
    return *Membre_;
}

void TZipEcrit::Ecrire(const QString &nom, const QByteArray &octets, bool stocke)
{
    Membre(nom, stocke).write(octets);
    FermerMembre();
}

void TZipEcrit::FermerMembre()
{
    if (!Membre_)
        return;
    Membre_->close();
    const int erreur = Membre_->getZipError();
    Membre_.reset();
    Verifier();
    if (erreur != 0)
        throw ERefusCarnet(QStringLiteral("l'archive n'a pas pu être écrite (erreur %1 de QuaZip)").arg(erreur));
}

void TZipEcrit::Terminer()
{
    FermerMembre();
    Zip_->close();
    Verifier();
}

void TZipEcrit::Verifier()
{
    const QString &erreur = static_cast<TAppareilFlux &>(*Appareil_).Erreur();
    if (!erreur.isEmpty())
        throw ERefusCarnet(erreur);
    if (Zip_->getZipError() != 0)
        throw ERefusCarnet(QStringLiteral("l'archive n'a pas pu être écrite (erreur %1 de QuaZip)").arg(Zip_->getZipError()));
}
