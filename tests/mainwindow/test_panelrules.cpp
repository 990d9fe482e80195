// The option panels' input rules, one table per rule.
#include "mainwindow/panelrules.h"
#include "test_support.h"

// Each box's rule as applied when the user leaves it, with the text typed and the text the box
// then holds.
TEST(PanelRules, LeaveCorrectionPerBox)
{
    // The box name only labels a failure; the rule reference decides the result.
    struct Case {
        const char* box;
        const LeaveRule& rule;
        const char* text;
        const char* left;
    };
    // Worked cases: the replace start turns "" and "-5" into "0" but keeps "abc", and the crop
    // count turns "", "0", "00", "0.0" and "x" into "1" but keeps "0.01". The enum start brings
    // "1234567890" and "999999999.5" down to "999999999", yet keeps "999999999.0" and
    // "-100000000000000000000". The zeros box caps "45" at "32", and the normalize box caps "150"
    // at "99".
    const Case cases[] = {
        {"txtReplaceStart", kReplaceNumberRule, "", "0"},
        {"txtReplaceStart", kReplaceNumberRule, "-5", "0"},
        {"txtReplaceStart", kReplaceNumberRule, "999", "999"},
        {"txtReplaceStart", kReplaceNumberRule, "abc", "abc"},
        {"txtAddPos", kAddPosRule, "", "0"},
        {"txtAddPos", kAddPosRule, "-5", "0"},
        {"txtAddPos", kAddPosRule, "12", "12"},
        {"txtAddPos", kAddPosRule, "999", "999"},
        {"txtAddPos", kAddPosRule, "1000", "1000"}, // no upper test
        {"txtCropPos", kCropPosRule, "-1", "0"},
        {"txtCropPos", kCropPosRule, "1234", "1234"},
        {"txtCropNumber", kCropNumberRule, "999", "999"},
        {"txtCropNumber", kCropNumberRule, "5000", "5000"},
        {"txtCropNumber", kCropNumberRule, "0.0", "1"},
        {"txtCropNumber", kCropNumberRule, "0.01", "0.01"},
        {"txtAddPos", kAddPosRule, "-0.5", "0"},
        {"txtAddPos", kAddPosRule, "-9223372036854775809", "0"},
        {"txtCropNumber", kCropNumberRule, "", "1"},
        {"txtCropNumber", kCropNumberRule, "0", "1"},
        {"txtCropNumber", kCropNumberRule, "00", "1"},
        {"txtCropNumber", kCropNumberRule, "x", "1"},
        {"txtCropNumber", kCropNumberRule, "7", "7"},
        {"txtEnumStart", kEnumStartRule, "", "0"},
        {"txtEnumStart", kEnumStartRule, "-7", "-7"},
        {"txtEnumStart", kEnumStartRule, "-99999999", "-99999999"},
        {"txtEnumStart", kEnumStartRule, "999999999", "999999999"},
        {"txtEnumStart", kEnumStartRule, "1234567890", "999999999"},
        {"txtEnumStart", kEnumStartRule, "999999999.5", "999999999"},
        {"txtEnumStart", kEnumStartRule, "999999999.0", "999999999.0"},
        {"txtEnumStart", kEnumStartRule, "9223372036854775808", "999999999"},
        {"txtEnumStart", kEnumStartRule, "-100000000000000000000", "-100000000000000000000"},
        {"txtEnumStep", kEnumStepRule, "", "1"},
        {"txtEnumStep", kEnumStepRule, "-1", "-1"},
        {"txtEnumStep", kEnumStepRule, "1000000", "999999"},
        {"txtEnumZeros", kEnumZerosRule, "", "0"},
        {"txtEnumZeros", kEnumZerosRule, "45", "32"},
        {"txtEnumZeros", kEnumZerosRule, "32", "32"},
        {"txtEnumZeros", kEnumZerosRule, "-3", "0"},
        {"txtNormalize", kNormalizeRule, "", "0"},
        {"txtNormalize", kNormalizeRule, "99", "99"},
        {"txtNormalize", kNormalizeRule, "150", "99"},
        {"txtNormalize", kNormalizeRule, "-2", "0"},
    };
    // The message prints the box and the quoted text, so an empty input still shows up in a
    // failure.
    for (const Case& c : cases)
        EXPECT_EQ(leaveCorrected(QString::fromLatin1(c.text), c.rule), QString::fromLatin1(c.left))
            << c.box << " \"" << c.text << '"';
}

// A stored text meets only the upper test: an empty, a zero or a negative
// one stays for the run to judge, as it did when stored.
TEST(PanelRules, UpperTestAlone)
{
    // The text is a QString rather than a literal, so the table can hold the generated
    // million-digit and padded strings.
    struct Case {
        const LeaveRule& rule;
        QString text;
        QString left;
    };
    // Far past 64 bits. Its upper test still gives the enum start's highest value, while the crop
    // count keeps it whole.
    const QString millionDigits = QString(1000000, u'7');
    // Unlike the leave table, "0" and "" stay in the crop count, and "-3" stays in the zeros box.
    // Only a value above the highest is brought down, and a negative one of any size is left
    // alone.
    const Case cases[] = {
        {kEnumStartRule, "1000000000", "999999999"},
        {kEnumStartRule, "999999999", "999999999"},
        {kEnumStartRule, "-1000000000", "-1000000000"},
        {kEnumStartRule, "", ""},
        {kEnumStartRule, millionDigits, "999999999"},
        {kEnumStepRule, "1000000", "999999"},
        {kEnumStepRule, "-1000000", "-1000000"},
        {kEnumZerosRule, "33", "32"},
        {kEnumZerosRule, "-3", "-3"},
        {kNormalizeRule, "100", "99"},
        {kNormalizeRule, "abc", "abc"},
        {kEnumStartRule, QString(1001, u'0') + "5", QString(1001, u'0') + "5"},
        {kEnumStepRule, "-" + QString(400, u'9'), "-" + QString(400, u'9')},
        {kEnumStepRule, QString(400, u'9'), "999999"},
        {kAddPosRule, "1000", "1000"}, // positions and crop count: no upper test
        {kAddPosRule, "-5", "-5"},
        {kCropPosRule, "5000x", "5000x"},
        {kCropNumberRule, "5000", "5000"},
        {kCropNumberRule, millionDigits, millionDigits},
        {kCropNumberRule, "0", "0"},
        {kCropNumberRule, "", ""},
        {kReplaceNumberRule, "5000", "5000"}, // no upper test
    };
    // Only the first 20 characters go into the message, so the million-digit cases do not flood
    // the output.
    for (const Case& c : cases)
        EXPECT_EQ(upperCorrected(c.text, c.rule), c.left) << c.text.left(20).toStdString();
}

// Whether a typed character gets into a number box, with and without the minus allowed.
TEST(PanelRules, TypedCharactersOfNumberBoxes)
{
    struct Case {
        char16_t typed;
        bool minusAllowed;
        bool passes;
    };
    // Codes 8, 13 and 27 pass like digits, while 9 does not. The minus passes only where it is
    // allowed, and the plus never does.
    const Case cases[] = {
        {u'0', false, true},  {u'9', false, true},    {8, false, true},   {13, false, true},   {27, false, true},
        {u'a', false, false}, {u'-', false, false},   {u'-', true, true}, {u'+', true, false}, {u' ', false, false},
        {u'.', false, false}, {0x0663, false, false}, // an Arabic-Indic digit is no digit here
        {9, false, false},
    };
    // The character is printed as its code, since several cases are control characters.
    for (const Case& c : cases)
        EXPECT_EQ(numberKeyPasses(QChar(c.typed), c.minusAllowed), c.passes)
            << int(c.typed) << (c.minusAllowed ? " minus allowed" : "");
}

// Any minus anywhere leaves exactly one minus at the front: "1-23" gives "-123", "5-" gives "-5"
// and "--" gives "-". A text without a minus is unchanged.
TEST(PanelRules, MinusRule)
{
    const std::pair<const char*, const char*> cases[] = {
        {"123", "123"}, {"1-23", "-123"}, {"-123", "-123"}, {"-12-3", "-123"}, {"--5", "-5"},
        {"5-", "-5"},   {"-", "-"},       {"", ""},         {"--", "-"},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(minusRule(QString::fromLatin1(text)), QString::fromLatin1(result)) << text;
}

// The token is the last <...> of the item: "a <b> <c>" gives "<c>". An item without one comes back
// whole, and an empty one comes back empty.
TEST(PanelRules, TagTokenOfAnItem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Current Filename <NAME>", "<NAME>"},
        {"Move To SubDir <\\>", "<\\>"},
        {"Random Number (0-9) <RND#>", "<RND#>"},
        {"Number of Dirs. in Dir. & SubDirs  <SDIRDIRS>", "<SDIRDIRS>"},
        {"Part 9 <%9>", "<%9>"},
        {"a <b> <c>", "<c>"},
        {"no tag", "no tag"},
        {"", ""},
    };
    for (const auto& [item, token] : cases)
        EXPECT_EQ(tagToken(QString::fromLatin1(item)), QString::fromLatin1(token)) << item;
}

// The leading number is read and clamped to 0..999. In "5x" the 5 is read, and in "1e5" only the 1
// is read. Ties round to the even neighbour, so "2.5" gives 2 and "3.5" gives 4, while "998.51"
// gives 999. Anything negative or unreadable gives 0, and anything too large gives 999.
TEST(PanelRules, BatchStartAndCountFromAnyText)
{
    const std::pair<const char*, int> cases[] = {
        {"0", 0},
        {"12", 12},
        {"999", 999},
        {"-5", 0},
        {"", 0},
        {"abc", 0},
        {"5x", 5},
        {"2.5", 2},
        {"3.5", 4},
        {"99999", 999},
        {"998.5", 998},
        {"998.51", 999},
        {"-0.5", 0},
        {"1e5", 1},
        {"99999999999999999999999", 999},
        {"-9223372036854775809", 0},
    };
    for (const auto& [text, n] : cases)
        EXPECT_EQ(clampedBoxNumber(QString::fromLatin1(text), 0, 999), n) << text;
}

TEST(PanelRules, KeptCaretFitsTheText)
{
    struct Case {
        CaretState kept;
        int length;
        CaretState fitted;
    };
    // In the fourth row the selection from 6 with length 4 would end at 10. Against a text of 8 it
    // is cut to length 2, and the caret at 9 comes back to 8. A negative caret comes to 0.
    const Case cases[] = {
        {{3, 3, 0}, 10, {3, 3, 0}},  // caret kept
        {{12, 12, 0}, 5, {5, 5, 0}}, // text shortened: caret at its end
        {{0, 2, 4}, 10, {0, 2, 4}},  // selection kept
        {{9, 6, 4}, 8, {8, 6, 2}},   // selection cut at the end
        {{9, 9, 4}, 8, {8, 8, 0}},   // selection past the end: none left
        {{-1, -1, 0}, 4, {0, 0, 0}},
    };
    // Each member is checked on its own, so a failure names the one that differs.
    for (const Case& c : cases) {
        const CaretState f = fittedCaret(c.kept, c.length);
        EXPECT_EQ(f.cursor, c.fitted.cursor);
        EXPECT_EQ(f.selectionStart, c.fitted.selectionStart);
        EXPECT_EQ(f.selectionLength, c.fitted.selectionLength);
    }
}
