// The program's own French texts follow French typography: a no-break
// space inside « » and before : ; ! ?, and no doubled punctuation. The
// texts are read where they are written: string literals of the sources,
// the manual pages, the desktop entry and the AppStream metadata.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

namespace {

// The captions as they were designed, kept as they are.
const QStringList Exemptes{
    QStringLiteral("OK !"),
    QStringLiteral("A propos"),
    QStringLiteral("A &propos"),
    QStringLiteral("Bienvenue dans Le Gravolin v1.0"),
    QStringLiteral("Taux d'alcool "),
};

// One text found in a file, with the line it starts on.
struct TTexte {
    int Ligne = 0;
    QString Contenu;
};

using TLecteur = std::function<QList<TTexte>(const QString &)>;

// C and C++: every string literal, its escapes decoded, literals written
// one after the other joined as the compiler joins them.
QList<TTexte> LitterauxCpp(const QString &source)
{
    QList<TTexte> textes;
    qsizetype i = 0;
    int ligne = 1;
    bool suite = false; // the last literal may still be continued
    const auto avancer = [&](qsizetype n) {
        for (qsizetype k = 0; k < n && i < source.size(); ++k, ++i) {
            if (source[i] == u'\n')
                ++ligne;
        }
    };
    while (i < source.size()) {
        const QChar c = source[i];
        if (source.mid(i, 2) == u"//") {
            while (i < source.size() && source[i] != u'\n')
                ++i;
            continue;
        }
        if (source.mid(i, 2) == u"/*") {
            const qsizetype fin = source.indexOf(u"*/", i + 2);
            avancer((fin < 0 ? source.size() : fin + 2) - i);
            continue;
        }
        if (c == u'\'') {
            // A character literal, unless it is a digit separator (1'000).
            if (i > 0 && source[i - 1].isDigit()) {
                avancer(1);
                continue;
            }
            avancer(1);
            while (i < source.size() && source[i] != u'\'' && source[i] != u'\n')
                avancer(source[i] == u'\\' ? 2 : 1);
            avancer(1);
            suite = false;
            continue;
        }
        if (c == u'"') {
            const int debut = ligne;
            avancer(1);
            QString texte;
            // A literal with byte escapes is bytes (a BOM, a pipe's wake-up), not words.
            bool octets = false;
            while (i < source.size() && source[i] != u'"' && source[i] != u'\n') {
                if (source[i] != u'\\') {
                    texte += source[i];
                    avancer(1);
                    continue;
                }
                const QChar e = i + 1 < source.size() ? source[i + 1] : QChar();
                const auto code = [&](qsizetype longueur, int base) {
                    bool ok = false;
                    const uint valeur = source.mid(i + 2, longueur).toUInt(&ok, base);
                    const char32_t caractere = valeur;
                    texte += ok ? QString::fromUcs4(&caractere, 1) : QString();
                    avancer(2 + longueur);
                };
                if (e == u'u')
                    code(4, 16);
                else if (e == u'U')
                    code(8, 16);
                else if (e == u'x') {
                    octets = true;
                    code(2, 16);
                }
                else {
                    texte += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r') : e;
                    avancer(2);
                }
            }
            avancer(1);
            if (octets)
                texte.clear();
            if (suite && !textes.isEmpty())
                textes.last().Contenu += texte;
            else
                textes.append({debut, texte});
            suite = true;
            continue;
        }
        if (!c.isSpace())
            suite = false;
        avancer(1);
    }
    return textes;
}

// Manual pages: each line of text or of a macro's arguments, with groff's
// no-break spaces and quotes decoded and font changes dropped.
QList<TTexte> LignesMan(const QString &source)
{
    static const QList<std::pair<QString, QString>> Echappements{
        {QStringLiteral("\\ "), QStringLiteral("\u00A0")},   {QStringLiteral("\\~"), QStringLiteral("\u00A0")},
        {QStringLiteral("\\(Fo"), QStringLiteral("«")},      {QStringLiteral("\\(Fc"), QStringLiteral("»")},
        {QStringLiteral("\\[Fo]"), QStringLiteral("«")},     {QStringLiteral("\\[Fc]"), QStringLiteral("»")},
        {QStringLiteral("\\[u00A0]"), QStringLiteral("\u00A0")}, {QStringLiteral("\\-"), QStringLiteral("-")},
        {QStringLiteral("\\&"), QString()},                  {QStringLiteral("\\e"), QStringLiteral("\\")},
    };
    static const QRegularExpression Police(QStringLiteral(R"(\\f[BIRP])"));
    QList<TTexte> textes;
    const QStringList lignes = source.split(u'\n');
    for (qsizetype n = 0; n < lignes.size(); ++n) {
        QString ligne = lignes[n];
        if (ligne.startsWith(QLatin1String(".\\\"")) || ligne.startsWith(QLatin1String("'\\\"")))
            continue;
        if (ligne.startsWith(u'.')) {
            const qsizetype espace = ligne.indexOf(u' ');
            if (espace < 0)
                continue;
            ligne = ligne.mid(espace + 1);
        }
        for (const auto &[echappe, caractere] : Echappements)
            ligne.replace(echappe, caractere);
        ligne.remove(Police);
        textes.append({static_cast<int>(n + 1), ligne});
    }
    return textes;
}

// Desktop entries: the values people read.
QList<TTexte> ValeursBureau(const QString &source)
{
    static const QRegularExpression Lue(QStringLiteral(R"(^(Name|GenericName|Comment)(\[[^\]]*\])?=(.*)$)"));
    QList<TTexte> textes;
    const QStringList lignes = source.split(u'\n');
    for (qsizetype n = 0; n < lignes.size(); ++n) {
        const QRegularExpressionMatch trouve = Lue.match(lignes[n]);
        if (trouve.hasMatch())
            textes.append({static_cast<int>(n + 1), trouve.captured(3)});
    }
    return textes;
}

// XML: every text between tags, entities decoded.
QList<TTexte> TextesXml(const QString &source)
{
    QList<TTexte> textes;
    QXmlStreamReader lecture(source);
    while (!lecture.atEnd()) {
        if (lecture.readNext() == QXmlStreamReader::Characters && !lecture.isWhitespace())
            textes.append({static_cast<int>(lecture.lineNumber()), lecture.text().toString()});
    }
    return textes;
}

// What is wrong in texte for French typography; empty when nothing is.
QStringList Fautes(const QString &texte)
{
    if (Exemptes.contains(texte))
        return {};
    static const QString Insecables = QStringLiteral("\u00A0\u202F");
    static const QList<std::pair<QRegularExpression, QString>> Regles{
        {QRegularExpression(QStringLiteral("«(?![\u00A0\u202F])")), QStringLiteral("« sans espace insécable après")},
        {QRegularExpression(QStringLiteral("(?<![\u00A0\u202F])»")), QStringLiteral("» sans espace insécable avant")},
        {QRegularExpression(QStringLiteral("[ \\t][:;!?]")), QStringLiteral("espace ordinaire avant : ; ! ?")},
        // A word glued to ! or ? at the end of a sentence.
        {QRegularExpression(QStringLiteral("\\p{L}[!?](?=$|[\\s»\"')])")), QStringLiteral("! ou ? sans espace insécable")},
        // A period after a period closed in parentheses, or straight after
        // another mark; a question closed in parentheses may end a sentence.
        {QRegularExpression(QStringLiteral("(?<!\\.)\\.[\\s\u00A0]*\\)[\\s\u00A0]*\\.|(?<!\\.)[.!?;:,…][\\s\u00A0]*\\.(?![./])")),
         QStringLiteral("ponctuation doublée")},
    };
    QStringList fautes;
    for (const auto &[regle, nom] : Regles) {
        if (regle.match(texte).hasMatch())
            fautes << nom;
    }
    return fautes;
}

// Where the program's texts are, from the top of the sources: folders,
// the files to read there, and how to read them. One line per kind of
// file; a new folder or kind of file is one line more.
struct TSource {
    const char *Dossier;
    QStringList Noms;
    TLecteur Lecteur;
};

QList<TSource> Sources()
{
    const QStringList cpp{QStringLiteral("*.cpp"), QStringLiteral("*.h")};
    return {
        {"logbook", cpp, LitterauxCpp},
        {"windows", cpp, LitterauxCpp},
        {"carnet", cpp, LitterauxCpp},
        {"packaging", {QStringLiteral("*.1")}, LignesMan},
        {"packaging", {QStringLiteral("*.desktop")}, ValeursBureau},
        {"packaging", {QStringLiteral("*.metainfo.xml")}, TextesXml},
    };
}

}

class TestTypographie : public QObject {
    Q_OBJECT

private slots:
    void regles_data();
    void regles();
    void textesDuProgramme_data();
    void textesDuProgramme();
};

void TestTypographie::regles_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("juste");

    QTest::newRow("guillemets insécables") << "Le caractère «\u00A0x\u00A0» est refusé." << true;
    QTest::newRow("guillemets espace ordinaire") << "Le caractère « x » est refusé." << false;
    QTest::newRow("guillemets collés") << "Le caractère «x» est refusé." << false;
    QTest::newRow("deux-points insécable") << "Ce champ est plein\u00A0: 255." << true;
    QTest::newRow("deux-points espace ordinaire") << "Ce champ est plein : 255." << false;
    QTest::newRow("point-virgule espace ordinaire") << "un ; deux" << false;
    QTest::newRow("point d'exclamation collé") << "Enregistré!" << false;
    QTest::newRow("point d'interrogation fine") << "Quitter\u202F?" << true;
    QTest::newRow("parenthèse puis point doublé") << "depuis son ouverture.)." << false;
    QTest::newRow("deux points de suite") << "Fini.." << false;
    QTest::newRow("virgule puis point") << "Fini,." << false;
    QTest::newRow("question entre parenthèses") << "(disque non monté, fichier déplacé\u00A0?)." << true;
    QTest::newRow("points de suspension") << "Patientez..." << true;
    QTest::newRow("chemin relatif") << "../peche.adr" << true;
    QTest::newRow("heure") << "à 18:04" << true;
    QTest::newRow("anglais") << "Read beyond end of file" << true;
    QTest::newRow("légende dessinée") << "OK !" << true;
}

void TestTypographie::regles()
{
    QFETCH(QString, texte);
    QFETCH(bool, juste);
    QCOMPARE(Fautes(texte).isEmpty(), juste);
}

void TestTypographie::textesDuProgramme_data()
{
    QTest::addColumn<QString>("fichier");
    QTest::addColumn<int>("source"); // index in Sources()

    const QDir racine(QStringLiteral(GRAVOLIN_SOURCES));
    const QList<TSource> sources = Sources();
    int lus = 0;
    for (int s = 0; s < sources.size(); ++s) {
        QDirIterator fichiers(racine.filePath(QLatin1String(sources[s].Dossier)), sources[s].Noms, QDir::Files,
                              QDirIterator::Subdirectories);
        while (fichiers.hasNext()) {
            const QString chemin = fichiers.next();
            // The tests of a folder hold texts written to be refused.
            if (racine.relativeFilePath(chemin).contains(QLatin1String("/tests/")))
                continue;
            QTest::newRow(qPrintable(racine.relativeFilePath(chemin))) << chemin << s;
            ++lus;
        }
    }
    if (lus == 0)
        QTest::newRow("aucun fichier") << QString() << -1;
}

void TestTypographie::textesDuProgramme()
{
    QFETCH(QString, fichier);
    QFETCH(int, source);
    QVERIFY2(source >= 0, "no file found under " GRAVOLIN_SOURCES);

    QFile lu(fichier);
    QVERIFY2(lu.open(QIODevice::ReadOnly), qPrintable(fichier));
    const QString contenu = QString::fromUtf8(lu.readAll());
    QStringList trouvees;
    for (const TTexte &texte : Sources()[source].Lecteur(contenu)) {
        for (const QString &faute : Fautes(texte.Contenu))
            trouvees << QStringLiteral("%1:%2: %3: %4").arg(fichier).arg(texte.Ligne).arg(faute, texte.Contenu);
    }
    // Every fault in full: Qt Test cuts a long failure message.
    for (const QString &trouvee : std::as_const(trouvees))
        qWarning().noquote() << trouvee;
    QVERIFY2(trouvees.isEmpty(), qPrintable(QStringLiteral("%1 faute(s) de typographie, listées ci-dessus").arg(trouvees.size())));
}

QTEST_GUILESS_MAIN(TestTypographie)

#include "TestTypographie.moc"
