#pragma once

#include <memory>
#include <vector>

#include "core/String.h"

// Clips as screens take them: exports loaded with their text fields localised by instance name, and
// instances whose name carries the button marker turned into buttons.
//
// A text field named like a localisation key (more than three characters, starting with "TID_") shows the
// localised text of its name. An instance clip whose name contains "btn" becomes a Button holding the
// former instance as its content, with the label of the key "TID_BUTTON_" + the name in upper case.

namespace ql {

class Button;
class IButtonListener;
class MovieClip;
class TextField;

namespace clip_init {
inline constexpr const char kKeyPrefix[] = "TID_";
inline constexpr const char kButtonMarker[] = "btn";
inline constexpr const char kButtonLabelPrefix[] = "TID_BUTTON_";
} // namespace clip_init

bool isLocalizationKeyName(const String& name);
// The field's text becomes the localised text of `name` when the name is a key.
void localizeFromInstanceName(TextField& field, const String& name);
// Every named text field of the clip and of the clips and sprites below it.
void localizeTextFields(MovieClip& clip);
// createExportedClip, then localizeTextFields; null when the export cannot be made (reported there).
std::unique_ptr<MovieClip> loadClipInitNamed(const String& fileName, const String& exportName);
// Turns the marked instance clips (recursively) into buttons owned by their clips; `created` lists them.
void createGameButtonsByName(MovieClip& clip, IButtonListener* listener, std::vector<Button*>& created);

} // namespace ql
