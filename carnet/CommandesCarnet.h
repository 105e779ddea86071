#pragma once

#include <QString>
#include <QStringList>

// What the user asked for, once the command line is read.
struct TDemande {
    QString Commande;
    QStringList Arguments; // after the command
    QString Carnet;
    QString Format = QStringLiteral("csv");
    bool FormatDonne = false;
    QString Separateur = QStringLiteral(";");
    bool SeparateurDonne = false;
    QString Sortie;
    bool Remplacer = false;
    bool Ajouter = false; // even what looks like an edited export
    bool Oui = false;
    bool Essai = false; // says what a replacement would change, changes nothing
    bool NouveauCarnet = false;
    bool MalgreVerrou = false;
    bool Silencieux = false;
    QString Champ; // the only field chercher looks in
    QString Supprimer; // the number of the recovery copy to delete
};

// Each command of gravolin-carnet; returns the exit status. Refusals throw
// ERefusCarnet.
namespace CommandesCarnet {

int Exporter(const TDemande &demande);
int Importer(const TDemande &demande);
int Verifier(const TDemande &demande);
int Chercher(const TDemande &demande);
int Sauvegardes(const TDemande &demande);
int Restaurer(const TDemande &demande);
// The desktop entry's actions (CommandesBureau.cpp).
int OuvrirTableur(const TDemande &demande);
int OuvrirSauvegardes(const TDemande &demande);
int Copies(const TDemande &demande);

}
