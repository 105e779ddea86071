#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

// A window laid out as it was designed: at 96 dpi, in the pixels of a
// classic Windows frame. Every position and size given here is in those
// design pixels and is scaled with the screen's text, or less where the
// window would not fit the screen. The window can be made larger, never
// smaller than designed; at its designed size, every control is where it
// was drawn.
class TFenetre : public QWidget {
    Q_OBJECT

public:
    // conception: the frame's left, top and outer size.
    TFenetre(const QString &titre, QRect conception, const QColor &fond, const QColor &couleurPolice);

    // The classic sizeable frame that the outer sizes include: 4 pixels
    // each side and a 19-pixel caption.
    static constexpr int BordConception = 4;
    static constexpr int TitreConception = 19;

protected:
    int Pixels(int pixelsConception) const;
    // How a control follows a window made larger than designed, as the
    // designer's anchors did; by default it stays where it was drawn.
    enum TAncre : unsigned {
        Fixe = 0,
        EtireEnLargeur = 1, // keeps its distance to the right edge
        EtireEnHauteur = 2, // keeps its distance to the bottom edge
        SuitLeBas = 4,      // keeps its size and its distance to the bottom edge
    };
    // Each control is named as in the design (QObject::objectName).
    void Placer(QWidget *controle, const char *nom, QRect conception, unsigned ancres = Fixe);
    // A push button whose clicks run clic inside the error guard.
    QPushButton *Bouton(const char *nom, const QString &legende, QRect conception, std::function<void()> clic,
                        unsigned ancres = Fixe);
    // A label that keeps its designed left and top and grows to its text,
    // as the designer's auto-sized labels did: once the window is shown,
    // before it is painted. Measuring text loads the fonts, which would
    // hold the welcome window back from the screen.
    QLabel *Etiquette(const char *nom, const QString &texte, QRect conception, unsigned ancres = Fixe);

    void showEvent(QShowEvent *evenement) override;
    void resizeEvent(QResizeEvent *evenement) override;

private:
    void AjusterEtiquettes();

    // What a control keeps when the window grows, in pixels of this screen.
    struct TAncrage {
        QWidget *Controle;
        unsigned Ancres;
        int Droite; // from its right edge to the window's
        int Bas;    // from its bottom edge to the window's
        int Haut;   // from its top edge to the window's bottom
    };

    double Echelle_;
    QSize Concue_;
    std::vector<QLabel *> EtiquettesAAjuster_;
    std::vector<TAncrage> Ancrages_;
};
