#pragma once
// ser2net as a device server in front of a serial device, run for one test:
// its own configuration in a temporary folder, a raw and an RFC 2217 accepter
// on free loopback ports, stopped at the end. Nothing is installed as a service.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

struct Ser2net {
    ~Ser2net() { stop(); }

    static QString program()
    {
        return QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    }

    // Serves device; true once both ports take connections.
    bool start(const QString &device)
    {
        stop();
        {
            // Both held at once, so the two are never the same.
            QTcpServer first, second;
            first.listen(QHostAddress::LocalHost);
            second.listen(QHostAddress::LocalHost);
            rawPort = first.serverPort();
            telnetPort = second.serverPort();
        }
        const QString config = dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QStringLiteral("%YAML 1.1\n---\n"
                                  "connection: &raw\n  accepter: tcp(nodelay),127.0.0.1,%1\n  connector: serialdev,%3,19200n81,local\n"
                                  "  options:\n    kickolduser: true\n    chardelay: false\n    mdns: false\n"
                                  "connection: &telnet\n  accepter: telnet(rfc2217),tcp(nodelay),127.0.0.1,%2\n"
                                  "  connector: serialdev,%3,19200n81,local\n  options:\n    kickolduser: true\n    chardelay: false\n    mdns: false\n")
                       .arg(rawPort)
                       .arg(telnetPort)
                       .arg(device)
                       .toUtf8());
        file.close();
        process.setProcessChannelMode(QProcess::MergedChannels);
        // -n: in the foreground, -u: no lock files, -P: its pid file here, not under /run.
        process.start(program(), {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                                  dir.filePath(QStringLiteral("ser2net.pid"))});
        if (!process.waitForStarted(5000)) return false;
        for (int tries = 0; tries < 100; ++tries) {
            if (listening(rawPort) && listening(telnetPort)) return true;
            QThread::msleep(50);
        }
        return false;
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(2000);
    }
    QString raw() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort); }
    QString telnet() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnetPort); }

    QTemporaryDir dir;
    QProcess process;
    quint16 rawPort = 0, telnetPort = 0;

private:
    // Seen in the kernel's socket table, not by connecting: a trial connection
    // would open the device and hold it for a moment after.
    static bool listening(quint16 port)
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly)) return false;
        const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true;
        }
        return false;
    }
};
