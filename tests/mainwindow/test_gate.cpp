/*
 * These tests check judgeGate, which turns a GateInputs snapshot of the window into a verdict on
 * whether a run may start, plus a refusal text. Each table case starts from the same passing
 * baseline, changes a few fields through a lambda and compares the verdict. A second table pins
 * the exact refusal wording for lists that hold only folders. A third test checks the counts line.
 * The last test feeds the same number texts to every number box; for each text the gate allows, it
 * calls computeNewName and expects no exception, so the gate and the rename read numbers alike.
 */
#include "engine/newname.h"
#include "mainwindow/gate.h"
#include "test_support.h"

#include <functional>

namespace {

// Baseline inputs that every case edits. modeFromKey must know the key, because value() is taken
// without a check. Only the file, directory and Files box counts are set here; every other field
// keeps its GateInputs default.
GateInputs usable(const QString& mode)
{
    GateInputs in;
    in.mode = modeFromKey(mode).value();
    // Three files and one directory, with only Files ticked, give a non-empty list with something
    // to rename. The verdict then depends on the mode's own rule and on whatever the case changes.
    in.fileEntries = 3;
    in.dirEntries = 1;
    in.chkFiles = 1;
    return in;
}

// One table row: name labels a failure message, setup edits the baseline in place, and enabled is
// the expected verdict, which also decides whether a refusal text is expected.
struct GateCase {
    const char* name;
    std::function<void(GateInputs&)> setup;
    bool enabled;
};

} // namespace

TEST(Gate, VerdictPerModeAndInput)
{
    // Most rows change one field from the baseline, and the baseline passes, so a refusal points
    // at that field.
    const GateCase cases[] = {
        {"empty lists",
         [](GateInputs& in) {
             in.mode = RenameMode::Space;
             // With both lists at zero nothing can be renamed, whatever the boxes and mode say.
             in.fileEntries = in.dirEntries = 0;
         },
         false},
        {"files unticked, dirs unticked",
         [](GateInputs& in) {
             in.mode = RenameMode::Space;
             in.chkFiles = 0;
         },
         false},
        {"dirs ticked but disabled",
         [](GateInputs& in) {
             in.mode = RenameMode::Space;
             in.chkFiles = 0;
             in.chkDirs = 1;
             // A ticked box that is disabled counts as unticked: Files is unticked and Directories
             // is out of play, so nothing is left to rename.
             in.dirsEnabled = false;
         },
         false},
        {"dirs ticked and enabled",
         [](GateInputs& in) {
             in.mode = RenameMode::Space;
             in.chkFiles = 0;
             in.chkDirs = 1;
         },
         true},
        {"free select with only dirs",
         [](GateInputs& in) {
             in.mode = RenameMode::Space;
             // In free-select mode the counts ignore the boxes (see the counts test), so the one
             // directory entry is enough even with Files unticked and no files.
             in.fileMode = 1;
             in.chkFiles = 0;
             in.fileEntries = 0;
         },
         true},
        {"only selected, none selected",
         [](GateInputs& in) {
             in.mode = RenameMode::Space;
             // The only-selected rule is on and, with selectedCount at its default, no row is
             // selected, so the run is refused.
             in.onlySelectedActive = -1;
         },
         false},
        {"only selected exempt for Attrib",
         [](GateInputs& in) {
             in.mode = RenameMode::Attrib;
             // Attrib is exempt from the only-selected rule when someone watches the run.
             // attrHidden is set so the Attrib rule itself passes.
             in.onlySelectedActive = -1;
             in.options.attrHidden = 1;
         },
         true},
        {"only selected binds Attrib in a run nobody watches",
         [](GateInputs& in) {
             in.mode = RenameMode::Attrib;
             in.onlySelectedActive = -1;
             in.options.attrHidden = 1;
             // Unattended, the exemption no longer holds and the empty selection refuses the run.
             // The next row shows that one selected row is enough.
             in.unattended = true;
         },
         false},
        {"a row selected in a run nobody watches",
         [](GateInputs& in) {
             in.mode = RenameMode::Attrib;
             in.onlySelectedActive = -1;
             in.selectedCount = 1;
             in.options.attrHidden = 1;
             in.unattended = true;
         },
         true},
        {"replace empty find", [](GateInputs& in) { in.mode = RenameMode::Replace; }, false},
        {"replace a->A case-insensitive",
         [](GateInputs& in) {
             in.mode = RenameMode::Replace;
             in.options.findText = "a";
             // Case-insensitive, "a" and "A" count as the same text, so the replace would change
             // nothing and is refused. The next row passes once case matters.
             in.options.replaceText = "A";
         },
         false},
        {"replace a->A case-sensitive",
         [](GateInputs& in) {
             in.mode = RenameMode::Replace;
             in.options.findText = "a";
             in.options.replaceText = "A";
             in.options.caseSensitive = 1;
         },
         true},
        {"replace ß->SS case-insensitive",
         [](GateInputs& in) {
             in.mode = RenameMode::Replace;
             // ß and SS are not treated as equal under the gate's case-insensitive comparison, so
             // this replace counts as a change and passes.
             in.options.findText = QString::fromUtf8("ß");
             in.options.replaceText = "SS";
         },
         true},
        {"replace space by nothing",
         [](GateInputs& in) {
             in.mode = RenameMode::Replace;
             // An empty replace text is allowed: deleting the found text is a change as long as
             // the find text is not empty.
             in.options.findText = " ";
         },
         true},
        {"batch empty",
         [](GateInputs& in) {
             in.mode = RenameMode::Replace;
             // Batch replace ignores the find box. A filled find text does not help when
             // batchCount is zero, and the next row passes with an empty find but one batch item.
             in.options.replaceBatch = true;
             in.options.findText = "x";
         },
         false},
        {"batch one item",
         [](GateInputs& in) {
             in.mode = RenameMode::Replace;
             in.options.replaceBatch = true;
             in.batchCount = 1;
         },
         true},
        {"case no change both",
         [](GateInputs& in) {
             in.mode = RenameMode::Case;
             in.options.nameCase = 0;
             // Keeping both name and extension case unchanged is a no-op, but the next row shows
             // that exceptions alone count as work.
             in.options.extCase = 0;
         },
         false},
        {"case exceptions alone",
         [](GateInputs& in) {
             in.mode = RenameMode::Case;
             in.options.nameCase = 0;
             in.options.extCase = 0;
             in.options.useExceptions = 1;
         },
         true},
        {"attrib all grey", [](GateInputs& in) { in.mode = RenameMode::Attrib; }, false},
        {"dates none ticked",
         [](GateInputs& in) {
             in.mode = RenameMode::Attrib;
             // Date mode needs at least one date ticked. The next row, with setModified left at
             // its default, passes, so the default is ticked.
             in.options.dateMode = true;
             in.options.setModified = 0;
         },
         false},
        {"dates modified",
         [](GateInputs& in) {
             in.mode = RenameMode::Attrib;
             in.options.dateMode = true;
         },
         true},
        {"add empty text", [](GateInputs& in) { in.mode = RenameMode::AddCrop; }, false},
        {"add empty pos",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.addText = "x";
             // The add position box is also required; an empty position is refused even with text
             // to add.
             in.options.addPos = "";
         },
         false},
        {"add ok",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.addText = "x";
         },
         true},
        {"crop zero",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             // A crop count of zero removes nothing. Non-numeric text is refused as well (next
             // row).
             in.options.cropCount = "0";
         },
         false},
        {"crop pasted text",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             in.options.cropCount = "abc";
         },
         false},
        {"crop ok",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
         },
         true},
        // The numbers as the rename reads them: blanks before them, rounded,
        // at any size.
        {"add position with a blank before its minus",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.addText = "x";
             // A blank before the minus sign makes this position unreadable and refused. A blank
             // before a digit is accepted, as the crop count rows below show.
             in.options.addPos = " -5";
         },
         false},
        {"add position past 64 bits",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.addText = "x";
             // Thirty nines overflow 64 bits, yet the gate lets an add position that large
             // through.
             in.options.addPos = QString(30, u'9');
         },
         true},
        {"crop count after a blank",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             in.options.cropCount = " 5";
         },
         true},
        {"crop count after a tab",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             in.options.cropCount = "\t5";
         },
         true},
        {"crop count rounding to 0",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             // "0.4" rounds to 0 and is refused like "0"; the gate rounds before it checks the
             // range.
             in.options.cropCount = "0.4";
         },
         false},
        {"crop count past 16 bits",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             // 32768 is one past the signed 16-bit maximum, and the crop count still passes.
             in.options.cropCount = "32768";
         },
         true},
        {"crop position with a tab before its minus",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             in.options.cropPos = "\t-1";
         },
         false},
        {"crop position rounding to -1",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             // "-0.6" rounds to -1, a negative crop position, and is refused. "-0.4" in the next
             // row rounds to 0 and passes.
             in.options.cropPos = "-0.6";
         },
         false},
        {"crop position rounding to 0",
         [](GateInputs& in) {
             in.mode = RenameMode::AddCrop;
             in.options.cropMode = true;
             in.options.cropPos = "-0.4";
         },
         true},
        {"mp3 lower-case tag",
         [](GateInputs& in) {
             in.mode = RenameMode::Mp3;
             in.options.mp3Format = "<artist>";
         },
         true},
        {"mp3 only subdir tag",
         [](GateInputs& in) {
             in.mode = RenameMode::Mp3;
             // A format whose only tag is the subdirectory tag has nothing to fill a name with and
             // is refused.
             in.options.mp3Format = "a<\\>b";
         },
         false},
        {"format name, parts twice unused",
         [](GateInputs& in) {
             in.mode = RenameMode::Format;
             in.options.formatText = "<NAME>";
             // Repeated parts are harmless while the format text uses no part tag. The next row
             // uses <%1> and the same parts are refused.
             in.options.formatParts = "<%1><%1>";
         },
         true},
        {"format part, parts twice",
         [](GateInputs& in) {
             in.mode = RenameMode::Format;
             in.options.formatText = "<%1>";
             in.options.formatParts = "<%1><%1>";
         },
         false},
        {"format parts with %0",
         [](GateInputs& in) {
             in.mode = RenameMode::Format;
             in.options.formatText = "<NAME>";
             // Part tags are numbered from 1; a <%0> in the parts is refused even though the
             // format text does not use it.
             in.options.formatParts = "<%0>";
         },
         false},
        {"format empty",
         [](GateInputs& in) {
             in.mode = RenameMode::Format;
             in.options.formatText = "";
         },
         false},
        {"detection passes",
         [](GateInputs& in) {
             in.mode = RenameMode::Format;
             in.options.detectMode = true;
         },
         true},
        {"enum default", [](GateInputs& in) { in.mode = RenameMode::Enum; }, true},
        {"enum zero padding with auto",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             // A padding of "0" is refused even with automatic padding on, which is the default
             // since the fixed rows clear enumAutoDigits. Texts that are not numbers, or that
             // round to 0, are refused as well.
             in.options.enumDigits = "0";
         },
         false},
        {"enum padding not a number",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.enumDigits = "x";
         },
         false},
        {"enum padding rounding to 0",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.enumDigits = "0.4";
         },
         false},
        {"enum fixed padding past 16 bits",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.enumAutoDigits = 0;
             in.options.enumDigits = "32768";
         },
         false},
        {"enum padding past 16 bits, unread with auto",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             // With automatic padding the range check on the digits is skipped: 32768 only fails
             // when fixed padding reads it (previous row).
             in.options.enumDigits = "32768";
         },
         true},
        {"enum fixed padding at the 16-bit end",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.enumAutoDigits = 0;
             // -32768 is the signed 16-bit minimum and is accepted for fixed padding.
             in.options.enumDigits = "-32768";
         },
         true},
        {"enum start and step whole numbers written with a point",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.enumStart = "1.0";
             // "1.0" and "-2." are whole numbers written with a point and pass. "1.5" in the next
             // row is refused because start and step must be whole.
             in.options.enumStep = "-2.";
         },
         true},
        {"enum start with a fraction",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.enumStart = "1.5";
         },
         false},
        {"enum step a lone minus",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.enumStep = "-";
         },
         false},
        {"enum start past 64 bits",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             // 9223372036854775808 is one past the signed 64-bit maximum and is refused;
             // -9223372036854775808, the minimum, passes for the step.
             in.options.enumStart = "9223372036854775808";
         },
         false},
        {"enum step at the 64-bit end",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.enumStep = "-9223372036854775808";
         },
         true},
        {"enum without tag",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             // An enumeration format without the enumeration tag would number nothing and is
             // refused.
             in.options.enumFormat = "<NAME>";
         },
         false},
        {"normalize empty",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.normalizeMode = true;
             in.options.normalizeWidth = "";
         },
         false},
        {"normalize width past 16 bits",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.normalizeMode = true;
             // -32769 is one below the signed 16-bit minimum and is refused; 32767, the maximum,
             // passes.
             in.options.normalizeWidth = "-32769";
         },
         false},
        {"normalize width at the 16-bit end",
         [](GateInputs& in) {
             in.mode = RenameMode::Enum;
             in.options.normalizeMode = true;
             in.options.normalizeWidth = "32767";
         },
         true},
        {"space none",
         [](GateInputs& in) {
             in.mode = RenameMode::Space;
             // This row undoes the trimLeading set after the baseline, leaving Space mode with
             // nothing ticked.
             in.options.trimLeading = 0;
         },
         false},
    };
    for (const GateCase& c : cases) {
        GateInputs in = usable("misc");
        // Ticked here so that rows in other modes that switch back to Space pass unless they
        // change something else.
        in.options.trimLeading = 1;
        c.setup(in);
        const GateVerdict v = judgeGate(in);
        // The refusal text must be empty exactly when the run is allowed, and non-empty for each
        // refused row.
        EXPECT_EQ(v.enabled, c.enabled) << c.name;
        // An unattended run that is refused says which rule refused it.
        EXPECT_EQ(v.refusal.isEmpty(), c.enabled) << c.name << ": " << v.refusal.toStdString();
    }
}

// An unattended run reports the refusal: it names what left the list with
// nothing to rename.
TEST(Gate, AListWithNothingToRenameSaysWhy)
{
    const QString boxes = "\"Files\" and \"Directories\" leave nothing to rename in this mode";
    const QString noFiles = "the folder's top level holds no files to rename and \"Subdirectories\" is off";
    // Appended only when Subdirectories is unticked at every start. The Files-unticked and
    // Files-disabled rows set the same flag yet get the plain boxes text, so that text takes
    // precedence.
    const QString option = ": the option 'Uncheck \"Subdirectories\" at startup.' (options window) unticks it at "
                           "every start, runs from the command line too";
    // Rows pair a setup with the full refusal text expected, compared with ==.
    const struct {
        const char* name;
        std::function<void(GateInputs&)> setup;
        QString refusal;
    } cases[] = {
        {"empty", [](GateInputs& in) { in.fileEntries = in.dirEntries = 0; },
         "there is nothing to rename: the list is empty"},
        {"folders only, Subdirectories unticked at start", [](GateInputs& in) { in.subUncheckedAtStartup = true; },
         noFiles + option},
        {"folders only, Subdirectories off", [](GateInputs&) {}, noFiles},
        {"folders only, Files unticked",
         [](GateInputs& in) {
             in.chkFiles = 0;
             // With Files unticked the boxes text wins even though Subdirectories was unticked at
             // start.
             in.subUncheckedAtStartup = true;
         },
         boxes},
        {"folders only, Files disabled",
         [](GateInputs& in) {
             in.filesEnabled = false;
             in.subUncheckedAtStartup = true;
         },
         boxes},
        {"folders only, Subdirectories on", [](GateInputs& in) { in.chkSub = 1; }, boxes},
        {"files there, Files unticked",
         [](GateInputs& in) {
             in.fileEntries = 2;
             in.chkFiles = 0;
             in.subUncheckedAtStartup = true;
         },
         boxes},
    };
    for (const auto& c : cases) {
        GateInputs in = usable("misc");
        in.options.trimLeading = 1;
        // The baseline here holds only two folders at the top level, with Files ticked and
        // Subdirectories off (chkSub is left at its default), so the no-files text applies unless
        // a row changes that.
        in.fileEntries = 0;
        in.dirEntries = 2;
        c.setup(in);
        const GateVerdict v = judgeGate(in);
        EXPECT_FALSE(v.enabled) << c.name;
        EXPECT_EQ(v.refusal, c.refusal) << c.name;
    }
}

TEST(Gate, CountsFollowTheBoxesInDirectoryMode)
{
    GateInputs in = usable("misc");
    in.chkFiles = 0;
    // With Files unticked and Directories at its default, both counts read 0 although the list
    // holds 3 files and 1 directory.
    EXPECT_EQ(judgeGate(in).countsText(), "0 Files, 0 Directories");
    in.chkDirs = 1;
    EXPECT_EQ(judgeGate(in).countsText(), "0 Files, 1 Directories");
    // Free select counts every entry, whatever the boxes, so all 3 files and the 1 directory
    // appear.
    in.fileMode = 1;
    EXPECT_EQ(judgeGate(in).countsText(), "3 Files, 1 Directories");
}

// The gate reads every number box as the rename reads it: a text it lets
// through never fails a name (blanks before a minus sign, rounding, numbers
// past 16 or 64 bits), so a run it allows renames and a preview it allows
// shows names.
TEST(Gate, WhatItLetsThroughTheRenameCanRead)
{
    // Each box names its mode and a setter. The setter also switches on what makes the mode read
    // that box, such as cropMode or fixed padding.
    struct Box {
        const char* name;
        RenameMode mode;
        std::function<void(RenameOptions&, const QString&)> set;
    };
    const Box boxes[] = {
        {"add position", RenameMode::AddCrop,
         [](RenameOptions& o, const QString& t) {
             o.addText = "x";
             o.addPos = t;
         }},
        {"crop position", RenameMode::AddCrop,
         [](RenameOptions& o, const QString& t) {
             o.cropMode = true;
             o.cropPos = t;
         }},
        {"crop count", RenameMode::AddCrop,
         [](RenameOptions& o, const QString& t) {
             o.cropMode = true;
             o.cropCount = t;
         }},
        {"fixed padding", RenameMode::Enum,
         [](RenameOptions& o, const QString& t) {
             o.enumAutoDigits = 0;
             o.enumDigits = t;
         }},
        {"normalize width", RenameMode::Enum,
         [](RenameOptions& o, const QString& t) {
             o.normalizeMode = true;
             o.normalizeWidth = t;
         }},
        {"enum start", RenameMode::Enum, [](RenameOptions& o, const QString& t) { o.enumStart = t; }},
        {"enum step", RenameMode::Enum, [](RenameOptions& o, const QString& t) { o.enumStep = t; }},
    };
    // 400 nines, far past any integer type, to test how the gate and the rename read oversized
    // text.
    const QString nines = QString(400, u'9');
    const QStringList texts = {"5",
                               " 5",
                               "\t5",
                               "5 ",
                               "-5",
                               " -5",
                               "\t-5",
                               "-0.4",
                               "-0.6",
                               "0.4",
                               "0.6",
                               "1.0",
                               "2.",
                               ".",
                               "32767",
                               "32768",
                               "-32768",
                               "-32769",
                               "9223372036854775807",
                               "9223372036854775808",
                               nines,
                               "-" + nines,
                               "x7",
                               "",
                               "1e5"};
    for (const Box& b : boxes)
        for (const QString& text : texts) {
            // The text is cut to 30 characters so that the 400-digit texts keep the trace
            // readable.
            SCOPED_TRACE(std::string(b.name) + " = '" + text.left(30).toStdString() + "'");
            GateInputs in = usable("misc");
            in.mode = b.mode;
            b.set(in.options, text);
            // Refused texts are skipped; only what the gate lets through must be readable by the
            // rename.
            if (!judgeGate(in).enabled)
                continue;
            NameRequest request;
            request.mode = b.mode;
            request.dir = "/d/";
            request.name = "abcdef 7.txt";
            // A start or step on one row: a list whose numbers run past 64 bits
            // fails as a whole, which no single text decides.
            request.enumContext.rowCount = QByteArray(b.name).startsWith("enum st") ? 1 : 3;
            int step = 0;
            // A text the rename cannot read shows up here as a thrown exception, which would fail
            // the test.
            EXPECT_NO_THROW(computeNewName(request, in.options, NameServices(), step));
        }
}
