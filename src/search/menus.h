#pragma once

struct Door;

enum class ListMenuAnswer { leave, redraw, listSelected };
enum class ModeMenuAnswer { areaCode, state, keyWord, listMenu };
enum class PromptAnswer { search, modeMenu, repeat };

ListMenuAnswer listMenu(Door& door);
ModeMenuAnswer searchModeMenu(Door& door);
PromptAnswer areaCodePrompt(Door& door);
PromptAnswer statePrompt(Door& door);
PromptAnswer keyWordPrompt(Door& door);
