#pragma once

// Ports that carry a font (kind 10): an input takes the FontRef of the output it is linked to, or an
// empty FontRef when unlinked.

#include "graph/FontRef.h"
#include "graph/GraphPort.h"

namespace ql {

class FontPort : public GraphPort {
public:
    FontPort(std::string name, int32_t direction, FontRef* binding)
        : GraphPort(std::move(name), kPortFont, direction), binding_(binding), initial_(*binding) {}
    GraphPort* clone() const override;
    // Output: a new version when the bound font changed. Input: true when the link or the output's
    // version changed (the font then copied).
    bool update() override;
    FontRef* binding() const { return binding_; }

protected:
    void moveBinding(std::ptrdiff_t bytes) override { binding_ = movedBy(binding_, bytes); }

private:
    FontRef* binding_;
    FontRef initial_;
    FontRef lastSent_;
};

FontPort* addFontInput(ReflectedObject& node, FontRef* member, const char* name);
FontPort* addFontOutput(ReflectedObject& node, FontRef* member, const char* name);

} // namespace ql
