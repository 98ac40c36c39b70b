/*
 * Plays whole campaigns, from the game's start-up through menus and battles until a limit is
 * reached, and reports how they went. run() numbers the pairs of policy and seed and gives them to
 * ForkedJobs; each job calls play() and hands its CampaignRecord back as text, which is decoded
 * into the slot of the same number. Inside play(), a WholeGameRun calls on CampaignPlayer, which
 * chooses what to buy, equip or claim between battles and stops a run that is stuck. The ledger
 * and the battle tally watch meanwhile, and their figures fill the record before the game is shut
 * down.
 */
#include "Campaign.h"

#include "BattleTally.h"
#include "CampaignLedger.h"
#include "CampaignPolicy.h"
#include "CampaignReport.h"
#include "DesktopHostBridge.h"
#include "ForkedJobs.h"
#include "MenuHands.h"
#include "ProfileSaved.h"
#include "WholeGameRun.h"
#include "WindowFocus.h"
#include "backends/headless/HeadlessPlatform.h"
#include "battle/BattleComplete.h"
#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/AppDelegate.h"
#include "core/BattleLog.h"
#include "core/Cover.h"
#include "core/GameStartup.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/StorePacks.h"
#include "engine/ui/Widget.h"
#include "menu/MainMenu.h"
#include "menu/RecommendWeaponLayer.h"
#include "menu/SignInLayer.h"
#include "menu/Tutorial.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace gravok::sim {

// --- the record -------------------------------------------------------------------------------

int CampaignRecord::wins() const {
    int n = 0;
    for (const Battle& b : battles)
        n += b.won ? 1 : 0;
    return n;
}

int CampaignRecord::revives() const {
    int n = 0;
    for (const Battle& b : battles)
        n += b.revives;
    return n;
}

long long CampaignRecord::total(const Sums& sums) {
    long long n = 0;
    for (const auto& [kind, amount] : sums)
        n += amount;
    return n;
}

namespace {

// Writes a line for each kind, such as "coins+ sign-in 200". decode() reads the kind as a single
// word, so a kind must hold no blank. An empty map writes nothing and comes back empty.
void encodeSums(std::string& out, const char* name, const CampaignRecord::Sums& sums) {
    for (const auto& [kind, amount] : sums)
        out += std::string(name) + " " + kind + " " + std::to_string(amount) + "\n";
}


} // namespace

std::string CampaignRecord::encode() const {
    // The order of the values here is the order decode() reads them in, so a new value has to be
    // added at the same place in both. The policy's name is read back as one word.
    std::string out = "campaign " + policy + " " + std::to_string(seed) + " " + (finished ? "1" : "0") + " " +
                      std::to_string(frames) + " " + std::to_string(days) + " " + std::to_string(startCoins) + " " +
                      std::to_string(startCrystals) + " " + std::to_string(packsBought) + " " +
                      std::to_string(offersDeclined) + "\n";
    // The reason may hold blanks, so it has a line to itself, which decode() reads to its end; a
    // line break inside it would make the rest look like a record line of its own.
    if (!stopped.empty()) out += "stopped " + stopped + "\n";
    for (const Battle& b : battles)
        out += "battle " + std::to_string(b.stage) + " " + (b.won ? "1" : "0") + " " + std::to_string(b.frames) +
               " " + std::to_string(b.endFrame) + " " + std::to_string(b.revives) + "\n";
    encodeSums(out, "coins+", coinsEarned);
    encodeSums(out, "coins-", coinsSpent);
    encodeSums(out, "crystals+", crystalsEarned);
    encodeSums(out, "crystals-", crystalsSpent);
    out += "profile " + std::to_string(stage) + " " + std::to_string(coins) + " " + std::to_string(crystals) + " " +
           std::to_string(grenades) + " " + std::to_string(gun) + " " + std::to_string(gunsOwned) + " " +
           std::to_string(jewels);
    // The levels and groups follow without a count: decode() reads as many numbers as its own
    // record has places for, so both sides depend on the same sizes.
    for (int level : properties)
        out += " " + std::to_string(level);
    for (int level : skills)
        out += " " + std::to_string(level);
    for (int type : groups)
        out += " " + std::to_string(type);
    out += "\n";
    return out;
}

bool CampaignRecord::decode(const std::string& text, CampaignRecord& out) {
    // Everything is read into a local record and moved to `out` only at the very end, so a text
    // that is refused leaves `out` as it was.
    CampaignRecord r;
    std::istringstream lines(text);
    std::string line;
    bool head = false, profile = false;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "campaign") {
            std::string finished;
            // The chain stops at the first value that does not read, which leaves `head` false and
            // has the whole text refused below.
            head = (in >> r.policy) && readNumber(in, r.seed) && (in >> finished) && readNumber(in, r.frames) &&
                   readNumber(in, r.days) && readNumber(in, r.startCoins) && readNumber(in, r.startCrystals) &&
                   readNumber(in, r.packsBought) && readNumber(in, r.offersDeclined);
            r.finished = finished == "1";
        } else if (word == "stopped") {
            // std::ws skips the blank after "stopped", which would otherwise become the first
            // character of the reason.
            std::getline(in >> std::ws, r.stopped);
        } else if (word == "battle") {
            Battle b;
            std::string won;
            if (!readNumber(in, b.stage) || !(in >> won) || !readNumber(in, b.frames) || !readNumber(in, b.endFrame) ||
                !readNumber(in, b.revives))
                return false;
            b.won = won == "1";
            r.battles.push_back(b);
        } else if (word == "coins+" || word == "coins-" || word == "crystals+" || word == "crystals-") {
            std::string kind;
            long long amount = 0;
            if (!(in >> kind) || !readNumber(in, amount)) return false;
            Sums& sums = word == "coins+" ? r.coinsEarned : word == "coins-" ? r.coinsSpent
                         : word == "crystals+" ? r.crystalsEarned : r.crystalsSpent;
            sums[kind] = amount;
        } else if (word == "profile") {
            profile = readNumber(in, r.stage) && readNumber(in, r.coins) && readNumber(in, r.crystals) &&
                      readNumber(in, r.grenades) && readNumber(in, r.gun) && readNumber(in, r.gunsOwned) &&
                      readNumber(in, r.jewels);
            // Once one number has failed, `profile` stays false and the remaining ones are not
            // read.
            for (int& level : r.properties)
                profile = profile && readNumber(in, level);
            for (int& level : r.skills)
                profile = profile && readNumber(in, level);
            for (int& type : r.groups)
                profile = profile && readNumber(in, type);
        } else if (!word.empty()) {
            // An unknown word refuses the whole text, while an empty line leaves `word` empty and
            // is passed over.
            return false;
        }
    }
    // encode() writes the profile line last, so asking for it as well as the head also refuses a
    // text that broke off before it.
    if (!head || !profile) return false;
    out = std::move(r);
    return true;
}

std::string CampaignRecord::describe() const {
    // snprintf cuts the text at 319 characters. The reason for stopping is added afterwards to the
    // std::string, so its length does not matter here.
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s seed %llu: stage %d after %zu battles (%d won) in %.1f h of play (%d days); coins %lld earned, "
                  "%lld spent; crystals %lld earned, %lld spent; %d packs, %d revives bought",
                  policy.c_str(), static_cast<unsigned long long>(seed), stage, battles.size(), wins(),
                  playMinutes() / 60.0, days, total(coinsEarned), total(coinsSpent), total(crystalsEarned),
                  total(crystalsSpent), packsBought, revives());
    std::string line = text;
    if (!finished) line += "; stopped: " + (stopped.empty() ? std::string("did not finish") : stopped);
    return line;
}

namespace {

// --- the player between battles -------------------------------------------------------------

// 2024-01-01, a Monday: the campaign's first calendar day (days since 1970-01-01).
constexpr int64_t FIRST_DAY = 19723;
// Claims of achievements in a visit of the menu, so a claim that never pays ends.
constexpr int MAX_CLAIMS = 40;
// Between two battles a player spends a few minutes at most; this long means stuck.
constexpr uint64_t MENU_PATIENCE_FRAMES = 60 * 60 * 10;
// A lesson's steps follow one another within this; longer without one, the lesson is over.
constexpr uint64_t LESSON_GAP_FRAMES = 60 * 3;
// "always": a revive at every death, as many as the battle takes.
constexpr int MAX_REVIVES = 1000;

// A null dialog gives null instead of being searched.
engine::Widget* dialogWidget(engine::Node* dialog, const char* name) {
    return dialog ? engine::findWidget(dialog, name) : nullptr;
}

// The campaign's side of a WholeGameRun. inMenu() works on one wish at a time over many frames: it
// picks the wish, lets the hands carry it out, notes the outcome and looks again, until nothing is
// left to do and it returns false. Two clocks are in use: the platform's stepped frames measure
// days, battles and the campaign's length, while run.frame() spaces taps and lessons. The two are
// never compared with each other.
class CampaignPlayer final : public app::WholeGameVisitor {
public:
    CampaignPlayer(const SweepOptions& options, const CampaignPolicy& policy, DesktopHostBridge& host,
                   std::string folder, CampaignRecord& record)
        : m_options(options), m_campaign(options.campaign), m_policy(policy), m_host(host),
          m_folder(std::move(folder)), m_record(record) {}

    // Each purchase of a pack the store is asked for: paid while packs are left to buy.
    bool payForPack() {
        // With packs = 2, the first two requests are paid and the third is refused. The count goes
        // up here, before the store's answer reaches the game.
        if (m_record.packsBought >= m_campaign.packs) return false;
        ++m_record.packsBought;
        return true;
    }

    void everyFrame(app::WholeGameRun& run) override {
        // Stored because wantsMore() and nextDay() measure the campaign's time by it and have no
        // other way to the platform's count in wantsMore().
        m_framesNow = run.platform().framesStepped();
        m_ledger.observe();
        if (const Tutorial* lesson = Tutorial::running(); lesson && lesson->isShown()) m_lessonFrame = run.frame();
        // Renewed on each frame with a battle field, so the gap tested next grows only outside
        // battles. It starts from 0, so the way from start-up to the first battle has to fit in
        // the same patience.
        if (BattleField::s_ptrBattleField) m_lastBattleFrame = m_framesNow;
        if (m_framesNow - m_lastBattleFrame > MENU_PATIENCE_FRAMES)
            run.stop("stuck between battles " + std::to_string(m_record.battles.size()) + " and " +
                     std::to_string(m_record.battles.size() + 1) + " on \"" + run.lastScreen() + "\"");
        // The limit counts from the log's battleStart, not from the scene's appearance, and no
        // longer applies once the reward line is in. With maxSeconds = 300 the run is stopped
        // after more than 18000 frames.
        if (BattleField::s_ptrBattleField && m_tally.started() && !m_tally.done() &&
            run.platform().framesStepped() - m_tally.startFrame() > static_cast<uint64_t>(m_options.maxSeconds) * 60)
            run.stop("battle " + std::to_string(m_record.battles.size() + 1) + " at stage " +
                     std::to_string(Player::getInstance()->Stage()) + " still running after " +
                     std::to_string(m_options.maxSeconds) + " s");
    }

    // Deals with the two dialogs that can cover the menu, the sign-in first. It returns true as
    // long as one of them is shown, also on frames without a tap, and false when neither is there.
    bool beforeLessons(app::WholeGameRun& run) override {
        MainMenu* menu = MainMenu::s_ptrMainMenu;
        if (!menu) return false;
        // The sign-in pays its day; the weapon offer is real money, which this player keeps.
        if (SignInLayer* signIn = menu->getSignInLayer(); signIn && menu->isDialogShown(signIn)) {
            if (look(run)) {
                // Named before the tap, so that the ledger already knows the source when the coins
                // or crystals arrive.
                m_ledger.expect("sign-in");
                run.tap(dialogWidget(signIn, "Button_get_reward"), "Button_get_reward");
            }
            return true;
        }
        if (RecommendWeaponLayer* offer = menu->getRecommendWeaponLayer(); offer && menu->isDialogShown(offer)) {
            // Counted only when the tap went through, so frames spent waiting and taps that failed
            // do not raise the number.
            if (look(run) && run.tap(dialogWidget(offer, "Button_cancel"), "Button_cancel")) ++m_record.offersDeclined;
            return true;
        }
        // Only the sign-in's expectation is dropped here. One for "achievements" belongs to a
        // claim the hands may still be busy with, and finishWish() clears that.
        if (m_ledger.expecting("sign-in")) m_ledger.clearExpected();
        return false;
    }

    bool inMenu(app::WholeGameRun& run) override {
        // A lesson between two of its steps: its next step comes by itself, and the lesson does
        // its own buying and equipping. A lesson over leaves its overlay behind, shown no more.
        if (m_lessonFrame && run.frame() - m_lessonFrame < LESSON_GAP_FRAMES) return true;
        // The hands move on by this call, so it has to come on each frame of a wish, before
        // anything new is considered.
        if (m_hands.frame(run) == MenuHands::State::Busy) return true;
        // A name still held while the hands are no longer busy means that the wish has just ended,
        // well or badly. finishWish() empties the name, so this runs once per wish.
        if (!m_handsStarted.empty()) {
            finishWish(run);
            m_handsFrame = run.frame();
        }
        // A last look at what was bought before the next tap.
        if (run.frame() - m_handsFrame < MenuHands::THINK_FRAMES) return true;
        // The day can change only here, with the hands at rest, so the trip to the background
        // never interrupts a half-done purchase.
        if (nextDay(run)) return true;
        if (!wantsMore()) return false;
        // Leaves out what already failed in this visit; without it the policy could choose the
        // same impossible wish again and again.
        const auto allowed = [this](const Wish& wish) { return !m_failed.count(wish.name()); };
        // What can be equipped comes first, then a purchase, and a claim only when neither is
        // wanted.
        std::optional<Wish> wish = CampaignPolicy::nextEquipment(allowed);
        if (!wish) wish = m_policy.nextPurchase(m_record.packsBought < m_campaign.packs, allowed);
        if (!wish && MainMenu::checkAchievementHasNew() && m_claims < MAX_CLAIMS && claimable()) {
            // Counted when the claim starts, so claims that fail use up the limit too.
            ++m_claims;
            m_ledger.expect("achievements");
            wish = Wish{Wish::Kind::ClaimAchievement};
        }
        if (!wish) return false;
        m_hands.start(*wish);
        m_handsStarted = wish->name();
        return true;
    }

    bool fightAgain(app::WholeGameRun&) override {
        // Both are forgotten even when no battle follows. A wish that failed in this visit may be
        // tried again in the next one, when the profile may allow it.
        m_failed.clear();
        m_claims = 0;
        return wantsMore();
    }

    ScriptedPlayer::Options battlePlayer(app::WholeGameRun&, ScriptedPlayer::Options player) override {
        player.skill = m_options.skill;
        // With Never, maxRevives is still set to 1, but acceptRevive is false; any choice other
        // than Always and Never allows one revive per battle.
        player.acceptRevive = m_campaign.revive != CampaignOptions::Revive::Never;
        player.maxRevives = m_campaign.revive == CampaignOptions::Revive::Always ? MAX_REVIVES : 1;
        // The battle's scene is up; its log begins a moment later, after the opening sweep.
        m_tally.reset();
        m_battleStage = Player::getInstance()->Stage();
        return player;
    }

    void battleEnded(app::WholeGameRun& run) override {
        CampaignRecord::Battle battle;
        const BattleResult& result = m_tally.result();
        battle.stage = m_battleStage;
        // The win comes from the game's own flag, while frames and revives come from the log. A
        // battle that ended without a reward line therefore has 0 frames.
        battle.won = BattleField::s_bBattleWin;
        battle.frames = result.frames;
        battle.endFrame = run.platform().framesStepped();
        battle.revives = result.revives;
        m_record.battles.push_back(battle);
        // Also clears started(), so the time limit in everyFrame() cannot go on measuring the
        // battle that is over.
        m_tally.reset();
    }

    BattleTally& tally() { return m_tally; }
    CampaignLedger& ledger() { return m_ledger; }
    // m_day counts from 0, so a campaign that never reached a second day reports 1.
    int64_t days() const { return m_day + 1; }

private:
    // A moment's look before a tap on a dialog.
    bool look(app::WholeGameRun& run) {
        // Spaces the taps rather than delaying the first one: if the last look was long ago, the
        // answer is true at once. Both dialogs share m_lastLook.
        if (run.frame() - m_lastLook < MenuHands::THINK_FRAMES) return false;
        m_lastLook = run.frame();
        return true;
    }

    bool claimable() const {
        // The claim goes ahead only when the menu has its achievements button and the button takes
        // touches.
        const MainMenu* menu = MainMenu::s_ptrMainMenu;
        engine::Widget* tab = menu ? menu->widget("AchieveButton") : nullptr;
        return tab && tab->isTouchEnabled();
    }

    void finishWish(app::WholeGameRun& run) {
        // Copied because the member is emptied before the name is used.
        const std::string name = m_handsStarted;
        m_handsStarted.clear();
        // Dropped after success and failure alike, so that later income is not put down to this
        // wish.
        m_ledger.clearExpected();
        if (m_hands.failure().empty()) return;
        run.say("could not " + name + ": " + m_hands.failure());
        m_failed.insert(name);
    }

    // Tells whether the campaign goes on. The number of battles always limits it; the stage and
    // the minutes do so only when set above 0. Only ended battles count, since battleEnded() adds
    // them. With untilMinutes = 90 the end comes at 324000 frames.
    bool wantsMore() const {
        const Player* player = Player::getInstance();
        if (static_cast<int>(m_record.battles.size()) >= m_options.battles) return false;
        if (m_campaign.untilStage > 0 && player->Stage() >= m_campaign.untilStage) return false;
        return !(m_campaign.untilMinutes > 0 &&
                 m_framesNow >= static_cast<uint64_t>(m_campaign.untilMinutes) * 3600);
    }

    // The day's play is over: the player puts the phone away, and the host reports the next
    // day of the series when the game comes back.
    bool nextDay(app::WholeGameRun& run) {
        // With dayMinutes = 30 a day has 108000 frames: the first ends at frame 108000, the second
        // at 216000. A call moves on by one day at most. The cast comes before the multiplication,
        // which is thus done in 64 bits.
        const uint64_t dayFrames = static_cast<uint64_t>(m_campaign.dayMinutes) * 3600;
        if (m_framesNow < (static_cast<uint64_t>(m_day) + 1) * dayFrames || !wantsMore()) return false;
        // Raised before the report, so the host hears of the new day: the first change reports
        // FIRST_DAY + 1.
        ++m_day;
        run.platform().enterBackground();
        run.platform().enterForeground();
        const int award = m_host.reportLogin(FIRST_DAY + m_day, m_folder);
        run.say("day " + std::to_string(m_day + 1) + (award ? ": the host reports sign-in day " + std::to_string(award) : ""));
        return true;
    }

    // The references, m_campaign pointing into the same options, belong to the caller and have to
    // outlive the player; play() declares them first.
    const SweepOptions& m_options;
    const CampaignOptions& m_campaign;
    const CampaignPolicy& m_policy;
    DesktopHostBridge& m_host;
    std::string m_folder;
    CampaignRecord& m_record;
    CampaignLedger m_ledger;
    BattleTally m_tally;
    MenuHands m_hands;
    std::string m_handsStarted;
    std::set<std::string> m_failed; // wishes the hands could not do in this visit of the menu
    int m_claims = 0;
    uint64_t m_lastLook = 0;
    uint64_t m_framesNow = 0;
    uint64_t m_lastBattleFrame = 0;
    uint64_t m_lessonFrame = 0; // the last frame a lesson showed a step
    uint64_t m_handsFrame = 0;  // the last frame the hands finished a wish
    int64_t m_day = 0;
    int m_battleStage = 1; // the stage of the battle being fought (the result moves the profile on)
};

// Copies the final profile into the record. It reads the live Player, so it has to run before the
// game is shut down.
void takeProfile(CampaignRecord& record) {
    const CampaignLedger::Snapshot now = CampaignLedger::Snapshot::take();
    record.coins = now.coins;
    record.crystals = now.crystals;
    record.grenades = now.grenades;
    record.properties = now.properties;
    record.skills = now.skills;
    record.gunsOwned = static_cast<int>(std::count(now.guns.begin(), now.guns.end(), true));
    record.jewels = 0;
    // A count below zero adds nothing instead of lowering the sum.
    for (int count : now.jewels)
        record.jewels += count > 0 ? count : 0;
    Player* player = Player::getInstance();
    record.stage = player->Stage();
    // Without a hero, the gun and the groups keep the record's defaults. The gun's number runs
    // through all kinds: index 1 of kind 0 gives 0, and index 1 of kind 1 gives GUNS_PER_KIND.
    if (const Hero* hero = player->m_ptrHero) {
        if (const Weapon* gun = hero->m_ptrWeapon)
            record.gun = gun->getWeaponType() * Weapon::GUNS_PER_KIND + gun->getIndex() - 1;
        // Only the first skill of each group is recorded, with -1 for a group that has none. The
        // loop ends at the shorter of the two lists.
        for (size_t g = 0; g < record.groups.size() && g < hero->m_equipedSkills.size(); ++g)
            record.groups[g] = !hero->m_equipedSkills[g].empty() && hero->m_equipedSkills[g][0]
                                   ? hero->m_equipedSkills[g][0]->getSkillType()
                                   : -1;
    }
}

} // namespace

// --- one campaign, in this process -----------------------------------------------------------

CampaignRecord Campaign::play(const std::string& policyName, uint64_t seed) const {
    CampaignRecord record;
    // Set before anything can fail, so a record returned early still tells which campaign it was.
    record.policy = policyName;
    record.seed = seed;
    const std::unique_ptr<CampaignPolicy> policy = CampaignPolicy::create(policyName);
    const std::string folder = m_setup.writable.empty() ? makeScratchFolder("gravok-campaign") : m_setup.writable;
    if (!policy || folder.empty()) {
        record.stopped = policy ? "no writable folder" : "no policy " + policyName;
        return record;
    }
    // A single campaign's story goes out as it is told, a line at a time.
    std::FILE* story = m_options.campaign.story ? stdout : nullptr;
    // Line buffering holds also when stdout is a pipe or a file.
    if (story) std::setvbuf(stdout, nullptr, _IOLBF, 0);
    {
        // Declared before the host, whose callback holds a reference to this pointer. It is null
        // until the player exists, and a pack asked for before then is refused. The block ends the
        // platform and the host before the scratch folder is removed below.
        CampaignPlayer* player = nullptr;
        // The player pays for what the campaign's rules let him: packs up to their number, the
        // revives the scripted player asks for; the weapon offer is never bought.
        DesktopHostBridge host(SandboxStore::Answer::Success, SandboxStore::DEFAULT_DELAY_FRAMES,
                               [&player](int product, bool) {
                                   // Each request gets an answer, and a product that is neither
                                   // the revive nor a pack is answered with false.
                                   bool pay = product == BattleField::REVIVE_PRODUCT;
                                   if (StorePacks::isPack(product)) pay = player && player->payForPack();
                                   JniUtil::onAddCrystal(product, pay);
                               });
        // The host is in place before nativeInit(), so start-up code already finds it.
        Hooks::setHost(&host);
        Cover::setStartLanguage(m_setup.english ? Cover::LANGUAGE_ENGLISH : Cover::LANGUAGE_CHINESE);
        AppDelegate& game = GameStartup::nativeInit();
        engine::HeadlessConfig config;
        config.engine.assetRoots.push_back(m_setup.assets);
        config.engine.writableDir = folder;
        // Nobody looks at a campaign's frames, and a scratch folder's store goes with it.
        config.engine.throwAwayStore = m_setup.writable.empty();
        config.drawFrames = false;
        config.seed = seed;
        engine::HeadlessPlatform platform(config);
        CampaignPlayer campaign(m_options, *policy, host, folder, record);
        player = &campaign;
        // Set before the launch, so the tally misses no line of the first battle.
        BattleLog::setSink(&campaign.tally());
        host.reportLogin(FIRST_DAY, folder);
        if (!platform.launch(game)) {
            record.stopped = "the game did not launch";
        } else {
            app::WindowFocus focus;
            const Player* profile = Player::getInstance();
            // Read between the launch and run(), so nothing the player earns or spends is in the
            // starting balance.
            record.startCoins = profile->Coin();
            record.startCrystals = profile->Crystal();
            app::WholeGameOptions options;
            // The largest 64-bit number: the campaign's own limits and the two checks in
            // everyFrame() end the run, not a frame count.
            options.maxFrames = ~0ull;
            options.skill = m_options.skill;
            app::WholeGameRun run(platform, options, story, &campaign);
            const int status = run.run();
            record.finished = status == 0;
            // The reason given to run.stop() comes first; without one, the last screen is named.
            if (!record.finished) record.stopped = run.stopReason().empty() ? "stuck on " + run.lastScreen() : run.stopReason();
            record.frames = platform.framesStepped();
            record.days = static_cast<int>(campaign.days());
            record.coinsEarned = campaign.ledger().coinsEarned();
            record.coinsSpent = campaign.ledger().coinsSpent();
            record.crystalsEarned = campaign.ledger().crystalsEarned();
            record.crystalsSpent = campaign.ledger().crystalsSpent();
            // Together with the figures above, this has to be done while the game is still up.
            takeProfile(record);
        }
        // The tally lives inside `campaign`, so the log has to let go of it before the block ends.
        // This also keeps lines written during the shutdown out of it.
        BattleLog::setSink(nullptr);
        app::shutDownGame();
        // A campaign whose profile never reached the disk played on values nobody kept.
        if (!app::checkProfileSaved("gravok-sim") && record.finished) {
            // Only a finished campaign is changed here, so an earlier reason for stopping is not
            // written over.
            record.finished = false;
            record.stopped = "its profile did not reach the disk";
        }
        Hooks::setHost(nullptr);
        host.store().stop();
        // `campaign` is destroyed before `host`, and the callback must not be left with a pointer
        // to it.
        player = nullptr;
    }
    // Only the scratch folder is removed; one given with --writable stays. A failed removal goes
    // into `ec` and does not change the record.
    if (m_setup.writable.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return record;
}

// --- every campaign of the run ---------------------------------------------------------------

bool Campaign::checkSetup(const SweepOptions& options, bool battle, const std::string& replay,
                          const std::string& battleLog, CampaignSetup& setup, std::string& error) {
    const CampaignOptions& c = options.campaign;
    // Two policies with five campaigns each make 10.
    const size_t total = c.policies.size() * static_cast<size_t>(c.campaigns);
    if (battle || !replay.empty() || !battleLog.empty()) {
        error = "a campaign takes neither --battle, --replay nor --battle-log";
        return false;
    }
    // Several campaigns would mix their stories on one output and share one profile folder.
    if (total > 1 && (c.story || !setup.writable.empty())) {
        error = std::string(c.story ? "--story" : "--writable") + " is for one campaign: give one --policy and no --campaigns";
        return false;
    }
    // play() makes a scratch folder of its own in this case.
    if (setup.writable.empty()) return true;
    std::error_code ec;
    std::filesystem::path folder(setup.writable);
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_empty(folder, ec)) {
        error = "--writable " + setup.writable + " holds something already; a campaign keeps its profile only in a new or empty folder";
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    // create_directories() reports no error for a folder that is already there. The second test
    // refuses a path that exists but is no folder.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        error = "cannot make the folder " + setup.writable;
        return false;
    }
    // An absolute path no longer depends on the current folder. The slash is added only when
    // missing: "/tmp/run" becomes "/tmp/run/".
    setup.writable = std::filesystem::absolute(folder, ec).string();
    if (setup.writable.back() != '/') setup.writable += '/';
    return true;
}

int Campaign::run(uint64_t seedBase, std::FILE* out) const {
    const CampaignOptions& campaign = m_options.campaign;
    const size_t seeds = static_cast<size_t>(campaign.campaigns);
    const size_t total = campaign.policies.size() * seeds;
    std::vector<CampaignRecord> records(total);
    // The campaigns are numbered policy by policy. With policies a and b, 3 seeds and seedBase 10,
    // number 4 is policy 4 / 3 = 1, which is b, and seed 10 + 4 % 3 = 11. Every policy thus meets
    // the same seeds and can be compared on them.
    const auto policyOf = [&](size_t k) { return campaign.policies[k / seeds]; };
    const auto seedOf = [&](size_t k) { return seedBase + k % seeds; };
    // The record travels as text because the job's memory is not shared with this process.
    const auto play = [&](size_t k) { return this->play(policyOf(k), seedOf(k)).encode(); };
    const auto done = [&](size_t k, const ForkedJobs::Outcome& outcome) {
        CampaignRecord& record = records[k];
        if (!outcome.ok || !CampaignRecord::decode(outcome.result, record)) {
            // A job that failed or sent an unreadable text still gets an entry, under its own
            // policy and seed. Its `finished` is not set, so the reason is told and counted like
            // that of any stopped campaign.
            record = CampaignRecord{};
            record.policy = policyOf(k);
            record.seed = seedOf(k);
            record.stopped = outcome.ok ? "an unreadable record" : outcome.failure;
        }
        if (!m_options.report) std::fprintf(out, "campaign %zu/%zu %s\n", k + 1, total, record.describe().c_str());
    };
    const auto label = [&](size_t k) { return "campaign " + policyOf(k) + " seed " + std::to_string(seedOf(k)); };
    // The records have to be filled before the report is made from them, so a false here ends with
    // 2 and no report.
    if (!ForkedJobs("campaigns", m_options.jobs, m_options.showsProgress()).run(total, play, done, label)) return 2;

    // A status other than 0 from the telling is kept; an unfinished campaign turns only a 0 into
    // 1.
    int status = m_options.tell(CampaignReport(records, m_options), out);
    if (status == 0)
        for (const CampaignRecord& r : records)
            if (!r.finished) status = 1;
    return status;
}

} // namespace gravok::sim
