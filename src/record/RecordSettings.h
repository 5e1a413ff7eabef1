#pragma once

#include <QDateTime>
#include <QString>

namespace core {
class IniFile;
}

namespace record {

class SessionRecorder;

// Section [record] of the INI: dir= records every session into a dated file
// there; maxsize= is the size in MB at which a recording goes on in the next file.
struct RecordSettings {
    QString dir;
    qint64 maxBytes = 50LL * 1024 * 1024;
};

RecordSettings readRecordSettings(const core::IniFile &ini);

// dir/haltron-yyyyMMdd-HHmmss.pcap
QString datedFileName(const QString &dir, const QDateTime &when);

// The file a session records into from its start: the batch switch's file
// first, else a dated file in the INI's folder, else none (empty).
QString sessionFile(const QString &switchFile, const RecordSettings &settings, const QDateTime &when);

// Where a recording started by hand goes: the INI's folder, else the user's
// data folder (~/.local/share/haltron/recordings). Made when missing.
QString handRecordingFile(const RecordSettings &settings, const QDateTime &when);

// What the session record names as the route: the INI's start method and device.
QString iniRoute(const core::IniFile &ini);

// Gives the recorder the INI's size and route and the program's version, and
// starts the session's recording when sessionFile names one; false otherwise
// or when the file could not be opened (the recorder said why).
bool startSessionRecording(SessionRecorder &recorder, const core::IniFile &ini, const QString &switchFile,
                           const QString &programVersion, const QDateTime &when);

}  // namespace record
