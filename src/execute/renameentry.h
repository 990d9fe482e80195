#pragma once
#include "engine/forbidden.h"
#include "execute/executehost.h"

#include <optional>
#include <QString>

// How a new name reaches the disk.
enum class NameForm {
    Tagged,  // a computed name: "<\>" creates sub-directories, forbidden characters are mapped
    Verbatim // a stored name put back as it is (Undo): no tag, no map
};

// Renames dir + oldName to dir + newName without ever replacing an existing
// entry, with everything one rename implies during a run: the log-window and
// "log.txt" lines, the counter and its label, the undo record, the snapshots,
// the Free Select rebuild list and the icon keys. A failure becomes a warning
// line and is counted. `newName` receives the final name once a rename is
// attempted. True only when the entry was renamed on disk.
bool renameFile(ExecuteHost& h, const QString& oldName, QString& newName, const QString& dir,
                NameForm form = NameForm::Tagged);
bool renameDir(ExecuteHost& h, const QString& oldName, QString& newName, const QString& dir,
               NameForm form = NameForm::Tagged);

// An entry whose bytes on disk (`native`, its whole path) cannot be written
// back from its listed text is never renamed. Where the rule's name for its
// listed text (`newName`) leaves it as it is, nothing more is said, as of any
// unchanged name; where the name would change, or the rule cannot tell
// without reading the file (std::nullopt), one counted warning names it, its
// undecodable bytes written as "\xHH".
void skipUndecodable(ExecuteHost& h, bool isDir, const QString& oldName, const std::optional<QString>& newName,
                     const QString& dir, const QByteArray& native);

// The counted warning for such an entry: `head`, then its name as its bytes
// on disk and why it is left alone.
void warnUndecodable(ExecuteHost& h, const QString& head, const QString& dir, const QString& oldName,
                     const QByteArray& native);

// Where the folder `dir` is no longer the directory `id` the listing read
// there, the entry `name` listed in it is left alone with a counted warning
// naming the folder, and true is returned: nothing of the folder is read or
// changed. Otherwise the folder is held for the entry's rename.
bool skipReplacedFolder(ExecuteHost& h, bool isDir, const QString& name, const QString& dir,
                        const std::optional<platform::FileId>& id);

// The reason a warning gives for an entry of a folder the run refused as no
// longer the one listed (BaseDirectory::replaced), naming it; empty for any other.
QString replacedFolderReason(const ExecuteHost& h, const QString& dir);
// The counted warning for an entry left alone there: `head`, its name and the reason.
void warnReplacedFolder(ExecuteHost& h, const QString& head, const QString& dir, const QString& name);

// The counted warning for the entry `name` of `dir` whose file a rule did not
// read for its new name, and `why` ("is a symbolic link owned by user 1000
// ...; a run as root does not follow it").
void warnUnreadContent(ExecuteHost& h, bool isDir, const QString& dir, const QString& name, const QString& why);

// Free Select upkeep outside Undo: a path the collection holds after the run.
void addRebuildFile(ExecuteHost& h, const QString& path);
void addRebuildDir(ExecuteHost& h, const QString& path);
