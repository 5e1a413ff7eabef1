#pragma once

#include <QPointer>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class QWidget;

namespace widgets {

// Where the user's windows were, kept per user between runs: each tracked
// window's geometry and whether it was open, and a few named values (a
// splitter, the tab shown last).
class WindowPlaces {
public:
    explicit WindowPlaces(const QString &fileName);
    // windows.conf in the user's settings folder.
    static QString userFile();

    // Puts the window where it was, back on a screen if that place is on none,
    // and keeps its place at keepAll(). False when no place was kept for it.
    bool track(QWidget &window, const QString &name);
    // Whether the window was open at the last keepAll().
    bool wasOpen(const QString &name) const { return m_settings.value(name + QStringLiteral("/open"), false).toBool(); }
    // Writes the place of every tracked window that still exists.
    void keepAll();

    QVariant value(const QString &key, const QVariant &fallback = {}) const { return m_settings.value(key, fallback); }
    void setValue(const QString &key, const QVariant &value) { m_settings.setValue(key, value); }

private:
    QSettings m_settings;
    std::vector<std::pair<QPointer<QWidget>, QString>> m_tracked;
};

// Moves a window whose frame lies on no connected screen onto the nearest one.
void moveOntoScreen(QWidget &window);

}  // namespace widgets
