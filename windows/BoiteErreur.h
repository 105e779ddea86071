#pragma once

#include <QString>

class QWidget;

// The text that the error box shows for message: a full stop is added when
// the message ends in a character above '.' (a letter or a digit).
QString MessageAvecPoint(const QString &message);

// The standard error box: the program's title as caption, the error icon,
// a single OK button. Returns when the user has closed it.
void MontrerErreur(QWidget *fenetre, const QString &message);
