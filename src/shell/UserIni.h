#pragma once

#include "core/IniFile.h"

#include <QString>
#include <QStringList>

namespace shell {

// Where a user's own files go: logs under the state folder, the phone book,
// saved parameter sets and the user's own data files under the data folder.
struct UserPlaces {
    QString stateDir;  // $XDG_STATE_HOME/haltron, else ~/.local/state/haltron
    QString dataDir;   // $XDG_DATA_HOME/haltron, else ~/.local/share/haltron
};
UserPlaces userPlaces(const QString &homeDir);

// The keys that send a user's logs and saved files to the user's folders,
// over the delivered INI: [files] base (the delivered folder, so $(BASE) still
// names the delivered data), DataDir, FilesDir, ExpFilesDir, DebugDir and both
// log files. They are never written into the user's INI, so a later delivery
// that moves its folders reaches every user.
core::IniFile userPlaceKeys(const QString &deliveredIni, const UserPlaces &places);

// Every key of `over` written into `onto` (later files win).
void overlay(core::IniFile &onto, const core::IniFile &over);

// What a user's start reads: the delivered INI, the place keys, and the user's
// own INI over them.
core::IniFile layeredIni(const QString &deliveredIni, const UserPlaces &places, const QString &userIni);

// What the one-time reduction of an earlier full copy did.
struct Migration {
    bool reduced = false;      // the user's INI was a full copy and now holds only the user's changes
    QString backup;            // the full copy, kept beside the user's INI
    QStringList movedAside;    // copied data files the user never changed, renamed beside themselves
};

// Earlier programs copied the whole delivered INI into userIni at the first
// start, and the fault file and default parameter set into the user's folders.
// Such a copy (it carries [Version Info Keys] FileVersion) is reduced, once, to
// the keys that differ from what that version's first start wrote (the
// delivered INI of that version, from <delivered folder>/earlier/<version>/,
// else the present one, with the user's places); the full copy is kept as
// <userIni>.<version>.bak. Copied data files equal to that version's delivered
// ones get the same ending, so the delivered ones are read from then on.
Migration reduceEarlierCopy(const QString &deliveredIni, const QString &userIni, const UserPlaces &places);

// A user's start from the delivered INI: the user's folders, the phone book
// copied once (the user edits it), an earlier full copy reduced, and a user INI
// with only a header when there is none. The delivered INI is left untouched.
// False, with why, when a folder or the INI cannot be written.
bool prepareUserFiles(const QString &deliveredIni, const QString &userIni, const UserPlaces &places, QString *why = nullptr);

// The user's own copy of a delivered file: <user data folder>/<subfolder>/<name>
// when the user put one there, else the delivered path. Absolute names are the
// user's choice already and stay as they are.
QString userOrDelivered(const QString &userDataDir, const QString &subfolder, const QString &name, const QString &delivered);

}  // namespace shell
