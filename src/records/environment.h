#pragma once
#include <optional>
#include <string>
#include <vector>

// The settings the process was started with, as the platform gives them; tests hand in theirs.
class Environment {
public:
    virtual ~Environment() = default;

    // The variable's value, or nothing when it is not set.
    virtual std::optional<std::string> variable(const std::string& name) const = 0;
    // The name of every variable that is set.
    virtual std::vector<std::string> names() const = 0;

    // The value, with an unset variable read as empty text.
    std::string text(const std::string& name) const { return variable(name).value_or(std::string()); }
    // Set to something: an empty value counts as unset for every setting of the door.
    bool isSet(const std::string& name) const { return !text(name).empty(); }
};

// Nothing set: the environment of a Door built on fakes unless it is given one.
inline const Environment& emptyEnvironment() {
    class Empty final : public Environment {
    public:
        std::optional<std::string> variable(const std::string&) const override { return std::nullopt; }
        std::vector<std::string> names() const override { return {}; }
    };
    static const Empty empty;
    return empty;
}
