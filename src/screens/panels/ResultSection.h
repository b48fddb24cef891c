#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// A section of the battle result popup drawn over its own clips: ten screen-anchored parts of one export
// (null where the export has no part of a kind) in a container at the top of the popup's clip, with a
// reveal that the stage builders append to their stage and a per-frame step. The battle event's progress
// (when the result carries an event) and its reward (when the event is still incomplete) are sections.
// Main thread only.

namespace ql {

class ActionSequence;
class CompositePanel;
class MovieClip;
class TextField;

class ResultSection {
public:
    static constexpr int kPartCount = 10;

    explicit ResultSection(CompositePanel& owner);
    virtual ~ResultSection();
    ResultSection(const ResultSection&) = delete;
    ResultSection& operator=(const ResultSection&) = delete;

    // Appends the section's reveal to a stage's sequence.
    virtual void addShowActions(ActionSequence& sequence) = 0;
    // Per frame: the frame time and the stage's scaled frame time (the base does nothing).
    virtual void update(float /*dt*/, float /*scaled*/) {}

    // The ten parts of the export under the container, stopped (a kind the export lacks stays null).
    void loadParts(const String& exportName);
    // The first part, in anchor order, holding a clip / a text field of that name; null when none does.
    MovieClip* findClip(const String& name) const;
    TextField* findText(const String& name) const;
    MovieClip* part(int kind) const;
    Sprite& container() { return container_; }
    CompositePanel& owner() const { return *owner_; }

private:
    CompositePanel* owner_;
    Sprite container_;
    std::vector<std::unique_ptr<MovieClip>> parts_;
};

// The running battle event's progress (shown in stage 0).
class EventProgressSection final : public ResultSection {
public:
    static constexpr const char* kExport = "result_event_progress";
    explicit EventProgressSection(CompositePanel& owner);
    ~EventProgressSection() override;
    void addShowActions(ActionSequence& sequence) override;
};

// The reward of the event's next level (shown in the reward stage).
class EventRewardSection final : public ResultSection {
public:
    static constexpr const char* kExport = "result_event_reward";
    explicit EventRewardSection(CompositePanel& owner);
    ~EventRewardSection() override;
    void addShowActions(ActionSequence& sequence) override;
};

} // namespace ql
