/*
 * Plays numbered jobs in forked children and reports each one to the caller in job order. The
 * parent forks until the parallel limit is reached, waits for one child to end, then fills the
 * gap. A child hands back its result text and its stderr through two files in a scratch folder,
 * plus its exit status. An ended job is first only marked ready; its result is read and passed on
 * once every earlier job has been. The scratch folder is removed when all jobs are told.
 */
#include "ForkedJobs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gravok::sim {

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// mkdtemp creates the folder and overwrites the X's in place, so it needs a writable buffer ending
// in them. The slash is added afterwards so that file names can be appended directly.
std::string makeScratchFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern + "/";
}

void ForkedJobs::showProgress(size_t done, size_t total, bool last) const {
    if (!m_progressBar || total < 2) return;
    constexpr size_t WIDTH = 40;
    // Whole-number division: 3 of 8 jobs fill 3 * 40 / 8 = 15 cells and show 37%.
    const size_t filled = done * WIDTH / total;
    std::fprintf(stderr, "\r%s %zu/%zu [%s%s] %3zu%%", m_noun.c_str(), done, total,
                 std::string(filled, '#').c_str(), std::string(WIDTH - filled, '.').c_str(), done * 100 / total);
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool ForkedJobs::run(size_t total, const Work& work, const Done& done, const Label& label) {
    const std::string scratch = makeScratchFolder("gravok-jobs");
    if (scratch.empty()) {
        std::fprintf(stderr, "gravok-sim: could not create a folder for the %s\n", m_noun.c_str());
        return false;
    }
    std::vector<Outcome> outcomes(total);
    std::vector<bool> ready(total, false);
    std::map<pid_t, size_t> running;
    size_t next = 0, finished = 0, told = 0;
    const auto resultPath = [&](size_t k) { return scratch + "job-" + std::to_string(k); };
    // A child has ended: whether it left a result (read when its turn comes), or why not (with
    // what it said).
    const auto collect = [&](size_t k, int status) {
        Outcome& outcome = outcomes[k];
        const std::string err = readFile(resultPath(k) + ".err");
        const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A sanitizer that reports and lets the job go on still found something.
        const bool finding =
            err.find("runtime error:") != std::string::npos || err.find("Sanitizer") != std::string::npos;
        std::error_code ec;
        std::filesystem::remove(resultPath(k) + ".err", ec);
        if (exitedWell && !finding) {
            outcome.ok = true;
        } else {
            // A finding is named ahead of the signal or exit status, and it fails even a job that
            // exited with 0.
            outcome.failure = finding               ? std::string("a sanitizer finding")
                              : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                    : "exit status " + std::to_string(WEXITSTATUS(status));
            std::fprintf(stderr, "%sgravok-sim: %s: %s; its output:\n%s", m_progressBar && total > 1 ? "\n" : "",
                         label(k).c_str(), outcome.failure.c_str(), err.c_str());
            std::filesystem::remove(resultPath(k), ec);
        }
        ready[k] = true;
        ++finished;
    };

    const auto tell = [&](size_t k) {
        Outcome& outcome = outcomes[k];
        if (outcome.ok) {
            outcome.result = readFile(resultPath(k));
            std::error_code ec;
            std::filesystem::remove(resultPath(k), ec);
        }
        done(k, outcome);
        // Swapping with a temporary frees the text at once; otherwise the results of the whole run
        // would pile up in memory until it returns.
        Outcome().result.swap(outcome.result);
    };

    showProgress(0, total, false);
    while (finished < total) {
        while (next < total && running.size() < static_cast<size_t>(m_parallel)) {
            // A start order whose length differs from total is ignored.
            const size_t k = m_order.size() == total ? m_order[next++] : next++;
            // Text still in stdio buffers would be copied by fork and could be written by both
            // processes.
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid < 0) {
                // A job that could not be forked counts as ended, so the loop still reaches total
                // and its Done still runs.
                outcomes[k].failure = std::string("fork: ") + std::strerror(errno);
                ready[k] = true;
                ++finished;
                continue;
            }
            if (pid == 0) {
                const int err = open((resultPath(k) + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (err >= 0) dup2(err, STDERR_FILENO);
                const std::string result = work(k);
                std::ofstream file(resultPath(k), std::ios::binary);
                file << result;
                file.close();
                // The child has to end here, or it would go on through the parent's loop and fork
                // jobs itself. Closing the file beforehand flushes it, so a failed write shows in
                // the stream and becomes exit status 3.
                std::exit(file ? 0 : 3);
            }
            running[pid] = k;
        }
        if (!running.empty()) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            // An interrupted wait goes round again; after any other error the jobs still without
            // an outcome are failed below the loop.
            if (pid < 0 && errno != EINTR) break;
            if (const auto it = running.find(pid); pid > 0 && it != running.end()) {
                const size_t k = it->second;
                running.erase(it);
                collect(k, status);
            }
        }
        // Handed back in the order asked for, whatever order the children end in.
        for (; told < total && ready[told]; ++told)
            tell(told);
        showProgress(finished, total, finished == total);
    }
    for (; told < total; ++told) {
        if (!ready[told]) outcomes[told].failure = "lost track of its process";
        tell(told);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return true;
}

} // namespace gravok::sim
