#pragma once

#include <QString>

namespace shell {

// Where a user's own files go: logs under the state folder, the phone book,
// fault file and saved parameter sets under the data folder.
struct UserPlaces {
    QString stateDir;  // $XDG_STATE_HOME/haltron, else ~/.local/state/haltron
    QString dataDir;   // $XDG_DATA_HOME/haltron, else ~/.local/share/haltron
};
UserPlaces userPlaces(const QString &homeDir);

// The first start of a user without an INI of their own: userIni is written
// from the delivered one, whose folder stays the base for what is only read
// (descriptions, texts, help), while logs and the files the user changes go
// to places. The delivered phone book, fault file and default parameter set
// are copied there unless the user has them already. The delivered INI is
// left untouched. False, with why, when a folder or the INI cannot be written.
bool makeUserIni(const QString &deliveredIni, const QString &userIni, const UserPlaces &places, QString *why = nullptr);

}  // namespace shell
