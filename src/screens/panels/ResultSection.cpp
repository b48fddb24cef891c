#include "screens/panels/ResultSection.h"

#include <algorithm>
#include <cmath>

#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "core/ActionSequence.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "screens/panels/CompositePanel.h"
#include "ui/ActionSet.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace ql {

ResultSection::ResultSection(CompositePanel& owner) : owner_(&owner) {
    if (MovieClip* clip = owner.getClip()) {
        clip->addChild(&container_);
    }
}

ResultSection::~ResultSection() {
    parts_.clear();
    container_.removeFromParent();
    owner_ = nullptr;
}

void ResultSection::loadParts(const String& exportName) {
    parts_.clear();
    if (const ClipFile* file = findClipFile(CompositePanel::kClipFile, exportName.c_str())) {
        addScreenAnchoredParts(container_, *file, exportName, parts_);
        parts_.erase(parts_.begin()); // the leading empty entry: index = anchor kind
    }
    parts_.resize(kPartCount);
    for (const auto& p : parts_) {
        if (p != nullptr) {
            p->stop();
        }
    }
}

MovieClip* ResultSection::part(int kind) const {
    return kind >= 0 && kind < static_cast<int>(parts_.size()) ? parts_[static_cast<size_t>(kind)].get() : nullptr;
}

MovieClip* ResultSection::findClip(const String& name) const {
    for (const auto& p : parts_) {
        if (p != nullptr) {
            if (MovieClip* clip = p->findMovieClipByString(name)) {
                return clip;
            }
        }
    }
    return nullptr;
}

TextField* ResultSection::findText(const String& name) const {
    for (const auto& p : parts_) {
        if (p != nullptr) {
            if (TextField* text = p->findTextFieldByString(name)) {
                return text;
            }
        }
    }
    return nullptr;
}

namespace {

// The localized key with the number in place of the token.
String withNumber(const char* key, const char* token, int64_t value) {
    return localized(String(key)).replace(String(token), String::format("%lld", static_cast<long long>(value)));
}

int32_t deviceModeKind() {
    const ClientBattleManager* manager = getClientBattleManager();
    return manager != nullptr ? manager->mode().deviceBattleKind : 0;
}

} // namespace

EventProgressSection::EventProgressSection(CompositePanel& owner) : ResultSection(owner) {
    loadParts(String(kExport));
    const ResultEventInfo& info = owner.eventInfo();
    variant_ = info.variant();
    if (MovieClip* header = part(kHeaderPart)) {
        header->gotoAndStopAtLabel(info.isCategoryEvent() ? kCategoryLabel
                                   : variant_ == 4        ? kVariant4Label
                                   : variant_ == 3        ? kVariant3Label
                                                          : kDefaultLabel);
    }
    TextField* goal = findText(String(kGoalText));
    countdownText_ = findText(String(kCountdownText));
    totalSeconds_ = secondsLeft_ = static_cast<float>(info.secondsLeft());
    const bool visible = isCountdownVisible();
    for (TextField* text : {goal, countdownText_}) {
        if (text != nullptr) {
            text->setVisible(visible);
        }
    }
    if (visible) {
        if (goal != nullptr) {
            goal->setText(withNumber(kGoalText, kCountToken, info.goalCount()));
        }
        if (countdownText_ != nullptr) {
            countdownText_->setText(String());
        }
    }
    countdownClip_ = findClip(String(kCountdownClip));
    if (countdownClip_ != nullptr) {
        countdownClip_->setVisible(visible);
        countdownClip_->gotoAndStop(0);
    }
    if (TextField* text = findText(String(kVariantText))) {
        text->setText(withNumber(kVariantText, kCountToken, variant_));
        text->setVisible(visible);
    }
}

EventProgressSection::~EventProgressSection() {
    countdownText_ = nullptr;
    countdownClip_ = nullptr;
}

bool EventProgressSection::isCountdownVisible() const {
    const CompositePanel& panel = owner();
    if (panel.stayOnEvent()) {
        const int32_t kind = deviceModeKind();
        const Table09Setting shown =
            kind == 1 ? Table09Setting::EventCountdownInDeviceBattle1 : Table09Setting::EventCountdownInDeviceBattle2;
        if (isTable9FlagClear(shown)) {
            return false;
        }
    }
    return panel.eventInfo().hasEventGoal() && panel.eventInfo().secondsLeft() > 0;
}

void EventProgressSection::update(float dt, float) {
    secondsLeft_ -= dt;
    if (!isCountdownVisible()) {
        return;
    }
    if (countdownText_ != nullptr) {
        const double shown = std::max(0.0, std::ceil(static_cast<double>(secondsLeft_)));
        countdownText_->setText(withNumber(kCountdownText, kTimeToken, static_cast<int64_t>(shown)));
    }
    if (countdownClip_ != nullptr) {
        const float fraction = std::clamp(secondsLeft_ / std::max(totalSeconds_, 0.001f), 0.0f, 1.0f);
        const int32_t last = std::max(countdownClip_->getFrameCount() - 1, 0);
        const int32_t frame = std::clamp(static_cast<int32_t>((1.0f - fraction) * static_cast<float>(last)), 0, last);
        countdownClip_->setVisible(true);
        countdownClip_->gotoAndStop(frame);
    }
}

int32_t EventProgressSection::markCount(bool categoryEvent, int32_t variant) {
    if (categoryEvent) {
        return 3;
    }
    return variant == 3 ? 4 : variant == 4 ? 5 : 3;
}

int EventProgressSection::patternCase() const {
    if (owner().eventInfo().isCategoryEvent()) {
        return 0;
    }
    return variant_ == 3 ? 1 : variant_ == 4 ? 2 : 3;
}

void EventProgressSection::addMarks(ActionSequence& sequence, const char* const patterns[4], int32_t reached,
                                    bool playsReached) {
    const int32_t n = markCount(owner().eventInfo().isCategoryEvent(), variant_);
    const char* pattern = patterns[patternCase()];
    for (int32_t i = 1; i < n; ++i) {
        MovieClip* mark = findClip(String::format(pattern, static_cast<int>(i)));
        if (mark == nullptr) {
            continue;
        }
        if (i == reached && playsReached) {
            mark->setVisible(true);
            mark->gotoAndStop(0);
            sequence.add(std::make_unique<SoundAction>(DataTables::findInTable4(String(kMarkSound))));
            sequence.add(std::make_unique<ClipRangeAction>(mark));
        } else {
            mark->gotoAndStop(i <= reached ? std::max(mark->getFrameCount() - 1, 0) : 0);
        }
    }
}

void EventProgressSection::addShowActions(ActionSequence& sequence) {
    const ResultEventInfo& info = owner().eventInfo();
    if (!info.hasEvent()) {
        reportError(String("battle result: the event progress without an event"));
        return;
    }
    const ResultFields& f = owner().fields();
    if (info.hasEventGoal()) {
        const char* sound = kGoalSounds[CompositePanel::isFirst(f) ? 0 : CompositePanel::isLow(f) ? 1 : 2];
        sequence.add(std::make_unique<SoundAction>(DataTables::findInTable4(String(sound))));
    }
    addMarks(sequence, kWinMarkPatterns, info.wins(), CompositePanel::isFirst(f));
    addMarks(sequence, kLossMarkPatterns, info.losses(), CompositePanel::isLow(f));
    if (!info.hasEventGoal()) {
        sequence.add(std::make_unique<DelayAction>(kFadeDelay));
        auto fade = std::make_unique<ActionSet>();
        for (int kind = 0; kind < kPartCount; ++kind) {
            if (MovieClip* p = part(kind)) {
                fade->add(std::make_unique<FadeOutAction>(kFadeTime, p));
            }
        }
        sequence.add(std::move(fade));
    }
}

EventRewardSection::EventRewardSection(CompositePanel& owner) : ResultSection(owner) {
    loadParts(String(kExport));
}

EventRewardSection::~EventRewardSection() = default;

void EventRewardSection::addShowActions(ActionSequence&) {}

} // namespace ql
