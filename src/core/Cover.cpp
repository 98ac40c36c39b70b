#include "core/Cover.h"

#include "core/GameStatics.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/resource/Dictionary.h"

#include <cstdint>
#include <map>
#include <string>

static const GameStatics::Registration s_statics("Cover", &Cover::resetStatics);

int Cover::s_currentLanguage = Cover::LANGUAGE_CHINESE;

void Cover::resetStatics() {
    s_currentLanguage = LANGUAGE_CHINESE;
}

namespace {

// The number i of a key written "tip" + i (decimal, no padding), or 0 for any other key.
int tipNumber(const std::string& key) {
    const std::string prefix = Cover::TIP_KEY_PREFIX;
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 10 ||
        key.compare(0, prefix.size(), prefix) != 0)
        return 0;
    if (key[prefix.size()] == '0') return 0;
    int64_t number = 0;
    for (size_t i = prefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return 0;
        number = number * 10 + (key[i] - '0');
    }
    return number <= INT32_MAX ? static_cast<int>(number) : 0;
}

} // namespace

void Cover::initTips() {
    std::vector<std::string>& tips = Player::getInstance()->m_vTips;
    if (!tips.empty()) return;

    const char* file = isChinese() ? TIPS_FILE_CN : TIPS_FILE_EN;
    engine::Dictionary* table = engine::Dictionary::createWithContentsOfFile(file);
    if (!table) return;

    // The tips 1 to count are picked from the keys the table holds rather than asked for one by
    // one: a broken count (up to two billion) then costs no more than the table's size, and no
    // tip numbered past the table's size is lost.
    const int count = Util::leadingInteger(table->valueForKey(TIPS_COUNT_KEY));
    std::map<int, const std::string*> found;
    for (const std::string& key : table->keys()) {
        const int number = tipNumber(key);
        if (number >= 1 && number <= count) found.emplace(number, table->objectForKey(key));
    }
    for (const auto& [number, tip] : found)
        tips.push_back(*tip);

    const int64_t missing = count > 0 ? count - static_cast<int64_t>(found.size()) : 0;
    if (missing > 0) {
        int first = 1;
        while (found.count(first))
            ++first;
        engine::logWarning(std::string("Cover: ") + file + " announces " + std::to_string(count) +
                           " tips but lacks " + std::to_string(missing) + " of them (the first is \"" +
                           TIP_KEY_PREFIX + std::to_string(first) + "\"); they are skipped");
    }
}
