#pragma once

struct Door;
class Report;

// The configuration file used, its settings, each entry's settings and the lines ignored, read
// by the door's own reader into door.config. False when there is no configuration to go on with.
bool checkConfiguration(Door& door, Report& report);
