// Layout documents from untrusted bytes: the reader verifies before it reads; what it accepts is applied
// to a container and laid out. Nothing may read outside the buffer, hang or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "ui/LayoutContainer.h"
#include "ui/LayoutDocumentBytes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql::LayoutDocument document;
    if (!ql::readLayoutDocument(data, size, document)) {
        if (!document.elements.empty() || !document.constraints.empty()) {
            std::abort(); // a refusal leaves nothing behind
        }
        return 0;
    }
    if (document.elements.size() > ql::layout_document::kMaxElements ||
        document.constraints.size() > ql::layout_document::kMaxConstraints) {
        std::abort();
    }
    // What was accepted writes back to bytes that read the same way.
    const std::vector<uint8_t> again = ql::writeLayoutDocument(document);
    ql::LayoutDocument reread;
    if (!ql::readLayoutDocument(again.data(), again.size(), reread) || reread.elements.size() != document.elements.size() ||
        reread.constraints.size() != document.constraints.size()) {
        std::abort();
    }
    if (document.elements.size() <= 64 && document.constraints.size() <= 256) {
        ql::LayoutContainer container{"fuzz"};
        container.node().setSizeRule(400, 300, ql::LayoutNode::kNoAspect);
        container.applyDocument(document);
        container.layout();
    }
    return 0;
}
