/*
 * Checks the text helpers that read numbers and names. Numbers come from the leading part of a
 * text: leadingNumber as a double, leadingInteger exactly at any length with its fraction judged
 * against one half, and the box readers. toInt16, leadingInt16 and numberFromText report bad input
 * by throwing platform::Failure, with 6 "Overflow" or 13. The rest covers digit and letter tests
 * by code point, case maps that keep length, character offsets over surrogate pairs, and a finder
 * held to QString::indexOf.
 */
#include "engine/textutil.h"
#include "platform/system/failure.h"
#include "test_support.h"

// Blanks and tabs before the number are skipped, one sign and one point are taken, and reading
// stops at the first other character: "1.2.3" gives 1.2, "1e3" gives 1 since no exponent is read,
// and "- 5" gives 0 because a blank follows the sign.
TEST(TextUtil, LeadingNumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12}, {"  7abc", 7}, {"-3", -3},  {"+4", 4},  {"2.5x", 2.5}, {"1.2.3", 1.2}, {"abc", 0},
        {"", 0},    {"-", 0},      {".5", 0.5}, {"\t9", 9}, {"1e3", 1},    {"0007", 7},    {"- 5", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -32768.5 gives -32768 and fits,
// while 32767.5 rounds to 32768 and overflows.
TEST(TextUtil, Int16RoundsHalvesToEvenAndOverflows)
{
    EXPECT_EQ(toInt16(2.5), 2);
    EXPECT_EQ(toInt16(3.5), 4);
    EXPECT_EQ(toInt16(-2.5), -2);
    EXPECT_EQ(toInt16(2.4), 2);
    EXPECT_EQ(toInt16(32767), 32767);
    EXPECT_EQ(toInt16(-32768), -32768);
    EXPECT_EQ(toInt16(-32768.5), -32768);
    for (double v : {32767.5, 32768.0, -32769.0, 1e10}) {
        try {
            toInt16(v);
            ADD_FAILURE() << v;
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.number(), 6);
            EXPECT_EQ(f.description(), "Overflow");
        }
    }
    // The leading number is held to 16 bits too, so " 12 boxes" gives 12 and "99999" throws.
    EXPECT_EQ(leadingInt16(QStringLiteral(" 12 boxes")), 12);
    EXPECT_THROW(leadingInt16(QStringLiteral("99999")), platform::Failure);
}

// The leading integer of a text is exact at any length and never floating
// point: the whole part, whether it lies beyond 64 bits, and the fraction
// against one half, which rounding and the comparisons use.
TEST(TextUtil, LeadingIntegerAtAnyLength)
{
    using F = LeadingInteger::Fraction;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // digits is false when no digit is read, as for "--5" and "inf"; value is clamped to kMax or
    // kMin when outOfRange is set; fraction compares the digits after the point with one half, so
    // "2.000" has none.
    const struct {
        QString text;
        bool digits;
        qint64 value;
        bool outOfRange;
        F fraction;
        qint64 rounded; // when in range
    } cases[] = {
        {"", false, 0, false, F::None, 0},
        {"-", false, 0, false, F::None, 0},
        {"--5", false, 0, false, F::None, 0},
        {"abc", false, 0, false, F::None, 0},
        {"1e20", true, 1, false, F::None, 1},
        {"inf", false, 0, false, F::None, 0},
        {" \t+12x", true, 12, false, F::None, 12},
        {QString(1001, u'0') + "5", true, 5, false, F::None, 5},
        {"-" + QString(1001, u'0') + "5", true, -5, false, F::None, -5},
        {"9223372036854775807", true, kMax, false, F::None, kMax},
        {"9223372036854775808", true, kMax, true, F::None, 0},
        {"-9223372036854775808", true, kMin, false, F::None, kMin},
        {"-9223372036854775809", true, kMin, true, F::None, 0},
        {"100000000000000000000", true, kMax, true, F::None, 0},
        {"-" + QString(400, u'9'), true, kMin, true, F::None, 0},
        {"2.5", true, 2, false, F::Half, 2},
        {"3.5", true, 3, false, F::Half, 4},
        {"2.50001", true, 2, false, F::AboveHalf, 3},
        {"2.4999", true, 2, false, F::BelowHalf, 2},
        {"2.000", true, 2, false, F::None, 2},
        {"-2.5", true, -2, false, F::Half, -2},
        {"-0.7", true, 0, false, F::AboveHalf, -1},
        {".5", true, 0, false, F::Half, 0},
        {"9223372036854775807.5", true, kMax, false, F::Half, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        const LeadingInteger n = leadingInteger(c.text);
        EXPECT_EQ(n.digits, c.digits);
        EXPECT_EQ(n.value, c.value);
        EXPECT_EQ(n.outOfRange, c.outOfRange);
        EXPECT_EQ(n.fraction, c.fraction);
        qint64 r = 0;
        const bool inRange = n.rounded(r);
        // This is the one in-range case without a rounding: kMax with a half rounds to the even
        // 2^63, which no qint64 holds, so rounded() returns false.
        EXPECT_EQ(inRange, !c.outOfRange && c.text != "9223372036854775807.5");
        if (inRange) {
            EXPECT_EQ(r, c.rounded);
        }
        // The same reading through the memo of per-name reads.
        EXPECT_EQ(leadingIntegerOf(c.text).value, c.value);
    }
    // Exact comparisons where a double would round.
    EXPECT_EQ(leadingInteger(u"9007199254740993").compare(9007199254740992), 1);
    // The value is 0, but the fraction makes the text less than 0.
    EXPECT_EQ(leadingInteger(u"-0.5").compare(0), -1);
    EXPECT_EQ(leadingInteger(u"999999999.0").compare(999999999), 0);
    EXPECT_EQ(leadingInteger(u"999999999.01").compare(999999999), 1);
    EXPECT_EQ(leadingInteger(QString(5000, u'9')).compare(kMax), 1);
    // A 2 MiB text is read once per reading, not cut.
    const QString huge = QString(2 * 1024 * 1024 - 1, u'0') + "7";
    EXPECT_EQ(leadingInt16(huge), 7);
    // 2 MiB of nines is read in full and overflows 16 bits rather than being cut to a short
    // number.
    EXPECT_THROW(leadingInt16(QString(2 * 1024 * 1024, u'9')), platform::Failure);
}

// Per-name reads of a long text: the memo answers for the same string only,
// and a change to the string reads the new text.
TEST(TextUtil, LeadingIntegerOfALongTextFollowsItsChanges)
{
    QString text = QString(100, u'0') + "42";
    bool whole = false;
    // whole is set only when the text is the number and nothing else.
    EXPECT_EQ(leadingIntegerOf(text, &whole).value, 42);
    EXPECT_TRUE(whole);
    // Writing into the text in place changes the digits to "72", and the memo gives the new value.
    text[100] = u'7';
    EXPECT_EQ(leadingIntegerOf(text, &whole).value, 72);
    text.append(u'x');
    EXPECT_EQ(leadingIntegerOf(text, &whole).value, 72);
    EXPECT_FALSE(whole);
    QString other = QString(100, u'0') + "99";
    // Reading another text between calls leaves the answer for text unchanged.
    EXPECT_EQ(leadingIntegerOf(other).value, 99);
    EXPECT_EQ(leadingIntegerOf(text).value, 72);
    // A copy holds the same text; cut back to its number it is one again.
    QString copy = text;
    EXPECT_EQ(leadingIntegerOf(copy, &whole).value, 72);
    EXPECT_FALSE(whole);
    copy.chop(1);
    EXPECT_EQ(leadingIntegerOf(copy, &whole).value, 72);
    EXPECT_TRUE(whole);
    // A zero fraction after the number still gives 72.
    EXPECT_EQ(boxInteger(copy + ".0"), 72);
}

// A position, count or width box as the gate and the rename both read it:
// blanks before it, its leading number rounded, one past 64 bits at the end
// of that range; the whole-text test that start and step need besides.
TEST(TextUtil, BoxNumbersAtAnySize)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // value is boxInteger, which rounds halves to even ("2.5" and "1.5" give 2, "-0.6" gives -1)
    // and clamps past 64 bits; int16 holds only where that rounded value fits, so "32767.5" fails
    // as 32768; whole needs a number with optional point, fraction and blanks around it, so "2."
    // and ".0" pass but "." and "1e3" do not; fraction marks nonzero digits after the point.
    const struct {
        QString text;
        qint64 value; // boxInteger
        bool int16;   // boxInt16 reads it
        bool whole;   // wholeNumber
        bool fraction;
    } cases[] = {
        {"5", 5, true, true, false},
        {" 5", 5, true, true, false},
        {"\t5", 5, true, true, false},
        {"5 ", 5, true, true, false},
        {" -5", -5, true, true, false},
        {"12abc", 12, true, false, false},
        {"abc", 0, true, false, false},
        {"", 0, true, false, false},
        {"-", 0, true, false, false},
        {".", 0, true, false, false},
        {"1e3", 1, true, false, false},
        {"1.0", 1, true, true, false},
        {"2.", 2, true, true, false},
        {"-2.0", -2, true, true, false},
        {"-0.0", 0, true, true, false},
        {".0", 0, true, true, false},
        {"1.5", 2, true, true, true},
        {"2.5", 2, true, true, true},
        {"-0.6", -1, true, true, true},
        {"32767", 32767, true, true, false},
        {"32768", 32768, false, true, false},
        {"32767.5", 32768, false, true, true},
        {"-32768", -32768, true, true, false},
        {"-32769", -32769, false, true, false},
        {"9223372036854775807", kMax, false, true, false},
        {"9223372036854775808", kMax, false, true, false},
        {"9223372036854775807.5", kMax, false, true, true},
        {"-9223372036854775809", kMin, false, true, false},
        {QString(400, u'9'), kMax, false, true, false},
        {"-" + QString(400, u'9') + "x", kMin, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(boxInteger(c.text), c.value);
        qint16 v = 0;
        EXPECT_EQ(boxInt16(c.text, v), c.int16);
        if (c.int16) {
            EXPECT_EQ(v, c.value);
        }
        LeadingInteger n;
        EXPECT_EQ(wholeNumber(c.text, n), c.whole);
        if (c.whole) {
            EXPECT_EQ(n.fraction != LeadingInteger::Fraction::None, c.fraction);
        }
        // The flag starts opposite the expected answer, so the check fails unless leadingIntegerOf
        // writes it.
        bool whole = !c.whole;
        leadingIntegerOf(c.text, &whole);
        EXPECT_EQ(whole, c.whole);
    }
}

// Only a text that is one whole number, with blanks allowed around it, is read; a lone sign, a
// blank text or trailing letters throw error 13.
TEST(TextUtil, NumberFromTextAcceptsOnlyWholeNumbers)
{
    EXPECT_DOUBLE_EQ(numberFromText(QStringLiteral("-12")), -12);
    EXPECT_DOUBLE_EQ(numberFromText(QStringLiteral(" 5 ")), 5);
    EXPECT_DOUBLE_EQ(numberFromText(QStringLiteral("0001")), 1);
    for (const char* bad : {"-", "", "1-2", "--5", "5x", " "}) {
        try {
            numberFromText(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.number(), 13) << bad;
        }
    }
}

TEST(TextUtil, DigitsAndLettersByCodePoint)
{
    // Only ASCII 0 to 9 count as digits; digits of other scripts do not.
    EXPECT_TRUE(isDigitChar(u'0'));
    EXPECT_TRUE(isDigitChar(u'9'));
    EXPECT_FALSE(isDigitChar(QChar(0xFF11))); // full-width one
    EXPECT_FALSE(isDigitChar(QChar(0x0663))); // Arabic-Indic three
    // Letters are taken only from code points up to 255, and ¿ and _ are not letters.
    EXPECT_TRUE(isLetterChar(u'A'));
    EXPECT_TRUE(isLetterChar(u'z'));
    EXPECT_TRUE(isLetterChar(QChar(0x00E9))); // é
    EXPECT_TRUE(isLetterChar(QChar(0x00C0)));
    EXPECT_FALSE(isLetterChar(QChar(0x00BF))); // ¿
    EXPECT_FALSE(isLetterChar(QChar(0x0416))); // Cyrillic Zhe, beyond 255
    EXPECT_FALSE(isLetterChar(u'_'));
}

TEST(TextUtil, CaseMappingKeepsLength)
{
    // Each character maps to one: ß keeps its form in upper case instead of becoming SS, and
    // "İZMİR" lowers to five plain letters.
    EXPECT_EQ(upperText(u"straße"), QString::fromUtf8("STRAßE"));
    EXPECT_EQ(lowerText(u"ÀÉÎ"), QString::fromUtf8("àéî"));
    // Deseret letters live outside the basic plane and map within it.
    const QString deseretLower = QString::fromUtf8("\U00010428");
    EXPECT_EQ(upperText(deseretLower), QString::fromUtf8("\U00010400"));
    EXPECT_EQ(upperText(u"x1-y").size(), 4);
    EXPECT_EQ(lowerText(u"İZMİR"), "izmir");
    // Greek letters with iota subscript map to their single title-case forms, not to two letters
    // each.
    EXPECT_EQ(upperText(u"ᾀᾐᾠᾳῃῳ"), QString::fromUtf8("ᾈᾘᾨᾼῌῼ"));
}

TEST(TextUtil, CharacterPositionsSkipWholePairs)
{
    const QString t = QString::fromUtf8("a😀b");
    // charCount counts code points, so the emoji's two UTF-16 units count once; unitOffset turns a
    // character index into a unit offset, so index 2 lands at 3, past the pair.
    EXPECT_EQ(charCount(t), 3);
    EXPECT_EQ(unitOffset(t, 0), 0);
    EXPECT_EQ(unitOffset(t, 1), 1);
    EXPECT_EQ(unitOffset(t, 2), 3);
    EXPECT_EQ(unitOffset(t, 3), 4);
    // Indexes outside 0 to charCount clamp to the ends, 4 and 0.
    EXPECT_EQ(unitOffset(t, 9), 4);
    EXPECT_EQ(unitOffset(t, -1), 0);
    const QString lone = QString(QChar(0xD800)) + QLatin1Char('x'); // an unpaired half counts as one
    EXPECT_EQ(charCount(lone), 2);
    EXPECT_EQ(unitOffset(lone, 1), 1);
}

TEST(TextUtil, TextFinderAgreesWithQtComparison)
{
    const char* hays[] = {"Hello hello HELLO",
                          "École école ÉCOLE",
                          "ΣΊΣΥΦΟΣ σίσυφος",
                          "straße STRASSE",
                          "\U00010400\U00010428 x",
                          "aaaa",
                          "",
                          "abcabc"};
    const char* needles[] = {"hello", "HeLLo", "école", "É", "σ", "ς", "ß", "\U00010428", "aa", "bca", "x", "zz"};
    for (const char* h : hays) {
        const QString hay = QString::fromUtf8(h);
        for (const char* nd : needles) {
            const QString needle = QString::fromUtf8(nd);
            for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                const TextFinder finder(needle, cs);
                // Every start runs from 0 to hay.size() inclusive, so a search from the very end
                // is compared too.
                for (qsizetype from = 0; from <= hay.size(); ++from)
                    EXPECT_EQ(finder.indexIn(hay, from), hay.indexOf(needle, from, cs))
                        << h << " / " << nd << " cs=" << cs << " from " << from;
            }
        }
    }
    // An empty needle gives -1.
    EXPECT_EQ(TextFinder(QString(), Qt::CaseInsensitive).indexIn(u"abc"), -1);
}
