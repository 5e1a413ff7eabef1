#include "NetworkLineModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace comlink {

namespace {

// Installed beside the program's libraries; in a build tree, where the build
// put it, but only for programs of that tree, never for an installed one.
QStringList moduleCandidates()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString programDir = QFileInfo(program).absolutePath();
    QStringList candidates{QDir::cleanPath(programDir + QStringLiteral("/../" HALTRON_MODULE_INSTALL_DIR "/")
                                           + QLatin1String(NetworkLineModuleFile))};
    const QString buildRoot = QStringLiteral(HALTRON_BUILD_ROOT "/");
    if (program.startsWith(buildRoot))
        candidates << QStringLiteral(HALTRON_MODULE_BUILD_DIR "/") + QLatin1String(NetworkLineModuleFile);
    return candidates;
}

NetworkLineMaker loadMaker(QString *error)
{
    QStringList problems;
    for (const QString &path : moduleCandidates()) {
        if (!QFileInfo::exists(path)) continue;
        // Never unloaded: lines made by it may live until the end.
        QLibrary module(path);
        if (auto maker = reinterpret_cast<NetworkLineMaker>(module.resolve(NetworkLineMakerName))) return maker;
        problems << module.errorString();
    }
    *error = problems.isEmpty() ? QStringLiteral("%1 not found").arg(QLatin1String(NetworkLineModuleFile))
                                : problems.join(QStringLiteral("; "));
    return nullptr;
}

}  // namespace

std::unique_ptr<NetworkSerialLine> makeNetworkLine(QString *error)
{
    static QString loadError;
    static const NetworkLineMaker maker = loadMaker(&loadError);
    if (!maker) {
        if (error) *error = loadError;
        return nullptr;
    }
    return std::unique_ptr<NetworkSerialLine>(maker());
}

}  // namespace comlink
