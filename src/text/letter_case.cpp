/*
 * Folds letters by plain ASCII arithmetic, whatever the locale.
 */
#include "text/letter_case.h"

void upperCaseInPlace(std::string& text) {
    for (char& c : text) {
        // 'n' (110) less 32 gives 'N' (78).
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
}
