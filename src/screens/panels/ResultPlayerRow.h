#pragma once

#include <cstdint>

#include "core/String.h"
#include "screens/panels/ResultFields.h"

// One player of the battle result popup: its clip in the first banner and, in the second banner, its info
// clip with the name, the shown info box and the details button that, in the popup's details mode, opens
// the confirmation about that player (another player's row only). The popup keeps its rows and updates
// them every frame. Main thread only.

namespace ql {

class Button;
class CompositePanel;
class DisplayObject;
class MovieClip;

class ResultPlayerRow {
public:
    // The row's clips are "<prefix>" formatted with the slot in each banner; their children by name.
    static constexpr const char* kNameText = "name_text";
    static constexpr const char* kModelHolder = "model_holder";
    static constexpr const char* kLevelBox = "level_box";
    static constexpr const char* kDetailsButton = "row_details_btn";
    // The details button's labels: not yet confirmed, confirmed.
    static constexpr const char* kDetailsLabel = "details";
    static constexpr const char* kDetailsSeenLabel = "details_seen";

    ResultPlayerRow(CompositePanel& panel, MovieClip* firstBanner, MovieClip* secondBanner, int32_t slot,
                    const ResultPlayer& entry, bool losing, const String& namePrefix);
    virtual ~ResultPlayerRow();
    ResultPlayerRow(const ResultPlayerRow&) = delete;
    ResultPlayerRow& operator=(const ResultPlayerRow&) = delete;

    virtual void update(float dt);
    // On: another player's details button shows at its label and takes touches, the info box hides;
    // off: the button hides and takes none, the info box shows.
    void applyDetailsMode(bool on);

    const ResultPlayer& entry() const { return entry_; }
    MovieClip* mainClip() const { return mainClip_; }
    MovieClip* infoClip() const { return infoClip_; }
    Button* detailsButton() const { return detailsButton_; }
    DisplayObject* shownBox() const { return shownBox_; }
    bool losing() const { return losing_; }
    // The player's details were confirmed (the button keeps its second label).
    bool detailsSeen() const { return detailsSeen_; }
    void markDetailsSeen() { detailsSeen_ = true; }

private:
    CompositePanel* panel_; // the owner
    ResultPlayer entry_;
    MovieClip* mainClip_ = nullptr; // in the banners
    MovieClip* infoClip_ = nullptr;
    DisplayObject* shownBox_ = nullptr;
    Button* detailsButton_ = nullptr; // made by the popup from its parts
    bool losing_ = false;
    bool detailsSeen_ = false;
};

} // namespace ql
