#pragma once

class Report;

// Reads the node in the current directory as the door will, with the door's own readers, and
// reports it: configuration, each list entry, the drop file, the host settings, then the
// verdict. Returns the exit status: 0 without a problem, 1 with one.
int checkNode(Report& report);
