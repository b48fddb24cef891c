#include "core/TextBufferWriter.h"

#include <utility>

namespace ql {

TextBufferWriter::TextBufferWriter(String writerName)
    : name(std::move(writerName)), builder_(std::make_unique<StringBuilder>()) {}

TextBufferWriter::TextBufferWriter(String writerName, int capacity)
    : name(std::move(writerName)), builder_(std::make_unique<StringBuilder>(capacity)) {}

void TextBufferWriter::beginList(const char* title, const char* separator) {
    if (builder_->length() > 0) {
        builder_->append(separator);
    }
    builder_->append(title).appendChar(':');
    itemCount = 0;
    if (listCount < UINT16_MAX) {
        ++listCount;
    }
}

StringBuilder& TextBufferWriter::nextItem() {
    builder_->append(itemCount == 0 ? " " : ", ");
    if (itemCount < UINT16_MAX) {
        ++itemCount;
    }
    return *builder_;
}

} // namespace ql
