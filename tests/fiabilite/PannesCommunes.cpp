/*
 * Helpers for the fault tests: they put a known logbook on disk, type numbered entries into a
 * table, and compare the file or a fresh load with what is expected. The numbered texts link the
 * two ends, since entries typed from a number can be recognised after a reload from that number
 * alone. Checks return a description of the first difference found, or an empty string.
 */
#include "PannesCommunes.h"

#include "CarnetsConnus.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/mount.h>

QByteArray CarnetDeDepart()
{
    return CarnetsConnus::Octets(CarnetsConnus::Court());
}

bool PoserCarnetDeDepart(const QString &chemin)
{
    if (!QFileInfo(chemin).dir().exists())
        return false;
    EcrireOctets(chemin, CarnetDeDepart());
    return true;
}

void PoserCarnetSansPrivileges(const QString &chemin)
{
    EcrireOctets(chemin, CarnetDeDepart());
    DonnerAuSansPrivileges(chemin);
}

QStringList TextesNouvelleFiche(int numero)
{
    const QString n = QString::number(numero);
    // The day stays within 1 to 28: number 27 gives 28 and number 28 gives 1 again. The other
    // texts carry the number itself, so entries sharing a day still differ.
    return {QStringLiteral("%1/08/2024").arg(numero % 28 + 1), QStringLiteral("1,%1 g").arg(n),
            QStringLiteral("%1 carpes\r\nune anguille").arg(n), QStringLiteral("Barrage n° ") + n,
            QStringLiteral("Soleil, %1 °C").arg(n)};
}

void AjouterFiches(TCarnetFactice &carnet, int nombre)
{
    carnet.Table.DernierClick();
    // Numbering goes on from the entries present: with 3 in the table, two more get the texts of 4
    // and 5.
    const int premiere = carnet.Table.NbFiches() + 1;
    for (int i = 0; i < nombre; ++i) {
        carnet.Table.SuivantClick();
        carnet.Vue.Saisir(TextesNouvelleFiche(premiere + i));
    }
}

QByteArray OctetsTable(const TTableFiches &table)
{
    QByteArray octets;
    for (std::int32_t i = 1; i <= table.NbFiches(); ++i)
        octets.append(reinterpret_cast<const char *>(&table.Fiche(i)), TailleFiche);
    return octets;
}

QString Ecart(const QString &chemin, const QByteArray &octets)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(chemin, fichier.errorString());
    const QByteArray surDisque = fichier.readAll();
    fichier.close();
    if (surDisque != octets)
        return QStringLiteral("%1 holds %2 bytes, not the %3 expected").arg(chemin).arg(surDisque.size()).arg(octets.size());
    // Counted only after the close above, or this function's own handle would be reported.
    if (const int ouverts = DescripteursOuvertsSur(chemin); ouverts != 0)
        return QStringLiteral("%1 handles left open on %2").arg(ouverts).arg(chemin);
    return {};
}

QString EcartAuChargement(const QString &chemin, int nombre, int derniere)
{
    TCarnetFactice carnet(chemin);
    const QString erreur = MessageErreur([&] { carnet.Table.ChargerFiches(); });
    if (!erreur.isEmpty())
        return QStringLiteral("the load failed: ") + erreur;
    if (carnet.Table.NbFiches() != nombre)
        return QStringLiteral("the load found %1 entries, not %2").arg(carnet.Table.NbFiches()).arg(nombre);
    // The last entry has to be brought into the fields first, as the comparison reads the view and
    // not the table.
    carnet.Table.DernierClick();
    if (carnet.Vue.Textes() != TextesNouvelleFiche(derniere))
        return QStringLiteral("the last entry shows ") + carnet.Vue.Textes().join(QLatin1Char('|'));
    return {};
}

QStringList Temporaires(const QString &dossier)
{
    return QDir(dossier).entryList({QStringLiteral("peche.adr.*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

bool Remonter(const QString &point, unsigned long drapeaux, const QByteArray &options)
{
    // MS_REMOUNT changes the options of the tmpfs already mounted there, so its files stay in
    // place.
    return ::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", MS_REMOUNT | drapeaux, options.constData()) == 0;
}
