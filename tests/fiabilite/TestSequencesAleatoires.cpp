// Random sequences of what happens to a logbook: typing, saves, saves that
// fail, other programs at the file, clock and time zone changes, restores,
// imports, replacements, recovery copies taken back, kept or deleted, and
// commands killed while they work. After every step one oracle, read from
// the disk on its own (OracleCarnet), checks that no version and no typed
// text was lost and that what the user was told is what happened.
//
// Seeded, the same at every run. By hand: GRAVOLIN_GRAINE=N sets the seed,
// GRAVOLIN_PAS=N the number of steps (longer runs), GRAVOLIN_ETAPES replays
// the list of steps a failure printed, GRAVOLIN_RACCOURCIR=S gives the
// shrinking S seconds instead of 120.

#include "BancSequences.h"

#include <QTest>

#include <csignal>

class TestSequencesAleatoires : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sequences();
};

namespace {

long long Variable(const char *nom, long long defaut)
{
    bool ok = false;
    const long long valeur = qEnvironmentVariable(nom).toLongLong(&ok);
    return ok ? valeur : defaut;
}

QString Liste(const std::vector<TEtape> &etapes)
{
    QStringList textes;
    for (const TEtape &etape : etapes)
        textes << EcrireEtape(etape);
    return textes.join(u',');
}

}

void TestSequencesAleatoires::initTestCase()
{
    // A file size limit makes writes fail with EFBIG, as the programs
    // themselves ask, instead of killing the test.
    std::signal(SIGXFSZ, SIG_IGN);
}

void TestSequencesAleatoires::sequences()
{
    const auto graine = static_cast<quint64>(Variable("GRAVOLIN_GRAINE", 25));
    const long long pas = Variable("GRAVOLIN_PAS", 10000);
    std::vector<TEtape> etapes;
    if (qEnvironmentVariableIsSet("GRAVOLIN_ETAPES")) {
        for (const QString &texte : qEnvironmentVariable("GRAVOLIN_ETAPES").split(u',', Qt::SkipEmptyParts))
            etapes.push_back(LireEtape(texte));
    } else {
        etapes = TirerEtapes(graine, static_cast<std::size_t>(pas));
    }

    const TResultat resultat = Rejouer(etapes);
    for (std::size_t g = 0; g < Genres.size(); ++g)
        qInfo("%-22s %6d", Genres[g].Nom, resultat.Comptes[g]);
    qInfo("copies offered at an opening: %d", resultat.CopiesOffertes);
    for (const TDefautConnu &defaut : DefautsConnus) {
        const auto vu = resultat.Connus.find(QString::fromLatin1(defaut.Cle));
        if (vu == resultat.Connus.end())
            qInfo("known fault %s not met in this run: remove it from the list once it is fixed", defaut.Cle);
        else
            qInfo("known fault %s (%s): %d times, first at step %d (%s)", defaut.Cle, defaut.Quoi, vu->second.Fois,
                  vu->second.Premier, qPrintable(EcrireEtape(etapes[static_cast<std::size_t>(vu->second.Premier)])));
    }

    if (resultat.Ecart) {
        qInfo("seed %llu, step %d: %s; shrinking", static_cast<unsigned long long>(graine), resultat.Index,
              qPrintable(resultat.Ecart->Texte));
        const std::vector<TEtape> courte =
            Raccourcir(etapes, *resultat.Ecart, static_cast<int>(Variable("GRAVOLIN_RACCOURCIR", 120)));
        QFAIL(qPrintable(QStringLiteral("seed %1, step %2: %3\nshortest failing sequence found (%4 steps), replay with "
                                        "GRAVOLIN_ETAPES=%5")
                             .arg(graine)
                             .arg(resultat.Index)
                             .arg(resultat.Ecart->Texte)
                             .arg(courte.size())
                             .arg(Liste(courte))));
    }
    if (etapes.size() >= 10000) {
        for (std::size_t g = 0; g < Genres.size(); ++g)
            QVERIFY2(resultat.Comptes[g] >= 300, Genres[g].Nom);
    }
}

QTEST_GUILESS_MAIN(TestSequencesAleatoires)
#include "TestSequencesAleatoires.moc"
