#pragma once
// Runs a piece of a test in a child process, so that the signal handlers, flags, descriptors and
// environment it changes stay out of the test program.
#include <functional>

// The child's exit status (the body's result), or 128 + the signal that ended it. A child that
// hangs is ended by SIGALRM after ten seconds.
int runInChild(const std::function<int()>& body);
