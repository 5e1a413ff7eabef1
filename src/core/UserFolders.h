#pragma once

#include <QString>

namespace core {

// The program's folder in an XDG place: $<variable>/haltron, or
// <homeDir>/<homeFallback>/haltron where the variable is unset or not absolute.
QString xdgFolder(const char *variable, const QString &homeDir, const QString &homeFallback);

// The user's own folder for the program's settings: $XDG_CONFIG_HOME/haltron,
// or ~/.config/haltron where that is unset or not absolute.
QString userConfigDir();

}  // namespace core
