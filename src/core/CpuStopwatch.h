#pragma once

#include <cstdint>

namespace ql {

// Processor time used by the process, in ticks of one microsecond (the unit of the C library's clock).
using CpuTick = uint64_t;

// Reads the process's CPU clock (CLOCK_PROCESS_CPUTIME_ID) in CpuTicks.
CpuTick readCpuClock();

// The process-wide CPU clock settings: all zero until initCpuClock, then fixed for the life of the process.
struct CpuClockSettings {
    uint64_t ticksPerSecond = 0; // 1,000,000 once initialised
    double secondsPerTick = 0;   // the single-precision value of 0.000001, widened
    CpuTick baseTick = 0;        // the CPU clock at initialisation
};

// Initialises the settings the first time; later calls do nothing. Safe from any thread.
void initCpuClock();
// initCpuClock, then the base tick.
CpuTick getCpuClockBase();
CpuClockSettings getCpuClockSettings();
// initCpuClock, then the ticks in seconds (ticks times the seconds per tick).
double ticksToSeconds(CpuTick ticks);

// A stopwatch of processor time. Idle after the empty construction; timing after a start; stopped after
// stop (which may be repeated, taking a new stop tick each time); a start begins a new timing from any
// state. The constructors initialise the process-wide settings; start and startNow do not.
// A stopwatch belongs to one thread at a time.
class CpuStopwatch {
public:
    CpuStopwatch();
    explicit CpuStopwatch(CpuTick startTick);

    CpuStopwatch& start(CpuTick tick);
    void startNow();
    void stop();

    // 0 while idle, and 0 while the settings were never initialised. Otherwise the ticks from the start to
    // the stop tick (or to now, when not stopped) in unsigned 64-bit arithmetic (a start later than the end
    // gives a huge value), converted to microseconds rounded to the nearest, halves up.
    uint64_t elapsedMicroseconds() const;
    // The same span in seconds, unrounded: 0 while idle; a stopped stopwatch answers the same however late.
    double elapsedSeconds() const;

    bool isStarted() const { return started_; }
    bool isStopped() const { return stopped_; }

private:
    CpuTick startTick_ = 0;
    CpuTick stopTick_ = 0;
    bool started_ = false;
    bool stopped_ = false;
};

} // namespace ql
