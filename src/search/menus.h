#pragma once
// search/: what the caller does in the door: the menus, list files, the list scan and the
// text finder, built on terminal/. It knows nothing of how a session opens or ends.

#include <string>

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

ListMenuAnswer listMenu(Door& door);
ModeMenuAnswer searchModeMenu(Door& door);
PromptAnswer areaCodePrompt(Door& door);
PromptAnswer statePrompt(Door& door);
PromptAnswer keyWordPrompt(Door& door);
