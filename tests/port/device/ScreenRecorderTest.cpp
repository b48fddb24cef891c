/*
 * Drives screen recording through free functions over a replaceable recorder, and judges the
 * outcome by a shared text log and the preview last presented. Setting up creates the delegate,
 * starting and stopping go to the current recorder, and its completions write the log and present
 * the preview. The first test uses the local recorder, the second one that answers with errors.
 * Recorder, delegate and log are process-wide, so a fixture resets them around each test.
 */
#include "port/device/ScreenRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql {
namespace {

// Clears the log before setting up, so that entries of an earlier test cannot show up in the exact
// comparisons. The destructor also puts the default recorder back.
struct ScreenRecorderFixture {
    ScreenRecorderFixture() {
        clearScreenRecordingLog();
        setUpScreenRecorder();
    }
    ~ScreenRecorderFixture() {
        tearDownScreenRecorder();
        setScreenRecorder(nullptr);
        clearScreenRecordingLog();
    }
};

// A recorder whose answers come with errors (or a tablet's popover preview).
class FailingRecorder final : public IScreenRecorder {
public:
    bool isAvailable() override { return false; }
    bool isRecording() override { return false; }
    void setDelegate(ScreenRecorderDelegate* d) override { delegate_ = d; }
    ScreenRecorderDelegate* delegate() override { return delegate_; }
    void startRecording(bool microphone, std::function<void(const ScreenRecordingError*)> done) override {
        microphoneAsked = microphone;
        // The error lives only until this function returns, so a completion may use the pointer
        // during the call but not keep it.
        const ScreenRecordingError error{"the user declined"};
        done(&error);
    }
    void stopRecording(std::function<void(const ScreenRecordingError*, std::shared_ptr<ScreenRecordingPreview>)> done)
        override {
        const ScreenRecordingError error{"disk full"};
        auto preview = std::make_shared<ScreenRecordingPreview>();
        preview->hasPopover = true;
        // Passes an error and a preview together: the caller has to log the first and still
        // present the second.
        done(&error, preview);
    }
    bool microphoneAsked = false;

private:
    ScreenRecorderDelegate* delegate_ = nullptr;
};

TEST(ScreenRecorderTest, ARecordingOfFramesEndsInItsPreview) {
    ScreenRecorderFixture fixture;
    ASSERT_TRUE(isScreenRecorderSetUp());
    ASSERT_NE(screenRecorderDelegate(), nullptr);
    EXPECT_TRUE(isScreenRecordingAvailable());
    EXPECT_FALSE(isScreenRecording());
    localScreenRecorder().frameDrawn(); // not recording: not counted
    startScreenRecording();
    EXPECT_TRUE(isScreenRecording());
    EXPECT_TRUE(localScreenRecorder().microphone());
    EXPECT_EQ(localScreenRecorder().delegate(), screenRecorderDelegate());
    for (int i = 0; i < 3; ++i) localScreenRecorder().frameDrawn();
    startScreenRecording(); // already recording: the completion logs the error
    stopScreenRecording();
    EXPECT_FALSE(isScreenRecording());
    const auto preview = presentedScreenRecordingPreview();
    ASSERT_NE(preview, nullptr);
    // The frame before the start is not counted, and the refused second start does not reset the
    // count, so the three frames in between remain.
    EXPECT_EQ(preview->frames, 3u);
    EXPECT_TRUE(preview->presented);
    EXPECT_FALSE(preview->fullScreen);
    EXPECT_EQ(preview->delegate, screenRecorderDelegate());
    // Plays the part of the preview's own controls; the delegate answers by dismissing the
    // preview.
    preview->delegate->previewControllerDidFinish(*preview);
    EXPECT_TRUE(preview->dismissed);
    stopScreenRecording(); // nothing running
    // A start logs "answered" whether or not it worked, and a failure adds its own line. The
    // second start therefore accounts for both the second and the third entry.
    EXPECT_EQ(screenRecordingLog(),
              (std::vector<std::string>{"screen recording start answered", "screen recording start answered",
                                        "screen recording start failed: a recording is already running",
                                        "screen recording preview presented (3 frames)",
                                        "screen recording preview finished",
                                        "screen recording stop failed: no recording is running"}));
}

TEST(ScreenRecorderTest, ErrorsAreLoggedAndAPopoverPreviewGoesFullScreen) {
    ScreenRecorderFixture fixture;
    // Declared after the fixture and so destroyed before it. That is why the test itself tears
    // down while this recorder is still alive.
    FailingRecorder failing;
    setScreenRecorder(&failing);
    EXPECT_FALSE(isScreenRecordingAvailable());
    startScreenRecording();
    EXPECT_TRUE(failing.microphoneAsked);
    stopScreenRecording();
    const auto preview = presentedScreenRecordingPreview();
    ASSERT_NE(preview, nullptr);
    // The popover flag set by the failing recorder is what switches the preview to full screen;
    // the local recorder's preview above stays as it was.
    EXPECT_TRUE(preview->fullScreen);
    EXPECT_TRUE(preview->presented);
    ScreenRecorderDelegate delegate;
    const ScreenRecordingError stopped{"interrupted"};
    delegate.didStopRecording(&stopped, nullptr);
    // A stop without an error or a preview logs nothing, so only "interrupted" appears below.
    delegate.didStopRecording(nullptr, nullptr);
    EXPECT_EQ(screenRecordingLog(),
              (std::vector<std::string>{"screen recording start answered", "screen recording start failed: the user declined",
                                        "screen recording stop failed: disk full",
                                        "screen recording preview presented (0 frames)",
                                        "screen recording stopped: interrupted"}));
    // Tearing down clears the recorder's delegate and forgets the holder; a second tear-down does nothing.
    EXPECT_EQ(failing.delegate(), screenRecorderDelegate());
    tearDownScreenRecorder();
    EXPECT_EQ(failing.delegate(), nullptr);
    EXPECT_EQ(screenRecorderDelegate(), nullptr);
    // The preview is still held here, so its delegate pointer has to be cleared too, or it would
    // outlive the delegate.
    EXPECT_EQ(preview->delegate, nullptr);
    EXPECT_FALSE(isScreenRecorderSetUp());
    tearDownScreenRecorder();
}

} // namespace
} // namespace ql
