#pragma once

#include "CapturePacket.h"
#include "CaptureWriter.h"
#include "core/Timer.h"

#include <QObject>
#include <QString>

#include <memory>

namespace record {

// Writes every telegram of a session and how it ended into a capture file,
// as it goes: what is buffered reaches the disk at least once a second. The
// file rotates at a size; a write that fails ends the recording, never the
// session.
class SessionRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int FlushMs = 1000;
    static constexpr qint64 DefaultMaxBytes = 50LL * 1024 * 1024;

    explicit SessionRecorder(core::TimerFactory &timers);
    ~SessionRecorder() override;

    // Starts a recording into path (a running one ends first); false, with
    // stopped() telling why, when the file cannot be written.
    bool start(const QString &path);
    void stop();
    bool isRecording() const { return m_writer.isOpen(); }
    // The file written now (the latest after a rotation), and the bytes
    // written since start() across all files.
    QString fileName() const { return m_fileName; }
    qint64 size() const { return m_doneBytes + m_writer.size(); }

    // A file that would grow past this goes on in the next one.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    // The route telegrams take from now on.
    void setRoute(Route route) { m_route = route; }
    Route route() const { return m_route; }
    // What the session record says. The installation code, once known (set
    // here, or read from an answer to F2 55 12 that passes), is written as a
    // session record of its own.
    void setProgramVersion(const QString &version) { m_info.programVersion = version; }
    void setIniRoute(const QString &route) { m_info.route = route; }
    void setInstallationCode(const QString &code);

    // A request went on the line.
    void noteRequest(const QByteArray &telegram);
    // Its answer came back.
    void noteAnswer(const QByteArray &answer);
    // A request ended without answer.
    void noteEnded(const QByteArray &telegram, Outcome outcome);

signals:
    void started(const QString &path);
    // A rotation went on in another file.
    void fileChanged(const QString &path);
    void sizeChanged(qint64 bytes);
    // The recording ended; reason is empty when it was asked to.
    void stopped(const QString &reason);

private:
    void write(const Packet &packet);
    bool openFile(const QString &path);
    void rotate();
    void fail();
    void flushTick();
    QString rotatedName() const;

    core::TimerFactory &m_timers;
    CaptureWriter m_writer;
    std::unique_ptr<core::Timer> m_flushTimer;
    SessionInfo m_info;
    Route m_route = Route::Unknown;
    QString m_firstName;
    QString m_fileName;
    int m_fileNumber = 1;
    qint64 m_maxBytes = DefaultMaxBytes;
    qint64 m_doneBytes = 0;
    quint8 m_lastMember = NoMember;
    QByteArray m_lastRequest;
    bool m_dirty = false;
};

}  // namespace record
