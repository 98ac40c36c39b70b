// The crash tests re-run their own binary as a child that installs capture and then crashes.
#pragma once

#include <string>
#include <vector>

namespace crashtest {

// The random seed of the child's engine, which its dump must name.
constexpr unsigned long long CHILD_SEED = 18446744073709551557ull;

// Handled in main(): "--crash-child KIND DIR" installs capture into DIR and crashes by KIND
// ("segv", "abort", "overflow"; "segv-folder-later" installs without a folder and gives DIR
// afterwards, "segv-no-folder" never gives one, "segv-chained" installs a handler of its own
// first, which leaves a marker file in DIR when it runs; "segv-recording" names DIR/run.rec as
// the run's replay file); never returns.
int runChildIfAsked(int argc, char** argv);

struct ChildResult {
    bool signalled = false;
    int signal = 0;
};

// Runs the child with the sanitizers told to leave the fatal signals to our handler.
ChildResult runCrashingChild(const std::string& kind, const std::string& directory);

std::vector<unsigned char> readFile(const std::string& path);
std::vector<std::string> filesWithSuffix(const std::string& directory, const std::string& suffix);

} // namespace crashtest
