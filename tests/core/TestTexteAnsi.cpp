// The logbook's Windows-1252 conversion against Qt's own codec, which it
// must follow exactly: every byte, every UTF-16 unit, and texts built to
// trip it.

#include "TexteAnsi.h"
#include "TexteChamp.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every encoder and decoder here is opened with this one name, so the reference results in both
// directions come from the same codec.
const char *const Codage = "windows-1252";

// What Qt makes of one text: the bytes it writes, and whether it reported a character it could not
// encode. Both are needed, since Qt still gives bytes for a text it reports.
struct TEncodeQt {
    QByteArray Octets;
    bool Erreur;
};

TEncodeQt EncoderParQt(QStringView texte)
{
    // A new encoder for each call, because it keeps state: a high surrogate left pending by one
    // text would otherwise be joined to the next.
    QStringEncoder encodeur(Codage);
    // Encoding happens when the result is converted to QByteArray. Held in an auto variable it
    // would still be pending, and hasError() below would be read too early.
    QByteArray octets = encodeur.encode(texte);
    return {octets, encodeur.hasError()};
}

QString DecoderParQt(QByteArrayView octets)
{
    return QStringDecoder(Codage).decode(octets);
}

QString Hexa(QByteArrayView octets)
{
    // Makes a failed comparison readable, control bytes included: the bytes E9 80 become "e9 80".
    return QString::fromLatin1(octets.toByteArray().toHex(' '));
}

}

// QTest runs the private slots itself and pairs them by name: textes() runs once for each row of
// textes_data(), so renaming one means renaming the other.
class TestTexteAnsi : public QObject {
    Q_OBJECT

private slots:
    void chaqueOctetFaitLeTour();
    void chaqueUniteUtf16CommeQt();
    void textes_data();
    void textes();
    void surUneLigne_data();
    void surUneLigne();
    void sautsQuiTiennent_data();
    void sautsQuiTiennent();
};

// The five bytes the code page leaves unassigned included: whatever Qt
// reads them as comes back as the same byte.
void TestTexteAnsi::chaqueOctetFaitLeTour()
{
    QByteArray tous;
    for (int octet = 0; octet < 256; ++octet) {
        const QByteArray un(1, static_cast<char>(octet));
        const QString texte = TexteAnsi::VersTexte(un);
        QCOMPARE(texte, DecoderParQt(un));
        // One byte gives exactly one UTF-16 unit, even for 0x00.
        QCOMPARE(texte.size(), 1);
        QVERIFY2(TexteAnsi::Representable(texte), qPrintable(Hexa(un)));
        QCOMPARE(TexteAnsi::VersOctets(texte), un);
        tous += un;
    }
    // All 256 bytes again in one call, which would show a result that depends on position or
    // length and that single bytes cannot reveal.
    const QString texte = TexteAnsi::VersTexte(tous);
    QCOMPARE(texte, DecoderParQt(tous));
    QCOMPARE(TexteAnsi::VersOctets(texte), tous);
    QCOMPARE(TexteAnsi::VersTexte(QByteArrayView()), QString());
}

// Surrogates are checked alone here; in pairs among the texts below.
void TestTexteAnsi::chaqueUniteUtf16CommeQt()
{
    // No end condition: a char16_t is never above 0xFFFF and wraps back to 0, so the test at the
    // bottom must leave the loop after the last unit is checked.
    for (char16_t unite = 0;; ++unite) {
        const QChar c(unite);
        const QStringView texte(&c, 1);
        const TEncodeQt qt = EncoderParQt(texte);
        const QByteArray octets = TexteAnsi::VersOctets(texte);
        if (octets != qt.Octets)
            QFAIL(qPrintable(QStringLiteral("U+%1 : %2 au lieu de %3").arg(unite, 4, 16, QLatin1Char('0'))
                                 .arg(Hexa(octets), Hexa(qt.Octets))));
        // Qt keeps a lone high surrogate waiting for its pair, without error.
        const bool representable = !qt.Erreur && !c.isHighSurrogate();
        if (TexteAnsi::Representable(texte) != representable)
            QFAIL(qPrintable(QStringLiteral("U+%1 : représentable %2").arg(unite, 4, 16, QLatin1Char('0'))
                                 .arg(representable ? "attendu" : "inattendu")));
        if (unite == 0xFFFF)
            break;
    }
}

void TestTexteAnsi::textes_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("representable");
    // Builds a text from raw units, for what a literal cannot hold, such as half a surrogate pair.
    // The length comes from the list, so a 0 inside does not end the text, and toString() copies
    // the units before the list goes away.
    const auto u = [](std::initializer_list<char16_t> unites) {
        return QStringView(unites.begin(), unites.end()).toString();
    };
    QTest::newRow("vide") << QString() << true;
    QTest::newRow("ASCII et CR LF") << QStringLiteral("3 truites\r\nune carpe") << true;
    QTest::newRow("accents et signes") << QStringLiteral("Étang « belle » brème, 0,5 g/l, 12 €, n° 3") << true;
    QTest::newRow("propres à Windows-1252") << QStringLiteral("Œuvre œ Ÿ ‰ … – — ‘’ “” • ™ ƒ Š š Ž ž") << true;
    QTest::newRow("octets non attribués") << u({0x81, 0x8D, 0x8F, 0x90, 0x9D}) << true;
    QTest::newRow("zéro au milieu") << u({u'a', 0, u'b'}) << true;
    // Byte 0x80 is the euro sign, U+20AC, so U+0080 has no byte left, unlike U+0081 above, which
    // keeps its own.
    QTest::newRow("U+0080, pas l'euro") << u({u'a', 0x80, u'b'}) << false;
    QTest::newRow("lettre hors page") << QStringLiteral("Łódź") << false;
    QTest::newRow("idéogramme") << QStringLiteral("鱼") << false;
    QTest::newRow("caractère de remplacement") << u({0xFFFD}) << false;
    // The fish is the pair D83D DC1F; the half-pair rows below use these same two units.
    QTest::newRow("paire de substitution") << QStringLiteral("une 🐟 !") << false;
    QTest::newRow("deux paires de suite") << QStringLiteral("🐟🎣") << false;
    QTest::newRow("demi-paire haute au milieu") << u({u'a', 0xD83D, u'b'}) << false;
    QTest::newRow("demi-paire haute à la fin") << u({u'a', 0xD83D}) << false;
    QTest::newRow("demi-paire basse seule") << u({u'a', 0xDC1F, u'b'}) << false;
    QTest::newRow("paire à l'envers") << u({0xDC1F, 0xD83D}) << false;
    // Qt's encoder drops these without a byte, yet reports them.
    QTest::newRow("espace sans chasse") << u({u'a', 0x200B, u'b'}) << false;
    QTest::newRow("indicateur d'ordre des octets") << u({0xFEFF, u'a'}) << false;
    // 200 + 1 + 54 = 255 units, with the only unit that cannot be held at index 200, far from both
    // ends.
    QTest::newRow("un absent dans un long texte") << QString(200, u'é') + QStringLiteral("ā") + QString(54, u'x')
                                                  << false;
}

// Whatever Qt writes for a text the logbook cannot hold, the same bytes are
// written; what it can hold comes back unchanged.
void TestTexteAnsi::textes()
{
    QFETCH(QString, texte);
    QFETCH(bool, representable);
    const TEncodeQt qt = EncoderParQt(texte);
    const QByteArray octets = TexteAnsi::VersOctets(texte);
    QCOMPARE(Hexa(octets), Hexa(qt.Octets));
    QCOMPARE(TexteAnsi::Representable(texte), representable);
    // Checked for lossy texts too: the bytes written in place of a missing character must also
    // read back as Qt reads them.
    QCOMPARE(TexteAnsi::VersTexte(octets), DecoderParQt(octets));
    if (representable)
        QCOMPARE(TexteAnsi::VersTexte(octets), texte);
}

void TestTexteAnsi::surUneLigne_data()
{
    QTest::addColumn<QString>("saisi");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("CR LF") << u"a\r\nb"_s << u"a b"_s;
    QTest::newRow("CR") << u"a\rb"_s << u"a b"_s;
    QTest::newRow("LF") << u"a\nb"_s << u"a b"_s;
    // Only CR followed by LF counts as one break; in the reverse order each is a break of its own,
    // hence two spaces.
    QTest::newRow("LF CR: deux sauts") << u"a\n\rb"_s << u"a  b"_s;
    QTest::newRow("CR LF CR LF: deux sauts") << u"a\r\n\r\nb"_s << u"a  b"_s;
    QTest::newRow("séparateur de paragraphe") << u"a\u2029b"_s << u"a b"_s;
    // A final break leaves a trailing space; nothing is trimmed.
    QTest::newRow("en fin de texte") << u"a\r\n"_s << u"a "_s;
    QTest::newRow("aucun") << u"a b"_s << u"a b"_s;
}

// One rule, typed, pasted or imported: each line break is one space.
void TestTexteAnsi::surUneLigne()
{
    QFETCH(QString, saisi);
    QFETCH(QString, attendu);
    QCOMPARE(TexteChamp::SurUneLigne(saisi), attendu);
}

void TestTexteAnsi::sautsQuiTiennent_data()
{
    QTest::addColumn<QString>("texte"); // as the control gives it
    // The text as it was read earlier, whose breaks serve as the model when CR LF does not fit.
    QTest::addColumn<QString>("lu");
    QTest::addColumn<QString>("attendu");
    // Four lines of 62 make 248, "fin" adds 3, and the four breaks add 8 as CR LF or 4 as LF.
    const QString ligne(62, u'x'); // 259 bytes with CR LF breaks, 255 with LF
    const QString quatreCRLF = ligne + u"\r\n"_s + ligne + u"\r\n"_s + ligne + u"\r\n"_s + ligne + u"\r\nfin"_s;
    const QString quatreLF = QString(quatreCRLF).replace(u"\r\n"_s, u"\n"_s);
    // Short enough to keep CR LF, although the text read had LF.
    QTest::newRow("tient en CR LF") << u"a\r\nb"_s << u"a\nb"_s << u"a\r\nb"_s;
    QTest::newRow("trop long en CR LF, lu en LF") << quatreCRLF << quatreLF << quatreLF;
    // Breaks are matched by position: the first takes LF, the second CR, the third CR LF, the
    // fourth LF.
    QTest::newRow("sauts mêlés gardés un à un")
        << quatreCRLF << (ligne + u"\n"_s + ligne + u"\r"_s + ligne + u"\r\n"_s + ligne + u"\nfin"_s)
        << (ligne + u"\n"_s + ligne + u"\r"_s + ligne + u"\r\n"_s + ligne + u"\nfin"_s);
    // Five breaks against four read: the fifth repeats the last one, LF. The result is 257
    // characters long, so the breaks change but no text is cut.
    QTest::newRow("saut ajouté: comme le dernier lu")
        << (quatreCRLF + u"\r\n!"_s) << quatreLF << (quatreLF + u"\n!"_s);
    // With no break to copy, CR LF stays even at 259 characters.
    QTest::newRow("lu sans saut: tel quel") << quatreCRLF << u"rien"_s << quatreCRLF;
}

void TestTexteAnsi::sautsQuiTiennent()
{
    QFETCH(QString, texte);
    QFETCH(QString, lu);
    QFETCH(QString, attendu);
    QCOMPARE(TexteChamp::SautsQuiTiennent(texte, lu), attendu);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTexteAnsi)
#include "TestTexteAnsi.moc"
