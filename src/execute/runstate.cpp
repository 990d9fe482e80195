/*
 * Keeps a list of paths together with an index of the positions of each path, so that every copy
 * of one path can be rewritten in one step, and maps a run's outcome to a command-line exit
 * status.
 */
#include "execute/runstate.h"

int exitStatusFor(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::NotStarted:
        return 2;
    case RunOutcome::SomeFailed:
        return 1;
    case RunOutcome::None:
    case RunOutcome::Done:
        break;
    }
    return 0;
}

void PathSnapshot::assign(QStringList items)
{
    items_ = std::move(items);
    first_.clear();
    first_.reserve(items_.size());
    next_.assign(size_t(items_.size()), -1);
    // Walks backwards so that first_ ends at the lowest position and next_ links each position to
    // the next higher one holding the same path, e.g. [a,b,a] gives a: 0→2→-1.
    for (qsizetype i = items_.size() - 1; i >= 0; --i) {
        const auto it = first_.find(items_[i]);
        if (it == first_.end()) {
            first_.insert(items_[i], i);
        } else {
            next_[size_t(i)] = it.value();
            it.value() = i;
        }
    }
}

void PathSnapshot::replaceAll(const QString& from, const QString& to)
{
    if (from == to)
        return;
    const auto it = first_.find(from);
    if (it == first_.end())
        return;
    const qsizetype head = it.value();
    first_.erase(it);
    qsizetype tail = head;
    // Rewrites every position on from's chain and keeps the last one as tail.
    for (qsizetype p = head; p >= 0; p = next_[size_t(p)]) {
        items_[p] = to;
        tail = p;
    }
    // Splices the rewritten chain in front of any chain `to` already has, so its positions are no
    // longer in ascending order.
    const auto jt = first_.find(to);
    if (jt == first_.end()) {
        first_.insert(to, head);
    } else {
        next_[size_t(tail)] = jt.value();
        jt.value() = head;
    }
}
