/*
 * Gives the rows of the one sheet of an ODF workbook, pulling XML tokens from content.xml while it
 * is being decompressed. Lire either gives the last row again, while copies of it remain, or has
 * LireLigne parse the next row that holds something. LireCellule feeds the cells into Cellules_,
 * from which Lire fills the caller's row. The methods share one reader that only moves forward, so
 * a method called for an element must read to that element's end.
 */
#include "LecteurOds.h"

#include "ERefusCarnet.h"
#include "MessagesSysteme.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDateTime>

namespace {

const QString Table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString Office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString Text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// An absent, unreadable, zero or negative count is taken as 1, so an element counts at least once.
qint64 Repetition(const QXmlStreamAttributes &attributs, const QString &nom)
{
    bool nombre = false;
    const qint64 fois = attributs.value(Table, nom).toLongLong(&nombre);
    return nombre && fois > 0 ? fois : 1;
}

// An ISO 8601 duration as ODF writes times: PT12H30M05S.
int SecondesDuree(QStringView duree)
{
    int secondes = 0;
    // Starts after the T, so an M met here is minutes, not months. PT12H30M05S gives 12 * 3600 +
    // 30 * 60 + 5 = 45005.
    qsizetype debut = duree.indexOf(u'T') + 1;
    for (qsizetype i = debut; i < duree.size(); ++i) {
        const QChar unite = duree[i];
        if (unite.isDigit() || unite == u'.')
            continue;
        // debut to i is the number before the unit; adding 0.5 before the cast rounds it, so 05.7S
        // counts 6.
        const int valeur = static_cast<int>(duree.sliced(debut, i - debut).toDouble() + 0.5);
        secondes += unite == u'H' ? valeur * 3600 : unite == u'M' ? valeur * 60 : valeur;
        debut = i + 1;
    }
    return secondes;
}

}

TLecteurOds::TLecteurOds(QuaZip &zip)
{
    if (!zip.setCurrentFile(QStringLiteral("content.xml")))
        Refuser(QStringLiteral("il n'a pas de content.xml"));
    // Kept as a member because Xml_ does not own its device and reads from it until the last row.
    Contenu_ = std::make_unique<QuaZipFile>(&zip);
    if (!Contenu_->open(QIODevice::ReadOnly))
        Refuser(QStringLiteral("son content.xml ne se décompresse pas (erreur %1 de QuaZip)").arg(Contenu_->getZipError()));
    Xml_.setDevice(Contenu_.get());
}

TLecteurOds::~TLecteurOds() = default;

void TLecteurOds::Refuser(const QString &raison) const
{
    throw ERefusCarnet(QStringLiteral("classeur OpenDocument illisible\u00A0: %1").arg(raison));
}

bool TLecteurOds::Lire(TLigne &ligne)
{
    // A row numbered 5 with 3 repetitions leaves Ligne_ at 5 and Repetitions_ at 2; the next two
    // calls give the same cells as rows 6 and 7 without touching the XML.
    if (Repetitions_ > 0) {
        --Repetitions_;
        Cellules_.Numeroter(++Ligne_);
    } else if (!LireLigne()) {
        return false;
    }
    Cellules_.Donner(ligne, Largeur_);
    // Still 0 for the first row given, which is the header; its field count is then the width
    // passed for the later rows.
    if (Largeur_ == 0)
        Largeur_ = ligne.Nombre;
    return true;
}

bool TLecteurOds::LireLigne()
{
    // Walks token by token rather than child by child, so rows nested in groups or header blocks
    // are found too.
    while (!Fini_ && !Xml_.atEnd()) {
        const QXmlStreamReader::TokenType jeton = Xml_.readNext();
        if (jeton == QXmlStreamReader::EndElement && DansFeuille_ && Xml_.name() == u"table"
            && Xml_.namespaceUri() == Table) {
            FinDeFeuille();
            break;
        }
        if (jeton != QXmlStreamReader::StartElement || Xml_.namespaceUri() != Table)
            continue;
        if (Xml_.name() == u"table") {
            DansFeuille_ = true;
            continue;
        }
        if (!DansFeuille_ || Xml_.name() != u"table-row")
            continue;
        const qint64 fois = Repetition(Xml_.attributes(), QStringLiteral("number-rows-repeated"));
        Cellules_.Commencer(Ligne_ + 1);
        // Ends at the row's own end tag, provided both branches consume their element whole.
        while (Xml_.readNextStartElement())
            if (Xml_.name() == u"table-cell" || Xml_.name() == u"covered-table-cell")
                LireCellule();
            else
                Xml_.skipCurrentElement();
        if (Xml_.hasError())
            break;
        if (Cellules_.Vide()) {
            // The whole run is skipped by one addition, so a filler row repeated a million times
            // costs nothing and later rows keep their true numbers.
            Ligne_ += fois;
            continue;
        }
        ++Ligne_;
        Repetitions_ = fois - 1;
        return true;
    }
    if (Xml_.hasError())
        Refuser(QStringLiteral("%1 (content.xml, ligne %2)")
                    .arg(Xml_.errorString(), MessagesSysteme::Nombre(Xml_.lineNumber())));
    return false;
}

// After the first sheet: another one is refused, rather than left out.
void TLecteurOds::FinDeFeuille()
{
    Fini_ = true;
    while (!Xml_.atEnd()) {
        if (Xml_.readNext() == QXmlStreamReader::StartElement && Xml_.namespaceUri() == Table && Xml_.name() == u"table")
            throw ERefusCarnet(QStringLiteral("le classeur a une deuxième feuille, %1\u00A0: le carnet ne lit que la "
                                              "première. Supprimez l'autre, ou copiez-la ailleurs")
                                   .arg(MessagesSysteme::Cite(Xml_.attributes().value(Table, QStringLiteral("name")))));
    }
}

void TLecteurOds::LireCellule()
{
    const QXmlStreamAttributes attributs = Xml_.attributes();
    const qint64 fois = Repetition(attributs, QStringLiteral("number-columns-repeated"));
    const qint64 colonne = Cellules_.Colonne();
    const QStringView formule = attributs.value(Table, QStringLiteral("formula"));
    if (!formule.isEmpty()) {
        // The attribute may carry a prefix before the equals sign: of:=SUM([.A1]) is quoted as
        // =SUM([.A1]).
        const qsizetype egal = formule.indexOf(u'=');
        Cellules_.Refuser(colonne, QStringLiteral("la formule %1")
                                       .arg(MessagesSysteme::Cite(egal >= 0 ? formule.sliced(egal) : formule)));
    }
    const QStringView type = attributs.value(Office, QStringLiteral("value-type"));
    // Called whatever the type, as it also takes the reader to the cell's end; typed cells then
    // replace this displayed text with the value of their attribute.
    QString texte = LireTexte();
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        texte = ValeursLues::Nombre(attributs.value(Office, QStringLiteral("value")).toDouble());
        Cellules_.Noter(colonne, QStringLiteral("nombre"), texte);
    } else if (type == u"date") {
        const QString valeur = attributs.value(Office, QStringLiteral("date-value")).toString();
        // 19 characters keep 2024-05-17T08:30:00 and drop fractions of a second; a date alone
        // gives midnight.
        const QDateTime quand = QDateTime::fromString(valeur.left(19), Qt::ISODate);
        texte = ValeursLues::Date(quand.date(), quand.time().msecsSinceStartOfDay() / 1000);
        Cellules_.Noter(colonne, QStringLiteral("date"), texte);
    } else if (type == u"time") {
        texte = ValeursLues::Heure(SecondesDuree(attributs.value(Office, QStringLiteral("time-value"))));
        Cellules_.Noter(colonne, QStringLiteral("heure"), texte);
    } else if (type == u"boolean") {
        texte = attributs.value(Office, QStringLiteral("boolean-value")) == u"true" ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
        Cellules_.Noter(colonne, QStringLiteral("valeur logique"), texte);
    } else if (attributs.hasAttribute(Office, QStringLiteral("string-value"))) {
        texte = attributs.value(Office, QStringLiteral("string-value")).toString();
    }
    Cellules_.Ajouter(texte, fois);
}

// The cell's paragraphs, one line each; a comment on the cell is not its
// text.
QString TLecteurOds::LireTexte()
{
    QString texte;
    bool premier = true;
    while (Xml_.readNextStartElement()) {
        if (Xml_.namespaceUri() == Text && (Xml_.name() == u"p" || Xml_.name() == u"h")) {
            // A flag, not a test for empty text, so an empty first paragraph still gives its line
            // break.
            if (!premier)
                texte += u'\n';
            premier = false;
            LireParagraphe(texte);
        } else {
            Xml_.skipCurrentElement();
        }
    }
    return texte;
}

// The paragraph's characters as they are: LibreOffice writes runs of
// spaces in a cell as such and reads them so, although ODF would collapse
// them; a space, a tab or a break written as an element is one too.
void TLecteurOds::LireParagraphe(QString &texte)
{
    // The paragraph's start tag is already read, hence 1. Elements skipped whole take their end
    // tag with them and do not count.
    int profondeur = 1;
    while (profondeur > 0 && !Xml_.atEnd()) {
        switch (Xml_.readNext()) {
        case QXmlStreamReader::Characters:
            texte += Xml_.text();
            break;
        case QXmlStreamReader::StartElement:
            if (Xml_.namespaceUri() != Text) {
                Xml_.skipCurrentElement();
            } else if (Xml_.name() == u"s") {
                bool nombre = false;
                const int n = Xml_.attributes().value(Text, QStringLiteral("c")).toInt(&nombre);
                // A missing or invalid count is one space, and the cap of 65536 bounds what a
                // single element can add.
                texte += QString(nombre && n > 0 ? std::min(n, 1 << 16) : 1, u' ');
                Xml_.skipCurrentElement();
            } else if (Xml_.name() == u"tab") {
                texte += u'\t';
                Xml_.skipCurrentElement();
            } else if (Xml_.name() == u"line-break") {
                texte += u'\n';
                Xml_.skipCurrentElement();
            } else if (Xml_.name() == u"note" || Xml_.name() == u"ruby-text") {
                Xml_.skipCurrentElement();
            } else {
                ++profondeur; // a span, a link: their text is the paragraph's
            }
            break;
        case QXmlStreamReader::EndElement:
            --profondeur;
            break;
        default:
            break;
        }
    }
}
