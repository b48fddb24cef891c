#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/FlyingItem.h"
#include "ui/Popup.h"
#include "ui/TooltipBubble.h"
#include "ui/TransientPopup.h"

// The popup manager: the one display object above every screen. It owns seven display layers, the stack
// of open popups (bottom first), the backdrop (the shade) under the top popup, the per-frame layer, the
// centre message and six floating-text slots.
//
// Layers: 0, 1 (not interactive), 2 popups and the shade, 3 popups of kind 2 (above every other popup),
// 4 floating texts and the centre message, 5 the timed indicator, 6 topmost; above them the per-frame
// layer, whose widgets the manager's update runs every frame.
//
// Stack rules: showPopup refuses (deletes) a popup whose kind is already open unless forced, and says
// whether it kept it; one visibility rule serves every change of the stack: from the top down, a popup
// that stands (created or open, not closing or closed) is hidden below a standing full-screen one, and
// popups that are closing or closed stay drawn. Closed popups, and popups that asked to be destroyed
// during their own update, are deleted by the manager's update right after that update has returned and
// the listeners have heard of it, before the popups below run theirs. Listeners hear every change of
// the top: (kind that closed or the previous top, kind of the new top; -1 for none).
//
// The shade: shown (opaque, taking every touch outside the popups, spread over the whole screen plus a
// margin) while some popup on the stack is modal, as of the last update; a tap on it closes the top popup
// when that popup closes on outside taps, else the popup hears onOutsideTap. A disabled shade stays
// hidden.
//
// Floating texts: short texts that appear at a point, play once and go; a text already shown restarts
// in its slot; at most six live at once (more are dropped).

namespace ql {

class IPopupListener {
public:
    virtual ~IPopupListener() = default;
    virtual void onPopupStackChanged(int previousKind, int topKind) = 0;
};

// A floating text: its text field rises and fades over its play time.
class FloatingText : public Sprite {
public:
    static constexpr float kPlaySeconds = 1.2f;
    static constexpr float kRise = 40.0f;

    FloatingText();
    ~FloatingText() override;
    void setText(const String& text, uint32_t argb);
    const String& getText() const;
    const std::array<float, 4>& getTextColour() const;
    // From the first frame.
    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    void advance(float dt);
    float time() const { return time_; }
    void setOrigin(float x, float y) { originX_ = x; originY_ = y; setPosition(x, y); }

private:
    std::unique_ptr<TextField> field_;
    float time_ = 0.0f;
    float originX_ = 0.0f;
    float originY_ = 0.0f;
    bool playing_ = false;
};

struct FloatingTextSlot {
    std::unique_ptr<FloatingText> clip;
    float delay = 0.0f;
};

class PopupManager;
class PopupShade;

// A layer behind popups that takes the taps beside them: the manager's shade and the dimming backing of
// a popup shown with one. A tap (a touch that began on it and ends while still over it) goes to the
// manager's onBackdropTap; the layer's own tap listener, when one is set, stands in for closing the
// popup.
class PopupBackdrop : public Sprite {
public:
    explicit PopupBackdrop(PopupManager& manager) : manager_(manager) {}
    void setTapListener(std::function<void()> listener) { tapListener_ = std::move(listener); }
    const std::function<void()>& tapListener() const { return tapListener_; }

    bool onTouchBegin(const TouchEvent& event) override;
    // What the manager's onBackdropTap answers; false when the touch was not down on the layer.
    bool onTouchEnd(const TouchEvent& event) override;

private:
    PopupManager& manager_;
    std::function<void()> tapListener_;
};

// A popup made of pages (the paged popup of kind 4): each page can be refreshed with a reason code. A popup
// that keeps pages answers the interface query for kPopupInterface with itself as an IPagedPopup.
class IPagedPopup {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"paged"};
    virtual ~IPagedPopup() = default;
    virtual int pageCount() const = 0;
    virtual void refreshPage(int index, int reason) = 0;
    // Back to the previous page (closeTopPage); a popup without one does nothing.
    virtual void goBack() {}
    // Shows the page on top of the popup's pages; false (the page dropped) when the popup takes no pages.
    virtual bool pushPage(std::unique_ptr<DisplayObject> page) {
        (void)page;
        return false;
    }
};

// A popup with a mode the home switches (kind 99).
class IPopupModeHolder {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"popup_mode_holder"};
    virtual ~IPopupModeHolder() = default;
    virtual void setPopupMode(int mode) = 0;
};

// A popup of the broadcast kinds (kBroadcastKinds) that follows the home's events: a byte value, a notice
// without a value and a pair of ints. Each does nothing unless the popup takes it.
class IPopupEventReceiver {
public:
    virtual ~IPopupEventReceiver() = default;
    virtual void onEventValue(uint8_t /*value*/) {}
    virtual void onEventNotice() {}
    virtual void onEventPair(int32_t /*a*/, int32_t /*b*/) {}
};

// A popup of the broadcast kinds that keeps a part made from the home's data: after a home reload it hands
// the part over to be deleted, and makes it again when it next needs it.
class IPopupCachedPart {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"popup_cached_part"};
    virtual ~IPopupCachedPart() = default;
    // Gives the cached part up (null when none is held now).
    virtual std::unique_ptr<DisplayObject> releaseCachedPart() = 0;
};
// The deleter callback for PopupManager::callForPopupTypes: deletes what the popup hands over; nothing for a
// popup that keeps no such part. Whether a part was deleted.
bool deletePopupCachedPart(Popup& popup);

// A popup with a state the home reads (the popup of kind 24 closes after an event in state 5).
class IPopupStateHolder {
public:
    virtual ~IPopupStateHolder() = default;
    virtual int32_t popupState() const = 0;
};

class PopupManager : public Sprite {
public:
    static constexpr int kLayerCount = 7;
    static constexpr int kFloatingSlots = 6;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    PopupManager();
    ~PopupManager() override;

    // Makes the process-wide manager when there is none (on the main stage, when there is one): the
    // loading mode does as it enters, the home, battle and map-editing modes as they get ready.
    static void createInstance();
    static void destroyInstance();
    // The manager when it exists (never creates it).
    static PopupManager* findInstance();

    // When the object's parent is one of the seven layers, that layer lets it go (true); any other parent
    // keeps it.
    bool removeFromOwnLayer(DisplayObject& object);
    Sprite& layer(int index) { return layers_[static_cast<size_t>(index < 0 ? 0 : index >= kLayerCount ? kLayerCount - 1 : index)]; }

    // Stack.
    // Pushes the popup (owned from now on; refused and deleted when its kind is open and not forced).
    // `backing`: a dimming sprite 1.2 times the usable screen as the popup's child 0, centred on the
    // screen. A full-screen popup hides the popups below and the screen layer.
    bool showPopup(std::unique_ptr<Popup> popup, bool centre = false, bool force = false, bool backing = false);
    // The lowest open popup of the kind, skipping closing and closed ones.
    Popup* findPopupByType(int kind) const;
    // The lowest open popup of the kind that is a T (on a shared kind, the other classes are skipped).
    template <class T>
    T* findOpenPopup(int kind) const {
        for (const auto& popup : stack_) {
            if (popup->getPopupKind() == kind && !popup->isFinished() && !popup->isClosing()) {
                if constexpr (std::is_same_v<T, Popup>) {
                    return popup.get();
                } else {
                    static_assert(std::is_same_v<typename T::PopupTagOwner, T>, "the class names itself with QL_POPUP_CLASS");
                    if (auto* found = static_cast<T*>(popup->popupInterface(T::kPopupInterface))) {
                        return found;
                    }
                }
            }
        }
        return nullptr;
    }
    // Closes the open popup of the kind (false when none).
    bool closePopupOfKind(int kind);
    // The display object showing the current screen: hidden under full-screen popups.
    void setScreenLayer(DisplayObject* screen) { screenLayer_ = screen; }
    // A panel reached the closed state: the popups below show again (those under a settled full-screen
    // popup stay hidden), the top standing popup becomes the last child of the popups' layer (the home
    // bar lifted in front of it when it asks for the bar), and the screen layer shows unless such a popup
    // is left. Null: every popup counts.
    void onPanelClosed(Panel* panel);
    // Appends the object to the container (index -1) or inserts it at the index, keeping where it stands on
    // the stage; the popups' visibility is brought up to date first. False when the container refuses it.
    bool attachKeepingPosition(DisplayObject* object, Sprite& container, int index = -1);
    // As of the last update: whether the shade shows and takes touches (some popup on the stack is modal:
    // the frame's dim), and its input flag (the top popup lets touches through: it is not full-screen).
    bool shadeDims() const;
    bool shadeInputOpen() const;
    // How long the shade has been shown (0 while hidden).
    float shadeShownTime() const;
    // A disabled shade stays hidden whatever the popups ask (enabled at first).
    void setShadeEnabled(bool enabled);
    bool isShadeEnabled() const;
    // The margin by which the shade reaches past each edge of the screen.
    static constexpr float kShadeMargin = 26.0f;

    // The per-frame layer: every widget that is a child of it runs its update each frame, after the
    // transient popup (other children are only drawn). Drawn above the seven layers.
    Sprite& frameLayer() { return frameLayer_; }

    // The transient popup: a new one replaces the one shown (deleted).
    TransientPopup* showTransientPopup(std::unique_ptr<TransientPopup> popup);
    TransientPopup* transientPopup() const { return transient_.get(); }
    // Deletes the transient popup and refreshes the top popup.
    void refreshTopPopupOnly();
    Popup* getTopPopup() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    int getPopupCount() const { return static_cast<int>(stack_.size()); }
    Popup* getPopupAt(int index) const;
    // Deletes the transient popup, then refreshes the top popup.
    void refreshTopPopup();
    // The home screen (reason 0), then the top popup, refreshed; the transient popup stays shown.
    void refreshHomeAndTopPopup();
    // Every popup open when the sweep starts that is not closing yet starts closing, bottom to top; the
    // popups those closes open stay open.
    void closeAll();
    // Takes the popup off the stack without deleting it: the popups below show as if it had closed, it
    // leaves its layer and the listeners hear (its kind, the new top's kind or -1). The popup, now the
    // caller's; null when it is not on the stack.
    std::unique_ptr<Popup> removePopup(Popup* popup);
    // Puts the replacement in the old popup's place: its stack entry, its position (rounded down) and its
    // child index, in the layer of the replacement's kind; nobody is told. Without a replacement, as
    // removePopup, but the listeners are told while the old entry is still on the stack. The old popup,
    // now the caller's; null when it is not on the stack (the replacement is deleted then).
    std::unique_ptr<Popup> replacePopup(Popup* old, std::unique_ptr<Popup> replacement);
    // The shade's tap: when the top popup closes on outside taps the popup button sound plays and the popup
    // closes (a popup that may not close now, canClose, stays), and the answer is true; otherwise the popup
    // hears onOutsideTap, and false.
    bool closeTopPopupFromShade();
    // A tap on a backdrop: nothing (false) unless it is shown; when the top popup does not close on outside
    // taps it hears onOutsideTap (false). Else the tap is taken (true) and exactly one thing happens: the
    // backdrop's tap listener runs; else the text bubble shown is asked to close; else
    // closeTopPopupFromShade (whose answer it gives).
    bool onBackdropTap(PopupBackdrop& backdrop);
    // The shade's tap listener (empty: none).
    void setShadeTapListener(std::function<void()> listener);
    const Sprite* shade() const;

    void addListener(IPopupListener* listener);
    void removeListener(IPopupListener* listener);

    // A flying item (see FlyingItem.h) from the stage bounds of `source` to `target` (null: the kind's
    // counter), drawn in the top layer, moved by (dx, dy), starting after `delay` seconds (hidden until
    // then), shown unless `hidden`. Owned by the manager until it has arrived. Null when it could not be
    // placed (reported there).
    FlyingItem* addFlyingItem(DisplayObject* source, int kind, int amount, bool hidden = false,
                              DisplayObject* target = nullptr, float dx = 0.0f, float dy = 0.0f, float delay = 0.0f);
    // The same from a rectangle in stage coordinates to `target` (null: the kind's counter), carrying
    // `dataRow`; null when it cannot be placed.
    FlyingItem* addFlyingItemAt(const QuadRect& startStageRect, int kind, int amount, bool hidden = false,
                                DisplayObject* target = nullptr, const GameData* dataRow = nullptr, float dx = 0.0f,
                                float dy = 0.0f, float delay = 0.0f);
    int flyingItemCount() const { return static_cast<int>(flyingItems_.size()); }
    // Every flying amount category at once.
    static constexpr int kAnyFlyingCategory = 7;
    // The amount still on its way to a counter (a counter shows its value less this): of the unfinished
    // items of the category (kAnyFlyingCategory: every item), and of those of one kind.
    int getFlyingAmount(int category) const;
    int getFlyingAmountOfKind(int kind, int category) const;
    int getFlyingCount(int kind) const { return getFlyingAmountOfKind(kind, kAnyFlyingCategory); }
    FlyingItem* flyingItemAt(int index) const { return flyingItems_[static_cast<size_t>(index)].get(); }

    // `count` items of the kind fly from the stage point (x, y) to the kind's counter on the home screen,
    // one after another (spacing seconds apart), drawn in the home screen's item layer (setHomeItemLayer).
    // The number of items that could be placed (none while no counter of the kind is on the screen, and
    // none without a home screen).
    // At most kMaxFlyingToHome items fly at once (a larger count is capped).
    static constexpr int kMaxFlyingToHome = 64;
    int addFlyingItemToHome(int kind, int count, float x, float y, float spacing = 0.05f);
    // Drops the flying items of the kind (every kind for -1) at once; the number dropped.
    int removeFlyingItems(int kind);
    // Drops every flying item, the last first.
    void removeAllFlyingItems() { removeFlyingItems(-1); }
    // The items flying to the home screen's counters: kinds 4, 2 and 3, in that order; the number dropped.
    int removeHomeFlyingItems();

    // ---- the popups the home's handlers look up (each the open popup of one kind, or null) ----
    static constexpr int kPagedPopupKind = 4;
    static constexpr int kCharacterPopupKind = 27;
    static constexpr int kListPopupKind = 39;
    static constexpr int kCharacterUpgradePopupKind = 70; // the character popup's upgrade form
    static constexpr int kPagePopupKind = 88;
    static constexpr int kModePopupKind = 99;
    static constexpr int kPageStackPopupKind = 16;
    Popup* findOpenPopupType4() const { return findPopupByType(kPagedPopupKind); }
    static constexpr int kTimerPopupKind = 32;
    Popup* findOpenPopupType32() const { return findPopupByType(kTimerPopupKind); }
    Popup* findOpenPopupType27() const { return findPopupByType(kCharacterPopupKind); }
    Popup* findOpenPopupType39() const { return findPopupByType(kListPopupKind); }
    Popup* findOpenPopupType70() const { return findPopupByType(kCharacterUpgradePopupKind); }
    Popup* findOpenPopupType88() const { return findPopupByType(kPagePopupKind); }
    Popup* findOpenPopupType113() const { return findPopupByType(113); }
    Popup* findOpenPopupType141() const { return findPopupByType(141); }
    // The open page-stack popup of the text entry pages (ui/TextEntryPages.h); kind 16 is shared, and the
    // other class of the kind is never taken for it.
    Popup* findPopupKind16() const;
    // The detail popup (27), only while its list popup (39) is open.
    Popup* findListPopupPair() const;
    // Closes the paged popup when it is open.
    bool closePopupType4() { return closePopupOfKind(kPagedPopupKind); }
    // The paged popup is one at a time: the open one closes first, then this one shows centred. False (the
    // popup dropped) when it is not an IPagedPopup of kind 4 or the manager refuses it.
    bool openPagedPopup(std::unique_ptr<Popup> popup);
    // A page for the open paged popup, pushed onto its pages; false (the page dropped) when none is open or
    // it takes no pages.
    bool pushPagedPopupPage(std::unique_ptr<DisplayObject> page);
    // When a paged popup (kind 4) is open, it goes back a page; true when there was one.
    bool closeTopPage();
    // Every page of a paged popup, in page order, with the reason (nothing for null or a popup without
    // pages).
    static void refreshPopupPages(Popup* popup, int reason);
    // The popups that hear the home's broadcasts: kinds 6, 113 and 141, in that order, each when open.
    // Returns how many were called.
    static constexpr int kBroadcastKinds[3] = {6, 113, 141};
    int callForPopupTypes(const std::function<void(Popup&)>& callback) const;
    // The open popup of kind 99 gets the mode when it is 0, 1 or 2 (another value leaves it); the popup or
    // null.
    Popup* setPopupKind99Mode(int mode);
    // The transient popup shown now (null when none).
    TransientPopup* getTransientPopup() const { return transient_.get(); }
    // How the home screen is refreshed after the top popup was (installed by the application; reason 0).
    static void setHomeRefresher(std::function<void(int reason)> refresher);
    // What folds the overlays over the screens away (their active part, their temporary content) each
    // time a popup is shown (installed by the application, which owns them; empty: nothing).
    static void setOverlayDismisser(std::function<void()> dismisser);
    // Raises the home bar into the popup layer (true) or puts it back into the home screen (false); the
    // home installs it while its screen stands. False when nothing is installed.
    static void setHomeBarMover(std::function<void(bool lift)> mover);
    // The home screen's item layer, where the items flying to the home's counters are drawn (installed by
    // the home while its screen stands; empty, or null from it: no home screen).
    static void setHomeItemLayer(std::function<Sprite*()> layer);
    static bool moveHomeBar(bool lift);
    // Where showFloatingText puts its text (installed by the application, which knows whether a battle
    // runs; without one: centred, three tenths down the usable screen).
    static void setFloatingTextPosition(std::function<void(float& x, float& y)> position);

    // Per frame: the popups from the top down (each one's update; a finished one leaves the stack, the
    // listeners hear, then it is deleted), the tooltip, the transient popup, the per-frame layer, the
    // shade, floating texts, the connection indicator's time, flying items and the centre message.
    void update(float dt);

    // The connection indicator in the timed-indicator layer (5): shown for 3 s from the last call (a
    // battle whose snapshots stall asks for it).
    static constexpr float kConnectionIndicatorSeconds = 3.0f;
    void showConnectionIndicator();
    // Hides it at once (the time left becomes 0).
    void hideConnectionIndicator();
    bool isConnectionIndicatorVisible() const { return connectionIndicatorTime_ > 0.0f; }
    int connectionIndicatorShows() const { return connectionIndicatorShows_; }

    // Floating texts.
    void showFloatingTextAt(float x, float y, const String& text, uint32_t argb = kWhite, float delay = 0.0f);
    void showFloatingText(const String& text, uint32_t argb = kWhite, float delay = 0.0f);
    void showFloatingTextCentred(const String& text, uint32_t argb = kWhite, float delay = 0.0f);
    // A server's notice: centred, opaque white, at once.
    void showServerNotice(const String& text) { showFloatingTextCentred(text, kWhite, 0.0f); }
    void showLocalizedMessage(const String& key);
    // The slot showing the text, else the first empty one; null when neither exists.
    FloatingTextSlot* findFloatingTextSlot(const String& text);
    const FloatingTextSlot& floatingSlot(int index) const { return floating_[static_cast<size_t>(index)]; }
    int liveFloatingTexts() const { return liveFloating_; }
    void updateFloatingTexts(float dt);

    // The centre message: a text shown in the middle of the screen for a moment.
    void showCentreMessage(const String& text);
    // Prepares the centre message without showing it; the width of its text (0 without a font).
    float measureCentreMessage(const String& text);
    const TextField& centreText() const { return *centre_; }

    // The usable screen (stage units) of the main stage, or a phone-sized default without one.
    static void usableScreen(float& width, float& height);
    // The whole screen (stage units, the insets included), with the same default.
    static void fullScreen(float& width, float& height);

    // Tooltips: the transient popup and the tooltip shown go (refreshTopPopup); the bubble becomes the one
    // tooltip, anchored at (x, y) on `side`, in the floating-text layer. The bubble, or null for null.
    TooltipBubble* showTooltip(std::unique_ptr<TooltipBubble> bubble, int side, float x, float y);
    TooltipBubble* showTooltip(std::unique_ptr<TooltipBubble> bubble, float x, float y) {
        return showTooltip(std::move(bubble), 0, x, y);
    }
    TooltipBubble* tooltip() const { return tooltip_.get(); }
    // The tooltip bubble and the transient popup (the hint) shown go; nothing is refreshed.
    void closeTooltipAndHint();

    // Overlays: objects owned by the manager in its top layer (above every popup). removeOverlay deletes
    // an overlay; false when the object is not one.
    DisplayObject* addOverlay(std::unique_ptr<DisplayObject> overlay);
    bool removeOverlay(DisplayObject* overlay);
    int overlayCount() const { return static_cast<int>(overlays_.size()); }
    // Objects the overlays follow: each watched object with the overlay that follows it (not owned here; a
    // removed overlay leaves the list). When a watched object goes away, objectGone takes its entries off
    // the list and deletes their overlays; false when the object was not watched.
    void watchObject(const void* object, DisplayObject* follower);
    bool objectGone(const void* object);
    int watchedCount() const { return static_cast<int>(watched_.size()); }

private:
    void notify(int previousKind, int topKind);
    // Keeps the shade right under the top standing popup in the popups' layer.
    void placeShade();
    // The visibility rule: from the top down every popup shows; one that stands (isOpenOrIdle) and is not
    // `excluded` is hidden when a standing full-screen popup lies above it. Answers the top standing
    // popup (null when none) and whether a standing full-screen popup was met.
    Popup* applyVisibility(const Panel* excluded, bool& covered);
    // The screen layer shows unless the top standing popup is full-screen.
    void applyScreenLayer(const Popup* top, bool covered);
    // Step of the frame: the shade follows the frame's dim and input flag.
    void updateShade(bool dim, bool inputOpen, float dt);
    // Takes the finished popup at stack index i out: deleted, the new top uncovered when it was the top,
    // the listeners told.
    void removeAt(size_t i);
    // Takes the finished popups out; after a removal (`removed`: one was taken out already) the
    // visibility rule runs.
    void removeFinished(bool removed = false);

    std::array<Sprite, kLayerCount> layers_;
    std::vector<std::unique_ptr<Popup>> stack_;
    std::unique_ptr<PopupShade> shade_;
    std::array<FloatingTextSlot, kFloatingSlots> floating_;
    std::vector<std::unique_ptr<FlyingItem>> flyingItems_;
    int liveFloating_ = 0;
    std::unique_ptr<TextField> centre_;
    float centreTime_ = 0.0f;
    std::vector<IPopupListener*> listeners_;
    std::unique_ptr<TransientPopup> transient_;
    DisplayObject* screenLayer_ = nullptr;
    bool updating_ = false;
    std::vector<Popup*> passOrder_; // the popups of the running update pass, top first (not owned)
    std::unique_ptr<TooltipBubble> tooltip_;
    std::vector<std::unique_ptr<DisplayObject>> overlays_;
    std::vector<std::pair<const void*, DisplayObject*>> watched_;
    Sprite frameLayer_;
    std::unique_ptr<Sprite> connectionIndicator_;
    float connectionIndicatorTime_ = 0.0f;
    int connectionIndicatorShows_ = 0;
};

// The process-wide manager: null until its owner made it (createInstance); asking makes none, so every
// caller checks.
PopupManager* getPopupManager();

} // namespace ql
