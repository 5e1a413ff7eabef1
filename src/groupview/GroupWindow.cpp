#include "GroupWindow.h"

#include "GroupPicture.h"
#include "GroupTraceView.h"
#include "core/LanguageEntries.h"
#include "group/GroupPoll.h"

#include <QFileDialog>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace groupview {

namespace {
constexpr int RepaintGatherMs = 250;  // half the states' interval: no answer waits longer to be seen
}  // namespace

GroupWindow::GroupWindow(group::GroupPoll &poll, core::TimerFactory &timers, const core::LanguageTexts *texts, QWidget *parent)
    : QWidget(parent, Qt::Window), m_poll(poll), m_texts(texts),
      m_repaint(*this, timers, [this] { m_picture->update(); m_trace->update(); }, RepaintGatherMs)
{
    setWindowTitle(text(1, "Gruppe"));
    m_picture = new GroupPicture(poll, texts);
    m_trace = new GroupTraceView(poll);
    m_status = new QLabel;
    m_save = new QPushButton(text(3, "Verlauf speichern ..."));
    auto *traceTitle = new QLabel(text(4, "Etagen der letzten 10 Minuten"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 4);
    layout->addWidget(traceTitle);
    layout->addWidget(m_trace, 1);
    layout->addLayout(bottom);
    resize(640, 620);

    connect(m_save, &QPushButton::clicked, this, &GroupWindow::saveClicked);
    // The lifts answer in turn, a dozen times a second in all: painting the
    // whole picture for each answer would cost more than the polling itself.
    const auto repaintSoon = [this] { m_repaint.schedule(); };
    connect(&poll, &group::GroupPoll::stateChanged, this, repaintSoon);
    connect(&poll, &group::GroupPoll::callsChanged, this, repaintSoon);
    connect(&poll, &group::GroupPoll::answeringChanged, this, repaintSoon);
    const auto columnsChanged = [this] {
        m_picture->updateGeometry();
        m_picture->update();
        showStatus();
    };
    connect(&poll, &group::GroupPoll::membersRead, this, columnsChanged);
    connect(&poll, &group::GroupPoll::memberFound, this, columnsChanged);
}

QString GroupWindow::text(int number, const char *builtIn) const
{
    return core::languageText(m_texts, QStringLiteral("group"), number, QString::fromUtf8(builtIn));
}

void GroupWindow::showStatus()
{
    m_status->setText(m_poll.members().empty() ? text(8, "keine Antwort") : text(9, "%1 Aufzüge").arg(m_poll.members().size()));
}

void GroupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    m_status->setText(text(7, "lese Konfiguration ..."));
    emit opened();
}

void GroupWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    emit closed();
}

bool GroupWindow::saveTrace(const QString &fileName) const
{
    return m_trace->picture().save(fileName, "PNG");
}

void GroupWindow::saveClicked()
{
    const QString fileName = chooseSaveFile ? chooseSaveFile()
                                            : QFileDialog::getSaveFileName(this, m_save->text(), QString(), text(10, "PNG-Bild (*.png)"));
    if (fileName.isEmpty()) return;
    if (!saveTrace(fileName)) m_status->setText(text(11, "nicht gespeichert: %1").arg(fileName));
}

}  // namespace groupview
