#include "UserIni.h"

#include "Configuration.h"

#include "core/FileWrite.h"
#include "core/IniFile.h"
#include "core/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell {

namespace {

// A delivered file the user changes, copied once into the user's folder.
void copyOnce(const QString &from, const QString &to)
{
    if (QFileInfo(from).isFile() && !QFileInfo::exists(to)) QFile::copy(from, to);
}

}  // namespace

UserPlaces userPlaces(const QString &homeDir)
{
    return {core::xdgFolder("XDG_STATE_HOME", homeDir, QStringLiteral(".local/state")),
            core::xdgFolder("XDG_DATA_HOME", homeDir, QStringLiteral(".local/share"))};
}

bool makeUserIni(const QString &deliveredIni, const QString &userIni, const UserPlaces &places, QString *why)
{
    core::IniFile ini(deliveredIni);
    const QString base = resolveBaseFolder(deliveredIni, ini.readString(QStringLiteral("files"), QStringLiteral("base")));
    const QString logs = places.stateDir + QStringLiteral("/log");
    const QString files = places.dataDir + QStringLiteral("/files");
    const QString exports = places.dataDir + QStringLiteral("/export");
    for (const QString &folder : {logs, files, exports, QFileInfo(userIni).absolutePath()}) {
        if (QDir().mkpath(folder)) continue;
        if (why) *why = folder;
        return false;
    }
    // What the delivered INI takes from its own folder, by its folder keys.
    const auto deliveredPath = [&](const QString &dirKey, const QString &fileKey, const QString &fallback) {
        const QString dir = ini.readString(QStringLiteral("files"), dirKey).replace(QStringLiteral("$(BASE)"), base);
        return QDir(dir.isEmpty() ? base : dir).filePath(ini.readString(QStringLiteral("files"), fileKey, fallback));
    };
    copyOnce(deliveredPath(QStringLiteral("DataDir"), QStringLiteral("TelefonBuch"), QStringLiteral("telefonbuch.txt")),
             QDir(places.dataDir).filePath(ini.readString(QStringLiteral("files"), QStringLiteral("TelefonBuch"), QStringLiteral("telefonbuch.txt"))));
    copyOnce(deliveredPath(QStringLiteral("DataDir"), QStringLiteral("Fehler"), QStringLiteral("fehler.txt")),
             QDir(places.dataDir).filePath(ini.readString(QStringLiteral("files"), QStringLiteral("Fehler"), QStringLiteral("fehler.txt"))));
    copyOnce(deliveredPath(QStringLiteral("FilesDir"), QStringLiteral("DefaultFile"), QStringLiteral("default.smb")),
             QDir(files).filePath(ini.readString(QStringLiteral("files"), QStringLiteral("DefaultFile"), QStringLiteral("default.smb"))));

    ini.writeString(QStringLiteral("files"), QStringLiteral("base"), base);
    ini.writeString(QStringLiteral("files"), QStringLiteral("DataDir"), places.dataDir);
    ini.writeString(QStringLiteral("files"), QStringLiteral("FilesDir"), files);
    ini.writeString(QStringLiteral("files"), QStringLiteral("ExpFilesDir"), exports);
    ini.writeString(QStringLiteral("files"), QStringLiteral("DebugDir"), logs);
    ini.writeString(QStringLiteral("logfiles"), QStringLiteral("logonfile"), logs + QStringLiteral("/logon.log"));
    ini.writeString(QStringLiteral("logfiles"), QStringLiteral("mainlogfile"), logs + QStringLiteral("/haltron.log"));
    const QString header = QStringLiteral("; Made from %1 at the first start; yours to change.\n\n").arg(deliveredIni);
    const core::WriteOutcome written = core::writeFileWhole(userIni, (header + ini.toText()).toUtf8());
    if (!written.ok() && why) *why = userIni;
    return written.ok();
}

}  // namespace shell
