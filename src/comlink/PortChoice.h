#pragma once

#include "comlink/TelnetCodec.h"
#include "core/FileWrite.h"

#include <QList>
#include <QString>

#include <functional>

class QSerialPortInfo;

namespace core { class IniFile; }

namespace comlink {

// What the picker can tell about a device path without opening it: a line we
// or another program hold must not be disturbed by a trial open.
// A network address is not probed at all: it is well formed or not.
enum class PortState { Ready, Missing, Busy, NoAccess, LockFolder, Network, BadAddress };

struct PortEntry {
    QString path;          // system location, e.g. /dev/ttyUSB0
    QString description;
    QString manufacturer;
    QString serialNumber;
    PortState state = PortState::Ready;
    bool listed = true;    // false: typed or remembered, not found by enumeration
};

// The state of a path: missing when it does not exist, busy when a lock file
// names a live process (in lockDir, or where the serial port library keeps its
// locks when empty), no access when we may not read and write it, lock folder
// when no folder for the lock file can be written.
PortState portState(const QString &path, const QString &lockDir = {});

// Why a device cannot be opened, with what the user needs to mend it: the lock
// file and its owner when busy, the device's group when access is denied, the
// lock folder when no lock can be written there.
struct PortDiagnosis {
    PortState state = PortState::Ready;
    QString lockFile = {};   // busy: the lock naming a live process
    qint64 lockPid = 0;      // busy: that process
    QString group = {};      // no access: the group owning the device node
    QString lockDir = {};    // lock folder: the folder that cannot be written
};
PortDiagnosis diagnosePort(const QString &path, const QString &lockDir = {});

// The texts of the problems, German; section "portpicker" of the language
// file may replace them. %1 is the device throughout.
struct PortProblemTexts {
    QString missing = QStringLiteral("%1: Gerät fehlt: Kabel und Gerätenamen prüfen");
    QString busy = QStringLiteral("%1: belegt von Prozess %2 (Sperrdatei %3)");
    QString busyUnknown = QStringLiteral("%1: belegt von einem anderen Programm");
    // %2 the group, %3 the user
    QString noPermission =
        QStringLiteral("%1: keine Berechtigung: Benutzer in die Gruppe %2 aufnehmen: sudo usermod -aG %2 %3 (danach neu anmelden)");
    // %2 the folder
    QString lockFolder = QStringLiteral("%1: Sperrordner %2 nicht beschreibbar: Schreibrecht geben: sudo chmod 1777 %2");
    // A network line's failures (%1 the address).
    QString badAddress = QStringLiteral("%1: keine gültige Netzadresse: tcp://Rechner:Port oder rfc2217://Rechner:Port");
    QString refused = QStringLiteral("%1: Verbindung abgewiesen: läuft der Geräteserver, stimmt der Port?");
    QString unknownHost = QStringLiteral("%1: Rechner unbekannt: Namen prüfen");
    // %2 the seconds waited
    QString connectTimeout = QStringLiteral("%1: keine Antwort nach %2 s: Adresse und Netz prüfen");
    QString closedByPeer = QStringLiteral("%1: Verbindung vom Geräteserver beendet");
    // %2 the system's words
    QString peerSilent = QStringLiteral("%1: Gegenstelle antwortet nicht mehr (%2)");
    // The network lines' module could not be loaded; %2 the loader's words.
    QString networkMissing = QStringLiteral("%1: Netzleitungen nicht verfügbar (%2): Programm neu installieren");

    // Entries 20 to 24, 26 to 31 and 35 of section "portpicker"; text(section, ident) gives an
    // entry, empty or its own ident when missing.
    static PortProblemTexts fromLanguage(const std::function<QString(const QString &section, const QString &ident)> &text);
};

// One line for the port window and the log: "<device>: <reason>: <fix>".
QString portProblemText(const QString &path, const PortDiagnosis &d, const QString &user = {},
                        const PortProblemTexts &texts = {});

// The devices enumeration found, in order, and then the chosen path when it
// was not among them (a pseudo-terminal, a link, an unplugged adapter): it is
// shown with its state, never hidden.
// The network addresses used last follow, newest first.
QList<PortEntry> portEntries(const QList<QSerialPortInfo> &found, const QString &chosen,
                             const QString &lockDir = {}, const QStringList &recentAddresses = {});
QList<PortEntry> availablePortEntries(const QString &chosen);

// The open line as the status bar names it: the device path, the adapter's
// name where there is one, then the port text's settings
// ("/dev/ttyUSB0 (FT232R USB UART) 19200 8N1"). A text that names no COM port
// ("CLOSED") stays as it is.
QString devicePortText(const QString &portText, const QString &device, const QString &adapterName);
// The adapter's name as enumeration describes the device, also through a
// link to it; empty for a pseudo-terminal or a network address.
QString adapterName(const QString &device);

// The user's own settings file: $XDG_CONFIG_HOME/haltron/haltron-user.ini
// (~/.config when unset). The program's INI is never written.
QString userSettingsFile();
QString readUserPort(const QString &settingsFile = userSettingsFile());
core::WriteOutcome writeUserPort(const QString &path, const QString &settingsFile = userSettingsFile());
// The network addresses chosen last, newest first, at most RecentAddresses.
constexpr int RecentAddresses = 8;
QStringList readRecentAddresses(const QString &settingsFile = userSettingsFile());
core::WriteOutcome rememberAddress(const QString &address, const QString &settingsFile = userSettingsFile());

// The device to open at start: the user's choice, else [comport] device of the
// INI (empty: COM port n of [comport] port).
QString startDevice(const core::IniFile &ini, const QString &settingsFile = userSettingsFile());
// What an RFC 2217 device server is asked to set: [comport] baud, databits,
// parity (N, O, E, M, S), stopbits and handshake (rtscts or none); 19200 8N1
// with RTS/CTS where a key is missing or out of range.
RemotePortSettings remotePortSettings(const core::IniFile &ini);

}  // namespace comlink
