#include "RecordSettings.h"

#include "SessionRecorder.h"
#include "core/IniFile.h"
#include "core/UserFolders.h"

#include <QDir>

namespace record {

RecordSettings readRecordSettings(const core::IniFile &ini)
{
    RecordSettings settings;
    const QString section = QStringLiteral("record");
    settings.dir = ini.readString(section, QStringLiteral("dir")).trimmed();
    // A size of nothing or less would rotate on every packet: the default stands then.
    const int mb = ini.readInteger(section, QStringLiteral("maxsize"), 50);
    if (mb > 0) settings.maxBytes = qint64(mb) * 1024 * 1024;
    return settings;
}

QString datedFileName(const QString &dir, const QDateTime &when)
{
    return QDir(dir).filePath(QStringLiteral("haltron-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                              QStringLiteral(".pcap"));
}

QString sessionFile(const QString &switchFile, const RecordSettings &settings, const QDateTime &when)
{
    if (!switchFile.isEmpty()) return switchFile;
    if (!settings.dir.isEmpty()) return datedFileName(settings.dir, when);
    return QString();
}

QString handRecordingFile(const RecordSettings &settings, const QDateTime &when)
{
    const QString dir = !settings.dir.isEmpty()
                            ? settings.dir
                            : core::xdgFolder("XDG_DATA_HOME", QDir::homePath(), QStringLiteral(".local/share")) +
                                  QStringLiteral("/recordings");
    QDir().mkpath(dir);
    return datedFileName(dir, when);
}

QString iniRoute(const core::IniFile &ini)
{
    const QString method = ini.readString(QStringLiteral("Start"), QStringLiteral("methode"));
    const QString device = ini.readString(QStringLiteral("comport"), QStringLiteral("device"));
    QString route = QStringLiteral("methode=") + method;
    if (!device.isEmpty()) route += QStringLiteral(" device=") + device;
    return route;
}

bool startSessionRecording(SessionRecorder &recorder, const core::IniFile &ini, const QString &switchFile,
                           const QString &programVersion, const QDateTime &when)
{
    const RecordSettings settings = readRecordSettings(ini);
    recorder.setMaxBytes(settings.maxBytes);
    recorder.setIniRoute(iniRoute(ini));
    recorder.setProgramVersion(programVersion);
    const QString file = sessionFile(switchFile, settings, when);
    if (file.isEmpty()) return false;
    // A folder named in the INI may not exist yet on a new machine.
    if (!settings.dir.isEmpty() && switchFile.isEmpty()) QDir().mkpath(settings.dir);
    return recorder.start(file);
}

}  // namespace record
