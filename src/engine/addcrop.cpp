#include "engine/addcrop.h"

#include "engine/forbidden.h"
#include "engine/textutil.h"
#include "platform/system/failure.h"

namespace {

QString joined(QStringView a, QStringView b, QStringView c = {})
{
    QString out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

// The gate refuses a negative position before any name is computed; a call
// that gets one all the same fails.
qint64 position(const QString& box)
{
    const qint64 p = boxInteger(box);
    if (p < 0)
        throw platform::makeFailure(platform::failures::InvalidCall);
    return p;
}

// Positions count characters, so an insert or a cut never splits a pair.
QString addChars(const QString& text, const RenameOptions& o)
{
    const qsizetype n = charCount(text);
    const qint64 p = position(o.addPos);
    if (p > n)
        return text;
    const qsizetype at = unitOffset(text, o.addFromEnd ? n - p : p);
    // The inserted text may be of any length: the name is built only as far
    // as a too-long name can be told from one that fits.
    const QStringView t(text);
    QString out;
    out.reserve(boundedReserve(text.size() + o.addText.size()));
    if (!appendBounded(out, t.left(at)) && !appendBounded(out, o.addText))
        appendBounded(out, t.mid(at));
    return out;
}

QString cropChars(const QString& text, const RenameOptions& o)
{
    const qsizetype n = charCount(text);
    const qint64 c = position(o.cropPos);
    if (c >= n)
        return text;
    // A pasted minus sign would repeat characters; removing nothing is the
    // only reading of a negative count that cannot garble a name. A count
    // past the end removes up to the end, at any size.
    const qsizetype k = qBound<qint64>(0, boxInteger(o.cropCount), n - c);
    const QStringView t(text);
    if (!o.cropFromEnd)
        return joined(t.left(unitOffset(t, c)), t.mid(unitOffset(t, c + k)));
    return joined(t.left(unitOffset(t, n - c - k)), t.mid(unitOffset(t, n - c)));
}

} // namespace

QString addCropChars(const QString& text, const RenameOptions& options)
{
    if (text.isEmpty())
        return QString();
    return options.cropMode ? cropChars(text, options) : addChars(text, options);
}
