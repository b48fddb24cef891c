#pragma once

#include <memory>
#include <string>

// The offline stage's two-target view: a small cube model shown through a two-target sprite, its second
// target a silhouette of the cube drawn with an override material. Main thread, with the stage's device.

namespace ql {

class Sprite;
class ql3dContext;

class StageTwoTargetView {
public:
    // Hangs the sprite (64 x 64) in `parent` at (x, y); nothing is shown without a device.
    StageTwoTargetView(std::shared_ptr<ql3dContext> device, Sprite& parent, float x, float y);
    ~StageTwoTargetView();
    StageTwoTargetView(const StageTwoTargetView&) = delete;
    StageTwoTargetView& operator=(const StageTwoTargetView&) = delete;

    // Turns the cube by the frame's time.
    void advance(float dt);
    // ", a two-target sprite ..." for the stage's line (empty without a device).
    std::string summary() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace ql
