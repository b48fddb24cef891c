/*
 * Builds, places and updates the clips that screens are made of. Parts come from a clip file
 * assembled in memory, from data rows or from a registry of clip definitions, and many go into
 * named slots of a holder clip, which then owns them while the caller gets a plain pointer.
 * Controllers and text bindings poll a source on each update and touch their clip or field only
 * when the clamped value changes. The overlay path goes through one shared set of hooks, and its
 * homeAccepts hook has to be set before an overlay can be shown.
 */
#include "ui/ScreenClipOps.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table01Data.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/ClipSlot.h"
#include "ui/OffscreenImage.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScreenWidgetHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using namespace screen_parts;

// Shapes and text fields get their ids first and the timelines refer to those ids; timelines 15
// and 16 in turn reuse timeline 14 as their empty slot. attachBadgeClip finds its part by export
// name, so an id matters only to its uses in this function and must change together with them.
std::shared_ptr<ClipFile> makeScreenPartsFile() {
    ClipFileWriter w;
    w.addShape(1, {{-10, -10, 10, 10, 220, 180, 60, 255}});
    w.addShape(2, {{-10, -10, 10, 10, 60, 160, 220, 255}});
    w.addShape(3, {{-10, -10, 10, 10, 200, 70, 70, 255}});
    w.addShape(4, {{-30, -20, 30, 20, 90, 90, 100, 255}});
    w.addShape(5, {{-6, -6, 6, 6, 250, 250, 250, 255}});
    w.addTextField(6, String(), {-40, -10, 40, 10});
    w.addTextField(7, String(), {-40, 10, 40, 30});
    // toggle_clip: frame 0 "on" (gold), frame 1 "off" (blue); both label fields.
    {
        std::vector<ClipFileFrame> frames(2);
        // The first number of each entry is a position in the child list below, not an id: 0, 2
        // and 3 are face_on and the two text fields.
        frames[0] = {{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}}, "on"};
        frames[1] = {{{1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}}, "off"};
        w.addTimelineFrames(10, {{1, "face_on"}, {2, "face_off"}, {6, kToggleOnField}, {7, kToggleOffField}}, frames);
        w.addExport(kToggleExport, 10);
    }
    // mark: three frames of three colours.
    {
        std::vector<ClipFileFrame> frames(3);
        frames[0] = {{{0, 0xFFFF, 0xFFFF}}, "first"};
        frames[1] = {{{1, 0xFFFF, 0xFFFF}}, "second"};
        frames[2] = {{{2, 0xFFFF, 0xFFFF}}, "third"};
        w.addTimelineFrames(11, {{1, "a"}, {2, "b"}, {3, "c"}}, frames);
        w.addExport(kMarkExport, 11);
    }
    w.addTimeline(12, {{1, "face"}});
    w.addExport(kBadgeExports[0], 12);
    w.addTimeline(13, {{3, "face"}});
    w.addExport(kBadgeExports[1], 13);
    // triple_holder: three slots (empty sprites of a placeholder shape) and the two parts.
    w.addTimeline(14, {{5, "dot"}});
    w.addTimeline(15, {{14, kTripleSlots[0]}, {14, kTripleSlots[1]}, {14, kTripleSlots[2]}, {5, kSinglePart},
                       {5, kTriplePart}});
    w.addExport(kTripleExport, 15);
    // part_holder: the data placeholder (60 x 40), a badge slot and the part marker.
    w.addTimeline(16, {{4, kDataPlaceholder}, {14, kBadgeSlot}, {5, kPartMarker}});
    w.addExport(kHolderExport, 16);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile)));
}

std::unique_ptr<MovieClip> loadScreenRowClip(const GameData& row) {
    if (row.getClipFileName().isEmpty() || row.getExportName().isEmpty()) {
        return nullptr;
    }
    return instantiatePanelPart(row.getClipFileName(), row.getExportName());
}

void stopScreenClipClamped(MovieClip& clip, int frame) {
    const int count = clip.getFrameCount();
    // std::clamp needs a low bound no higher than its high one, so a clip without frames is left
    // alone. With 3 frames, 7 becomes 2 and -1 becomes 0.
    if (count <= 0) {
        return;
    }
    clip.gotoAndStop(std::clamp(frame, 0, count - 1));
}

} // namespace

void registerScreenClipParts() {
    static const std::shared_ptr<ClipFile> file = makeScreenPartsFile();
    registerBuiltInClipFile(String(kClipFile), file);
}

ScalableWidget* wrapNamedInstance(MovieClip& clip, const String& name, bool replace) {
    if (replace) {
        return ScalableWidget::createFromChild(clip, name);
    }
    MovieClip* child = clip.findMovieClip(name.c_str());
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String::format("no clip instance %s to wrap", name.c_str()));
        return nullptr;
    }
    // The exchange is made in the child's direct parent, which need not be clip itself.
    auto* owner = static_cast<MovieClip*>(child->getParent());
    const Matrix2x3 matrix = child->getMatrix();
    const ColorTransform colour = child->getColorTransform();
    auto made = std::make_unique<ScalableWidget>();
    ScalableWidget* widget = made.get();
    std::unique_ptr<DisplayObject> taken = owner->replaceChild(child, std::move(made));
    if (taken == nullptr) {
        reportError(String::format("clip instance %s is not an instance of its clip", name.c_str()));
        return nullptr;
    }
    // The widget becomes neutral and the inner clip takes the old placement and colour; giving
    // them to both would apply them twice.
    widget->setMatrix(Matrix2x3());
    widget->setColorTransform(ColorTransform());
    widget->setClip(std::unique_ptr<MovieClip>(static_cast<MovieClip*>(taken.release())));
    // The instance keeps where it stood.
    widget->getClip()->setMatrix(matrix);
    widget->getClip()->setColorTransform(colour);
    return widget;
}

std::unique_ptr<GameButton> createGameButtonOn(std::unique_ptr<DisplayObject> object, IButtonListener* listener) {
    if (object == nullptr) {
        return nullptr;
    }
    auto button = std::make_unique<GameButton>();
    button->setup(std::move(object), true);
    button->setState(0);
    button->setListener(listener);
    return button;
}

ClipSlot* placeDataClip(int32_t rowId, MovieClip& clip) {
    // Hidden before any check, so each failing path below leaves the place empty instead of
    // showing the placeholder. An id under 1 returns quietly, while an unknown id is reported.
    clip.setChildVisible(kDataPlaceholder, false);
    if (rowId < 1) {
        return nullptr;
    }
    const GameData* row = DataTables::getRowByGlobalId(rowId);
    if (row == nullptr) {
        reportError(String::format("no data row %d for a clip", rowId));
        return nullptr;
    }
    auto slot = std::make_unique<ClipSlot>(row);
    if (slot->getClip() == nullptr) {
        return nullptr;
    }
    return ClipSlot::replacePlaceholder(std::move(slot), &clip, String(kDataPlaceholder), 3, 1);
}

int buildTripleClip(const GameData& row, MovieClip& holder, int frame, bool flag) {
    int placed = 0;
    int slots = 0;
    for (const char* slotName : kTripleSlots) {
        if (holder.getChildByName(slotName) == nullptr) {
            continue;
        }
        ++slots;
        std::unique_ptr<MovieClip> copy = loadScreenRowClip(row);
        if (copy == nullptr) {
            continue;
        }
        stopScreenClipClamped(*copy, frame);
        placed += holder.setNamedInstance(slotName, std::move(copy)) ? 1 : 0;
    }
    // The triple marker needs the flag and three filled slots: with one slot missing or one copy
    // failing, placed is at most 2 and the single marker shows, though the copies already placed
    // stay.
    const bool triple = flag && slots == 3 && placed == 3;
    holder.setChildVisible(kTriplePart, triple);
    holder.setChildVisible(kSinglePart, !triple);
    return placed;
}

MovieClip* attachBadgeClip(MovieClip& holder, bool gold) {
    // The built-in file has to be registered before a part can be taken from it by name.
    registerScreenClipParts();
    std::unique_ptr<MovieClip> badge = instantiatePanelPart(String(kClipFile), String(kBadgeExports[gold ? 1 : 0]));
    if (badge == nullptr) {
        return nullptr;
    }
    MovieClip* shown = badge.get();
    if (!holder.setNamedInstance(kBadgeSlot, std::move(badge))) {
        return nullptr;
    }
    // The slot's placement stays; the badge is shown at three quarters of it.
    Matrix2x3 at = shown->getMatrix();
    // Only the linear part is scaled; the translation stays, so the badge shrinks about its origin
    // where the slot put it. A slot scale of 2 gives 1.5.
    at.a *= kBadgeScale;
    at.b *= kBadgeScale;
    at.c *= kBadgeScale;
    at.d *= kBadgeScale;
    shown->setMatrix(at);
    return shown;
}

bool setToggleClip(MovieClip& clip, bool on) {
    // The frame changes even when the field is missing; false says only that no text was set. The
    // other state's field keeps its text.
    clip.gotoAndStop(on ? 0 : 1);
    TextField* field = clip.findTextField(on ? kToggleOnField : kToggleOffField);
    if (field == nullptr) {
        return false;
    }
    field->setText(localized(String(on ? kToggleOnKey : kToggleOffKey)));
    return true;
}

void setPartVisible(ClipPartRecord& record, bool visible) {
    if (record.part != nullptr) {
        record.part->setVisible(visible);
    }
    if (record.holder != nullptr) {
        record.holder->setChildVisible(kPartMarker, visible);
    }
}

void removeOwnedChild(std::unique_ptr<DisplayObject>& child) {
    if (child == nullptr) {
        return;
    }
    // Detached first, so the parent does not keep a pointer to a deleted object.
    child->removeFromParent();
    child.reset();
}

// Appends to out, without clearing it, the other rows whose reference column holds this row's name
// and whose flag is not set. Without the reference column nothing is added; without the flag
// column the flag filters nothing.
int collectReferencingRows(const GameData& row, const DataTable& table, const String& referenceColumn,
                           const String& flagColumn, std::vector<GameData*>& out) {
    const int count = table.rowCount();
    // An empty name would match every row whose reference is empty.
    if (count <= 0 || row.getName().isEmpty()) {
        return 0;
    }
    // The column positions are looked up once on row 0 and used for all rows, so the rows must
    // share one column layout.
    const GameData* first = table.rowAt(0);
    const int reference = first != nullptr ? first->findColumn(referenceColumn) : -1;
    const int flag = first != nullptr ? first->findColumn(flagColumn) : -1;
    if (reference < 0) {
        return 0;
    }
    int added = 0;
    for (int i = 0; i < count; ++i) {
        GameData* candidate = table.rowAt(i);
        if (candidate == nullptr || candidate == &row) {
            continue;
        }
        if (candidate->getStringColumn(reference) != row.getName()) {
            continue;
        }
        if (flag >= 0 && candidate->getBoolColumn(flag)) {
            continue;
        }
        out.push_back(candidate);
        ++added;
    }
    return added;
}

ClipController::ClipController(Source source, MovieClip* clip, int value)
    : source_(std::move(source)), clip_(clip), value_(value) {}

int ClipController::update() {
    if (clip_ == nullptr) {
        return -1;
    }
    const int count = clip_->getFrameCount();
    const int wanted = source_ ? source_() : value_;
    // With 4 frames a wanted 9 becomes 3; without frames the result is 0.
    const int frame = count > 0 ? std::clamp(wanted, 0, count - 1) : 0;
    // The comparison is with the last frame set here, not the clip's present one: a clip moved by
    // other code stays there until the wanted frame changes.
    if (frame != shown_) {
        clip_->gotoAndStop(frame);
        shown_ = frame;
    }
    return shown_;
}

// A source makes the clip visible and drives it. Without one, emptyAllowed decides between a
// controller that holds the fixed value, with the clip's visibility untouched, and a hidden clip
// with no controller. The first update runs here, so the frame is set before the owner's first
// update.
std::unique_ptr<ClipController> createClipController(ClipController::Source source, MovieClip* clip,
                                                     bool emptyAllowed, int value) {
    if (source) {
        if (clip != nullptr) {
            clip->setVisible(true);
        }
        auto controller = std::make_unique<ClipController>(std::move(source), clip, value);
        controller->update();
        return controller;
    }
    if (!emptyAllowed) {
        if (clip != nullptr) {
            clip->setVisible(false);
        }
        return nullptr;
    }
    auto controller = std::make_unique<ClipController>(nullptr, clip, value);
    controller->update();
    return controller;
}

TextBinding::TextBinding(TextField* field, int kind, Source source, long long a, long long b)
    : field_(field), kind_(kind), source_(std::move(source)), a_(a), b_(b) {}

bool TextBinding::update() {
    if (field_ == nullptr || !source_) {
        return false;
    }
    long long value = source_();
    // The limits count only when a is not above b, so passing a greater than b turns clamping off.
    if (a_ <= b_) {
        value = std::clamp(value, a_, b_);
    }
    // Compared after clamping: with limits 0 to 50, a source going from 70 to 80 writes nothing
    // new. written_ lets the first value through even if it equals the initial last_.
    if (written_ && value == last_) {
        return false;
    }
    written_ = true;
    last_ = value;
    // Kind 1 formats this narrowed value, so 3000000000 shows as 2147483647; the other kinds print
    // the full one.
    const int shown = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    switch (kind_) {
    case 1:
        field_->setText(formatNumber(shown, languageGroupsDigits()));
        break;
    case 2:
        field_->setText(String::format("%lld / %lld", value, b_));
        break;
    default:
        field_->setText(String::format("%lld", value));
        break;
    }
    return true;
}

std::unique_ptr<TextBinding> createTextBinding(const MovieClip* clip, const String& name, int kind,
                                               TextBinding::Source source, long long a, long long b, bool report) {
    TextField* field = findTextFieldOrReport(clip, name, report);
    if (field == nullptr) {
        return nullptr;
    }
    // The binding keeps a plain pointer to the field, so the field has to outlive the binding's
    // updates.
    auto binding = std::make_unique<TextBinding>(field, kind, std::move(source), a, b);
    binding->update();
    return binding;
}

bool ClipRegistry::add(const String& name, const ClipFile& file, const ClipDefinition& definition) {
    if (name.isEmpty()) {
        return false;
    }
    // emplace keeps an existing entry, so the first registration of a name wins and a repeat
    // returns false. Only addresses are stored: file and definition must outlive their use through
    // the registry.
    return entries_.emplace(name.c_str(), Entry{&file, &definition}).second;
}

std::unique_ptr<MovieClip> ClipRegistry::create(const String& name) const {
    auto it = entries_.find(name.c_str());
    if (it == entries_.end()) {
        return nullptr;
    }
    std::unique_ptr<DisplayObject> made = it->second.definition->instantiate(*it->second.file);
    if (made == nullptr || !made->isMovieClip()) {
        return nullptr;
    }
    return std::unique_ptr<MovieClip>(static_cast<MovieClip*>(made.release()));
}

bool registerClipByName(ClipRegistry& registry, const MovieClip& clip) {
    const String& name = clip.getExportName();
    if (name.isEmpty()) {
        reportError("a clip without a name cannot be registered");
        return false;
    }
    // What is registered is the clip's definition, not the clip: create builds new instances from
    // it.
    return registry.add(name, clip.getClipFile(), clip.getDefinition());
}

std::unique_ptr<OffscreenImage> createOffscreenImage(std::unique_ptr<MovieClip> content) {
    int width = 1, height = 1;
    if (content != nullptr) {
        const Matrix2x3 kept = content->getMatrix();
        // Measured without the content's own placement, which is put back afterwards, so its scale
        // or rotation does not change the image size. A box of 120.3 by 0 gives a 121 by 1 image.
        content->setMatrix(Matrix2x3());
        const QuadRect box = content->getBounds();
        content->setMatrix(kept);
        width = std::max(1, static_cast<int>(std::ceil(box.right - box.left)));
        height = std::max(1, static_cast<int>(std::ceil(box.bottom - box.top)));
        // A texture no larger than the largest screen.
        width = std::min(width, 4096);
        height = std::min(height, 4096);
    }
    auto image = std::make_unique<OffscreenImage>(std::move(content), width, height);
    image->setVisible(true);
    return image;
}

OverlayWidget::OverlayWidget(int kind, bool force, DisplayObject* target) : kind_(kind), force_(force), target_(target) {}

namespace {
OverlayHooks& overlayHooks() {
    static OverlayHooks hooks;
    return hooks;
}
} // namespace

void setOverlayHooks(OverlayHooks hooks) { overlayHooks() = std::move(hooks); }

OverlayWidget* showOverlay(int kind, bool force, DisplayObject* target) {
    const OverlayHooks& hooks = overlayHooks();
    const uint32_t configuration = hooks.configuration ? hooks.configuration() : 0u;
    // This comes before the target checks, so the list popup can open although no overlay follows.
    // A missing configuration hook counts as 0, which leaves the bit clear and lets a forced call
    // open the popup.
    if (force && (configuration & 0x10u) == 0 && hooks.openListPopup) {
        hooks.openListPopup();
    }
    if (target == nullptr) {
        debugLog("overlay: no target");
        return nullptr;
    }
    if (!hooks.homeAccepts) {
        debugLog("overlay: no home context");
        return nullptr;
    }
    if (!hooks.homeAccepts(target)) {
        debugLog("overlay: the home context declined the target");
        return nullptr;
    }
    PopupManager* manager = PopupManager::findInstance();
    if (manager == nullptr) {
        debugLog("overlay: no popup manager");
        return nullptr;
    }
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    auto overlay = std::make_unique<OverlayWidget>(kind, force, target);
    overlay->setPosition(width * 0.5f, 0.0f);
    auto* shown = static_cast<OverlayWidget*>(manager->addOverlay(std::move(overlay)));
    // The overlay goes when its target does.
    manager->watchObject(target, shown);
    return shown;
}

bool removeFromRendererOverlay(PopupManager& manager, DisplayObject* object) {
    return manager.removeOverlay(object);
}

} // namespace ql
