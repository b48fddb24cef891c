/*
 * Runs a banner card whose state is the current frame of the button's clip. Each update picks the
 * member or the event from the subjects, then hides, keeps or shows the card, and place runs last.
 * Content is filled only at the idle frame, so replacing a card takes a hide first and a show on a
 * later update. shownMember_ and shownEvent_ hold the id of what is on the card, with at most one
 * of them set.
 */
#include "screens/home/GroupBanner.h"

#include "app/GroupBannerSubjects.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeTexts.h"
#include "screens/home/RoomSettingsChoice.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/KeptText.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr const char kTeamTitleKey[] = "home.banner.team";

bool isGroupEntry(int32_t id) { return id == GroupBanner::kGroupEntryA || id == GroupBanner::kGroupEntryB; }

MovieClip* childClip(const MovieClip* clip, int role) {
    return clip != nullptr ? clip->findMovieClip(homeName(role)) : nullptr;
}

TextField* childText(const MovieClip* clip, int role) {
    return clip != nullptr ? clip->findTextField(homeName(role)) : nullptr;
}

void stopAt(MovieClip* clip, const char* label) {
    // A clip without the label stays on its present frame.
    if (clip != nullptr && clip->getFrameIndexByLabel(label) >= 0) {
        clip->gotoAndStopAtLabel(label);
    }
}

void setText(TextField* field, const String& text) {
    if (field != nullptr) {
        field->setText(text);
    }
}

void showIf(DisplayObject* object, bool shown) {
    if (object != nullptr) {
        object->setVisible(shown);
    }
}

// The default entry clip from the home layout's file: the screen's own layout when one is registered
// (without the export there is none), else the loaded file of that name.
std::unique_ptr<MovieClip> defaultEntryClip() {
    const char* file = homeLayoutNames().clipFile;
    if (const ClipFile* own = findScreenClipFile(file)) {
        return own->hasExport(kBannerDefaultEntryExport) ? own->instantiateExport(kBannerDefaultEntryExport) : nullptr;
    }
    return createExportedClip(file, kBannerDefaultEntryExport);
}

} // namespace

GroupBanner::GroupBanner(Button* button, MovieClip* anchorA, MovieClip* anchorB)
    : button_(button), clip_(button != nullptr ? button->getOwnerClip() : nullptr), anchors_{anchorA, anchorB} {}

GroupBanner::~GroupBanner() = default;

bool GroupBanner::at(const char* label) const {
    if (clip_ == nullptr) {
        return false;
    }
    const int frame = clip_->getFrameIndexByLabel(label);
    // A frame between the labels matches none of them; that is how hide and show leave a range
    // that is still playing alone.
    return frame >= 0 && clip_->getCurrentFrame() == frame;
}

void GroupBanner::play(const char* from, const char* to) {
    if (clip_ != nullptr) {
        clip_->playLabelRange(from, to, false);
    }
}

void GroupBanner::update(float dt, GroupBannerSubjects& subjects, const Scene& scene) {
    time_ += dt;
    const GroupBannerMember* member = subjects.member.get();
    const GroupBannerEvent* event = subjects.event.get();
    const bool eligible = scene.entryButtonShown && scene.roomMembers <= 2;
    if (!eligible || (member == nullptr && event == nullptr)) {
        hide();
    } else {
        bool chooseMember = false;
        if (member != nullptr) {
            // A member wins over an event when the room has a second or pending member, or when
            // the event is absent, of kind 1, full or has entriesPass set. Otherwise it wins only
            // with free places, an entry outside the group entries and a looking member with a
            // count above 0. The null test must stay ahead of the reads of event.
            chooseMember = scene.roomMembers >= 2 || scene.roomPending > 0 || event == nullptr || event->kind == 1 ||
                           event->isFull() || event->entriesPass ||
                           (subjects.freePlaces && !isGroupEntry(event->entryId) && member->looking && member->count > 0);
        }
        // When chooseMember is false an event exists: with no member, the test above has required
        // one, and with a member, a null event would have set the flag. The branches below can
        // therefore read the event without a check.
        if (chooseMember) {
            // The same player is shown again from the start when memberNew is set; otherwise a
            // matching id only keeps the card.
            if (shownMember_ != nullptr && *shownMember_ == member->playerId && !subjects.memberNew) {
                keep();
            } else {
                show(subjects, true);
            }
        } else if (shownEvent_ != nullptr && *shownEvent_ == event->hostId && !subjects.eventNew) {
            keep();
        } else {
            show(subjects, false);
        }
    }
    // Runs after every choice, hidden cards included, so the button follows the room's places even
    // when its content does not change.
    place(subjects, scene);
}

void GroupBanner::hide() {
    // Only a resting card is hidden. One that is still playing in is left to finish, and a later
    // update hides it if that is still wanted.
    if (at(kBannerShown) || at(kBannerPulsed)) {
        play(kBannerHideStart, kBannerIdle);
        // With the ids forgotten, the same subject counts as a new one when it comes back, and is
        // filled again.
        shownMember_.reset();
        shownEvent_.reset();
    }
}

void GroupBanner::show(GroupBannerSubjects& subjects, bool member) {
    if (!at(kBannerIdle)) {
        // A shown card plays out first; one still playing finishes, and the new content comes at idle.
        if (at(kBannerShown) || at(kBannerPulsed)) {
            play(kBannerHideStart, kBannerIdle);
        }
        // The new flags and the shown ids are still untouched here, so later updates keep asking
        // for the new content until the clip is at idle.
        return;
    }
    play(kBannerShowStart, kBannerShown);
    shownMember_.reset();
    shownEvent_.reset();
    // Cleared only now that the card starts to show. Cleared earlier, a new version of the subject
    // already on the card would be taken for the old one and kept.
    subjects.memberNew = false;
    subjects.eventNew = false;
    if (member) {
        fillMember(*subjects.member, subjects.freePlaces);
    } else {
        fillEvent(*subjects.event);
    }
    // time_ also runs while no card is shown, so it restarts here; otherwise the first pulse could
    // come at once.
    time_ = 0.0f;
    nextPulse_ = randomInRange(kFirstPulseMin, kFirstPulseMax);
    ++shows_;
}

void GroupBanner::keep() {
    // Each pulse draws a new random wait, from a range of its own that differs from the first one.
    // The clip then rests at kBannerPulsed, which is why hide and show accept that label beside
    // kBannerShown.
    if (time_ > nextPulse_) {
        play(kBannerPulseStart, kBannerPulsed);
        time_ = 0.0f;
        nextPulse_ = randomInRange(kPulseMin, kPulseMax);
        ++pulses_;
    }
}

void GroupBanner::place(const GroupBannerSubjects& subjects, const Scene& scene) {
    if (button_ != nullptr) {
        // The second anchor is used only when the left place is empty and invite slot 0 is not
        // shown. Only x follows the anchor; y stays as it was, and a missing anchor leaves x alone
        // too.
        const bool second = scene.leftPlaceEmpty && !scene.inviteSlot0Shown;
        if (const MovieClip* anchor = anchors_[second ? 1 : 0]) {
            button_->setX(anchor->getX());
        }
        button_->setVisible(scene.rightPlaceEmpty);
    }
    // The button's visibility reaches every object inside it, so the content's own choices are made after
    // it: the visibility child follows the shown subject, and an event's icon clip stays as its entry set it.
    MovieClip* content = childClip(clip_, kHomeBannerContent);
    if (MovieClip* visibility = childClip(content, kHomeBannerVisible)) {
        // If the subject has gone while its card still plays out, the last visibility stays.
        if (shownMember_ != nullptr && subjects.member != nullptr) {
            visibility->setVisible(subjects.member->visible);
        } else if (shownEvent_ != nullptr && subjects.event != nullptr) {
            visibility->setVisible(subjects.event->visible != 0);
        }
    }
    if (shownEvent_ != nullptr) {
        showIf(childClip(content, kHomeBannerIcon), iconShown_);
    }
}

void GroupBanner::setNameLine(const String& text) {
    MovieClip* content = childClip(clip_, kHomeBannerContent);
    TextField* field = childText(content, kHomeBannerMemberLine);
    if (field == nullptr) {
        return;
    }
    // A KeptText is tied to one field. When the content clip has another object under that name,
    // the old one no longer fits and a new one is made.
    if (nameLine_ == nullptr || &nameLine_->field() != field) {
        nameLine_ = std::make_unique<KeptText>(*field);
    }
    nameLine_->setText(text);
}

void GroupBanner::fillEvent(const GroupBannerEvent& event) {
    // The id is copied, so later updates can compare it after the event object has been replaced.
    shownEvent_ = std::make_unique<LongId>(event.hostId);
    const int32_t n = event.teamSize;
    const int32_t c = event.secondValue;
    MovieClip* content = childClip(clip_, kHomeBannerContent);
    // The frame is chosen before the children are looked up, since a clip can hold different
    // children on different frames. The entry frame needs both a group entry and entriesPass.
    stopAt(content, isGroupEntry(event.entryId) && event.entriesPass ? kBannerEventEntry : kBannerEventOther);
    showIf(childClip(content, kHomeBannerVisible), event.visible != 0);
    MovieClip* title = childClip(content, kHomeBannerTitle);
    // The name list may be shorter than teamSize; a missing name reads as an empty string instead
    // of going out of range.
    auto memberName = [&event](size_t i) { return i < event.memberNames.size() ? event.memberNames[i] : String(); };
    if (event.kind == 1) {
        stopAt(title, kBannerTitleTeam);
        // With the pattern "{0}/{1}", a teamSize of 2 and a secondValue of 3 read "2/3".
        setText(childText(title, kHomeBannerTitleText), localizedWithValues(kTeamTitleKey, "{0}/{1}", {n, c}));
    } else if (n == 2) {
        stopAt(title, c == 2 ? kBannerTitlePairFull : kBannerTitlePair);
    } else if (n == 1) {
        stopAt(title, c == 1 ? kBannerTitleOneFull : kBannerTitleOne);
        setNameLine(memberName(0));
    } else if (n >= 3) {
        stopAt(title, kBannerTitleThree);
        // From three members up only the first two names are written: A, B and C read "A, B".
        setNameLine(String::format("%s, %s", memberName(0).c_str(), memberName(1).c_str()));
    } else {
        // A size of 0 or less clears the line, so no name from an earlier card remains.
        setNameLine(String());
    }
    fillEntryIcon(content, event);
}

void GroupBanner::fillEntryIcon(MovieClip* content, const GroupBannerEvent& event) {
    // 14 and 15 share a marker and hide the icon clip, 17 and 18 show theirs; any other entry shows the
    // clip of its event's second row, of its table-48 row or the default export, at its second frame for
    // entry 7 (which hides the icon clip), else at its first.
    MovieClip* icon = childClip(content, kHomeBannerIcon);
    MovieClip* marker = childClip(content, kHomeBannerMarker);
    const int32_t id = event.entryId;
    if (id == 14 || id == 15) {
        stopAt(marker, kBannerMarkerShared);
        iconShown_ = false;
        showIf(icon, false);
        return;
    }
    if (id == 17 || id == 18) {
        stopAt(marker, id == 17 ? kBannerMarker17 : kBannerMarker18);
        iconShown_ = true;
        showIf(icon, true);
        return;
    }
    stopAt(marker, kBannerMarkerNone);
    const GameData* row = event.secondRow != nullptr ? event.secondRow : event.entryRow;
    std::unique_ptr<MovieClip> clip;
    if (row != nullptr && !row->getClipFileName().isEmpty()) {
        clip = createExportedClip(row->getClipFileName(), row->getClipExportName());
    }
    // Also reached when the row names a file but no clip could be made from it.
    if (clip == nullptr) {
        clip = defaultEntryClip();
    }
    if (clip != nullptr && content != nullptr) {
        // Frames count from 0, so 1 is the second frame. It has to be set before the move below,
        // after which clip is empty and content owns the object.
        clip->gotoAndStop(id == 7 ? 1 : 0);
        content->setNamedInstance(homeName(kHomeBannerEntryClip), std::move(clip));
    }
    // Remembered because place sets the icon's visibility again on each update, after the button's
    // own.
    iconShown_ = id != 7;
    showIf(icon, iconShown_);
}

void GroupBanner::fillMember(const GroupBannerMember& member, bool freePlaces) {
    shownMember_ = std::make_unique<LongId>(member.playerId);
    MovieClip* content = childClip(clip_, kHomeBannerContent);
    // Stricter than the choice in update, which does not ask for member.second: a member can win
    // the card as looking and still get the plain frame.
    const bool looking = member.looking && member.count > 0 && member.second && freePlaces;
    stopAt(content, looking ? kBannerMemberLooking : kBannerMemberPlain);
    if (looking) {
        setText(childText(content, kHomeBannerValue), String::format("%d", member.value));
    }
    showIf(childClip(content, kHomeBannerVisible), member.visible);
    // The name goes to two fields, the kept member line and the plain name field. Either may be
    // missing on the chosen frame, and is then skipped.
    setNameLine(member.name);
    setText(childText(content, kHomeBannerName), member.name);
}

} // namespace ql
