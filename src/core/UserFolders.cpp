#include "UserFolders.h"

#include <QDir>

namespace core {

QString xdgFolder(const char *variable, const QString &homeDir, const QString &homeFallback)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir(homeDir).filePath(homeFallback);
    return base + QStringLiteral("/haltron");
}

QString userConfigDir() { return xdgFolder("XDG_CONFIG_HOME", QDir::homePath(), QStringLiteral(".config")); }

}  // namespace core
