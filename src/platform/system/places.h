#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// The folder that holds what lives "beside the program" and may be written:
// the configuration text files, errors.txt and log.txt. $VEXORREN_HOME when set,
// else $XDG_DATA_HOME/vexorren (default ~/.local/share/vexorren). Created on demand.
QString programFolder();
// The XDG base directory given by `variable` (XDG_DATA_HOME, XDG_CONFIG_HOME ...),
// or `fallback` below the home folder when it is unset, empty or relative: the
// base-directory rules make a relative one invalid.
QString xdgHome(const char* variable, const QString& fallback);
// Where $HOME is unset, empty or not absolute, sets it to the effective
// user's home folder from the user database, so that the settings, the logs
// and the file-manager files (and what Qt and the programs started from here
// look for below the home folder) are never looked for below "/": that folder
// is taken where it is absolute, not the root of the file system, and is a
// folder. Called first thing, before Qt reads $HOME. Empty, or why there is no
// home folder ("HOME is not set, and ..."), when nothing fits; $HOME is then
// as it was and the program must not start.
QString takeHomeFromUserDatabase();
// Removes relative XDG base directories from the environment, so Qt's own
// lookups (the settings store among them) fall back to the home folder as well.
// Called first thing, before Qt reads them.
void ignoreRelativeXdgPlaces();
// Where an absolute path leads, with its links resolved a name at a time,
// where no user but the effective one and root may change what it names, so
// that it may be opened or used by the resolved path after this look:
// every folder on the way is one of theirs that nobody else may write, or
// one with the sticky bit (onlyUserOrRootMayChange), every link followed is
// theirs, and at the end is a folder of that kind or (SteadyEnd::File) a
// regular file of theirs that nobody else may write. With `everyoneMayRead`
// every user could also read it: each folder on the way searchable by
// others, the file readable by them. For a run as root, whose
// $XDG_CONFIG_DIRS or $TMPDIR another user may have set.
enum class SteadyEnd { File, Folder };
struct SteadyPath {
    QByteArray resolved;   // the path without links; empty where it does not pass
    int error = 0;         // why not: EACCES for a level that does not pass
    QByteArray changeable; // that level, for EACCES
};
SteadyPath pathOnlyUserOrRootMayChange(const QByteArray& nativePath, SteadyEnd end, bool everyoneMayRead);
// programFolder() + "/" + name.
QString programFile(const QString& name);
// A file shipped with the program (the help page): share/vexorren/ beside the
// executable's bin/ folder, in the build tree and when installed. Empty when missing.
QString shippedFile(const QString& name);
// Where that file belongs, whether it is there or not (for a message naming it).
QString shippedFilePlace(const QString& name);

} // namespace platform
