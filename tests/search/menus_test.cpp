/*
 * Checks the menus and prompts that lead a caller to a search, by running them against a fake door
 * and comparing what comes back. Each test builds a MenuDoor, sets up its lists, queues the
 * caller's keys, calls one menu or prompt, then looks at the returned answer, the state left in
 * door.search and the text sent or shown. Keys for the list menu must go through answerListMenu
 * before the call, while the other functions take keys fed straight to the serial side. The sent
 * text is compared byte for byte, so blank lines and colour codes count.
 */
#include "search/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_host.h"

namespace {

// Complete ANSI sequences: bold, a foreground colour, black background. The order of the
// attributes matters, because the tests compare them as plain text.
const std::string cyan = "\x1b[1;36;40m";
const std::string green = "\x1b[1;32;40m";
const std::string yellow = "\x1b[1;33;40m";
const std::string white = "\x1b[1;37;40m";

// A remote caller without colour, so what is sent reads as plain lines.
struct MenuDoor : TestDoor {
    // Leaves the door without colour; a test that checks colours calls makeRemote(true)
    // afterwards.
    explicit MenuDoor(int listCount = 3) {
        makeRemote(false);
        door.console.restrictScrolling(1, 23);  // rows 24 and 25 hold the caller's details
        door.config.bbsName = "The Node BBS";
        door.config.listCount = static_cast<std::int16_t>(listCount);
        // Lists are numbered from 1, so the number shown in the menu is also the index into lists.
        // Slot 0 is not filled in.
        for (int n = 1; n <= listCount; ++n) {
            door.config.lists[n].listName = "List " + std::to_string(n);
            door.config.lists[n].listFile = "LIST" + std::to_string(n) + ".TXT";
        }
    }
    // The list menu discards what was typed before its question, so its answer comes later:
    // when the door first waits for the line.
    void answerListMenu(const std::string& typed) {
        // Only stores the answer. The hook below holds a pointer to this object, so the MenuDoor
        // must stay where it is once this has been called.
        pending = typed;
        keyboard.lineHasInput = [this] {
            serial.feed(pending);
            // Emptied after the first delivery; otherwise each further poll would type the same
            // answer again.
            pending.clear();
            return !serial.incoming.empty();
        };
    }
    // The answer to the list menu that has not yet reached the serial side.
    std::string pending;

    // Lines as the caller receives them, split at CR LF.
    std::vector<std::string> sentLines() const {
        std::vector<std::string> lines;
        std::string::size_type start = 0;
        for (;;) {
            std::string::size_type end = serial.sent.find("\r\n", start);
            if (end == std::string::npos) break;
            lines.push_back(serial.sent.substr(start, end - start));
            start = end + 2;
        }
        // What follows the last CR LF counts as a line even when empty: "a\r\n" gives "a" and "".
        // Expected lists for text that ends in CR LF therefore need a closing empty string.
        lines.push_back(serial.sent.substr(start));
        return lines;
    }
};

// The number must arrive padded to two characters, such as " 1" or "12", or the columns will not
// line up with the menu.
std::string entryLine(const std::string& number, const std::string& name) {
    return "            [" + number + "] - " + name;
}

TEST(ListMenu, ShowsTheConfiguredListsInTheirColours) {
    MenuDoor t;
    t.makeRemote(true);
    t.door.config.lists[2].listName.clear();  // skipped, and its number is not reused
    t.answerListMenu("3\r");
    EXPECT_EQ(listMenu(t.door), ListMenuAnswer::listSelected);

    EXPECT_EQ(t.serial.sent, "\r\n\r\n" + cyan + " Which list would you like to search:\r\n\r\n" +
                                 white + "            [ 1] - " + yellow + "List 1\r\n\r\n" +
                                 white + "            [ 3] - " + yellow + "List 3\r\n\r\n\r\n" +
                                 white + "            [ 0] - " + yellow + "Return to The Node BBS\r\n\r\n" +
                                 cyan + " Your choice: 3\r\n");
    // The local screen is compared with plain \n line ends and no colour codes, so the same menu
    // is checked a second time in a different form.
    EXPECT_EQ(t.screen(),
              "\n\n Which list would you like to search:\n\n" + entryLine(" 1", "List 1") + "\n\n" +
                  entryLine(" 3", "List 3") + "\n\n\n" + entryLine(" 0", "Return to The Node BBS") +
                  "\n\n Your choice: 3");
    // Local colours: white brackets, yellow names, cyan question.
    EXPECT_EQ(t.door.console.cell(5, 13).fg, 15);
    // Rows and columns count from 1. Twelve blanks put the bracket at column 13, and "[ 1] - "
    // takes seven places, so the name starts at column 20.
    EXPECT_EQ(t.door.console.cell(5, 20).fg, 14);
    EXPECT_EQ(t.door.console.cell(3, 2).fg, 11);
}

TEST(ListMenu, SpacingDependsOnTheConfiguredCount) {
    struct Case {
        int listCount;
        bool doubleSpaced;
        bool blankBeforeZero;
    };
    // The counts sit on both sides of each change: entries are double spaced up to 5 lists and
    // single spaced from 6, and the blank line before entry 0 goes at 17.
    for (Case c : {Case{1, true, true}, Case{5, true, true}, Case{6, false, true}, Case{16, false, true},
                   Case{17, false, false}, Case{18, false, false}}) {
        SCOPED_TRACE(c.listCount);
        MenuDoor t(c.listCount);
        // With 6 lists only five are shown, yet the spacing is already that of six.
        t.door.config.lists[1].listName.clear();  // an empty name still counts towards the spacing
        t.answerListMenu("\r");
        listMenu(t.door);

        std::vector<std::string> expected = {"", "", " Which list would you like to search:", ""};
        // Starts at 2 because list 1 has no name; with a count of 1 no entry is expected at all.
        for (int n = 2; n <= c.listCount; ++n) {
            expected.push_back(entryLine((n < 10 ? " " : "") + std::to_string(n), "List " + std::to_string(n)));
            if (c.doubleSpaced) expected.push_back("");
        }
        if (c.blankBeforeZero) expected.push_back("");
        expected.push_back(entryLine(" 0", "Return to The Node BBS"));
        expected.push_back("");
        expected.push_back(" Your choice: ");
        // The caller's empty answer still ends in CR LF, which leaves this empty last line.
        expected.push_back("");
        EXPECT_EQ(t.sentLines(), expected);
    }
}

TEST(ListMenu, AnswersAreJudgedAgainstTheNumbersShown) {
    struct Case {
        int listCount;
        std::string answer;
        ListMenuAnswer result;
        int selected;
    };
    // "11 12" is cut to "11" and picks list 11. "12" is refused with three lists but accepted with
    // twelve. "01" is refused though it is worth 1, since the menu shows " 1". One blank leaves
    // the menu, two blanks redraw it.
    const std::vector<Case> cases = {
        {3, "", ListMenuAnswer::leave, 0},
        {3, " ", ListMenuAnswer::leave, 0},
        {3, "0", ListMenuAnswer::leave, 0},
        {3, " 0", ListMenuAnswer::leave, 0},
        {3, "2", ListMenuAnswer::listSelected, 2},
        {3, "1 2", ListMenuAnswer::listSelected, 1},  // only the first two characters count
        {3, " 3", ListMenuAnswer::listSelected, 3},
        {3, "4", ListMenuAnswer::redraw, 0},
        {3, "12", ListMenuAnswer::redraw, 0},
        {3, "01", ListMenuAnswer::redraw, 0},
        {3, "a", ListMenuAnswer::redraw, 0},
        {3, "2 ", ListMenuAnswer::listSelected, 2},
        {3, "  ", ListMenuAnswer::redraw, 0},
        {12, "0 1", ListMenuAnswer::leave, 0},  // found inside "10 11"
        {12, "12", ListMenuAnswer::listSelected, 12},
        {12, "11 12", ListMenuAnswer::listSelected, 11},
        {18, "18 0", ListMenuAnswer::listSelected, 18},
        {18, "19", ListMenuAnswer::redraw, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.answer + "\" of " + std::to_string(c.listCount));
        MenuDoor t(c.listCount);
        // Stale values from an earlier search, so the checks below show that listMenu resets all
        // three whatever the answer was.
        t.door.term.lineCount = 9;
        t.door.search.matchFound = true;
        t.door.search.listUnavailable = true;
        t.answerListMenu(c.answer + "\r");
        EXPECT_EQ(listMenu(t.door), c.result);
        EXPECT_EQ(t.door.term.lineCount, 0);
        EXPECT_FALSE(t.door.search.matchFound);
        EXPECT_FALSE(t.door.search.listUnavailable);
        // In the other cases the 0 in selected is only a filler and is not compared.
        if (c.result == ListMenuAnswer::listSelected) {
            EXPECT_EQ(t.door.search.selectedList, c.selected);
            EXPECT_EQ(t.door.search.searchFile, "LIST" + std::to_string(c.selected) + ".TXT");
        }
    }
}

TEST(ListMenu, AnEntryWithoutAFileIsChosenButOnlyRedraws) {
    MenuDoor t;
    t.door.config.lists[2].listFile.clear();
    t.answerListMenu("2\r");
    EXPECT_EQ(listMenu(t.door), ListMenuAnswer::redraw);
    // The number is stored even though the answer is redraw, so code that calls listMenu must go
    // by the returned answer and not by selectedList.
    EXPECT_EQ(t.door.search.selectedList, 2);
}

TEST(ListMenu, KeysTypedBeforeTheQuestionAreDiscarded) {
    MenuDoor t;
    t.serial.feed("9\r");  // typed ahead: would be rejected if it were read
    t.answerListMenu("2\r");
    EXPECT_EQ(listMenu(t.door), ListMenuAnswer::listSelected);
    EXPECT_EQ(t.door.search.selectedList, 2);
    // One flush exactly: another one after the question could throw away the real answer.
    EXPECT_EQ(t.serial.flushes, 1);
}

// A column above 0 means the list offers that search; 0 and -1 both mean it does not. Only the
// last key in keys should be accepted.
struct ModeCase {
    std::int16_t areaColumn;
    std::int16_t stateColumn;
    std::string keys;
    ModeMenuAnswer result;
};

TEST(SearchModeMenu, OffersOnlyTheModesTheListSupports) {
    const std::vector<ModeCase> cases = {
        {1, 40, "a", ModeMenuAnswer::areaCode},
        {1, 40, "S", ModeMenuAnswer::state},
        {1, 40, "k", ModeMenuAnswer::keyWord},
        {1, 40, "xm", ModeMenuAnswer::listMenu},
        {0, -1, "ask", ModeMenuAnswer::keyWord},  // A and S are not offered, so they do nothing
        {0, 40, "as", ModeMenuAnswer::state},
        {1, 0, "sa", ModeMenuAnswer::areaCode},
        {0, 0, "\r 1M", ModeMenuAnswer::listMenu},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuDoor t;
        // Must be set before the call, because the modes offered depend on the columns of the
        // selected list.
        t.door.search.selectedList = 2;
        t.door.config.lists[2].areaColumn = c.areaColumn;
        t.door.config.lists[2].stateColumn = c.stateColumn;
        t.door.search.matchFound = true;
        t.serial.feed(c.keys);
        EXPECT_EQ(searchModeMenu(t.door), c.result);
        EXPECT_FALSE(t.door.search.matchFound);
        // Shows that the accepted key was the last one. Had "ask" been answered at the A, "sk"
        // would still be waiting here.
        EXPECT_TRUE(t.serial.incoming.empty());

        std::vector<std::string> expected = {"", " Select search mode:", ""};
        if (c.areaColumn > 0) expected.insert(expected.end(), {"             [A]  - Search by Area Code.", ""});
        if (c.stateColumn > 0) expected.insert(expected.end(), {"             [S]  - Search by State.", ""});
        // The first empty string after the key word entry is its normal spacing, the second an
        // extra blank line that sets the M entry apart.
        expected.insert(expected.end(), {"             [K]  - Search by Key word.", "", "",
                                         "             [M]  - Zandroft MAIN MENU", "", " Your choice: "});
        EXPECT_EQ(t.sentLines(), expected);  // the key pressed is not shown
    }
}

TEST(SearchModeMenu, ColoursOfTheMenu) {
    MenuDoor t;
    t.makeRemote(true);
    t.door.search.selectedList = 1;
    // Only the area column is set. The expected text has no S entry, so the test relies on
    // stateColumn starting out at 0 or below.
    t.door.config.lists[1].areaColumn = 1;
    t.serial.feed("m");
    searchModeMenu(t.door);
    EXPECT_EQ(t.serial.sent, "\r\n" + cyan + " Select search mode:\r\n\r\n" + green +
                                 "             [A]  - Search by Area Code.\r\n\r\n" + green +
                                 "             [K]  - Search by Key word.\r\n\r\n\r\n" + green +
                                 "             [M]  - Zandroft MAIN MENU\r\n\r\n" + cyan + " Your choice: ");
}

struct PromptCase {
    std::string typed;
    PromptAnswer result;
    std::string searchText;
};

// Runs one prompt through its cases, with a new door for each so that nothing carries over. Enter
// is added here, so typed holds only the characters before it.
void expectPrompt(PromptAnswer (*prompt)(Door&), SearchMode mode, const std::vector<PromptCase>& cases) {
    for (const PromptCase& c : cases) {
        SCOPED_TRACE("\"" + c.typed + "\"");
        MenuDoor t;
        // A marker: an answer that starts no search must leave the previous search text untouched.
        t.door.search.searchText = "old";
        t.serial.feed(c.typed + "\r");
        EXPECT_EQ(prompt(t.door), c.result);
        if (c.result == PromptAnswer::search) {
            EXPECT_EQ(t.door.search.searchText, c.searchText);
            EXPECT_EQ(t.door.search.searchMode, mode);
        } else {
            EXPECT_EQ(t.door.search.searchText, "old");
        }
    }
}

TEST(AreaCodePrompt, AcceptsThreeCharactersWorthAtLeast100) {
    // Both length and value count. "099" has three characters but is worth 99, " 21" is worth 21,
    // and "2134" is large enough but too long. Only an empty answer goes back to the mode menu;
    // other refusals ask again.
    expectPrompt(areaCodePrompt, SearchMode::areaCode,
                 {
                     {"", PromptAnswer::modeMenu, ""},
                     {"099", PromptAnswer::repeat, ""},
                     {"100", PromptAnswer::search, "100"},
                     {"999", PromptAnswer::search, "999"},
                     {"1E2", PromptAnswer::search, "1E2"},  // worth 100, searched as typed
                     {"12", PromptAnswer::repeat, ""},
                     {"2134", PromptAnswer::repeat, ""},
                     {"abc", PromptAnswer::repeat, ""},
                     {" 21", PromptAnswer::repeat, ""},
                     {"   ", PromptAnswer::repeat, ""},
                 });
}

TEST(StatePrompt, TakesAnyTwoCharactersUpperCased) {
    // The blank put in front keeps the letters from matching inside a word: " CA" is not found in
    // "Reca". Unlike the area code prompt, a wrong length returns to the mode menu instead of
    // asking again.
    expectPrompt(statePrompt, SearchMode::state,
                 {
                     {"ca", PromptAnswer::search, " CA"},
                     {"Ny", PromptAnswer::search, " NY"},
                     {"1!", PromptAnswer::search, " 1!"},
                     {"", PromptAnswer::modeMenu, ""},
                     {"c", PromptAnswer::modeMenu, ""},
                     {"cal", PromptAnswer::modeMenu, ""},
                 });
}

TEST(KeyWordPrompt, UpperCasesAsciiLettersAndKeepsBlanks) {
    // Blanks typed around a word become part of the search, so " BBS " needs a blank on both sides
    // to match. The byte \x82 is no ASCII letter and passes unchanged.
    expectPrompt(keyWordPrompt, SearchMode::keyWord,
                 {
                     {"modem", PromptAnswer::search, "MODEM"},
                     {" bbs ", PromptAnswer::search, " BBS "},
                     {"caf\x82", PromptAnswer::search, "CAF\x82"},
                     {"", PromptAnswer::modeMenu, ""},
                 });
}

TEST(Prompts, TextsAndColours) {
    struct Case {
        PromptAnswer (*prompt)(Door&);
        std::string question;
        bool clears;
    };
    const std::vector<Case> cases = {
        {areaCodePrompt, " Enter 3 DIGIT AREA CODE to search for: ", false},
        {statePrompt, " Enter 2 LETTER STATE NAME to search for: ", false},
        {keyWordPrompt, " Enter Key Word to search for: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        MenuDoor t;
        t.makeRemote(true);
        t.serial.feed("\r");
        c.prompt(t.door);
        // The form feed is what the remote caller gets when the screen is cleared. The std::string
        // wrapper is needed because two character literals cannot be joined with a plus sign.
        EXPECT_EQ(t.serial.sent, std::string(c.clears ? "\f" : "") + "\r\n\r\n" + green +
                                     " Press [enter] for previous menu, or\r\n" + green + c.question + "\r\n");
    }
}

TEST(Prompts, OnlyTheKeyWordPromptClearsTheScreen) {
    MenuDoor area;
    area.serial.feed("12\r");
    // Stops the test here on failure, since the screen compared below only makes sense after one
    // refused and one accepted answer on the same door.
    ASSERT_EQ(areaCodePrompt(area.door), PromptAnswer::repeat);
    area.serial.feed("213\r");
    ASSERT_EQ(areaCodePrompt(area.door), PromptAnswer::search);
    // The repeated prompt stands below the rejected answer.
    EXPECT_EQ(area.screen(), "\n\n Press [enter] for previous menu, or\n"
                             " Enter 3 DIGIT AREA CODE to search for: 12\n\n\n"
                             " Press [enter] for previous menu, or\n"
                             " Enter 3 DIGIT AREA CODE to search for: 213");

    MenuDoor key;
    // Put on the local screen beforehand, so that its absence afterwards proves the clearing.
    key.door.console.write("left over");
    key.serial.feed("x\r");
    keyWordPrompt(key.door);
    EXPECT_EQ(key.screen().find("left over"), std::string::npos);
    EXPECT_NE(key.screen().find(" Enter Key Word to search for: x"), std::string::npos);  // echoed as typed
}

}  // namespace
