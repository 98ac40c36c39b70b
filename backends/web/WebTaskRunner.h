// WebTaskRunner: the page's background loads, held back until the files they read have arrived.
#pragma once

#include "engine/backend/TaskRunner.h"

namespace engine::web {

// The page has one thread: each task runs, work then done, when a step delivers, as headless.
// The menu's and the battles' files come after the title has shown (backends/web/WebPack.pre.js);
// until they are in, the runner keeps what was posted and delivers nothing, so a loading screen
// waits for its files instead of finding them missing.
class WebTaskRunner final : public TaskRunner {
public:
    const char* name() const override { return "step, after the pack"; }
    void post(Work work, Done done) override { m_tasks.post(std::move(work), std::move(done)); }
    void deliver() override {
        if (m_open) m_tasks.deliver();
    }
    void clear() override { m_tasks.clear(); }
    size_t pending() const override { return m_tasks.pending(); }

    void open() { m_open = true; }
    bool isOpen() const { return m_open; }
    // Tasks are waiting for the files: what the page shows the player meanwhile.
    bool isHolding() const { return !m_open && m_tasks.pending() > 0; }

private:
    StepTaskRunner m_tasks;
    bool m_open = false;
};

} // namespace engine::web
