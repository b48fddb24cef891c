#include "graph/FontPort.h"

#include "graph/ReflectedObject.h"

namespace ql {

GraphPort* FontPort::clone() const {
    auto* copy = new FontPort(name_, direction_, binding_);
    copyBaseInto(*copy);
    copy->initial_ = initial_;
    return copy;
}

bool FontPort::update() {
    if (isOutput()) {
        if (*binding_ != lastSent_) {
            lastSent_ = *binding_;
            ++version_;
        }
        return false;
    }
    if (!syncVersion()) return false;
    // An unlinked parameter keeps the member, which the node or an editor changes directly.
    if (isParameter() && links_.empty()) return true;
    const auto* source = links_.empty() ? nullptr : dynamic_cast<const FontPort*>(links_.front());
    // Every member is taken: weak font, descriptors, key and name.
    *binding_ = source != nullptr ? *source->binding() : initial_;
    return true;
}

FontPort* addFontInput(ReflectedObject& node, FontRef* member, const char* name) {
    return static_cast<FontPort*>(node.addPort(new FontPort(name, GraphPort::kInput, member)));
}

FontPort* addFontOutput(ReflectedObject& node, FontRef* member, const char* name) {
    return static_cast<FontPort*>(node.addPort(new FontPort(name, GraphPort::kOutput, member)));
}

} // namespace ql
