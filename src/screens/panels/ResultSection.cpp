#include "screens/panels/ResultSection.h"

#include "screens/panels/CompositePanel.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/TextField.h"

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

EventProgressSection::EventProgressSection(CompositePanel& owner) : ResultSection(owner) {
    loadParts(String(kExport));
}

EventProgressSection::~EventProgressSection() = default;

void EventProgressSection::addShowActions(ActionSequence&) {}

EventRewardSection::EventRewardSection(CompositePanel& owner) : ResultSection(owner) {
    loadParts(String(kExport));
}

EventRewardSection::~EventRewardSection() = default;

void EventRewardSection::addShowActions(ActionSequence&) {}

} // namespace ql
