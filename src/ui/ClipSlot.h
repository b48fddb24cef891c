#pragma once

#include <memory>

#include "core/String.h"
#include "ui/MovieClip.h"

// A sprite that holds one clip made from an export and puts it where a placeholder instance of a parent
// clip stands: next to the placeholder (placeAtPlaceholder, the slot then is a display child of the
// parent) or in its place (replacePlaceholder, the slot becomes the parent's instance, owned by it).
//
// Fit modes: 2 takes the placeholder's scale; 3 stretches the clip to the placeholder's box; 4 fits it
// inside (the smaller ratio); 5 fills it (the larger). Alignment 2 puts the clip's top at half the
// placeholder's height.

namespace ql {

class GameData;

class ClipSlot : public Sprite {
public:
    ClipSlot() = default;
    // A slot for the clip a data row names (its clip file and export), with an optional suffix to every
    // export name it loads.
    explicit ClipSlot(const GameData* row, const String& nameSuffix = String());
    ~ClipSlot() override;

    // Replaces the clip (the old one is deleted); it plays its whole timeline in a loop.
    void setClip(std::unique_ptr<MovieClip> clip);
    MovieClip* getClip() const { return clip_.get(); }
    void clearClip();
    // loadClipInitNamed(file, export + suffix); the slot stays empty when that fails (reported there).
    void loadClip(const String& fileName, const String& exportName);
    void setNameSuffix(const String& suffix) { nameSuffix_ = suffix; }
    // Deletes the clip and keeps the row (not owned); a row naming both its clip file and its export
    // loads that clip, one missing either says so in the debug log and leaves the slot empty.
    void setDataRow(const GameData* row);
    const GameData* getDataRow() const { return dataRow_; }

    void placeAtPlaceholder(MovieClip* parent, const String& placeholderName, int fitMode, int alignMode);
    // `self` is this slot, handed over: the parent owns it afterwards (or it is deleted with the
    // placeholder when it has no clip). Returns the slot, or null when it was not placed.
    static ClipSlot* replacePlaceholder(std::unique_ptr<ClipSlot> self, MovieClip* parent, const String& placeholderName,
                                        int fitMode, int alignMode);

private:
    void fit(const DisplayObject& placeholder, int fitMode, int alignMode, bool undoPlaceholderScale);

    const GameData* dataRow_ = nullptr;
    std::unique_ptr<MovieClip> clip_;
    String nameSuffix_;
};

// A clip slot made for a data row: it shows the clip the row names (its clip file and export); empty when
// either is empty.
class DataClipSlot : public ClipSlot {
public:
    DataClipSlot(const String& clipFile, const String& clipExport);
    // The slot of a row's own clip (empty for a null row).
    static std::unique_ptr<DataClipSlot> forRow(const GameData* row);
};

// The clip of `exportName` from the preferred file when that file is named, loaded and has the export,
// else its `alternativeExport` from the preferred file when it has that, else `exportName` from the
// fallback file (each through loadClipInitNamed; null when that cannot make it).
std::unique_ptr<MovieClip> pickClipExport(const String& preferredFile, const String& fallbackFile,
                                          const String& exportName, const String& alternativeExport);

namespace data_clip {
// Where a card's clip keeps the placeholder of its data clip: the inner child inside the outer one.
inline constexpr const char kOuterChild[] = "data";
inline constexpr const char kPlaceholder[] = "data_placeholder";
inline constexpr int kFitMode = 3;
inline constexpr int kAlignMode = 1;
} // namespace data_clip

// A card's data clip: when the card's clip has the placeholder and `slot` is still empty, a new data clip
// slot (without a row) takes the clip pickClipExport chooses from the four names, stands at the placeholder
// (stretched to its box) playing, and the placeholder is hidden. The slot (null when nothing was made).
DataClipSlot* attachDataClip(MovieClip* cardClip, std::unique_ptr<DataClipSlot>& slot, const String& preferredFile,
                             const String& fallbackFile, const String& exportName, const String& alternativeExport);

} // namespace ql
