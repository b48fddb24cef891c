#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"

// Panels: widgets (see ClipWidget.h) that open with a small pop, close with a short animation and are updated every
// frame by their owner (the popup manager for popups, a PanelList for the others).
//
// States: 0 created, 1 opening (the pop), 2 open, 3 closing, 4 closed. A panel never deletes itself: a
// panel that wants to go away while it runs its own update (a close button handled there, a reply that
// ends it) calls requestDestroy, and its owner deletes it once the update has returned.

namespace ql {

class Panel : public ScalableWidget {
public:
    static constexpr int kCreated = 0;
    static constexpr int kOpening = 1;
    static constexpr int kOpen = 2;
    static constexpr int kClosing = 3;
    static constexpr int kClosed = 4;
    static constexpr float kOpenSeconds = 0.24f;
    static constexpr float kCloseSeconds = 0.22f;

    Panel() = default;
    // A panel showing an export of a clip file (see ClipWidget).
    Panel(const String& clipFile, const String& exportName) : ScalableWidget(clipFile, exportName) {}
    ~Panel() override;

    // Per frame; derived panels call the base first.
    void update(float dt) override;
    // Starts the closing animation (nothing when already closing or closed).
    virtual void close();
    void requestDestroy() { destroyRequested_ = true; }
    bool isDestroyRequested() const { return destroyRequested_; }
    // Runs update with the updating mark; true when the owner should now delete the panel.
    bool runUpdate(float dt);
    bool isUpdating() const { return updating_; }
    bool isFinished() const { return destroyRequested_ || state_ == kClosed; }

    int getAnimationState() const { return state_; }
    void setAnimationState(int state);
    float getOpenScale() const { return scale_; }
    void setAnimatesOpen(bool animates) { animatesOpen_ = animates; }
    void setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
    bool isFullScreen() const { return fullScreen_; }
    void setSize(float width, float height) { width_ = width; height_ = height; }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }

    // The panel's title: the text field named kTitleField in its clip, else the one named
    // kSecondTitleField; the text as given / the localised text of a key. False when neither exists.
    static constexpr const char kTitleField[] = "title";
    static constexpr const char kSecondTitleField[] = "title_text";
    bool setTitleText(const String& text);
    bool setTitle(const String& key);

    // A game button in place of the named child of `clip` (taking its transform, the child becomes what
    // the button shows), registered with the panel. Null, reported, when the clip has no such child; the
    // caller stops there.
    GameButton* adoptGameButton(MovieClip& clip, const char* childName);
    const std::vector<GameButton*>& adoptedButtons() const { return adopted_; }

    // A touch on a panel never reaches what lies under it.
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;

private:
    int state_ = kCreated;
    float timer_ = 0.0f;
    float scale_ = 1.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    bool animatesOpen_ = true;
    bool fullScreen_ = false;
    bool updating_ = false;
    bool destroyRequested_ = false;
    std::vector<GameButton*> adopted_; // owned by the clips they sit in
};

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
