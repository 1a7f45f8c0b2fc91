// What the game must never do with outside input: run a shell on a URL, write outside its data
// folder, or put a password or key of the settings asset into the log.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"

extern char** environ;

namespace {

using test_support::ReadFile;

namespace fs = std::filesystem;

/// Runs the discwalk executable with `args` and the environment changed by `env`, its output
/// into `output`; returns the exit status.
int RunDiscwalk(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const fs::path& cwd, const fs::path& output) {
    const char* dir = std::getenv("DW_TEST_BINARY_DIR");
    const std::string binary = std::string(dir ? dir : ".") + "/app/discwalk";
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!env.contains(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
    }
    for (const auto& [k, v] : env)
        envStrings.push_back(k + "=" + v);
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())}, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

/// Every regular file under `root`, relative, with its size.
std::map<std::string, uintmax_t> Files(const fs::path& root) {
    std::map<std::string, uintmax_t> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[e.path().lexically_relative(root).generic_string()] = e.file_size();
    return out;
}

// The URL reaches the handler as one argument, byte for byte; nothing in it is run.
TEST(Security, OpeningAUrlRunsNoShell) {
    app_test::TempDir dir;
    const fs::path marker = dir / "ran";
    const fs::path args = dir / "args";
    const fs::path handler = dir / "handler";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args.string() << ".part'\n"
                           << "mv '" << args.string() << ".part' '" << args.string() << "'\n";
    fs::permissions(handler, fs::perms::owner_all);
    const std::string m = marker.string();
    const std::string url = "https://example.com/?a=$(touch " + m + ")&b=`touch " + m + "`;touch " +
                            m + "|touch " + m + "&&touch " + m;

    engine::SystemUrlOpener opener(handler.string());
    if (opener.Open(url)) {
        // Once the handler has exited, so has any shell it could have been run through, with
        // everything that shell would have run.
        ASSERT_TRUE(opener.WaitForHandlers(std::chrono::seconds(20)));
        ASSERT_TRUE(fs::exists(args)) << "the handler never ran";
        std::string got = ReadFile(args);
        ASSERT_FALSE(got.empty());
        got.pop_back();  // the handler's newline
        EXPECT_EQ(got.substr(got.rfind('\n') + 1), url) << "the last argument is the URL";
    }
    EXPECT_FALSE(fs::exists(marker)) << "a shell ran part of the URL";
}

// A run that plays, stores progress and logs writes only into its data folder: not into the
// home folder, the configuration or cache folders, the temporary folder, the folder it was
// started in, nor the content it reads.
TEST(Security, EveryFileTheGameWritesStaysInTheDataFolder) {
    app_test::TempDir sandbox;
    for (const char* d : {"home", "xdg-data", "xdg-config", "xdg-cache", "tmp", "cwd", "data"})
        fs::create_directories(sandbox / d);
    fs::copy(DW_CONTENT_DIR, sandbox / "content", fs::copy_options::recursive);
    const auto contentBefore = Files(sandbox / "content");

    const int status =
        RunDiscwalk({"--headless", "--autoplay", "--levels", "3", "--content-dir",
                     (sandbox / "content").string(), "--data-dir", (sandbox / "data").string()},
                    {{"HOME", (sandbox / "home").string()},
                     {"XDG_DATA_HOME", (sandbox / "xdg-data").string()},
                     {"XDG_CONFIG_HOME", (sandbox / "xdg-config").string()},
                     {"XDG_CACHE_HOME", (sandbox / "xdg-cache").string()},
                     {"TMPDIR", (sandbox / "tmp").string()}},
                    sandbox / "cwd", sandbox.Path() / "output.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(sandbox / "output.txt");

    EXPECT_FALSE(Files(sandbox / "data").empty()) << "the run stored nothing";
    EXPECT_EQ(Files(sandbox / "content"), contentBefore);
    for (const char* d : {"home", "xdg-data", "xdg-config", "xdg-cache", "tmp", "cwd"})
        EXPECT_THAT(Files(sandbox / d), testing::IsEmpty()) << d;
}

// Passwords and keys put into the settings asset never reach the log, with the log on.
TEST(Security, NoPasswordOrKeyOfTheSettingsReachesTheLog) {
    app_test::TempDir dir;
    fs::copy(DW_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    const fs::path settings = dir / "content/resources/GameSettings.json";
    nlohmann::json doc = nlohmann::json::parse(ReadFile(settings));
    std::vector<std::string> secrets;
    int n = 0;
    // Every string field whose name speaks of a password or a key, in every group.
    for (auto& [group, fields] : doc["fields"].items()) {
        if (!fields.is_object()) continue;
        for (auto& [name, value] : fields.items()) {
            const bool secret = name.find("Password") != std::string::npos ||
                                (name.find("Key") != std::string::npos &&
                                 name.find("KeyAliasName") == std::string::npos);
            if (!secret) continue;
            const std::string s = "s3cret-" + std::to_string(n++) + "-" + name;
            if (value.is_string()) value = s;
            if (value.is_array()) value = {s};
            if (value.is_string() || value.is_array()) secrets.push_back(s);
        }
    }
    ASSERT_GE(secrets.size(), 5u);
    doc["fields"]["General"]["IsDebugEnabled"] = true;
    std::ofstream(settings) << doc.dump(2);
    fs::create_directories(dir / "data");

    const int status = RunDiscwalk(
        {"--headless", "--autoplay", "--levels", "2", "--content-dir", (dir / "content").string(),
         "--data-dir", (dir / "data").string(), "--log-out", (dir / "log.txt").string()},
        {}, dir.Path(), dir / "output.txt");
    ASSERT_TRUE(WIFEXITED(status)) << ReadFile(dir / "output.txt");
    const std::string log = ReadFile(dir / "log.txt");
    const std::string output = ReadFile(dir / "output.txt");
    EXPECT_THAT(log, testing::HasSubstr("info: ")) << "the log was on";
    for (const std::string& s : secrets) {
        EXPECT_THAT(log, testing::Not(testing::HasSubstr(s)));
        EXPECT_THAT(output, testing::Not(testing::HasSubstr(s)));
    }
}

}  // namespace
