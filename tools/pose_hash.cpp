// pose_hash: plays headless autoplay runs and hashes every body's pose, velocities and the
// number of touching pairs after every physics step. Two trees that print the same hashes play
// the same, bit for bit, step for step; it is how a change to the physics shows it changed
// nothing (the level-ends record only sees the frames levels end in).
//
//   pose_hash [--levels N] [--run SEED:FPS ...] [--trace FILE] [--exhaustive] [--content-dir DIR]
//
// Each run starts from a new data folder; by default three runs of 14 levels: seed 0 at 60
// frames per second, seed 1 at 30 and seed 2 at 120 (one, two or no physics steps a frame).
// --trace writes "<run> <step> <hash so far>" for every step, to find the first that differs.
// --exhaustive makes the physics look at everything every step (PhysicsWorld::SetExhaustive),
// which must print the same hashes.
// Only the simulation's side of each body is read (never its node, whose world-value cache a
// read would fill), so watching changes nothing of the run.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "app/LevelEnds.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace fs = std::filesystem;

namespace {

// FNV-1a over the bits of what the step left.
class PoseHasher final : public engine::WorldSystem {
public:
    PoseHasher(std::ofstream* trace, int run, bool exhaustive)
        : m_Trace(trace), m_Run(run), m_Exhaustive(exhaustive) {}

    /// Watches the host's world to its end (the run's world dies before the watcher).
    void Watch(GameHost& host) {
        m_World = &host.World();
        m_Physics = engine::FindPhysics(*m_World);
        if (m_Physics) m_Physics->SetExhaustive(m_Exhaustive);
        m_World->AddSystem(this);
    }

    void FixedStep(float) override {
        // Systems step in the order they were added; the physics was there before the watcher.
        for (engine::Rigidbody* b : m_World->FindObjectsOfType<engine::Rigidbody>()) {
            Add(b->Position());
            Add(b->Rotation());
            Add(b->Velocity());
            Add(b->AngularVelocity());
        }
        Add(m_Physics ? m_Physics->TouchingPairCount() : 0);
        ++m_Steps;
        if (m_Trace)
            *m_Trace << m_Run << ' ' << m_Steps << ' ' << std::hex << m_Hash << std::dec << '\n';
    }

    uint64_t Hash() const { return m_Hash; }
    uint64_t Steps() const { return m_Steps; }

private:
    template <class T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char c : bytes) {
            m_Hash ^= c;
            m_Hash *= 0x100000001b3ull;
        }
    }

    std::ofstream* m_Trace;
    int m_Run;
    bool m_Exhaustive;
    engine::World* m_World = nullptr;
    engine::PhysicsWorld* m_Physics = nullptr;
    uint64_t m_Hash = 0xcbf29ce484222325ull;
    uint64_t m_Steps = 0;
};

struct RunSpec {
    uint32_t seed = 0;
    int fps = 60;
};

bool ParseRun(const std::string& text, RunSpec& out) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    try {
        size_t used = 0;
        unsigned long seed = std::stoul(text.substr(0, colon), &used);
        if (used != colon) return false;
        std::string fps = text.substr(colon + 1);
        int f = std::stoi(fps, &used);
        if (used != fps.size() || f <= 0) return false;
        out = {static_cast<uint32_t>(seed), f};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Hashes every body's pose after every physics step of headless autoplay runs"};
    int levels = 14;
    std::vector<std::string> runTexts{"0:60", "1:30", "2:120"};
    std::string tracePath;
    bool exhaustive = false;
    std::string content = DefaultContentDir().string();
    cli.add_option("--levels", levels, "Level ends to play in each run")
        ->check(CLI::PositiveNumber);
    cli.add_option("--run", runTexts, "SEED:FPS of a run (repeatable)");
    cli.add_option("--trace", tracePath, "Write every step's hash to this file");
    cli.add_flag("--exhaustive", exhaustive, "The physics looks at everything every step");
    cli.add_option("--content-dir", content, "Content folder");
    CLI11_PARSE(cli, argc, argv);

    std::vector<RunSpec> runs;
    for (const std::string& t : runTexts) {
        RunSpec r;
        if (!ParseRun(t, r)) {
            std::fprintf(stderr, "pose_hash: --run wants SEED:FPS, not '%s'\n", t.c_str());
            return 2;
        }
        runs.push_back(r);
    }
    std::ofstream trace;
    if (!tracePath.empty()) {
        trace.open(tracePath);
        if (!trace) {
            std::fprintf(stderr, "pose_hash: cannot write %s\n", tracePath.c_str());
            return 2;
        }
    }

    int failed = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        fs::path data = fs::temp_directory_path() / ("dw-pose-hash-" + std::to_string(::getpid()) +
                                                     "-" + std::to_string(std::random_device{}()));
        fs::create_directories(data);
        PoseHasher hasher(trace.is_open() ? &trace : nullptr, static_cast<int>(i), exhaustive);
        auto ends = PlayLevelEnds(content, data, levels, runs[i].seed, runs[i].fps,
                                  [&](GameHost& host) { hasher.Watch(host); });
        std::error_code ec;
        fs::remove_all(data, ec);
        int won = 0;
        for (const LevelEnd& e : ends)
            won += e.won ? 1 : 0;
        std::printf(
            "seed %u fps %d: %zu level ends (%d won), last frame %lld, %llu steps, "
            "hash %016llx\n",
            runs[i].seed, runs[i].fps, ends.size(), won,
            ends.empty() ? 0LL : static_cast<long long>(ends.back().frame),
            static_cast<unsigned long long>(hasher.Steps()),
            static_cast<unsigned long long>(hasher.Hash()));
        if (static_cast<int>(ends.size()) != levels) {
            std::fprintf(stderr, "pose_hash: run %zu ended only %zu of %d levels\n", i, ends.size(),
                         levels);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
