#pragma once
#include <cstdint>
#include <string>

// One key as the terminal library reports it, turned into what a PC keyboard read gives:
// nothing, one code page 437 byte, or NUL and the scan code of an extended key. `keyCode` says
// that `code` is one of the library's KEY_ codes rather than a character.
std::string pcKeyFor(bool keyCode, std::uint32_t code);
