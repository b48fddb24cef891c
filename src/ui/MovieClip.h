#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"
#include "ui/TextField.h"

// A display object that plays a timeline definition of a clip file.
//
// A clip owns one instance per child of its definition (made when the clip is built, in the definition's
// child order); the definition's child-name list names them. Each frame places some of the instances, in
// display order, with a matrix and a colour transform of the file; instances a frame does not place leave
// the display list and come back when a later frame places them. Children whose definition is missing
// from the file leave their slot empty. A timeline without frame records shows every instance on every
// frame.
//
// Playback. playState 0 plays forward (looping the whole timeline, or the range when loopRange is set, or
// stopping on the range's end frame), 1 plays toward the end frame (backward when it lies before the
// current frame) and stops there, 2 is stopped. The frame advances in draw(dt): a frame stays for at
// least one frame duration (1 / frame rate; a rate of 0 never advances). playbackMode 0 moves one frame
// per draw however late it is; modes 1 and 2 skip the whole frames that elapsed, and mode 2 also
// interpolates the instances toward the next frame.

namespace ql {

class ClipDefinition;
class ClipWidget;
class GameData;
class TextField;
class ClipFile;
struct ClipPlacement;

class MovieClip : public Sprite {
public:
    // kPaused: held where it stands by pauseClipsRecursive until resumeClipsRecursive plays it on.
    enum PlayState : uint8_t { kPlaying = 0, kPlayingToEnd = 1, kStopped = 2, kPaused = 3 };
    // The frame label hasFixedLabel looks for.
    static constexpr const char* kFixedLabel = "fixed";

    // Use ClipDefinition::instantiate or ClipFile::instantiateExport.
    MovieClip(const ClipFile& file, const ClipDefinition& definition);
    ~MovieClip() override;
    // A clip of nothing: no export name, no instances, no frames; on frame 0, range 0 to -1, not looping,
    // playing (what stands in for a clip that could not be made).
    static std::unique_ptr<MovieClip> createEmpty();
    // Lays out every text field below `sprite` (its children, and a clip's named instances shown or not)
    // by measuring it, so the glyphs are ready before the first frame shows them.
    static void layoutTexts(Sprite& sprite);
    // Makes the shapes among the named instances (recursively through clips) touch targets: their parent
    // sprites become interactive, and each shape tests touches against its outline when `precise` is set
    // (against its box on the stage otherwise).
    void setShapesTouchable(bool precise);

    bool isMovieClip() const override { return true; }

    const ClipFile& getClipFile() const { return *file_; }
    // The resource file the clip comes from: its clip file's path.
    const String& resourceFile() const;
    // Which file and export a clip was made from: the file's path (without the resource scheme) and the
    // clip's export name, the pair releaseClipExport and createExportedClip take.
    struct ClipReference {
        String fileName;
        String exportName;
    };
    ClipReference getClipReference() const;
    const ClipDefinition& getDefinition() const { return *definition_; }
    // The export name of the clip's definition (empty for a clip that is not exported).
    const String& getExportName() const;

    int getFrameCount() const { return frameCount_; }
    // Seconds per frame (infinite for a frame rate of 0).
    float getSecondsPerFrame() const { return frameDuration_; }
    float getFrameTime() const { return frameDuration_; }
    // A new pace: seconds per frame (not above 0, or not a number: left as it is).
    void setFrameTime(float seconds);

    // Playback.
    // A signed 16-bit value (a timeline has at most 32767 frames); -1 before the first frame is shown.
    int16_t getCurrentFrame() const { return static_cast<int16_t>(currentFrame_); }
    // The clip shows its frame 1 (its second).
    bool isAtFrameOne() const { return currentFrame_ == 1; }
    uint8_t getPlayState() const { return playState_; }
    int getRangeStart() const { return rangeStart_; }
    int getRangeEnd() const { return rangeEnd_; }
    bool isLoopingRange() const { return loopRange_; }
    // A new play state; the frame timer starts again at 0 when it changes.
    void setPlayState(uint8_t state);
    // The play range's end: none (-1, the clip plays on past its last frame) when open, else its last frame.
    void setPlayToEnd(bool open) { rangeEnd_ = open ? -1 : frameCount_ - 1; }
    float getFrameTimer() const { return frameTimer_; }
    void setFrameTimer(float seconds) { frameTimer_ = seconds; }
    // Applies frame n (outside 0 .. count - 1 nothing but the end-frame test happens).
    void gotoFrame(int n);
    void playRange(int start, int end, uint8_t state, bool loop);
    void gotoAndStop(int n);
    void playRangeOnce(int start, int end) { playRange(start, end, kPlayingToEnd, false); }
    void playLabelRange(const char* startLabel, const char* endLabel, bool loop);
    void playBetweenLabels(const String& first, const String& second, bool loop) {
        playLabelRange(first.c_str(), second.c_str(), loop);
    }
    // From the label to no end label (frame -1: the range stays open), not looping.
    void playFromLabel(const String& label) { playLabelRange(label.c_str(), nullptr, false); }
    // Plays from the current frame back (or on) to `frame` and stops there.
    void playBackwardTo(int frame) { playRange(getCurrentFrame(), frame, kPlayingToEnd, false); }
    // Whether a frame label equals kFixedLabel.
    bool hasFixedLabel() const { return getFrameIndexByLabel(kFixedLabel) >= 0; }
    // Whether the clip plays (forward or toward its range end).
    bool isPlaying() const { return playState_ == kPlaying || playState_ == kPlayingToEnd; }
    // The frame step mode of this clip and of each clip among its direct children (Sprite::playbackMode).
    void setModeShallow(uint8_t mode);
    // Plays every frame once from frame 0 and stops on the last one.
    void play();
    void stop();
    // The highest frame that bears the label (exact, case-sensitive), or -1.
    int getFrameIndexByLabel(const char* label) const;
    int findFrameLabelString(const String& label) const { return getFrameIndexByLabel(label.c_str()); }
    // The label of frame n (empty without one, or for a frame outside the timeline).
    const String& getFrameLabel(int n) const;
    // Plays forward from start to end, looping the range when `loop` is set, else stopping on its end.
    void playForwardRange(int start, int end, bool loop = false) { playRange(start, end, kPlaying, loop); }
    void gotoAndStopAtLabel(const char* label) { gotoAndStop(getFrameIndexByLabel(label)); }
    // Shows the frame at `seconds` into the timeline (wrapped into it; a negative time shows nothing anew)
    // and plays forward from there; every clip instance, shown or not, is sent to the same time.
    void gotoTime(float seconds);
    // Seconds the timeline lasts (0 for a frame rate of 0); its frame count is getFrameCount().
    float getDuration() const;
    // Plays on forward from the current frame (state 0, frame timer 0 when it was not playing forward);
    // the range and its loop flag stay as they are.
    void resumeForward();
    void resetToFirstFrame();
    // The same reset, recursing over the children shown after frame 0.
    void resetShownToFirstFrame();
    void stopAllRecursive();
    // This clip and every clip below it play from frame 0 to their last frame once, depth first.
    void playAllOnce();
    // This clip and every clip below it play forward again (a clip already playing forward keeps its
    // frame timer; its children are still visited), depth first.
    void resumeForwardRecursive();

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    void setInteractive(bool interactive) override;
    DisplayObject* removeChildAt(int index) override;

    // Instance slots: one per child of the definition.
    int getInstanceCount() const { return static_cast<int>(instances_.size()); }
    DisplayObject* getInstance(int index) const;
    DisplayObject* getNamedInstance(int index) const { return getInstance(index); }
    // Depth first over the named instances: the first whose name equals `name` byte for byte.
    DisplayObject* findDescendantByName(const String& name) const;
    MovieClip* findDescendantClip(const String& name) const;
    // The name of instance slot `index` (empty when the definition gives none or the index is outside).
    const String& getInstanceName(int index) const;
    // The name of the instance slot that holds `child` (empty when the clip does not hold it).
    const String& getInstanceName(const DisplayObject* child) const;

    // The first instance with that name (ignoring case), of any kind / of the given kind; null when none.
    DisplayObject* getChildByName(const char* name) const;
    // The named text field among the descendants shows the row's name; that field, or null without one
    // (or without a row). See ui/RowTextHelpers.h.
    TextField* setChildTextFromSource(const char* name, const GameData* row);
    TextField* findTextField(const char* name) const;
    MovieClip* findMovieClip(const char* name) const;
    // Sets the text of the named text field; nothing when there is no such field.
    void setTextFieldText(const char* name, const String& text);
    TextField* findTextFieldByString(const String& name) const { return findTextField(name.c_str()); }
    // setTextFieldText, with a warning naming a missing field; false then.
    bool setTextFieldTextOrWarn(const char* name, const String& text);
    // The named field's text, fitted from its designed size (one line to its width, wrapped to its height).
    // A missing field is reported with its name; false then.
    bool setTextFieldTextFitted(const char* name, const String& text);
    // The same, then a wrapped field's size is what its widest line needs, and the height is fitted.
    bool setTextFieldTextRefit(const char* name, const String& text);
    // The widget's named child (through its virtual ClipWidget::getChildByName) shows the text when it is
    // a text field; that field, or null (a debug line names a missing child when `warn` is set).
    static TextField* setDescendantText(const ClipWidget& widget, const char* name, const String& text, bool warn);
    // Sets the visible flag of the named child when it is found; that child, or null.
    DisplayObject* setChildVisible(const char* name, bool visible);
    DisplayObject* setChildVisibleByString(const String& name, bool visible) {
        return setChildVisible(name.c_str(), visible);
    }
    void gotoAndStopAtLabelString(const String& label) { gotoAndStopAtLabel(label.c_str()); }
    // Stops at the frame nearest to the fraction (clamped to 0..1) of the timeline.
    void gotoFraction(float fraction);
    // The named text field shows the number (with thousands separators when `grouped`); false when absent.
    bool setChildNumber(const char* name, long long value, bool grouped = false);
    // Puts `object` into the named instance slot (exact name; the first match). An empty slot shows it at
    // once where the current frame places that instance; a slot holding another object has it replaced
    // in its place (matrix and colour), the old one deleted; the same object changes nothing. False (the
    // object dropped) when no instance has the name.
    bool setNamedInstance(const char* name, std::unique_ptr<DisplayObject> object);
    // Takes the child out of its instance slot and the display list, handing it back (null when it is not
    // an instance of this clip).
    std::unique_ptr<DisplayObject> removeChildInstance(DisplayObject* child);
    // Puts `replacement` in the place of instance `old` (taking its matrix, colour and display index); the
    // clip owns the replacement and hands `old` back to the caller. Null when `old` is not an instance.
    std::unique_ptr<DisplayObject> replaceChild(DisplayObject* old, std::unique_ptr<DisplayObject> replacement);
    // The child of `parent` named `childName` (ignoring case) gives its place (matrix, colour transform and
    // display index) to a new clip of the file's export, and is deleted; the new clip, owned by `parent`.
    // A missing child is reported and gives null (no clip is made); so does an export that cannot be made
    // (the child then stays).
    static MovieClip* replaceChildWithClip(MovieClip& parent, const String& childName, const String& fileName,
                                           const String& exportName);
    // Whether `object` is one of the clip's instances (what replaceChild can replace).
    bool isInstance(const DisplayObject* object) const;
    // The named child clip (null when absent or not a clip).
    MovieClip* findMovieClipByString(const String& name) const { return findMovieClip(name.c_str()); }
    // Deletes every text field child whose text is empty, recursing into clip children.
    void removeEmptyTextFields();

private:
    friend class ClipDefinition;
    void adoptInstance(std::unique_ptr<DisplayObject> instance);
    // After the instances: flags, interactivity, frame 0.
    void start();
    void tweenToNextFrame(float fraction);
    // Whether a keyframe record of the current frame places instance slot `instance`.
    bool currentFrameMentions(size_t instance) const;

    const ClipFile* file_;
    const ClipDefinition* definition_;
    std::vector<std::unique_ptr<DisplayObject>> instances_;
    float frameTimer_ = 0.0f;
    float frameDuration_ = 0.0f;
    int currentFrame_ = -1;
    int rangeStart_ = 0;
    int rangeEnd_ = -1;
    int frameCount_ = 0;
    uint8_t playState_ = kPlaying;
    bool loopRange_ = false;
};

// The clip and every clip instance below it (shown on the current frame or not) take the pace (seconds
// per frame; MovieClip::setFrameTime).
void setFrameTimeRecursive(MovieClip& clip, float seconds);
// The instance name `node` has in its parent clip (empty when its parent is not a clip or names none).
String instanceNameOf(const DisplayObject& node);
// The extra text a named node shows in debug descriptions: a clip's export name (empty for others).
String nodeSuffix(const DisplayObject& node);

} // namespace ql
