#pragma once

#include <cstdint>

// What a content popup asks of the content it shows: its title (the popup's default titles stand when the
// content gives none), its detail text and its body. BundleContent presents a reward bundle. Main thread only.

namespace ql {

class DisplayObject;
class RewardBundle;
class Sprite;
class TextField;

class PopupContent {
public:
    virtual ~PopupContent() = default;
    // The display object of the content's view (none by default).
    virtual DisplayObject* getView() { return nullptr; }
    // Which of the popup's two default titles stands when setTitle gives none.
    virtual int defaultTitleSelector() const { return 0; }
    // Sets the content's title on the field; false when the content has none (the field is left as it was).
    virtual bool setTitle(TextField* /*field*/) { return false; }
    virtual void setDetailText(TextField& /*field*/) {}
    virtual void fillBody(Sprite& /*clip*/) {}
    // The style value of the popup's base construction.
    virtual int styleValue() const { return 0; }
};

namespace popup_content {
// The title of a bundle of one item that is its character's default item: the character's name replaces
// the placeholder; of another single item: the second key.
inline constexpr const char kDefaultItemTitleKey[] = "TID_POPUP_DEFAULT_ITEM_TITLE";
inline constexpr const char kItemTitleKey[] = "TID_POPUP_ITEM_TITLE";
inline constexpr const char kNamePlaceholder[] = "<NAME>";
// The fallback of a bundle title whose text is missing.
inline constexpr const char kBundleFallbackTitle[] = "";
// The popup's two default titles.
inline constexpr const char kDefaultTitleKeys[2][32] = {"TID_POPUP_REWARD_TITLE", "TID_POPUP_OFFER_TITLE"};
} // namespace popup_content

class BundleContent : public PopupContent {
public:
    explicit BundleContent(const RewardBundle& bundle) : bundle_(bundle) {}
    // A single item of the bundle of kind -1 names the item (or its character); otherwise the bundle's own
    // title, false when it resolves empty or no field is given.
    bool setTitle(TextField* field) override;

private:
    const RewardBundle& bundle_;
};

// The popup's title: the content's, else the default title its selector chooses.
void applyPopupTitle(PopupContent& content, TextField& field);

} // namespace ql
