#include "check/setting_source.h"

#include "records/environment.h"

std::string settingSource(const Environment& env, const std::string& variable) {
    return "(" + variable + (env.isSet(variable) ? ")" : " unset)");
}
