#pragma once
#include "platform/system/fileops.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>

// The entries whose content a name rule reads (media headers, HTML titles,
// signatures, MP3 tags) are opened here, relative to an open folder and once:
// the readers are handed the open file, never its path, so neither a folder
// nor a file swapped for a link after the listing is read through.
namespace platform {

// One regular file open for reading; it closes when the object goes.
class ContentFile {
public:
    ContentFile() = default;
    ContentFile(int fd, qint64 size) : fd_(fd), size_(size) {}
    // Not open: a regular file was there, but opening it failed with `error`.
    static ContentFile failed(int error);
    ~ContentFile() { close(); }
    ContentFile(ContentFile&& other) noexcept;
    ContentFile& operator=(ContentFile&& other) noexcept;
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The length when it was opened.
    qint64 size() const { return size_; }
    // Why a regular file there could not be opened (an errno); 0 when it was
    // opened, or when there was nothing to read (see openContentAt).
    int error() const { return error_; }
    void close();

private:
    int fd_ = -1;
    qint64 size_ = 0;
    int error_ = 0;
};

// What a reader does with an entry that is a symbolic link.
enum class Links {
    Refused, // it gives nothing: only the entry itself is read
    Followed // the file it names is read, as the rule below allows
};

// Opens the entry `name` of the open folder `folder` (any descriptor of it,
// O_PATH too) when it is a regular file: the entry is looked at and opened
// without following it and without waiting (a FIFO never blocks), and what
// was opened is checked again. With Links::Followed a link there is followed
// from that folder by a run that is not root; a run as root follows only its
// own links in a folder no other user may change (onlyUserOrRootMayChange),
// since the user who may change a link would choose which of root's files
// reach the user's names. Such a link gives nothing, and `refused` (when
// given) says why ("is a symbolic link owned by user 1000 ..."). Nothing to
// read there (missing, not a regular file, a link not followed): not open,
// error() 0; a regular file that could not be opened: not open, error() set.
ContentFile openContentAt(int folder, const QByteArray& name, Links links, QString* refused = nullptr);
// The same for the entry at `path`, its folder looked up as the system does.
ContentFile openContent(const QString& path, Links links, QString* refused = nullptr);

// Where the name rules of a run or a preview open the entries they read.
class EntryContents {
public:
    // The folder of `dir` (as the caller names it, with its trailing "/"):
    // an open descriptor that stays the caller's, or -1.
    using FolderOf = std::function<int(const QString& dir)>;

    // Folders looked up by their paths, each opened once while its entries
    // come one after the other (the preview).
    EntryContents() = default;
    // Folders the caller holds (a run: the folder it compared with the listing).
    explicit EntryContents(FolderOf folderOf) : folderOf_(std::move(folderOf)) {}
    ~EntryContents();
    EntryContents(const EntryContents&) = delete;
    EntryContents& operator=(const EntryContents&) = delete;

    // The entry `name` of `dir`, opened as openContentAt opens it.
    ContentFile open(const QString& dir, const QString& name, Links links);
    // What the entry `name` of `dir` itself is (its size and times), looked
    // at in the same folder; nothing where it is not there.
    std::optional<EntryInfo> entryInfo(const QString& dir, const QString& name);
    // Why a link met since the last call was not followed; empty when none was refused.
    QString takeRefusal();
    // The open folder of `dir` the calls above look in (it stays this
    // object's or the caller's); -1 where none could be had.
    int folder(const QString& dir);

private:
    FolderOf folderOf_;
    QString openDir_;
    int openFd_ = -1;
    QString refusal_;
};

} // namespace platform
