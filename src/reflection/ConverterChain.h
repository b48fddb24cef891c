#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/String.h"

// Converts a value stored under an older version into a newer one through a chain of converters, each
// taking the value of the version before it to its own version. Entries are kept in ascending version
// order. A step whose entry holds no converter, or a target no entry reaches, is reported and the
// conversion fails (the output is left as it was). One thread at a time.

namespace ql {

template <typename T>
class ConverterChain {
public:
    using Converter = std::function<bool(const T& input, T& output)>;
    struct Entry {
        int32_t version = 0;
        Converter convert;
    };

    // Inserts the converter into version `version` in order (a second one for a version replaces the
    // first).
    void add(int32_t version, Converter convert) {
        auto at = entries_.begin();
        while (at != entries_.end() && at->version < version) {
            ++at;
        }
        if (at != entries_.end() && at->version == version) {
            at->convert = std::move(convert);
            return;
        }
        entries_.insert(at, Entry{version, std::move(convert)});
    }

    // From version `from` to version `to` (above from): the first entry above `from` converts the input;
    // each later one converts the result of the one before until the entry of `to` has run. False (output
    // untouched) when `to` is not above `from`, no entry reaches `to` exactly, a step fails or an entry on
    // the way holds no converter.
    bool apply(int32_t from, int32_t to, const T& input, T& output) const {
        if (to <= from) {
            reportError(String::format("converter chain: no conversion from version %d to %d", from, to));
            return false;
        }
        const T* current = &input;
        T intermediate{};
        T next{};
        for (const Entry& entry : entries_) {
            if (entry.version <= from) {
                continue;
            }
            if (entry.version > to) {
                break;
            }
            if (!entry.convert) {
                reportError(String::format("converter chain: the step to version %d has no converter", entry.version));
                return false;
            }
            if (!entry.convert(*current, next)) {
                return false;
            }
            if (entry.version == to) {
                output = std::move(next);
                return true;
            }
            intermediate = std::move(next);
            next = T{};
            current = &intermediate;
        }
        reportError(String::format("converter chain: no step reaches version %d from %d", to, from));
        return false;
    }

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace ql
