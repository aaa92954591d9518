// The multimedia-timer component: raises the system timer resolution to its finest period for as
// long as it lives. No timer event is ever started.
#pragma once
#include "platform/win32/forms.h"
#include "platform/sound/winmm.h"

#include <cstdint>

enum TTimerEventType { ONESHOT = 0, PERIODIC = 1 };

class ttimerex : public platform::TComponent {
public:
    explicit ttimerex(platform::TComponent* owner);
    ~ttimerex() override;

    void Stop();
    // Both clamp to the timer's minimum and maximum period.
    void SetDelay(std::uint32_t value);
    void SetResolution(std::uint32_t value);
    std::uint32_t Delay() const { return delay_; }
    std::uint32_t Resolution() const { return resolution_; }

    platform::TNotifyEvent OnTimer;
    TTimerEventType EventType = PERIODIC;
    const platform::TIMECAPS& Caps() const { return caps_; }
    bool Running() const { return running_; }

private:
    std::uint32_t Clamp(std::uint32_t value) const;
    platform::TIMECAPS caps_{};
    std::uint32_t delay_ = 0;
    std::uint32_t resolution_ = 0;
    bool running_ = false;
    std::uint32_t timerId_ = 0;
};
