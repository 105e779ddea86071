// The message the user reads for each system error: the classic I/O error
// texts where one exists, the number otherwise.

#include "EInOutError.h"

#include <QTest>

#include <cerrno>

class TestMessagesErreur : public QObject {
    Q_OBJECT

private slots:
    void messagesDesErreursSysteme_data();
    void messagesDesErreursSysteme();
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
    QTest::newRow("EINTR") << EINTR << QStringLiteral("I/O error %1").arg(EINTR);
    QTest::newRow("ENETUNREACH") << ENETUNREACH << QStringLiteral("I/O error %1").arg(ENETUNREACH);
    QTest::newRow("EXDEV") << EXDEV << QStringLiteral("I/O error %1").arg(EXDEV);
}

void TestMessagesErreur::messagesDesErreursSysteme()
{
    QFETCH(int, numero);
    QFETCH(QString, message);
    QCOMPARE(EInOutError::DepuisErrno(numero).Message(), message);
}

QTEST_GUILESS_MAIN(TestMessagesErreur)
#include "TestMessagesErreur.moc"
