#include "fleet/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SqliteFile : ::testing::Test {
    void SetUp() override
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        db.setDatabaseName(dir.filePath(QStringLiteral("fleet.db")));
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    }
    QStringList columns(const QString &table) const
    {
        QStringList names;
        const QSqlRecord record = db.record(table);
        for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
        return names;
    }
    QTemporaryDir dir;
    QSqlDatabase db;
};

}  // namespace

TEST_F(SqliteFile, FreshDatabaseGetsEveryTableAndTheLatestVersion)
{
    EXPECT_EQ(fleet::migrateSchema(db), QString());
    EXPECT_EQ(fleet::schemaVersion(db), fleet::latestSchemaVersion());
    for (const char *table : {"installations", "visits", "readings", "faults", "runs", "tasks"})
        EXPECT_TRUE(db.tables().contains(QString::fromLatin1(table))) << table;
    EXPECT_TRUE(columns(QStringLiteral("readings")).contains(QStringLiteral("operating_hours")));
    // Once more changes nothing.
    EXPECT_EQ(fleet::migrateSchema(db), QString());
    EXPECT_EQ(fleet::schemaVersion(db), fleet::latestSchemaVersion());
}

TEST_F(SqliteFile, OlderDatabaseIsMigratedWithItsRowsKept)
{
    ASSERT_EQ(fleet::migrateSchema(db, 1), QString());
    EXPECT_EQ(fleet::schemaVersion(db), 1);
    EXPECT_FALSE(db.tables().contains(QStringLiteral("tasks")));
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO installations (name, route) VALUES ('Nord', '0815')")));
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO visits (installation_id, started, result, exit_status) VALUES (1, '2026-12-01T03:00:00', 'ok', 0)")));

    EXPECT_EQ(fleet::migrateSchema(db), QString());
    EXPECT_EQ(fleet::schemaVersion(db), fleet::latestSchemaVersion());
    EXPECT_TRUE(columns(QStringLiteral("visits")).contains(QStringLiteral("run_id")));
    EXPECT_TRUE(columns(QStringLiteral("visits")).contains(QStringLiteral("reason")));
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT i.name, v.result, v.run_id FROM visits v JOIN installations i ON i.id = v.installation_id")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Nord"));
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(query.value(2).isNull());
}

TEST_F(SqliteFile, NewerDatabaseIsRefusedAndLeftAlone)
{
    ASSERT_EQ(fleet::migrateSchema(db), QString());
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE schema_version SET version = 99")));
    const QString error = fleet::migrateSchema(db);
    EXPECT_TRUE(error.contains(QStringLiteral("99"))) << error.toStdString();
    EXPECT_EQ(fleet::schemaVersion(db), 99);
    // The refusal left no transaction open.
    EXPECT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
    EXPECT_TRUE(query.exec(QStringLiteral("ROLLBACK")));
}

TEST_F(SqliteFile, AFailedStepLeavesTheVersionBefore)
{
    ASSERT_EQ(fleet::migrateSchema(db, 1), QString());
    QSqlQuery query(db);
    // A table in the way of step 2.
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE runs (x INTEGER)")));
    EXPECT_FALSE(fleet::migrateSchema(db).isEmpty());
    EXPECT_EQ(fleet::schemaVersion(db), 1);
    EXPECT_FALSE(columns(QStringLiteral("visits")).contains(QStringLiteral("run_id")));
}
