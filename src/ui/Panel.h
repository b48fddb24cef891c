#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"
#include "ui/ScrollView.h"

namespace ql {
class ClipFile;
class GameData;
}

// Panels: widgets (see ClipWidget.h) that open with a small pop, close (at once, or after a short animation)
// and are updated every frame by their owner (the popup manager for popups, a PanelList for the others).
// A row of virtual questions tells the popup manager, its shade and the home screen how the panel wants
// to be treated.
//
// States: 0 created, 1 opening (the pop, 0.24 s), 2 open, 3 closing (0.22 s, for panels that animate their
// closing), 4 closed. A panel never deletes itself: a panel that wants to go away while it runs its own
// update (a close button handled there, a reply that ends it) calls requestDestroy, and its owner deletes
// it once the update has returned.

namespace ql {

// How a panel looks beyond its own clip. A full-screen panel gets a backdrop (an export of a clip file,
// scaled to cover the whole screen, behind its clip) and a header bar (hidden until showHeader) carrying
// the back and home buttons; it hides the popups below it and does not pop when it opens. Empty names take
// the defaults below; the files are looked up among the loaded clip files and the built-in ones
// (registerBuiltInClipFile).
struct PanelLook {
    bool fullScreen = false;
    bool altBackdrop = false;
    String backdropFile;
    String backdropExport;
    String headerExport;
    // The frame overlay without its two optional parts (kOverlayOptionalParts).
    bool hideOverlayParts = false;
    // The file of the overlay's export (empty: kFrameOverlayFile).
    String frameOverlayFile;
};

class Panel : public ScalableWidget {
public:
    static constexpr int kCreated = 0;
    static constexpr int kOpening = 1;
    static constexpr int kOpen = 2;
    static constexpr int kClosing = 3;
    static constexpr int kClosed = 4;
    static constexpr float kOpenSeconds = 0.24f;
    static constexpr float kCloseSeconds = 0.22f;
    static constexpr float kDesignWidth = 1024.0f;

    // The stored names of the parts panels are built from.
    static constexpr const char kDefaultBackdropFile[] = "builtin/popup_parts.qc";
    static constexpr const char kDefaultBackdrop[] = "popup_backdrop";
    static constexpr const char kDefaultAltBackdrop[] = "popup_backdrop_alt";
    static constexpr const char kDefaultHeader[] = "popup_header";
    static constexpr const char kCloseNames[2][16] = {"close_btn", "btn_close"};
    static constexpr const char kBackNames[2][16] = {"back_btn", "btn_back"};
    static constexpr const char kHeaderHomeName[] = "home_btn";
    static constexpr const char kHeaderBackName[] = "back_btn";
    static constexpr const char kHeaderLeftPart[] = "header_left";
    static constexpr const char kHeaderBar[] = "header_bar";
    static constexpr const char kBackdropInner[] = "backdrop_fill";
    // The frame overlay: its clip file, the two parts a look can leave out, the two text fields that fit
    // their boxes and the guide that is hidden.
    static constexpr const char kFrameOverlayFile[] = "builtin/popup_parts.qc";
    static constexpr const char kOverlayOptionalParts[2][16] = {"header_left", "home_btn"};
    static constexpr const char kOverlayTextFields[2][16] = {"title", "title_text"};
    static constexpr const char kOverlayGuide[] = "header_guide";
    // The sound rows of table 4 that panel buttons play: close and home buttons the popup-button sound,
    // back buttons the ordinary button sound (the rows set at start-up when set, else these names).
    static constexpr const char kPopupButtonSoundRow[] = "popup_button";
    static constexpr const char kButtonSoundRow[] = "click";
    static String popupButtonSound();
    static String buttonSound();
    // A panel that is not full-screen and whose clip (or its child clip kScrollHolder) holds a text field
    // named kScrollPlaceholder gets a scroll area in the field's place, showing the export
    // `backdropExport` of `backdropFile`.
    static constexpr const char kScrollPlaceholder[] = "scroll_area";
    static constexpr const char kScrollHolder[] = "scroll_holder";
    // A child of the shown content that is hidden (the mark of where the content sits when authored).
    static constexpr const char kScrollContentMark[] = "content_mark";

    Panel() = default;
    // A panel showing an export of a clip file (see ClipWidget).
    Panel(const String& clipFile, const String& exportName) : ScalableWidget(clipFile, exportName) {}
    Panel(const String& clipFile, const String& exportName, const PanelLook& look);
    ~Panel() override;
    // Gives a panel made without a clip its clip and look afterwards (the backdrop and header of a
    // full-screen panel, the scroll area); false, and reported when it had one, when no clip results.
    bool loadClip(const String& clipFile, const String& exportName, const PanelLook& look = PanelLook());

    // ---- the screen's kind among the home's screens ----
    // 0 an ordinary panel; the screens of the home's sections set theirs at construction.
    static constexpr int kPlainKind = 0;
    static constexpr int kShopKind = 1;
    static constexpr int kSettingsKind = 2;
    static constexpr int kSocialKind = 3;
    static constexpr int kCollectionKind = 4;
    static constexpr int kCharacterKind = 5;
    virtual int kindValue() const { return kindValue_; }
    void setKindValue(int kind) { kindValue_ = kind; }
    // A screen of what the player can own: the shop, the collection or a character (kinds 1, 4 and 5).
    bool isKindValue145() const {
        const int kind = kindValue();
        return kind == kShopKind || kind == kCollectionKind || kind == kCharacterKind;
    }

    // ---- the questions the popup manager and the screens ask ----
    // The popup kind of the class (-1: not a popup).
    virtual int getPopupKind() const { return -1; }
    virtual bool reservedFlag() const { return false; }
    bool isClosing() const { return state_ == kClosing; }
    bool isClosed() const { return state_ == kClosed; }
    bool isOpenOrIdle() const { return state_ == kCreated || state_ == kOpen; }
    // Pops when it opens (not when full-screen or turned off).
    virtual bool animatesOpen() const { return animatesOpen_ && !look_.fullScreen; }
    // Plays a closing animation before it is closed (off by default: close closes at once).
    virtual bool animatesClose() const { return animatesClose_; }
    virtual void reservedHook() {}
    virtual bool canGoBack() const { return true; }
    // Whether the panel shows without a frame around its content: a plain panel has none.
    virtual bool isUnframed() const { return true; }
    // The header's back and home buttons: back does nothing here, home (the panel's second dialog
    // operation, also run by a paged popup's third button) closes every open popup.
    virtual void onBackButton(Button&) {}
    virtual void onHomeButton(Button&);
    // The may-close test: whether a close the player asks for (the close and back buttons, a close-only
    // button, a tap on the shade) may close the panel now; the program's own closes do not ask. Always here.
    virtual bool canClose() const { return true; }
    // A tap on the shade outside the top popup closes it (not when full-screen); otherwise onOutsideTap.
    virtual bool closesOnOutsideTap() const { return !look_.fullScreen; }
    // While any open popup is modal the shade blocks the touches to what lies below.
    virtual bool isModal() const { return true; }
    virtual void closeFromOutside() { close(); }
    // The home screen's questions to the top popup.
    virtual bool liftsHomeBar() const { return keepsHomeBarVisible() || look_.fullScreen; }
    virtual bool blocksHomeInput() const { return liftsHomeBar(); }
    // Panels of the player's belongings (isKindValue145) keep the home bar with its resource counters up.
    virtual bool keepsHomeBarVisible() const { return isKindValue145(); }
    // Home elements of kinds 3 to 6 stay hidden under the panel; the others show.
    virtual bool allowsHomeElement(int kind) const { return kind < 3 || kind > 6; }
    virtual bool keepsHomeExtraActive() const { return false; }
    virtual bool keepsHomeExtraVisible() const { return false; }
    virtual bool allowsHomeNavigation() const { return liftsHomeBar() ? keepsHomeBarInPlace() : true; }
    virtual DisplayObject* reservedPointer() const { return nullptr; }
    virtual bool keepsHomeElementsVisible() const { return true; }
    virtual bool keepsHomeBarInPlace() const { return false; }
    // Redraws from the model (after presses and model changes).
    virtual void refresh() {}
    virtual void closeViaCloseButton() {}
    virtual void onOutsideTap() {}
    // Another popup opened above / this one is the top again.
    virtual void onCovered() {}
    virtual void onUncovered() {}
    virtual bool acceptsItemKind(int) const { return false; }
    virtual bool keepsHintArrow() const { return false; }
    // Shows the header bar with its back and home buttons (a full-screen panel), or makes the close and
    // back buttons from the panel clip's own instances.
    virtual void showHeader();
    // For a panel whose own clip carries the header's home instance: that instance becomes the home button
    // (with the popup button sound). False when the clip has none or the button was made already.
    bool setupCloseButtonFromClip();
    // Moves the header bar to y, and the backdrop under the panel with it (to half the usable height
    // plus y).
    void setContentY(float y);

    // Per frame; derived panels call the base first. The base runs the open and close animation.
    void update(float dt) override;
    // The pop while opening and the closing time (the base update; a derived update that replaces the
    // base's calls it itself).
    void updateOpenCloseAnimation(float dt);
    // Closes: no more touches, the close sound, then closed at once or the closing animation (a second
    // call while it runs changes nothing; on a closed panel it runs again). Closed at once, a panel closed
    // already starts its closed time anew and has the popups below sorted out again.
    virtual void close();
    void requestDestroy() { destroyRequested_ = true; }
    bool isDestroyRequested() const { return destroyRequested_; }
    // Runs update with the updating mark; true when the owner should now delete the panel.
    bool runUpdate(float dt);
    bool isUpdating() const { return updating_; }
    bool isFinished() const { return destroyRequested_ || state_ == kClosed; }

    int getAnimationState() const { return state_; }
    // Nothing when equal to the current state; 2 sets the scale to 1; 4 tells the popup manager.
    void setAnimationState(int state);
    float getAnimationTime() const { return timer_; }
    // A negative time is held at 0 before the next frame time is added.
    void setAnimationTime(float seconds) { timer_ = seconds; }
    float getOpenScale() const { return scale_; }
    void setAnimatesOpen(bool animates) { animatesOpen_ = animates; }
    void setAnimatesClose(bool animates) { animatesClose_ = animates; }
    void setFullScreen(bool fullScreen) { look_.fullScreen = fullScreen; }
    bool isFullScreen() const { return look_.fullScreen; }
    const PanelLook& look() const { return look_; }
    bool usesDefaultHeader() const { return defaultHeader_; }
    void setSize(float width, float height) { width_ = width; height_ = height; }
    float getWidth() const override { return width_; }
    float getHeight() const override { return height_; }
    // The sound data row played when the panel closes (null: none; not owned), through the sound hook the
    // application installs (its sound manager: volume 1, no delay, pitch 1, no variants).
    void setCloseSound(const GameData* row) { closeSound_ = row; }
    const GameData* closeSound() const { return closeSound_; }
    static void setSoundHook(std::function<void(const GameData* row)> hook);

    Button* closeButton() const { return closeButton_; }
    Button* backButton() const { return backButton_; }
    // The third button (after close and back) of the panels whose clip has one; null for the others.
    Button* thirdButton() const { return thirdButton_; }
    Button* homeButton() const { return homeButton_; }
    MovieClip* header() const { return header_.get(); }
    // The header bar of a full-screen panel (made by the construction): hidden until showHeader, its
    // bottom kept (headerBottom). A second call writes a debug line and keeps the first bar.
    MovieClip* createFrameOverlay();
    MovieClip* backdrop() const { return backdrop_.get(); }
    float headerBottom() const { return static_cast<float>(headerBottom_); }
    // Whether this panel had its backdrop file loaded (it was named and not yet held).
    bool backdropFileLoaded() const { return backdropFileLoaded_; }
    // The scroll area (null when the panel has none). Construction builds it when the placeholder has a
    // size; a panel whose fields get their boxes afterwards calls buildScrollArea once they have them.
    // The content is centred along an axis where it fits and starts at the view's edge where it is
    // larger (so that all of it can be scrolled to).
    ScrollView* scrollArea() const { return scrollArea_.get(); }
    MovieClip* scrollContent() const { return scrollContent_.get(); }
    ScrollView* buildScrollArea();
    // The scroll area scrolls down its content after all (the view's own rectangle back, the content's
    // top-left corner at the view's where it is larger, centred where it fits); for panels whose page is
    // longer than the area.
    void letScrollAreaScroll();

    // Widgets the panel shows, found by name (registering a name again replaces the entry; null removes
    // it). The panel does not own them.
    void registerWidget(const String& name, ClipWidget* widget);
    ClipWidget* findRegisteredWidget(const String& name) const;

    // The dimming backing the popup manager gives a popup shown with one (child 0, owned).
    void setBacking(std::unique_ptr<DisplayObject> backing);
    DisplayObject* backing() const { return backing_.get(); }

    // The panel's title: the text field named kTitleField in the header of a full-screen panel, else in
    // the panel's clip; else the one named kSecondTitleField, in the same order; the text as given / the
    // localised text of a key. False when none exists.
    static constexpr const char kTitleField[] = "title";
    static constexpr const char kSecondTitleField[] = "title_text";
    bool setTitleText(const String& text);
    bool setTitle(const String& key);

    // A game button in place of the named child of `clip` (taking its transform, the child becomes what
    // the button shows), registered with the panel. Null, reported, when the clip has no such child; the
    // caller stops there.
    GameButton* adoptGameButton(MovieClip& clip, const char* childName);
    const std::vector<GameButton*>& adoptedButtons() const { return adopted_; }
    // Drops the button from the adopted ones (a button deleted before the panel).
    void forgetAdoptedButton(const Button* button);

    // A touch on a panel never reaches what lies under it.
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;

protected:
    // Runs at the end of loadClip (whether or not a clip resulted): a panel made without a clip sets up
    // what it shows on the clip here.
    virtual void onClipLoaded() {}
    // The first of the names that `clip` has an instance of (null when none).
    static const char* findFirstName(const MovieClip* clip, const char* const* names, int count);
    Button* closeButton_ = nullptr;
    Button* backButton_ = nullptr;
    Button* thirdButton_ = nullptr;
    Button* homeButton_ = nullptr;

private:
    void buildBackdrop();
    void setUpLook();
    // What reaching the closed state does: the home bar goes back to the home screen when the panel had
    // lifted it, and the popup manager sorts out which popups are drawn (this one no longer counts).
    void runClosedHooks();
    // Back to the values a new panel starts with (the member initialisers): created state, no timer, scale
    // 1, every flag clear and the look's texts emptied. The destructor ends with it.
    void resetMembers();

    PanelLook look_;
    std::unique_ptr<MovieClip> header_;
    std::unique_ptr<MovieClip> backdrop_;
    std::unique_ptr<DisplayObject> backing_;
    std::unique_ptr<ScrollView> scrollArea_;
    QuadRect scrollAreaView_{0, 0, 0, 0};
    std::unique_ptr<MovieClip> scrollContent_;
    std::vector<std::pair<String, ClipWidget*>> widgets_;
    const GameData* closeSound_ = nullptr;
    int state_ = kCreated;
    int kindValue_ = kPlainKind;
    float timer_ = 0.0f;
    float scale_ = 1.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float spareFactor_ = 1.0f; // kept at 1; no operation reads it
    int headerBottom_ = 0;
    bool animatesOpen_ = true;
    bool animatesClose_ = false;
    bool defaultHeader_ = false;
    bool backdropFileLoaded_ = false;
    bool updating_ = false;
    bool destroyRequested_ = false;
    std::vector<GameButton*> adopted_; // owned by the clips they sit in
};

// Moves the object left / right by half of what the usable screen has beyond the 1024-unit design width
// (on a narrower screen the other way), y unchanged; null is ignored.
void shiftLeftForWideScreen(DisplayObject* object);
void shiftRightForWideScreen(DisplayObject* object);

// Process-wide clip files made in code, found by name where panels look for the files of their parts
// (before the loaded ones). Registering a name again replaces the file; null removes it.
void registerBuiltInClipFile(const String& name, std::shared_ptr<ClipFile> file);
// Whether a clip file of that name was built in (registerBuiltInClipFile).
bool hasBuiltInClipFile(const String& name);
// The export of the named built-in or loaded clip file; null (reported) when neither has it.
std::unique_ptr<MovieClip> instantiatePanelPart(const String& file, const String& exportName);
// As instantiatePanelPart, but a clip the file keeps for reuse comes first (ClipFile::acquireExport: reset,
// from frame 0); a new one otherwise.
std::unique_ptr<MovieClip> acquirePanelPart(const String& file, const String& exportName);
// A part clip goes back to the file that made it, out of its parent: a built-in file keeps it for reuse, a
// loaded one too (releaseClipToFile); a clip of a file that is neither is deleted, unreported.
void releasePanelPart(std::unique_ptr<MovieClip> clip);

// Info panels: a registered widget whose clip has a caption child (kInfoCaption, its field
// kInfoCaptionText) and an info child (kInfoBox, its field kInfoText; labels kInfoEmptyLabel and
// kInfoFilledLabel).
namespace info_panel {
inline constexpr const char kInfoCaption[] = "caption";
inline constexpr const char kInfoCaptionText[] = "caption_text";
inline constexpr const char kInfoBox[] = "info_box";
inline constexpr const char kInfoText[] = "info_text";
inline constexpr const char kInfoEmptyLabel[] = "empty";
inline constexpr const char kInfoFilledLabel[] = "filled";
inline constexpr const char kHiddenParts[2][16] = {"arrow", "badge"};
} // namespace info_panel

// The widget registered in `container` under `name` (null, and nothing else, when there is none): its
// info text cleared, its caption the localised text of `captionKey`, the arrow and badge hidden.
ClipWidget* setupInfoPanel(const Panel& container, const String& name, const String& captionKey);
// The info child goes to its empty or filled label and its field shows the localised text (nothing when
// the widget's clip has no info child).
void setInfoPanelText(ClipWidget& widget, const String& text);

// Owns free-standing panels and updates them; a finished panel (closed, or destroyed during its update)
// is taken off the display tree and deleted after its update.
class PanelList {
public:
    Panel* add(std::unique_ptr<Panel> panel);
    void update(float dt);
    int size() const { return static_cast<int>(panels_.size()); }
    Panel* at(int index) const { return panels_[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<Panel>> panels_;
};

} // namespace ql
