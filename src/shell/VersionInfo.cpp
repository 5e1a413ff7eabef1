#include "VersionInfo.h"

#include "core/IniFile.h"
#include "core/LanguageEntries.h"
#include "shell/BuildVersion.h"

#include <QFileInfo>

namespace shell {

QString programVersion() { return QStringLiteral(HALTRON_VERSION); }

VersionInfo buildVersionInfo(const Configuration &config, const QString &programFile, const QString &descriptionVersion)
{
    const core::IniFile &ini = config.mainIni();
    const QString keys = QStringLiteral("Version Info Keys");
    const QString version = ini.readString(keys, QStringLiteral("FileVersion"));
    const QString prefix = ini.readString(QStringLiteral("machine"), QStringLiteral("name"), QStringLiteral("Haltron-"));

    const QFileInfo program(programFile);
    const QString fileDate = program.exists() ? program.lastModified().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    const QString errorFile = config.getErrorFile();
    const QString faultVersion = QFileInfo(errorFile).isFile()
        ? core::IniFile(errorFile).readString(QStringLiteral("Id"), QStringLiteral("version")) : QString();

    // A label of the list in the language of the texts, in the column of the others.
    const auto label = [&config](int number, const QString &builtIn) {
        return QLatin1Char(' ') + core::languageText(&config, QStringLiteral("Unit99"), number, builtIn).leftJustified(11) + QStringLiteral(": ");
    };
    VersionInfo info;
    info.title = prefix + version.left(3);
    info.lines = {
        QLatin1Char(' ') + info.title,
        QString(14, QLatin1Char(' ')) + ini.readString(keys, QStringLiteral("FileDescription")),
        QStringLiteral(" fileversion: ") + version,
        QStringLiteral(" filedate   : ") + fileDate,
        QStringLiteral(" release    : ") + ini.readString(keys, QStringLiteral("Comments")),
        // The folder $(BASE) stands for, as resolved at start.
        QStringLiteral(" base       : ") + config.baseDir(),
        QStringLiteral(" files      : ") + config.getFilesDir(),
        QStringLiteral(" data       : ") + config.getDataDir(),
        QStringLiteral(" system     : ") + config.getSystemDir(),
        QStringLiteral(" sysmod     : ") + descriptionVersion,
        label(5, QStringLiteral("sprache")) + config.languageText(QStringLiteral("Id"), QStringLiteral("version")),
        label(6, QStringLiteral("fehler")) + faultVersion,
    };
    return info;
}

}  // namespace shell
