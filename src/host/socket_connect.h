#pragma once
#include <string>

// A connection the door makes to its host, which listens for it: a stream socket with
// close-on-exec, blocking. Each throws std::system_error with the reason; connectTcp throws
// std::runtime_error with the resolver's text when the name does not resolve.
int connectTcp(const std::string& host, const std::string& port);
int connectUnix(const std::string& path);
