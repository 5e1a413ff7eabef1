#include "UserIni.h"

#include "Configuration.h"

#include "core/FileWrite.h"
#include "core/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace shell {

namespace {

const QString Files = QStringLiteral("files");
const QString VersionKeys = QStringLiteral("Version Info Keys");

// A delivered file the user changes, copied once into the user's folder.
void copyOnce(const QString &from, const QString &to)
{
    if (QFileInfo(from).isFile() && !QFileInfo::exists(to)) QFile::copy(from, to);
}

QString logFolder(const UserPlaces &places) { return places.stateDir + QStringLiteral("/log"); }
QString filesFolder(const UserPlaces &places) { return places.dataDir + QStringLiteral("/files"); }
QString exportFolder(const UserPlaces &places) { return places.dataDir + QStringLiteral("/export"); }

// A file of the delivered INI by its folder key and file key, as the delivered
// INI alone resolves it. Only the name part of the file key counts: the
// result must stay inside the folder it names.
QString deliveredFile(const QString &deliveredIni, const core::IniFile &ini, const QString &dirKey, const QString &fileKey,
                      const QString &fallback)
{
    const QString base = resolveBaseFolder(deliveredIni, ini.readString(Files, QStringLiteral("base")));
    const QString dir = ini.readString(Files, dirKey).replace(QStringLiteral("$(BASE)"), base, Qt::CaseInsensitive);
    const QString name = QFileInfo(ini.readString(Files, fileKey, fallback)).fileName();
    return name.isEmpty() ? QString() : QDir(dir.isEmpty() ? base : dir).filePath(name);
}

// A version text fit for a file name; anything else is taken as unknown.
QString versionTag(const QString &version)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z._+~-]{1,32}$"));
    return plain.match(version).hasMatch() && !version.startsWith(QLatin1Char('.')) ? version : QStringLiteral("earlier");
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
    // Data files are small; anything larger than an INI is not one we copied.
    if (fa.size() > core::IniFile::MaxFileSize) return false;
    return fa.readAll() == fb.readAll();
}

// `file` renamed to the first free "<file>.<tag>.bak" (then .bak.1, .bak.2, ...); empty when it cannot be.
QString moveAside(const QString &file, const QString &tag)
{
    const QString first = file + QLatin1Char('.') + tag + QStringLiteral(".bak");
    for (int n = 0; n < 100; ++n) {
        const QString target = n == 0 ? first : first + QLatin1Char('.') + QString::number(n);
        if (QFileInfo::exists(target)) continue;
        return QFile::rename(file, target) ? target : QString();
    }
    return {};
}

QString userIniHeader(const QString &deliveredIni)
{
    return QStringLiteral("; Your own settings, read over %1.\n"
                          "; Only what you set here differs from the delivered ones; an upgrade\n"
                          "; brings new defaults, texts and versions to everything else.\n\n")
        .arg(deliveredIni);
}

}  // namespace

UserPlaces userPlaces(const QString &homeDir)
{
    return {core::xdgFolder("XDG_STATE_HOME", homeDir, QStringLiteral(".local/state")),
            core::xdgFolder("XDG_DATA_HOME", homeDir, QStringLiteral(".local/share"))};
}

core::IniFile userPlaceKeys(const QString &deliveredIni, const UserPlaces &places)
{
    const core::IniFile delivered(deliveredIni);
    core::IniFile keys;
    keys.writeString(Files, QStringLiteral("base"), resolveBaseFolder(deliveredIni, delivered.readString(Files, QStringLiteral("base"))));
    keys.writeString(Files, QStringLiteral("DataDir"), places.dataDir);
    keys.writeString(Files, QStringLiteral("FilesDir"), filesFolder(places));
    keys.writeString(Files, QStringLiteral("ExpFilesDir"), exportFolder(places));
    keys.writeString(Files, QStringLiteral("DebugDir"), logFolder(places));
    keys.writeString(QStringLiteral("logfiles"), QStringLiteral("logonfile"), logFolder(places) + QStringLiteral("/logon.log"));
    keys.writeString(QStringLiteral("logfiles"), QStringLiteral("mainlogfile"), logFolder(places) + QStringLiteral("/haltron.log"));
    return keys;
}

void overlay(core::IniFile &onto, const core::IniFile &over)
{
    for (const QString &section : over.sections())
        for (const QString &key : over.keys(section)) onto.writeString(section, key, over.readString(section, key));
}

core::IniFile layeredIni(const QString &deliveredIni, const UserPlaces &places, const QString &userIni)
{
    core::IniFile ini(deliveredIni);
    overlay(ini, userPlaceKeys(deliveredIni, places));
    overlay(ini, core::IniFile(userIni));
    return ini;
}

Migration reduceEarlierCopy(const QString &deliveredIni, const QString &userIni, const UserPlaces &places)
{
    Migration done;
    const core::IniFile copy(userIni);
    if (!copy.valueExists(VersionKeys, QStringLiteral("FileVersion"))) return done;
    const QString tag = versionTag(copy.readString(VersionKeys, QStringLiteral("FileVersion")));

    // What that version's first start wrote: its delivered INI with the user's places.
    const QDir earlier(QFileInfo(deliveredIni).absolutePath() + QStringLiteral("/earlier/") + tag);
    const QString earlierIni = earlier.exists(QStringLiteral("haltron.ini")) ? earlier.filePath(QStringLiteral("haltron.ini")) : deliveredIni;
    core::IniFile written(earlierIni);
    overlay(written, userPlaceKeys(deliveredIni, places));

    core::IniFile own;
    for (const QString &section : copy.sections()) {
        // The version keys describe the program, never the user's choice.
        if (section.compare(VersionKeys, Qt::CaseInsensitive) == 0) continue;
        for (const QString &key : copy.keys(section)) {
            const QString value = copy.readString(section, key);
            if (written.valueExists(section, key) && written.readString(section, key) == value) continue;
            own.writeString(section, key, value);
        }
    }
    const QString backup = moveAside(userIni, tag);
    if (backup.isEmpty()) return done;
    const QString header = userIniHeader(deliveredIni) + QStringLiteral("; Reduced from the full copy kept in %1.\n\n").arg(backup);
    if (!core::writeFileWhole(userIni, (header + own.toText()).toUtf8()).ok()) {
        // Without the reduced file the user keeps the full copy as it was.
        QFile::rename(backup, userIni);
        return done;
    }
    done.reduced = true;
    done.backup = backup;

    // Copies the user never changed give way to the delivered files.
    const core::IniFile delivered(deliveredIni);
    const struct { QString dirKey, fileKey, fallback, userDir, earlierSub; } copied[] = {
        {QStringLiteral("DataDir"), QStringLiteral("Fehler"), QStringLiteral("fehler.txt"), places.dataDir, QString()},
        {QStringLiteral("FilesDir"), QStringLiteral("DefaultFile"), QStringLiteral("default.smb"), filesFolder(places), QStringLiteral("files/")},
    };
    for (const auto &c : copied) {
        const QString name = QFileInfo(copy.readString(Files, c.fileKey, c.fallback)).fileName();
        if (name.isEmpty()) continue;
        const QString mine = QDir(c.userDir).filePath(name);
        const QString earlierFile = earlier.filePath(c.earlierSub + name);
        const QString original = QFileInfo(earlierFile).isFile() ? earlierFile : deliveredFile(deliveredIni, delivered, c.dirKey, c.fileKey, c.fallback);
        if (!QFileInfo(mine).isFile() || !sameBytes(mine, original)) continue;
        const QString aside = moveAside(mine, tag);
        if (!aside.isEmpty()) done.movedAside << aside;
    }
    return done;
}

bool prepareUserFiles(const QString &deliveredIni, const QString &userIni, const UserPlaces &places, QString *why)
{
    for (const QString &folder : {logFolder(places), filesFolder(places), exportFolder(places), QFileInfo(userIni).absolutePath()}) {
        if (QDir().mkpath(folder)) continue;
        if (why) *why = folder;
        return false;
    }
    const core::IniFile delivered(deliveredIni);
    const QString phoneBook = deliveredFile(deliveredIni, delivered, QStringLiteral("DataDir"), QStringLiteral("TelefonBuch"), QStringLiteral("telefonbuch.txt"));
    if (!phoneBook.isEmpty()) copyOnce(phoneBook, QDir(places.dataDir).filePath(QFileInfo(phoneBook).fileName()));

    reduceEarlierCopy(deliveredIni, userIni, places);
    if (QFileInfo(userIni).isFile()) return true;
    const core::WriteOutcome written = core::writeFileWhole(userIni, userIniHeader(deliveredIni).toUtf8());
    if (!written.ok() && why) *why = userIni;
    return written.ok();
}

QString userOrDelivered(const QString &userDataDir, const QString &subfolder, const QString &name, const QString &delivered)
{
    if (userDataDir.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name)) return delivered;
    const QString mine = QDir(QDir(userDataDir).filePath(subfolder)).filePath(name);
    return QFileInfo(mine).isFile() ? mine : delivered;
}

}  // namespace shell
