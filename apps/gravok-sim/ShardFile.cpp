/*
 * Stores the battles of one shard as comma-separated rows and joins the files of all shards back
 * into one run. Both directions share the same header and column order, and each row carries the
 * run's total and setup, so that files of different runs are told apart. Reading puts each battle
 * at its own index, whatever order the files come in, then checks that none is missing and that
 * stages and seeds form one unbroken run. The caller's list is replaced only when everything fits.
 */
#include "ShardFile.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace gravok::sim {

namespace {

// Gives one field more than there are commas: "a,,b" makes three with an empty one in the middle,
// and an empty line makes one.
std::vector<std::string> splitCommas(const std::string& line) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        fields.push_back(line.substr(from, comma - from));
    fields.push_back(line.substr(from));
    return fields;
}

// The whole text has to be the number: "12x" fails because parsing stops before the end, and a
// leading blank fails too. On failure out may already have been changed, so only the returned
// value counts.
template <class T> bool number(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// The format has no quoting, so a comma or line break inside free text would shift the columns or
// split the row. Each such character becomes one blank.
std::string plainWords(std::string text) {
    for (char& c : text)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

// Reading compares the first line with this text exactly, so a change to the columns or to the
// names of the kinds makes older files unreadable. The order must match the one in write and the
// field numbers in read.
std::string ShardFile::header() {
    std::string line = "battle,of,stage,seed,end,frames";
    for (const char* kind : BattleResult::KIND_NAMES)
        line += std::string(",kills_") + kind;
    return line + ",coins,crystals,jewels,revives,setup,failure";
}

bool ShardFile::write(const std::string& path, const std::vector<BattleResult>& battles, size_t total,
                      const std::string& setup) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << header() << '\n';
    for (const BattleResult& r : battles) {
        // Battles count from 1 in the file and from 0 in memory. The total is that of the whole
        // run, not of the rows in this file.
        out << r.index + 1 << ',' << total << ',' << r.stage << ',' << r.seed << ',' << BattleResult::endName(r.end)
            << ',' << r.frames;
        for (int k : r.kills)
            out << ',' << k;
        out << ',' << r.coins << ',' << r.crystals << ',' << r.jewels << ',' << r.revives << ',' << plainWords(setup)
            << ',' << plainWords(r.failure) << '\n';
    }
    // Closing flushes the last rows, so a write that fails only then is still seen in the result.
    // A file that could not be opened also ends up false here.
    out.close();
    return static_cast<bool>(out);
}

bool ShardFile::read(const std::vector<std::string>& paths, std::vector<BattleResult>& run, std::string& error) {
    const std::string head = header();
    constexpr size_t FIELDS = 6 + BattleResult::KINDS + 6;
    std::vector<BattleResult> battles;
    std::vector<std::string> from; // the file each battle came from
    std::string setup, firstPath;
    size_t total = 0;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path;
            return false;
        }
        std::string line;
        if (!std::getline(in, line) || line != head) {
            error = path + " is no shard file of gravok-sim (its first line is not a shard file's header)";
            return false;
        }
        // The header is row 1. Blank lines are skipped but still counted, so the row in a message
        // matches the line in the file.
        for (int row = 2; std::getline(in, line); ++row) {
            if (line.empty()) continue;
            const std::vector<std::string> f = splitCommas(line);
            BattleResult r;
            size_t battle = 0, of = 0;
            // The field count is tested first because the other tests index into the fields. The
            // range 1 to of makes battle - 1 a valid index once the total is known to agree.
            bool ok = f.size() == FIELDS && number(f[0], battle) && number(f[1], of) && number(f[2], r.stage) &&
                      number(f[3], r.seed) && BattleResult::endFromName(f[4], r.end) && number(f[5], r.frames) &&
                      battle >= 1 && battle <= of;
            for (size_t k = 0; ok && k < r.kills.size(); ++k)
                ok = number(f[6 + k], r.kills[k]);
            // First column after the kills: with 3 kinds it would be 9, the setup field 13 and the
            // failure field 14, of 15 in all.
            const size_t at = 6 + BattleResult::KINDS;
            ok = ok && number(f[at], r.coins) && number(f[at + 1], r.crystals) && number(f[at + 2], r.jewels) &&
                 number(f[at + 3], r.revives);
            if (!ok) {
                error = path + ": row " + std::to_string(row) + " is not a battle: " + line;
                return false;
            }
            // The first battle read sets the total and setup that all later rows must match,
            // across all files.
            if (battles.empty()) {
                total = of;
                setup = f[at + 4];
                firstPath = path;
                battles.resize(total);
                from.resize(total);
            } else if (of != total || f[at + 4] != setup) {
                error = path + ": row " + std::to_string(row) + " is of another run (" + std::to_string(of) +
                        " battles, " + f[at + 4] + ") than " + firstPath + "'s (" + std::to_string(total) +
                        " battles, " + setup + ")";
                return false;
            }
            r.index = static_cast<int>(battle - 1);
            r.failure = f[at + 5];
            // An entry in from stays empty until its battle is read, so it serves to find both
            // duplicates and gaps.
            if (!from[battle - 1].empty()) {
                error = "battle " + std::to_string(battle) + " is in " + from[battle - 1] + " and in " + path;
                return false;
            }
            battles[battle - 1] = r;
            from[battle - 1] = path;
        }
    }
    if (battles.empty()) {
        error = "the shards' files hold no battles";
        return false;
    }
    std::vector<size_t> missing;
    for (size_t k = 0; k < total; ++k)
        if (from[k].empty()) missing.push_back(k + 1);
    if (!missing.empty()) {
        std::string list;
        // Names at most five: with 7 missing, the list shows the first five and "and 2 more".
        for (size_t i = 0; i < missing.size() && i < 5; ++i)
            list += (i ? ", " : "") + std::to_string(missing[i]);
        if (missing.size() > 5) list += " and " + std::to_string(missing.size() - 5) + " more";
        error = "battle" + std::string(missing.size() > 1 ? "s " : " ") + list + " of " + std::to_string(total) +
                (missing.size() > 1 ? " are" : " is") + " in none of the files: a shard is missing";
        return false;
    }
    // A run plays its stages one after the other, the same number of battles each, with seeds
    // counting up from its first.
    const int first = battles.front().stage, last = battles.back().stage;
    // With 30 battles from stage 2 to 4 there are 3 stages of 10, so index 17 must be stage 2 + 17
    // / 10 = 3 with the first seed plus 17. Falling stages, or a total that does not divide
    // evenly, give a per that fails the check at the first battle.
    const size_t stages = last >= first ? static_cast<size_t>(last - first + 1) : 0;
    const size_t per = stages ? total / stages : 0;
    for (size_t k = 0; k < total; ++k) {
        const BattleResult& r = battles[k];
        if (per == 0 || per * stages != total || r.stage != first + static_cast<int>(k / per) ||
            r.seed != battles.front().seed + k) {
            error = "battle " + std::to_string(k + 1) + " (stage " + std::to_string(r.stage) + ", seed " +
                    std::to_string(r.seed) + ", from " + from[k] + ") does not belong to the run the others make";
            return false;
        }
    }
    run = std::move(battles);
    return true;
}

} // namespace gravok::sim
