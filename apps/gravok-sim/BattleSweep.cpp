/*
 * Plays a range of stages many times over, each battle in a process forked from a warmed engine,
 * and reports how they went. run() numbers the battles, picks this shard's share and hands it to
 * ForkedJobs; a child plays through playBattle() and returns its result as one encoded line, which
 * the parent decodes. An unsharded run goes on to the report, a shard writes its results to a
 * file, and merge() reads such files and makes the report from them. The status is 2 when the
 * sweep itself could not be carried out and 1 when some battle failed or was given up.
 */
#include "BattleSweep.h"

#include "BalanceReport.h"
#include "BattleTally.h"
#include "ForkedJobs.h"
#include "ShardFile.h"
#include "WarmedEngine.h"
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
#include <charconv>
#include <filesystem>
#include <memory>
#include <sstream>

namespace gravok::sim {

// --- one battle's figures ------------------------------------------------------------------

int BattleResult::totalKills() const {
    int total = 0;
    for (int k : kills)
        total += k;
    return total;
}

// Failed leaves the switch for the last line, which also names a value outside the enum. These
// names are part of the encoded line, so changing one changes what decode() accepts.
const char* BattleResult::endName(End end) {
    switch (end) {
    case End::Won:
        return "won";
    case End::Lost:
        return "lost";
    case End::GaveUp:
        return "gaveup";
    case End::Failed:
        break;
    }
    return "failed";
}

// Searches by endName(), so both directions share one set of names. `out` is untouched when the
// name is unknown.
bool BattleResult::endFromName(const std::string& name, End& out) {
    for (End end : {End::Won, End::Lost, End::GaveUp, End::Failed})
        if (name == endName(end)) {
            out = end;
            return true;
        }
    return false;
}

namespace {


} // namespace

// The order of the fields is a contract with decode(): index, stage, seed, ending and frames, then
// one number per kill kind, then coins, crystals, jewels and revives. A battle might begin "result
// 4 2 5 won 3600". The failure text is not carried.
std::string BattleResult::encode() const {
    std::string line = "result " + std::to_string(index) + " " + std::to_string(stage) + " " +
                       std::to_string(seed) + " " + endName(end) + " " + std::to_string(frames);
    for (int k : kills)
        line += " " + std::to_string(k);
    line += " " + std::to_string(coins) + " " + std::to_string(crystals) + " " + std::to_string(jewels) +
            " " + std::to_string(revives);
    return line;
}

bool BattleResult::decode(const std::string& line, BattleResult& out) {
    std::istringstream in(line);
    std::string word, end;
    if (!(in >> word) || word != "result") return false;
    // Filled aside and copied only at the end, so a line that breaks off halfway leaves `out` as
    // it was.
    BattleResult r;
    if (!readNumber(in, r.index) || !readNumber(in, r.stage) || !readNumber(in, r.seed) || !(in >> end) ||
        !readNumber(in, r.frames))
        return false;
    // A battle's process tells how it ended; a failure is told by its ending.
    if (!endFromName(end, r.end) || r.end == End::Failed) return false;
    for (int& k : r.kills)
        if (!readNumber(in, k)) return false;
    if (!readNumber(in, r.coins) || !readNumber(in, r.crystals) || !readNumber(in, r.jewels) ||
        !readNumber(in, r.revives))
        return false;
    out = r;
    return true;
}

std::string BattleResult::describe(int total) const {
    // The index counts from 0 and people from 1: index 4 of 10 reads "battle 5/10".
    std::string line = "battle " + std::to_string(index + 1) + "/" + std::to_string(total) + " stage " +
                       std::to_string(stage) + " seed " + std::to_string(seed) + ": ";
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

// --- the hero's equipment --------------------------------------------------------------------

// Everything the stage lets a player buy: every level of the hero's properties and skills whose
// stage has come, every gun unlocked by then, the newest of them in hand and the three newest
// attack skills one to a group. It is the richest player the stage can have, so a stage this kit
// loses is a stage nobody wins.
void equipForStage(int stage) {
    Player* player = Player::getInstance();
    // The unlock stage is asked again after each upgrade, so the loop ends at the highest level or
    // at the first one this stage does not yet allow.
    for (HeroProperty* property : {&player->m_strength, &player->m_hp, &player->m_mp, &player->m_critical})
        while (property->getLevel() < property->getMaxLv() && property->getUnlockGameStage() <= stage)
            property->upgrade();

    std::vector<Skill*> attacks;
    for (Skill* skill : player->m_vSkills) {
        // Grenades are neither upgraded here nor given a place in a skill group.
        if (!skill || skill->getSkillType() == Skill::Throw_Grenade) continue;
        while (skill->getLevel() < skill->getMaxLv() && skill->getUnlockGameStage() <= stage)
            skill->upgrade();
        // Types from Gatling_Gun on in the enum count as attack skills; one still at level 0 has
        // not been bought and cannot be equipped.
        if (skill->getLevel() > 0 && skill->getSkillType() >= Skill::Gatling_Gun) attacks.push_back(skill);
    }
    // Newest first, so the groups below take from the front. Skills unlocked at the same stage
    // keep the player's order, which makes the kit the same on every run.
    std::stable_sort(attacks.begin(), attacks.end(), [](const Skill* a, const Skill* b) {
        return a->getBaseUnlockGameStage() > b->getBaseUnlockGameStage();
    });
    std::string groups;
    // Each group is one skill number (or nothing when the skills run out), SKILL_SLOTS slot
    // separators and a group separator. Empty groups are written too, so the text has SKILL_GROUPS
    // groups at any stage.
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
        // With >= the later of two guns unlocked at the same stage is taken.
        if (!newest || gun->getUnlockGameStage() >= newest->getUnlockGameStage()) newest = gun;
    }
    // The hero reads his equipment from the store when he is made, as he does on a phone.
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setStringForKey(Hero::EQUIP_SKILLS_KEY, groups);
    // When no gun is unlocked by this stage, the store's weapon entry is left as it is.
    if (newest)
        store.setStringForKey(Hero::EQUIP_WEAPON_KEY,
                              std::to_string(static_cast<int>(newest->getWeaponType())) + "," +
                                  std::to_string(newest->getIndex()));
    store.flush();
}

} // namespace

// --- one battle, in this process -----------------------------------------------------------

BattleResult BattleSweep::playBattle(const SweepOptions& options, const BattleSetup& setup, int stage,
                                     uint64_t seed, std::string* log, WarmedEngine* warmed) {
    BattleResult result;
    result.stage = stage;
    result.seed = seed;
    // Each battle gets a folder of its own, so battles played side by side do not share saved
    // files.
    const std::string writable = makeScratchFolder("gravok-battle");
    if (writable.empty()) {
        result.failure = "no writable folder";
        return result;
    }
    {
        // Must come before the game starts. setup.store has to be a name parseOption()
        // understands, as its result is dereferenced here.
        DesktopHostBridge::install(*SandboxStore::parseOption("--store=" + setup.store),
                                   DesktopHostBridge::StoreTiming::EngineFrames);
        const SweepOptions::Kit kit = options.kit;
        // Captured by value, because the hook runs later, when the game asks for its first scene.
        // The order inside matters: the stage is raised first, then the kit is stored, and only
        // then is the scene made with a hero who reads it.
        Hooks::setFirstScene([stage, kit, skill = options.skill, revive = setup.acceptRevive] {
            Player* player = Player::getInstance();
            while (player->Stage() < stage)
                player->upgradeStage();
            if (kit == SweepOptions::Kit::Stage) equipForStage(stage);
            return QuickBattle::createScene(skill, revive);
        });
        AppDelegate& game = GameStartup::nativeInit();
        BattleTally tally(log);
        std::unique_ptr<engine::HeadlessPlatform> own;
        // A warmed engine that can be taken over saves loading the common assets again; a null
        // answer leads to a fresh platform.
        engine::HeadlessPlatform* taken = warmed ? warmed->takeOver(writable, seed) : nullptr;
        if (!taken) {
            engine::HeadlessConfig config;
            config.engine.assetRoots.push_back(setup.assets);
            config.engine.writableDir = writable;
            // The store is kept for this battle only, so nothing bought here reaches another one.
            config.engine.throwAwayStore = true;
            config.seed = seed;
            // Nobody looks at a sweep's battles: what they come to is read off their event logs.
            config.drawFrames = false;
            own = std::make_unique<engine::HeadlessPlatform>(config);
        }
        engine::HeadlessPlatform& platform = taken ? *taken : *own;
        // Set before the launch, so that the tally hears the battle from its first event.
        BattleLog::setSink(&tally);
        if (!platform.launch(game)) {
            result.failure = "the game did not launch";
        } else {
            // Frames at 60 a second. With maxSeconds at 600, a battle is given up once more than
            // 36000 frames have passed since it started, and the loop ends at 72000 frames in any
            // case, which covers a battle that never starts.
            const uint64_t limit = static_cast<uint64_t>(options.maxSeconds) * 60;
            while (!tally.done() &&
                   !(tally.started() && platform.framesStepped() - tally.startFrame() > limit) &&
                   platform.framesStepped() < limit * 2)
                platform.stepFrame(1.f / 60.f);
            // The tally's result replaces the whole struct, so the index is kept aside and the
            // stage and seed are written again.
            const int index = result.index;
            result = tally.result();
            result.index = index;
            result.stage = stage;
            result.seed = seed;
            if (!tally.done()) {
                result.end = BattleResult::End::GaveUp;
                // An abandoned battle is timed up to the moment it was stopped; one that never
                // started counts 0 frames.
                result.frames = tally.started() ? platform.framesStepped() - tally.startFrame() : 0;
            }
        }
        // The tally is a local of this block, so the log must let go of it before the shutdown can
        // send further events.
        BattleLog::setSink(nullptr);
        // A battle stopped before its way out still holds the hero the menu would have made.
        gravok::app::shutDownGame();
        DesktopHostBridge::uninstall();
    }
    // By now the block has ended and a platform made here is destroyed, so nothing of it still
    // uses the folder. The error code form keeps a failed removal from throwing and losing the
    // result.
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
    return result;
}

// --- the sweep -----------------------------------------------------------------------------

int BattleSweep::run(std::FILE* out) {
    if (!m_options.merge.empty()) return merge(out);
    // Both ends of the range count: stages 3 to 5 are three stages.
    const int stages = m_options.lastStage - m_options.firstStage + 1;
    const size_t total = static_cast<size_t>(stages) * static_cast<size_t>(m_options.battles);
    // This shard's battles, by their place in the whole run (every battle without --shard).
    std::vector<size_t> mine;
    // Shards count from 1 and take every shards-th battle: shard 2 of 3 plays indices 1, 4, 7.
    // Dealing them out this way gives each shard early and late stages alike.
    for (size_t k = static_cast<size_t>(m_options.shard - 1); k < total; k += static_cast<size_t>(m_options.shards))
        mine.push_back(k);
    std::FILE* logFile = nullptr;
    // Opened before any battle is played, so a path that cannot be written costs no playing time.
    if (!m_setup.battleLog.empty() && !(logFile = std::fopen(m_setup.battleLog.c_str(), "wb"))) {
        std::fprintf(stderr, "gravok-sim: cannot write the battle log %s\n", m_setup.battleLog.c_str());
        return 2;
    }

    m_results.assign(total, BattleResult{});
    // Place, stage and seed follow from the index alone, so a shard plays exactly the battles the
    // whole run would. With 3 battles a stage from stage 5, index 4 is stage 6 with seed base + 4.
    for (size_t k = 0; k < total; ++k) {
        m_results[k].index = static_cast<int>(k);
        m_results[k].stage = m_options.firstStage + static_cast<int>(k / static_cast<size_t>(m_options.battles));
        m_results[k].seed = m_setup.seedBase + k;
    }
    // A battle's text: its encoded result on the first line, then its log when one is kept.
    // Every battle's process is forked from here, with the sheets and armatures all of them
    // load already read.
    WarmedEngine warmed(m_setup.assets);
    // Runs in the battle's own process: what it changes in memory stays there, and only the
    // returned text reaches the parent. The log file is just tested here; the parent does the
    // writing.
    const auto play = [&](size_t job) {
        const size_t k = mine[job];
        std::string log;
        BattleResult result = playBattle(m_options, m_setup, m_results[k].stage, m_results[k].seed,
                                         logFile ? &log : nullptr, &warmed);
        // playBattle() does not know the battle's place in the run, so it is put in before
        // encoding.
        result.index = static_cast<int>(k);
        return result.encode() + "\n" + log;
    };
    // Runs in the parent. A failed battle keeps the index, stage and seed filled in above, so its
    // line can still say which one to play again.
    const auto done = [&](size_t job, const ForkedJobs::Outcome& outcome) {
        BattleResult& result = m_results[mine[job]];
        const size_t newline = outcome.result.find('\n');
        BattleResult decoded;
        if (outcome.ok && BattleResult::decode(outcome.result.substr(0, newline), decoded)) {
            result = decoded;
            // Only the text after the result line goes to the log.
            if (logFile && newline != std::string::npos)
                std::fwrite(outcome.result.data() + newline + 1, 1, outcome.result.size() - newline - 1, logFile);
        } else {
            result.end = BattleResult::End::Failed;
            result.failure = outcome.ok ? "an unreadable result" : outcome.failure;
        }
        // With the report option the output is kept free of per-battle lines.
        if (!m_options.report) std::fprintf(out, "%s\n", result.describe(static_cast<int>(total)).c_str());
    };
    const auto label = [&](size_t job) {
        return "battle " + std::to_string(mine[job] + 1) + " (seed " + std::to_string(m_results[mine[job]].seed) + ")";
    };
    ForkedJobs jobs("battles", m_options.jobs, m_options.showsProgress());
    if (m_options.jobs > 1) {
        // Later stages last longer (a stage-100 battle about three times a stage-1 one): start
        // them first, so that the run does not end on a few long battles playing alone.
        std::vector<size_t> order(mine.size());
        for (size_t job = 0; job < order.size(); ++job) order[job] = job;
        // Sorts job numbers, not results, so each result still lands in its own place. The stable
        // sort keeps battles of one stage in index order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return m_results[mine[a]].stage > m_results[mine[b]].stage;
        });
        jobs.setStartOrder(std::move(order));
    }
    const bool ran = jobs.run(mine.size(), play, done, label);
    // A full disk says so only when the buffered lines go out.
    bool logWritten = true;
    if (logFile) {
        logWritten = std::ferror(logFile) == 0;
        // fclose stands first in the condition so that the file is closed even after an earlier
        // write error.
        logWritten = std::fclose(logFile) == 0 && logWritten;
    }
    if (!ran) return 2;
    if (!logWritten) {
        std::fprintf(stderr, "gravok-sim: cannot write the battle log %s (the disk refused it)\n",
                     m_setup.battleLog.c_str());
        return 2;
    }
    // False, because done() has already told each battle as it ended.
    if (!m_options.sharded()) return finish(out, false);

    // Only this shard's battles go on; the other entries were never played and must not reach the
    // file or the status.
    std::vector<BattleResult> played;
    for (size_t k : mine) played.push_back(m_results[k]);
    // The total and the setup text go into the file with the results, so that it tells which run
    // the shard belongs to.
    if (!m_options.csv.empty() &&
        !ShardFile::write(m_options.csv, played, total, m_options.setupText(m_setup.acceptRevive, m_setup.store))) {
        std::fprintf(stderr, "gravok-sim: cannot write %s\n", m_options.csv.c_str());
        return 2;
    }
    m_results = std::move(played);
    return unfinishedStatus();
}

int BattleSweep::merge(std::FILE* out) {
    if (!m_setup.battleLog.empty()) {
        std::fprintf(stderr, "gravok-sim: --merge plays no battles and writes no battle log; each shard writes its own\n");
        return 2;
    }
    std::string error;
    // Replaces m_results with the battles of all the named files; from here on a merge goes the
    // same way as a run played in one go.
    if (!ShardFile::read(m_options.merge, m_results, error)) {
        std::fprintf(stderr, "gravok-sim: --merge: %s\n", error.c_str());
        return 2;
    }
    return finish(out, true);
}

int BattleSweep::unfinishedStatus() const {
    // A lost battle is a normal outcome; only a failed or abandoned one makes the status 1.
    for (const BattleResult& r : m_results)
        if (r.end == BattleResult::End::Failed || r.end == BattleResult::End::GaveUp) return 1;
    return 0;
}

// A merge has told no battles yet, so it asks for the lines here; there the count of results is
// also the total each line shows.
int BattleSweep::finish(std::FILE* out, bool tellBattles) {
    if (tellBattles && !m_options.report)
        for (const BattleResult& r : m_results)
            std::fprintf(out, "%s\n", r.describe(static_cast<int>(m_results.size())).c_str());
    const int status = m_options.tell(BalanceReport(m_results), out);
    // Trouble with the report itself outranks unfinished battles, whose status is returned only
    // when the report went well.
    return status != 0 ? status : unfinishedStatus();
}

} // namespace gravok::sim
