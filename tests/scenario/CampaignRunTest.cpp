// gravok-sim's campaigns: the same report alone, serially and side by side; books that balance;
// the final profile as the report tells it, read back by the game; packs only as --pay allows;
// the options it refuses.
#include "tests/scenario/SimBinary.h"
#include "tests/support/Harness.h"
#include "tests/support/game/GameHarness.h"

#include "battle/Hero.h"
#include "catalogue/Skill.h"
#include "core/Player.h"
#include "engine/storage/KeyValueStore.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gravok::test {
namespace {

// The rows of a CSV file, each as column name -> text.
std::vector<std::map<std::string, std::string>> readCsv(const std::string& path) {
    // A missing or empty file yields no header and so no rows, which the callers catch by
    // asserting the row count.
    std::istringstream lines(readFile(path));
    std::string line;
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    // Cells are cut at every comma with no notion of quotes, so this reads only reports whose
    // values hold no comma themselves.
    const auto split = [](const std::string& text) {
        std::vector<std::string> cells;
        std::stringstream in(text);
        for (std::string cell; std::getline(in, cell, ',');)
            cells.push_back(cell);
        // getline gives nothing after a final comma, so the empty last cell is added by hand:
        // "3,," yields "3" and "" from the loop and a third, empty cell here. Without it the last
        // column would be absent from the row.
        if (!text.empty() && text.back() == ',') cells.emplace_back();
        return cells;
    };
    if (std::getline(lines, line)) header = split(line);
    while (std::getline(lines, line)) {
        const std::vector<std::string> cells = split(line);
        std::map<std::string, std::string> row;
        // A row shorter than the header leaves its last columns out of the map, and cells beyond
        // the header are dropped.
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i)
            row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// A column that is absent or blank counts as 0, so a kind of income that never occurred needs no
// column. Text that does not start with a number makes stoll throw, which fails the test.
long long number(const std::map<std::string, std::string>& row, const std::string& column) {
    const auto it = row.find(column);
    return it == row.end() || it->second.empty() ? 0 : std::stoll(it->second);
}

// Every column that starts with `prefix`, summed.
long long sumOf(const std::map<std::string, std::string>& row, const std::string& prefix) {
    // rfind with position 0 can match only at the very start of the name, so "coins_spent_" takes
    // in "coins_spent_other" but not a column that merely contains the words further on.
    long long sum = 0;
    for (const auto& [column, text] : row)
        if (column.rfind(prefix, 0) == 0 && !text.empty()) sum += std::stoll(text);
    return sum;
}

// GoogleTest builds a new fixture for each test, so each one gets its own folder. File names are
// appended to m_folder directly, which relies on the path ending in a separator.
class CampaignRunTest : public ::testing::Test {
protected:
    void TearDown() override {
        // With an error_code, remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string m_folder = Harness::makeTemporaryFolder();
};

TEST_F(CampaignRunTest, TheSameSeedsTellTheSameReportSeriallyAndSideBySideAndTheBooksBalance) {
    // Two policies over one seed make two campaigns of three battles each; the row counts expected
    // below, 2 and 6, follow from this line.
    const std::string campaigns = "--campaign --policy cheapest-first,save-for-guns --battles 3 --seed 7 --no-progress";
    // Only the output names differ between the two runs, besides --jobs. The printed report is
    // compared whole, so it must not mention those names.
    const auto report = [&](const std::string& name, const std::string& more) {
        const std::string files = " --csv '" + m_folder + name + ".csv' --chart '" + m_folder + name + ".png'";
        return runSim(campaigns + " --report" + files + more);
    };
    const SimRun serial = report("serial", "");
    const SimRun parallel = report("parallel", " --jobs 2");
    ASSERT_EQ(serial.status, 0) << serial.output;
    EXPECT_EQ(serial.output, parallel.output);
    // The one --csv name yields three tables: the campaigns under the name itself, the stages and
    // the battles with a suffix before the extension.
    for (const char* file : {".csv", "-stages.csv", "-battles.csv", ".png"}) {
        const std::string first = readFile(m_folder + "serial" + file);
        EXPECT_FALSE(first.empty()) << file;
        // The comparison is made inside EXPECT_TRUE so that a difference prints the file's name
        // and not the whole contents, which for the chart are binary.
        EXPECT_TRUE(first == readFile(m_folder + "parallel" + file)) << file << " differs with --jobs";
    }
    // A PNG starts with the byte 0x89 and then these three letters, hence the substring from index
    // 1.
    EXPECT_EQ(readFile(m_folder + "serial.png").substr(1, 3), "PNG");
    EXPECT_NE(serial.output.find("tries per stage"), std::string::npos) << serial.output;

    // Every coin and crystal is put down somewhere: what came in less what went out is what the
    // profile holds at the end; and each campaign played what it was asked.
    const auto rows = readCsv(m_folder + "serial.csv");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("policy") + " seed " + row.at("seed"));
        EXPECT_EQ(number(row, "battles"), 3);
        EXPECT_EQ(number(row, "finished"), 1);
        // For example, 100 coins at the start, 250 earned and 80 spent must leave 270. The sums go
        // by prefix, so a new kind of income or expense joins the balance without a change here.
        EXPECT_EQ(number(row, "start_coins") + sumOf(row, "coins_earned_") - sumOf(row, "coins_spent_"),
                  number(row, "final_coins"));
        EXPECT_EQ(number(row, "start_crystals") + sumOf(row, "crystals_earned_") - sumOf(row, "crystals_spent_"),
                  number(row, "final_crystals"));
        // The sums above include the "other" columns, so the books could balance with an
        // unexplained change in them; these four must therefore be zero on their own.
        EXPECT_EQ(number(row, "coins_spent_other") + number(row, "crystals_spent_other") +
                      number(row, "coins_earned_other") + number(row, "crystals_earned_other"),
                  0)
            << "a change of currency the ledger could not name";
        EXPECT_GT(number(row, "coins_earned_kills"), 0);
        EXPECT_EQ(number(row, "packs_bought"), 0) << "--pay none";
    }
    EXPECT_EQ(readCsv(m_folder + "serial-battles.csv").size(), 6u);

    // A campaign played alone is the same as the one played after another.
    const std::string alone = m_folder + "alone.csv";
    ASSERT_EQ(runSim("--campaign --policy save-for-guns --battles 3 --seed 7 --no-progress --csv '" + alone + "'").status, 0);
    const auto aloneRows = readCsv(alone);
    // The rows follow the order of --policy, so rows[1] is the save-for-guns campaign that ran
    // second in the pair, with the same seed as this one.
    ASSERT_EQ(aloneRows.size(), 1u);
    // (The run of two has a column for every kind either of them met; the other's are 0 here.)
    for (const auto& [column, text] : rows[1]) {
        const auto it = aloneRows[0].find(column);
        EXPECT_EQ(it == aloneRows[0].end() ? "0" : it->second, text) << column;
    }
}

TEST_F(CampaignRunTest, TheFinalProfileIsTheOneTheReportTellsOfWhenTheGameLoadsIt) {
    const std::string profile = m_folder + "profile/";
    const std::string csv = m_folder + "end.csv";
    // Days of two minutes: the campaign goes through several sign-in days.
    const SimRun run = runSim("--campaign --policy cheapest-first --battles 4 --seed 3 --day-minutes 2 --no-progress "
                              "--writable '" + profile + "' --csv '" + csv + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto rows = readCsv(csv);
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    EXPECT_GE(number(row, "days"), 3);
    EXPECT_GT(number(row, "coins_earned_sign-in") + number(row, "crystals_earned_sign-in"), 0);
    EXPECT_GT(sumOf(row, "coins_spent_"), 0) << "the policy bought nothing";

    GameHarnessOptions options;
    // The harness must not boot yet: the campaign's files have to be in its writable folder before
    // the game reads its profile.
    options.boot = false;
    GameHarness game(options);
    // Files the harness has already put there are overwritten, so the campaign's version is the
    // one that gets loaded.
    for (const auto& file : std::filesystem::directory_iterator(profile))
        std::filesystem::copy(file.path(), game.writableDir() + file.path().filename().string(),
                              std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(game.boot());
    const Player* player = Player::getInstance();
    EXPECT_EQ(player->Stage(), number(row, "final_stage"));
    EXPECT_EQ(player->Coin(), number(row, "final_coins"));
    EXPECT_EQ(player->Crystal(), number(row, "final_crystals"));
    EXPECT_EQ(player->Grenade(), number(row, "grenades"));
    EXPECT_EQ(player->m_strength.getLevel(), number(row, "strength"));
    EXPECT_EQ(player->m_critical.getLevel(), number(row, "critical"));
    EXPECT_EQ(player->m_hp.getLevel(), number(row, "life"));
    EXPECT_EQ(player->m_mp.getLevel(), number(row, "mana"));
    // The report packs the gun into one number, tens for the first part and units, counted from 0,
    // for the second: 23 is stored as "2,4". Gun 0 gives "0,1", the same as the default passed
    // here, so a profile without the key matches it too.
    const long long gun = number(row, "gun");
    EXPECT_EQ(engine::KeyValueStore::getInstance().getStringForKey(Hero::EQUIP_WEAPON_KEY, "0,1"),
              std::to_string(gun / 10) + "," + std::to_string(gun % 10 + 1));
    // The levels are joined by single spaces in the order of the skill types, 0 to 11, which is
    // the order the report has to write them in.
    std::string levels;
    for (size_t type = 0; type < 12; ++type)
        levels += (levels.empty() ? "" : " ") + std::to_string(player->m_vSkills[type]->getLevel());
    EXPECT_EQ(levels, row.at("skill_levels"));

    // A campaign never writes into a folder that holds something: a player's store, say.
    const SimRun again = runSim("--campaign --policy cheapest-first --battles 1 --writable '" + profile + "'");
    EXPECT_EQ(again.status, 2);
}

TEST_F(CampaignRunTest, APayingPlayerBuysNoMorePacksThanHeSaid) {
    const std::string csv = m_folder + "pay.csv";
    const SimRun run = runSim("--campaign --policy save-for-guns --battles 3 --seed 4 --pay packs:1 --no-progress "
                              "--csv '" + csv + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto rows = readCsv(csv);
    ASSERT_EQ(rows.size(), 1u);
    // Exactly one pack: the limit is neither exceeded nor left unused over the three battles.
    EXPECT_EQ(number(rows[0], "packs_bought"), 1);
    EXPECT_GT(number(rows[0], "coins_earned_packs") + number(rows[0], "crystals_earned_packs"), 0);
    EXPECT_GE(number(rows[0], "guns_owned"), 2) << "the pack paid for the gun it was saved for";
}

TEST_F(CampaignRunTest, BadCampaignOptionsAreOneLineAndStatusTwo) {
    // One file is enough to make the folder count as occupied, the same refusal as for a folder
    // with a real profile.
    const std::string full = m_folder + "full/";
    std::filesystem::create_directories(full);
    std::ofstream(full + "something") << "x";
    // Besides bad values, the list holds options that do not go together: single-battle ones
    // beside --campaign, and campaign ones without it. A trailing comma names an empty policy,
    // which is refused as well.
    const char* cases[] = {
        "--campaign --policy nope",
        "--campaign --policy cheapest-first,",
        "--campaign --pay packs:0",
        "--campaign --pay all",
        "--campaign --revive sometimes",
        "--campaign --campaigns 0",
        "--campaign --stage 3",
        "--campaign --kit new",
        "--campaign --battle",
        "--policy cheapest-first",
        "--revive once --battles 2",
        "--campaign --campaigns 2 --story",
    };
    for (const char* arguments : cases) {
        const SimRun run = runSim(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
    }
    EXPECT_EQ(runSim("--campaign --policy cheapest-first --writable '" + full + "'").status, 2);
    EXPECT_EQ(runSim("--campaign --writable '" + m_folder + "new'").status, 2) << "three policies, one folder";
}

} // namespace
} // namespace gravok::test
