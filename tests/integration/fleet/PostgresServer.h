#pragma once
// A PostgreSQL server of the test's own: a fresh cluster in a temporary
// folder, on a free loopback port, ended with the test. Run as "nobody" when
// the test runs as root, since the server refuses root; setpriv replaces
// itself with the server, so the server's process is the one the test ends.
// Its socket is in a folder of its own: there, login is by the OS user
// (peer); over TCP the role "secret" needs its password, every other role none.

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace testsupport {

struct PostgresServer {
    ~PostgresServer() { stop(); }

    // Empty when the server runs, else why not.
    QString start()
    {
        const QString bin = binFolder();
        if (bin.isEmpty()) return QStringLiteral("no PostgreSQL server programs under /usr/lib/postgresql");
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return QStringLiteral("running as root without setpriv (util-linux), and the server refuses root");
        const QString data = root.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        QDir().mkpath(socketFolder());
        if (::geteuid() == 0) {
            // The server's own user must reach its folder.
            QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther);
            if (QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody"), data, socketFolder()}) != 0) return QStringLiteral("chown failed");
        }
        QProcess init;
        runAsServerUser(init, bin + QStringLiteral("/initdb"),
                        {QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
                         QStringLiteral("fleet"), QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8")});
        if (!init.waitForFinished(120000) || init.exitCode() != 0)
            return QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(init.readAllStandardError());
        QFile hba(data + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || hba.write("local all all peer\n"
                         "host all secret 127.0.0.1/32 scram-sha-256\n"
                         "host all all 127.0.0.1/32 trust\n") < 0)
            return QStringLiteral("pg_hba.conf cannot be written");
        hba.close();        port = freePort();
        runAsServerUser(server, bin + QStringLiteral("/postgres"),
                        {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(port), QStringLiteral("-k"), socketFolder(),
                         QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
                         QStringLiteral("fsync=off"), QStringLiteral("-c"), QStringLiteral("max_connections=40")});
        if (!server.waitForStarted(10000)) return QStringLiteral("postgres did not start");
        for (int i = 0; i < 200; ++i) {
            if (canConnect()) return {};
            if (server.state() == QProcess::NotRunning) break;
            QThread::msleep(100);
        }
        return QStringLiteral("postgres does not answer: ") + QString::fromLocal8Bit(server.readAllStandardError());
    }

    void stop()
    {
        if (server.state() == QProcess::NotRunning) return;
        // SIGINT: the fast shutdown, which does not wait for clients to leave.
        ::kill(pid_t(server.processId()), SIGINT);
        if (!server.waitForFinished(20000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    QString address() const { return QStringLiteral("postgresql://fleet@127.0.0.1:%1/postgres").arg(port); }
    QString socketFolder() const { return root.filePath(QStringLiteral("socket")); }

    QTemporaryDir root;
    QProcess server;
    int port = 0;

private:
    static QString binFolder()
    {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        for (qsizetype i = versions.size() - 1; i >= 0; --i) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions[i]);
            if (QFile::exists(bin + QStringLiteral("/postgres"))) return bin;
        }
        return {};
    }
    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    static void runAsServerUser(QProcess &process, const QString &program, const QStringList &arguments)
    {
        process.setWorkingDirectory(QDir::tempPath());
        if (::geteuid() == 0)
            process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                                 QStringLiteral("--clear-groups"), QStringLiteral("--reset-env"), program}
                                                         + arguments);
        else process.start(program, arguments);
    }
    bool canConnect() const
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("probe"));
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(port);
            db.setDatabaseName(QStringLiteral("postgres"));
            db.setUserName(QStringLiteral("fleet"));
            ok = db.open();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        return ok;
    }
};

}  // namespace testsupport
