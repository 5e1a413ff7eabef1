#include "WindowPlaces.h"

#include "core/UserFolders.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <climits>

namespace widgets {

namespace {
constexpr int GripHeight = 30;
constexpr int GripWidth = 100;
}  // namespace

WindowPlaces::WindowPlaces(const QString &fileName) : m_settings(fileName, QSettings::IniFormat) {}

QString WindowPlaces::userFile() { return core::userConfigDir() + QStringLiteral("/windows.conf"); }

bool WindowPlaces::track(QWidget &window, const QString &name)
{
    m_tracked.emplace_back(&window, name);
    const QByteArray geometry = m_settings.value(name + QStringLiteral("/geometry")).toByteArray();
    if (geometry.isEmpty() || !window.restoreGeometry(geometry)) return false;
    moveOntoScreen(window);
    return true;
}

void WindowPlaces::keepAll()
{
    for (const auto &[window, name] : m_tracked) {
        if (!window) continue;
        m_settings.setValue(name + QStringLiteral("/geometry"), window->saveGeometry());
        m_settings.setValue(name + QStringLiteral("/open"), window->isVisible());
    }
    m_settings.sync();
}

void moveOntoScreen(QWidget &window)
{
    const QRect frame = window.frameGeometry();
    // Enough of the top edge to grab the window by its title bar.
    const QRect grip(frame.left(), frame.top(), frame.width(), GripHeight);
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        if (screen->availableGeometry().intersected(grip).width() >= qMin(GripWidth, frame.width())) return;
    const QScreen *nearest = QGuiApplication::primaryScreen();
    int best = INT_MAX;
    for (QScreen *screen : screens) {
        const int distance = (screen->availableGeometry().center() - frame.center()).manhattanLength();
        if (distance < best) best = distance, nearest = screen;
    }
    if (!nearest) return;
    const QRect free = nearest->availableGeometry();
    // Top left inside the screen, so the title bar can be grabbed.
    window.move(qBound(free.left(), frame.left(), qMax(free.left(), free.right() - frame.width())),
                qBound(free.top(), frame.top(), qMax(free.top(), free.bottom() - frame.height())));
}

}  // namespace widgets
