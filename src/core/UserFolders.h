#pragma once

#include <QString>

namespace core {

// The user's own folder for the program's settings: $XDG_CONFIG_HOME/haltron,
// or ~/.config/haltron where that is unset or not absolute.
QString userConfigDir();

}  // namespace core
