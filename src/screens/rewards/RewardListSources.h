#pragma once

#include <cstdint>

#include "core/Array.h"

// The row makers of the scrolling reward lists: the list asks for the clip of row i, and the source makes
// a reward view for entry i of its bundle and keeps it. Every request makes a fresh view, also for a row
// asked before; the views live until the source goes. Main thread only.

namespace ql {

class DisplayObject;
class RewardBundle;
class RewardSlotView;

class RewardListSource {
public:
    // The bundle is not owned and must outlive the source.
    RewardListSource(const RewardBundle* bundle, int32_t mode);
    virtual ~RewardListSource();
    RewardListSource(const RewardListSource&) = delete;
    RewardListSource& operator=(const RewardListSource&) = delete;

    // The view of entry `index` in layout 11 when the bundle holds exactly one entry, of type 4, else in
    // layout 3. The index lies below the bundle's entry count (the list asks no other); a missing entry
    // gives null and keeps nothing.
    virtual DisplayObject* createItemClip(int index);

    const RewardBundle* bundle() const { return bundle_; }
    int32_t mode() const { return mode_; }
    const Array<RewardSlotView*>& views() const { return views_; }

protected:
    // Makes the view of the entry in the layout, keeps it and returns it.
    DisplayObject* keepView(int index, int32_t layout);

    const RewardBundle* bundle_;
    int32_t mode_;
    Array<RewardSlotView*> views_; // owned, in the order made
};

// The same list without the entries of types 3, 4 and 30: their rows get no view (a debug line says so);
// every other entry is shown in layout 3.
class FilteredRewardListSource final : public RewardListSource {
public:
    static constexpr const char kSkippedEntryLine[] = "reward list: an entry of a track type has no row view";

    explicit FilteredRewardListSource(const RewardBundle* bundle) : RewardListSource(bundle, 0) {}
    DisplayObject* createItemClip(int index) override;
};

} // namespace ql
