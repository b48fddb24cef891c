/*
 * Fills a panel clip with the texts and clips of one table-15 entry, using a face built in memory
 * when the caller brings no clip. showDetails writes the five texts, loads the entry's clip file
 * if needed and places both the entry slot and the mode slot. showClip only chooses a file and
 * export pair and passes it to showPair, which replaces the clip in the entry slot and its
 * caption. Both paths end in placeSlot, so whichever ran last decides what the entry placeholder
 * shows.
 */
#include "datatools/EntryDetailsPanel.h"

#include <string>
#include <vector>

#include "core/LocalizedText.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/Panel.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Fit mode 3 (stretched to the placeholder's box), alignment 1.
constexpr int kEntryPanelFitMode = 3;
constexpr int kEntryPanelAlign = 1;

// Assembles the face as clip-file bytes and reads them back through ClipFile, so it is used like a
// loaded file. Names must match the constants of EntryDetailsPanel, since texts and slots are
// found by name.
std::shared_ptr<ClipFile> makeEntryDetailsFace() {
    using P = EntryDetailsPanel;
    ClipFileWriter w;
    w.addShape(1, {{-120, -90, 120, 90, 40, 46, 64, 255}});
    w.addShape(2, {{-40, -30, 40, 30, 200, 200, 200, 255}}); // a placeholder
    w.addTextField(3, String(), {-110, -86, 110, -66});
    w.addTextField(4, String(), {-110, -62, 110, -44});
    w.addTextField(5, String(), {-110, 50, 110, 68});
    w.addTextField(6, String(), {-110, 36, -10, 48});
    w.addTextField(7, String(), {10, 36, 110, 48});
    Matrix2x3 at;
    const uint16_t identity = w.addMatrix(at);
    // Shape 2 spans -40 to 40 and is used for both placeholders; shifted by -60 it covers x -100
    // to -20, shifted by 60 it covers 20 to 100, so the two do not overlap. The text fields
    // already have their final boxes and use the identity matrix.
    at.tx = -60;
    const uint16_t left = w.addMatrix(at);
    at.tx = 60;
    const uint16_t right = w.addMatrix(at);
    std::vector<ClipFileFrame> frames(1);
    // The first number is a position in the child list below, not a shape id: 1 and 2 are the
    // entry and mode placeholders, which share shape 2.
    frames[0].placements = {{0, identity, 0xFFFF}, {1, left, 0xFFFF},     {2, right, 0xFFFF},
                            {3, identity, 0xFFFF}, {4, identity, 0xFFFF}, {5, identity, 0xFFFF},
                            {6, identity, 0xFFFF}, {7, identity, 0xFFFF}};
    w.addTimelineFrames(10,
                        {{1, "back"},
                         {2, P::kEntryPlaceholder},
                         {2, P::kModePlaceholder},
                         {3, P::kTitleField},
                         {4, P::kModeField},
                         {5, P::kEntryField},
                         {6, P::kClipCaptionField},
                         {7, P::kModeCaptionField}},
                        frames);
    w.addExport(P::kExport, 10);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(P::kClipFile)));
}

// A missing clip or field is passed over, so a caller's clip may leave out any of the text fields.
void entryPanelText(MovieClip* clip, const char* field, const String& text) {
    if (TextField* found = clip != nullptr ? clip->findTextField(field) : nullptr) {
        found->setText(text);
    }
}

} // namespace

void registerEntryDetailsFace() {
    // The static builds the face on the first call only; later calls register the same file again.
    static const std::shared_ptr<ClipFile> file = makeEntryDetailsFace();
    registerBuiltInClipFile(String(EntryDetailsPanel::kClipFile), file);
}

EntryDetailsPanel::EntryDetailsPanel(std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        // The face has to be registered before the next line asks for it by file name.
        registerEntryDetailsFace();
        clip = instantiatePanelPart(String(kClipFile), String(kExport));
    }
    widget_.setClip(std::move(clip));
}

EntryDetailsPanel::~EntryDetailsPanel() {
    // The slots stand in the panel's clip but are owned by the panel, so they are taken out of the
    // clip before the members are destroyed.
    for (DataClipSlot* slot : {entrySlot_.get(), modeSlot_.get()}) {
        if (slot != nullptr) {
            slot->removeFromParent();
        }
    }
}

void EntryDetailsPanel::placeSlot(std::unique_ptr<DataClipSlot>& slot, const String& file, const String& exportName,
                                  const char* placeholder) {
    // The old slot leaves its parent before the assignment below destroys it.
    if (slot != nullptr) {
        slot->removeFromParent();
    }
    slot = std::make_unique<DataClipSlot>(file, exportName);
    MovieClip* clip = getClip();
    slot->placeAtPlaceholder(clip, String(placeholder), kEntryPanelFitMode, kEntryPanelAlign);
    if (clip != nullptr) {
        clip->setChildVisible(placeholder, false);
    }
}

void EntryDetailsPanel::showDetails(const Table15Data* entry) {
    if (entry == nullptr) {
        return;
    }
    // Only the pointer is kept, so the row must outlive its use through getEntry.
    entry_ = entry;
    MovieClip* clip = getClip();
    const int32_t mode = entry->getReferencedTable48Int();
    entryPanelText(clip, kTitleField, *getLocalizedText(kTitleKey));
    // Mode 3, for example, looks up TID_GAME_MODE_3.
    entryPanelText(clip, kModeField, String(*getLocalizedText(String::format(kModeNameKey, mode).c_str())));
    entryPanelText(clip, kEntryField, String(*localize(entry->getTextKey())));
    entryPanelText(clip, kClipCaptionField, *getLocalizedText(kClipCaptionKey));
    entryPanelText(clip, kModeCaptionField, *getLocalizedText(kModeCaptionKey));

    // The entry's clip: its file is loaded at once when no batch brought it, and remembered.
    const String& file = entry->getClipFile();
    // The remembered file is the one this panel loaded itself. Moving to an entry with another
    // file forgets it, and if that other file is already registered, nothing is remembered.
    if (!rememberedFile_.isEmpty() && rememberedFile_ != file) {
        rememberedFile_ = String();
        rememberedLoaded_ = false;
    }
    const std::string path(file.view());
    if (!path.empty() && !ResourceRegistry::instance().hasFile(path)) {
        // The name is remembered even when the load fails; rememberedLoaded_ tells the two cases
        // apart. While the file stays unregistered, showing the entry again tries the load again.
        rememberedLoaded_ = loadResourceFileNow(path);
        rememberedFile_ = file;
    }
    placeSlot(entrySlot_, file, entry->getClipExport(), kEntryPlaceholder);

    // The game mode's clip: the entry's table-48 row.
    const Table48Data* modeRow = entry->ref2.get();
    // Without a table-48 row the slot is still replaced, with empty names, so the previous entry's
    // mode clip does not stay.
    placeSlot(modeSlot_, modeRow != nullptr ? modeRow->getClipFile() : String(),
              modeRow != nullptr ? modeRow->getClipExport() : String(), kModePlaceholder);

    // Runs once texts and slots are in place but before the text refresh, and is tested first
    // because calling an empty std::function throws.
    if (onShown_) {
        onShown_();
    }
    if (clip != nullptr) {
        refreshTextFieldsRecursive(clip, false, false, false);
    }
}

// The entry takes precedence over the map row, which is used only when there is no entry and the
// alternate mode is off.
void EntryDetailsPanel::showClip(const Table15Data* entry, const Table47Data* map, const String& text) {
    if (entry == nullptr && map == nullptr) {
        return;
    }
    if (entry != nullptr) {
        if (alternate_) {
            // Only a second pair of the entry's table-48 row is shown in the alternate mode.
            const Table48Data* row = entry->getRef2().get();
            // Without a second pair the panel keeps what it showed, including the shown names;
            // there is no fallback to the first pair or the map row.
            if (row != nullptr && row->hasClip2()) {
                showPair(row->getClipFile2(), row->getClipExport2(), text, kAlternateSlot);
            }
            return;
        }
        showPair(entry->getClipFile(), entry->getClipExport(), text, kEntrySlot);
        return;
    }
    if (!alternate_) {
        showPair(map->getText2(), map->getText3(), text, kEntrySlot);
    }
}

// slotName is only recorded for getShownSlot: even kAlternateSlot's pair goes to the entry
// placeholder. The mode slot, entry_ and the remembered file stay as they were.
void EntryDetailsPanel::showPair(const String& clipFile, const String& clipExport, const String& text,
                                 const char* slotName) {
    shownFile_ = clipFile;
    shownExport_ = clipExport;
    shownSlot_ = String(slotName);
    placeSlot(entrySlot_, clipFile, clipExport, kEntryPlaceholder);
    entryPanelText(getClip(), kClipCaptionField, text);
}

} // namespace ql
