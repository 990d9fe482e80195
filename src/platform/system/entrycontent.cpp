/*
 * Opens a folder entry for reading only when it is a regular file, by descriptor relative to an
 * open folder, and wraps the descriptor in a move-only ContentFile that closes it. openContent
 * splits a path into folder and last name and hands them to openContentAt. EntryContents keeps one
 * folder descriptor open across calls for the same folder, or asks the caller's FolderOf, and
 * keeps the reason a link was refused until takeRefusal clears it.
 */
#include "platform/system/entrycontent.h"
#include "platform/system/ownfiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

ContentFile ContentFile::failed(int error)
{
    ContentFile file;
    file.error_ = error;
    return file;
}

// The moved-from object is left closed, with size and error 0, so its destructor closes nothing.
ContentFile::ContentFile(ContentFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)), error_(std::exchange(other.error_, 0))
{
}

ContentFile& ContentFile::operator=(ContentFile&& other) noexcept
{
    if (this != &other) {
        // The old descriptor is closed before the other's is taken over, so it is not leaked.
        close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        error_ = std::exchange(other.error_, 0);
    }
    return *this;
}

void ContentFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
    error_ = 0;
}

ContentFile openContentAt(int folder, const QByteArray& name, Links links, QString* refused)
{
    // One entry of the folder: a name with levels would walk folders that may be links.
    if (folder < 0 || name.isEmpty() || name.contains('/') || name.contains('\0') || name == "." || name == "..")
        return {};
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (S_ISLNK(st.st_mode)) {
        if (links == Links::Refused)
            return {};
        // Only a run with effective user 0 is held to the ownership rule; rootLinkRefusal gives a
        // non-empty reason when the link may not be followed.
        if (::geteuid() == 0) {
            const QString why = rootLinkRefusal(folder, st);
            if (!why.isEmpty()) {
                if (refused)
                    *refused = why;
                return {};
            }
        }
        // What it names is looked at before it is opened: a device is never opened.
        if (::fstatat(folder, name.constData(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            return {};
    } else {
        if (!S_ISREG(st.st_mode))
            return {};
        // A link put in its place since gives nothing.
        flags |= O_NOFOLLOW;
    }
    const int fd = ::openat(folder, name.constData(), flags);
    if (fd < 0)
        return errno == ELOOP ? ContentFile() : ContentFile::failed(errno);
    // The open descriptor is checked again because the entry may have been replaced after the
    // first look; st_size here is what size() reports.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    return ContentFile(fd, qint64(st.st_size));
}

ContentFile openContent(const QString& path, Links links, QString* refused)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives folder "/a/" and name "b"; a path ending in "/" gives an empty name, which
    // openContentAt rejects.
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : QFile::encodeName(path.left(slash + 1));
    const int folder = ::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {};
    ContentFile file = openContentAt(folder, QFile::encodeName(path.mid(slash + 1)), links, refused);
    ::close(folder);
    return file;
}

EntryContents::~EntryContents()
{
    if (openFd_ >= 0)
        ::close(openFd_);
}

int EntryContents::folder(const QString& dir)
{
    if (folderOf_)
        return folderOf_(dir);
    // The descriptor is reused while calls name the same dir string; a failed open leaves -1, so
    // the next call for that dir tries again.
    if (openFd_ >= 0 && dir == openDir_)
        return openFd_;
    if (openFd_ >= 0)
        ::close(openFd_);
    openFd_ = dir.contains(QChar(0)) ? -1
                                     : ::open(QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir).constData(),
                                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    openDir_ = dir;
    return openFd_;
}

ContentFile EntryContents::open(const QString& dir, const QString& name, Links links)
{
    if (name.contains(QChar(0)))
        return {};
    QString why;
    ContentFile file = openContentAt(folder(dir), QFile::encodeName(name), links, &why);
    // Only a non-empty reason overwrites refusal_, so a refusal stays until takeRefusal even when
    // later entries open.
    if (!why.isEmpty())
        refusal_ = why;
    return file;
}

std::optional<EntryInfo> EntryContents::entryInfo(const QString& dir, const QString& name)
{
    const int fd = folder(dir);
    if (fd < 0 || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return std::nullopt;
    return entryInfoNative(QFile::encodeName(name), fd);
}

QString EntryContents::takeRefusal()
{
    return std::exchange(refusal_, QString());
}

} // namespace platform
