#pragma once
// An environment of its own for a test: the door reads only what the test put in.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/environment.h"

class FakeEnvironment final : public Environment {
public:
    FakeEnvironment() = default;
    explicit FakeEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}

    std::optional<std::string> variable(const std::string& name) const override {
        const auto found = values_.find(name);
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    std::vector<std::string> names() const override {
        std::vector<std::string> all;
        for (const auto& entry : values_) all.push_back(entry.first);
        return all;
    }

private:
    std::map<std::string, std::string> values_;
};
