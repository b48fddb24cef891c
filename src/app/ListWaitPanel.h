#pragma once

#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The panel shown while the list-update watch runs (app/ListUpdateState.h): an intro animation followed by
// a looping one, a line of text and a cancel button that can be pressed only after five seconds. A press
// ends the watch; once the watch has ended (pressed, given up or joined) the panel lets the home logic run
// again, refreshes the home screen and closes. With the background option a backdrop covering the whole
// screen lies under it. While it stands the device does not go idle.

namespace ql {

class GameButton;
class HeldName;
class MovieClip;

namespace list_wait {
inline constexpr int kKind = 46;
inline constexpr char kClipFile[] = "builtin/list_wait.qc";
inline constexpr char kExport[] = "list_wait";
inline constexpr char kCancelButton[] = "cancel_btn";
inline constexpr char kTextField[] = "wait_text";
inline constexpr char kIntroClip[] = "intro";
inline constexpr char kLoopClip[] = "loop";
// The backdrop: the export of the waiting backdrop file (resource_names::kWaitingBackdropFile, held
// through the ("backdrop", "waiting") pair), and its child that is scaled to cover the screen.
inline constexpr char kBackdropKey[] = "backdrop";
inline constexpr char kBackdropName[] = "waiting";
inline constexpr char kBackdropExport[] = "waiting_backdrop";
inline constexpr char kBackdropFill[] = "backdrop_fill";
inline constexpr char kCancelLabelKey[] = "TID_BUTTON_CANCEL";
inline constexpr char kWaitTextKey[] = "TID_LIST_WATCH_WAITING";
inline constexpr float kCancelDelaySeconds = 5.0f;
// The authored height the button's place is measured from.
inline constexpr float kDesignHeight = 576.0f;
// Registers the panel's built-in clip file (done by the constructor).
void registerListWaitParts();
} // namespace list_wait

class ListWaitPanel final : public Popup {
public:
    QL_POPUP_CLASS(ListWaitPanel, Popup, "list_wait")
    static constexpr int kKind = list_wait::kKind;

    explicit ListWaitPanel(bool withBackground = false);
    ~ListWaitPanel() override;

    void update(float dt) override;
    void onButtonPressed(Button& button) override;

    GameButton* cancelButton() const { return cancel_; }
    float elapsedSeconds() const { return elapsed_; }
    MovieClip* background() const { return background_.get(); }
    // Whether this panel loaded the backdrop's file (it is unloaded when the panel goes, unless another
    // holder of the set still holds it). A file loaded before the panel is held but not loaded by it.
    bool loadedBackground() const { return loadedBackground_; }
    bool holdsBackground() const { return backgroundHeld_ != nullptr; }
    MovieClip* introClip() const;
    MovieClip* loopClip() const;

private:
    GameButton* cancel_ = nullptr;
    float elapsed_ = 0.0f;
    std::unique_ptr<MovieClip> background_;
    std::unique_ptr<HeldName> backgroundHeld_;
    bool loadedBackground_ = false;
    bool ended_ = false;
};

} // namespace ql
