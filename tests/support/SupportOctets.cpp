/*
 * Makes and inspects raw data for the logbook's tests: fields and records laid out byte by byte,
 * patterned entries, whole files and open descriptors. FicheBrute joins five ChampBrut results, so
 * the size check of the latter guards both. Failed file access throws, while MessageErreur turns
 * an EInOutError into a string that a test can compare.
 */
#include "SupportOctets.h"

#include "EInOutError.h"
#include "TFiche.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

QByteArray ChampBrut(const QByteArray &texte, const QByteArray &dechets)
{
    if (texte.size() > LongueurMaxTexte || 1 + texte.size() + dechets.size() > 256)
        throw std::invalid_argument("ChampBrut: does not fit in 256 bytes");
    // A texte of 3 bytes with 2 bytes of dechets makes 1 + 3 + 2 = 6 bytes, then 250 zeros.
    QByteArray champ(1, static_cast<char>(texte.size()));
    champ += texte;
    champ += dechets;
    champ.append(256 - champ.size(), '\0');
    return champ;
}

QByteArray FicheBrute(const std::array<QByteArray, 5> &textes, const QByteArray &dechets)
{
    QByteArray fiche;
    // dechets is cut to the room left in each field, so a long text does not make ChampBrut throw:
    // after 250 bytes of text, 5 are kept.
    for (const QByteArray &texte : textes)
        fiche += ChampBrut(texte, dechets.left(LongueurMaxTexte - texte.size()));
    return fiche;
}

std::vector<TFiche> FichesMotif(int nombre)
{
    std::vector<TFiche> fiches(static_cast<std::size_t>(nombre));
    for (std::size_t i = 0; i < fiches.size(); ++i) {
        auto *octets = reinterpret_cast<std::uint8_t *>(&fiches[i]);
        // Neighbouring bytes differ by 7 and the same byte of the next entry by 31, modulo 256:
        // entry 1 starts with 31, 38, 45.
        for (std::size_t j = 0; j < sizeof(TFiche); ++j)
            octets[j] = static_cast<std::uint8_t>((i * 31 + j * 7) & 0xff);
    }
    return fiches;
}

QByteArray LireOctets(const QString &chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + chemin.toStdString() + ": " + fichier.errorString().toStdString());
    return fichier.readAll();
}

void EcrireOctets(const QString &chemin, const QByteArray &octets)
{
    QFile fichier(chemin);
    // flush() brings out an error that buffering would otherwise hide until the file closes.
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) || fichier.write(octets) != octets.size()
        || !fichier.flush())
        throw std::runtime_error("cannot write " + chemin.toStdString() + ": " + fichier.errorString().toStdString());
}

int DescripteursOuvertsSur(const QString &chemin)
{
    const QString cible = QFileInfo(chemin).absoluteFilePath();
    const QDir descripteurs(QStringLiteral("/proc/self/fd"));
    int nombre = 0;
    // QDir::System keeps links whose target is gone, such as those of deleted files.
    for (const QFileInfo &lien : descripteurs.entryInfoList(QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QString vers = lien.symLinkTarget();
        // Linux adds this suffix once the open file is unlinked; without it the path can still
        // match.
        vers.remove(QStringLiteral(" (deleted)"));
        // cible.* catches the temporary files of a save beside the logbook.
        if (vers == cible || vers.startsWith(cible + QLatin1Char('/')) || vers.startsWith(cible + QLatin1Char('.')))
            ++nombre;
    }
    return nombre;
}

QString MessageErreur(const std::function<void()> &code)
{
    try {
        code();
    } catch (const EInOutError &erreur) {
        return erreur.Message();
    }
    return {};
}
