/*
 * Stamps handler records with two clocks, passes a value along a list of handlers until one
 * answers, and cuts fields out of separated text. The shared chain sits in one owning slot that
 * creation, lookup and release all go through. Releasing it leaves earlier references dangling;
 * the next globalHandlerChain call builds a new, empty chain.
 */
#include "core/HandlerChain.h"

#include <chrono>
#include <memory>
#include <utility>

namespace ql {

namespace {
std::unique_ptr<HandlerChain>& globalChainSlot() {
    static std::unique_ptr<HandlerChain> chain;
    return chain;
}
} // namespace

HandlerRecord HandlerRecord::make(int32_t key, std::function<void()> callable) {
    HandlerRecord record;
    record.key = key;
    record.callable = std::move(callable);
    record.monotonicNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    record.wallNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return record;
}

std::vector<HandlerRecord> makeHandlerRecords(std::function<void()> callable) {
    std::vector<HandlerRecord> records;
    records.push_back(HandlerRecord::make(1, std::move(callable)));
    return records;
}

void HandlerChain::add(ChainHandler* handler) {
    if (handler != nullptr) handlers_.push_back(handler);
}

int64_t HandlerChain::dispatch(int64_t value) {
    if (value == 0) {
        return 0;
    }
    // A copy: a handler may change the chain while it is asked.
    const std::vector<ChainHandler*> handlers = handlers_;
    // A handler removed during the loop is still asked, so it must stay alive until dispatch
    // returns.
    for (ChainHandler* handler : handlers) {
        if (const int64_t answer = handler->dispatch(value, *this); answer != 0) {
            return answer;
        }
    }
    return 0;
}

HandlerChain& globalHandlerChain() {
    if (!globalChainSlot()) globalChainSlot() = std::make_unique<HandlerChain>();
    return *globalChainSlot();
}

HandlerChain* existingGlobalHandlerChain() { return globalChainSlot().get(); }

void releaseGlobalChain() {
    if (HandlerChain* chain = globalChainSlot().get()) {
        // Runs while the slot still holds the chain, so an overridden clear can still find it
        // there.
        chain->clear();
    }
    globalChainSlot().reset();
}

std::string textField(const std::string& text, int index, const std::string& separator) {
    if (index < 0) {
        return std::string();
    }
    size_t start = 0;
    if (index > 0) {
        if (separator.empty()) {
            return std::string();
        }
        size_t from = 0;
        size_t hit = std::string::npos;
        for (int i = 0; i < index; ++i) {
            hit = text.find(separator, from);
            if (hit == std::string::npos) {
                return std::string();
            }
            // Steps one character, not the separator's length, so hits may overlap: "||" in
            // "a|||b" is found at 1 and 2, and field 2 starts at 4.
            from = hit + 1;
        }
        start = hit + separator.size();
    }
    const size_t next = separator.empty() ? std::string::npos : text.find(separator, start);
    // Only field 0 can see position 0: "|a" gives the whole "|a", whereas field 1 of "a||b" is
    // empty.
    if (next == std::string::npos || next == 0) {
        return text.substr(start);
    }
    return text.substr(start, next - start);
}

} // namespace ql
