#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "home/HomeContext.h"
#include "ui/WidgetScreens.h"

// The appearance preview: a part showing a character's appearance parts in named placeholders of its clip
// (the first two part rows' clips), keeping the third part's object, and the colouring part's clip at a
// third placeholder. In mode 1 it shows the home context's current appearance of its entry, otherwise the
// appearance selected for it.

namespace ql {

namespace appearance_preview {
inline constexpr const char kClipFile[] = "builtin/appearance_preview.qc";
inline constexpr const char kExport[] = "appearance_preview";
inline constexpr const char kPartSlots[2][16] = {"part_slot_1", "part_slot_2"};
inline constexpr const char kColourSlot[] = "colour_slot";
inline constexpr int kCurrentMode = 1;
} // namespace appearance_preview

class AppearancePreviewPart : public NamedListSprite {
public:
    AppearancePreviewPart();
    ~AppearancePreviewPart() override;
    const String& listName() const override;

    int mode = 0;
    const GameData* entry = nullptr; // the character row the appearance is for (null: the default)
    FlagRowRecord selected;          // the appearance chosen for the entry (shown outside mode 1)

    // The part clips in their placeholders: the two parts, then the colouring (empty before a show).
    const std::vector<std::unique_ptr<RowClipSprite>>& items() const { return items_; }
    void clearItems();
    void addItem(std::unique_ptr<RowClipSprite> item, const char* placeholder);
    // The third part's object, kept (null when the appearance has no third part).
    RowClipSprite* thirdPart() const { return static_cast<RowClipSprite*>(ownedObject()); }

private:
    std::vector<std::unique_ptr<RowClipSprite>> items_;
};

// Shows the part's appearance: its items cleared, the appearance of mode 1 (the context's, resolved for
// the entry) or the selected one, the first two part rows at the two part placeholders, the third part
// kept, the fourth (the colouring) at the colour placeholder. A part without a clip shows nothing.
void showAppearancePreview(AppearancePreviewPart& part, const HomeContext* context);

} // namespace ql
