/*
 * Wraps a platform::ContentFile for positional reads. Each readAt call fills its own buffer with
 * pread at absolute offsets, so reads share no file position.
 */
#include "mediainfo/mediafile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool MediaFile::open(const QString& path)
{
    file_ = platform::openContent(path, platform::Links::Followed);
    return isOpen();
}

bool MediaFile::openCopyOf(const MediaFile& other)
{
    file_.close();
    if (!other.isOpen())
        return false;
    // The duplicate is close-on-exec; if duplication fails this object stays closed, because its
    // old file was closed first.
    const int fd = ::fcntl(other.file_.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    file_ = platform::ContentFile(fd, other.size());
    return true;
}

QByteArray MediaFile::readAt(qint64 offset, qint64 count) const
{
    const qint64 size = file_.size();
    if (!isOpen() || offset < 0 || count <= 0 || offset >= size)
        return {};
    const qint64 wanted = std::min(count, size - offset);
    QByteArray out(wanted, Qt::Uninitialized);
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t n = ::pread(file_.fd(), out.data() + got, size_t(wanted - got), off_t(offset + got));
        // An interrupted read is retried; a zero or failed read ends the loop, and the result is
        // cut to the bytes actually read.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    out.truncate(got);
    return out;
}

bool isRegularFile(const QString& path)
{
    // A NUL would cut the encoded C string short, so stat would test a different path.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
