#pragma once

#include <cstdint>
#include <map>
#include <memory>

// The list of the shown characters' live 3-D models, for the battle's reports. Each character visual owns
// its CharacterModel (made when its row's appearance names a model file, posed in the visual's update,
// released with the visual); the set only looks them up after the visuals' update and never owns one. A
// model whose visual went since is skipped. Main thread only.

namespace ql {

class CharacterModel;
class ObjectSet;

class CharacterModelSet {
public:
    CharacterModelSet();
    ~CharacterModelSet();
    CharacterModelSet(const CharacterModelSet&) = delete;
    CharacterModelSet& operator=(const CharacterModelSet&) = delete;

    // Takes the models of the set's character visuals (after the visuals' update of the frame; the
    // viewer's team and the frame time are the visuals' business and unused here).
    void update(const ObjectSet& set, int32_t localTeam, float dt);
    CharacterModel* find(int32_t objectId) const;
    int32_t live() const;
    int32_t made() const { return made_; }
    // Pose jobs queued by the character models since the set was made.
    int64_t poseJobs() const;
    // Of the live models: the parts they show and how many play animations.
    int32_t shownParts() const;
    int32_t animated() const;

private:
    std::map<int32_t, CharacterModel*> models_;
    int32_t made_ = 0;
    int64_t poseJobsAtStart_ = 0;
};

// The per-frame join of every pending model pose (character models first), before anything draws them;
// the number of jobs joined.
int finishPendingModelPoses();

} // namespace ql
