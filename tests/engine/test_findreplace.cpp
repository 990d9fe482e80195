/*
 * Tests findReplace with its case, swap, start and count arguments, and checks that a bad start or
 * count is logged and yields an empty text. It also tests replaceSingle, which reads its values
 * from the text boxes of RenameOptions, and replaceBatch, which applies its items one after
 * another. Each test gets a new Logs in the program folder.
 */
#include "engine/findreplace.h"
#include "engine/logs.h"
#include "platform/system/failure.h"
#include "test_support.h"

class FindReplaceTest : public TempEnv {
protected:
    void SetUp() override
    {
        TempEnv::SetUp();
        logs = std::make_unique<Logs>(programFolder());
    }
    // panel is passed to every call, but as the log test shows, its case and swap values appear
    // only in the error lines.
    QString run(const char* source, const char* find, const char* replace, int cs, int swap, int start, int count)
    {
        return findReplace(QString::fromUtf8(source), QString::fromUtf8(find), QString::fromUtf8(replace), cs, swap,
                           start, count, panel, *logs);
    }
    RenameOptions panel;
    std::unique_ptr<Logs> logs;
};

// start counts characters left alone, so a start at or past the length changes nothing. A count of
// 0 or -1 replaces every match. Inserted text is not searched again, so "aaaa" with "aa" to "a"
// gives "aa". In swap mode a count of 1 exchanges the first occurrence of each text, and an empty
// replacement is not itself searched for, so only the "a"s vanish. An empty find gives an empty
// result.
TEST_F(FindReplaceTest, Table)
{
    const struct {
        const char* source;
        const char* find;
        const char* replace;
        int cs, swap, start, count;
        const char* expected;
    } cases[] = {
        {"Hello hello", "hello", "bye", 0, 0, 0, 0, "bye bye"},
        {"Hello hello", "hello", "bye", 1, 0, 0, 0, "Hello bye"},
        {"HELLO", "hello", "bye", 0, 0, 0, 0, "bye"},
        {"aaaaa", "a", "b", 0, 0, 3, 0, "aaabb"},
        {"aaaaa", "a", "b", 0, 0, 5, 0, "aaaaa"},
        {"aaaaa", "a", "b", 0, 0, 9, 0, "aaaaa"},
        {"a-a-a", "a", "b", 0, 0, 0, 1, "b-a-a"},
        {"a-a-a", "a", "b", 0, 0, 0, 2, "b-b-a"},
        {"a-a-a", "a", "b", 0, 0, 2, 1, "a-b-a"},
        {"a-a-a", "a", "b", 0, 0, 0, -1, "b-b-b"},
        {"aaaa", "aa", "a", 0, 0, 0, 0, "aa"},
        {"a", "a", "aa", 0, 0, 0, 0, "aa"},
        {"abc", "x", "y", 0, 0, 0, 0, "abc"},
        {"abc", "b", "", 0, 0, 0, 0, "ac"},
        // swap
        {"left-right", "left", "right", 0, 1, 0, 0, "right-left"},
        {"a-b-a-b", "a", "b", 0, 1, 0, 1, "b-a-a-b"},
        {"Left-RIGHT", "left", "right", 0, 1, 0, 0, "right-left"},
        {"Left-RIGHT", "left", "right", 1, 1, 0, 0, "Left-RIGHT"},
        {"a-b-a-b", "a", "b", 0, 1, 2, 0, "a-a-b-a"},
        {"ab-ba", "a", "", 0, 1, 0, 0, "b-b"},
        // A "*" is an ordinary character of a Linux name and survives the swap.
        {"a*b", "a", "b", 0, 1, 0, 0, "b*a"},
        {"x*y", "x", "*", 0, 1, 0, 0, "*xy"},
        // The start counts characters: one outside the basic plane is one.
        {"😀aa", "a", "b", 0, 0, 1, 0, "😀bb"},
        {"😀😀a", "a", "b", 0, 0, 2, 0, "😀😀b"},
        {"😀😀a", "😀", "x", 0, 0, 1, 0, "😀xa"},
        {"😀a", "a", "b", 0, 0, 2, 0, "😀a"},
        // empty source or find
        {"", "a", "b", 0, 0, 0, 0, ""},
        {"abc", "", "b", 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.source, c.find, c.replace, c.cs, c.swap, c.start, c.count), QString::fromUtf8(c.expected))
            << c.source << " find " << c.find << " repl " << c.replace << " cs" << c.cs << " swap" << c.swap << " start"
            << c.start << " count" << c.count;
    // None of the cases above may log anything.
    EXPECT_EQ(logs->errorLogged, 0);
    EXPECT_EQ(readText(logs->errorFile()), QString());
}

TEST_F(FindReplaceTest, BadStartOrCountIsLoggedAndGivesEmpty)
{
    panel.caseSensitive = 1;
    panel.swapMode = 0;
    // A start of 32767 is logged as error 6 (Overflow), while a negative start or a count below -1
    // is logged as error 5. Each of these gives the empty text.
    EXPECT_EQ(run("abc", "b", "x", 0, 1, 32767, 0), QString());
    EXPECT_EQ(run("abc", "b", "x", 0, 0, -1, 0), QString());
    EXPECT_EQ(run("abc", "b", "x", 0, 0, 0, -2), QString());
    // errorLogged reads -1 once any error has been written.
    EXPECT_EQ(logs->errorLogged, -1);
    const QStringList lines = readLines(logs->errorFile());
    ASSERT_EQ(lines.size(), 3);
    // The CASE and SWAP values are the panel's, not the call's.
    EXPECT_TRUE(lines[0].endsWith(") Error 6 (Overflow) Find & Replace: SOURCE=abc FIND=b REPLACE: x CASE: 1 SWAP=0"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("Error 5 (Invalid procedure call or argument) Find & Replace: SOURCE=abc"));
    EXPECT_TRUE(lines[2].contains("Error 5 "));
}

TEST_F(FindReplaceTest, SinglePairReadsTheBoxes)
{
    RenameOptions o;
    o.findText = "a";
    o.replaceText = "b";
    o.replaceStart = "1";
    // The count box text "1 time" is read as a count of 1.
    o.replaceCount = "1 time";
    EXPECT_EQ(replaceSingle("aaa", o, *logs), "aba");
    o.replaceStart = "40000";
    // replaceSingle throws for a bad start instead of logging it.
    EXPECT_THROW(replaceSingle("aaa", o, *logs), platform::Failure); // the caller reports it
}

TEST_F(FindReplaceTest, BatchItemsWorkOnThePreviousResult)
{
    std::vector<BatchReplaceItem> items;
    // The fields are find, replace, case, swap, start and count, in that order.
    items.push_back({"a", "b", 0, 0, 0, 0});
    items.push_back({"b", "c", 0, 0, 0, 0});
    EXPECT_EQ(replaceBatch("a", items, panel, *logs), "c");
    items.push_back({"C", "x", 1, 0, 0, 0}); // case-sensitive: no match
    items.push_back({"c", "y", 0, 0, 1, 1}); // start 1 keeps the first character
    // Traced: "aa" becomes "bb", then "cc". "C" does not match. The last item keeps the first
    // character and replaces one "c", giving "cy".
    EXPECT_EQ(replaceBatch("aa", items, panel, *logs), "cy");
    EXPECT_EQ(replaceBatch("zz", {}, panel, *logs), "zz");
}
