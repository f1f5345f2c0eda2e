/*
 * Looks variables up with getenv and lists their names from environ, reading the live environment
 * at each call; the one shared object holds no state.
 */
#include "host/system_environment.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

class SystemEnvironment final : public Environment {
public:
    std::optional<std::string> variable(const std::string& name) const override {
        const char* value = std::getenv(name.c_str());
        // A variable set to nothing still comes back, as an empty string; only an unset one gives
        // nullopt.
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    }

    std::vector<std::string> names() const override {
        std::vector<std::string> found;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string assignment = *e;
            // "TERM=vt100" gives "TERM"; an entry without '=' is kept whole, since find then
            // returns npos.
            found.push_back(assignment.substr(0, assignment.find('=')));
        }
        return found;
    }
};

}  // namespace

const Environment& systemEnvironment() {
    static const SystemEnvironment environment;
    return environment;
}
