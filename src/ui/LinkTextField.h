#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/TextField.h"

// A text field with link ranges: a tap that ends on a character of a link reports the link's id to the
// field's listener.

namespace ql {

struct TextLinkRange {
    int32_t start = 0; // code points, end exclusive
    int32_t end = 0;
    int32_t linkId = 0;
};

class LinkTextField : public TextField {
public:
    using LinkListener = std::function<void(int32_t linkId)>;

    void setLinkListener(LinkListener listener) { listener_ = std::move(listener); }
    // A range of the text that reports `linkId`; an empty or negative range is not kept.
    void addLink(int32_t start, int32_t end, int32_t linkId);
    void clearLinks() { links_.clear(); }
    const std::vector<TextLinkRange>& links() const { return links_; }

    // The first link range holding the character under the local point, reported to the listener;
    // false (and nothing reported) when no range holds it.
    bool onTouchEndAt(float x, float y);

    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;

private:
    LinkListener listener_;
    std::vector<TextLinkRange> links_;
};

} // namespace ql
