/*
 * Plays a range of stages many times over, each battle in a forked child process, and gathers the
 * outcomes. run keeps up to the allowed number of children going; a child calls playBattle, which
 * steps the headless game while a TallySink reads the figures off the battle log. The child writes
 * the line from encode, then the log, to a scratch file, and the parent decodes it once waitpid
 * reports the exit. Results are stored by battle index, so the order in which children end does
 * not change the output. playBattle installs process-wide hooks and a log sink, which is why it
 * gets its own process.
 */
#include "BattleSweep.h"

#include "BalanceReport.h"
#include "DesktopHostBridge.h"
#include "WholeGameRun.h"
#include "backends/headless/HeadlessPlatform.h"
#include "battle/Hero.h"
#include "battle/QuickBattle.h"
#include "catalogue/HeroProperty.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/AppDelegate.h"
#include "core/BattleLog.h"
#include "core/GameStartup.h"
#include "core/Hooks.h"
#include "core/Player.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace gravok::sim {

// --- one battle's figures ------------------------------------------------------------------

int BattleResult::totalKills() const {
    int total = 0;
    for (int k : kills)
        total += k;
    return total;
}

namespace {

// These words are both shown to people and sent from child to parent, so a change here needs the
// same change in decode.
const char* endName(BattleResult::End end) {
    switch (end) {
    case BattleResult::End::Won:
        return "won";
    case BattleResult::End::Lost:
        return "lost";
    case BattleResult::End::GaveUp:
        return "gaveup";
    case BattleResult::End::Failed:
        break;
    }
    return "failed";
}

// The whole word has to be a number that fits the type: "12x" fails because parsing stops before
// the end of the word.
template <class T> bool readNumber(std::istringstream& in, T& out) {
    std::string word;
    if (!(in >> word)) return false;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && ptr == word.data() + word.size();
}

} // namespace

// The order of the fields is the format that decode reads back. The line holds no line break, as
// the parent takes everything after the first one for the battle log. The failure text is not
// carried.
std::string BattleResult::encode() const {
    std::string line = "result " + std::to_string(index) + " " + std::to_string(stage) + " " +
                       std::to_string(seed) + " " + endName(end) + " " + std::to_string(frames);
    for (int k : kills)
        line += " " + std::to_string(k);
    line += " " + std::to_string(coins) + " " + std::to_string(crystals) + " " + std::to_string(jewels) +
            " " + std::to_string(revives);
    return line;
}

// Writes to out only after the whole line has been read, so a broken line leaves the caller's
// value alone. The word "failed" is refused: a failure is established by the parent, not reported
// by the child.
bool BattleResult::decode(const std::string& line, BattleResult& out) {
    std::istringstream in(line);
    std::string word, end;
    if (!(in >> word) || word != "result") return false;
    BattleResult r;
    if (!readNumber(in, r.index) || !readNumber(in, r.stage) || !readNumber(in, r.seed) || !(in >> end) ||
        !readNumber(in, r.frames))
        return false;
    if (end == "won")
        r.end = End::Won;
    else if (end == "lost")
        r.end = End::Lost;
    else if (end == "gaveup")
        r.end = End::GaveUp;
    else
        return false;
    for (int& k : r.kills)
        if (!readNumber(in, k)) return false;
    if (!readNumber(in, r.coins) || !readNumber(in, r.crystals) || !readNumber(in, r.jewels) ||
        !readNumber(in, r.revives))
        return false;
    out = r;
    return true;
}

std::string BattleResult::describe(int total) const {
    // The index counts from 0, the printed number from 1.
    std::string line = "battle " + std::to_string(index + 1) + "/" + std::to_string(total) + " stage " +
                       std::to_string(stage) + " seed " + std::to_string(seed) + ": ";
    // A failed battle has no figures worth printing, only its reason.
    if (end == End::Failed) return line + "failed (" + failure + ")";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", this->seconds());
    line += end == End::GaveUp ? std::string("still running after ") + seconds
                               : std::string(endName(end)) + " in " + seconds;
    const auto plural = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return line + ", " + plural(totalKills(), "kill", "kills") + ", " + plural(coins, "coin", "coins") +
           ", " + plural(crystals, "crystal", "crystals") + ", " + plural(jewels, "jewel", "jewels") + ", " +
           plural(revives, "revive", "revives") + " bought";
}

namespace {

// --- reading the battle off its log --------------------------------------------------------

// Tallies the events the report needs as they are written, and keeps the whole log when asked.
class TallySink final : public BattleLog::Sink {
public:
    // The log may be null, which means tally only. The string belongs to the caller and must
    // outlive the sink.
    explicit TallySink(std::string* log) : m_log(log) {}

    void writeLine(std::string_view line) override {
        if (m_log) {
            m_log->append(line);
            m_log->push_back('\n');
        }
        // A line is a frame number, an event name and name=value fields. From "120 monster_died
        // kind=3" come frame 120 and the event monster_died, and kills[3] goes up by one. A line
        // without a blank is logged but not tallied.
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return;
        uint64_t frame = 0;
        std::from_chars(line.data(), line.data() + blank, frame);
        const std::string_view rest = line.substr(blank + 1);
        const std::string_view kind = rest.substr(0, rest.find(' '));
        if (kind == "battleStart") {
            m_startFrame = frame;
            m_started = true;
        } else if (kind == "monster_died") {
            const int type = field(rest, "kind");
            // The kind comes from text, and a missing field reads as -1, so the range is checked
            // before it is used as an index.
            if (type >= 0 && type < BattleResult::KINDS) ++m_result.kills[static_cast<size_t>(type)];
        } else if (kind == "monster_reward") {
            m_result.coins += field(rest, "coins");
        } else if (kind == "reviveResult") {
            if (field(rest, "success") == 1) ++m_result.revives;
        } else if (kind == "reward") {
            m_result.coins += field(rest, "coins");
            m_result.crystals += field(rest, "crystals");
            // The value is tested, not added: jewel=3 counts as one jewel, and so does jewel=0.
            if (field(rest, "jewel") >= 0) ++m_result.jewels;
            m_result.end = field(rest, "won") == 1 ? BattleResult::End::Won : BattleResult::End::Lost;
            // The length runs from battleStart, leaving out the frames spent loading: a start at
            // 90 and a reward at 3690 give 3600 frames, a minute at sixty a second.
            m_result.frames = m_started ? frame - m_startFrame : frame;
            // Ends the stepping loop in playBattle.
            m_done = true;
        }
    }

    bool done() const { return m_done; }
    bool started() const { return m_started; }
    uint64_t startFrame() const { return m_startFrame; }
    BattleResult& result() { return m_result; }

private:
    // The integer after " name=", -1 when the line has none.
    static int field(std::string_view line, std::string_view name) {
        // The blank and the equals sign make the whole name match, so "jewel" does not find
        // "jewels=2".
        const std::string key = " " + std::string(name) + "=";
        const size_t at = line.find(key);
        if (at == std::string_view::npos) return -1;
        int value = -1;
        const char* begin = line.data() + at + key.size();
        // Parsing stops at the first character that is not part of the number. If there is no
        // number, value keeps its -1.
        std::from_chars(begin, line.data() + line.size(), value);
        return value;
    }

    std::string* m_log;
    BattleResult m_result;
    uint64_t m_startFrame = 0;
    bool m_started = false;
    bool m_done = false;
};

// --- the hero's equipment --------------------------------------------------------------------

// Everything the stage lets a player buy: every level of the hero's properties and skills whose
// stage has come, every gun unlocked by then, the newest of them in hand and the three newest
// attack skills one to a group. It is the richest player the stage can have, so a stage this kit
// loses is a stage nobody wins.
void equipForStage(int stage) {
    Player* player = Player::getInstance();
    // The unlock stage is read again before each upgrade, so the loop stops at the first level
    // whose stage has not come, or at the highest level.
    for (HeroProperty* property : {&player->m_strength, &player->m_hp, &player->m_mp, &player->m_critical})
        while (property->getLevel() < property->getMaxLv() && property->getUnlockGameStage() <= stage)
            property->upgrade();

    std::vector<Skill*> attacks;
    for (Skill* skill : player->m_vSkills) {
        if (!skill || skill->getSkillType() == Skill::Throw_Grenade) continue;
        while (skill->getLevel() < skill->getMaxLv() && skill->getUnlockGameStage() <= stage)
            skill->upgrade();
        // Only skills numbered from Gatling_Gun upwards that have reached a level compete for a
        // place in a group.
        if (skill->getLevel() > 0 && skill->getSkillType() >= Skill::Gatling_Gun) attacks.push_back(skill);
    }
    // Newest first. The stable sort leaves skills of equal stage in the player's order, so the
    // same stage gives the same kit in each run.
    std::stable_sort(attacks.begin(), attacks.end(), [](const Skill* a, const Skill* b) {
        return a->getBaseUnlockGameStage() > b->getBaseUnlockGameStage();
    });
    std::string groups;
    // A group is written with as many slot separators as it has slots, then a group separator;
    // with three slots that is the skill number and three separators. When attacks run out the
    // number is missing but the separators stay, so the groups keep their places.
    for (int g = 0; g < Hero::SKILL_GROUPS; ++g) {
        if (g < static_cast<int>(attacks.size()))
            groups += std::to_string(static_cast<int>(attacks[g]->getSkillType()));
        groups += std::string(Hero::SKILL_SLOTS - 1, Hero::SKILL_SLOT_SEPARATOR);
        groups += Hero::SKILL_SLOT_SEPARATOR;
        groups += Hero::SKILL_GROUP_SEPARATOR;
    }

    Weapon* newest = nullptr;
    for (Weapon* gun : player->m_vWeapons) {
        if (!gun || gun->getUnlockGameStage() > stage) continue;
        if (!gun->isUnlocked()) gun->unLock();
        // On equal unlock stages the later gun in the list wins.
        if (!newest || gun->getUnlockGameStage() >= newest->getUnlockGameStage()) newest = gun;
    }
    // The hero reads his equipment from the store when he is made, as he does on a phone.
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setStringForKey(Hero::EQUIP_SKILLS_KEY, groups);
    // Without a gun for this stage the stored weapon is left as it was.
    if (newest)
        store.setStringForKey(Hero::EQUIP_WEAPON_KEY,
                              std::to_string(static_cast<int>(newest->getWeaponType())) + "," +
                                  std::to_string(newest->getIndex()));
    store.flush();
}

// A fresh folder under the system's temporary directory.
std::string makeScratchDir(const char* name) {
    // mkdtemp replaces the six X characters in place, so it needs a string it may write to. An
    // empty return means failure; otherwise the path ends in a slash, and callers append file
    // names directly.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern + "/";
}

// A file that cannot be opened reads as empty text, which decode then refuses, so a child that
// wrote nothing counts as failed.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// --- one battle, in this process -----------------------------------------------------------

BattleResult BattleSweep::playBattle(const SweepOptions& options, const BattleSetup& setup, int stage,
                                     uint64_t seed, std::string* log) {
    BattleResult result;
    result.stage = stage;
    result.seed = seed;
    const std::string writable = makeScratchDir("gravok-battle");
    if (writable.empty()) {
        result.failure = "no writable folder";
        return result;
    }
    {
        // The store name has to be one that parseOption accepts, because its result is used
        // directly.
        DesktopHostBridge::install(*SandboxStore::parseOption("--store=" + setup.store),
                                   DesktopHostBridge::StoreTiming::EngineFrames);
        const SweepOptions::Kit kit = options.kit;
        // Set before the launch, since the hook decides which scene the game opens on. It holds
        // copies of the values it needs.
        Hooks::setFirstScene([stage, kit, skill = options.skill, revive = setup.acceptRevive] {
            Player* player = Player::getInstance();
            // Stages are climbed one at a time up to the one asked for; a player already further
            // on is not set back.
            while (player->Stage() < stage)
                player->upgradeStage();
            // Comes before createScene because the hero reads his equipment from the store when he
            // is made.
            if (kit == SweepOptions::Kit::Stage) equipForStage(stage);
            return QuickBattle::createScene(skill, revive);
        });
        AppDelegate& game = GameStartup::nativeInit();
        TallySink tally(log);
        engine::HeadlessConfig config;
        config.engine.assetRoots.push_back(setup.assets);
        config.engine.writableDir = writable;
        config.seed = seed;
        engine::HeadlessPlatform platform(config);
        // Attached before the launch so that a battle starting during it is tallied from its first
        // line.
        BattleLog::setSink(&tally);
        if (!platform.launch(game)) {
            result.failure = "the game did not launch";
        } else {
            // With maxSeconds at 300 the limit is 18000 frames from battleStart. The run as a
            // whole, loading included, stops at 36000, which also ends a game whose battle never
            // starts.
            const uint64_t limit = static_cast<uint64_t>(options.maxSeconds) * 60;
            while (!tally.done() &&
                   !(tally.started() && platform.framesStepped() - tally.startFrame() > limit) &&
                   platform.framesStepped() < limit * 2)
                platform.stepFrame(1.f / 60.f);
            // The tally knows nothing of index, stage and seed, so they are put back after its
            // result overwrites this one.
            const int index = result.index;
            result = tally.result();
            result.index = index;
            result.stage = stage;
            result.seed = seed;
            // The figures gathered up to this point are kept; only the ending and the length are
            // filled in. A battle that never started has length 0.
            if (!tally.done()) {
                result.end = BattleResult::End::GaveUp;
                result.frames = tally.started() ? platform.framesStepped() - tally.startFrame() : 0;
            }
        }
        // Detached before the shutdown, so that lines written while the game is taken down do not
        // reach the tally.
        BattleLog::setSink(nullptr);
        // A battle stopped before its way out still holds the hero the menu would have made.
        gravok::app::shutDownGame();
        DesktopHostBridge::uninstall();
    }
    // The block above has ended, so the platform that used this folder is already destroyed. The
    // error code keeps a failed removal from throwing, and the result is returned regardless.
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
    return result;
}

// --- the sweep -----------------------------------------------------------------------------

void BattleSweep::progress(size_t done, size_t total, bool last) const {
    // Auto shows the bar only when the error stream is a terminal, which keeps it out of
    // redirected output.
    const bool show = m_options.progress == SweepOptions::Progress::On ||
                      (m_options.progress == SweepOptions::Progress::Auto && isatty(STDERR_FILENO));
    if (!show || total < 2) return;
    constexpr size_t WIDTH = 40;
    // Multiplies before dividing, as these are whole numbers: 10 of 80 battles give 400 / 80, so 5
    // of the 40 signs. The total is at least 2 here.
    const size_t filled = done * WIDTH / total;
    // The carriage return redraws the same line; the line break comes with the last call.
    std::fprintf(stderr, "\rbattles %zu/%zu [%s%s] %3zu%%", done, total, std::string(filled, '#').c_str(),
                 std::string(WIDTH - filled, '.').c_str(), done * 100 / total);
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
}

int BattleSweep::run(std::FILE* out) {
    // Both ends count: stages 3 to 5 are three stages, and at 20 battles each the total is 60.
    const int stages = m_options.lastStage - m_options.firstStage + 1;
    const size_t total = static_cast<size_t>(stages) * static_cast<size_t>(m_options.battles);
    const std::string scratch = makeScratchDir("gravok-sweep");
    if (scratch.empty()) {
        std::fprintf(stderr, "gravok-sim: could not create a folder for the battles\n");
        return 2;
    }
    std::FILE* logFile = nullptr;
    // Opened before the first battle, so a path that cannot be written is reported before time is
    // spent playing.
    if (!m_setup.battleLog.empty() && !(logFile = std::fopen(m_setup.battleLog.c_str(), "wb"))) {
        std::fprintf(stderr, "gravok-sim: cannot write the battle log %s\n", m_setup.battleLog.c_str());
        return 2;
    }

    // Sized once at the start, so a result can be filled in by index in whatever order the
    // children end.
    m_results.assign(total, BattleResult{});
    std::vector<bool> ready(total, false);
    std::vector<std::string> logs(total);
    std::map<pid_t, size_t> running;
    // next is the first battle not yet started, finished counts those that have ended, and told is
    // the first not yet passed on. told stops at a gap until that battle is ready.
    size_t next = 0, finished = 0, told = 0;
    const auto resultPath = [&](size_t k) { return scratch + "battle-" + std::to_string(k); };
    // A battle's process has ended: its result, or why there is none (with what it said).
    const auto collect = [&](size_t k, int status, std::string* log, bool midLine) {
        BattleResult& result = m_results[k];
        const std::string text = readFile(resultPath(k));
        const std::string err = readFile(resultPath(k) + ".err");
        const size_t newline = text.find('\n');
        BattleResult decoded;
        const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A sanitizer that reports and lets the battle go on still found something.
        const bool finding =
            err.find("runtime error:") != std::string::npos || err.find("Sanitizer") != std::string::npos;
        // A result counts only if the child exited with 0, its output shows no finding and its
        // line decodes. The decoded value replaces the whole entry, including the index the child
        // set.
        if (exitedWell && !finding && BattleResult::decode(text.substr(0, newline), decoded)) {
            result = decoded;
            if (log && newline != std::string::npos) *log = text.substr(newline + 1);
        } else {
            result.end = BattleResult::End::Failed;
            // A finding is named ahead of the signal or exit status, as it says more about the
            // cause. A clean exit with an unreadable result shows as exit status 0.
            result.failure = finding               ? std::string("a sanitizer finding")
                             : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                   : "exit status " + std::to_string(WEXITSTATUS(status));
            std::fprintf(stderr, "%sgravok-sim: battle %zu (seed %llu): %s; its output:\n%s",
                         midLine ? "\n" : "", k + 1, static_cast<unsigned long long>(result.seed),
                         result.failure.c_str(), err.c_str());
        }
        std::error_code ec;
        std::filesystem::remove(resultPath(k), ec);
        std::filesystem::remove(resultPath(k) + ".err", ec);
    };
    progress(0, total, false);
    while (finished < total) {
        // Starts battles until the job limit is reached or none are left. The limit must be at
        // least 1, or nothing would start and the outer loop would not end.
        while (next < total && running.size() < static_cast<size_t>(m_options.jobs)) {
            const size_t k = next++;
            const int stage =
                m_options.firstStage + static_cast<int>(k / static_cast<size_t>(m_options.battles));
            // The battle's index is added to the base, so seeds differ across the sweep and repeat
            // with the same options. At 20 battles a stage from stage 3, index 45 is stage 3 + 45
            // / 20 = 5, and a base of 1000 gives seed 1045.
            const uint64_t seed = m_setup.seedBase + k;
            m_results[k].index = static_cast<int>(k);
            m_results[k].stage = stage;
            m_results[k].seed = seed;
            // Nothing of the game exists in this process: every battle starts it afresh in its own,
            // so a battle is the same whichever others run beside it or before it.
            std::fflush(nullptr);
            // The flush just above empties the buffers first; text left in them would be copied
            // into the child and written a second time when it exits.
            const pid_t pid = fork();
            if (pid < 0) {
                // No child exists to wait for, so the battle is marked as ended here; otherwise
                // the loop would wait for it forever.
                m_results[k].failure = std::string("fork: ") + std::strerror(errno);
                ready[k] = true;
                ++finished;
                continue;
            }
            if (pid == 0) {
                // The battle's own lines (the engine's log, a sanitizer's report) go to its file,
                // which the sweep shows only when the battle fails.
                const int err = open((resultPath(k) + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (err >= 0) dup2(err, STDERR_FILENO);
                std::string log;
                BattleResult result = playBattle(m_options, m_setup, stage, seed, logFile ? &log : nullptr);
                result.index = static_cast<int>(k);
                std::ofstream file(resultPath(k), std::ios::binary);
                file << result.encode() << '\n' << log;
                // Closed before the test because buffered data may fail to reach the disk only
                // now. A failed write exits with 3, which the parent reports as a failure. The
                // exit also keeps the child from running on into the parent's loop.
                file.close();
                std::exit(file ? 0 : 3);
            }
            running[pid] = k;
        }
        // Nothing may be running if the forks failed, and waiting without a child is an error.
        if (!running.empty()) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            // A wait interrupted by a signal is simply tried again on the next turn of the loop.
            if (pid < 0 && errno != EINTR) break;
            if (const auto it = running.find(pid); pid > 0 && it != running.end()) {
                const size_t k = it->second;
                running.erase(it);
                ++finished;
                // Collected before ready is set, so the result and the log are complete when the
                // loop below passes them on.
                collect(k, status, logFile ? &logs[k] : nullptr, told < finished);
                ready[k] = true;
            }
        }

        // Results are told in the order the battles were asked for, whatever order they end in.
        for (; told < total && ready[told]; ++told) {
            if (logFile) {
                std::fwrite(logs[told].data(), 1, logs[told].size(), logFile);
                // Swapping with an empty string gives the memory back, so only logs still waiting
                // for an earlier battle are held.
                std::string().swap(logs[told]);
            }
            // With a report asked for, the table printed at the end takes the place of these
            // lines.
            if (!m_options.report)
                std::fprintf(out, "%s\n", m_results[told].describe(static_cast<int>(total)).c_str());
        }
        progress(finished, total, finished == total);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    if (logFile) std::fclose(logFile);

    BalanceReport report(m_results);
    // The exit status is 0 when all went well, 1 when a battle failed or gave up, and 2 when a
    // report file could not be written, which takes precedence over 1.
    int status = 0;
    if (m_options.report) std::fputs(report.table().c_str(), out);
    if (!m_options.csv.empty() && !report.writeCsv(m_options.csv)) {
        std::fprintf(stderr, "gravok-sim: cannot write %s\n", m_options.csv.c_str());
        status = 2;
    }
    if (!m_options.chart.empty() && !report.writeChart(m_options.chart)) {
        std::fprintf(stderr, "gravok-sim: cannot write %s\n", m_options.chart.c_str());
        status = 2;
    }
    if (status == 0)
        for (const BattleResult& r : m_results)
            if (r.end == BattleResult::End::Failed || r.end == BattleResult::End::GaveUp) status = 1;
    return status;
}

} // namespace gravok::sim
