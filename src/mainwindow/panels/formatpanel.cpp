/*
 * Builds the Format mode panel from two frames, each carrying its own option button: Format
 * (sub-option 0) and Filetype Detection (sub-option 1). The base's option pair keeps exactly one
 * of the two selected. Any edit inside a frame first selects that frame's option and then emits
 * changed, so the window's gate sees the settings of the choice that was just edited. The two tag
 * combos insert their picked item into the matching text box through the panel's rules.
 * addBindings, focusFor and effectOf tell the window how the panel loads, where focus goes and how
 * each sub-option affects the list options.
 */
#include "mainwindow/panels/formatpanel.h"
#include "mainwindow/framelayout.h"
#include "mainwindow/panels/panelbuild.h"
#include "mainwindow/taglists.h"
#include "settings/bindings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QVBoxLayout>

using namespace panelbuild;
using namespace boxevents;
using platform::CheckBox;
using platform::TextBox;

FormatPanel::FormatPanel(const PanelContext& context, QWidget* parent)
    : ModePanel(RenameMode::Format, QStringLiteral("frmFormat"), context, parent)
{
    // The caption starts with six spaces, so makeFrame creates the option button, stores it in
    // chkFormatTab_Format and lets a click on frame 8 select it.
    auto* f = makeFrame(rules(), 8, QStringLiteral("      Format Filename"), this, &chkFormatTab_Format,
                        QStringLiteral("chkFormatTab_Format"));
    auto* d = makeFrame(rules(), 9, QStringLiteral("      Filetype Detection"), this, &chkFormatTab_Detect,
                        QStringLiteral("chkFormatTab_Detect"));
    // The options sit in separate frames, so only this group makes them exclusive: Format is
    // sub-option 0 and Detect is sub-option 1.
    setOptionPair(chkFormatTab_Format, chkFormatTab_Detect);
    txtFormat = named(new TextBox(f), QStringLiteral("txtFormat"));
    txtFormat->setText(QStringLiteral("<NAME> (<SIZE>).<EXT>"));
    cmbFormat = named(new QComboBox(f), QStringLiteral("cmbFormat"));
    txtFormatParts = named(new TextBox(f), QStringLiteral("txtFormatParts"));
    // The template refers to parts by number, which the items of cmbFormatParts insert.
    txtFormatParts->setText(QStringLiteral("<%1> - <%2>"));
    cmbFormatParts = named(new QComboBox(f), QStringLiteral("cmbFormatParts"));
    for (QComboBox* c : {cmbFormat, cmbFormatParts}) {
        // A width of 20 leaves only the arrow visible, so each combo reads as a picker attached to
        // the text box on its left.
        c->setFixedWidth(20);
        platform::wheelOnlyWithFocus(c);
    }
    chkFormatAllMustBeAvailable = named(new CheckBox(QStringLiteral("Only rename if all used tags are available."), f),
                                        QStringLiteral("chkFormatAllMustBeAvailable"));
    chkFormatAllMustBeAvailable->setValue(1);
    smallerFont(chkFormatAllMustBeAvailable);
    auto* fv = new QVBoxLayout(f);
    fv->setContentsMargins(6, 14, 6, 4);
    fv->setSpacing(2);
    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(0);
    formatRow->addWidget(txtFormat, 1);
    formatRow->addWidget(cmbFormat);
    fv->addLayout(formatRow);
    auto* partsRow = new QHBoxLayout;
    partsRow->setSpacing(0);
    partsRow->addWidget(label(QStringLiteral("Define Parts:"), f));
    partsRow->addSpacing(4);
    partsRow->addWidget(txtFormatParts, 1);
    partsRow->addWidget(cmbFormatParts);
    fv->addLayout(partsRow);
    fv->addWidget(chkFormatAllMustBeAvailable);
    chkFileDetect_KeepExt =
        named(new CheckBox(QStringLiteral("Keep old extension"), d), QStringLiteral("chkFileDetect_KeepExt"));
    chkFileDetect_TryText =
        named(new CheckBox(QStringLiteral("Text/Html"), d), QStringLiteral("chkFileDetect_TryText"));
    chkFileDetect_TryMp3 = named(new CheckBox(QStringLiteral("Mp3"), d), QStringLiteral("chkFileDetect_TryMp3"));
    auto* dv = new QVBoxLayout(d);
    dv->setContentsMargins(6, 14, 6, 4);
    dv->setSpacing(2);
    dv->addWidget(chkFileDetect_KeepExt);
    auto* advanced = label(QStringLiteral("If simple detection fails, try advanced detection for:"), d);
    advanced->setWordWrap(true);
    dv->addWidget(advanced);
    dv->addLayout(row({chkFileDetect_TryText, chkFileDetect_TryMp3}));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(f);
    v->addWidget(d);
    v->addStretch(1);
    // Format is selected from the start, so subOption() reports 0 before any settings are loaded.
    chkFormatTab_Format->setChecked(true);
    for (const char* item : kFormatTagItems)
        cmbFormat->addItem(QString::fromLatin1(item));
    for (int i = 1; i <= 9; ++i)
        cmbFormatParts->addItem(QStringLiteral("Part %1 <%%1>").arg(i));
    for (QComboBox* c : {cmbFormat, cmbFormatParts}) {
        // With no current item, each combo shows no tag of its own and acts only as a list to pick
        // from.
        c->setCurrentIndex(-1);
        setTagListLook(c);
    }

    // Handlers.
    onSelected(handlers(), chkFormatTab_Format, [this] { emit subOptionChanged(); });
    onSelected(handlers(), chkFormatTab_Detect, [this] { emit subOptionChanged(); });
    // The frame's option is selected before changed is emitted, so the validation runs against the
    // Format choice.
    onClick(handlers(), chkFormatAllMustBeAvailable, [this] {
        chkFormatTab_Format->select();
        emit changed();
    });
    // The same rule applies in the detection frame: ticking any of its boxes selects Detect first.
    for (CheckBox* c : {chkFileDetect_KeepExt, chkFileDetect_TryText, chkFileDetect_TryMp3})
        onClick(handlers(), c, [this] {
            chkFormatTab_Detect->select();
            emit changed();
        });
    for (TextBox* t : {txtFormat, txtFormatParts}) {
        onChange(handlers(), t, [this] {
            chkFormatTab_Format->select();
            emit changed();
        });
        // Registers the box with the rules, whose insertTagAtCaret the combo handlers below call.
        rules().keepsCaret(t);
    }
    // QComboBox::activated fires only on a user pick, so filling the combos above inserts nothing.
    connect(cmbFormat, &QComboBox::activated, handlers(), [this] { rules().insertTagAtCaret(cmbFormat, txtFormat); });
    connect(cmbFormatParts, &QComboBox::activated, handlers(),
            [this] { rules().insertTagAtCaret(cmbFormatParts, txtFormatParts); });
}

void FormatPanel::addBindings(SettingsBindings& b)
{
    using S = Settings;
    using O = RenameOptions;
    // Each row links a control with its stored Settings field and its RenameOptions field.
    b.text(txtFormat, &S::txtFormat, &O::formatText);
    b.text(txtFormatParts, &S::txtFormatParts, &O::formatParts);
    b.check(chkFormatAllMustBeAvailable, &S::chkFormatAllMustBeAvailable, &O::allTagsRequired);
    b.check(chkFileDetect_TryMp3, &S::chkFileDetect_TryMp3, &O::detectTryMp3);
    b.check(chkFileDetect_TryText, &S::chkFileDetect_TryText, &O::detectTryText);
    b.check(chkFileDetect_KeepExt, &S::chkFileDetect_KeepExt, &O::detectKeepExt);
    // The option row comes last, so the boxes it decides about are already loaded when the choice
    // is applied.
    b.options({chkFormatTab_Format, chkFormatTab_Detect}, &S::chkFormatTab, &O::detectMode);
}

QWidget* FormatPanel::focusFor(int subOption) const
{
    // The cast gives the conditional operator a common type; sub-option 1 focuses the first
    // detection box, and any other value focuses the pattern box.
    return subOption == 1 ? static_cast<QWidget*>(chkFileDetect_KeepExt) : txtFormat;
}

// File-type detection works on files only, on the whole name.
ListEffect FormatPanel::effectOf(int subOption) const
{
    // Example: Detect (1) gives files only with both Process boxes disabled, while Format (0)
    // allows directories again and enables Process.
    if (subOption == 1)
        return {ListEffect::Dirs::FilesOnly, ListEffect::Process::Disable};
    return {ListEffect::Dirs::Allow, ListEffect::Process::Enable};
}
