/*
 * Builds the Enum mode panel: a Sequential Renaming frame with a pattern box, a tag drop-down that
 * inserts at the pattern's caret, and start, step and padding boxes with spinners, and a Normalize
 * Numbers frame with one padding box. Focus, spinner and edit handlers select the frame their
 * control belongs to, and each number box is given its LeaveRule constant. The Auto and Reset Each
 * Dir. boxes interact: ticking Reset clears and disables Auto, and a ticked Auto greys and
 * disables the padding box. The constructor ends by running the Auto handler so the padding box
 * matches the state it was built with.
 */
#include "mainwindow/panels/enumpanel.h"
#include "mainwindow/framelayout.h"
#include "mainwindow/panels/panelbuild.h"
#include "mainwindow/taglists.h"
#include "settings/bindings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QVBoxLayout>

using namespace panelbuild;
using namespace boxevents;
using platform::CheckBox;
using platform::TextBox;
using platform::UpDown;

EnumPanel::EnumPanel(const PanelContext& context, QWidget* parent)
    : ModePanel(RenameMode::Enum, QStringLiteral("frmEnum"), context, parent)
{
    auto* e = makeFrame(rules(), 11, QStringLiteral("      Sequential Renaming"), this, &chkEnumTab_Enum,
                        QStringLiteral("chkEnumTab_Enum"));
    auto* n = makeFrame(rules(), 12, QStringLiteral("      Normalize Numbers"), this, &chkEnumTab_Normalize,
                        QStringLiteral("chkEnumTab_Normalize"));
    setOptionPair(chkEnumTab_Enum, chkEnumTab_Normalize);
    txtEnumFormat = named(new TextBox(e), QStringLiteral("txtEnumFormat"));
    txtEnumFormat->setText(QStringLiteral("<ENUM>_<FULLNAME>"));
    cmbEnumFormat = named(new QComboBox(e), QStringLiteral("cmbEnumFormat"));
    cmbEnumFormat->setFixedWidth(20);
    platform::wheelOnlyWithFocus(cmbEnumFormat);
    // The 9, 6 and 2 equal the digit counts of the rules' caps: 999999999 for start, 999999 for
    // step, and 32 and 99 for the two padding boxes.
    txtEnumStart = numberBox(e, QStringLiteral("txtEnumStart"), QStringLiteral("1"), 9);
    txtEnumStep = numberBox(e, QStringLiteral("txtEnumStep"), QStringLiteral("1"), 6);
    txtEnumZeros = numberBox(e, QStringLiteral("txtEnumZeros"), QStringLiteral("2"), 2);
    // Start and step spin from -99999 to 99999, a narrower range than their rules' caps; the zeros
    // spinner's 0 to 32 matches kEnumZerosRule.
    UpDownEnum1 = named(new UpDown(txtEnumStart, -99999, 99999, e), QStringLiteral("UpDownEnum1"));
    UpDownEnum2 = named(new UpDown(txtEnumStep, -99999, 99999, e), QStringLiteral("UpDownEnum2"));
    UpDownEnum3 = named(new UpDown(txtEnumZeros, 0, 32, e), QStringLiteral("UpDownEnum3"));
    chkEnumResetBetweenDirs =
        named(new CheckBox(QStringLiteral("Reset Each Dir."), e), QStringLiteral("chkEnumResetBetweenDirs"));
    chkEnumAutoZeros = named(new CheckBox(QStringLiteral("Auto"), e), QStringLiteral("chkEnumAutoZeros"));
    // Auto ticked and Reset unticked is the start state, a combination
    // chkEnumResetBetweenDirs_Click leaves Auto enabled in.
    chkEnumAutoZeros->setValue(1);
    smallerFont(chkEnumResetBetweenDirs);
    auto* ev = new QVBoxLayout(e);
    ev->setContentsMargins(6, 14, 6, 4);
    ev->setSpacing(2);
    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(0);
    formatRow->addWidget(label(QStringLiteral("Format:"), e));
    formatRow->addSpacing(4);
    formatRow->addWidget(txtEnumFormat, 1);
    formatRow->addWidget(cmbEnumFormat);
    ev->addLayout(formatRow);
    ev->addLayout(row({label(QStringLiteral("Start Value:"), e), txtEnumStart, UpDownEnum1, chkEnumResetBetweenDirs}));
    ev->addLayout(row({label(QStringLiteral("Step:"), e), txtEnumStep, UpDownEnum2}));
    ev->addLayout(row({label(QStringLiteral("Zero Padding:"), e), txtEnumZeros, UpDownEnum3,
                       label(QStringLiteral("Digits"), e), chkEnumAutoZeros}));
    txtNormalize = numberBox(n, QStringLiteral("txtNormalize"), QStringLiteral("2"), 2);
    UpDownNormalize = named(new UpDown(txtNormalize, 0, 99, n), QStringLiteral("UpDownNormalize"));
    auto* nv = new QVBoxLayout(n);
    nv->setContentsMargins(6, 14, 6, 4);
    nv->addLayout(row({label(QStringLiteral("Zero Padding:"), n), txtNormalize, UpDownNormalize,
                       label(QStringLiteral("Digits"), n)}));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(e);
    v->addWidget(n);
    v->addStretch(1);
    chkEnumTab_Enum->setChecked(true);
    for (const char* item : kEnumFormatItems)
        cmbEnumFormat->addItem(QString::fromLatin1(item));
    // Set to -1 after the items are added, so the narrow combo shows no tag as current.
    cmbEnumFormat->setCurrentIndex(-1);
    setTagListLook(cmbEnumFormat);

    // Handlers.
    onGotFocus(handlers(), txtEnumFormat, [this] { chkEnumTab_Enum->select(); });
    // Keeping the caret pairs with insertTagAtCaret below: a tag chosen in the combo goes where
    // the caret was in the format box.
    rules().keepsCaret(txtEnumFormat);
    onChange(handlers(), txtEnumFormat, [this] {
        chkEnumTab_Enum->select();
        emit changed();
    });
    for (TextBox* t : {txtEnumStart, txtEnumStep, txtEnumZeros})
        rules().selectsOnFocus(t, chkEnumTab_Enum);
    rules().selectsOnFocus(txtNormalize, chkEnumTab_Normalize);
    // Only start and step get true, and only their rules lack a lower test, so a negative start or
    // step survives the leave correction.
    rules().numberBox(txtEnumStart, kEnumStartRule, true);
    rules().numberBox(txtEnumStep, kEnumStepRule, true);
    rules().numberBox(txtEnumZeros, kEnumZerosRule, false);
    rules().numberBox(txtNormalize, kNormalizeRule, false);
    rules().focusSelects(chkEnumAutoZeros, chkEnumTab_Enum);
    onClick(handlers(), chkEnumAutoZeros, [this] { chkEnumAutoZeros_Click(); });
    onClick(handlers(), chkEnumResetBetweenDirs, [this] { chkEnumResetBetweenDirs_Click(); });
    onSelected(handlers(), chkEnumTab_Enum, [this] { emit subOptionChanged(); });
    onSelected(handlers(), chkEnumTab_Normalize, [this] { emit subOptionChanged(); });
    for (UpDown* u : {UpDownEnum1, UpDownEnum2, UpDownEnum3})
        rules().spinnerSelects(u, chkEnumTab_Enum);
    rules().spinnerSelects(UpDownNormalize, chkEnumTab_Normalize);
    // activated fires on a user's choice only, not on the setCurrentIndex(-1) above.
    connect(cmbEnumFormat, &QComboBox::activated, handlers(),
            [this] { rules().insertTagAtCaret(cmbEnumFormat, txtEnumFormat); });
    // The digits box looks as the "Auto" tick the panel was built with says;
    // a stored value that differs runs the handler again.
    chkEnumAutoZeros_Click();
}

void EnumPanel::addBindings(SettingsBindings& b)
{
    using S = Settings;
    using O = RenameOptions;
    bindNumberBox(b, txtNormalize, &S::txtNormalize, &O::normalizeWidth);
    b.text(txtEnumFormat, &S::txtEnumFormat, &O::enumFormat);
    bindNumberBox(b, txtEnumZeros, &S::txtEnumZeros, &O::enumDigits);
    bindNumberBox(b, txtEnumStart, &S::txtEnumStart, &O::enumStart);
    bindNumberBox(b, txtEnumStep, &S::txtEnumStep, &O::enumStep);
    b.check(chkEnumAutoZeros, &S::chkEnumAutoZeros, &O::enumAutoDigits);
    b.check(chkEnumResetBetweenDirs, &S::chkEnumResetBetweenDirs, &O::enumResetPerDir);
    b.options({chkEnumTab_Enum, chkEnumTab_Normalize}, &S::chkEnumTab, &O::normalizeMode);
}

QWidget* EnumPanel::focusFor(int subOption) const
{
    // subOption 1 is the Normalize frame; any other value focuses the format box.
    return subOption == 1 ? txtNormalize : txtEnumFormat;
}

// A pattern works on the whole name; padding numbers works on either part.
ListEffect EnumPanel::effectOf(int subOption) const
{
    return {ListEffect::Dirs::Keep, subOption == 1 ? ListEffect::Process::Enable : ListEffect::Process::Disable};
}

void EnumPanel::chkEnumAutoZeros_Click()
{
    // Ticked: the digits come from the number of entries; the box keeps its
    // value and shows the button-face colour. Its spinner stays usable.
    const bool automatic = chkEnumAutoZeros->value() == 1;
    txtEnumZeros->setEnabled(!automatic);
    QPalette p = txtEnumZeros->palette();
    const QPalette app = QApplication::palette();
    // Colours come from the application palette, not the box's own, so a base colour set by an
    // earlier call is never read back.
    const QColor base =
        automatic ? app.color(QPalette::Active, QPalette::Button) : app.color(QPalette::Active, QPalette::Base);
    // The base is set in all three colour groups because a disabled box draws from the Disabled
    // group; setting Active alone would not change its look.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, base);
    txtEnumZeros->setPalette(p);
    // Also emitted by the constructor's closing call.
    emit changed();
}

// Automatic digits would count a directory's entries while the numbers start
// again in each: the two are never ticked together.
void EnumPanel::chkEnumResetBetweenDirs_Click()
{
    // Reset unticks Auto and disables it; clearing Reset enables Auto again but leaves it
    // unticked.
    if (chkEnumResetBetweenDirs->value() == 1) {
        chkEnumAutoZeros->setValue(0);
        chkEnumAutoZeros->setEnabled(false);
    } else {
        chkEnumAutoZeros->setEnabled(true);
    }
    emit changed();
}
