#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Recording the screen (with the microphone) through the platform's recorder, and its preview once the
// recording stops, in which the player trims, saves or shares the clip. The shell sets the feature up at
// start and tears it down at the end; the game starts and stops recordings. Main thread only.
//
// On the desktop the recorder is LocalScreenRecorder: it counts the frames the shell hands it while it
// records; its preview is the clip's summary, "presented" and "dismissed" into the recording log.

namespace ql {

class ScreenRecorderDelegate;

// The preview controller the recorder hands back when a recording stops.
struct ScreenRecordingPreview {
    uint64_t frames = 0;
    bool fullScreen = false;  // the presentation style was set to full screen
    bool hasPopover = false;  // it answers for a popover presentation (a tablet's)
    bool presented = false;
    bool dismissed = false;
    ScreenRecorderDelegate* delegate = nullptr;
};

// An error of the recorder: its description (empty: no error).
struct ScreenRecordingError {
    std::string description;
};

// The platform recorder (a shared one per process).
class IScreenRecorder {
public:
    virtual ~IScreenRecorder() = default;
    virtual bool isAvailable() = 0;
    virtual bool isRecording() = 0;
    virtual void setDelegate(ScreenRecorderDelegate* delegate) = 0;
    virtual ScreenRecorderDelegate* delegate() = 0;
    // The completion gets the error, or null.
    virtual void startRecording(bool microphone, std::function<void(const ScreenRecordingError*)> done) = 0;
    virtual void stopRecording(
        std::function<void(const ScreenRecordingError*, std::shared_ptr<ScreenRecordingPreview>)> done) = 0;
};

// The recorder's and the preview's delegate: logs a recording that stopped with an error, and dismisses
// the preview (animated) when the player is done with it.
class ScreenRecorderDelegate {
public:
    void didStopRecording(const ScreenRecordingError* error, ScreenRecordingPreview* preview);
    void previewControllerDidFinish(ScreenRecordingPreview& preview);
};

// The desktop recorder: always available; counts frames while recording. Another start while recording
// and a stop without one answer with an error.
class LocalScreenRecorder final : public IScreenRecorder {
public:
    bool isAvailable() override { return true; }
    bool isRecording() override { return recording_; }
    void setDelegate(ScreenRecorderDelegate* delegate) override { delegate_ = delegate; }
    ScreenRecorderDelegate* delegate() override { return delegate_; }
    void startRecording(bool microphone, std::function<void(const ScreenRecordingError*)> done) override;
    void stopRecording(
        std::function<void(const ScreenRecordingError*, std::shared_ptr<ScreenRecordingPreview>)> done) override;
    // The shell, for each frame drawn.
    void frameDrawn() {
        if (recording_) ++frames_;
    }
    bool microphone() const { return microphone_; }

private:
    ScreenRecorderDelegate* delegate_ = nullptr;
    bool recording_ = false;
    bool microphone_ = false;
    uint64_t frames_ = 0;
};

// The recorder in use (not owned; null restores the process-wide LocalScreenRecorder).
IScreenRecorder& screenRecorder();
void setScreenRecorder(IScreenRecorder* recorder);
LocalScreenRecorder& localScreenRecorder();

// The feature's holder and its delegate come and go together.
void setUpScreenRecorder();
void tearDownScreenRecorder();
bool isScreenRecorderSetUp();
// The delegate alone (made / released without the holder).
void createScreenRecorderDelegate();
void releaseScreenRecorderDelegate();
ScreenRecorderDelegate* screenRecorderDelegate();

bool isScreenRecordingAvailable();
bool isScreenRecording();
// Starts with the microphone, the delegate as the recorder's; the completion only logs.
void startScreenRecording();
// Stops; the completion logs an error and presents the preview (full screen, from the root view).
void stopScreenRecording();
// The preview last presented (null before one).
std::shared_ptr<ScreenRecordingPreview> presentedScreenRecordingPreview();

// What the recording flow logged, one line each (the start's completion, errors, the preview's life).
std::vector<std::string> screenRecordingLog();
void clearScreenRecordingLog();

} // namespace ql
