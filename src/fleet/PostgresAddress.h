#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace fleet {

// A PostgreSQL address as every PostgreSQL client takes it: a connection URI
// (postgresql://user@host:port/name?sslmode=require) or a key=value string
// (host=/run/postgresql dbname=fleet). Whatever it leaves out is libpq's
// default: no host is the local socket, no password comes from ~/.pgpass or
// PGPASSFILE.
struct PostgresAddress {
    QList<QPair<QString, QString>> options;  // libpq's keywords and their values, in order
    QString error;                           // names the option that failed, never a password

    // The options as one libpq connection string, each value quoted.
    QString connectionString() const;
    // For messages and logs: the options without the password.
    QString shown() const;
};

// A URI with the scheme postgresql:// or postgres://, or a string that starts with "keyword=".
bool isPostgresAddress(const QString &address);
PostgresAddress parsePostgresAddress(const QString &address);

}  // namespace fleet
