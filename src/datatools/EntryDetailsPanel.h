#pragma once

#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"

// The panel that shows one table-15 entry: five texts (a title, the game mode's name, the entry's own
// text and two captions), the entry's clip (its fallback chain: own clip, table-48 row's, table-47 row's)
// and the clip of its game mode, each at a named placeholder of the panel's clip, whose placeholder
// shape is hidden once the slot stands there. Without a clip of its own the panel makes the built-in face
// (entryDetailsFace), which holds every field and placeholder.
//
// Main thread only, like the display tree.

namespace ql {

class GameData;
class Table15Data;
class Table47Data;

class EntryDetailsPanel {
public:
    // The names of the panel clip's parts.
    static constexpr const char kClipFile[] = "entry_details_panel";
    static constexpr const char kExport[] = "entry_details";
    static constexpr const char kTitleField[] = "title_text";
    static constexpr const char kModeField[] = "mode_text";
    static constexpr const char kEntryField[] = "entry_text";
    static constexpr const char kClipCaptionField[] = "clip_caption";
    static constexpr const char kModeCaptionField[] = "mode_caption";
    static constexpr const char kEntryPlaceholder[] = "entry_clip";
    static constexpr const char kModePlaceholder[] = "mode_clip";
    // The localization keys; the mode's name is kModeNameKey formatted with the mode's number.
    static constexpr const char kTitleKey[] = "TID_ENTRY_DETAILS_TITLE";
    static constexpr const char kModeNameKey[] = "TID_GAME_MODE_%d";
    static constexpr const char kClipCaptionKey[] = "TID_ENTRY_DETAILS_CLIP";
    static constexpr const char kModeCaptionKey[] = "TID_ENTRY_DETAILS_MODE";
    // The slot names of showClip: the alternate pair, the chain's pair.
    static constexpr const char kAlternateSlot[] = "alternate_clip";
    static constexpr const char kEntrySlot[] = "entry_clip";

    // The panel's clip (null: the built-in face).
    explicit EntryDetailsPanel(std::unique_ptr<MovieClip> clip = nullptr);
    ~EntryDetailsPanel();
    EntryDetailsPanel(const EntryDetailsPanel&) = delete;
    EntryDetailsPanel& operator=(const EntryDetailsPanel&) = delete;

    MovieClip* getClip() const { return widget_.getClip(); }
    const Table15Data* getEntry() const { return entry_; }
    DataClipSlot* getEntrySlot() const { return entrySlot_.get(); }
    DataClipSlot* getModeSlot() const { return modeSlot_.get(); }
    const String& getRememberedFile() const { return rememberedFile_; }
    bool rememberedFileLoaded() const { return rememberedLoaded_; }

    // The alternate mode shows a table-48 row's second clip pair (ClipFile2 / ClipExport2).
    void setAlternateMode(bool alternate) { alternate_ = alternate; }
    bool isAlternateMode() const { return alternate_; }
    // Run at the end of showDetails: the current screen's update with 0.
    void setOnShown(std::function<void()> onShown) { onShown_ = std::move(onShown); }

    // Fills the panel with the entry (null: nothing changes).
    void showDetails(const Table15Data* entry);
    // Shows the clip of the entry or, without one, of the map row (see the .cpp); nothing when both are null.
    void showClip(const Table15Data* entry, const Table47Data* map, const String& text);

    // The panel's show operation: the pair at the entry placeholder, the text as its caption.
    void showPair(const String& clipFile, const String& clipExport, const String& text, const char* slotName);
    // The pair and slot name last shown (empty before any).
    const String& getShownFile() const { return shownFile_; }
    const String& getShownExport() const { return shownExport_; }
    const String& getShownSlot() const { return shownSlot_; }

private:
    void placeSlot(std::unique_ptr<DataClipSlot>& slot, const String& file, const String& exportName,
                   const char* placeholder);

    ClipWidget widget_;
    const Table15Data* entry_ = nullptr;
    std::unique_ptr<DataClipSlot> entrySlot_;
    std::unique_ptr<DataClipSlot> modeSlot_;
    String rememberedFile_;
    bool rememberedLoaded_ = false;
    bool alternate_ = false;
    std::function<void()> onShown_;
    String shownFile_;
    String shownExport_;
    String shownSlot_;
};

// The built-in panel face: every text field and both placeholders (registered as kClipFile).
void registerEntryDetailsFace();

} // namespace ql
