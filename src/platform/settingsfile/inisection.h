#pragma once
#include "platform/system/failure.h"
#include "platform/system/scratchfolder.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One section of an INI file, read and written by QSettings, beside sections
// this program does not own: their lines, comments and bytes (also text that
// is not UTF-8) stay exactly as they were. QSettings reads and writes only
// whole files, so it works on private copies in a scratch folder
// (scratchfolder.h): the section's own lines on the way in, the changed keys
// on the way out. Where the lines are is found by the rules of inilines.h.
//
// Every call here that needs QSettings takes the scratch folders to try, and
// throws platform::Failure when none of them can hold a copy.
namespace platform {

// More lines than this in the section (its headers, keys and other lines,
// and one more for each item of a value that reads as a list) are far more
// than this program ever writes: such a section is not handed to QSettings,
// which would take minutes and gigabytes over it.
inline constexpr qsizetype maxIniSectionLines = 65536;

// The failure of a write that would leave the section with more lines than
// maxIniSectionLines, which the next read would refuse; it names that cause.
Failure iniSectionTooLong();

// The failure of a work that found no scratch folder for its copy: the
// number of `error` (the errno of the last folder tried), and a description
// that names each of `scratch` and why it was passed over. Where a folder can
// be made after all (the copy failed for another cause), the errno's alone.
Failure noCopyFailure(int error, const QStringList& scratch);

// The section's values as QSettings reads them from `file` (keys of
// subsections hold a "/"; a value QSettings reads as a list is joined again
// with ", "). Only the section's own lines are read. A line of it that is not
// valid UTF-8 is read as Windows-1252, as the configuration lists are:
// QSettings alone would drop or replace its letters. Empty, with `error` set,
// when it cannot be read: EOVERFLOW for a section over maxIniSectionLines,
// else the errno of the last scratch folder tried.
std::optional<QMap<QString, QString>> readIniSection(const QByteArray& file, const QString& section,
                                                     const QStringList& scratch, int& error);
// The same, throwing platform::Failure where it cannot be read.
QMap<QString, QString> iniSectionValues(const QByteArray& file, const QString& section,
                                        const QStringList& scratch = ScratchFolder::defaultCandidates());

// The same as readIniSection, for a reader that has no folder for a copy:
// QSettings reads the section's own lines from a file that lives in memory
// alone: no folder holds it, so nothing can be put in its place, and no other
// user's program can open it. A program of the same user (or root's) can,
// through /proc/<pid>/fd, and change it, as it can reach all else of this
// process. Its name is /proc/self/fd/N, so /proc is needed. Nothing is read from
// where `file` came from. Empty, with `error` set, where no such file can be
// made (ENOENT without /proc) or for EOVERFLOW as there.
std::optional<QMap<QString, QString>> readIniSectionInMemory(const QByteArray& file, const QString& section,
                                                             int& error);

// The section as QSettings writes it alone in a file: its header, then one
// "key=value" line per key in key order. Empty for no values. A key with "/"
// is a key of a subsection.
QByteArray iniSectionText(const QString& section, const QMap<QString, QString>& values,
                          const QStringList& scratch = ScratchFolder::defaultCandidates());

// `file` with the section (every place it or one of its subsections appears)
// holding `values`, and read back so by QSettings. Every byte outside the
// section is kept. Inside it, the lines of keys whose value stays stay as they
// are, with the comment and blank lines around them; a changed key's line is
// rewritten in place, a removed key's line goes whole, and new keys follow the
// last line of the section's first place (a last line of the file that would
// run on over them, with an open quote or a trailing backslash, is written
// anew). A line that is not UTF-8 is
// rewritten as UTF-8. With no values the section goes, but for the comments
// after its last key, which may speak of what follows. A new section goes at
// the end, or, where the file's last line runs on (an open quote, a trailing
// backslash) and would swallow it, before the first section. `read`, when
// given, is what readIniSection gave for `file`.
QByteArray withIniSection(const QByteArray& file, const QString& section, const QMap<QString, QString>& values,
                          const QStringList& scratch = ScratchFolder::defaultCandidates(),
                          const QMap<QString, QString>* read = nullptr);

// Whether a key keeps its lines when the section is cleared, by the value
// QSettings reads for it.
using IniKeepRule = std::function<bool(const QString& key, const QString& value)>;

// `file` without the section (every place it or one of its subsections
// appears), but for the keys of `keep` (of the section itself, no "/") that
// `keeps` accepts: the file as withIniSection gives it for the values of just
// those keys. Their values are read by QSettings from their own lines alone,
// and `kept` gets them; no other line of the section is handed to QSettings,
// so a section of any line count goes, in time and memory that grow only
// with the file's size. Throws iniSectionTooLong() where one of those keys
// alone passes maxIniSectionLines (a list of as many items).
QByteArray withIniSectionCleared(const QByteArray& file, const QString& section, const QStringList& keep,
                                 const IniKeepRule& keeps,
                                 const QStringList& scratch = ScratchFolder::defaultCandidates(),
                                 QMap<QString, QString>* kept = nullptr);

} // namespace platform
