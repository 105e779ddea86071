#include "BoiteErreur.h"

#include "TitreApplication.h"

#include <QMessageBox>
#include <QWidget>

QString MessageAvecPoint(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void MontrerErreur(QWidget *fenetre, const QString &message)
{
    QMessageBox boite(QMessageBox::Critical, TitreApplication(), MessageAvecPoint(message),
                      QMessageBox::Ok, fenetre);
    boite.setWindowModality(Qt::ApplicationModal);
    boite.exec();
    // Back to the window where the error arose; some platforms activate
    // nothing when a box closes.
    if (fenetre != nullptr && fenetre->isVisible())
        fenetre->activateWindow();
}
