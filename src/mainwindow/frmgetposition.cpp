/*
 * Runs the position picker: the user places the caret or a selection in a sample name, and the
 * dialog turns it into a position, a length or a text in the caller's PickerValues. initialCaret()
 * maps the stored values to a caret when the dialog is first activated, a 10 ms timer reads the
 * caret back through readCaret() while the name box has the focus, and done() puts the saved
 * values back unless OK closed the dialog. Positions count characters and are converted to and
 * from the line edit's UTF-16 units with charCount and unitOffset.
 */
#include "mainwindow/frmgetposition.h"

#include "engine/textutil.h"
#include "platform/widgets/twips.h"

#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

// Counting from the end, position 0 is the end of the name: with n = 10, PositionFromEnd 3 puts
// the caret at 7, and SelectionFromEnd position 2, length 3 selects from 5 to 8.
PickerCaret initialCaret(PickerMode mode, int n, int position, int length)
{
    int start = position;
    if (mode == PickerMode::PositionFromEnd)
        start = n - position;
    else if (mode == PickerMode::SelectionFromEnd)
        start = n - position - length;
    // The line edit refuses a caret outside its text; a position past the
    // name is pinned to the nearer end instead.
    start = std::clamp(start, 0, std::max(n, 0));
    PickerCaret c;
    c.start = start;
    // Only the selection modes carry a length, cut to what is left after start: start 8 with
    // length 5 in a 10-character name selects 2.
    if (mode == PickerMode::Selection || mode == PickerMode::SelectionFromEnd)
        c.length = std::clamp(length, 0, n - start);
    return c;
}

// The inverse of initialCaret: s is the caret or selection start and k the selection length, both
// in characters.
PickerReading readCaret(PickerMode mode, int n, int s, int k)
{
    PickerReading r;
    const QString pos = QStringLiteral("Current position: ");
    const QString len = QStringLiteral("\nSelection length: ") + QString::number(k);
    switch (mode) {
    case PickerMode::Position:
        r.position = s;
        r.label = pos + QString::number(s);
        break;
    case PickerMode::Selection:
        r.position = s;
        r.length = k;
        r.label = pos + QString::number(s) + len;
        break;
    case PickerMode::Text:
        r.showsLabel = false;
        break;
    // From the end the reading always has a minus sign, so the end of the name shows -0.
    case PickerMode::PositionFromEnd:
        r.position = n - s;
        r.label = pos + QLatin1Char('-') + QString::number(r.position);
        break;
    case PickerMode::SelectionFromEnd:
        // The selection's end counts back from the name's end: n = 10, s = 5, k = 3 gives position
        // 2, shown as -2; a selection ending at the name's end shows 0, not -0.
        r.position = n - (s + k);
        r.length = k;
        r.label =
            (r.position == 0 ? pos + QLatin1Char('0') : pos + QLatin1Char('-') + QString::number(r.position)) + len;
        break;
    }
    return r;
}

QString pickerInstruction(PickerMode mode)
{
    switch (mode) {
    case PickerMode::Position:
    case PickerMode::PositionFromEnd:
        return QStringLiteral("Place cursor on desired position:");
    case PickerMode::Selection:
    case PickerMode::SelectionFromEnd:
        return QStringLiteral("Select text to set position and length:");
    case PickerMode::Text:
        return QStringLiteral("Select Text:");
    }
    // Reached only for a value outside the named modes.
    return {};
}

// Values outside the 16-bit range are pinned to its ends, so a text whose leading number is 99999
// gives 32767; the bounds are tested before rounded() is asked for the value.
qint16 pickerNumber(const QString& text)
{
    // A pasted text may hold any number; the picker needs one it can place.
    const LeadingInteger n = leadingInteger(text);
    if (n.compare(-32768) <= 0)
        return -32768;
    if (n.compare(32767) >= 0)
        return 32767;
    qint64 v = 0;
    n.rounded(v); // lies within 16 bits
    return qint16(v);
}

// va_ refers to the caller's values: the timer writes into them while the dialog is open, and the
// copies saved below are what a cancel restores.
FrmGetPosition::FrmGetPosition(PickerValues& values, const QStringList& samples, int currentSample, QWidget* parent)
    : QDialog(parent), va_(values)
{
    setObjectName(QStringLiteral("frmGetPosition"));
    setWindowTitle(QStringLiteral("Visual Assist"));
    setModal(true);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    cmbFiles = new QComboBox(this);
    cmbFiles->setObjectName(QStringLiteral("cmbFiles"));
    cmbFiles->setEditable(true);
    // Nothing typed in the name box is kept, and nothing is completed: an
    // inline completion takes Enter for itself while the selection runs to
    // the end of the name, so OK would never see it.
    cmbFiles->setInsertPolicy(QComboBox::NoInsert);
    cmbFiles->setCompleter(nullptr);
    cmbFiles->setMinimumWidth(platform::toPixels(4095));
    lblCurrentPos = new QLabel(this);
    lblCurrentPos->setObjectName(QStringLiteral("lblCurrentPos"));
    // Room for the longest reading, so no number is ever cut off.
    const QFontMetrics fm = lblCurrentPos->fontMetrics();
    // The width fits the widest one-line reading and the height two lines, since the selection
    // modes add a length line.
    lblCurrentPos->setMinimumSize(fm.horizontalAdvance(QStringLiteral("Current position: -00000")) + 4,
                                  2 * fm.height());
    lblCurrentPos->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCurrentPos, 1);
    bottom->addWidget(cmdOK, 0, Qt::AlignTop);
    bottom->addWidget(cmdCancel, 0, Qt::AlignTop);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);
    v->addWidget(lblInfo);
    v->addWidget(cmbFiles);
    v->addLayout(bottom);
    // The dialog never shrinks below its design size of 4335 by 1350 twips, nor below what its
    // layout asks for.
    setFixedSize(sizeHint().expandedTo(QSize(platform::toPixels(4335), platform::toPixels(1350))));

    // The filter only watches focus changes on the combo and its line edit; it consumes nothing.
    cmbFiles->installEventFilter(this);
    cmbFiles->lineEdit()->installEventFilter(this);
    // okPressed_ must be set before accept(), because done() decides from it whether to restore.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        okPressed_ = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load: the samples, the saved values and the instruction.
    cmbFiles->addItems(samples);
    // An out-of-range currentSample, including -1, falls back to the first sample; with no samples
    // the name box stays empty.
    if (currentSample >= 0 && currentSample < samples.size())
        cmbFiles->setEditText(samples[currentSample]);
    else if (!samples.isEmpty())
        cmbFiles->setEditText(samples.front()); // rows but no current row: the first one
    savedPosition_ = va_.vaPosition;
    savedLength_ = va_.vaLength;
    savedText_ = va_.vaText;
    // The Text mode's instruction is set only at activation, in Form_Activate.
    if (va_.vaMode != PickerMode::Text)
        lblInfo->setText(pickerInstruction(va_.vaMode));

    posTimer = new QTimer(this);
    posTimer->setInterval(10);
    connect(posTimer, &QTimer::timeout, this, [this] { posTimer_Timer(); });
    posTimer->start();
}

bool FrmGetPosition::event(QEvent* e)
{
    const bool r = QDialog::event(e);
    // The base class handles the event first; only the first activation places the caret, so
    // leaving the dialog and coming back keeps what the user selected.
    if (e->type() == QEvent::WindowActivate && firstActivation_)
        Form_Activate();
    return r;
}

void FrmGetPosition::Form_Activate()
{
    okPressed_ = false;
    cmbFiles->setFocus(Qt::OtherFocusReason);
    QLineEdit* edit = cmbFiles->lineEdit();
    const QString text = edit->text();
    // The stored values count characters; unitOffset turns them into UTF-16 offsets for the line
    // edit, where a character outside the Basic Multilingual Plane takes two units.
    const PickerCaret c = initialCaret(va_.vaMode, int(charCount(text)), va_.vaPosition, va_.vaLength);
    const int from = int(unitOffset(text, c.start));
    // A zero length leaves a plain caret.
    if (c.length > 0)
        edit->setSelection(from, int(unitOffset(text, c.start + c.length)) - from);
    else
        edit->setCursorPosition(from);
    if (va_.vaMode == PickerMode::Text)
        lblInfo->setText(pickerInstruction(PickerMode::Text));
    firstActivation_ = false;
}

bool FrmGetPosition::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        QWidget* f = QApplication::focusWidget();
        // The flag follows the application's focus widget, so the timer stops reading once the
        // focus moves to OK or Cancel and the values keep what the name box last showed.
        nameBoxFocused_ = f && (f == cmbFiles || f == cmbFiles->lineEdit());
    }
    return QDialog::eventFilter(watched, e);
}

void FrmGetPosition::posTimer_Timer()
{
    if (!nameBoxFocused_)
        return;
    QLineEdit* edit = cmbFiles->lineEdit();
    const QString text = edit->text();
    // The line edit counts UTF-16 units; names count characters.
    const int startUnits = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    // The units before the selection's left end, or before the caret, are counted as characters.
    const int s = int(charCount(QStringView(text).left(startUnits)));
    const QString selected = edit->selectedText();
    const int k = int(charCount(selected));
    const PickerReading r = readCaret(va_.vaMode, int(charCount(text)), s, k);
    // Text mode keeps only the selected text; its label is never updated.
    if (va_.vaMode == PickerMode::Text) {
        va_.vaText = selected;
        return;
    }
    // The label is set only when its text changes, not on every tick.
    if (lblCurrentPos->text() != r.label)
        lblCurrentPos->setText(r.label);
    // Stored values are 16-bit; a reading beyond that range is pinned to its ends.
    va_.vaPosition = qint16(std::clamp(r.position, -32768, 32767));
    if (va_.vaMode == PickerMode::Selection || va_.vaMode == PickerMode::SelectionFromEnd)
        va_.vaLength = qint16(std::clamp(r.length, -32768, 32767));
}

void FrmGetPosition::done(int result)
{
    // The timer stops first, so no later tick can overwrite the values restored below.
    posTimer->stop();
    // Cancel, Escape and the close button all end here without okPressed_, and the caller's values
    // return to what they were at construction.
    if (!okPressed_) {
        va_.vaPosition = savedPosition_;
        va_.vaLength = savedLength_;
        va_.vaText = savedText_;
    }
    QDialog::done(result);
}
