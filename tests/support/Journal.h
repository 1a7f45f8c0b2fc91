#pragma once
// An ordered record of what happened, for tests that check the order of hooks, callbacks and
// events. With a stamp, every line ends in "@<stamp>" (the kit's suites stamp the level being
// played, "OnLevelLoaded@3").

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

class Journal {
public:
    void Add(std::string line) {
        if (stamp) line += "@" + stamp();
        m_Lines.push_back(std::move(line));
    }
    /// A callback that adds `line`.
    std::function<void()> Writer(std::string line) {
        return [this, line = std::move(line)] { Add(line); };
    }
    std::vector<std::string> Take() { return std::exchange(m_Lines, {}); }
    const std::vector<std::string>& Lines() const { return m_Lines; }
    /// The lines that end in ".<hook>", in order.
    std::vector<std::string> Of(std::string_view hook) const {
        const std::string suffix = "." + std::string(hook);
        std::vector<std::string> out;
        for (const auto& l : m_Lines)
            if (l.ends_with(suffix)) out.push_back(l);
        return out;
    }
    /// The lines that start with "<label>.", in order.
    std::vector<std::string> From(std::string_view label) const {
        const std::string prefix = std::string(label) + ".";
        std::vector<std::string> out;
        for (const auto& l : m_Lines)
            if (l.starts_with(prefix)) out.push_back(l);
        return out;
    }

    std::function<std::string()> stamp;

private:
    std::vector<std::string> m_Lines;
};

}  // namespace test_support
