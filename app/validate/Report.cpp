/*
 * Escapes a line once and then keeps and prints that same text, so the stored lists and the stream
 * agree; errors from a log go in through Problem like the rest.
 */
#include "app/validate/Report.h"

#include <ostream>

#include "app/validate/ScratchHost.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

void Report::Problem(const std::string& raw) {
    // Names from the files are quoted in the lines: one problem stays one line.
    const std::string text = engine::EscapeControlCharacters(raw);
    m_Problems.push_back(text);
    m_Out << "problem: " << text << "\n";
}

void Report::Warning(const std::string& raw) {
    const std::string text = engine::EscapeControlCharacters(raw);
    m_Warnings.push_back(text);
    m_Out << "warning: " << text << "\n";
}

void Report::ProblemsFromLog(const ScratchHost& h, const std::string& what) {
    ProblemsFromLog(*h.log, what);
}

void Report::ProblemsFromLog(const engine::CaptureSink& log, const std::string& what) {
    for (const auto& line : log.Lines())
        if (line.level == engine::LogLevel::Error) Problem(what + ": " + line.text);
}

// Walks up from the parent, putting each name in front: C under B under A gives "A/B/C", and an
// object with no parent gives its bare name.
std::string ObjectPath(const engine::SceneObject& o) {
    std::string path = o.Name();
    for (const engine::Transform* t = o.GetTransform()->Parent(); t; t = t->Parent())
        path = t->GetSceneObject()->Name() + "/" + path;
    return path;
}
