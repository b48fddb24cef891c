#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/String.h"

// What the shop's card panels call into while they stand on screen, and a few small owners the offer
// screens use:
// - CardPanelCallback: the interface a card panel calls (made, every frame, its section kind, whether it
//   keeps its body, and a last call when the panel is done).
// - BundleCountdownCallback, OfferCountdownCallback: callbacks that write the time left of a reward bundle
//   into the panel's countdown text, each through its own localized template.
// - RewardViewList: owns reward item views and updates them every frame.
// - collectBundlesWithRow: the home's reward bundles with an entry for a row.
// - refreshOfferPopups: tells the open offer popups that the offers changed.
// Main thread only.

namespace ql {

class DisplayObject;
class HomeMode;
class GameData;
class HomeSettings;
class MovieClip;
class RewardBundle;
class RewardItemView;
class Sprite;
class TextField;
struct RewardEntry;

namespace panel_callbacks {
// The countdown text of a panel: a text child of the body, else of the header.
inline constexpr const char kCountdownField[] = "countdown_text";
// The body's child that shows only while the body or the header has the countdown text.
inline constexpr const char kCountdownHolder[] = "countdown";
// The templates of the two countdowns; the placeholder takes the time left.
inline constexpr const char kBundleTemplateKey[] = "TID_BUNDLE_ENDS_IN";
inline constexpr const char kOfferTemplateKey[] = "TID_OFFER_ENDS_IN";
inline constexpr const char kTimePlaceholder[] = "<TIME>";
} // namespace panel_callbacks

class CardPanelCallback {
public:
    virtual ~CardPanelCallback() = default;
    // The panel has made its body inside the container.
    virtual void onPanelCreated(Sprite* /*container*/, MovieClip* /*body*/) {}
    // Every frame while the panel shows; header or body may be null.
    virtual void updatePanel(MovieClip* /*header*/, MovieClip* /*body*/, float /*dt*/) {}
    // The section kind the panel stands for (-1: none).
    virtual int32_t getSectionKind() const { return -1; }
    // True when the panel keeps its body as it is made (the callback fills it itself).
    virtual bool keepsBody() const { return false; }
    // The panel is done with the callback.
    virtual void finishPanel() {}
};

// The panel's countdown text field: the named text child of the body, else of the header; null when
// neither has one.
TextField* findCountdownField(MovieClip* header, MovieClip* body);

// Seconds left until the bundle's end (its time limit, in seconds after the home data's time base):
// never below 0; 0 for no bundle.
int32_t bundleSecondsLeft(const RewardBundle* bundle);

// The countdown of a bundle: each frame the countdown text shows the template with the time left, and the
// body's countdown holder shows exactly when the text exists.
class CountdownPanelCallback : public CardPanelCallback {
public:
    void updatePanel(MovieClip* header, MovieClip* body, float dt) override;
    const RewardBundle* bundle() const { return bundle_; }
    const char* templateKey() const { return templateKey_; }

protected:
    CountdownPanelCallback(const RewardBundle* bundle, const char* templateKey)
        : bundle_(bundle), templateKey_(templateKey) {}

private:
    const RewardBundle* bundle_ = nullptr; // not owned
    const char* templateKey_ = nullptr;
};

class BundleCountdownCallback final : public CountdownPanelCallback {
public:
    // The bundle is not owned and must outlive the callback.
    static std::unique_ptr<BundleCountdownCallback> create(const RewardBundle* bundle);
    static std::unique_ptr<BundleCountdownCallback> create(const RewardBundle& bundle) { return create(&bundle); }

private:
    explicit BundleCountdownCallback(const RewardBundle* bundle)
        : CountdownPanelCallback(bundle, panel_callbacks::kBundleTemplateKey) {}
};

class OfferCountdownCallback final : public CountdownPanelCallback {
public:
    static std::unique_ptr<OfferCountdownCallback> create(const RewardBundle* bundle);
    // Without a bundle: the countdown shows 0.
    static std::unique_ptr<OfferCountdownCallback> create() { return create(nullptr); }

private:
    explicit OfferCountdownCallback(const RewardBundle* bundle)
        : CountdownPanelCallback(bundle, panel_callbacks::kOfferTemplateKey) {}
};

// Owns reward item views: each frame updates every view; deletes them first to last.
class RewardViewList {
public:
    RewardViewList() = default;
    ~RewardViewList();
    RewardViewList(const RewardViewList&) = delete;
    RewardViewList& operator=(const RewardViewList&) = delete;

    // Takes the view (null is ignored).
    void add(std::unique_ptr<RewardItemView> view);
    void update(float dt);
    int count() const { return static_cast<int>(views_.size()); }
    RewardItemView* at(int index) const;

private:
    std::vector<std::unique_ptr<RewardItemView>> views_;
};

// Empties `out`, then appends (entry, bundle) for every reward bundle of the context that has an entry
// whose row is `row`, in the context's order (the bundle's first such entry). Nothing without a context
// or a row.
void collectBundlesWithRow(std::vector<std::pair<const RewardEntry*, const RewardBundle*>>& out,
                           const HomeSettings* context, const GameData* row);

// The offers changed: each open popup of the broadcast kinds (6, 113, 141) takes the value. Then, for a
// value other than 0 and an open item-pool popup (kind 100), that popup is built again for its pool and
// selected item with the home's offers of that item (PendingLinkRequests::collectPoolScreenOffers), in its
// place on the popup stack (ItemPoolPopup::rebuild, refreshed). Answers how many broadcast popups took the
// value. The first form works on the running home (none: no offers are collected).
int refreshOfferPopups(int32_t value);
int refreshOfferPopups(int32_t value, const HomeMode* home);

} // namespace ql
