// placeholder: replaced by the module's implementation
#include "search/menus.h"
ListMenuAnswer listMenu(Door&) { return ListMenuAnswer::leave; }
ModeMenuAnswer searchModeMenu(Door&) { return ModeMenuAnswer::listMenu; }
PromptAnswer areaCodePrompt(Door&) { return PromptAnswer::modeMenu; }
PromptAnswer statePrompt(Door&) { return PromptAnswer::modeMenu; }
PromptAnswer keyWordPrompt(Door&) { return PromptAnswer::modeMenu; }
