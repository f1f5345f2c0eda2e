#pragma once

struct Door;

void countLine(Door& door);
void morePrompt(Door& door);
void checkTime(Door& door);
