// The smallest Qt Widgets program with a window of the welcome window's
// size: what any Qt program pays before its first window is mapped, the
// yardstick of gravolin_demarrage.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Fenêtre minimale"));
    fenetre.resize(536, 348);
    fenetre.show();
    return QApplication::exec();
}
