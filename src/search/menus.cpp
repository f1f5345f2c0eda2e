/*
 * Asks the caller what to search and how: which list, then which kind of search, then the text to
 * look for. Each question draws its lines, reads an answer and returns a value saying where to go
 * next; none calls the next one. The choices stay in door.search: listMenu leaves the list and its
 * file there, and the prompts leave searchText and searchMode for the scan. listMenu must have
 * selected a list before searchModeMenu looks up its entry.
 */
#include "search/menus.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "ascii/letter_case.h"
#include "records/door.h"
#include "records/program_constants.h"
#include "search/list_files.h"
#include "terminal/input.h"
#include "terminal/kit_calls.h"
#include "terminal/output.h"
#include "text/number_parse.h"

namespace {

const ListEntry& selectedEntry(const Door& door) { return door.config.lists[door.search.selectedList]; }

// Entry numbers stand right-aligned in two characters between the brackets.
std::string entryBracket(int n) {
    std::string number = std::to_string(n);
    std::string bracket = "            [";
    // 7 gives "[ 7] - " and 12 gives "[12] - ", so the names line up below each other; a
    // three-digit number would push its name one column right.
    if (number.size() < 2) bracket += ' ';
    bracket += number;
    bracket += "] - ";
    return bracket;
}

// Entry 0 of the list menu, which goes back to the BBS.
std::string returnText(std::string_view bbsName) { return std::string("Return to ").append(bbsName); }

void showEntry(Door& door, int n, const std::string& name) {
    setWhite(door);
    putText(door, entryBracket(n));
    setYellow(door);
    putLine(door, name);
}

// The list number is read from the first two characters only; blanks do not count.
std::int16_t listChoice(std::string_view answer) {
    double value = parseNumber(answer.substr(0, 2));
    return static_cast<std::int16_t>(std::trunc(std::fabs(value)));
}

void showPromptHead(Door& door, std::string_view question) {
    endLine(door);
    endLine(door);
    setGreen(door);
    putLine(door, " Press [enter] for previous menu, or");
    setGreen(door);
    putText(door, question);
}

}  // namespace

bool isOffered(const ListEntry& entry) { return !entry.listName.empty(); }

// The same row that showEntry draws, but as one string without its colours.
std::string menuLine(int n, std::string_view text) { return entryBracket(n).append(text); }

std::string returnMenuLine(std::string_view bbsName) { return menuLine(0, returnText(bbsName)); }

std::string allowedModeKeys(const ListEntry& entry) {
    // A search mode whose column the list lacks is not offered, so its key does nothing.
    std::string keys;
    if (entry.areaColumn > 0) keys += 'A';
    if (entry.stateColumn > 0) keys += 'S';
    return keys + "KM";
}

ListMenuAnswer listMenu(Door& door) {
    // A failed read leaves both flags as they were: showListFailed sets listUnavailable, and
    // runSearch returns before it clears matchFound. Without this reset, a later search that finds
    // nothing could end with the "End of search" text.
    door.search.listUnavailable = false;
    door.search.matchFound = false;

    endLine(door);
    endLine(door);
    setCyan(door);
    putLine(door, " Which list would you like to search:");
    endLine(door);

    // The answer must occur somewhere in this text, so only the numbers shown (and 0) pass.
    std::string validNumbers;
    const DoorConfig& config = door.config;
    for (int n = 1; n <= config.listCount; ++n) {
        const ListEntry& entry = config.lists[n];
        if (!isOffered(entry)) continue;
        showEntry(door, n, entry.listName);
        if (config.listCount < 6) endLine(door);
        // The blank keeps neighbours apart: without it, lists 1 and 2 would give "12", and that
        // answer would pass the test below.
        validNumbers += ' ';
        validNumbers += std::to_string(n);
    }
    // With 16 one-row entries this blank line makes 24 line steps in all, prompt included; from 17
    // entries on it is dropped to save the row.
    if (config.listCount < 17) endLine(door);

    showEntry(door, 0, returnText(config.bbsName));
    endLine(door);
    setCyan(door);
    putText(door, " Your choice: ");

    comFlushInput(door);  // keys typed ahead of the question are not an answer to it
    validNumbers += " 0";
    std::string answer = readLine(door);
    door.term.lineCount = 0;

    // With lists 1 and 3 offered the text is " 1 3 0": "3" passes and "2" draws the menu again. An
    // empty answer is found in any text, so it goes on to listChoice too.
    if (validNumbers.find(answer) == std::string::npos) return ListMenuAnswer::redraw;
    std::int16_t choice = listChoice(answer);
    if (choice == 0) return ListMenuAnswer::leave;

    // Set before the file is checked, because listInWords names the list by selectedList. Copying
    // listFile afresh also undoes the name resolveListFile may have put in searchFile.
    door.search.selectedList = choice;
    door.search.searchFile = config.lists[choice].listFile;
    if (door.search.searchFile.empty()) {
        // Otherwise the sysop would see only the menu drawn again, with nothing to say why.
        logEvent(door, listInWords(door) + " has no LISTFILE=: the list menu is shown again");
        return ListMenuAnswer::redraw;
    }
    return ListMenuAnswer::listSelected;
}

ModeMenuAnswer searchModeMenu(Door& door) {
    door.search.matchFound = false;
    // Stays undecided until a prompt accepts an answer; the scan matches no line in that mode.
    door.search.searchMode = SearchMode::undecided;
    const ListEntry& entry = selectedEntry(door);
    // One string decides both which entries are drawn and which keys readKey is given, so the two
    // agree. A list with only a state column gives "SKM".
    const std::string allowedKeys = allowedModeKeys(entry);

    endLine(door);
    setCyan(door);
    putLine(door, " Select search mode:");
    endLine(door);
    if (allowedKeys.find('A') != std::string::npos) {
        setGreen(door);
        putLine(door, "             [A]  - Search by Area Code.");
        endLine(door);
    }
    if (allowedKeys.find('S') != std::string::npos) {
        setGreen(door);
        putLine(door, "             [S]  - Search by State.");
        endLine(door);
    }
    setGreen(door);
    putLine(door, "             [K]  - Search by Key word.");
    endLine(door);
    endLine(door);
    setGreen(door);
    std::string mainMenu = "             [M]  - ";
    mainMenu += productName;
    mainMenu += " MAIN MENU";
    putLine(door, mainMenu);
    endLine(door);
    setCyan(door);
    putText(door, " Your choice: ");

    std::string key = readKey(door, allowedKeys);
    if (key == "A") return ModeMenuAnswer::areaCode;
    if (key == "S") return ModeMenuAnswer::state;
    if (key == "K") return ModeMenuAnswer::keyWord;
    return ModeMenuAnswer::listMenu;
}

PromptAnswer areaCodePrompt(Door& door) {
    showPromptHead(door, " Enter 3 DIGIT AREA CODE to search for: ");
    std::string answer = readLine(door);
    if (answer.empty()) return PromptAnswer::modeMenu;
    // "099" is below 100 and "2125" is too long, so both ask again; "212" is taken. The scan
    // compares exactly three characters, hence the length test.
    if (parseNumber(answer) < 100 || answer.size() != 3) return PromptAnswer::repeat;
    door.search.searchText = answer;
    door.search.searchMode = SearchMode::areaCode;
    return PromptAnswer::search;
}

PromptAnswer statePrompt(Door& door) {
    showPromptHead(door, " Enter 2 LETTER STATE NAME to search for: ");
    std::string answer = readLine(door);
    // The state is searched in exact case, so "ca" has to become "CA" to be found.
    upperCaseInPlace(answer);
    if (answer.size() != 2) return PromptAnswer::modeMenu;
    // The leading blank ties the two letters to the start of a word in the list line.
    door.search.searchText = ' ' + answer;
    door.search.searchMode = SearchMode::state;
    return PromptAnswer::search;
}

PromptAnswer keyWordPrompt(Door& door) {
    clearScreen(door);
    showPromptHead(door, " Enter Key Word to search for: ");
    std::string answer = readLine(door);
    upperCaseInPlace(answer);
    if (answer.empty()) return PromptAnswer::modeMenu;
    door.search.searchText = answer;
    door.search.searchMode = SearchMode::keyWord;
    return PromptAnswer::search;
}
