#pragma once
// search/: what the caller does in the door: the menus, list files, the list scan and the
// text finder, built on terminal/. It knows nothing of how a session opens or ends.

#include <string>
#include <string_view>

struct Door;
struct ListEntry;

enum class ListMenuAnswer { leave, redraw, listSelected };
enum class ModeMenuAnswer { areaCode, state, keyWord, listMenu };
enum class PromptAnswer { search, modeMenu, repeat };

// The list menu shows an entry only when it has a name; its number stays its table index.
bool isOffered(const ListEntry& entry);
// The keys the search-mode menu takes for this entry: A and S where it has those columns, then K
// and M.
std::string allowedModeKeys(const ListEntry& entry);
// The list menu's line for entry n, and for 0 the way back to the BBS, as the caller sees it
// (colours aside).
std::string menuLine(int n, std::string_view text);
std::string returnMenuLine(std::string_view bbsName);

ListMenuAnswer listMenu(Door& door);
ModeMenuAnswer searchModeMenu(Door& door);
PromptAnswer areaCodePrompt(Door& door);
PromptAnswer statePrompt(Door& door);
PromptAnswer keyWordPrompt(Door& door);
