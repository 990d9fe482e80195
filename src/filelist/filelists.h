#pragma once
#include "filelist/readdetails.h"
#include "filelist/shellicons.h"
#include "platform/system/fileops.h"
#include "platform/widgets/listview.h"

#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// The fixed folders whose content a read hides behind a notice.
struct SystemFolders {
    QString system;
    QString windows;
    QString programFiles;
    QString root;
    // The other folders of the system that are protected with everything below them.
    QStringList others;
};

class ThumbnailsAhead;

// What the last read of the working directory found of each entry of the
// Directory mode's lists, by its place in lstFiles[0] and lstDirs[0]. A run
// acts on an entry as it was listed, which its listed text cannot tell: a
// name that is not UTF-8 lists as the valid name with U+FFFD in its place,
// and a folder can be another one by the time the run comes to it.
struct ListedEntries {
    // Each folder the read listed, as the directory it was (device and inode).
    std::vector<platform::FileId> folders;
    // The folder each entry was listed in, as its place in `folders`.
    std::vector<qint32> fileFolder, dirFolder;
    // The entries whose path on disk is not valid UTF-8, with its bytes.
    QHash<qsizetype, QByteArray> undecodableFiles, undecodableDirs;
};

// Program-wide values of the file lists: the path lists of both file modes
// (index 0 Directory, 1 Free Select), the selection state and the icon lists.
struct FileListState {
    QStringList lstFiles[2];
    QStringList lstDirs[2];
    qint16 selectedCount = 0;
    qint16 onlySelectedActive = 0;
    qint16 selectionCountPending = 0;
    qint16 listOrderChanged = 0;
    qint16 thumbnailsShownDir = 0;
    qint16 thumbnailsShownFreeSel = 0;
    qint16 makeThumbnailsNow = 0;
    qint16 sysIconLargeIndex = 0;
    // The pictures a thumbnail run has asked to be decoded ahead, while it runs.
    ThumbnailsAhead* thumbnailsAhead = nullptr;
    QString listedDirectory;
    // Why the last read of the working directory listed nothing: the limit, a
    // read error, a folder that is gone, Escape or the system-folder notice.
    // Empty after a read that listed its folder (or had no folder to read).
    QString readFailure;
    QString previousPath;
    SystemFolders systemFolders;
    platform::ImageList imagelistSysIcons;
    platform::ImageList imagelistSysIconsLarge;
    platform::ImageList imagelistSysIconsFreeSelect;
    platform::ImageList imagelistSysIconsFreeSelectLarge;
    // The pictures the icon lists share (one folder picture for every directory).
    ShellIcons shellIcons;
    // The directory list's stored sort order (0 ascending, 1 descending); a
    // rebuild leaves 1, so the first click on a column header sorts ascending.
    qint16 dirSortOrder = 1;
    // The folder each entry of the Free Select collection was found in when it
    // was added (its device and inode), by the folder's path as its entries
    // name it ("/a/b/"): a run acts on the entry only in that very folder. One
    // folder per path; a folder renamed since keeps its record under its new
    // path.
    QHash<QString, platform::FileId> freeSelectFolders;
    // The last read's record of each entry by its place in the Directory
    // mode's lists. An entry whose path on disk is not valid UTF-8 (the name
    // itself or a directory above it) is shown, its row carrying its bytes,
    // but never renamed.
    ListedEntries listed;
    // The last directory read's details of the Directory mode's lists; the
    // row build that follows the read takes them and drops them.
    std::shared_ptr<const ReadDetails> readDetails;
    // Such names already written to the error log: each gets one line from
    // the end of one run of "Rename!" to the end of the next (that run's own
    // reads included), however often it is read meanwhile.
    QSet<QString> undecodableReported;
};

// The folder the entry at `place` of lstFiles[0] (lstDirs[0] with `isDir`)
// was listed in; nothing where the read recorded none.
inline std::optional<platform::FileId> listedFolderAt(const ListedEntries& l, bool isDir, qsizetype place)
{
    const std::vector<qint32>& in = isDir ? l.dirFolder : l.fileFolder;
    if (place < 0 || size_t(place) >= in.size() || in[size_t(place)] < 0 ||
        size_t(in[size_t(place)]) >= l.folders.size())
        return std::nullopt;
    return l.folders[size_t(in[size_t(place)])];
}

// The bytes on disk of the entry at `place` whose path is not valid UTF-8;
// nullptr for an entry whose listed text is its path.
inline const QByteArray* undecodableAt(const ListedEntries& l, bool isDir, qsizetype place)
{
    const QHash<qsizetype, QByteArray>& bytes = isDir ? l.undecodableDirs : l.undecodableFiles;
    if (bytes.isEmpty())
        return nullptr;
    const auto it = bytes.constFind(place);
    return it == bytes.constEnd() ? nullptr : &it.value();
}

// The folder the Free Select collection's entries in `dir` (ending in "/")
// were found in; nothing where none was recorded.
inline std::optional<platform::FileId> foundFolderOf(const FileListState& s, const QString& dir)
{
    const auto it = s.freeSelectFolders.constFind(dir);
    if (it == s.freeSelectFolders.constEnd())
        return std::nullopt;
    return *it;
}

// The folder the Directory mode's entry `path` (a directory with `isDir`) was
// listed in; nothing where it is not listed or the read recorded none. An
// entry that is not UTF-8 on disk is not the one: its text names the path of
// a valid neighbour.
std::optional<platform::FileId> listedFolderOf(const FileListState& s, bool isDir, const QString& path);
// The places of lstFiles[0] (lstDirs[0] with `isDir`) by path, for many such
// look-ups; the entries that are not UTF-8 on disk are left out.
QHash<QString, qsizetype> listedPlaces(const FileListState& s, bool isDir);

// The identity of the folder `dir` (ending in "/") reached as a read reaches
// the working folder (see platform::openFolderWithCare): as root through no
// link another user may change on the way, the folder's own name included.
// For a folder no listing recorded, the one a command may then act in.
// Nothing where it cannot be reached; platform::Failure, naming the link,
// where such a link is on the way.
std::optional<platform::FileId> reachedFolder(const QString& dir);

// Keeps the records of freeSelectFolders that a folder of the collection's
// entries still needs.
void keepFoundFoldersInUse(FileListState& s);

// Each record of freeSelectFolders moves to the path `movedTo` gives for its
// folder (the same path: it stays), as renames of folders move their entries.
// A record that stays where another would move keeps its place: its entries
// were found in that one.
void moveFoundFolders(FileListState& s, const std::function<QString(const QString& folder)>& movedTo);
// The same for a rename of the folder `from` (a full path without its last
// "/") to `to`: its record and those of the folders below it move.
void moveFoundFolders(FileListState& s, const QString& from, const QString& to);
