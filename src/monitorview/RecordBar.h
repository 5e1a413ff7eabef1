#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace core {
class LanguageTexts;
}
namespace record {
class SessionRecorder;
}

namespace monitorview {

// The monitor's record switch: a checkable button, the file written and how
// much it holds, or why the last recording ended.
class RecordBar : public QWidget {
    Q_OBJECT
public:
    explicit RecordBar(const core::LanguageTexts *texts, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    QLabel *fileLabel() const { return m_file; }
    QLabel *sizeLabel() const { return m_size; }

    void showRecording(const QString &path);
    void showSize(qint64 bytes);
    // reason is empty when the recording was ended on purpose.
    void showStopped(const QString &reason);

    // "12 B", "34 kB", "12.0 MB"
    static QString sizeText(qint64 bytes);

signals:
    void recordClicked(bool on);

private:
    QString text(int number, const char *builtIn) const;

    const core::LanguageTexts *m_texts;
    QPushButton *m_button;
    QLabel *m_file;
    QLabel *m_size;
    qint64 m_shownStep = -1;
};

// The bar starts and stops the recorder and shows what it does. nextFile
// names the file a click records into.
void bindRecordBar(RecordBar &bar, record::SessionRecorder &recorder, std::function<QString()> nextFile);

}  // namespace monitorview
