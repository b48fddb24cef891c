#pragma once

#include <cstdint>

#include "core/Array.h"

// The row makers of the scrolling reward lists: the list asks for the clip of row i, and the source makes
// a reward item view of entry i of its bundle, keeps it and hands out its clip. Every request makes a fresh
// view, also for a row asked before; the views (and their clips) live until the source goes. The list
// moves the views on every frame (update). Main thread only.

namespace ql {

class DisplayObject;
class RewardBundle;
class RewardItemView;

class RewardListSource {
public:
    // The bundle is not owned and must outlive the source.
    RewardListSource(const RewardBundle* bundle, int32_t mode);
    virtual ~RewardListSource();
    RewardListSource(const RewardListSource&) = delete;
    RewardListSource& operator=(const RewardListSource&) = delete;

    // The clip of entry `index`'s view in layout 11 when the bundle holds exactly one entry, of type 4,
    // else in layout 3. The index lies below the bundle's entry count (the list asks no other); a missing
    // entry gives null and keeps nothing. An entry whose type has no clip in that layout keeps its (empty)
    // view and gives null: the list shows no row for it.
    virtual DisplayObject* createItemClip(int index);
    // Moves every kept view on by a frame (models, icons, first-frame texts).
    void update(float dt);

    const RewardBundle* bundle() const { return bundle_; }
    int32_t mode() const { return mode_; }
    const Array<RewardItemView*>& views() const { return views_; }

protected:
    // Makes the view of the entry in the layout, keeps it and returns its clip.
    DisplayObject* keepView(int index, int32_t layout);

    const RewardBundle* bundle_;
    int32_t mode_;
    Array<RewardItemView*> views_; // owned, in the order made; each view shows an entry of the bundle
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
