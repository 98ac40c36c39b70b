// BalanceReport: a sweep's battles summed up per stage, as a table, as CSV and as a chart.
#pragma once

#include "BattleSweep.h"

#include <string>
#include <vector>

namespace gravok::sim {

class BalanceReport {
public:
    // The figures of one stage; the means are per battle played to its end.
    struct Stage {
        int stage = 0;
        int battles = 0; // played to the result panel
        int wins = 0;
        int unfinished = 0; // given up or failed
        double seconds = 0;
        std::array<double, BattleResult::KINDS> kills{};
        double coins = 0;
        double crystals = 0;
        double jewels = 0;
        int revives = 0; // bought, in all
        double winRate() const { return battles ? 100.0 * wins / battles : 0.0; }
    };

    explicit BalanceReport(const std::vector<BattleResult>& results);
    const std::vector<Stage>& stages() const { return m_stages; }

    // Fixed-width columns, one row per stage and one for the whole run.
    std::string table() const;
    std::string csv() const;
    bool writeCsv(const std::string& path) const;
    // Win rate (bars) and coins per battle (a line) by stage, as a PNG.
    bool writeChart(const std::string& path) const;

private:
    Stage m_total;
    std::vector<Stage> m_stages;
};

} // namespace gravok::sim
