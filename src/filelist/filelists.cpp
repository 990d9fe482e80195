#include "filelist/filelists.h"

#include <iterator>
#include <utility>
#include <vector>

namespace {

QString folderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void keepFoundFoldersInUse(FileListState& s)
{
    QHash<QString, platform::FileId>& records = s.freeSelectFolders;
    if (records.isEmpty())
        return;
    QSet<QString> inUse;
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
    for (auto& [path, id] : moved)
        if (!records.contains(path))
            records.insert(path, id);
}

void moveFoundFolders(FileListState& s, const QString& from, const QString& to)
{
    const QString below = from + QLatin1Char('/');
    moveFoundFolders(
        s, [&](const QString& folder) { return folder.startsWith(below) ? to + folder.mid(from.size()) : folder; });
}
