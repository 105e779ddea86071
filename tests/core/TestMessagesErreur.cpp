// The message the user reads for each system error: the classic I/O error
// texts where one exists, the number otherwise; and the one way a time of
// day is written.

#include "EInOutError.h"
#include "HeureEnFrancais.h"

#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

// Two table-driven tests, in which Qt Test runs each test slot once per row that the slot with the
// same name plus "_data" has added. Values streamed into a row fill the columns in the order
// declared, and QFETCH finds them by column name and type, so both slots of a pair must change
// together.
class TestMessagesErreur : public QObject {
    Q_OBJECT

private slots:
    void messagesDesErreursSysteme_data();
    void messagesDesErreursSysteme();
    void heuresEnFrancais_data();
    void heuresEnFrancais();
};

void TestMessagesErreur::messagesDesErreursSysteme_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("message");

    QTest::newRow("ENOENT") << ENOENT << "File not found";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << "Too many open files";
    QTest::newRow("EACCES") << EACCES << "File access denied";
    QTest::newRow("EROFS") << EROFS << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << "Disk full";
    QTest::newRow("EDQUOT") << EDQUOT << "Disk full";
    // errno values that share a number with a classic code keep their own.
    QTest::newRow("EIO") << EIO << QStringLiteral("I/O error %1").arg(EIO);
    // On Linux EINTR is 4, so the expected text is "I/O error 4".
    QTest::newRow("EINTR") << EINTR << QStringLiteral("I/O error %1").arg(EINTR);
    QTest::newRow("ENETUNREACH") << ENETUNREACH << QStringLiteral("I/O error %1").arg(ENETUNREACH);
    QTest::newRow("EXDEV") << EXDEV << QStringLiteral("I/O error %1").arg(EXDEV);
}

void TestMessagesErreur::messagesDesErreursSysteme()
{
    QFETCH(int, numero);
    QFETCH(QString, message);
    // The number is passed in directly, so no system call has to fail.
    QCOMPARE(EInOutError::DepuisErrno(numero).Message(), message);
}

void TestMessagesErreur::heuresEnFrancais_data()
{
    QTest::addColumn<QTime>("heure");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("seconde");

    QTest::newRow("soir") << QTime(18, 38, 12) << u"18\u00A0h\u00A038"_s << u"18\u00A0h\u00A038\u00A0min\u00A012\u00A0s"_s;
    // The hour is not padded, but minutes and seconds take two digits: 8:05:07 gives "8 h 05 min
    // 07 s".
    QTest::newRow("matin, zéros") << QTime(8, 5, 7) << u"8\u00A0h\u00A005"_s << u"8\u00A0h\u00A005\u00A0min\u00A007\u00A0s"_s;
    QTest::newRow("minuit") << QTime(0, 0, 0) << u"0\u00A0h\u00A000"_s << u"0\u00A0h\u00A000\u00A0min\u00A000\u00A0s"_s;
    // Milliseconds are dropped, not rounded: 59.999 s stays 59.
    QTest::newRow("dernière seconde") << QTime(23, 59, 59, 999) << u"23\u00A0h\u00A059"_s
                                      << u"23\u00A0h\u00A059\u00A0min\u00A059\u00A0s"_s;
}

void TestMessagesErreur::heuresEnFrancais()
{
    QFETCH(QTime, heure);
    QFETCH(QString, minute);
    QFETCH(QString, seconde);
    // A failed QCOMPARE leaves the slot, so the longer form is then not checked for that row.
    QCOMPARE(HeureEnFrancais::Minute(heure), minute);
    QCOMPARE(HeureEnFrancais::Seconde(heure), seconde);
}

QTEST_GUILESS_MAIN(TestMessagesErreur)
#include "TestMessagesErreur.moc"
