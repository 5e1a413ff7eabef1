#pragma once

#include "Configuration.h"

#include <QString>
#include <QStringList>

namespace shell {

// What the version window shows: the caption title and its twelve lines.
struct VersionInfo {
    QString title;
    QStringList lines;
};

// The project's version the program was built as ("0.2.0"), for --version;
// the delivered INI's FileVersion is made from the same.
QString programVersion();

// programFile: the program's own file (for its date); descriptionVersion: the
// version of the parameter description file.
VersionInfo buildVersionInfo(const Configuration &config, const QString &programFile, const QString &descriptionVersion);

}  // namespace shell
