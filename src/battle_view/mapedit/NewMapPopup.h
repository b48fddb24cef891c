#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The new-map popup's choices: a game mode (a row of table 48, offered in table order) and a template of
// that mode (an enabled row of table 54 that lists the mode), each stepped forwards and backwards with
// wrapping, and the create button, which sends the create-map request (12100) once with the mode's kind,
// the typed name and the template. A mode change keeps the chosen template when the new mode offers it,
// else takes the new mode's first. Main thread only.

namespace ql {

class Table48Data;
class Table54Data;

namespace new_map {
inline constexpr int32_t kCreateType = 12100;
inline constexpr const char kNoTemplateText[] = "Choose a map template first.";
inline constexpr const char kNoModeText[] = "Choose a game mode first.";
} // namespace new_map

// i taken modulo n into 0 .. n - 1 (n of 0 leaves i).
int32_t wrapIndex(int32_t i, int32_t n);
// Every enabled row of table 54 whose modes contain the mode row, in table order, each once; none for a
// null mode.
std::vector<const Table54Data*> templatesForMode(const Table48Data* mode);

class NewMapPopup {
public:
    // The modes of table 48 in table order; none chosen yet.
    NewMapPopup();
    // Chooses mode i (wrapped); the template list follows the mode.
    void selectMode(int32_t i);
    void stepMode(int32_t step);
    // Chooses template i (wrapped); nothing without a mode or templates.
    void selectTemplate(int32_t i);
    void stepTemplate(int32_t step);
    // The create button: sends the request when a mode and a template are chosen (once), else shows why
    // not. True when the request went out.
    bool create();

    const Table48Data* mode() const;
    const Table54Data* chosenTemplate() const;
    // Whether the no-template marker shows.
    bool noTemplateShown() const { return modeIndex < 0 || templateIndex < 0 || chosenTemplate() == nullptr; }

    std::vector<const Table48Data*> modes;
    int32_t modeIndex = -1;
    std::vector<const Table54Data*> templates;
    int32_t templateIndex = -1;
    bool busy = false;
    String name; // the popup's text field
    int32_t errorsReported = 0;
    String lastFloatingText;

private:
    void showText(const char* text);
};

} // namespace ql
