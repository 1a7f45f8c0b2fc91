// dw_content_mutations: the game on damaged content.
//
//   dw_content_mutations DISCWALK COUNT [SEED]
//
// Makes COUNT mutations of the shipped content, one file at a time (a byte changed, the file cut
// short, a piece removed or doubled, a value replaced by one of another kind or by an extreme
// one, a key removed), and runs `DISCWALK --headless --autoplay --seconds 20` on each in a fresh
// data folder. Each run must end by itself within 60 s without a signal or a sanitizer report,
// and either play (exit 0) or refuse with an error line naming the damaged file (for a settings
// file, read by type and then by reference, up to three lines). Then each value the game needs
// above 0 is set, one at a time, to 0 or below (a capsule's radius and height, a fever item's
// radius, the fever run's length, the birds' start speed, the screens' hold), and
// `DISCWALK --validate-content` must refuse it: exit code 1 and a problem line with the field.
// Failing cases of this run are kept under dw-content-mutations-failures/ in the current
// folder. Exit code 0 when every case held, 1 otherwise.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kTimeLimitSeconds = 60;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

/// A value of another kind or an extreme one, for a structural mutation.
json Replacement(std::mt19937& rng) {
    static const std::vector<json> kValues = {nullptr,
                                              true,
                                              -1,
                                              0,
                                              2147483647,
                                              -2147483648LL,
                                              3.0e38,
                                              -3.0e38,
                                              1e-45,
                                              "",
                                              "#ZZZZZZ",
                                              "../../../etc/passwd",
                                              "/dev/zero",
                                              json::array(),
                                              json::object(),
                                              json::array({0, 0, 0, 0}),
                                              json::object({{"ref", "nobody"}}),
                                              json::object({{"asset", "levels/Level00.json"}}),
                                              json::object({{"asset", "scenes/Game.json"}})};
    const size_t pick = rng() % (kValues.size() + 2);
    if (pick < kValues.size()) return kValues[pick];
    if (pick == kValues.size()) return std::string(100000, 'x');
    json deep = json::array();
    for (int i = 0; i < 300; ++i)
        deep = json::array({deep});
    return deep;
}

/// Every node of a document, parents before children.
std::vector<json*> Nodes(json& root) {
    std::vector<json*> out = {&root};
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i]->is_structured())
            for (auto& e : *out[i])
                out.push_back(&e);
    return out;
}

/// Damages `bytes` one way; returns what was done.
std::string Mutate(std::string& bytes, std::mt19937& rng) {
    const size_t size = std::max<size_t>(bytes.size(), 1);
    const int kind = static_cast<int>(rng() % 6);
    const size_t at = rng() % size;
    const size_t length = 1 + rng() % std::min<size_t>(size, 400);
    switch (kind) {
        case 0:
            if (!bytes.empty()) bytes[at] = static_cast<char>(rng() % 256);
            return "byte " + std::to_string(at) + " changed";
        case 1:
            bytes.resize(std::min(at, bytes.size()));
            return "cut at " + std::to_string(at);
        case 2:
            bytes.erase(std::min(at, bytes.size()), length);
            return std::to_string(length) + " bytes removed at " + std::to_string(at);
        case 3:
            bytes.insert(std::min(at, bytes.size()),
                         bytes.substr(std::min(at, bytes.size()), length));
            return std::to_string(length) + " bytes doubled at " + std::to_string(at);
        default:
            break;
    }
    json doc = json::parse(bytes, nullptr, false);
    if (doc.is_discarded()) return "unchanged (not JSON)";
    std::vector<json*> nodes = Nodes(doc);
    json* node = nodes[rng() % nodes.size()];
    std::string what;
    if (kind == 4 || !node->is_object() || node->empty()) {
        *node = Replacement(rng);
        what = "a value replaced by " + node->dump().substr(0, 40);
    } else {
        auto it = node->begin();
        std::advance(it, static_cast<long>(rng() % node->size()));
        what = "key '" + it.key() + "' removed";
        node->erase(it);
    }
    bytes = doc.dump(1);
    return what;
}

struct Outcome {
    bool exited = false;
    int code = 0;
    int signal = 0;
    bool timedOut = false;
    std::string output;
};

Outcome Run(const std::string& discwalk, const fs::path& content, const fs::path& data,
            const fs::path& outputFile) {
    Outcome o;
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(discwalk.c_str(), discwalk.c_str(), "--headless", "--autoplay", "--seconds", "20",
                "--content-dir", content.c_str(), "--data-dir", data.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kTimeLimitSeconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            o.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!o.timedOut) {
        o.exited = WIFEXITED(status);
        o.code = o.exited ? WEXITSTATUS(status) : 0;
        o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    o.output = ReadFile(outputFile);
    return o;
}

/// Empty when the outcome is one the game may have, else why not.
std::string Judge(const Outcome& o, const std::string& file) {
    if (o.timedOut) return "did not end within " + std::to_string(kTimeLimitSeconds) + " s";
    if (o.signal) return "killed by signal " + std::to_string(o.signal);
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        if (o.output.find(report) != std::string::npos) return std::string("sanitizer: ") + report;
    if (o.code == 0) return "";
    // A settings file is read twice (by type at start-up, then as the scene's reference), and the
    // kit says once that it found none: up to three lines, the first naming the damaged file.
    std::istringstream lines(o.output);
    int errors = 0, named = 0;
    bool firstNames = false;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("error: ")) {
            const bool names = line.find(file) != std::string::npos;
            if (errors++ == 0) firstNames = names;
            if (names) ++named;
        }
    if (firstNames && errors <= 3) return "";
    return "exit code " + std::to_string(o.code) + " with " + std::to_string(errors) +
           " error line(s), " + std::to_string(named) + " naming " + file;
}

/// The first component of `type` in a scene or template document, or null.
json* FirstComponent(json& doc, const std::string& type) {
    for (json* node : Nodes(doc))
        if (node->is_object() && node->value("type", "") == type && node->contains("fields"))
            return node;
    return nullptr;
}

struct Degenerate {
    const char* file;
    const char* component;  // empty: a field of the settings asset's GamePlay group
    const char* field;
    json value;
    const char* says;
};

/// Each degenerate value alone in `content`, validated; returns the failures.
int CheckDegenerateValues(const std::string& discwalk, const fs::path& content,
                          const fs::path& top) {
    const Degenerate cases[] = {
        {"levels/Level00.json", "CapsuleCollider", "radius", 0,
         "CapsuleCollider.radius must be above 0"},
        {"levels/Level00.json", "CapsuleCollider", "radius", -0.5,
         "CapsuleCollider.radius must be above 0"},
        {"levels/Level00.json", "CapsuleCollider", "height", -2,
         "CapsuleCollider.height must be above 0"},
        {"templates/FeverItem.json", "SphereCollider", "radius", 0,
         "SphereCollider.radius must be above 0"},
        {"templates/FeverItem.json", "SphereCollider", "radius", -0.3,
         "SphereCollider.radius must be above 0"},
        {"resources/GameConfig.json", "", "FeverModeDuration", -5,
         "GamePlay.FeverModeDuration must be above 0"},
        {"resources/GameConfig.json", "", "BirdMovementRandomStartSpeed", -2,
         "GamePlay.BirdMovementRandomStartSpeed must be above 0"},
        {"resources/GameConfig.json", "", "ScreenTransitionDuration", -0.8,
         "GamePlay.ScreenTransitionDuration must not be below 0"},
    };
    int failures = 0;
    for (const Degenerate& c : cases) {
        const std::string original = ReadFile(content / c.file);
        json doc = json::parse(original);
        json* fields = *c.component ? FirstComponent(doc, c.component) : &doc["fields"]["GamePlay"];
        if (*c.component && fields) fields = &(*fields)["fields"];
        const std::string what = std::string(c.file) + ": " + c.component +
                                 (*c.component ? "." : "GamePlay.") + c.field + " = " +
                                 c.value.dump();
        if (!fields || !fields->contains(c.field)) {
            std::printf("degenerate %s: the field is not in the shipped file\n", what.c_str());
            ++failures;
            continue;
        }
        (*fields)[c.field] = c.value;
        WriteFile(content / c.file, doc.dump(1));
        const fs::path output = top / "validate.txt";
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(discwalk.c_str(), discwalk.c_str(), "--validate-content", "--content-dir",
                    content.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string said = ReadFile(output);
        const bool refused = WIFEXITED(status) && WEXITSTATUS(status) == 1;
        const bool named = said.find(std::string("problem: ")) != std::string::npos &&
                           said.find(c.says) != std::string::npos;
        if (!refused || !named) {
            std::printf(
                "degenerate %s: %s\n", what.c_str(),
                !refused ? "not refused (content: ok)" : "refused without naming the field");
            ++failures;
        }
        WriteFile(content / c.file, original);
    }
    std::printf("degenerate values: %zu case(s), failed %d\n", std::size(cases), failures);
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: dw_content_mutations DISCWALK COUNT [SEED]\n");
        return 2;
    }
    const std::string discwalk = fs::absolute(argv[1]).string();
    const int count = std::atoi(argv[2]);
    const unsigned seed = argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
    std::mt19937 rng(seed);

    std::string pattern = (fs::temp_directory_path() / "dw-mutations-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    const fs::path top = pattern, content = top / "content";
    fs::copy(DW_CONTENT_DIR, content, fs::copy_options::recursive);
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(content))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path().lexically_relative(content).generic_string());
    std::sort(files.begin(), files.end());

    std::error_code cleared;
    fs::remove_all("dw-content-mutations-failures", cleared);
    int failures = 0, played = 0, refused = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& file = files[rng() % files.size()];
        const std::string original = ReadFile(content / file);
        std::string damaged = original;
        const std::string what = Mutate(damaged, rng);
        WriteFile(content / file, damaged);
        const fs::path data = top / ("data" + std::to_string(i));
        fs::create_directories(data);
        const Outcome o = Run(discwalk, content, data, top / "output.txt");
        const std::string problem = Judge(o, file);
        if (problem.empty()) {
            (o.code == 0 ? played : refused)++;
        } else {
            ++failures;
            std::printf("case %d: %s: %s: %s\n", i, file.c_str(), what.c_str(), problem.c_str());
            const fs::path keep = fs::path("dw-content-mutations-failures") / std::to_string(i);
            fs::create_directories(keep);
            WriteFile(keep / fs::path(file).filename(), damaged);
            WriteFile(keep / "output.txt", o.output);
            WriteFile(keep / "case.txt", file + ": " + what + "\n" + problem + "\n");
        }
        WriteFile(content / file, original);
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    std::printf(
        "content mutations: %d case(s), seed %u: played %d, refused naming the file %d, "
        "failed %d\n",
        count, seed, played, refused, failures);
    failures += CheckDegenerateValues(discwalk, content, top);
    std::error_code ec;
    fs::remove_all(top, ec);
    return failures == 0 ? 0 : 1;
}
