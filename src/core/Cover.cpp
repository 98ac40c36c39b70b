#include "core/Cover.h"

#include "core/Player.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/resource/Dictionary.h"

#include <algorithm>
#include <climits>
#include <string>

int Cover::s_currentLanguage = Cover::LANGUAGE_CHINESE;

void Cover::initTips() {
    std::vector<std::string>& tips = Player::getInstance()->m_vTips;
    if (!tips.empty()) return;

    const char* file = isChinese() ? TIPS_FILE_CN : TIPS_FILE_EN;
    engine::Dictionary* table = engine::Dictionary::createWithContentsOfFile(file);
    if (!table) return;

    // A count larger than the table could hold only means a broken file; looping to it would
    // spin on keys that cannot exist.
    int count = Util::leadingInteger(table->valueForKey(TIPS_COUNT_KEY));
    const int entries = static_cast<int>(std::min<size_t>(table->count(), INT_MAX));
    if (count > entries) {
        engine::logWarning(std::string("Cover: ") + file + " claims " + std::to_string(count) +
                           " tips but holds " + std::to_string(entries) + " entries");
        count = entries;
    }
    for (int i = 1; i <= count; ++i) {
        const std::string key = TIP_KEY_PREFIX + std::to_string(i);
        if (const std::string* tip = table->objectForKey(key))
            tips.push_back(*tip);
        else
            engine::logWarning(std::string("Cover: ") + file + " has no \"" + key + "\"; tip skipped");
    }
}
