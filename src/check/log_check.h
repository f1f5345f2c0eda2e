#pragma once

class Environment;
class Report;

// ZANDROFT_LOG: unset, or a file the door can append to.
void checkLog(const Environment& env, Report& report);
