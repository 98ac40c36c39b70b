// SimBinary: the gravok-sim program run as a person runs it, for the scenario tests.
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace gravok::test {

struct SimRun {
    int status = -1; // the exit status, -1 when it did not exit
    std::string output; // stdout; stderr is dropped
};

// GRAVOK_SIM_BINARY with `arguments` (shell-quoted by the caller where needed).
inline SimRun runSim(const std::string& arguments) {
    const std::string command = std::string("'") + GRAVOK_SIM_BINARY + "' " + arguments + " 2>/dev/null";
    SimRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 512> chunk{};
        while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe))
            run.output += chunk.data();
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace gravok::test
