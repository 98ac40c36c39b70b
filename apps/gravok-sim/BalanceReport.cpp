/*
 * Sums battle results by stage and over the whole run, turns the sums into means, and renders them
 * as a text table, CSV or a PNG chart. All the arithmetic on battles is done in the constructor;
 * the output methods only read the finished figures. Battles without a winner or loser are counted
 * apart and touch no mean.
 */
#include "BalanceReport.h"

#include "ChartImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

namespace gravok::sim {

namespace {

// An unfinished battle returns early: its partial length and loot would otherwise pull the means
// down.
void add(BalanceReport::Stage& into, const BattleResult& r) {
    if (r.end != BattleResult::End::Won && r.end != BattleResult::End::Lost) {
        ++into.unfinished;
        return;
    }
    ++into.battles;
    if (r.won()) ++into.wins;
    into.seconds += r.seconds();
    for (size_t k = 0; k < r.kills.size(); ++k)
        into.kills[k] += r.kills[k];
    into.coins += r.coins;
    into.crystals += r.crystals;
    into.jewels += r.jewels;
    into.revives += r.revives;
}

// Sums become means per battle played to its end.
void average(BalanceReport::Stage& s) {
    // A stage with only unfinished battles keeps its zeros instead of dividing by zero. Wins and
    // revives are left as totals, since winRate() divides by itself and revives are reported as a
    // sum.
    if (s.battles == 0) return;
    const double n = s.battles;
    s.seconds /= n;
    for (double& k : s.kills)
        k /= n;
    s.coins /= n;
    s.crystals /= n;
    s.jewels /= n;
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

// The map keeps the stages in ascending order whatever the order of the results. The total is
// added up from the battles, not from stage means: 10 battles at 100 coins and 30 at 200 give 175,
// not 150.
BalanceReport::BalanceReport(const std::vector<BattleResult>& results) {
    std::map<int, Stage> byStage;
    for (const BattleResult& r : results) {
        Stage& s = byStage[r.stage];
        s.stage = r.stage;
        add(s, r);
        add(m_total, r);
    }
    for (auto& [stage, s] : byStage) {
        // Only once every battle is in, because averaging overwrites the sums.
        average(s);
        m_stages.push_back(s);
    }
    average(m_total);
}

std::string BalanceReport::table() const {
    std::string out = "stage battles  won %  length s";
    for (const char* name : BattleResult::KIND_NAMES) {
        char column[16];
        // Ten characters wide, to line up with the %10.1f of the kill figures in each row.
        std::snprintf(column, sizeof column, "%10s", name);
        out += column;
    }
    out += "    coins crystals  jewels revives\n";
    const auto row = [&](const std::string& label, const Stage& s) {
        char head[96];
        std::snprintf(head, sizeof head, "%5s %7d %6.1f %9.1f", label.c_str(), s.battles, s.winRate(),
                      s.seconds);
        std::string line = head;
        for (double k : s.kills)
            line += format("%10.1f", k);
        line += format("%9.0f", s.coins) + format("%9.2f", s.crystals) + format("%8.2f", s.jewels) +
                format("%8.0f", s.revives);
        if (s.unfinished) line += "  (" + std::to_string(s.unfinished) + " unfinished)";
        return line + "\n";
    };
    for (const Stage& s : m_stages)
        out += row(std::to_string(s.stage), s);
    // With a single stage the total would repeat its row.
    if (m_stages.size() > 1) out += row("all", m_total);
    return out;
}

std::string BalanceReport::csv() const {
    std::string out = "stage,battles,wins,win_rate,unfinished,mean_seconds";
    for (const char* name : BattleResult::KIND_NAMES)
        out += std::string(",kills_") + name;
    out += ",mean_coins,mean_crystals,mean_jewels,revives_bought\n";
    for (const Stage& s : m_stages) {
        // The win rate goes out as a fraction, unlike the table's percentage: 3 wins in 4 battles
        // give 0.7500. There is no row for the whole run.
        out += std::to_string(s.stage) + "," + std::to_string(s.battles) + "," + std::to_string(s.wins) +
               "," + format("%.4f", s.winRate() / 100.0) + "," + std::to_string(s.unfinished) + "," +
               format("%.2f", s.seconds);
        for (double k : s.kills)
            out += format(",%.2f", k);
        out += format(",%.1f", s.coins) + format(",%.3f", s.crystals) + format(",%.3f", s.jewels) + "," +
               std::to_string(s.revives) + "\n";
    }
    return out;
}

bool BalanceReport::writeCsv(const std::string& path) const {
    // Binary mode keeps the line ends as csv() made them on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << csv();
    return static_cast<bool>(out);
}

bool BalanceReport::writeChart(const std::string& path) const {
    using Colour = ChartImage::Colour;
    constexpr Colour BACK{250, 250, 246}, INK{40, 40, 48}, GRID{214, 214, 208}, WIN{70, 140, 90},
        COIN{214, 150, 30};
    constexpr int WIDTH = 1000, HEIGHT = 600, LEFT = 80, RIGHT = 24, PANEL = 210;
    constexpr int TOP_WIN = 50, TOP_COINS = TOP_WIN + PANEL + 70;
    ChartImage image(WIDTH, HEIGHT, BACK);
    const int plotWidth = WIDTH - LEFT - RIGHT;
    // At least one slot, so that a report without stages still divides by something.
    const int count = std::max<int>(1, static_cast<int>(m_stages.size()));
    const double slot = static_cast<double>(plotWidth) / count;
    // Each edge is rounded from the exact position, so rounding errors do not add up. With 100
    // stages on the 896-pixel plot a slot is 8.96 wide and the edges fall at 80, 89, 98.
    const auto slotX = [&](int i) { return LEFT + static_cast<int>(std::lround(slot * i)); };

    double topCoins = 0;
    for (const Stage& s : m_stages)
        topCoins = std::max(topCoins, s.coins);
    topCoins = ChartImage::niceCeiling(topCoins);

    // Draws one panel's title, grid, axes and stage numbers; it is called before the data so that
    // bars and line lie on top of the grid.
    const auto panel = [&](int top, const std::string& title, double top_value, const char* unit) {
        image.text(LEFT, top - 30, title, INK, 2);
        for (int tick = 0; tick <= 4; ++tick) {
            // y grows downwards, so tick 0 is the bottom line. Multiplying before dividing puts
            // tick 4 exactly 210 pixels up; four steps of 210 / 4 would reach only 208.
            const int y = top + PANEL - tick * PANEL / 4;
            image.line(LEFT, y, LEFT + plotWidth, y, GRID);
            const std::string label = format("%.0f", top_value * tick / 4) + unit;
            image.text(LEFT - 8 - ChartImage::textWidth(label), y - 3, label, INK);
        }
        image.line(LEFT, top, LEFT, top + PANEL, INK);
        image.line(LEFT, top + PANEL, LEFT + plotWidth, top + PANEL, INK);
        // Stage numbers under the axis, at most about a dozen.
        const int every = std::max(1, static_cast<int>(ChartImage::niceCeiling(count / 12.0)));
        for (int i = 0; i < static_cast<int>(m_stages.size()); ++i) {
            const int stage = m_stages[static_cast<size_t>(i)].stage;
            // Numbers that are multiples of the step are shown, plus the first stage: a step of 10
            // over stages 1 to 100 gives 1, 10, 20 and so on.
            if (stage % every != 0 && !(every > 1 && i == 0)) continue;
            const std::string label = std::to_string(stage);
            const int x = (slotX(i) + slotX(i + 1)) / 2;
            image.line(x, top + PANEL, x, top + PANEL + 4, INK);
            image.text(x - ChartImage::textWidth(label) / 2, top + PANEL + 8, label, INK);
        }
    };

    panel(TOP_WIN, "WIN RATE BY STAGE", 100, "%");
    for (int i = 0; i < static_cast<int>(m_stages.size()); ++i) {
        const int height =
            static_cast<int>(std::lround(m_stages[static_cast<size_t>(i)].winRate() * PANEL / 100.0));
        // One pixel is left free on both sides of a bar, but a bar stays at least one pixel wide
        // when the slots get very narrow.
        const int x0 = slotX(i) + 1, x1 = std::max(x0 + 1, slotX(i + 1) - 1);
        image.fillRect(x0, TOP_WIN + PANEL - height, x1 - x0, height, WIN);
    }

    panel(TOP_COINS, "COINS PER BATTLE BY STAGE", topCoins, "");
    // Negative means there is no earlier point to draw a line from; a lone stage shows just its
    // square marker.
    int lastX = -1, lastY = -1;
    for (int i = 0; i < static_cast<int>(m_stages.size()); ++i) {
        const int x = (slotX(i) + slotX(i + 1)) / 2;
        const int y =
            TOP_COINS + PANEL -
            static_cast<int>(std::lround(m_stages[static_cast<size_t>(i)].coins * PANEL / topCoins));
        if (lastX >= 0) image.line(lastX, lastY, x, y, COIN, 3);
        image.fillRect(x - 2, y - 2, 5, 5, COIN);
        lastX = x;
        lastY = y;
    }
    image.text(LEFT + plotWidth / 2 - ChartImage::textWidth("STAGE", 2) / 2, HEIGHT - 24, "STAGE", INK, 2);
    return image.writePng(path);
}

} // namespace gravok::sim
