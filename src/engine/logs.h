#pragma once
#include "mediainfo/errorsink.h"

#include <QString>

// The error log ("errors.txt") and the activity log ("log.txt") in the program
// folder. Every line is opened, appended and closed on its own, so the user can
// read, copy or delete the files while the program runs. A failing write
// never fails towards its caller. A line that could not be written whole is
// taken back, so the files end with whole lines. An error line that
// "errors.txt" cannot take goes to `console` (standard error) instead, so no
// failure goes untold; the cause is told before the first such line (for a
// folder that is gone, which is made again as for "log.txt", the level that
// could not be made and why).
class Logs {
public:
    // folder: where the two files live (platform::programFolder() in the program).
    explicit Logs(QString folder);

    // Appends an error line and raises errorLogged, also when the write fails;
    // a line the file does not take goes to `console`.
    void logError(const QString& text);
    // Appends an activity line (changes on disk and warnings of a run or undo).
    // False when the line did not reach the file; activityError() tells why.
    bool writeLog(const QString& text);

    // Whether "log.txt" can be appended to now (its folder exists or can be
    // made, the file opens for appending, the disk has room): empty when it
    // can, else the reason (for a folder that cannot be made, which level and
    // why). A run and an Undo ask before their first change.
    QString activityLogProblem() const;
    // The reason the last activity line failed, empty after a good one.
    const QString& activityError() const { return activityError_; }

    // A sink that writes to this error log.
    ErrorSink errorSink()
    {
        return [this](const QString& line) { logError(line); };
    }

    // Where the error lines go that "errors.txt" cannot take, with why: a line
    // for whoever started the program (UiService::consoleLine in the program),
    // never a box. Empty: nowhere.
    ErrorSink console;

    // -1 once logError was called; the Rename! command clears it at its start.
    qint16 errorLogged = 0;
    // Error lines since the program started, never cleared: any of them makes
    // the exit status at least 1.
    qint64 errorLines = 0;

    const QString& folder() const { return folder_; }
    QString errorFile() const;
    QString activityFile() const;

    // "(" date-and-time ") " text: the form of both files' lines. Control
    // characters in the text are written as escapes, so one call is one line,
    // and a line reads back to one text (escapeControlChars).
    QString lineFor(const QString& text);

private:
    void refreshStamp();
    const QByteArray& lineBytes(const QString& text);

    QString folder_;
    QByteArray errorNative_, activityNative_; // the two files' paths on disk
    // The activity log was found a regular file by the check before this run
    // or by the last line: the next line only opens it.
    mutable bool activityChecked_ = false;
    // The date text of the current second: a run writes thousands of lines a
    // second, and formatting the date is a large part of each.
    qint64 stampSecond_ = -1;
    QString stampText_;
    QByteArray stampBytes_;
    QByteArray lineBytes_; // the last line written, reused for the next
    QString activityError_;
    // Why "errors.txt" did not take the last error line, as told on the
    // console; empty after a line it took. The cause is told once for lines
    // that fail alike, not with each of them.
    QString errorFailureTold_;
};

// The most of a quoted text (a stored or typed text, a name past the limits)
// that a line shows, in UTF-16 units: a line never grows with the text.
inline constexpr qsizetype LoggedTextLimit = 200;
// The text's first LoggedTextLimit units, never half of a pair.
QStringView loggedHead(const QString& text);
// The text as it is when it fits, else its head and
// "... (N more characters not shown)".
QString cutForLog(const QString& text);

// The text with every control character (isControlUnit) written as "\n",
// "\r", "\t", "\xHH" (C0 and DEL) or "\uHHHH" (C1 and the Unicode controls),
// and the backslash as "\\", so no name reads like another's escape. A byte
// that was not UTF-8 (U+DC80 + byte, see platform::argumentText) is written
// "\xHH", another lone surrogate "\uHHHH". Text without these stays as it is.
QString escapeControlChars(const QString& text);
