// ScriptedRandomSource: a random source that hands out the numbers a test queued, in order.
#pragma once

#include "engine/backend/RandomSource.h"

#include <cstdint>
#include <deque>
#include <initializer_list>

namespace gravok::test {

// A draw of [low, high] then gives low + the number for numbers below the span (how
// RandomSource::uniformInt maps a 32-bit value), so a test says which outcome it wants. An empty
// queue gives 0, the lowest outcome; drawsTaken() tells how many draws the code made.
class ScriptedRandomSource final : public engine::RandomSource {
public:
    uint32_t next32() override {
        ++m_draws;
        if (m_values.empty()) return 0;
        const uint32_t value = m_values.front();
        m_values.pop_front();
        return value;
    }
    void push(uint32_t value) { m_values.push_back(value); }
    void push(std::initializer_list<uint32_t> values) {
        for (uint32_t value : values)
            m_values.push_back(value);
    }
    size_t queued() const { return m_values.size(); }
    uint64_t drawsTaken() const { return m_draws; }
    void clear() { m_values.clear(); }

private:
    std::deque<uint32_t> m_values;
    uint64_t m_draws = 0;
};

} // namespace gravok::test
