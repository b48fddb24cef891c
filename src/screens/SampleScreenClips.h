#pragma once

#include <memory>

// The sample clips of the screens, made from the name registry (screens/ScreenNames.h) and registered as
// built-in clip files: every named child of a screen stands in its layout part (buttons as a face with a
// label, texts as empty fields, clips with their labelled frames), laid out from the part's anchor into the
// screen. The home's panel set file holds the two speech bubbles and the panels' exports.

namespace ql {

class ClipFile;
struct ScreenLayoutNames;

namespace sample_clips {
inline constexpr const char kHomeLayoutFile[] = "builtin/home_layout.qc";
inline constexpr const char kHomePanelsFile[] = "builtin/home_panels.qc";
inline constexpr const char kLowerBubbleExport[] = "panel_bubble_lower";
inline constexpr const char kUpperBubbleExport[] = "panel_bubble_upper";
inline constexpr const char kBubbleArrow[] = "arrow";
inline constexpr const char kBubbleBackground[] = "bg";
inline constexpr const char kBubbleText[] = "text";
inline constexpr const char kButtonLabel[] = "label";
// The colours the image tests look for: the screen's backing and a button's face.
inline constexpr unsigned kBackingRgb = 0x1E2A44;
inline constexpr unsigned kButtonFaceRgb = 0xE8A030;
} // namespace sample_clips

// A clip file of a screen's sample layout: its root export and one export per layout part that holds
// children.
std::shared_ptr<ClipFile> makeSampleLayoutFile(const ScreenLayoutNames& layout);
// Every screen's sample layout and the panel set's file, made and registered once per process (again: the
// same files registered again).
void registerSampleScreenClips();
// A screen's clip file registered as a built-in file and kept for the screens to find by name (null
// removes it); findScreenClipFile answers it, else null.
void registerScreenClipFile(const char* name, std::shared_ptr<ClipFile> file);
const ClipFile* findScreenClipFile(const char* name);

} // namespace ql
