#pragma once

#include <cstdint>
#include <map>
#include <memory>

// The 3-D models of the shown characters: every shown character whose row names an appearance with a
// model file gets one CharacterModel, made when it first shows and released when it goes; each frame the
// models take the characters' facing and aim and queue their pose jobs. Until the character visuals own
// their models, the battle manager keeps this set. Main thread only.

namespace ql {

class CharacterModel;
class ObjectSet;

class CharacterModelSet {
public:
    CharacterModelSet();
    ~CharacterModelSet();
    CharacterModelSet(const CharacterModelSet&) = delete;
    CharacterModelSet& operator=(const CharacterModelSet&) = delete;

    // Brings the models to the set's characters (localTeam: the viewer's team), then updates each.
    void update(const ObjectSet& set, int32_t localTeam, float dt);
    CharacterModel* find(int32_t objectId) const;
    int32_t live() const { return static_cast<int32_t>(models_.size()); }
    int32_t made() const { return made_; }
    int64_t poseJobs() const { return poseJobs_; }
    // Of the live models: the parts they show and how many play animations.
    int32_t shownParts() const;
    int32_t animated() const;

private:
    std::map<int32_t, std::unique_ptr<CharacterModel>> models_;
    int32_t made_ = 0;
    int64_t poseJobs_ = 0;
};

// The per-frame join of every pending model pose (character models first), before anything draws them;
// the number of jobs joined.
int finishPendingModelPoses();

} // namespace ql
