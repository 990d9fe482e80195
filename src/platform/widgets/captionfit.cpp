/*
 * Widens freely placed captions. isCaption picks labels that don't wrap and buttons with text.
 * widenCaptions grows each one whose size hint is wider than it, stopping at the nearest
 * overlapping sibling to its right or at the parent's content edge.
 */
#include "platform/widgets/captionfit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

bool isCaption(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty() && !l->wordWrap();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return !b->text().isEmpty();
    return false;
}

} // namespace

void widenCaptions(QWidget* parent)
{
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        // Windows and widgets that the parent's layout places are left to their own sizing.
        if (w->isWindow() || !isCaption(w) || (parent->layout() && parent->layout()->indexOf(w) >= 0))
            continue;
        const int wanted = w->sizeHint().width();
        if (wanted <= w->width())
            continue;
        int limit = parent->contentsRect().right() + 1;
        const QRect g = w->geometry();
        for (const QWidget* other : children) {
            const QRect o = other->geometry();
            // A sibling counts when it starts past this widget's right edge and shares some rows.
            // For g at x 10..59, y 0..19, a sibling at x 80, y 15 sets the limit to 80, allowing a
            // width of at most 70.
            if (other != w && !other->isWindow() && o.left() >= g.right() + 1 && o.top() <= g.bottom() &&
                o.bottom() >= g.top())
                limit = std::min(limit, o.left());
        }
        const int width = std::min(wanted, limit - g.left());
        // The room left may be less than the current width, and the widget is never shrunk.
        if (width > g.width())
            w->resize(width, g.height());
    }
}

} // namespace platform
