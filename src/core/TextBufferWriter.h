#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "core/StringBuilder.h"

// Writes a debug or report text into a buffer it owns: titled lists of items ("title: a, b, c"), several
// lists in one text. The formatting state (indent width, digits of a float, radix) travels with the
// buffer so that a writer handed down to helpers keeps one style. One thread at a time.

namespace ql {

class TextBufferWriter {
public:
    static constexpr int32_t kDefaultIndentWidth = 3;
    static constexpr int32_t kDefaultFloatDigits = 16;
    static constexpr int32_t kDefaultRadix = 10;

    // A buffer of the builder's default capacity.
    explicit TextBufferWriter(String writerName = String());
    TextBufferWriter(String writerName, int capacity);

    // Appends the title and ':' (after `separator` when the text is not empty) and starts a new list.
    void beginList(const char* title, const char* separator = "; ");
    // The buffer, after " " before a list's first item and ", " before each later one.
    StringBuilder& nextItem();
    StringBuilder& text() { return *builder_; }
    const StringBuilder& text() const { return *builder_; }
    String toString() const { return builder_->toString(); }

    int32_t indentWidth = kDefaultIndentWidth;
    int32_t floatDigits = kDefaultFloatDigits;
    int32_t radix = kDefaultRadix;
    uint16_t itemCount = 0; // items of the current list
    uint16_t listCount = 0; // lists begun
    String name;

private:
    std::unique_ptr<StringBuilder> builder_;
};

} // namespace ql
