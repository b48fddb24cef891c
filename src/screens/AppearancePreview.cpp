/*
 * Builds a small card clip in code and fills it with the clips of an appearance's parts. The
 * constructor registers the clip file, takes an instance and moves its placeholders;
 * showAppearancePreview then empties the part, picks a record and hands each row's clip to
 * addItem. The part owns those clips while the card only displays them, so they are taken off the
 * card before they are freed.
 */
#include "screens/AppearancePreview.h"

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {

namespace {

using namespace appearance_preview;

// The preview's clip: a card with the two part placeholders side by side and the colour placeholder
// below them.
std::shared_ptr<ClipFile> makeAppearancePreviewFile() {
    ClipFileWriter w;
    w.addShape(1, {{-120, -90, 120, 90, 60, 70, 90, 255}});
    w.addShape(2, {{-40, -40, 40, 40, 90, 100, 130, 255}});
    w.addShape(3, {{-60, -12, 60, 12, 110, 90, 130, 255}});
    w.addTimeline(10, {{2, "box"}});
    w.addTimeline(11, {{3, "box"}});
    w.addTimeline(20, {{1, "bg"}, {10, kPartSlots[0]}, {10, kPartSlots[1]}, {11, kColourSlot}});
    w.addExport(kExport, 20);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile)));
}

} // namespace

AppearancePreviewPart::AppearancePreviewPart() {
    // Built once and shared by later instances. Registration comes before instantiatePanelPart,
    // which asks for the file by the same name.
    static const std::shared_ptr<ClipFile> file = makeAppearancePreviewFile();
    registerBuiltInClipFile(String(kClipFile), file);
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(kClipFile), String(kExport));
    if (clip != nullptr) {
        // The writer was given no positions for the placeholders, so they are set here and addItem
        // reads them back.
        const float xs[2] = {-60.0f, 60.0f};
        for (int i = 0; i < 2; ++i) {
            if (DisplayObject* slot = clip->getChildByName(kPartSlots[i])) {
                slot->setPosition(xs[i], -20.0f);
            }
        }
        if (DisplayObject* slot = clip->getChildByName(kColourSlot)) {
            slot->setPosition(0.0f, 60.0f);
        }
    }
    setOwnedClip(std::move(clip));
}

AppearancePreviewPart::~AppearancePreviewPart() { clearItems(); }

const String& AppearancePreviewPart::listName() const {
    static const String name(kExport);
    return name;
}

void AppearancePreviewPart::clearItems() {
    // Detach first, free second: an item freed while still on the card would leave the card a
    // dangling pointer.
    for (auto& item : items_) {
        if (Sprite* parent = item->getParent()) {
            parent->removeChild(item.get());
        }
    }
    items_.clear();
    setOwnedObject(nullptr);
}

void AppearancePreviewPart::addItem(std::unique_ptr<RowClipSprite> item, const char* placeholder) {
    MovieClip* clip = ownedClip();
    DisplayObject* at = clip != nullptr ? clip->getChildByName(placeholder) : nullptr;
    // Without a clip or placeholder the item is dropped, and its unique_ptr frees it.
    if (item == nullptr || at == nullptr) {
        return;
    }
    item->setPosition(at->getX(), at->getY());
    clip->addChildAt(item.get(), clip->getChildIndex(at) + 1); // over the placeholder
    items_.push_back(std::move(item));
}

void showAppearancePreview(AppearancePreviewPart& part, const HomeContext* context) {
    part.clearItems();
    if (part.ownedClip() == nullptr) {
        return;
    }
    // Mode 1 without a context falls back to the selected record. Row 0 is not used here: rows 1
    // and 2 are the parts, 3 the kept one, 4 the colouring.
    const FlagRowRecord record =
        part.mode == kCurrentMode && context != nullptr ? context->flagRows.resolveFor(part.entry) : part.selected;
    for (int i = 0; i < 2; ++i) {
        if (const GameData* row = record.rows[static_cast<size_t>(1 + i)]) {
            part.addItem(std::make_unique<RowClipSprite>(String(kPartSlots[i]), row), kPartSlots[i]);
        }
    }
    if (const GameData* third = record.rows[3]) {
        part.setOwnedObject(std::make_unique<RowClipSprite>(String("third_part"), third));
        part.thirdPart()->setVisible(false); // kept, not shown in the preview
    }
    if (const GameData* colouring = record.rows[4]) {
        part.addItem(std::make_unique<RowClipSprite>(String(kColourSlot), colouring), kColourSlot);
    }
}

} // namespace ql
