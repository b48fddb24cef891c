/*
 * Shows an event's running time in a strip and, below it, one status row per entry, up to a limit.
 * Construction and `setEvent` build the rows and then refresh with `changed` set; `update`
 * refreshes again without it, so time and statuses follow the clock and the value reader. Row `i`
 * in `statuses_` stands for entry `i` of the event, and both the building and the refresh rely on
 * that match.
 */
#include "ui/EventProgressWidget.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/StringBuilder.h"
#include "data/rows/Table01Data.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// event_progress: a strip (0..240, 0..28) with the time text; event_status: a row (0..240, 0..26) with
// its status text and the active mark at its left.
std::shared_ptr<ClipFile> makeEventFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 240, 28, 50, 60, 90, 255}});
    w.addTextField(2, String(), {6, 2, 234, 26});
    w.addTimeline(10, {{1, "bg"}, {2, EventProgressWidget::kTimeField}});
    w.addExport(EventProgressWidget::kExport, 10);
    w.addShape(3, {{0, 0, 240, 26, 230, 230, 236, 255}});
    w.addShape(4, {{2, 2, 22, 22, 90, 200, 110, 255}});
    w.addTextField(5, String(), {26, 2, 236, 24});
    w.addTimeline(11, {{3, "bg"}, {4, EventProgressWidget::kActiveMark}, {5, EventProgressWidget::kStatusField}});
    w.addExport(EventProgressWidget::kStatusExport, 11);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(EventProgressWidget::kClipFile)));
}

// Gives a font only to a field that has none, so one set by the clip is kept.
void eventEnsureFont(TextField* field) {
    if (field != nullptr && field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
}

// A copy: the lookup may answer with the key it was given.
String eventLocalized(const char* key) {
    const String name(key);
    return *localize(name);
}

// A static empty string, so that the accessors returning a reference have something lasting to
// refer to when there is no text.
const String& eventNoText() {
    static const String none;
    return none;
}

} // namespace

// For 3725 seconds: 3725 / 3600 is 1, 62 % 60 is 2 and 3725 % 60 is 5, giving "1:02:05". Hours do
// not wrap into days (90000 gives "25:00:00"), and negative input shows as "0:00:00".
String formatEventTime(int seconds) {
    const int s = std::max(0, seconds);
    return String::format("%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
}

void registerEventProgressParts() {
    static const std::shared_ptr<ClipFile> file = makeEventFile();
    registerBuiltInClipFile(String(EventProgressWidget::kClipFile), file);
}

EventProgressWidget::EventProgressWidget(EventData event, int playerId, ValueReader values, Clock clock)
    : event_(std::move(event)), playerId_(playerId), values_(std::move(values)), clock_(std::move(clock)) {
    // Comes first because the strip below and the rows in `buildStatuses` are both instantiated by
    // this file's name.
    registerEventProgressParts();
    setExportName(String(kExport));
    ScalableWidget::setClip(instantiatePanelPart(String(kClipFile), String(kExport)));
    if (getClip() != nullptr) {
        eventEnsureFont(getClip()->findTextField(kTimeField));
    }
    buildStatuses();
    refresh(true);
}

// `addChild` was given bare pointers, so the rows are detached here, before the members that own
// them are destroyed.
EventProgressWidget::~EventProgressWidget() {
    for (auto& clip : ownedStatuses_) {
        if (clip != nullptr) {
            clip->removeFromParent();
        }
    }
    for (auto& widget : entryWidgets_) {
        widget->removeFromParent();
    }
}

// Old rows are detached before their owners are cleared. `statuses_` holds only bare pointers into
// those rows and has to be emptied along with them.
void EventProgressWidget::buildStatuses() {
    for (auto& clip : ownedStatuses_) {
        if (clip != nullptr) {
            clip->removeFromParent();
        }
    }
    for (auto& widget : entryWidgets_) {
        widget->removeFromParent();
    }
    ownedStatuses_.clear();
    entryWidgets_.clear();
    statuses_.clear();
    // Far more rows than a screen shows are not made.
    const size_t count = std::min<size_t>(event_.entries.size(), 64);
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(kClipFile), String(kStatusExport));
        if (clip == nullptr) {
            // The null keeps later rows at the index of their entry; readers of `statuses_` have
            // to expect it.
            statuses_.push_back(nullptr);
            continue;
        }
        eventEnsureFont(clip->findTextField(kStatusField));
        // The first row starts at 32, just below the 28 high strip.
        const float y = 32.0f + kRowHeight * static_cast<float>(i);
        // Taken before the clip is moved into its owner, after which `clip` is null.
        statuses_.push_back(clip.get());
        // Several rows are each wrapped in a widget; a single row stays a plain clip, so
        // `entryWidget(0)` is null for an event with one entry.
        if (count > 1) {
            std::unique_ptr<ScalableWidget> widget = ScalableWidget::wrapClip(std::move(clip));
            widget->setPosition(0.0f, y);
            addChild(widget.get());
            entryWidgets_.push_back(std::move(widget));
        } else {
            clip->setPosition(0.0f, y);
            addChild(clip.get());
            ownedStatuses_.push_back(std::move(clip));
        }
    }
}

void EventProgressWidget::setEvent(EventData event) {
    // The event is replaced first, since both calls below read it.
    event_ = std::move(event);
    buildStatuses();
    refresh(true);
}

void EventProgressWidget::update(float dt) {
    ScalableWidget::update(dt);
    refresh(false);
}

// `index` is not checked: the caller must keep it below the size of `statuses_`. Visibility is set
// on each call, but the text only when it differs, as this runs for every row at each update.
void EventProgressWidget::setStatus(int index, const String& text, bool shown) {
    MovieClip* clip = statuses_[static_cast<size_t>(index)];
    if (clip == nullptr) {
        return;
    }
    if (TextField* field = clip->findTextField(kStatusField)) {
        field->setVisible(shown);
        if (field->getText() != text) {
            field->setText(text);
        }
    }
}

void EventProgressWidget::refresh(bool changed) {
    // With `arrivedAt` 90.2, now 100.7 and `timeValue` 50, floor(10.5) is 10 and the running time
    // 60. A clock behind the arrival adds nothing. The limits are applied while the sum is still a
    // double, because converting one outside the range of int is undefined.
    const double now = clock_ ? clock_() : 0.0;
    const double since = std::max(0.0, std::floor(now - event_.arrivedAt));
    const double running = static_cast<double>(event_.timeValue) + std::min(since, 1.0e9);
    runningTime_ = static_cast<int>(std::clamp(running, -2.0e9, 2.0e9));
    if (MovieClip* clip = getClip()) {
        if (TextField* field = clip->findTextField(kTimeField)) {
            const String text = String::format("%s %s", eventLocalized(kTimeKey).c_str(), formatEventTime(runningTime_).c_str());
            if (field->getText() != text) {
                field->setText(text);
            }
        }
    }
    // This is the player's own value, not the row's, so every row that prints progress prints the
    // same number; it is 0 when the player has no entry.
    const EventProgressEntry* own = playerEntry();
    const int ownValue = own != nullptr ? std::max(0, own->value) : 0;
    // Without a value reader the event counts as not open and each row shows the closed text.
    const bool open = values_ && values_(kOpenValue) == 1;
    const bool ended = values_ && values_(kEndValue) < runningTime_;
    const int count = statusCount();
    for (int i = 0; i < count; ++i) {
        MovieClip* clip = statuses_[static_cast<size_t>(i)];
        if (clip != nullptr) {
            // Cleared for each row first, so that only the one branch below that wants the mark
            // has to turn it on.
            clip->setChildVisible(kActiveMark, false);
        }
        const EventProgressEntry& entry = event_.entries[static_cast<size_t>(i)];
        // The order of the tests is the priority: closed, then ended, and only then what the entry
        // itself says.
        if (!open) {
            setStatus(i, eventLocalized(kClosedKey), true);
        } else if (ended) {
            setStatus(i, eventLocalized(kEndedKey), true);
        } else if (entry.value >= 0 && entry.flag) {
            // With `changed` set and the player short of the goal, the row prints the own value: 0
            // uses the start wording, 3 of 10 the progress wording. Otherwise the text is hidden
            // and the active mark takes its place.
            if (changed && ownValue < event_.goal) {
                const String pattern = eventLocalized(ownValue == 0 ? kStartKey : kProgressKey);
                setStatus(i, String::format("%s %s", pattern.c_str(), formatNumber(ownValue, languageGroupsDigits()).c_str()), true);
            } else {
                setStatus(i, String(), false);
                if (clip != nullptr) {
                    clip->setChildVisible(kActiveMark, true);
                }
            }
        } else if (entry.type == -5) {
            // From here on the entry has a negative value or no flag, and its type picks the text.
            setStatus(i, eventLocalized(kEndedKey), true);
        } else if (entry.type == -2) {
            setStatus(i, eventLocalized(kWaitingKey), true);
        } else if (entry.type == -3) {
            // In a finished event only the last row names the reward, or says there is none when
            // the key is empty; with three rows that is row 2, while rows 0 and 1 of this type
            // show as ended.
            if (event_.finished && i == count - 1) {
                setStatus(i,
                          event_.rewardKey.isEmpty()
                              ? eventLocalized(kNoRewardKey)
                              : String::format(kRewardPattern, eventLocalized(event_.rewardKey.c_str()).c_str()),
                          true);
            } else if (!event_.finished) {
                setStatus(i, String::format("%s %s", eventLocalized(kProgressKey).c_str(), formatNumber(ownValue, languageGroupsDigits()).c_str()),
                          true);
            } else {
                setStatus(i, eventLocalized(kEndedKey), true);
            }
        } else {
            setStatus(i, eventLocalized(entry.flag ? kNoRewardKey : kEndedKey), true);
        }
    }
}

const String& EventProgressWidget::timeText() const {
    TextField* field = getClip() != nullptr ? getClip()->findTextField(kTimeField) : nullptr;
    return field != nullptr ? field->getText() : eventNoText();
}

// A hidden field reads as empty, and so does an index out of range or a row whose clip could not
// be made.
const String& EventProgressWidget::statusText(int index) const {
    if (index < 0 || index >= statusCount() || statuses_[static_cast<size_t>(index)] == nullptr) {
        return eventNoText();
    }
    TextField* field = statuses_[static_cast<size_t>(index)]->findTextField(kStatusField);
    return field != nullptr && field->isVisible() ? field->getText() : eventNoText();
}

bool EventProgressWidget::statusShown(int index) const {
    if (index < 0 || index >= statusCount() || statuses_[static_cast<size_t>(index)] == nullptr) {
        return false;
    }
    TextField* field = statuses_[static_cast<size_t>(index)]->findTextField(kStatusField);
    return field != nullptr && field->isVisible();
}

bool EventProgressWidget::activeMark(int index) const {
    if (index < 0 || index >= statusCount() || statuses_[static_cast<size_t>(index)] == nullptr) {
        return false;
    }
    DisplayObject* mark = statuses_[static_cast<size_t>(index)]->getChildByName(kActiveMark);
    return mark != nullptr && mark->isVisible();
}

ScalableWidget* EventProgressWidget::entryWidget(int index) const {
    return index >= 0 && static_cast<size_t>(index) < entryWidgets_.size() ? entryWidgets_[static_cast<size_t>(index)].get()
                                                                           : nullptr;
}

// The first match wins. A player id of 0 matches nothing, not even an entry whose id is 0.
const EventProgressEntry* EventProgressWidget::playerEntry() const {
    for (const EventProgressEntry& entry : event_.entries) {
        if (entry.playerId == playerId_ && playerId_ != 0) {
            return &entry;
        }
    }
    return nullptr;
}

// The entry's `state` is the index into `goals`: with goals 10, 20, 30, state 1 gives 20. A state
// of 3 or a negative one gives 0, as does a player without an entry.
int EventProgressWidget::nextGoal() const {
    const EventProgressEntry* own = playerEntry();
    if (own == nullptr || own->state < 0 || static_cast<size_t>(own->state) >= event_.goals.size()) {
        return 0;
    }
    return event_.goals[static_cast<size_t>(own->state)];
}

} // namespace ql
