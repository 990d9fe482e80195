/*
 * Answers questions about the folders the file lists' entries were found in. Two of them come from
 * the Directory mode's last read: which folder an entry was listed in, and the places of the
 * entries by path. It can also open a folder afresh to learn which folder a path names now, and it
 * keeps the Free Select collection's per-folder records matching its entries and any folder
 * renames. Path look-ups skip entries whose bytes on disk are not UTF-8, since their text names a
 * valid neighbour.
 */
#include "filelist/filelists.h"
#include "platform/system/failure.h"
#include "platform/system/ownfiles.h"

#include <cerrno>
#include <iterator>
#include <QFile>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

QString folderOf(const QString& path)
{
    // Keeps everything up to and including the last "/": "/a/b/c.txt" gives "/a/b/"; with no "/"
    // lastIndexOf gives -1, so the result is empty.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

std::optional<platform::FileId> listedFolderOf(const FileListState& s, bool isDir, const QString& path)
{
    // A linear scan where the first decodable match wins; listedPlaces builds a hash once for
    // callers with many look-ups.
    const QStringList& paths = isDir ? s.lstDirs[0] : s.lstFiles[0];
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (paths[i] == path && !undecodableAt(s.listed, isDir, i))
            return listedFolderAt(s.listed, isDir, i);
    return std::nullopt;
}

QHash<QString, qsizetype> listedPlaces(const FileListState& s, bool isDir)
{
    const QStringList& paths = isDir ? s.lstDirs[0] : s.lstFiles[0];
    QHash<QString, qsizetype> places;
    places.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (!undecodableAt(s.listed, isDir, i))
            places.insert(paths[i], i);
    return places;
}

std::optional<platform::FileId> reachedFolder(const QString& dir)
{
    const int fd = platform::openFolderWithCare(QFile::encodeName(dir));
    if (fd < 0) {
        // errno is copied at once, before another call can change it.
        const int err = errno;
        // Only an error tied to a link on the way becomes a thrown failure; any other error just
        // means the folder cannot be reached.
        if (!platform::refusedLinkText(err).isEmpty())
            throw platform::ownFileFailure(err);
        return std::nullopt;
    }
    const std::optional<platform::FileId> id = platform::fileIdOf(fd);
    ::close(fd);
    return id;
}

void keepFoundFoldersInUse(FileListState& s)
{
    QHash<QString, platform::FileId>& records = s.freeSelectFolders;
    if (records.isEmpty())
        return;
    QSet<QString> inUse;
    // Only the Free Select lists (index 1) decide which folders are still in use.
    for (const QStringList* list : {&s.lstFiles[1], &s.lstDirs[1]})
        for (const QString& path : *list)
            inUse.insert(folderOf(path));
    for (auto it = records.begin(); it != records.end();)
        it = inUse.contains(it.key()) ? std::next(it) : records.erase(it);
}

void moveFoundFolders(FileListState& s, const std::function<QString(const QString& folder)>& movedTo)
{
    QHash<QString, platform::FileId>& records = s.freeSelectFolders;
    std::vector<std::pair<QString, platform::FileId>> moved;
    for (auto it = records.begin(); it != records.end();) {
        QString to = movedTo(it.key());
        if (to == it.key()) {
            ++it;
            continue;
        }
        moved.emplace_back(std::move(to), it.value());
        it = records.erase(it);
    }
    // Moved records are inserted only after the whole pass, so a record cannot be moved twice in
    // one pass. A record that stayed keeps its path: if "/x/" stays and "/a/" would move to "/x/",
    // "/x/" keeps its own identity.
    for (auto& [path, id] : moved)
        if (!records.contains(path))
            records.insert(path, id);
}

void moveFoundFolders(FileListState& s, const QString& from, const QString& to)
{
    // The trailing "/" keeps the sibling "/a/bc/" out of a rename of "/a/b". With `from` "/a/b"
    // and `to` "/a/z", "/a/b/" becomes "/a/z/" and "/a/b/c/" becomes "/a/z/c/".
    const QString below = from + QLatin1Char('/');
    moveFoundFolders(
        s, [&](const QString& folder) { return folder.startsWith(below) ? to + folder.mid(from.size()) : folder; });
}
