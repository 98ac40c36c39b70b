// Time source seam: the only place the engine and the game read time from.
#pragma once

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since an arbitrary start.
    virtual double now() const = 0;
    virtual const char* name() const { return "custom"; }
};

// The monotonic (steady) clock of the machine: the devices' choice, never a fallback.
class SystemClock final : public Clock {
public:
    double now() const override;
    const char* name() const override { return "monotonic"; }
};

// Simulated clock for tests and the simulator: only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : m_now(start) {}
    double now() const override { return m_now; }
    const char* name() const override { return "manual"; }
    void advance(double seconds) { m_now += seconds; }
    void set(double seconds) { m_now = seconds; }

private:
    double m_now;
};

} // namespace engine
