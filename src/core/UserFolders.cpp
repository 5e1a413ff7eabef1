#include "UserFolders.h"

#include <QDir>

namespace core {

namespace {
QString xdgDir(const char *variable, const QString &fallback)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + fallback;
    return base + QStringLiteral("/haltron");
}
}  // namespace

QString userConfigDir() { return xdgDir("XDG_CONFIG_HOME", QStringLiteral("/.config")); }

}  // namespace core
