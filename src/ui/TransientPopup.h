#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"

namespace ql {

class TextField;

// A small bubble above the screens that the popup manager shows as its transient popup (one at a time):
// it fades in (6 per second), closes when a touch that began on it ends, fades out once closing and is
// deleted by the manager when faded out or when its show time has run out.
class TransientPopup : public Sprite {
public:
    static constexpr float kFadePerSecond = 6.0f;

    TransientPopup(int kind, int id, float showSeconds = 3.0f);
    ~TransientPopup() override;

    int getKind() const { return kind_; }
    int getId() const { return id_; }
    void setClosing() { closing_ = true; }
    // Flags the opener shows the bubble with (kept for the opener's own use).
    void setShowFlags(int flags) { showFlags_ = flags; }
    int getShowFlags() const { return showFlags_; }
    bool isClosing() const { return closing_; }
    float fade() const { return fade_; }
    // Negative once the bubble should go.
    float remainingTime() const { return remaining_; }
    virtual void update(float dt);
    // Places the bubble beside `anchor` on `side` with `arrow` (one of the bubble's parts) at the edge that
    // faces the anchor: 0 above (the arrow 1 unit up, at the bottom edge), 1 right of it (the arrow turned
    // -90 degrees, at the left edge), 2 below (turned 180, at the top), 3 left of it (turned 90, at the right
    // edge); the gap is twice `margin`, and the bubble is then kept inside the usable screen. The bubble
    // stands in a layer at the stage's origin. False (nothing moved) for another side.
    bool layoutArrow(DisplayObject& arrow, DisplayObject& anchor, int side, float margin);
    // Parts shown in the bubble, owned by it, stacked downwards.
    DisplayObject* addListItem(std::unique_ptr<DisplayObject> item, float gap = 0.0f);

    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;

protected:
    // An object shown as a child elsewhere in the bubble, owned by it.
    void keep(std::unique_ptr<DisplayObject> object) { items_.push_back(std::move(object)); }

private:
    std::vector<std::unique_ptr<DisplayObject>> items_;
    float fade_ = 0.0f;
    float remaining_ = 0.0f;
    float nextY_ = 0.0f;
    int kind_ = 0;
    int id_ = -1;
    bool closing_ = false;
    int showFlags_ = 0;
};

// A transient bubble with a text and a button under it (the button, labelled with the text given, reports
// to the caller's listener).
class NoticeWithButton : public TransientPopup {
public:
    NoticeWithButton(IButtonListener* listener, const String& text, const String& buttonLabel);
    TextField* textField() const { return text_; }
    GameButton* button() const { return button_; }

private:
    TextField* text_ = nullptr;
    GameButton* button_ = nullptr;
};

// A transient text bubble beside a display object: above it, or below it when there is no room above,
// centred on it and kept inside the usable screen (stage units, margin kMargin). The anchor must stay
// alive while the bubble is shown; place() follows it again.
class AnchoredNotice : public TransientPopup {
public:
    static constexpr float kWidth = 240.0f;
    static constexpr float kHeight = 56.0f;
    static constexpr float kGap = 6.0f;
    static constexpr float kMargin = 4.0f;

    AnchoredNotice(DisplayObject* anchor, const String& text, int id = -1);
    ~AnchoredNotice() override;
    void place();
    bool isBelowAnchor() const { return below_; }
    TextField* textField() const { return text_; }

private:
    DisplayObject* anchor_ = nullptr;
    TextField* text_ = nullptr;
    int value_ = -1;
    bool below_ = false;
};

} // namespace ql
