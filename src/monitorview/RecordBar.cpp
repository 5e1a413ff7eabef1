#include "RecordBar.h"

#include "core/LanguageEntries.h"
#include "record/SessionRecorder.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace monitorview {

namespace {
const QString Section = QStringLiteral("record");
}  // namespace

RecordBar::RecordBar(const core::LanguageTexts *texts, QWidget *parent)
    : QWidget(parent), m_texts(texts), m_button(new QPushButton), m_file(new QLabel), m_size(new QLabel)
{
    m_button->setText(text(1, "Aufzeichnen"));
    m_button->setCheckable(true);
    m_button->setToolTip(text(2, "Jedes Telegramm der Sitzung in eine Datei schreiben"));
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the docked window: it is cut in the middle.
    m_file->setMinimumWidth(40);
    m_file->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_size->setMinimumWidth(m_size->fontMetrics().horizontalAdvance(QStringLiteral("999.9 MB")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    row->addWidget(m_file, 1);
    row->addWidget(m_size);
    showStopped(QString());
    connect(m_button, &QPushButton::clicked, this, &RecordBar::recordClicked);
}

QString RecordBar::text(int number, const char *builtIn) const
{
    return core::languageText(m_texts, Section, number, QString::fromUtf8(builtIn));
}

void RecordBar::showRecording(const QString &path)
{
    m_button->setChecked(true);
    m_file->setText(QFileInfo(path).fileName());
    m_file->setToolTip(path);
    m_file->setStyleSheet(QString());
}

void RecordBar::showSize(qint64 bytes)
{
    // Called for every telegram: the text is made and set only when its step changes.
    const qint64 step = bytes < 1024 ? bytes : bytes < 1024 * 1024 ? bytes / 1024 : bytes / (1024 * 1024 / 10);
    if (step == m_shownStep && !m_size->text().isEmpty()) return;
    m_shownStep = step;
    m_size->setText(sizeText(bytes));
}

void RecordBar::showStopped(const QString &reason)
{
    m_button->setChecked(false);
    m_size->clear();
    if (reason.isEmpty()) {
        m_file->setText(text(3, "keine Aufzeichnung"));
        m_file->setToolTip(QString());
        m_file->setStyleSheet(QString());
        return;
    }
    m_file->setText(text(4, "Aufzeichnung abgebrochen:") + QLatin1Char(' ') + reason);
    m_file->setToolTip(reason);
    m_file->setStyleSheet(QStringLiteral("color: #b00000"));
}

// Steps of a whole kB, then a tenth of a MB: a monitor session grows by under
// a kB a second, so the label (and the page's layout) changes seldom.
QString RecordBar::sizeText(qint64 bytes)
{
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024) return QStringLiteral("%1 kB").arg(bytes / 1024);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

void bindRecordBar(RecordBar &bar, record::SessionRecorder &recorder, std::function<QString()> nextFile)
{
    QObject::connect(&bar, &RecordBar::recordClicked, &recorder, [&bar, &recorder, nextFile = std::move(nextFile)](bool on) {
        if (!on) return recorder.stop();
        // A failed start has said why through stopped(); the button is up again.
        if (!recorder.start(nextFile())) bar.button()->setChecked(false);
    });
    QObject::connect(&recorder, &record::SessionRecorder::started, &bar, &RecordBar::showRecording);
    QObject::connect(&recorder, &record::SessionRecorder::fileChanged, &bar, &RecordBar::showRecording);
    QObject::connect(&recorder, &record::SessionRecorder::sizeChanged, &bar, &RecordBar::showSize);
    QObject::connect(&recorder, &record::SessionRecorder::stopped, &bar, &RecordBar::showStopped);
    if (recorder.isRecording()) {
        bar.showRecording(recorder.fileName());
        bar.showSize(recorder.size());
    }
}

}  // namespace monitorview
