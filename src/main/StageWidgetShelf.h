#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The widget shelf of the offline stage screen: offer cards, an event's progress, a sorted list with its
// pages and the small clip parts, and, frame by frame, the request panel, the selection popup, an overlay
// and a tooltip over them. Everything runs offline: what would go to the server is counted.

namespace ql {
class PopupManager;
class Sprite;
class Stage;
} // namespace ql

class StageWidgetShelf {
public:
    static constexpr float kCardX = 560.0f;
    static constexpr float kCardY = 520.0f;
    // Where the off-screen image of the clip parts stands, and its scale.
    static constexpr float kImageX = 60.0f;
    static constexpr float kImageY = 450.0f;
    static constexpr float kImageScale = 4.0f;
    // The carousel's top-left corner; the scrolling entry stands 50 points below it.
    static constexpr float kCarouselX = 230.0f;
    static constexpr float kCarouselY = 540.0f;

    explicit StageWidgetShelf(ql::Sprite& root);
    ~StageWidgetShelf();

    // The popups and touches of the frame (frames counts the whole run).
    void step(ql::Stage& stage, ql::PopupManager* popups, int frame, int frames, float dt);
    // Pixels of the first card's face in a read-back frame (rows from the top, 4 bytes a pixel).
    void countPixels(const uint8_t* rgba, int width, int height);
    // ", a widget shelf (...)" for the stage screen's line; empty when nothing was built.
    std::string summary() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
