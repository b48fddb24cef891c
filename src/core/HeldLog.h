#pragma once

#include <functional>
#include <string>
#include <vector>

// Log lines held back on a thread and passed on later, in a fixed order (core/Log.h sends them).

namespace ql {

// The log lines of work that runs on several threads at once, held back so that they go out in a fixed
// order whichever thread ran first. While a LogHold lives, the error, debug and warning lines of its
// thread go into its HeldLogLines instead of out (nothing is counted, printed, passed on or hooked yet;
// an error's call stack is taken as it is reported). passOn() then sends every held line out on the calling
// thread, in the order they were held, exactly as they would have gone out at first (counters, breadcrumbs,
// listener, printing, the stack, the hook), and empties the store.
class HeldLogLines {
public:
    HeldLogLines();
    ~HeldLogLines();
    HeldLogLines(HeldLogLines&&) noexcept;
    HeldLogLines& operator=(HeldLogLines&&) noexcept;
    HeldLogLines(const HeldLogLines&) = delete;
    HeldLogLines& operator=(const HeldLogLines&) = delete;

    void passOn();
    bool empty() const;

    struct Line;

private:
    friend void holdLogLine(int kind, const char* text, bool callHook);
    friend bool holdLogAction(std::function<void()> action);
    std::vector<Line> lines_;
};

// While the calling thread holds its log lines, queues the action among them (it runs when they pass on,
// in its place, on the thread that passes them on) and returns true; otherwise returns false and runs
// nothing. For reports that also record something shared: the record is made where the line goes out.
bool holdLogAction(std::function<void()> action);

// Holds the calling thread's log lines in `into` for its lifetime; holds nest (the innermost holds).
class LogHold {
public:
    explicit LogHold(HeldLogLines& into);
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

private:
    HeldLogLines* outer_;
};

} // namespace ql
