/*
 * Counts consecutive calendar days in a repeating seven-day series and keeps the last date and day
 * as two numbers in a text file. Opening a date changes only memory, so the caller loads first and
 * saves after an award.
 */
#include "LoginSeries.h"

#include "engine/base/Log.h"

#include <fstream>
#include <sstream>

std::optional<LoginSeries::Award> LoginSeries::open(int64_t date) {
    if (m_lastDate && date <= *m_lastDate) return std::nullopt;
    const bool nextDay = m_lastDate && date == *m_lastDate + 1;
    // After day 7 on date 100, date 101 gives day 1; after day 3 on date 100, date 102 gives day 1
    // too.
    m_day = nextDay && m_day < DAYS ? m_day + 1 : 1;
    m_lastDate = date;
    return Award{m_day, isWeekend(date)};
}

// Adding 7 keeps dates before 1970 from going negative: -1 gives (-1 + 7 + 4) % 7 = 3, a
// Wednesday.
bool LoginSeries::isWeekend(int64_t date) {
    // 1970-01-01 was a Thursday: day 0 is weekday 4 counting from Sunday as 0.
    const int64_t weekday = ((date % 7) + 7 + 4) % 7;
    return weekday == 0 || weekday == 6;
}

void LoginSeries::load(const std::string& path) {
    *this = LoginSeries{};
    std::ifstream in(path);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text);
    int64_t date = 0;
    int day = 0;
    std::string rest;
    // Text after the two numbers also rejects the file.
    if (!(fields >> date >> day) || day < 1 || day > DAYS || (fields >> rest)) {
        engine::logWarning("host: the login series in " + path + " cannot be read; it begins again");
        return;
    }
    m_lastDate = date;
    m_day = day;
}

bool LoginSeries::save(const std::string& path) const {
    if (!m_lastDate) return true;
    std::ofstream out(path, std::ios::trunc);
    out << *m_lastDate << ' ' << m_day << '\n';
    return static_cast<bool>(out);
}
