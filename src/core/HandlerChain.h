#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Handler records and the handler chain shared by the shell and the game. Main thread only.
//
// A handler record holds a key, its callable, two further callables (no-ops unless given) and the two
// clocks' readings when it was made (the monotonic clock and the wall clock, in nanoseconds).
//
// A handler chain asks its handlers in order to dispatch a value and answers the first non-zero answer
// (0 when none gives one; the value 0 asks nobody). One chain is process-wide (globalHandlerChain);
// releaseGlobalChain clears it, deletes it and forgets it.

namespace ql {

struct HandlerRecord {
    int32_t key = 0;
    std::function<void()> callable;
    std::function<void()> second = noOperation;
    std::function<void()> third = noOperation;
    int64_t monotonicNanos = 0;
    int64_t wallNanos = 0;

    static void noOperation() {}
    // A record of the key around the callable, stamped with both clocks now.
    static HandlerRecord make(int32_t key, std::function<void()> callable);
};

// A vector with one record of key 1 around the callable.
std::vector<HandlerRecord> makeHandlerRecords(std::function<void()> callable);

class HandlerChain;

class ChainHandler {
public:
    virtual ~ChainHandler() = default;
    // Non-zero: the value was handled (the answer the chain gives back).
    virtual int64_t dispatch(int64_t value, HandlerChain& chain) = 0;
};

class HandlerChain {
public:
    virtual ~HandlerChain() = default;
    // Appends a handler (not owned; null is not added).
    void add(ChainHandler* handler);
    virtual void clear() { handlers_.clear(); }
    virtual int64_t dispatch(int64_t value);
    int count() const { return static_cast<int>(handlers_.size()); }

private:
    std::vector<ChainHandler*> handlers_;
};

// The process-wide chain, made on first use.
HandlerChain& globalHandlerChain();
// The process-wide chain when it exists, else null.
HandlerChain* existingGlobalHandlerChain();
void releaseGlobalChain();

// The index-th field (from 0) of a text whose fields are separated by `separator`: it starts just after
// the index-th separator (each search for the next one starting one character after the previous hit) and
// ends before the next separator, or at the end of the text when there is none or it stands at position 0.
// A text with fewer separators has no such field (the empty text); so has an empty separator past field 0.
inline constexpr const char kTextFieldSeparator[] = "|";
std::string textField(const std::string& text, int index, const std::string& separator = kTextFieldSeparator);

} // namespace ql
