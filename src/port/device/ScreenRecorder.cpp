#include "port/device/ScreenRecorder.h"

namespace ql {

namespace {

struct ScreenRecorderHolder {};

IScreenRecorder* g_screenRecorder = nullptr;
std::unique_ptr<ScreenRecorderHolder> g_screenRecorderHolder;
std::unique_ptr<ScreenRecorderDelegate> g_screenRecorderDelegate;
std::shared_ptr<ScreenRecordingPreview> g_presentedPreview;
std::vector<std::string> g_screenRecordingLog;

constexpr size_t kScreenRecordingLogLimit = 256;

void screenRecordingLogLine(std::string line) {
    if (g_screenRecordingLog.size() >= kScreenRecordingLogLimit) g_screenRecordingLog.erase(g_screenRecordingLog.begin());
    g_screenRecordingLog.push_back(std::move(line));
}

} // namespace

void ScreenRecorderDelegate::didStopRecording(const ScreenRecordingError* error, ScreenRecordingPreview*) {
    if (error != nullptr && !error->description.empty()) {
        screenRecordingLogLine("screen recording stopped: " + error->description);
    }
}

void ScreenRecorderDelegate::previewControllerDidFinish(ScreenRecordingPreview& preview) {
    screenRecordingLogLine("screen recording preview finished");
    preview.dismissed = true;
}

void LocalScreenRecorder::startRecording(bool microphone, std::function<void(const ScreenRecordingError*)> done) {
    if (recording_) {
        const ScreenRecordingError error{"a recording is already running"};
        if (done) done(&error);
        return;
    }
    recording_ = true;
    microphone_ = microphone;
    frames_ = 0;
    if (done) done(nullptr);
}

void LocalScreenRecorder::stopRecording(
    std::function<void(const ScreenRecordingError*, std::shared_ptr<ScreenRecordingPreview>)> done) {
    if (!recording_) {
        const ScreenRecordingError error{"no recording is running"};
        if (done) done(&error, nullptr);
        return;
    }
    recording_ = false;
    auto preview = std::make_shared<ScreenRecordingPreview>();
    preview->frames = frames_;
    if (done) done(nullptr, std::move(preview));
}

LocalScreenRecorder& localScreenRecorder() {
    static LocalScreenRecorder recorder;
    return recorder;
}

IScreenRecorder& screenRecorder() { return g_screenRecorder != nullptr ? *g_screenRecorder : localScreenRecorder(); }

void setScreenRecorder(IScreenRecorder* recorder) { g_screenRecorder = recorder; }

void createScreenRecorderDelegate() { g_screenRecorderDelegate = std::make_unique<ScreenRecorderDelegate>(); }

void releaseScreenRecorderDelegate() {
    if (screenRecorder().delegate() == g_screenRecorderDelegate.get()) screenRecorder().setDelegate(nullptr);
    if (g_presentedPreview && g_presentedPreview->delegate == g_screenRecorderDelegate.get()) {
        g_presentedPreview->delegate = nullptr;
    }
    g_screenRecorderDelegate.reset();
}

ScreenRecorderDelegate* screenRecorderDelegate() { return g_screenRecorderDelegate.get(); }

void setUpScreenRecorder() {
    g_screenRecorderHolder = std::make_unique<ScreenRecorderHolder>();
    createScreenRecorderDelegate();
}

void tearDownScreenRecorder() {
    if (!g_screenRecorderHolder) return;
    screenRecorder().setDelegate(nullptr);
    releaseScreenRecorderDelegate();
    g_screenRecorderHolder.reset();
}

bool isScreenRecorderSetUp() { return g_screenRecorderHolder != nullptr; }

bool isScreenRecordingAvailable() { return screenRecorder().isAvailable(); }

bool isScreenRecording() { return screenRecorder().isRecording(); }

void startScreenRecording() {
    IScreenRecorder& recorder = screenRecorder();
    recorder.setDelegate(g_screenRecorderDelegate.get());
    recorder.startRecording(true, [](const ScreenRecordingError* error) {
        screenRecordingLogLine("screen recording start answered");
        if (error != nullptr) screenRecordingLogLine("screen recording start failed: " + error->description);
    });
}

void stopScreenRecording() {
    screenRecorder().stopRecording([](const ScreenRecordingError* error, std::shared_ptr<ScreenRecordingPreview> preview) {
        if (error != nullptr) screenRecordingLogLine("screen recording stop failed: " + error->description);
        if (!preview) return;
        preview->delegate = g_screenRecorderDelegate.get();
        if (preview->hasPopover) {
            // Full screen, anchored at the root view.
            preview->fullScreen = true;
        }
        preview->presented = true;
        screenRecordingLogLine("screen recording preview presented (" + std::to_string(preview->frames) + " frames)");
        g_presentedPreview = std::move(preview);
    });
}

std::shared_ptr<ScreenRecordingPreview> presentedScreenRecordingPreview() { return g_presentedPreview; }

std::vector<std::string> screenRecordingLog() { return g_screenRecordingLog; }

void clearScreenRecordingLog() { g_screenRecordingLog.clear(); }

} // namespace ql
