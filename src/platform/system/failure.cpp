/*
 * Maps the program's failure numbers to fixed descriptions and errno values to those numbers,
 * building Failure objects that carry the number, the description and, when made from an errno,
 * that errno; errorText formats them for the error log.
 */
#include "platform/system/failure.h"

#include <cerrno>

namespace platform {

QString Failure::errorText() const
{
    // Number 53 gives "Error 53 (File not found) ", the trailing space being part of the prefix.
    return QStringLiteral("Error %1 (%2) ").arg(number_).arg(description_);
}

QString failureDescription(int number)
{
    switch (number) {
    case failures::InvalidCall:
        return QStringLiteral("Invalid procedure call or argument");
    case failures::Overflow:
        return QStringLiteral("Overflow");
    case failures::SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case failures::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case failures::FileNotFound:
        return QStringLiteral("File not found");
    case failures::FileAlreadyExists:
        return QStringLiteral("File already exists");
    case failures::DiskFull:
        return QStringLiteral("Disk full");
    case failures::PermissionDenied:
        return QStringLiteral("Permission denied");
    case failures::PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case failures::PathNotFound:
        return QStringLiteral("Path not found");
    case failures::InvalidPicture:
        return QStringLiteral("Invalid picture");
    default:
        // Any number without its own case, 0 or a negative one included, gets this generic
        // description.
        return QStringLiteral("Application-defined or object-defined error");
    }
}

Failure makeFailure(int number)
{
    return Failure(number, failureDescription(number));
}

// The failure number and description of an errno.
static Failure numberedFailure(int err)
{
    // Several errnos share one number: EACCES, EPERM and EROFS all give 70, and any errno not
    // listed, 0 included, gives 75.
    switch (err) {
    case ENOENT:
        return makeFailure(failures::FileNotFound);
    case EEXIST:
    case ENOTEMPTY:
        return makeFailure(failures::FileAlreadyExists);
    case EACCES:
    case EPERM:
    case EROFS:
        return makeFailure(failures::PermissionDenied);
    case ENOSPC:
    case EDQUOT:
        return makeFailure(failures::DiskFull);
    case ENOTDIR:
        return makeFailure(failures::PathNotFound);
    case EINVAL:
    case ENAMETOOLONG:
        return makeFailure(failures::InvalidCall);
    default:
        return makeFailure(failures::PathFileAccessError);
    }
}

Failure failureFromErrno(int err)
{
    // The errno is added afterwards because makeFailure builds with systemError 0.
    const Failure f = numberedFailure(err);
    return Failure(f.number(), f.description(), err);
}

} // namespace platform
