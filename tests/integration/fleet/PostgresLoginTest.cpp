// The fleet's database on a PostgreSQL server of the test's own, reached as
// an office's machine reaches its own: over the local socket by the OS user,
// and with a password from a password file instead of the command line.

#include "PostgresServer.h"

#include "fleet/FleetStore.h"

#include <QSqlQuery>
#include <QUrl>

#include <gtest/gtest.h>

#include <pwd.h>

namespace {

struct PasswordFile {
    explicit PasswordFile(const QByteArray &lines)
    {
        QFile file(dir.filePath(QStringLiteral("pgpass")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        // libpq ignores a password file that others may read.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("PGPASSFILE", file.fileName().toLocal8Bit());
    }
    ~PasswordFile() { qunsetenv("PGPASSFILE"); }
    QTemporaryDir dir;
};

}  // namespace

TEST(PostgresLogin, BySocketAsTheOsUserAndWithAPasswordFromTheFile)
{
    testsupport::PostgresServer postgres;
    const QString why = postgres.start();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    {
        fleet::FleetStore admin(QStringLiteral("admin"));
        ASSERT_TRUE(admin.open(postgres.address())) << admin.lastError().toStdString();
        QSqlQuery query(admin.database());
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN SUPERUSER").arg(me)));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE ROLE secret LOGIN SUPERUSER PASSWORD 'nacht wache'")));
    }

    // No user, no password: the socket folder as host, as a URI and as key=value.
    for (const QString &address : {QStringLiteral("host=%1 port=%2 dbname=postgres").arg(postgres.socketFolder()).arg(postgres.port),
                                   QStringLiteral("postgresql://%1:%2/postgres")
                                       .arg(QString::fromUtf8(QUrl::toPercentEncoding(postgres.socketFolder())), QString::number(postgres.port))}) {
        fleet::FleetStore peer(QStringLiteral("peer"));
        EXPECT_TRUE(peer.open(address)) << address.toStdString() << ": " << peer.lastError().toStdString();
    }

    const QString secret = QStringLiteral("postgresql://secret@127.0.0.1:%1/postgres?connect_timeout=10").arg(postgres.port);
    {
        PasswordFile file(QStringLiteral("127.0.0.1:%1:postgres:secret:nacht wache\n").arg(postgres.port).toUtf8());
        fleet::FleetStore withFile(QStringLiteral("file"));
        EXPECT_TRUE(withFile.open(secret)) << withFile.lastError().toStdString();
    }
    {
        PasswordFile file("127.0.0.1:*:postgres:secret:falsch\n");
        fleet::FleetStore wrong(QStringLiteral("wrong"));
        EXPECT_FALSE(wrong.open(secret));
        EXPECT_TRUE(wrong.lastError().startsWith(QStringLiteral("user=secret host=127.0.0.1"))) << wrong.lastError().toStdString();
        // A password given in the address is never repeated in the message.
        fleet::FleetStore inAddress(QStringLiteral("inaddress"));
        EXPECT_FALSE(inAddress.open(QStringLiteral("postgresql://secret:geheimwort@127.0.0.1:%1/postgres").arg(postgres.port)));
        EXPECT_FALSE(inAddress.lastError().contains(QStringLiteral("geheimwort"))) << inAddress.lastError().toStdString();
        EXPECT_FALSE(inAddress.lastError().isEmpty());
    }
}
