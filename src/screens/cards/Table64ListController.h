#pragma once

#include <array>
#include <memory>

#include "core/String.h"
#include "ui/Button.h"

// The controller of a horizontal list of group levels that its screen builds: it listens to the list's
// strip button, which opens the group's level popup (openTable64Popup), and owns what the screen handed
// it: the list, its three part clips (handed back to their clip files when it goes) and two more objects.
// Main thread only.

namespace ql {

class DisplayObject;
class ListLayout;
class MovieClip;

namespace table64_list {
inline constexpr const char kListenerName[] = "table64_list";
} // namespace table64_list

class Table64ListController final : public IButtonListener {
public:
    static constexpr int kClipCount = 3;
    using Clips = std::array<std::unique_ptr<MovieClip>, kClipCount>;

    // `stripButton` (not owned) gets the controller as its listener. When the controller goes, the button
    // loses it first (the button may sit in what the controller owns), then `first` is deleted, the clips
    // leave their parents for their clip files' pools, `second` is deleted and the list is emptied and
    // deleted.
    Table64ListController(std::unique_ptr<ListLayout> list, GameButton* stripButton, Clips clips,
                          std::unique_ptr<DisplayObject> first, std::unique_ptr<DisplayObject> second);
    ~Table64ListController() override;
    Table64ListController(const Table64ListController&) = delete;
    Table64ListController& operator=(const Table64ListController&) = delete;

    const String& listenerText() const override { return name_; }
    // The strip button opens the level popup; any other button does nothing.
    void onButtonPressed(Button& button) override;

    ListLayout* list() const { return list_.get(); }
    GameButton* stripButton() const { return stripButton_; }
    // The popup openings the strip button asked for (each one shown or refused).
    int popupsOpened() const { return popupsOpened_; }

private:
    String name_{table64_list::kListenerName};
    std::unique_ptr<ListLayout> list_;
    GameButton* stripButton_ = nullptr;
    Clips clips_;
    std::unique_ptr<DisplayObject> first_;
    std::unique_ptr<DisplayObject> second_;
    int popupsOpened_ = 0;
};

} // namespace ql
