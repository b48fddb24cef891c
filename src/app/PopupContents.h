#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"

// What a content popup asks of the content it shows: its title (the popup's default titles stand when the
// content gives none), its detail text and its body. BundleContent presents a reward bundle. Main thread only.

namespace ql {

class DisplayObject;
class HomeMode;
class Popup;
class RewardBundle;
struct RewardEntry;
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
    // Called once the popup that shows the content is built.
    virtual void onAttached(Popup& /*popup*/) {}
    // Readies the popup's clip for the content before its texts are set.
    virtual void prepareClip(Sprite& /*clip*/) {}
    // The fill of item `index` of a popup that shows a row of items.
    virtual void fillItem(int /*index*/, Sprite& /*clip*/) {}
    // A text from the content's view (the field is left alone by default).
    virtual void setTextFromView(TextField& /*field*/) {}
    // The popup's confirm button; true when the content took the confirmation.
    virtual bool confirm() { return false; }

    // The family's further queries, named by their place among the content's operations (no popup of
    // this client asks them yet); every content of the family gives these answers.
    virtual bool flagQuery8() const { return true; }
    virtual bool flagQuery10() const { return false; }
    virtual int32_t countQuery() const { return 0; }
    virtual int32_t indexQuery() const { return -1; } // none
    virtual String textQuery() const { return String(); }
    virtual bool flagQuery21() const { return true; }
    virtual void noOp22() {}
    virtual bool flagQuery23() const { return true; }
    virtual bool flagQuery24() const { return true; }
    virtual bool flagQuery25() const { return false; }
    virtual bool flagQuery26() const { return false; }
    virtual bool flagQuery27() const { return true; }
    virtual void noOp28() {}
    virtual bool flagQuery30() const { return false; }
    virtual bool flagQuery31() const { return true; }
    virtual bool flagQuery32() const { return false; }
};

namespace popup_content {
// The title of a bundle of one item that is its character's default item: the character's name replaces
// the placeholder; of another single item: the second key.
inline constexpr const char kDefaultItemTitleKey[] = "TID_POPUP_DEFAULT_ITEM_TITLE";
inline constexpr const char kItemTitleKey[] = "TID_POPUP_ITEM_TITLE";
inline constexpr const char kNamePlaceholder[] = "<NAME>";
// The fallback of a bundle title whose text is missing.
inline constexpr const char kBundleFallbackTitle[] = "";
// The title of one reward entry, its detail text (the amount, formatted, replaces the placeholder) and the
// fallback of a bundle list whose title is missing.
inline constexpr const char kEntryTitleKey[] = "TID_POPUP_ENTRY_TITLE";
inline constexpr const char kEntryDetailKey[] = "TID_POPUP_ENTRY_DETAIL";
inline constexpr const char kAmountPlaceholder[] = "<AMOUNT>";
inline constexpr const char kAmountFormat[] = "%d";
inline constexpr const char kBundleListFallbackKey[] = "TID_POPUP_REWARD_TITLE";
// What a reward entry's content readies in the popup clip: the highlight children it hides (by name
// prefix) and the label child it shows with the label text.
inline constexpr const char kHighlightPrefix[] = "highlight";
inline constexpr const char kEntryLabelName[] = "entry_label";
inline constexpr const char kEntryLabelKey[] = "TID_POPUP_ENTRY_LABEL";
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

// One reward entry: a copy of it shown in a slot view of layout 3; the three ints go to the confirm action.
class RewardEntryContent : public PopupContent {
public:
    static constexpr int32_t kViewLayout = 3;

    RewardEntryContent(const RewardEntry& entry, int32_t first, int32_t second, int32_t third);
    ~RewardEntryContent() override;

    DisplayObject* getView() override;
    // The entry's title; answers true (a null field is left alone).
    bool setTitle(TextField* field) override;
    // The detail text with the entry's amount in place of the placeholder.
    void setDetailText(TextField& field) override;
    // Hides the clip's highlight children and shows its label child with the entry's label text.
    void prepareClip(Sprite& clip) override;
    // The name the entry's view shows.
    void setTextFromView(TextField& field) override;
    // Unless the home model refuses the claim, queues the claim of the tier (command 517) the three ints
    // name: kind, track and tier, with the entry's row as target. Answers true either way.
    bool confirm() override;
    // The home mode the claim goes to (null: the running one).
    void setHome(HomeMode* home) { home_ = home; }
    bool claimQueued() const { return claimQueued_; }

    const RewardEntry* entry() const { return entry_; }
    const RewardEntry* copy() const { return copy_.get(); }
    DisplayObject* view() const { return view_.get(); }
    int32_t confirmValue(int index) const { return index >= 0 && index < 3 ? confirm_[index] : 0; }

private:
    const RewardEntry* entry_;
    std::unique_ptr<RewardEntry> copy_;
    std::unique_ptr<DisplayObject> view_;
    int32_t confirm_[3];
    HomeMode* home_ = nullptr;
    bool claimQueued_ = false;
};

// A bundle shown as a list of its reward views under its title.
class BundleListContent : public PopupContent {
public:
    explicit BundleListContent(const RewardBundle& bundle);
    ~BundleListContent() override;
    // Puts the bundle's title (the bundle's own text, else the fallback key's text) and its reward views
    // (the layout the view builder chooses) into the clip; a second fill replaces the first.
    void fillBody(Sprite& clip) override;

    const TextField* titleField() const { return title_.get(); }
    const std::vector<std::unique_ptr<DisplayObject>>& views() const { return views_; }

private:
    void detach();

    const RewardBundle& bundle_;
    std::unique_ptr<TextField> title_;
    std::vector<std::unique_ptr<DisplayObject>> views_;
};

// The popup's title: the content's, else the default title its selector chooses.
void applyPopupTitle(PopupContent& content, TextField& field);

} // namespace ql
