/*
 * Builds the Mp3 mode panel: a single frame holding a tag pattern box, a tag combo that inserts
 * tags into it, and four check boxes that all start at value 1. The panel registers no option
 * pair, so its sub-option is always 0 and it adds no option binding. Every edit emits changed for
 * the window's gate. Enter in the pattern box moves the focus to the target the window sets with
 * setEnterTarget, if that target is enabled.
 */
#include "mainwindow/panels/mp3panel.h"
#include "mainwindow/framelayout.h"
#include "mainwindow/panels/panelbuild.h"
#include "mainwindow/taglists.h"
#include "settings/bindings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace panelbuild;
using namespace boxevents;
using platform::CheckBox;
using platform::TextBox;

Mp3Panel::Mp3Panel(const PanelContext& context, QWidget* parent)
    : ModePanel(RenameMode::Mp3, QStringLiteral("frmMp3Tag"), context, parent)
{
    // No option pointer is passed, so frame 10 gets no option button; with pair_ left empty,
    // subOption() stays 0 and selectSubOption does nothing.
    auto* f = makeFrame(rules(), 10, QStringLiteral("Rename Mp3's Based On Content"), this);
    txtMp3Format = named(new TextBox(f), QStringLiteral("txtMp3Format"));
    txtMp3Format->setText(QStringLiteral("<ARTIST> - <TITLE>"));
    cmbAddMp3Tag = named(new QComboBox(f), QStringLiteral("cmbAddMp3Tag"));
    // A width of 20 shows only the arrow next to the pattern box.
    cmbAddMp3Tag->setFixedWidth(20);
    platform::wheelOnlyWithFocus(cmbAddMp3Tag);
    chkMp3AddExtension =
        named(new CheckBox(QStringLiteral("Add .mp3 to end of filename."), f), QStringLiteral("chkMp3AddExtension"));
    chkMp3OnlyFilledTags = named(new CheckBox(QStringLiteral("Only rename if all used tags are available."), f),
                                 QStringLiteral("chkMp3OnlyFilledTags"));
    chkMp3OnlyMp3Files = named(new CheckBox(QStringLiteral("Only process files with .mp3 extension."), f),
                               QStringLiteral("chkMp3OnlyMp3Files"));
    chkMp3UseID3v2 = named(new CheckBox(QStringLiteral("Use ID3v2 If Available"), f), QStringLiteral("chkMp3UseID3v2"));
    auto* fv = new QVBoxLayout(f);
    fv->setContentsMargins(6, 14, 6, 4);
    fv->setSpacing(2);
    auto* patternRow = new QHBoxLayout;
    patternRow->setSpacing(0);
    patternRow->addWidget(label(QStringLiteral("Pattern:"), f));
    patternRow->addSpacing(4);
    patternRow->addWidget(txtMp3Format, 1);
    patternRow->addWidget(cmbAddMp3Tag);
    fv->addLayout(patternRow);
    // All four boxes share the same setup: value 1 at the start, one point smaller font, stacked
    // in the frame.
    for (CheckBox* c : {chkMp3AddExtension, chkMp3OnlyFilledTags, chkMp3OnlyMp3Files, chkMp3UseID3v2}) {
        c->setValue(1);
        smallerFont(c);
        fv->addWidget(c);
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(f);
    // The tip is parented to the panel rather than the frame, so it sits below the frame, above
    // the stretch.
    v->addWidget(label(QStringLiteral("Tip:  Use the 'Move to SubDir' tag to\norganize your Mp3 collection!"), this));
    v->addStretch(1);
    for (const char* item : kMp3TagItems)
        cmbAddMp3Tag->addItem(QString::fromLatin1(item));
    // No item is current, so the combo serves only as a list to pick tags from.
    cmbAddMp3Tag->setCurrentIndex(-1);
    setTagListLook(cmbAddMp3Tag);

    // Handlers.
    onChange(handlers(), txtMp3Format, [this] { emit changed(); });
    rules().keepsCaret(txtMp3Format);
    // The handler returns false only when Enter moves the focus to the target; every other key, or
    // Enter without an enabled target, returns true.
    onKey(handlers(), txtMp3Format, [this](QKeyEvent* e) {
        // Enter goes to "Rename!" without starting the run.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && enterTarget_ && enterTarget_->isEnabled()) {
            enterTarget_->setFocus(Qt::OtherFocusReason);
            return false;
        }
        return true;
    });
    for (CheckBox* c : {chkMp3AddExtension, chkMp3OnlyFilledTags, chkMp3OnlyMp3Files, chkMp3UseID3v2})
        onClick(handlers(), c, [this] { emit changed(); });
    // activated fires only on a user pick, so the insert uses the tag chosen at that moment.
    connect(cmbAddMp3Tag, &QComboBox::activated, handlers(),
            [this] { rules().insertTagAtCaret(cmbAddMp3Tag, txtMp3Format); });
}

void Mp3Panel::addBindings(SettingsBindings& b)
{
    using S = Settings;
    using O = RenameOptions;
    // Only text and check rows are bound: the panel has no option pair to bind.
    b.text(txtMp3Format, &S::txtMp3Format, &O::mp3Format);
    b.check(chkMp3AddExtension, &S::chkMp3AddExtension, &O::mp3AddExtension);
    b.check(chkMp3OnlyFilledTags, &S::chkMp3OnlyFilledTags, &O::mp3OnlyFilledTags);
    b.check(chkMp3OnlyMp3Files, &S::chkMp3OnlyMp3Files, &O::mp3OnlyMp3Files);
    b.check(chkMp3UseID3v2, &S::chkMp3UseID3v2, &O::mp3UseId3v2);
}

QWidget* Mp3Panel::focusFor(int) const
{
    // The sub-option is ignored because this panel has no pair.
    return txtMp3Format;
}
