#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Popup.h"

// The row presentation (kind 117, shared with the text notice popup: made by name): one data row shown with
// a second, related row and a value. With both rows its look is built: the presentation clip (the row's
// name, the second row's name and the value; the row's picture in its picture place), the clip's sound cues
// and the second row's picture slot. Every button press closes it, and it closes itself at its first frame
// when it has no second row's slot (a presentation without both rows). It hides the home's menu and group
// area. Main thread only.

namespace ql {

class ClipSlot;
class ClipSoundCues;
class GameData;
class MovieClip;

namespace row_presentation {
inline constexpr const char kClipFile[] = "builtin/row_presentation.qc";
inline constexpr const char kExport[] = "row_presentation";
inline constexpr const char kTitle[] = "title";
inline constexpr const char kSecondTitle[] = "second_title";
inline constexpr const char kValue[] = "value";
inline constexpr const char kPicturePlace[] = "picture_place";
inline constexpr const char kSecondPicturePlace[] = "second_picture_place";
inline constexpr const char kValueFormat[] = "%d";
} // namespace row_presentation

class RowPresentationPopup final : public Popup {
public:
    QL_POPUP_CLASS(RowPresentationPopup, Popup, "row_presentation")
    static constexpr int kKind = 117;

    // Null rows leave the look unbuilt (the popup then closes itself).
    RowPresentationPopup(const GameData* row, const GameData* second, int32_t value);
    ~RowPresentationPopup() override;

    // The open/close animation, then the clip's sound cues; without the second row's slot the popup
    // closes.
    void update(float dt) override;
    // Every press closes.
    void onButtonPressed(Button& button) override;
    bool homeShowsMenu() const override { return false; }
    bool homeShowsGroupArea() const override { return false; }

    const GameData* row() const { return row_; }
    const GameData* secondRow() const { return second_; }
    int32_t value() const { return value_; }
    MovieClip* presentation() const { return clip_.get(); }
    const std::vector<std::unique_ptr<ClipSlot>>& slots() const { return slots_; }
    ClipSoundCues* soundCues() const { return cues_.get(); }
    ClipSlot* secondSlot() const { return secondSlot_.get(); }

private:
    void buildLook();

    const GameData* row_ = nullptr;
    const GameData* second_ = nullptr;
    int32_t value_ = 0;
    std::vector<std::unique_ptr<ClipSlot>> slots_; // the row's picture
    std::unique_ptr<MovieClip> clip_;
    std::unique_ptr<ClipSoundCues> cues_;
    std::unique_ptr<ClipSlot> secondSlot_;
};

} // namespace ql
