#include "platform/widgets/controls.h"
#include "platform/widgets/tabbutton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// Lives as the box's child, so it goes with the box it watches.
class WheelNeedsFocus : public QObject {
public:
    explicit WheelNeedsFocus(QWidget* box) : QObject(box), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != box_ || e->type() != QEvent::Wheel)
            return false;
        // The focus may sit in the box's own text field.
        const QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == box_ || box_->isAncestorOf(focus)))
            return false;
        // Ignored, the event goes on to the box's parents.
        e->ignore();
        return true;
    }

private:
    QWidget* box_;
};

} // namespace

void wheelOnlyWithFocus(QWidget* box)
{
    box->setFocusPolicy(Qt::StrongFocus);
    new WheelNeedsFocus(box);
}

CheckBox::CheckBox(const QString& caption, QWidget* parent, bool threeState) : QCheckBox(caption, parent)
{
    setTristate(threeState);
    connect(this, &QCheckBox::stateChanged, this, &CheckBox::valueClicked);
}

int CheckBox::value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::setValue(int v)
{
    if (v == 2 && !isTristate())
        setTristate(true);
    setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

OptionButton::OptionButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent)
{
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            emit selected();
    });
}

namespace {

// The beginning a box shows of a long text, not ending in half a surrogate pair.
QString shownPart(const QString& text)
{
    qsizetype n = std::min(text.size(), TextBox::kShownLength);
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QString lengthNote(qsizetype whole, qsizetype shown)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("This text is %1 characters long; only the first %2 are shown. "
                          "To type a new one, delete it: select all, then Delete.")
        .arg(english.toString(qlonglong(whole)), english.toString(qlonglong(shown)));
}

} // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    // A line edit's own maximum would cut a longer text without a word.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, &TextBox::shownTextChanged);
}

void TextBox::setText(const QString& text)
{
    // A text of usual length in a box that shows all of its text is the line
    // edit's own business, signals included.
    if (!long_ && text.size() <= kShownLength) {
        QLineEdit::setText(text);
        return;
    }
    const bool differs = !long_ || whole_ != text;
    const bool wasLong = long_;
    long_ = text.size() > kShownLength;
    whole_ = long_ ? text : QString();
    settingShown_ = true;
    QLineEdit::setText(long_ ? shownPart(text) : text);
    settingShown_ = false;
    if (long_)
        setCursorPosition(0);
    if (long_ || wasLong)
        markPart(wasLong);
    if (differs)
        emit changed();
}

void TextBox::markPart(bool wasLong)
{
    if (long_ && !wasLong) {
        readOnlyBefore_ = isReadOnly();
        toolTipBefore_ = toolTip();
        setReadOnly(true);
        if (!partMark_) {
            partMark_ = new QAction(style()->standardIcon(QStyle::SP_MessageBoxInformation), QString(), this);
            partMark_->setObjectName(QStringLiteral("partMark"));
            addAction(partMark_, QLineEdit::TrailingPosition);
        }
        partMark_->setVisible(true);
    } else if (!long_) {
        setReadOnly(readOnlyBefore_);
        setToolTip(toolTipBefore_);
        partMark_->setVisible(false);
        return;
    }
    const QString note = lengthNote(whole_.size(), shownText().size());
    setToolTip(note);
    partMark_->setToolTip(note);
}

void TextBox::shownTextChanged()
{
    if (settingShown_)
        return;
    if (!long_ && QLineEdit::text().size() > kShownLength) {
        // A paste or drop made the text long: from now on only its beginning
        // is shown, and changed() is emitted once, by setText().
        setText(QLineEdit::text());
        return;
    }
    if (long_) {
        // Changed around setText(), by the line edit's own editing calls: the
        // hidden part must not go with it, so the beginning is shown again.
        settingShown_ = true;
        QLineEdit::setText(shownPart(whole_));
        setCursorPosition(0);
        settingShown_ = false;
        return;
    }
    emit changed();
}

bool TextBox::pastesLongText(const QKeyEvent* e)
{
    if (long_ || !e->matches(QKeySequence::Paste) || isReadOnly() || validator() || !inputMask().isEmpty() ||
        maxLength() < kShownLength)
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString pasted = clipboard ? clipboard->text() : QString();
    const QString shown = shownText();
    const qsizetype from = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype replaced = hasSelectedText() ? selectedText().size() : 0;
    if (shown.size() - replaced + pasted.size() <= kShownLength)
        return false;
    // Put together here, so the line edit never lays out the whole of it.
    setText(shown.left(from) + pasted + shown.mid(from + replaced));
    return true;
}

bool TextBox::deletesWhole(const QKeyEvent* e) const
{
    if (e->key() != Qt::Key_Delete && e->key() != Qt::Key_Backspace)
        return false;
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    return hasSelectedText() && selectionStart() == 0 && selectedText().size() == shownText().size();
}

void TextBox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    emit gotFocus();
}

void TextBox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    emit lostFocus();
}

void TextBox::keyPressEvent(QKeyEvent* e)
{
    e->ignore();
    emit keyPress(e);
    if (e->isAccepted())
        return;
    e->accept();
    if (long_ && deletesWhole(e)) {
        setText(QString());
        return;
    }
    // A copy of all that is shown is a copy of the whole text, never of its
    // shown beginning alone.
    if (long_ && e->matches(QKeySequence::Copy) && selectedText().size() == shownText().size()) {
        QGuiApplication::clipboard()->setText(whole_);
        return;
    }
    if (pastesLongText(e))
        return;
    if (typingOverLimit(e))
        return;
    QLineEdit::keyPressEvent(e);
}

bool TextBox::typingOverLimit(const QKeyEvent* e) const
{
    if (typedLimit_ < 0 || isReadOnly())
        return false;
    // Shortcuts (paste, undo) and keys without a character are no typing.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = e->text();
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    const qsizetype length = text().size();
    const qsizetype after = length - selectedText().size() + typed.size();
    return after > std::max<qsizetype>(typedLimit_, length);
}

UpDown::UpDown(QLineEdit* buddy, int min, int max, QWidget* parent)
    : QWidget(parent), buddy_(buddy), min_(min), max_(max), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(15, 10);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    setFixedSize(15, 20);
}

void UpDown::step(int delta)
{
    // The spinner steps the number the box's text begins with.
    // A text box's own text() is its whole text, not only the part it shows.
    auto* box = qobject_cast<TextBox*>(buddy_);
    const QString t = (box ? box->text() : buddy_->text()).trimmed();
    qsizetype n = 0;
    const bool negative = !t.isEmpty() && t[0] == QLatin1Char('-');
    if (n < t.size() && (t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+')))
        ++n;
    while (n < t.size() && t[n] == QLatin1Char('0'))
        ++n;
    const qsizetype significant = n;
    while (n < t.size() && t[n].isDigit())
        ++n;
    // A pasted number too long to read lies beyond either end of the range.
    const long long current = n - significant > 18
                                  ? (negative ? -1'000'000'000'000'000'000LL : 1'000'000'000'000'000'000LL)
                                  : t.left(n).toLongLong();
    const long long next = std::clamp<long long>(current + delta, min_, max_);
    if (box)
        box->setText(QString::number(next));
    else
        buddy_->setText(QString::number(next));
}

TabStrip::TabStrip(QWidget* parent, int perRow) : QWidget(parent), perRow_(perRow), rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
}

void TabStrip::addKeyedTab(const QString& key, const QString& caption)
{
    auto* b = new TabButton(this);
    b->setText(caption); // "&&" shows as one "&"
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    b->setObjectName(QStringLiteral("tab_") + key);
    const int index = int(tabs_.size());
    tabs_.push_back(b);
    keys_.push_back(key);
    // Each row takes the widths its own captions need; rows fill from the
    // bottom up, so the first tabs sit next to the body.
    if (index % perRow_ == 0) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        rows_->insertLayout(0, row);
    }
    auto* row = static_cast<QHBoxLayout*>(rows_->itemAt(0)->layout());
    const int width =
        b->fontMetrics().horizontalAdvance(b->text().replace(QLatin1String("&&"), QLatin1String("&"))) + 12;
    b->setMinimumWidth(width);
    row->addWidget(b, width);
    connect(b, &QToolButton::clicked, this, [this, index] { setCurrentIndex(index); });
    if (current_ < 0)
        setCurrentIndex(0);
}

void TabStrip::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    for (int i = 0; i < count(); ++i)
        tabs_[size_t(i)]->setChecked(i == index);
    // The row of the selected tab comes to the front, next to the panel, as a
    // tab control with several rows does.
    const int rowCount = rows_->count();
    for (int row = 0; row < rowCount - 1; ++row) {
        QLayout* layout = rows_->itemAt(row)->layout();
        if (layout && layout->indexOf(tabs_[size_t(index)]) >= 0) {
            rows_->addItem(rows_->takeAt(row));
            break;
        }
    }
    if (index == current_)
        return;
    current_ = index;
    emit currentChanged(index);
}

QString TabStrip::selectedKey() const
{
    return current_ < 0 ? QString() : keys_[current_];
}

int TabStrip::indexOfKey(const QString& key) const
{
    return int(keys_.indexOf(key));
}

void TabStrip::selectKey(const QString& key)
{
    setCurrentIndex(indexOfKey(key));
}

StatusPanels::StatusPanels(QWidget* parent)
    : QStatusBar(parent), main_(new QLabel(this)), preview_(new QLabel(this)), selected_(new QLabel(this))
{
    main_->setObjectName(QStringLiteral("main"));
    preview_->setObjectName(QStringLiteral("preview"));
    selected_->setObjectName(QStringLiteral("selected"));
    setSizeGripEnabled(true);
    for (QLabel* l : {main_, preview_, selected_}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(60);
    }
    addWidget(main_, 2);
    addWidget(preview_, 1);
    addWidget(selected_, 1);
}

void StatusPanels::setPanelText(const QString& key, const QString& text)
{
    if (key == QLatin1String("main"))
        main_->setText(text);
    else if (key == QLatin1String("preview"))
        preview_->setText(text);
    else if (key == QLatin1String("selected"))
        selected_->setText(text);
    else
        return;
    emit panelTextSet(key, text);
}

QString StatusPanels::panelText(const QString& key) const
{
    if (key == QLatin1String("main"))
        return main_->text();
    if (key == QLatin1String("preview"))
        return preview_->text();
    if (key == QLatin1String("selected"))
        return selected_->text();
    return {};
}

} // namespace platform
