#pragma once

#include <memory>

#include "app/PopupContents.h"
#include "ui/Popup.h"

// The popup that shows one reward, offer or bundle through a PopupContent and lets the player confirm it.
// Built for a popup type and a content, it takes from the content, in this order: its style value, the
// attach hook, the title (the content's, else one of the two default titles the content's selector
// chooses), the clip preparation, then the type's fill: the detail text for type 3, the body for type 9,
// one fill per item for types 6 and 7. Main thread only.

namespace ql {

class Sprite;
class TextField;

class ContentPopup final : public Popup {
public:
    static constexpr int kKind = 109;
    static constexpr int kDetailType = 3;
    static constexpr int kItemsType = 6;
    static constexpr int kItemsTypeB = 7;
    static constexpr int kBodyType = 9;

    // The popup owns the content; `count` is the number of items of types 6 and 7.
    ContentPopup(int type, int count, std::unique_ptr<PopupContent> content);
    ~ContentPopup() override;

    int type() const { return type_; }
    int styleValue() const { return style_; }
    PopupContent& popupContent() const { return *content_; }
    const TextField& title() const { return *title_; }
    const TextField& detail() const { return *detail_; }
    Sprite& body() const { return *body_; }

    // The confirm button: the content takes the confirmation, then the popup closes. False when the
    // content did not take it (the popup stays open) or the popup is already closing.
    bool confirm();

private:
    int type_;
    int style_ = 0;
    std::unique_ptr<PopupContent> content_;
    std::unique_ptr<TextField> title_;
    std::unique_ptr<TextField> detail_;
    std::unique_ptr<Sprite> body_;
};

} // namespace ql
