#include "fleet/FleetStore.h"
#include "fleet/PostgresAddress.h"

#include <gtest/gtest.h>

using fleet::parsePostgresAddress;

// Every option reaches libpq; what the address leaves out (host, port,
// password) stays libpq's default, so the local socket and ~/.pgpass work.
TEST(PostgresAddress, UrisAndKeyValueStringsBecomeOneConnectionString)
{
    const struct {
        const char *address;
        const char *options;
    } cases[] = {
        {"postgresql://fleet:geheim@10.1.2.3:5433/flotte", "user='fleet' password='geheim' host='10.1.2.3' port='5433' dbname='flotte'"},
        {"postgresql:///flotte", "dbname='flotte'"},
        {"postgres://", ""},
        {"postgresql://fleet@%2Frun%2Fpostgresql/flotte", "user='fleet' host='/run/postgresql' dbname='flotte'"},
        {"postgresql://db1:5432,db2/flotte?target_session_attrs=read-write", "host='db1,db2' port='5432,' dbname='flotte' target_session_attrs='read-write'"},
        {"postgresql://[::1]:5433/f?sslmode=verify-full&sslrootcert=%2Fetc%2Fca.pem", "host='::1' port='5433' dbname='f' sslmode='verify-full' sslrootcert='/etc/ca.pem'"},
        {"postgresql://a%40b:p%3Aw@h/d", "user='a@b' password='p:w' host='h' dbname='d'"},
        {"host=/run/postgresql dbname=fleet", "host='/run/postgresql' dbname='fleet'"},
        {"service = nacht  sslmode=require", "service='nacht' sslmode='require'"},
        {"dbname='die flotte' password='it\\'s' application_name=a\\ b", "dbname='die flotte' password='it\\'s' application_name='a b'"},
    };
    for (const auto &c : cases) {
        const auto address = parsePostgresAddress(QString::fromUtf8(c.address));
        EXPECT_EQ(address.error.toStdString(), "") << c.address;
        EXPECT_EQ(address.connectionString().toStdString(), c.options) << c.address;
    }
}

// An error names the option, and neither it nor the shown address holds the password.
TEST(PostgresAddress, ErrorsNameTheOptionNeverThePassword)
{
    const struct {
        const char *address;
        const char *error;
    } cases[] = {
        {"postgresql://h:99999/d", "option \"port\": \"99999\" is no port"},
        {"postgresql://h:abc/d", "option \"port\": \"abc\" is no port"},
        {"postgresql://[::1/d", "option \"host\": an IPv6 address without its \"]\""},
        {"postgresql://h/d?sslmode", "option \"sslmode\": no value"},
        {"postgresql://h/d?SSL-Mode=x", "option \"SSL-Mode\": not an option name"},
        {"host=h password='geh;eim'", "option \"password\": a value with ';' or a control character cannot be passed on"},
        {"host=h dbname='open", "option \"dbname\": a quoted value does not end"},
        {"host=h sslmode", "option \"sslmode\": no \"=\" after it"},
        {"/var/lib/fleet.db", "not a PostgreSQL address"},
    };
    for (const auto &c : cases) {
        const auto address = parsePostgresAddress(QString::fromUtf8(c.address));
        EXPECT_EQ(address.error.toStdString(), c.error) << c.address;
        EXPECT_TRUE(address.options.isEmpty()) << c.address;
        EXPECT_FALSE(address.error.contains(QStringLiteral("eim"))) << c.address;
    }
    EXPECT_EQ(parsePostgresAddress(QStringLiteral("postgresql://fleet:geheim@db/f")).shown(), QStringLiteral("user=fleet host=db dbname=f"));
    // Not a crash or a hang on a long or odd address.
    EXPECT_FALSE(parsePostgresAddress(QStringLiteral("host=") + QString(100000, QLatin1Char('x'))).error.isEmpty());
    EXPECT_TRUE(parsePostgresAddress(QStringLiteral("postgresql://@:/?&&")).error.isEmpty());
}

// A SQLite file is any other name; the store says so when the server is not there, without the password.
TEST(PostgresAddress, TheStoreTellsAFailedServerWithoutThePassword)
{
    EXPECT_TRUE(fleet::isPostgresAddress(QStringLiteral("postgres://x")));
    EXPECT_TRUE(fleet::isPostgresAddress(QStringLiteral("host=x")));
    EXPECT_FALSE(fleet::isPostgresAddress(QStringLiteral("fleet.db")));
    EXPECT_FALSE(fleet::isPostgresAddress(QStringLiteral("./a=b.db")));
    fleet::FleetStore store;
    // Port 1 on the loopback: refused at once.
    EXPECT_FALSE(store.open(QStringLiteral("postgresql://fleet:geheim@127.0.0.1:1/f?connect_timeout=2")));
    EXPECT_TRUE(store.lastError().startsWith(QStringLiteral("user=fleet host=127.0.0.1 port=1 dbname=f connect_timeout=2: ")))
        << store.lastError().toStdString();
    EXPECT_FALSE(store.lastError().contains(QStringLiteral("geheim")));
}
