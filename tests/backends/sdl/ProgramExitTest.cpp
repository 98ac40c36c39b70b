// How gravok ends when something is missing: one line for the user and an exit code, no crash.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run of the program leaves for a test to check: the exit status, which stays -1 unless
// the command exited normally, and the lines of stderr that are not empty.
struct ProgramRun {
    int status = -1;
    std::vector<std::string> errorLines;
};

// Runs gravok through the shell with `environment` in front and its stderr captured.
ProgramRun runGravok(const std::string& environment, const std::string& arguments) {
    const auto dir = std::filesystem::temp_directory_path() / ("gravok-exit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string err = (dir / "stderr.txt").string();
    // The environment text comes first and unquoted, so the shell takes it as an assignment or as
    // an env command. The arguments are unquoted too and split at spaces, while the paths are
    // quoted.
    const std::string command = environment + " '" + GRAVOK_BINARY + "' " + arguments + " --writable '" +
                                dir.string() + "/' >/dev/null 2>'" + err + "'";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    // A crash cannot pass for an expected code: the shell reports a child killed by signal n as
    // 128 + n, such as 139 for signal 11, and a killed shell gives -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.errorLines.push_back(line);
    std::filesystem::remove_all(dir);
    return run;
}

std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const auto& l : lines) out << l << "\n";
    return out.str();
}

TEST(ProgramExit, NoDisplayIsOneLineAndExitCodeOne) {
    // SDL_VIDEODRIVER is cleared as well, because a driver named there could open without any
    // display.
    const ProgramRun run = runGravok("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--gallery --frames 2");
    EXPECT_EQ(run.status, 1);
    // Fatal, because the next check indexes the first line.
    ASSERT_EQ(run.errorLines.size(), 1u) << joined(run.errorLines);
    EXPECT_NE(run.errorLines[0].find("no display"), std::string::npos) << run.errorLines[0];
}

TEST(ProgramExit, NoSoundDeviceStillPlaysWithOneLine) {
    const ProgramRun run = runGravok("SDL_AUDIODRIVER=no-such-driver", "--gallery --frames 2");
    // Missing sound is only reported, whereas a missing display ends the run with 1.
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.errorLines.size(), 1u) << joined(run.errorLines);
    EXPECT_NE(run.errorLines[0].find("no sound device"), std::string::npos) << run.errorLines[0];
}

TEST(ProgramExit, BadOptionIsOneLineAndExitCodeTwo) {
    const ProgramRun run = runGravok("", "--frames lots");
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errorLines.size(), 1u) << joined(run.errorLines);
    // The message has to repeat the rejected value.
    EXPECT_NE(run.errorLines[0].find("lots"), std::string::npos);
}

} // namespace
