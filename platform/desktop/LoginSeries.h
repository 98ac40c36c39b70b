// LoginSeries: the host's seven-day login series, kept on the desktop as a phone's host keeps it: which day of the series a calendar day is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The game stores nothing of the sign-in: the host counts the days and reports the one reached
// through JniUtil::onAwardCrystal. The desktop's rule: the first day the game is opened is day 1;
// opened again on the next calendar day, the series moves on by one, and after day 7 it begins
// again at 1; a calendar day missed begins it again at 1 too. A day already reported reports
// nothing more. Saturdays and Sundays are the weekend.
class LoginSeries {
public:
    static constexpr int DAYS = 7;
    // The file the series is kept in, in the writable folder (beside the game's store, not in it).
    static constexpr const char* FILE_NAME = "host_login_series.txt";

    struct Award {
        int day = 1; // 1 to DAYS
        bool weekend = false;
    };

    // The game is opened on `date` (days since 1970-01-01): the award to report, or nothing when
    // that date has been reported already (or lies before the last one: a clock set back).
    std::optional<Award> open(int64_t date);
    static bool isWeekend(int64_t date);

    // A series not begun when the file is missing or unreadable (one log line for the latter).
    void load(const std::string& path);
    bool save(const std::string& path) const;

    int lastDay() const { return m_day; }

private:
    std::optional<int64_t> m_lastDate;
    int m_day = 0;
};
