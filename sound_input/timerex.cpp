/*
 * Holds the system timer at its finest period between construction and destruction, and keeps
 * delay and resolution within the device's range.
 */
#include "sound_input/timerex.h"

using namespace platform;

ttimerex::ttimerex(TComponent* owner) : TComponent(owner) {
    timeGetDevCaps(&caps_, sizeof caps_);
    timeBeginPeriod(caps_.wPeriodMin);
    delay_ = caps_.wPeriodMax;
    resolution_ = caps_.wPeriodMin;
    EventType = PERIODIC;
    running_ = false;
}

ttimerex::~ttimerex() {
    if (running_) Stop();
    // timeEndPeriod must be given the same value as the timeBeginPeriod call it undoes.
    timeEndPeriod(caps_.wPeriodMin);
}

std::uint32_t ttimerex::Clamp(std::uint32_t value) const {
    if (value < caps_.wPeriodMin) return caps_.wPeriodMin;
    if (value > caps_.wPeriodMax) return caps_.wPeriodMax;
    return value;
}

void ttimerex::SetDelay(std::uint32_t value) { delay_ = Clamp(value); }

void ttimerex::SetResolution(std::uint32_t value) { resolution_ = Clamp(value); }

void ttimerex::Stop() {
    if (timeKillEvent(timerId_) == TIMERR_NOERROR) running_ = false;
}
