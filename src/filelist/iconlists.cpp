/*
 * Fills the small and large picture lists of both file lists and picks each entry's pictures from
 * them. The lists are emptied and refilled with three defaults drawn from the application style.
 * lookUp then adds each further picture under a key, so one picture serves every entry with the
 * same key. Directories and .ico, .exe and .cur files use their own path as the key; other files
 * use ">" plus the upper-case extension. During a thumbnail run, picture files get a large
 * thumbnail keyed by their path, taken from the run's ahead decodes when available. lookUp returns
 * the small index and leaves the large one in sysIconLargeIndex for the caller to read right
 * after.
 */
#include "filelist/iconlists.h"
#include "filelist/shellicons.h"
#include "filelist/thumbnailimage.h"
#include "filelist/thumbnailsahead.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

// The fixed default lists hold 1 directory, 2 ghost directory, 3 file; the
// icon lists take them in the order file, directory, ghost directory.
struct DefaultEntry {
    const char* key;
    int subject;
};
// The order here fixes the places of the defaults in both lists: file, directory, ghost directory.
const DefaultEntry kDefaults[] = {
    {"default_file", 3},
    {"default_dir", 1},
    {"default_ghostdir", 2},
};

constexpr int kSmall = 16;
constexpr int kLarge = 32;

int clampCell(int v)
{
    // Keeps thumbnail cells between 16 and 256 pixels: a setting of 10 gives 16, and 300 gives
    // 256.
    return std::clamp(v, 16, 256);
}

// One large cell with the 32 x 32 default picture in its middle; an odd cell
// puts the corner on a half pixel, a cell below 32 shows the middle of it.
QPixmap largeCell(int subject, QSize cell)
{
    QPixmap pm = blankPicture(cell);
    QPainter p(&pm);
    // A 64-pixel cell puts the corner at 16; 65 puts it at 16.5; a 20-pixel cell puts it at -6, so
    // only the middle 20 pixels of the picture show.
    const QPointF corner(cell.width() / 2.0f - 16.0f, cell.height() / 2.0f - 16.0f);
    const QPixmap picture = defaultPicture(subject, kLarge);
    p.drawPixmap(QRectF(corner, QSizeF(kLarge, kLarge)), picture, QRectF(QPointF(), QSizeF(picture.size())));
    return pm;
}

void refill(platform::ImageList& small, platform::ImageList& large, const FileListOptions& options)
{
    small.clear();
    large.clear();
    small.size = QSize(kSmall, kSmall);
    // Small pictures are always 16 x 16; the large size comes from the thumbnail settings each
    // time the lists are refilled.
    large.size = QSize(clampCell(options.thumbsWidth), clampCell(options.thumbsHeight));
    for (const DefaultEntry& e : kDefaults)
        small.add(QString::fromLatin1(e.key), defaultPicture(e.subject, kSmall));
    for (const DefaultEntry& e : kDefaults)
        large.add(QString::fromLatin1(e.key), largeCell(e.subject, large.size));
}

} // namespace

QPixmap defaultPicture(int subject, int size)
{
    QStyle* style = QApplication::style();
    // Subject 3 draws the style's file icon; every other subject draws its directory icon.
    const QIcon icon = style->standardIcon(subject == 3 ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
    QPixmap pm = blankPicture(QSize(size, size));
    QPainter p(&pm);
    // The ghost directory is the directory drawn faint: there, but not chosen.
    if (subject == 2)
        p.setOpacity(0.35);
    // The icon is fetched at the pixmap's device pixel ratio and scaled into the square.
    p.drawPixmap(QRect(0, 0, size, size), icon.pixmap(QSize(size, size), pm.devicePixelRatio()));
    return pm;
}

void resetSysIcons(FileListHost& host)
{
    FileListState& s = *host.files;
    s.thumbnailsShownDir = 0;
    // The shell picture cache is shared by both lists, so resetting either list clears it for
    // both.
    s.shellIcons.clear();
    refill(s.imagelistSysIcons, s.imagelistSysIconsLarge, *host.options);
    // A missing view or tree is skipped; the lists are refilled either way.
    if (host.lwDirectory) {
        host.lwDirectory->setSmallIcons(&s.imagelistSysIcons);
        host.lwDirectory->setLargeIcons(&s.imagelistSysIconsLarge);
    }
    if (host.treeView)
        host.treeView->setIconSize(s.imagelistSysIcons.size);
}

void resetSysIconsFreeSel(FileListHost& host)
{
    FileListState& s = *host.files;
    // Every thumbnail is gone with the old list, so they must be made again.
    s.thumbnailsShownFreeSel = 0;
    s.shellIcons.clear();
    refill(s.imagelistSysIconsFreeSelect, s.imagelistSysIconsFreeSelectLarge, *host.options);
    if (host.lwDragDrop) {
        host.lwDragDrop->setSmallIcons(&s.imagelistSysIconsFreeSelect);
        host.lwDragDrop->setLargeIcons(&s.imagelistSysIconsFreeSelectLarge);
    }
}

namespace {

// The most a list can hold: rows refer to their pictures with 16-bit numbers.
constexpr int kMaxEntries = 32767;

struct IconPair {
    platform::ImageList& small;
    platform::ImageList& large;
    bool ghostDirs;           // the directory list shows ghost directories
    const char* failureTag;   // error-log text before the path
    bool dirDefaultOnFailure; // a failed directory gets the directory icon
};

qint16 both(FileListState& s, qint16 index)
{
    // Points the large picture at the same index as the small one, for entries that show a default
    // picture in both lists.
    s.sysIconLargeIndex = index;
    return index;
}

bool isPictureExtension(const QString& lower)
{
    // The caller passes the extension in lower case, so "JPG" matches through "jpg".
    static const char* const kPictures[] = {"jpg", "jpeg", "gif", "bmp", "rle", "wmf", "emf"};
    for (const char* e : kPictures)
        if (lower == QLatin1String(e))
            return true;
    return false;
}

// Appends a picture under a key, unless the list is full: then the entry shows
// its default picture.
int addEntry(platform::ImageList& list, const QString& key, const QPixmap& pm, int fallback)
{
    // A full list makes the entry use the default, so every index stays within 16 bits.
    if (list.count() >= kMaxEntries)
        return fallback;
    return list.add(key, pm);
}

QPixmap thumbnail(FileListState& s, const QString& path, QSize cell, const FileListOptions& o)
{
    QImage picture;
    QSize natural;
    // A picture the run decoded ahead is drawn from those decodes; otherwise the file is decoded
    // here.
    if (s.thumbnailsAhead && s.thumbnailsAhead->take(path, cell, o.thumbsAspect, &picture, &natural))
        return drawThumbnail(picture, natural, cell, o.thumbsAspect, o.thumbsBorder);
    return renderThumbnail(path, cell, o.thumbsAspect, o.thumbsBorder);
}

qint16 lookUp(FileListHost& h, const IconPair& pair, const QString& path, qint16 isDir)
{
    FileListState& s = *h.files;
    const FileListOptions& o = *h.options;
    // The large index starts at the file default, so every early return below leaves a defined
    // value.
    s.sysIconLargeIndex = defaultIcon::File;
    // The ghost picture marks, in the Directory list only, a directory shown because directories
    // are always shown while the Directories box is unticked; the boxes are read fresh here.
    if (pair.ghostDirs && isDir == -1 && o.alwaysShowDirs == 1 && h.ticks && h.ticks().dirs == 0)
        return both(s, defaultIcon::GhostDir);
    if (o.useSysIcons == 0)
        return both(s, isDir == -1 ? defaultIcon::Dir : defaultIcon::File);
    try {
        const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        // Only the name after the last "/" is checked, so a dot in a folder name does not count. A
        // file with no dot gets the file default.
        if (!name.contains(QLatin1Char('.')) && isDir != -1)
            return both(s, defaultIcon::File);
        // For files the last dot is known to lie in the name: "/p/Photo.JPG" gives "JPG", lower
        // "jpg" and key ">JPG".
        const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
        const QString lower = extension.toLower();
        const bool ownKey = isDir == -1 || lower == QLatin1String("ico") || lower == QLatin1String("exe") ||
                            lower == QLatin1String("cur");
        const QString key = ownKey ? path : QLatin1Char('>') + extension.toUpper();
        const int fallback = isDir == -1 ? defaultIcon::Dir : defaultIcon::File;

        int small = pair.small.indexOfKey(key);
        // indexOfKey gives 0 for a key not in the list yet, so each key's picture is made once.
        if (small == 0)
            small = addEntry(pair.small, key, s.shellIcons.small(path, isDir, extension), fallback);

        // Thumbnails are keyed by full path, so each picture file gets its own large picture, but
        // only while a thumbnail run has set makeThumbnailsNow.
        if (s.makeThumbnailsNow != 0 && isPictureExtension(lower)) {
            int large = pair.large.indexOfKey(path);
            if (large == 0)
                large = addEntry(pair.large, path, thumbnail(s, path, pair.large.size, o), fallback);
            s.sysIconLargeIndex = qint16(large);
            return qint16(small);
        }
        int large = pair.large.indexOfKey(key);
        if (large == 0)
            large = addEntry(pair.large, key, s.shellIcons.large(path, isDir, extension, pair.large.size), fallback);
        s.sysIconLargeIndex = qint16(large);
        return qint16(small);
    } catch (const platform::Failure& f) {
        // A failure is logged with the list's tag and the path, and the entry falls back to a
        // default.
        h.logs->logError(f.errorText() + QString::fromLatin1(pair.failureTag) + path);
    }
    // The Directory list gives a failed directory the directory default; Free Select always gives
    // the file default.
    return both(s, pair.dirDefaultOnFailure && isDir == -1 ? defaultIcon::Dir : defaultIcon::File);
}

} // namespace

qint16 getSysIcon(FileListHost& host, const QString& path, qint16 isDir)
{
    FileListState& s = *host.files;
    const IconPair pair{s.imagelistSysIcons, s.imagelistSysIconsLarge, true, "Get Thumbnails (sysIcons): File=", true};
    return lookUp(host, pair, path, isDir);
}

qint16 getSysIconFreeSel(FileListHost& host, const QString& path, qint16 isDir)
{
    FileListState& s = *host.files;
    const IconPair pair{s.imagelistSysIconsFreeSelect, s.imagelistSysIconsFreeSelectLarge, false,
                        "Get Thumbnails (sysIcons FreeSel): ", false};
    return lookUp(host, pair, path, isDir);
}

bool thumbnailPending(const FileListHost& host, const platform::ImageList& large, const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // True when system icons are on, the name ends in a picture extension and no large picture
    // exists under the path yet, so a run asks for it to be decoded ahead.
    return host.options->useSysIcons != 0 && dot >= 0 && isPictureExtension(name.mid(dot + 1).toLower()) &&
           large.indexOfKey(path) == 0;
}

void reloadFreeSelectIcons(FileListHost& host)
{
    platform::ListView* list = host.lwDragDrop;
    // A list that shows only its hint row has no entries to refresh.
    if (!list || list->showsHintRow())
        return;
    for (int i = 0; i < list->count(); ++i) {
        const QString path = list->subItem(i, 2) + list->text(i);
        // A path that entryExists does not accept as a file, such as a directory or a path gone
        // since, counts as a directory, as it does in the thumbnail run.
        const qint16 small = getSysIconFreeSel(host, path, platform::entryExists(path, 39) ? 0 : -1);
        list->setIcons(i, small, host.files->sysIconLargeIndex);
    }
    // Flushed once after every row is updated.
    list->flush();
}
