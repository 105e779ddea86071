#pragma once

#include <QString>
#include <QStringList>

// gravolin-carnet's help, written out in full: Qt's generated help mixes
// English and French and says nothing of what each command does.
namespace AideCarnet {

// The commands' names, in the order the help gives them.
QStringList Noms();
// True for a command whose use shows no argument.
bool SansArgument(const QString &commande);

// The commands, each with what it does and one example.
QString Generale(const QString &carnetParDefaut);

// One command's use, example and options; "" for an unknown command.
QString Commande(const QString &commande, const QString &carnetParDefaut);

}
