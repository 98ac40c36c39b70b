// ForkedJobs: numbered jobs, each played in a child process of its own, a few at a time, handed back in the order asked for.
#pragma once

#include <charconv>
#include <cstddef>
#include <istream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gravok::sim {

// gravok-sim never starts the game in the process that runs a sweep: every job (a battle, a
// campaign) forks a child that starts it afresh, so a job's figures are the same whichever jobs
// run beside it or before it. A child's result is the text its work returns; what it writes to
// stderr (the engine's log, a sanitizer's report) goes to a file that is shown only when the
// child fails or a sanitizer spoke.
class ForkedJobs {
public:
    struct Outcome {
        bool ok = false;
        std::string result;  // what the work returned (ok only)
        std::string failure; // otherwise: "signal 11", "exit status 3", "a sanitizer finding", "fork: ..."
    };
    // Runs in the child: the job's result as text.
    using Work = std::function<std::string(size_t job)>;
    // Runs here, once per job, in job order, as soon as that job and every one before it ended.
    using Done = std::function<void(size_t job, const Outcome& outcome)>;
    // "battle 3 (seed 42)": how a failure names its job.
    using Label = std::function<std::string(size_t job)>;

    // `noun` names the jobs on the progress bar ("battles", "campaigns"), which goes to stderr
    // when `progressBar` is set and there are at least two jobs.
    ForkedJobs(std::string noun, int parallel, bool progressBar)
        : m_noun(std::move(noun)), m_parallel(parallel < 1 ? 1 : parallel), m_progressBar(progressBar) {}

    // Plays jobs 0 to total - 1, at most `parallel` at a time. False (one line on stderr) when no
    // folder for the children's results could be made; every job's Done has run otherwise.
    bool run(size_t total, const Work& work, const Done& done, const Label& label);
    // The order the jobs are started in (a permutation of 0 to total - 1; empty, the default:
    // in job order). Starting the longest first keeps a few long ones from running alone at the
    // end of a parallel run; the results are handed back in job order all the same, and wait
    // for their turn in their files, not in memory.
    void setStartOrder(std::vector<size_t> order) { m_order = std::move(order); }

private:
    void showProgress(size_t done, size_t total, bool last) const;

    std::string m_noun;
    int m_parallel;
    bool m_progressBar;
    std::vector<size_t> m_order;
};

// The next word of a child's result as a number; false when it is missing or not all number.
template <class T> bool readNumber(std::istream& in, T& out) {
    std::string word;
    if (!(in >> word)) return false;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && ptr == word.data() + word.size();
}

// A fresh folder "<name>-XXXXXX/" under the system's temporary directory; empty when none
// could be made. A simulation never touches a player's store.
std::string makeScratchFolder(const char* name);

} // namespace gravok::sim
