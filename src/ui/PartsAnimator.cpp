#include "ui/PartsAnimator.h"

#include "core/Log.h"
#include "data/rows/Table52Data.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

PartsAnimator::PartsAnimator(const ClipFile* file, const String& exportName, MovieClip* host, bool shownAtOnce)
    : host_(host) {
    build(file, exportName, shownAtOnce);
}

PartsAnimator::PartsAnimator(const Table52Data* row, MovieClip* host, bool shownAtOnce) : row_(row), host_(host) {
    if (row == nullptr) {
        return;
    }
    const ClipFile* file = findClipFile(row->getClipFile(), row->getClipExport().c_str());
    build(file, row->getClipExport(), shownAtOnce);
}

PartsAnimator::~PartsAnimator() {
    reset();
}

std::unique_ptr<PartsAnimator> PartsAnimator::construct(const Table52Data* row, MovieClip* host, bool shownAtOnce) {
    return std::make_unique<PartsAnimator>(row, host, shownAtOnce);
}

void PartsAnimator::build(const ClipFile* file, const String& exportName, bool shownAtOnce) {
    if (file == nullptr || host_ == nullptr || exportName.isEmpty()) {
        return;
    }
    int shown = 0;
    for (int i = 0; i < kPartCount; ++i) {
        MovieClip* slot = host_->findMovieClip(kSlotNames[i]);
        const String name = exportName + kPartSuffixes[i];
        if (slot == nullptr || !file->hasExport(name.c_str())) {
            continue;
        }
        std::unique_ptr<MovieClip> part = file->instantiateExport(name.c_str());
        if (part == nullptr) {
            continue;
        }
        const int frames = part->getFrameCount();
        if (shownAtOnce) {
            part->gotoAndStop(frames > 0 ? frames - 1 : 0);
        } else {
            const int show = part->getFrameIndexByLabel(kShowLabel);
            part->playRangeOnce(show >= 0 ? show : 0, frames > 0 ? frames - 1 : 0);
        }
        slot->addChild(part.get());
        parts_[static_cast<size_t>(i)] = std::move(part);
        ++shown;
    }
    if (shown == 0) {
        reportError(String::format("no part of %s could be shown in its clip", exportName.c_str()));
    }
}

PartsAnimator& PartsAnimator::reset() {
    for (auto& part : parts_) {
        if (part != nullptr) {
            part->removeFromParent();
            part.reset();
        }
    }
    row_ = nullptr;
    host_ = nullptr;
    return *this;
}

MovieClip* PartsAnimator::part(int index) const {
    return index >= 0 && index < kPartCount ? parts_[static_cast<size_t>(index)].get() : nullptr;
}

int PartsAnimator::partCount() const {
    int count = 0;
    for (const auto& part : parts_) {
        count += part != nullptr ? 1 : 0;
    }
    return count;
}

} // namespace ql
