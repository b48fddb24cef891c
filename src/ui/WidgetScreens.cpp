/*
 * Builds a small clip file in memory and runs the widgets and sprites that draw from it or from
 * data rows. The file is registered under kClipFile before a part is instantiated by export name,
 * which is why the loading helpers register first. The code entry locks itself while a code is on
 * its way and is unlocked by setBusy(false). Sprites that own their children detach them before
 * deleting them, while the Sprite base is still alive. The path markers and the category grid get
 * their positions by plain arithmetic.
 */
#include "ui/WidgetScreens.h"

#include <cmath>

#include "core/BitUtils.h"
#include "core/Log.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/ClipFileWriter.h"
#include "ui/ColorTransform.h"
#include "ui/DrawContext.h"
#include "ui/EntryPopups.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PartsAnimator.h"
#include "data/rows/Table52Data.h"

namespace ql {

namespace {

using namespace widget_screens;

// The parts' clip file: the code entry (its field, the edit and submit buttons), the two path markers
// (a dot and a flag) and the toggle row (a button of two frames: on, off).
std::shared_ptr<ClipFile> makeWidgetScreensFile() {
    // Timelines refer to their children by the ids given here, so an id changed in one place must
    // change in each timeline or export that uses it.
    ClipFileWriter w;
    w.addShape(1, {{-120, -20, 120, 20, 50, 60, 80, 255}});
    w.addShape(2, {{-110, -14, 40, 14, 230, 230, 230, 255}});
    w.addShape(3, {{50, -14, 80, 14, 150, 150, 160, 255}});
    w.addShape(4, {{86, -14, 116, 14, 90, 200, 110, 255}});
    w.addShape(5, {{-6, -6, 6, 6, 250, 230, 90, 255}});
    w.addShape(6, {{-8, -20, 8, 0, 230, 80, 60, 255}});
    w.addShape(7, {{-20, -12, 20, 12, 90, 200, 110, 255}});
    w.addShape(8, {{-20, -12, 20, 12, 120, 120, 120, 255}});
    w.addTextField(9, String(), {-108, -12, 38, 12});
    w.addTimeline(10, {{3, "face"}});
    w.addTimeline(11, {{4, "face"}});
    w.addTimeline(12, {{1, "bg"}, {2, "field_bg"}, {9, kCodeField}, {10, kEditName}, {11, kSubmitName}});
    w.addTimeline(13, {{5, "dot"}});
    w.addTimeline(14, {{6, "flag"}});
    // Frame 0 is "on" and frame 1 is "off"; ToggleRow::showFrame counts on this order.
    w.addTimelineFrames(15, {{7, "on"}, {8, "off"}}, {ClipFileFrame{{ClipFilePlacement{0}}, String()},
                                                       ClipFileFrame{{ClipFilePlacement{1}}, String()}});
    w.addTimeline(16, {{1, "bg"}, {15, kToggleName}});
    w.addExport(kCodeEntryExport, 12);
    w.addExport(kMarkerExport, 13);
    w.addExport(kEndMarkerExport, 14);
    w.addExport(kToggleRowExport, 16);
    // The parts are written to bytes and parsed back, so they go through ClipFile's own reader.
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile)));
}

String widgetScreensExport(const char* name) {
    // Registers the file as a side effect, so a name handed out can be instantiated at once.
    registerWidgetScreenParts();
    return String(name);
}

// A marker of the export, unseen: frame 0, scale 0, alpha 0, at the point.
std::unique_ptr<MovieClip> makePathMarker(const char* exportName, std::pair<float, float> at) {
    std::unique_ptr<MovieClip> marker = instantiatePanelPart(String(kClipFile), widgetScreensExport(exportName));
    if (marker != nullptr) {
        marker->gotoAndStop(0);
        marker->setScale(0.0f);
        marker->setAlpha(0.0f);
        marker->setPosition(at.first, at.second);
    }
    return marker;
}

} // namespace

// A widget on the export of a built-in or loaded clip file.
static void widgetScreensLoad(ScalableWidget& widget, const String& clipFile, const String& exportName) {
    registerWidgetScreenParts();
    widget.setExportName(exportName);
    // The qualified call runs ScalableWidget's own setClip without virtual dispatch; this helper
    // is called from constructors, before a derived class is complete.
    widget.ScalableWidget::setClip(instantiatePanelPart(clipFile, exportName));
}

void registerWidgetScreenParts() {
    // The static builds the file on the first call only; later calls register the same object
    // again.
    static const std::shared_ptr<ClipFile> file = makeWidgetScreensFile();
    registerBuiltInClipFile(String(kClipFile), file);
}

// ---- the code entry ----

CodeWidgetBase::CodeWidgetBase(const String& clipFile, const String& exportName) {
    widgetScreensLoad(*this, clipFile, exportName);
}

CodeEntryWidget::CodeEntryWidget(int requiredLength, Sender send)
    : CodeWidgetBase(String(kClipFile), widgetScreensExport(kCodeEntryExport)), send_(std::move(send)),
      required_(requiredLength > 0 ? requiredLength : 0) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    if (TextField* field = clip->findTextField(kCodeField)) {
        entry_ = std::make_unique<LimitedInputField>(field, required_);
        // The keyboard's return key submits like the submit button.
        entry_->setOnSubmit([this](PanelInputField&) { submit(); });
    }
    edit_ = createGameButton(kEditName, 1);
    submit_ = createGameButton(kSubmitName, 1);
    if (submit_ != nullptr) {
        submit_->setSound(Panel::popupButtonSound());
    }
    // Sets the submit button's first state from isReady(), so it does not start out pressable with
    // an incomplete code.
    update(0.0f);
}

CodeEntryWidget::~CodeEntryWidget() {
    if (entry_ != nullptr) {
        entry_->setActive(false);
    }
}

bool CodeEntryWidget::isReady() const {
    // The count must match exactly, and it is in characters: with a required length of 8, a text
    // of 7 is not ready.
    return !busy_ && entry_ != nullptr && entry_->text().getCharacterCount() == required_;
}

void CodeEntryWidget::update(float) {
    if (submit_ != nullptr) {
        const bool ready = isReady();
        submit_->setEnabled(ready);
        submit_->setInteractive(ready);
    }
}

void CodeEntryWidget::onButtonPressed(Button& button) {
    if (edit_ != nullptr && &button == edit_) {
        // While busy the press is swallowed, so the text cannot be reopened under a code that is
        // being sent.
        if (!busy_ && entry_ != nullptr) {
            entry_->setActive(true);
        }
        return;
    }
    if (submit_ != nullptr && &button == submit_) {
        submit();
    }
}

void CodeEntryWidget::setBusy(bool busy) {
    busy_ = busy;
    if (!busy) {
        // Unlocking clears both flags; with codeSent_ left set, submit() would go on returning
        // early. Setting busy to true does not touch codeSent_.
        codeSent_ = false;
        if (edit_ != nullptr) {
            edit_->setEnabled(true);
        }
    }
    update(0.0f);
}

void CodeEntryWidget::submit() {
    // Past this test entry_ is not null, since isReady() checks it; the lines below rely on that.
    if (codeSent_ || !isReady()) {
        return;
    }
    if (submit_ != nullptr) {
        submit_->setEnabled(false);
        submit_->setInteractive(false);
    }
    if (edit_ != nullptr) {
        edit_->setEnabled(false);
    }
    entry_->setActive(false);
    // Both flags are set before the sender runs. A second submit from inside the call returns
    // early, and a reply that calls setBusy(false) during it is not overwritten afterwards.
    busy_ = true;
    codeSent_ = true;
    code_ = entry_->text();
    // A sender given to the constructor replaces sendRedeemCode.
    const bool sent = send_ ? send_(code_) : sendRedeemCode(code_);
    if (sent) {
        ++sent_;
    } else {
        // Nothing is on its way: no reply will unlock the widget, so it takes codes again now.
        reportError("code entry: the code could not be sent");
        setBusy(false);
    }
    // Reached whether or not the code was sent; after a failure the widget is already unlocked
    // here.
    onCodeShown();
}

// ---- the blend layer ----

bool BlendLayer::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                      uint32_t flags, float dt) {
    context.blendMode = mode_;
    // Only the blend bits of the flags are replaced; the other flags reach the children as they
    // came.
    const uint32_t layered = (flags & ~RenderFlag::kBlendMask) | (mode_ << RenderFlag::kBlendShift);
    const bool drew = Sprite::draw(context, parentMatrix, parentColour, layered, dt);
    // Modes 3 and 5 are followed by blend mode 4 in the context; for the other modes nothing is
    // set after drawing.
    if (mode_ == 3 || mode_ == 5) {
        context.blendMode = 4;
    }
    return drew;
}

// ---- the row clip and the named list ----

RowClipSprite::RowClipSprite(const String& name, const GameData* row)
    : name_(name), slot_(std::make_unique<ClipSlot>(row)) {
    addChild(slot_.get());
}

RowClipSprite::RowClipSprite(const Table52Data* row)
    : name_(row->getName()), slot_(std::make_unique<ClipSlot>()), partsRow_(row) {
    addChild(slot_.get());
    makeParts();
}

void RowClipSprite::makeParts() {
    if (!partsRow_->getClipFile().isEmpty() && !partsRow_->getClipExport().isEmpty()) {
        // The clip must be loaded before the animator is built, since clip() is read for its first
        // part. With an empty file or export name nothing is loaded here.
        slot_->loadClip(partsRow_->getClipFile(), partsRow_->getClipExport());
    }
    parts_ = std::make_unique<PartsAnimator>(
        this, std::array<MovieClip*, PartsAnimator::kPartCount>{clip(), nullptr, nullptr}, partsRow_);
    parts_->play(PartsAnimator::kShownAtOnce, false, 0.0f);
}

std::unique_ptr<RowClipSprite> RowClipSprite::create(const Table52Data* row) {
    return row != nullptr ? std::unique_ptr<RowClipSprite>(new RowClipSprite(row)) : nullptr;
}

// Builds a slot and animator of its own instead of sharing the other's, so each copy animates by
// itself from the start. Position and scale are the only display settings taken over.
RowClipSprite::RowClipSprite(const RowClipSprite& other)
    : Sprite(), name_(other.name_), slot_(std::make_unique<ClipSlot>(other.partsRow_ != nullptr ? nullptr : other.row())),
      partsRow_(other.partsRow_) {
    addChild(slot_.get());
    if (partsRow_ != nullptr) {
        makeParts();
    }
    setPosition(other.getX(), other.getY());
    setScale(other.getScaleX(), other.getScaleY());
}

RowClipSprite::~RowClipSprite() {
    parts_.reset(); // its running animation points at the clip
    if (slot_ != nullptr) {
        // The slot is a member and is destroyed before the Sprite base, so it has to leave the
        // child list here.
        removeChild(slot_.get());
    }
}

const GameData* RowClipSprite::row() const {
    // A sprite with parts gave its slot no row, so the parts row has to answer first.
    if (partsRow_ != nullptr) {
        return partsRow_;
    }
    return slot_ != nullptr ? slot_->getDataRow() : nullptr;
}

MovieClip* RowClipSprite::clip() const { return slot_ != nullptr ? slot_->getClip() : nullptr; }

void RowClipSprite::update(float dt) {
    if (parts_ != nullptr) {
        parts_->update(dt);
    }
}

NamedListSprite::~NamedListSprite() {
    // Passing null detaches and deletes what is held, while the Sprite part still exists.
    setOwnedObject(nullptr);
    setOwnedClip(nullptr);
}

void NamedListSprite::setOwnedObject(std::unique_ptr<DisplayObject> object) {
    if (object_ != nullptr) {
        // The old object leaves the child list before the assignment below deletes it; in the
        // other order the list would point at a deleted object.
        removeChild(object_.get());
    }
    object_ = std::move(object);
    if (object_ != nullptr) {
        addChild(object_.get());
    }
}

void NamedListSprite::setOwnedClip(std::unique_ptr<MovieClip> clip) {
    if (clip_ != nullptr) {
        removeChild(clip_.get());
    }
    clip_ = std::move(clip);
    if (clip_ != nullptr) {
        addChild(clip_.get());
    }
}

// ---- the path markers ----

int PathMarkers::pathLength(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys) {
    // If the lists differ in size, the extra coordinates are ignored. Fewer than two points give
    // length 0.
    const size_t count = std::min(xs.size(), ys.size());
    int64_t length = 0;
    for (size_t i = 1; i < count; ++i) {
        const int64_t dx = static_cast<int64_t>(xs[i]) - xs[i - 1];
        const int64_t dy = static_cast<int64_t>(ys[i]) - ys[i - 1];
        length += isqrt64(dx * dx + dy * dy);
    }
    // The sum is kept in 64 bits and capped at INT32_MAX, so a very long path does not wrap to a
    // negative length.
    return length > INT32_MAX ? INT32_MAX : static_cast<int>(length);
}

void PathMarkers::show(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys, const ToScreen& toScreen) {
    // Runs before the length test, so it also happens for a path too short to mark.
    clearOwned();
    const int length = pathLength(xs, ys);
    // A length of 200 or more means at least two points, so count - 1 and xs[0] below are valid.
    if (length <= 199 || !toScreen) {
        return;
    }
    const size_t count = std::min(xs.size(), ys.size());
    const int b = length / 200;
    // From 200 to 399 only the end marker is placed; the dots start at 400, where b is at least 2.
    if (length > 399) {
        const int k = b < 3 ? 1 : b - 1;
        // The remainder is spread over the b gaps. Length 1050 gives b = 5, k = 4 and spacing 50 /
        // 5 + 200 = 210, so the dots stand 210, 420, 630 and 840 from the last point.
        const int spacing = (length % 200) / b + 200;
        // Walk from the last point towards the first, segment by segment.
        size_t segment = count - 1; // the segment from point `segment` back to `segment - 1`
        int64_t walked = 0;         // length of the segments passed
        // segment and walked carry over from dot to dot, since each distance is greater than the
        // one before. For (0,0), (300,0), (300,300) the length is 600 and the spacing 200: the
        // first dot lies 200 along the last segment, at (300,100); the second, at distance 400,
        // has passed 300 and lies 100 into the next, at (200,0).
        for (int i = 1; i <= k && segment > 0; ++i) {
            const int64_t at = static_cast<int64_t>(spacing) * i;
            int64_t segLength = 0;
            while (segment > 0) {
                const int64_t dx = static_cast<int64_t>(xs[segment - 1]) - xs[segment];
                const int64_t dy = static_cast<int64_t>(ys[segment - 1]) - ys[segment];
                // The same root as in pathLength, so the segments add up to the length the spacing
                // came from.
                segLength = isqrt64(dx * dx + dy * dy);
                if (walked + segLength >= at) {
                    break;
                }
                walked += segLength;
                --segment;
            }
            if (segment == 0) {
                break; // beyond the first point
            }
            // walked stays below at, and at is no more than walked + segLength here, so t is above
            // 0 and at most 1.
            const float t = segLength > 0 ? static_cast<float>(at - walked) / static_cast<float>(segLength) : 0.0f;
            const float x = static_cast<float>(xs[segment]) + (static_cast<float>(xs[segment - 1]) - xs[segment]) * t;
            const float y = static_cast<float>(ys[segment]) + (static_cast<float>(ys[segment - 1]) - ys[segment]) * t;
            addOwned(makePathMarker(kMarkerExport, toScreen(x / 300.0f, y / 300.0f)));
        }
    }
    // The end marker stands on the first point of the lists, the one the walk heads for.
    setOwnedExtra(
        makePathMarker(kEndMarkerExport, toScreen(static_cast<float>(xs[0]) / 300.0f, static_cast<float>(ys[0]) / 300.0f)));
}

// ---- the toggle row ----

ToggleRow::ToggleRow() {
    widgetScreensLoad(*this, String(kClipFile), String(kToggleRowExport));
    button_ = createGameButton(kToggleName, 1);
    if (button_ != nullptr) {
        button_->setNoStateAnimation(true); // the frames are the row's state
    }
    // Puts the button on the frame of on_, since its own state no longer picks one.
    showFrame(on_);
}

ToggleRow::~ToggleRow() = default;

void ToggleRow::showFrame(bool on) {
    if (button_ != nullptr && button_->clip() != nullptr) {
        button_->clip()->gotoAndStop(on ? 0 : 1);
    }
}

int ToggleRow::shownFrame() const {
    // -1 means there is no button or clip to ask.
    return button_ != nullptr && button_->clip() != nullptr ? button_->clip()->getCurrentFrame() : -1;
}

void ToggleRow::setOn(bool on) {
    on_ = on;
    showFrame(on_);
}

void ToggleRow::press() {
    if (index_ >= 0) {
        // The editor decides only while it is editing and has a toggle; its answer becomes the
        // state. Otherwise the row just flips itself and the editor is not told.
        if (editor_.editing && editor_.editing() && editor_.toggle) {
            on_ = editor_.toggle(index_);
            if (editor_.markDirty) {
                // The change is marked before the refresh, and either callback may be unset.
                editor_.markDirty();
            }
            if (editor_.refresh) {
                editor_.refresh();
            }
        } else {
            on_ = !on_;
        }
        showFrame(on_);
        return;
    }
    if (index_ == kSharedIndex) {
        const bool before = on_;
        on_ = !on_;
        // The old frame stays up although on_ has already flipped; the callback gets the new
        // value, and a later setOn shows it. A negative index other than kSharedIndex does
        // nothing.
        showFrame(before);
        if (shared_) {
            shared_(on_);
        }
    }
}

void ToggleRow::onButtonPressed(Button& button) {
    if (&button == button_) {
        press();
    }
}

// ---- the category grid ----

int categoryGridColumns(int itemCount) {
    if (itemCount <= 10) {
        return 5;
    }
    if (itemCount <= 14) {
        // Rounded up to fill two rows: 11 and 12 items give 6 columns, 13 and 14 give 7.
        return (itemCount + 1) / 2;
    }
    return 8;
}

std::vector<std::pair<float, float>> layoutCategoryGrid(int itemCount, const CategoryGridMetrics& m) {
    std::vector<std::pair<float, float>> places;
    if (itemCount <= 0) {
        return places;
    }
    const int columns = categoryGridColumns(itemCount);
    const int lastRow = (itemCount - 1) / columns;
    const int inLastRow = itemCount % columns; // 0: the last row is complete
    // A grid narrower than 8 columns is moved right by half the missing width: 5 columns start 1.5
    // spacings further in.
    const float left = m.firstX + static_cast<float>(8 - columns) / 2.0f * m.columnSpacing + m.viewWidth / 2.0f;
    places.reserve(static_cast<size_t>(itemCount));
    for (int i = 0; i < itemCount; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        float x = left + static_cast<float>(column) * m.columnSpacing;
        if (row == lastRow && inLastRow != 0) {
            // Centres an incomplete last row under the full ones. With 13 items there are 7
            // columns and 6 items in the last row, so it shifts by half a spacing; with 7 items, 5
            // columns and 2 left over, by 1.5.
            x += static_cast<float>(columns - inLastRow) / 2.0f * m.columnSpacing;
        }
        places.emplace_back(x, m.firstY + static_cast<float>(row) * m.rowSpacing);
    }
    return places;
}

} // namespace ql
