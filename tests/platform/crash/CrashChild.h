// The crash tests re-run their own binary as a child that installs capture and then crashes.
#pragma once

#include "MinidumpReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crashtest {

// The random seed of the child's engine, which its dump must name.
constexpr unsigned long long CHILD_SEED = 18446744073709551557ull;
// The addresses the children write to; a dump's exception address names one of them.
constexpr uint64_t NULL_PAGE_ADDRESS = 16;
constexpr uint64_t SECOND_THREAD_ADDRESS = 32;

// The CPU the tests run on, as a dump of this machine must name it.
#if defined(__x86_64__)
constexpr crash::Minidump::Arch HOST_ARCH = crash::Minidump::Arch::Amd64;
#elif defined(__aarch64__)
constexpr crash::Minidump::Arch HOST_ARCH = crash::Minidump::Arch::Arm64;
#else
#error "crash capture writes dumps for x86-64 and ARM64 only"
#endif

// Empty where the dump helper can stop the other threads of a process with ptrace; otherwise why
// it cannot (qemu's user-mode emulation has no ptrace), and a dump then holds the crashing
// thread alone, written by the in-process fallback.
std::string threadTracingMissing();

// Handled in main(): "--crash-child KIND DIR" installs capture into DIR and crashes by KIND;
// never returns. Kinds:
//   segv, abort, overflow          on the main thread
//   overflow-thread                a std::thread the test's code starts overflows its stack
//   overflow-worker                an engine worker thread (ThreadTaskRunner) overflows
//   four-threads                   three parked threads, then the main thread faults
//   concurrent                     two threads fault at the same moment
//   segv-in-process                the crashing thread alone, without the dump helper
//   segv-folder-later              installs without a folder and gives DIR afterwards
//   segv-no-folder                 never gives one
//   segv-chained                   installs a handler of its own first, which leaves a marker
//                                  file in DIR when it runs
//   segv-recording                 names DIR/run.rec as the run's replay file
// Children that start threads write "threads.txt" into DIR first: one thread id a line, the
// thread that will crash first.
int runChildIfAsked(int argc, char** argv);

struct ChildResult {
    bool signalled = false;
    int signal = 0;
};

// Runs the child with the sanitizers told to leave the fatal signals to our handler.
ChildResult runCrashingChild(const std::string& kind, const std::string& directory);

std::vector<unsigned char> readFile(const std::string& path);
std::vector<std::string> filesWithSuffix(const std::string& directory, const std::string& suffix);
// The thread ids a child wrote into DIR/threads.txt.
std::vector<uint32_t> childThreads(const std::string& directory);

// The GNU build id of an ELF file on disk, read from its program headers' notes.
std::vector<uint8_t> elfBuildId(const std::string& path);
std::string selfPath();

// Runs a reader nobody here wrote on the dump, when the machine has it: "" when it is not
// installed. `lldbCommands` are lldb -o commands; obj2yaml takes none.
std::string runObj2yaml(const std::string& dump);
std::string runLldb(const std::string& dump, const std::vector<std::string>& commands);

} // namespace crashtest
