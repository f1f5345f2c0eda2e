/*
 * Only whether the variable is set is asked; its value never enters the text.
 */
#include "check/setting_source.h"

#include "records/environment.h"

std::string settingSource(const Environment& env, const std::string& variable) {
    std::string source = " (";
    source += variable;
    source += env.isSet(variable) ? ")" : " unset)";
    return source;
}
