#pragma once

#include <cstdint>

// The 3-D model of one character in the battle view: made by the character's visual when its appearance
// names a model file, kept for the character's lifetime and released with the visual. Main thread only,
// but for the pose work it hands to the worker pool.

namespace ql {

class CharacterVisual;

class CharacterModel {
public:
    explicit CharacterModel(CharacterVisual* visual);
    ~CharacterModel();
    CharacterModel(const CharacterModel&) = delete;
    CharacterModel& operator=(const CharacterModel&) = delete;

    // Once a frame, at the end of the visual's update (dt in seconds).
    void updateMotion(float dt);

    CharacterVisual* visual = nullptr;
};

}  // namespace ql
