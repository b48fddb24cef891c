#pragma once

#include <memory>

#include "core/String.h"
#include "ui/ClipWidget.h"

// A selectable card of a data row with its model: a game button on the card's export (the game's special
// choice row has its own export with a text; every other row's export keeps its marker hidden), the row's
// model viewport over the card when the row has one, a selected flag that picks the state frame and a
// flash that fades from the button at four units a second. Main thread only.

namespace ql {

class GameButton;
class GameData;
class MovieClip;
class ModelViewportDisplay;

namespace model_choice_card {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kSpecialExport[] = "model_choice_special";
inline constexpr const char kExport[] = "model_choice_card";
// The special choice row: the row of this name (our choice of the game's fixed name).
inline constexpr const char kSpecialRowName[] = "random_choice";
inline constexpr const char kStateChild[] = "state";
inline constexpr const char kTextField[] = "text";
inline constexpr const char kSpecialKey[] = "TID_MODEL_CHOICE_RANDOM";
inline constexpr const char kMarkerChild[] = "marker";
inline constexpr float kFlashFadePerSecond = 4.0f;
} // namespace model_choice_card

class ModelChoiceCard final : public ScalableWidget {
public:
    explicit ModelChoiceCard(const GameData* row);
    ~ModelChoiceCard() override;

    static bool isSpecialChoiceRow(const GameData* row);

    // The width of its button.
    float getWidth() const override;
    void update(float dt) override;

    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    void flash(float amount) { flash_ = amount; }
    float flashAmount() const { return flash_; }
    const GameData* row() const { return row_; }
    GameButton* button() const { return button_.get(); }
    // The button's card clip (null without one).
    MovieClip* cardClip() const;
    DisplayObject* marker() const { return marker_; }
    ModelViewportDisplay* model() const { return model_.get(); }

private:
    std::unique_ptr<GameButton> button_;
    std::unique_ptr<ModelViewportDisplay> model_;
    const GameData* row_ = nullptr;
    DisplayObject* marker_ = nullptr;
    bool selected_ = false;
    float flash_ = 0.0f;
};

} // namespace ql
