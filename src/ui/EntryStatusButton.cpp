/*
 * Folds the entries through the context into one look and shows it as a label, a frame of an
 * in-memory clip, a badge and a second button. The constructor refreshes once at its end; after
 * that the card changes only when `refresh` is called, since neither a press, `notice` nor
 * `setFlag` does so here. Presses go outward instead: to the services, the context or the
 * condition, each of which may be absent.
 */
#include "ui/EntryStatusButton.h"

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {

namespace {

using namespace entry_status;

constexpr const char kEntryStatusClipFile[] = "builtin/entry_status.qc";

// The card: four looks (plain, highlighted, two dimmed) over the same parts — the main button with its
// label, the second button, two confirm buttons, the request button and the kind badge.
std::shared_ptr<ClipFile> makeEntryStatusFile() {
    ClipFileWriter w;
    w.addShape(1, {{-80, -110, 80, 110, 70, 80, 100, 255}});
    w.addShape(2, {{-80, -110, 80, 110, 240, 210, 110, 255}});
    w.addShape(3, {{-80, -110, 80, 110, 60, 60, 60, 255}});
    w.addShape(4, {{-80, -110, 80, 110, 40, 40, 50, 255}});
    w.addShape(5, {{-60, -20, 60, 20, 90, 200, 110, 255}});
    w.addShape(6, {{-20, -12, 20, 12, 150, 150, 160, 255}});
    w.addShape(7, {{-8, -8, 8, 8, 230, 80, 60, 255}});
    w.addTextField(8, String(), {-56, -12, 56, 12});
    w.addTimeline(10, {{5, "face"}, {8, "label"}});
    w.addTimeline(11, {{6, "face"}});
    w.addTimeline(12, {{7, "dot"}});
    // Placements refer to this list by index, so its order matters: 0 to 3 are the backgrounds, in
    // the same order as `labels`, and 4 to 9 the shared parts.
    const std::vector<ClipFileChild> children = {
        {1, "plain_bg"},  {2, "highlight_bg"}, {3, "dim_a_bg"}, {4, "dim_b_bg"},      {10, kMainName},
        {11, kSecondName}, {11, kConfirmNames[0]}, {11, kConfirmNames[1]}, {11, kRequestName}, {12, kBadge}};
    std::vector<ClipFileFrame> frames;
    const char* labels[4] = {kPlainLabel, kHighlightLabel, kDimLabels[0], kDimLabels[1]};
    // Frame 2, for example, is labelled "dim_a" and places child 2 (`dim_a_bg`) first, then parts
    // 4 to 9. As each frame places the same parts, a change of look swaps only the background.
    for (int look = 0; look < 4; ++look) {
        ClipFileFrame frame;
        frame.label = String(labels[look]);
        frame.placements.push_back(ClipFilePlacement{static_cast<int16_t>(look)});
        for (int16_t part = 4; part < 10; ++part) {
            frame.placements.push_back(ClipFilePlacement{part});
        }
        frames.push_back(frame);
    }
    w.addTimelineFrames(20, children, frames);
    w.addExport(kExport, 20);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kEntryStatusClipFile)));
}

} // namespace

EntryStatusButton::EntryStatusButton(std::vector<StatusEntry> entries, EntryStatusContext* context,
                                     std::shared_ptr<EntryStatusCondition> condition, EntryStatusServices services)
    : entries_(std::move(entries)), context_(context), condition_(std::move(condition)), services_(std::move(services)) {
    // Built by the first card and shared by the later ones; the registration is repeated with the
    // same file.
    static const std::shared_ptr<ClipFile> file = makeEntryStatusFile();
    registerBuiltInClipFile(String(kEntryStatusClipFile), file);
    setExportName(String(kExport));
    ScalableWidget::setClip(instantiatePanelPart(String(kEntryStatusClipFile), String(kExport)));
    // Without a clip the button pointers stay null and no first refresh runs, which is why the
    // other methods test for null.
    if (getClip() == nullptr) {
        return;
    }
    getClip()->gotoAndStop(0);
    main_ = createGameButton(kMainName, 1);
    second_ = createGameButton(kSecondName, 1);
    for (int i = 0; i < 2; ++i) {
        confirm_[i] = createGameButton(kConfirmNames[i], 1);
    }
    request_ = createGameButton(kRequestName, 1);
    refresh();
}

EntryStatusButton::~EntryStatusButton() = default;

String EntryStatusButton::shownLook() const {
    MovieClip* clip = getClip();
    return clip != nullptr ? clip->getFrameLabel(clip->getCurrentFrame()) : String();
}

bool EntryStatusButton::badgeShown() const {
    const DisplayObject* badge = getClip() != nullptr ? getClip()->getChildByName(kBadge) : nullptr;
    return badge != nullptr && badge->isVisible();
}

void EntryStatusButton::refresh() {
    // Starts from the default look (no label key, plain, enabled). Each answer becomes the
    // `before` of the next entry, so the last entry decides whatever the context does not carry
    // over. With no entries or no context the default stays.
    EntryStatusLook look;
    if (context_ != nullptr) {
        for (const StatusEntry& entry : entries_) {
            look = context_->lookAfter(entry, look);
        }
    }
    look_ = look;
    // `shownKey_` starts empty, so a first look without a key neither sets the label nor counts as
    // a change.
    if (main_ != nullptr && look_.labelKey != shownKey_) {
        shownKey_ = look_.labelKey;
        main_->setLabel(shownKey_.isEmpty() ? String() : *localize(shownKey_));
        ++labelChanges_;
    }
    if (main_ != nullptr) {
        main_->setEnabled(look_.enabled);
    }
    if (MovieClip* clip = getClip()) {
        // Highlighting wins over dimming. `dimmed` 2 gives `kDimLabels[1]`, "dim_b"; a value
        // outside 1 and 2 falls back to plain and never reaches the array.
        const char* label = look_.highlighted                        ? kHighlightLabel
                            : look_.dimmed == 1 || look_.dimmed == 2 ? kDimLabels[look_.dimmed - 1]
                                                                     : kPlainLabel;
        clip->gotoAndStopAtLabel(label);
        if (DisplayObject* badge = clip->getChildByName(kBadge)) {
            // The emptiness test must come first, as `front()` on an empty vector is undefined.
            badge->setVisible(!entries_.empty() && entries_.front().kind == 1 && flag_);
        }
    }
    if (second_ != nullptr) {
        const bool shown = condition_ != nullptr && condition_->holds();
        second_->setVisible(shown);
        second_->setEnabled(shown);
    }
    if (context_ != nullptr && context_->setsCardFlag()) {
        flags_ |= kContextFlag;
    } else {
        // Clears only this bit; the other bits of `flags_` are kept.
        flags_ &= ~kContextFlag;
    }
}

void EntryStatusButton::onButtonPressed(Button& button) {
    if (&button == main_) {
        if (services_.openList) {
            // The service receives a bare pointer, null without a condition; the card keeps its
            // own share of the ownership.
            services_.openList(entries_, condition_.get());
        }
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (&button == confirm_[i]) {
            // The context is asked before the condition is tested, so `confirms` is called even on
            // a card without one.
            if (context_ != nullptr && context_->confirms(i) && condition_ != nullptr) {
                condition_->run();
            }
            return;
        }
    }
    if (&button == request_) {
        // A missing service and a refused request end the same way: reported, and the context is
        // not told.
        if (!services_.sendRequest || !services_.sendRequest()) {
            reportError("entry status card: the request could not be sent");
            return;
        }
        if (context_ != nullptr) {
            context_->onRequestSent();
        }
    }
}

// Runs the condition directly, asking neither `holds` nor the context's `confirms`.
void EntryStatusButton::notice() {
    if (listener_) {
        listener_();
    }
    if (condition_ != nullptr) {
        condition_->run();
    }
}

} // namespace ql
