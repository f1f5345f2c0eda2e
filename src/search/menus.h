#pragma once
// search/: what the caller does in the door: the menus, list files, the list scan and the
// text finder, built on terminal/. It knows nothing of how a session opens or ends.

struct Door;

enum class ListMenuAnswer { leave, redraw, listSelected };
enum class ModeMenuAnswer { areaCode, state, keyWord, listMenu };
enum class PromptAnswer { search, modeMenu, repeat };

ListMenuAnswer listMenu(Door& door);
ModeMenuAnswer searchModeMenu(Door& door);
PromptAnswer areaCodePrompt(Door& door);
PromptAnswer statePrompt(Door& door);
PromptAnswer keyWordPrompt(Door& door);
