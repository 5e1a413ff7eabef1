#pragma once

#include "comlink/WindowParts.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace core {
class LanguageTexts;
}
namespace group {
class GroupPoll;
}

namespace groupview {

class GroupPicture;
class GroupTraceView;

// "Gruppe": every lift of the group side by side, live, with the cabins' trace
// below. It shows the polling plan; opening it starts the plan and closing it
// ends it (the wiring does both).
class GroupWindow : public QWidget {
    Q_OBJECT
public:
    GroupWindow(group::GroupPoll &poll, core::TimerFactory &timers, const core::LanguageTexts *texts, QWidget *parent = nullptr);

    GroupPicture *picture() const { return m_picture; }
    GroupTraceView *traceView() const { return m_trace; }
    QPushButton *saveButton() const { return m_save; }
    // Saves the trace strip as PNG; false when the file could not be written.
    bool saveTrace(const QString &fileName) const;

    // Asks where the trace goes; empty: not saved. A file dialog unless set.
    std::function<QString()> chooseSaveFile;

signals:
    void opened();
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString text(int number, const char *builtIn) const;
    void saveClicked();
    void showStatus();

    group::GroupPoll &m_poll;
    const core::LanguageTexts *m_texts;
    GroupPicture *m_picture;
    GroupTraceView *m_trace;
    QLabel *m_status;
    QPushButton *m_save;
    comlink::RefreshThrottle m_repaint;
};

}  // namespace groupview
