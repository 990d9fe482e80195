#pragma once
#include "engine/logs.h"
#include "filelist/filelists.h"
#include "filelist/host.h"
#include "platform/system/failure.h"
#include "platform/widgets/listview.h"

#include <functional>
#include <optional>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

struct ExecuteHost;

// What adding an entry to the Free Select collection touches.
struct FreeSelectTarget {
    platform::ListView* lwDragDrop = nullptr;
    FileListState* files = nullptr;
    const FileListOptions* listOptions = nullptr; // showAllColumns
    bool thumbnails = false;                      // chkThumbnailsFreeSelect ticked: the first entry opens the icon view
    Logs* logs = nullptr;
    // Small icon index of the entry (its large one is left in files->sysIconLargeIndex);
    // the list's default icons when empty.
    std::function<qint16(const QString& path, bool isDir)> getSysIconFreeSel;
};
FreeSelectTarget freeSelectTarget(const ExecuteHost& h);

// Adds many paths in one go: the duplicate test uses an index of the listed
// entries, and the new rows reach the list at once in finish().
class FreeSelectAdder {
public:
    explicit FreeSelectAdder(FreeSelectTarget target);
    ~FreeSelectAdder();
    FreeSelectAdder(const FreeSelectAdder&) = delete;
    FreeSelectAdder& operator=(const FreeSelectAdder&) = delete;

    // dragDropAdd for one path: `fullPath` gets its doubled "/" collapsed.
    // `listedFolder`: the folder a listing read the entry in, which it is
    // then added from (a row of the Directory list).
    void add(QString& fullPath, const std::optional<platform::FileId>& listedFolder = std::nullopt);
    // Hands the pending rows to the list; also done by the destructor.
    void finish();
    // Why entries were not added from their folder, once per folder: it is no
    // longer the one listed, or only a link a run as root does not follow leads there.
    const QStringList& refusals() const { return refusals_; }

private:
    void addChecked(QString& fullPath, const std::optional<platform::FileId>& listedFolder);
    [[noreturn]] void refuse(const platform::Failure& why);

    FreeSelectTarget t_;
    QStringList refusals_;
    QSet<QString> listed_;
    std::vector<platform::ListRow> pending_;
    bool indexed_ = false;
};

// Adds an existing file or directory to the Free Select collection (a row of
// lwDragDrop and an item of lstFiles[1] or lstDirs[1]), unless it is missing,
// has no name, or is listed already, and records the folder it was found in
// (FileListState::freeSelectFolders). An entry of a folder that is no longer
// the one the collection's entries of that path were found in, or the one a
// listing read it in, is not added. A folder that is neither is reached as
// the working folder is (reachedFolder), never through another user's link
// as root.
// The list leaves its hint state. Failures are written to the error log with
// the tag "dragDropAdd: ".
void dragDropAdd(const FreeSelectTarget& target, QString& fullPath);
