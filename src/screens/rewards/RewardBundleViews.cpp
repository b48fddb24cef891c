#include <algorithm>
#include <cstring>

#include "screens/rewards/RewardViews.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/Table45Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeSettings.h"
#include "home/RewardLists.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// The assembly of a reward bundle's views in its popup clip (RewardViews.h). Main thread only.

namespace ql {

namespace {

namespace rp = reward_popup;

// Stops the clip at the label's frame; a missing label means frame 0.
void bundleViewsStopAt(MovieClip* clip, const String& label) {
    if (clip != nullptr) {
        clip->gotoAndStop(std::max(0, clip->getFrameIndexByLabel(label.c_str())));
    }
}

bool bundleViewsHasLabel(const MovieClip* clip, const String* label) {
    return clip != nullptr && label != nullptr && !label->isEmpty() && clip->getFrameIndexByLabel(label->c_str()) >= 0;
}

// The grade an entry shows: its value for grade-valued types, a character's item class, else -1.
int32_t bundleViewsEntryGrade(const RewardEntry& entry) {
    switch (entry.type) {
    case 2:
    case 23:
    case 27:
    case 31:
        return entry.value;
    case 3:
    case 30:
        return entry.row != nullptr ? getItemClass(entry.row) : 6;
    default:
        return -1;
    }
}

String bundleViewsGradeLabel(int32_t grade) {
    return grade >= 2 && grade <= 5 ? String::format(rp::kGradeFormat, grade) : String(rp::kGradeDefault);
}

// Mode 1: the frame-label text's frame when the clip has it, else a valid frame hint, else the grade.
void bundleViewsShowGrade(MovieClip* clip, const String* frameLabel, int32_t hint, int32_t grade) {
    if (clip == nullptr) {
        return;
    }
    if (bundleViewsHasLabel(clip, frameLabel)) {
        bundleViewsStopAt(clip, *frameLabel);
    } else if (hint >= 0 && hint < clip->getFrameCount()) {
        clip->gotoAndStop(hint);
    } else {
        bundleViewsStopAt(clip, bundleViewsGradeLabel(grade));
    }
}

// The label a bundle of one entry shows by the entry's type: the type's table-45 row text in the column
// numbered by the entry's value (Text<value>), else the label of its type group; empty for other types.
String bundleViewsSingleEntryLabel(const RewardBundle& bundle, const RewardEntry& entry) {
    if (const Table45Data* row = findTable45RowById(rewardClipTypeId(entry)); row != nullptr) {
        const String column = String::format("Text%d", entry.value);
        for (int c = 0; c < table45_texts::kColumnCount; ++c) {
            if (std::strcmp(table45_texts::kColumnNames[c], column.c_str()) == 0 && !row->cellText(c).isEmpty()) {
                return row->cellText(c);
            }
        }
    }
    switch (entry.type) {
    case 16:
    case 1:
    case 20:
        return String::format(rp::kTypeLabelFormat, entry.type);
    case 21:
        return String::format(rp::kTypeLabelFormat, 20);
    case 0:
    case 6:
    case 10:
    case 14:
    case 15:
    case 40:
        return String::format(rp::kTypeLabelFormat, 0);
    case 4:
        return rewardCheckItemReward(entry, currentRewardHomeContext(), bundle.f4) ? String::format(rp::kTypeLabelFormat, 4)
                                                                                   : String();
    default:
        return String();
    }
}

// Places a view in the target's slot: at the slot's index; a text-field slot centres it in the field's box
// (its stored rectangle), any other slot gives it its position and scale; the slot is hidden.
bool bundleViewsPlaceInSlot(MovieClip* target, int slot, RewardSlotView& view) {
    const String name = String::format(rp::kSlotFormat, slot);
    DisplayObject* place = target != nullptr ? target->getChildByName(name.c_str()) : nullptr;
    if (place == nullptr) {
        if (target != nullptr) {
            debugLog(String::format("reward views: no slot '%s'", name.c_str()));
        }
        return false;
    }
    target->addChildAt(&view, target->getChildIndex(place));
    if (place->isTextField()) {
        const QuadRect& box = static_cast<const TextField*>(place)->getBox();
        view.setPosition(place->getX() + (box.left + box.right) * 0.5f, place->getY() + (box.top + box.bottom) * 0.5f);
    } else {
        view.setPosition(place->getX(), place->getY());
        view.setScale(place->getScaleX(), place->getScaleY());
    }
    place->setVisible(false);
    return true;
}

void bundleViewsSlots(std::vector<std::unique_ptr<RewardSlotView>>& views, const RewardBundle& bundle, MovieClip* root) {
    const Table69Data* row = bundle.slotDefinition();
    if (row == nullptr || !reward_slots::matchesBundle(row, bundle)) {
        reportError("", true);
    }
    std::vector<const RewardEntry*> left = bundle.collectEntries();
    for (int32_t slot = 0; slot < reward_slots::slotCount(row); ++slot) {
        const int found = reward_slots::findSlotEntry(left, reward_slots::slotTypeCode(row, slot));
        if (found < 0) {
            debugLog(String::format("reward views: no entry for slot %d", slot));
            continue;
        }
        const RewardEntry* entry = left[static_cast<size_t>(found)];
        left.erase(left.begin() + found);
        const String& clipName = reward_slots::slotClipName(row, slot);
        DisplayObject* place = root != nullptr ? root->getChildByName(clipName.c_str()) : nullptr;
        auto* clip = place != nullptr && place->isMovieClip() ? static_cast<MovieClip*>(place) : nullptr;
        if (clip == nullptr) {
            debugLog(String::format("reward views: no clip '%s' for slot %d", clipName.c_str(), slot));
            continue;
        }
        const String& layoutName = reward_slots::slotLayoutName(row, slot);
        const int32_t code = parseRewardLayoutName(layoutName);
        if (code < 0) {
            debugLog(String::format("reward views: no layout '%s' for slot %d", layoutName.c_str(), slot));
            continue;
        }
        // The view fills the slot's clip; it goes in with it so that the clip's drawing moves it on.
        auto view = makeRewardSlotView(*entry, code, clip);
        clip->addChild(view.get());
        views.push_back(std::move(view));
    }
}

} // namespace

DisplayObject* buildRewardBundleViews(std::vector<std::unique_ptr<RewardSlotView>>& views, const RewardBundle& bundle,
                                      MovieClip* root, const String& title, bool single, bool hasExtra, int32_t mode) {
    MovieClip* featuredChild = root != nullptr ? root->findMovieClip(rp::kFeaturedChild) : nullptr;
    if (mode < 0) {
        mode = featuredChild != nullptr ? 1 : 0;
    }
    MovieClip* target = featuredChild != nullptr ? featuredChild : root;
    DisplayObject* result = single ? nullptr : target;
    // With `single` a view gives its clip away and that clip is the result.
    const auto standAlone = [&result](RewardSlotView& view) {
        view.setHoldsClip(false);
        result = view.clip() != nullptr ? static_cast<DisplayObject*>(view.clip()) : &view;
    };
    // The target stops at its last frame when the bundle asks for it, else at frame 0 (mode 1 shows its
    // heading there instead). Done before the views go in: a frame change rebuilds a clip's children.
    if (target != nullptr && !single && mode != 1) {
        target->gotoAndStop(bundle.wantsLastFrame() ? std::max(0, target->getFrameCount() - 1) : 0);
    }
    const bool plain = bundle.isPlainList() || bundle.isMainOffer();
    int32_t frameHint = -1;
    int32_t grade = -1;

    if (mode == 2) {
        bundleViewsSlots(views, bundle, root);
    } else {
        const std::vector<const RewardEntry*> list = bundle.collectEntries();
        const int count = static_cast<int>(list.size());
        const bool featured = mode == 1 && !list.empty() && RewardBundle::isFeaturedType(list.front()->type);
        size_t next = 0;
        int slot = 0;
        if (mode == 1 && featured) {
            const RewardEntry& first = *list.front();
            bundleViewsStopAt(target, String::format(rp::kFeaturedHeadingFormat, std::max(1, count - 1)));
            const String* second = bundle.secondText();
            const bool valueFrame = (second != nullptr && *second == String(rp::kValueFrameText)) || bundle.optionFlag();
            frameHint = valueFrame && first.value >= 0 && first.type != 4 && first.type != 24 ? first.value : -1;
            MovieClip* place = target != nullptr ? target->findMovieClip(rp::kFeaturedItem) : nullptr;
            const bool itemType = first.type == 4 || first.type == 24;
            bundleViewsStopAt(place, String(itemType ? rp::kFeaturedItemLabel : rp::kFeaturedCharacterLabel));
            bundleViewsStopAt(place != nullptr ? place->findMovieClip(rp::kFeaturedInner) : nullptr,
                              String(rp::kFeaturedInnerLabel));
            grade = bundleViewsEntryGrade(first);
            auto view = makeRewardSlotView(first, 28, single ? nullptr : place);
            if (place != nullptr && !single) {
                place->addChild(view.get());
            }
            if (single) {
                standAlone(*view);
            }
            views.push_back(std::move(view));
            next = 1;
            slot = 1;
        } else if (mode == 1) {
            bundleViewsStopAt(target, count <= 1 ? String(rp::kSingleHeading)
                                                 : String::format(rp::kListHeadingFormat, count));
            slot = 1;
        }
        for (size_t n = next; n < list.size(); ++n, ++slot) {
            auto view = makeRewardSlotView(*list[n], rewardLayoutCode(bundle, mode, static_cast<int>(n)));
            if (single) {
                standAlone(*view);
            } else {
                bundleViewsPlaceInSlot(target, slot, *view);
            }
            views.push_back(std::move(view));
        }
    }

    // The result of `single` (the last view's clip) stops at its last frame when the bundle asks for it,
    // else at frame 0, before its grade clips are set (a frame change rebuilds a clip's children).
    auto* resultClip = dynamic_cast<MovieClip*>(result);
    if (single && resultClip != nullptr) {
        resultClip->gotoAndStop(bundle.wantsLastFrame() ? std::max(0, resultClip->getFrameCount() - 1) : 0);
    }

    // The frames, the title and the slots of the popup clip (or of the result without one).
    MovieClip* base = root != nullptr ? root : resultClip;
    MovieClip* frameClip = base;
    if (base != nullptr && !plain) {
        if (MovieClip* child = base->findMovieClip(rp::kFrameChild)) {
            frameClip = child;
        }
    }
    MovieClip* gradeClip = frameClip != nullptr ? frameClip->findMovieClip(rp::kGradeClip) : nullptr;
    const String* frameLabel = bundle.frameLabelText();
    if (mode == 1) {
        bundleViewsShowGrade(gradeClip, frameLabel, frameHint, grade);
        MovieClip* back = frameClip != nullptr ? frameClip->findMovieClip(rp::kSecondGradeClip) : nullptr;
        if (!hasExtra || bundle.optionRow() == nullptr) {
            bundleViewsStopAt(back, bundleViewsGradeLabel(grade));
        } else {
            bundleViewsShowGrade(back, frameLabel, frameHint, grade);
        }
        // The second grade clip is decoration over the featured entry: it takes no touches.
        if (back != nullptr) {
            back->setInteractive(false);
        }
    } else if (!bundle.isMainOffer() && gradeClip != nullptr) {
        const std::vector<const RewardEntry*> list = bundle.collectEntries();
        String label;
        if (bundleViewsHasLabel(gradeClip, frameLabel)) {
            label = *frameLabel;
        } else if (bundle.kind == 3) {
            label = String(rp::kKind3Label);
        } else if (list.size() == 1) {
            label = bundleViewsSingleEntryLabel(bundle, *list.front());
        }
        bundleViewsStopAt(gradeClip, label);
    }
    if (base != nullptr) {
        if (!plain && bundle.kind != 5) {
            base->setTextFieldText(rp::kTitleField, title);
        }
        for (int n = 0; n < rp::kHiddenSlots && target != nullptr; ++n) {
            if (DisplayObject* place = target->getChildByName(String::format(rp::kSlotFormat, n).c_str())) {
                place->setVisible(false);
            }
        }
        if (DisplayObject* badge = base->getChildByName(rp::kBadgeChild)) {
            badge->setVisible(bundle.isBadgeShown());
        }
    }

    // The counter.
    MovieClip* counterClip = resultClip;
    const int32_t kind = bundle.counterKind();
    const int32_t value = bundle.counterValue();
    if (kind == 1 && value > 1) {
        showRewardCounter(counterClip, 1, value, String(), 0);
        return result;
    }
    if ((kind == 2 || kind == 3) && value != 0) {
        showRewardCounter(counterClip, 2, 0, String(kind == 2 ? rp::kCounterDaysKey : rp::kCounterUsesKey), value);
        return result;
    }
    if (kind < 0 || kind > 3 || value < 0) {
        debugLog(String::format("reward views: no counter of kind %d with %d", kind, value));
    }
    showRewardCounter(counterClip, 0, 0, String(), 0);
    return result;
}

void showRewardCounter(MovieClip* clip, int32_t kind, int32_t number, const String& text, int32_t second) {
    if (clip == nullptr) {
        return;
    }
    TextField* first = clip->findTextField(rp::kCounterField);
    TextField* more = clip->findTextField(rp::kCounterMoreField);
    const String value = String::format("%d", second);
    const auto show = [](TextField* field, const String& shown) {
        if (field != nullptr) {
            field->setText(shown);
            field->setVisible(true);
        }
    };
    const auto hide = [](TextField* field) {
        if (field != nullptr) {
            field->setVisible(false);
        }
    };
    if (kind == 1) {
        show(first, localizedTextOr(rp::kCounterTextKey, "x<NUMBER>")
                        .replace(String(rp::kNumberPlaceholder), String::format("%d", number)));
        hide(more);
        return;
    }
    if (kind != 2) {
        hide(first);
        hide(more);
        return;
    }
    const String* localized = localize(text);
    const String whole = localized != nullptr ? *localized : text;
    const int cut = whole.indexOf('\n');
    if (cut < 0) {
        debugLog(String::format("reward counter: no second line in '%s'", whole.c_str()));
        show(first, whole.replace(String(rp::kValuePlaceholder), value));
        hide(more);
        return;
    }
    show(first, whole.substring(0, cut).replace(String(rp::kValuePlaceholder), value));
    show(more, whole.substring(cut + 1).replace(String(rp::kValuePlaceholder), value));
}

} // namespace ql
