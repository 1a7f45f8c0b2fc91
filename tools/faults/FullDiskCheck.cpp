// fault_full: the game on a disk with no room, and with little, as a player's can be. It mounts
// a small tmpfs of its own (root only; otherwise it says so and is skipped) and unmounts it at
// the end.
//
//   fault_full --binary PATH [--levels 300] [--room-kb 256] [--keep]
//
// 1. A store that holds level 11 on a disk already full: the run resumes at level 11 and says
//    once that progress is not kept until there is room; the file is left as it was.
// 2. Room again: the next run resumes at 11 too and keeps its levels.
// 3. `--room-kb` left free: `--levels` levels in one run, every one of them kept, no error line.
// Exit code 0 when every check held, 77 when skipped, 1 otherwise; the last line says which.

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include "tools/faults/FaultSupport.h"

namespace {

using namespace faults;

constexpr const char* kNoRoomLine = "progress will not be kept until there is room";
constexpr const char* kLoadedLine = "GameManager_LevelLoaded() ";

/// A tmpfs mounted on a folder for as long as this lives.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, const std::string& size) : m_At(at) {
        fs::create_directories(at);
        m_Mounted = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                            ("size=" + size).c_str()) == 0;
        if (!m_Mounted) m_Error = std::strerror(errno);
    }
    ~SmallDisk() {
        if (m_Mounted) ::umount2(m_At.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_Mounted; }
    const std::string& Error() const { return m_Error; }
    /// Takes all the room but `leave` bytes with one file.
    bool Fill(std::uint64_t leave) {
        Free();
        struct statvfs st {};
        if (::statvfs(m_At.c_str(), &st) != 0) return false;
        const std::uint64_t room = std::uint64_t(st.f_bavail) * st.f_frsize;
        if (room <= leave) return true;
        const int fd = ::open((m_At / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool ok = fd >= 0 && ::posix_fallocate(fd, 0, off_t(room - leave)) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    }
    void Free() {
        std::error_code ec;
        fs::remove(m_At / "filler", ec);
    }

private:
    fs::path m_At;
    bool m_Mounted = false;
    std::string m_Error;
};

struct Played {
    int exit = -1;
    long long firstLevel = 0;
    int noRoomLines = 0;
    std::vector<std::string> errors;
};

Played Play(const std::string& binary, const fs::path& data, const fs::path& root, int levels) {
    const fs::path log = root / "run.log";
    Played p;
    p.exit =
        Wait(Start(GameArgs(binary, data, log, {"--autoplay", "--levels", std::to_string(levels)}),
                   root / "run"));
    for (const auto& line : LogLines(log, "info"))
        if (p.firstLevel == 0 && line.rfind(kLoadedLine, 0) == 0)
            p.firstLevel = std::atoll(line.c_str() + std::strlen(kLoadedLine));
    p.errors = LogLines(log, "error");
    for (const auto& line : p.errors)
        p.noRoomLines += line.find(kNoRoomLine) != std::string::npos;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const std::string binary = args.Text("binary", "");
    if (binary.empty() || !args.Bad().empty()) {
        std::fprintf(stderr,
                     "usage: fault_full --binary PATH [--levels N] [--room-kb N] [--keep]\n");
        return 2;
    }
    if (::geteuid() != 0) {
        std::printf("skipped: mounting a tmpfs needs root\n");
        return 77;
    }
    Scratch root("discwalk-fault-full");
    if (args.Has("keep")) root.Keep();
    Report report;
    const int levels = static_cast<int>(args.Number("levels", 300));
    const std::uint64_t room = std::uint64_t(args.Number("room-kb", 256)) * 1024;

    // A store at level 11, made where there is room.
    const fs::path made = root.Path() / "made";
    Play(binary, made, root.Path(), 10);
    if (StoredInt(made, "HighScoreLevel") != 11)
        report.Fail("the first ten levels were not stored");

    SmallDisk disk(root.Path() / "disk", "1m");
    if (!disk.Mounted()) {
        std::printf("skipped: cannot mount a tmpfs (%s)\n", disk.Error().c_str());
        return 77;
    }
    const fs::path data = root.Path() / "disk" / "data";
    fs::create_directories(data);
    fs::copy_file(made / "prefs.sqlite", data / "prefs.sqlite");
    const std::string stored = ReadFile(data / "prefs.sqlite");

    if (!disk.Fill(0)) report.Fail("cannot fill the disk");
    Played full = Play(binary, data, root.Path(), 3);
    if (full.exit != 0)
        report.Fail("the run on a full disk ended with " + std::to_string(full.exit));
    if (full.firstLevel != 11)
        report.Fail("on a full disk the run started at level " + std::to_string(full.firstLevel) +
                    ", not at the stored 11");
    if (full.noRoomLines != 1)
        report.Fail("on a full disk " + std::to_string(full.noRoomLines) +
                    " lines said progress is not kept, not one");
    disk.Free();
    if (ReadFile(data / "prefs.sqlite") != stored)
        report.Fail("the full disk's run changed the file");

    Played freed = Play(binary, data, root.Path(), 3);
    if (freed.firstLevel != 11)
        report.Fail("with room again the run started at level " + std::to_string(freed.firstLevel));
    for (const auto& line : freed.errors)
        report.Fail("with room again the run logged: " + line);
    if (StoredInt(data, "HighScoreLevel") != 14)
        report.Fail("with room again HighScoreLevel is " +
                    std::to_string(StoredInt(data, "HighScoreLevel").value_or(0)) + ", not 14");

    if (!disk.Fill(room)) report.Fail("cannot fill the disk");
    Played nearly = Play(binary, data, root.Path(), levels);
    for (const auto& line : nearly.errors)
        report.Fail("with " + std::to_string(room / 1024) + " KiB free the run logged: " + line);
    disk.Free();
    const long long high = StoredInt(data, "HighScoreLevel").value_or(0);
    if (high != 14 + levels)
        report.Fail("with " + std::to_string(room / 1024) + " KiB free HighScoreLevel is " +
                    std::to_string(high) + " after " + std::to_string(levels) + " levels, not " +
                    std::to_string(14 + levels));

    std::printf(
        "full: resumed at %lld on a full disk, at %lld after; %d levels with %llu KiB free "
        "reached %lld\n",
        full.firstLevel, freed.firstLevel, levels, static_cast<unsigned long long>(room / 1024),
        high);
    std::printf("%s: %d failures\n", report.Failures() ? "FAILED" : "passed", report.Failures());
    return report.Failures() ? 1 : 0;
}
