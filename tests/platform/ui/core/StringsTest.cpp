// String lists: lines with objects, texts in their three forms, name=value lines, sorting,
// duplicates and change events.
#include "platform/ui/Strings.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Copies the lines out by index, so one comparison covers count, order and content.
std::vector<std::string> Lines(const TStrings& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i));
    return lines;
}

using L = std::vector<std::string>;

} // namespace

TEST(StringList, LinesWithObjects)
{
    TStringList list;
    QObject a;
    QObject b;
    list.Add("one");
    list.AddObject("two", &a);
    // Inserting at 0 moves the existing lines up together with their objects, so the object of
    // "two" is then found at index 2.
    list.InsertObject(0, "zero", &b);
    EXPECT_EQ(Lines(list), (L{"zero", "one", "two"}));
    EXPECT_EQ(list.Objects(0), &b);
    EXPECT_EQ(list.Objects(2), &a);
    EXPECT_EQ(list.IndexOfObject(&a), 2);
    // Replacing the text of a line leaves the object attached to it in place.
    list.SetStrings(2, "TWO");
    EXPECT_EQ(list.Objects(2), &a);
    // Move takes the line out and puts it in at the new index, so the lines between shift by one;
    // Exchange below swaps two lines and leaves the others where they are.
    list.Move(2, 0);
    EXPECT_EQ(Lines(list), (L{"TWO", "zero", "one"}));
    EXPECT_EQ(list.Objects(0), &a);
    list.Exchange(0, 2);
    EXPECT_EQ(Lines(list), (L{"one", "zero", "TWO"}));
    list.Delete(1);
    EXPECT_EQ(Lines(list), (L{"one", "TWO"}));
    EXPECT_THROW(list.Strings(2), EStringListError);
    EXPECT_THROW(list.Delete(-1), EStringListError);
    // With two lines left, 3 lies beyond even the append position 2.
    EXPECT_THROW(list.Insert(3, "x"), EStringListError);
    try {
        list.Strings(5);
    } catch (const EStringListError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (5)");
    }
}

TEST(StringList, IndexOfIgnoresCaseInEveryScript)
{
    TStringList list;
    list.SetText("Alpha\nÉcole\n报表\n");
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    // The two accented letters differ in their UTF-8 bytes, so folding ASCII letters alone would
    // not find this line.
    EXPECT_EQ(list.IndexOf("école"), 1);
    EXPECT_EQ(list.IndexOf("报表"), 2);
    // The whole line must match; a beginning is not enough.
    EXPECT_EQ(list.IndexOf("Alph"), -1);
}

TEST(StringList, TextJoinsWithCrLfAndSplitsAtAnyBreak)
{
    TStringList list;
    // One text mixes the three line breaks: CR LF counts as a single break, and a lone CR or a
    // lone LF each count as one too.
    list.SetText("a\r\nb\rc\nd");
    EXPECT_EQ(Lines(list), (L{"a", "b", "c", "d"}));
    // The joined text ends with a break after the last line as well.
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
    // Two breaks in a row make an empty line, but the break at the end closes "b" and adds no
    // further line.
    list.SetText("a\n\nb\r\n");
    EXPECT_EQ(Lines(list), (L{"a", "", "b"}));
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt)
{
    // Each row is checked in both directions. A single empty line is written as a pair of quotes,
    // because an empty text already stands for a list without lines; among other lines the commas
    // alone show it.
    const struct {
        const char* name;
        L lines;
        const char* text;
    } rows[] = {
        {"plain", {"a", "b"}, "a,b"},
        {"blank inside", {"a b", "c"}, "\"a b\",c"},
        {"comma inside", {"a,b"}, "\"a,b\""},
        {"quote inside", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {"single empty line", {""}, "\"\""},
        {"empty among others", {"a", "", "b"}, "a,,b"},
        {"chinese", {"报表", "成本"}, "报表,成本"},
        {"nothing", {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TStringList list;
        for (const auto& line : row.lines)
            list.Add(line);
        EXPECT_EQ(list.CommaText(), row.text);
        TStringList back;
        back.SetCommaText(row.text);
        EXPECT_EQ(Lines(back), row.lines);
    }
}

TEST(StringList, SettingCommaTextSplitsAtBlanksOutsideQuotes)
{
    TStringList list;
    // The leading blank is skipped, the blank between a and b separates them, and the blank around
    // the quoted part is dropped. The comma at the end still opens one more, empty line.
    list.SetCommaText(" a b, \"c d\" ,e,");
    EXPECT_EQ(Lines(list), (L{"a", "b", "c d", "e", ""}));
}

TEST(StringList, DelimitedTextUsesDelimiterAndQuote)
{
    TStringList list;
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    // Inside quotes the delimiter is ordinary text and a doubled quote stands for one. Writing
    // back quotes the two lines that hold a delimiter or a quote and leaves "a" bare.
    list.SetDelimitedText("a;'b;c';'it''s'");
    EXPECT_EQ(Lines(list), (L{"a", "b;c", "it's"}));
    EXPECT_EQ(list.DelimitedText(), "a;'b;c';'it''s'");
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    list.SetText("User=admin\nCompany=K01\nnoequals\nEmpty=");
    EXPECT_EQ(list.Names(0), "User");
    // A line without an equals sign has no name, so its name reads as empty.
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Values("company"), "K01");
    EXPECT_EQ(list.Values("Missing"), "");
    EXPECT_EQ(list.ValueFromIndex(1), "K01");
    EXPECT_EQ(list.IndexOfName("EMPTY"), 3);
    list.SetValues("User", "guest");
    // The name ends at the first equals sign, so "Db=erp=1" gives back "erp=1" whole.
    list.SetValues("Db", "erp=1");
    EXPECT_EQ(list.Strings(0), "User=guest");
    EXPECT_EQ(list.Values("Db"), "erp=1");
    // Setting an empty value removes the line rather than leaving "Company=" behind.
    list.SetValues("Company", "");
    EXPECT_EQ(list.IndexOfName("Company"), -1);
}

TEST(StringList, SortedListsKeepOrderAndHandleDuplicates)
{
    TStringList list;
    list.SetText("pear\nApple\nfig");
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (L{"Apple", "fig", "pear"}));
    // In a sorted list Add returns the place the order gives, here 1, between Apple and fig.
    EXPECT_EQ(list.Add("banana"), 1);
    EXPECT_EQ(list.Add("APPLE"), 0); // dupIgnore: the existing line
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOf("PEAR"), 3);
    // A caller-chosen position could break the order, so Insert and SetStrings are refused while
    // the list is sorted.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    EXPECT_THROW(list.SetStrings(0, "x"), EStringListError);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("Fig"), EStringListError);
    list.SetDuplicates(dupAccept);
    list.Add("Fig");
    EXPECT_EQ(list.Count(), 5);
    int index = -1;
    // On a miss Find still reports where the text would go: after Apple and banana, so 2.
    EXPECT_FALSE(list.Find("cherry", index));
    EXPECT_EQ(index, 2);
}

TEST(StringList, CustomSortByComparison)
{
    TStringList list;
    list.SetText("10\n9\n100\n1");
    // The comparison is given line indexes, not texts, and must fetch the lines itself. Comparing
    // as numbers puts 9 before 10, which an order by text would not.
    list.CustomSort([](TStringList& l, int a, int b) { return std::stoi(l.Strings(a)) - std::stoi(l.Strings(b)); });
    EXPECT_EQ(Lines(list), (L{"1", "9", "10", "100"}));
}

TEST(StringList, ChangeEventsFireAroundEachChangeOrOnceAroundAnUpdate)
{
    TStringList list;
    std::vector<std::string> events;
    list.OnChanging = TNotifyEvent([&](TObject*) { events.push_back("changing"); });
    list.OnChange = TNotifyEvent([&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        events.push_back("change");
    });
    list.Add("a");
    EXPECT_EQ(events, (L{"changing", "change"}));
    events.clear();
    // Updates nest: OnChanging fires when the outermost one begins, and OnChange waits for its
    // EndUpdate, so the inner EndUpdate fires nothing.
    list.BeginUpdate();
    list.Add("b");
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(events, (L{"changing"}));
    list.EndUpdate();
    EXPECT_EQ(events, (L{"changing", "change"}));
    events.clear();
    // SetText replaces the whole content but counts as one change.
    list.SetText("x\ny");
    EXPECT_EQ(events, (L{"changing", "change"}));
}

TEST(StringList, AssignCopiesLinesAndObjects)
{
    // Declared before the lists, so the pointer they hold stays good until both are gone.
    QObject marker;
    TStringList source;
    source.AddObject("a", &marker);
    source.Add("b");
    TStringList copy;
    copy.Add("old");
    // The old line goes, and the objects come over as the same pointers, not as copies.
    copy.Assign(&source);
    EXPECT_EQ(Lines(copy), (L{"a", "b"}));
    EXPECT_EQ(copy.Objects(0), &marker);
    EXPECT_TRUE(copy.Equals(source));
}

TEST(StringList, AnIgnoredDuplicateAddedWithAnObjectKeepsTheExistingObject)
{
    QObject first;
    QObject second;
    TStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.AddObject("WO260001", &first), 0);
    std::vector<std::string> events;
    // Attached after the first line went in, so the log starts with the ignored duplicate.
    list.OnChange = TNotifyEvent([&](TObject*) { events.push_back("change"); });
    // The text matches except for case, so the call returns the existing index 0 and must not hang
    // its own object on that line.
    EXPECT_EQ(list.AddObject("wo260001", &second), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Objects(0), &first);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(list.AddObject("WO260002", &second), 1);
    EXPECT_EQ(list.Objects(1), &second);
    EXPECT_EQ(events, (L{"change"})) << "the line and its object are one change";
}

TEST(StringList, CaseBlindOrderMatchesFoldingBothTexts)
{
    // Folding maps letters to lower case: "_" (0x5F) lies between the upper and the lower
    // letters, so it sorts before "A" here although it comes after it in the plain codes.
    const struct {
        const char* a;
        const char* b;
    } pairs[] = {
        {"_x", "Ax"},     {"Ax", "_x"},     {"abc", "ABD"},      {"ABC", "abc"},
        {"ab", "AB报表"}, {"报表", "报"},    {"WO1 工单", "wo1 料号"}, {"WO2 工单", "wo1 工单"},
        {"École", "école"}, {"éa", "Éb"},  {"", "a"},           {"a", ""},
        {"[", "a"},       {"Z", "["},       {"a\xE6", "a\xE6"},  {"a\xFF", "A"},
    };
    // The pairs include equal texts, prefixes, empty texts, the codes between upper and lower case
    // letters, and byte sequences that are not complete UTF-8.
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.a) + " / " + pair.b);
        // Qt's comparison of the decoded texts is the reference the list's own ordering must agree
        // with.
        const int expected = QString::fromUtf8(pair.a).compare(QString::fromUtf8(pair.b), Qt::CaseInsensitive);
        const int order = AnsiCompareText(pair.a, pair.b);
        // The sign is compared, not the number, since the size of a comparison result carries no
        // meaning.
        EXPECT_EQ(order < 0, expected < 0);
        EXPECT_EQ(order == 0, expected == 0);
    }
}

TEST(StringList, LinesStayRightThroughManyReplacementsAndDeletions)
{
    // Replaced and deleted texts leave unused room behind that is given back now and then:
    // every line must read the same as in a plain vector doing the same.
    TStringList list;
    QObject marker;
    std::vector<std::string> expected;
    for (int round = 0; round < 400; ++round) {
        // The round number makes texts distinct, and zero to six added letters vary their length,
        // so replacements and deletions leave gaps of different sizes.
        const std::string text = "行" + std::to_string(round) + std::string(static_cast<size_t>(round % 7), 'x');
        list.AddObject(text, &marker);
        expected.push_back(text);
        if (round % 3 == 0) {
            // A line was added just above, so the count is at least 1 and the remainder is a valid
            // index. Multiplying the round spreads the places over the list.
            const int at = (round * 31) % list.Count();
            list.SetStrings(at, text + "改");
            expected[static_cast<size_t>(at)] = text + "改";
        }
        if (round % 4 == 1) {
            const int at = (round * 17) % list.Count();
            list.Delete(at);
            expected.erase(expected.begin() + at);
        }
        if (round % 50 == 49) {
            list.Exchange(0, list.Count() - 1);
            std::swap(expected.front(), expected.back());
        }
    }
    // 400 additions less 100 deletions leave 300 lines to compare.
    EXPECT_EQ(Lines(list), expected);
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.Objects(i), &marker);
    // Emptying from the front moves the remaining lines down each time; one is kept so that the
    // insertion below still has a neighbour to shift.
    while (list.Count() > 1) {
        list.Delete(0);
        expected.erase(expected.begin());
    }
    EXPECT_EQ(Lines(list), expected);
    list.Insert(0, "首");
    EXPECT_EQ(Lines(list), (L{"首", expected.back()}));
}
