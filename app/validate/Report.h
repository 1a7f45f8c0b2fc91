#pragma once
// Report: the lines of one validation, problems in the order they are found.
//
// A problem is printed at once as "problem: <text>" and kept for the result; its control
// characters are escaped, so a name quoted from a file cannot break the line in two. A warning
// ("warning: <text>", escaped the same way) is content that works but that a release should not
// ship; it does not fail the validation. The other lines (the file counts, one line per level
// played) go to Out() as they are.

#include <iosfwd>
#include <string>
#include <vector>

namespace engine {
class CaptureSink;
class SceneObject;
}  // namespace engine
class ScratchHost;

class Report {
public:
    explicit Report(std::ostream& out) : m_Out(out) {}

    void Problem(const std::string& text);
    void Warning(const std::string& text);
    /// Every error line the host has logged so far, each as a problem of `what`.
    void ProblemsFromLog(const ScratchHost& host, const std::string& what);
    /// Every error line `log` took, each as a problem of `what`.
    void ProblemsFromLog(const engine::CaptureSink& log, const std::string& what);

    std::ostream& Out() { return m_Out; }
    const std::vector<std::string>& Problems() const { return m_Problems; }
    const std::vector<std::string>& Warnings() const { return m_Warnings; }

private:
    std::ostream& m_Out;
    std::vector<std::string> m_Problems;
    std::vector<std::string> m_Warnings;
};

/// How problems name an object: its path from the scene root, "Parent/Child".
std::string ObjectPath(const engine::SceneObject& o);
