#pragma once

class Report;

// ZANDROFT_LOG: unset, or a file the door can append to.
void checkLog(Report& report);
