/*
 * Stands in for a Metal GPU on the host: calls are logged by name on the device, and resource
 * bytes live in ordinary memory. A device makes queues, a queue makes command buffers, and a
 * command buffer hands out one encoder at a time. Render encoders only log, while blit encoders
 * also append copy steps to a work list shared with their command buffer. Committing passes the
 * buffer to the device's single worker thread, which runs the copies, presents drawables and calls
 * handlers. An encoder must be ended before the next is requested, and encoding must be finished
 * before commit. Injected failures and queued GPU times let a caller steer the outcome.
 */
#include "port/metal/RecordingMetal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstring>
#include <limits>

namespace ql::mtl {

namespace {

// One-shot flag. createRecordingDevice() reads and clears it in a single atomic exchange, so one
// request fails exactly one creation even when several threads create devices.
std::atomic<bool> gFailNextDevice{false};

// Bytes per pixel of the formats the recording device keeps bytes for; 0 for block-compressed or unknown.
// Bytes and pixel size of one block of a pixel format (1 x 1 for uncompressed formats); 0 bytes for a
// format the stand-in does not know.
struct RecordingFormatBlock {
    // Zero marks an unknown format: RecordingTexture then allocates empty levels, and copyRegion()
    // refuses to touch them.
    uint32_t bytes = 0;
    uint32_t width = 1;
    uint32_t height = 1;
};

// PVRTC is singled out because its levels have a minimum of two blocks each way and can only be
// copied whole.
bool recordingIsPvrtc(uint32_t format) { return format >= 160 && format <= 167; }

// Texture allocation and region copies both take their block size from here, so a change in this
// table moves the memory layout and the bounds checks together. The ranges are tested first:
// PVRTC, then ASTC, then the single codes.
RecordingFormatBlock recordingFormatBlock(uint32_t format) {
    // The codes go in pairs that alternate between 8 and 4 pixels of block width. 160 gives (0 /
    // 2) % 2 = 0, so 8 x 4 pixels in 8 bytes, which is 2 bits a pixel; 162 gives 1, so 4 x 4
    // pixels, which is 4 bits.
    if (recordingIsPvrtc(format)) return {8, ((format - 160) / 2) % 2 == 0 ? 8u : 4u, 4}; // 2 or 4 bits a pixel
    // ASTC: 186..190 and 192..200 (sRGB), 204..208 and 210..218, 16 bytes a block of these sizes.
    static constexpr uint8_t astc[14][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                            {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
    // Both ASTC ranges have the same shape, five codes, a gap of one and nine more, so one table
    // of 14 sizes serves both.
    for (const uint32_t base : {186u, 204u}) {
        if (format >= base && format <= base + 4) return {16, astc[format - base][0], astc[format - base][1]};
        // The index drops by one here to step over the unused code at base + 5. With base 186,
        // code 192 gives index 5, an 8 x 5 block, and code 200 gives index 13, the last entry.
        if (format >= base + 6 && format <= base + 14) {
            return {16, astc[format - base - 1][0], astc[format - base - 1][1]};
        }
    }
    // A result with one value leaves the block at 1 x 1 pixel, so its byte count is also the bytes
    // per pixel.
    switch (format) {
    case 1: case 10: case 11: case 12: case 13: case 14: case 253: return {1};       // A8, R8, stencil
    case 20: case 22: case 23: case 24: case 25: case 30: case 31: case 32: case 33: case 34:
    case 40: case 41: case 42: case 43: case 250: return {2};                          // R16, RG8, packed, depth 16
    case 53: case 54: case 55: case 60: case 62: case 63: case 64: case 65: case 70: case 71: case 72: case 73:
    case 74: case 80: case 81: case 90: case 91: case 92: case 93: case 94: case 252: case 255: case 552:
    case 553: case 260: return {4}; // depth 32 + stencil 8 as the device sizes it
    case 103: case 104: case 105: case 110: case 112: case 113: case 114: case 115: case 261:
    case 554: case 555: return {8};
    case 123: case 124: case 125: return {16};
    case 170: case 172: case 180: case 181: case 182: case 183: return {8, 4, 4};     // EAC R11, ETC2 RGB8
    case 174: case 176: case 178: case 179: return {16, 4, 4};                         // EAC RG11, EAC RGBA8
    default: return {};
    }
}

// Blocks across or down a level of this many pixels (PVRTC levels are at least two blocks each way).
uint64_t recordingBlocks(uint64_t pixels, uint32_t blockSize, bool pvrtc) {
    // Rounds up so that a partly covered block still counts: 10 pixels in blocks of 4 give (10 +
    // 3) / 4 = 3. A PVRTC level of 4 pixels in blocks of 8 gives 1, which is then raised to 2.
    const uint64_t blocks = (pixels + blockSize - 1) / blockSize;
    return pvrtc ? std::max<uint64_t>(blocks, 2) : blocks;
}

// Holds a label under its own lock, because the worker thread and the encoding thread may both
// touch a resource. Reading returns a copy, so the caller keeps no reference into the locked
// string.
class RecordingResource {
public:
    void storeLabel(const std::string& label) {
        std::lock_guard<std::mutex> lock(mutex_);
        label_ = label;
    }
    std::string loadLabel() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return label_;
    }

private:
    mutable std::mutex mutex_;
    std::string label_;
};

// Gives a resource class its two label overrides and the holder behind them. It belongs in the
// public section of a class that derives from Resource, since the overrides would otherwise take
// on the access of the place where it is used.
#define QL_MTL_LABEL                                                                          \
    void setLabel(const std::string& label) override { labelHolder_.storeLabel(label); }      \
    std::string label() const override { return labelHolder_.loadLabel(); }                   \
    RecordingResource labelHolder_;

// Covers two kinds of memory with one pointer: data_ points either into owned_ or at memory the
// caller supplied. Blits go through bytes(), which ignores the storage mode, while contents()
// applies Metal's visibility rule.
class RecordingBuffer final : public Buffer {
public:
    // The memory starts zeroed, so a buffer that was never written reads back as zeros.
    RecordingBuffer(uint64_t length, StorageMode mode)
        : owned_(static_cast<size_t>(length), 0), data_(owned_.data()), length_(length), mode_(mode) {}
    // Over memory the caller owns; the deallocator runs when the buffer is destroyed.
    RecordingBuffer(uint8_t* bytes, uint64_t length, StorageMode mode, std::function<void()> deallocator)
        : data_(bytes), length_(length), mode_(mode), deallocator_(std::move(deallocator)) {}
    // Queued blits hold shared references to their buffers, so with caller memory the deallocator
    // cannot run until those copies have been executed and dropped. It runs on whichever thread
    // releases the last reference, which may be the GPU thread.
    ~RecordingBuffer() override {
        if (deallocator_) deallocator_();
    }
    QL_MTL_LABEL
    uint64_t length() const override { return length_; }
    // Private and memoryless buffers do have host bytes here, but hiding them makes code that maps
    // such a buffer fail as it would on a device.
    uint8_t* contents() override {
        if (mode_ == StorageMode::kPrivate || mode_ == StorageMode::kMemoryless) return nullptr;
        return data_;
    }
    StorageMode storageMode() const override { return mode_; }
    // Nothing to flush: the host and the simulated GPU work on the same bytes, so a write is
    // visible without being announced.
    void didModifyRange(uint64_t, uint64_t) override {}
    // The host bytes, whatever the storage mode (the fake GPU's view).
    uint8_t* bytes() { return data_; }

private:
    // Must stay declared before data_. Members are initialised in declaration order, and the first
    // constructor takes data_ from owned_.data().
    std::vector<uint8_t> owned_;
    uint8_t* data_;
    uint64_t length_;
    StorageMode mode_;
    std::function<void()> deallocator_;
};

// Stores one byte vector per mip level, with that level's slices laid end to end. Both copy
// directions go through copyRegion(), so they share the same checks and the same address
// arithmetic.
class RecordingTexture final : public Texture {
public:
    explicit RecordingTexture(const TextureDescriptor& d) : descriptor_(d), block_(recordingFormatBlock(d.pixelFormat)) {
        const bool cube = d.textureType == 5 || d.textureType == 6;
        // Depth planes, array layers and cube faces are flattened into one slice index, with zero
        // counts taken as one. A cube array (type 6) of 2 layers has 1 * 2 * 6 = 12 slices. The
        // count is the same for each level.
        const uint32_t slices = std::max(1u, d.depth) * std::max(1u, d.arrayLength) * (cube ? 6u : 1u);
        slices_ = slices;
        const bool pvrtc = recordingIsPvrtc(d.pixelFormat);
        // Sizes halve per level and stop at one pixel: 8 x 2 gives 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
        // The counts must be computed as in copyRegion(), which finds slices and rows from the
        // same block numbers.
        for (uint32_t level = 0; level < std::max(1u, d.mipmapLevelCount); ++level) {
            const uint64_t w = recordingBlocks(std::max(1u, d.width >> level), block_.width, pvrtc);
            const uint64_t h = recordingBlocks(std::max(1u, d.height >> level), block_.height, pvrtc);
            levels_.emplace_back(static_cast<size_t>(w * h * block_.bytes * slices), 0);
        }
    }
    QL_MTL_LABEL
    const TextureDescriptor& descriptor() const override { return descriptor_; }

    // Supplies only the direction of the copy; copyRegion() calls the lambda once per block row
    // with the row inside the texture, the offset in the caller's data and the byte count.
    bool replaceRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t level, const uint8_t* bytes,
                       uint64_t length, uint32_t bytesPerRow, uint32_t slice) override {
        return copyRegion(x, y, width, height, level, slice, bytesPerRow, length,
                          [&](uint8_t* row, uint64_t source, uint64_t count) { std::memcpy(row, bytes + source, count); });
    }

    // The cast lets the const read share the non-const walker. It changes nothing in the texture,
    // because this lambda uses the row pointer only as a source.
    bool getBytes(uint8_t* out, uint64_t length, uint32_t bytesPerRow, uint32_t x, uint32_t y, uint32_t width,
                  uint32_t height, uint32_t level, uint32_t slice) const override {
        return const_cast<RecordingTexture*>(this)->copyRegion(
            x, y, width, height, level, slice, bytesPerRow, length,
            [&](uint8_t* row, uint64_t target, uint64_t count) { std::memcpy(out + target, row, count); });
    }

private:
    // Regions are copied block row by block row; a row pitch of 0 means tightly packed rows. A region of a
    // block-compressed texture starts on a block and ends on one or at the edge of the level; a PVRTC
    // region is the whole level.
    template <typename Fn>
    bool copyRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t level, uint32_t slice,
                    uint32_t bytesPerRow, uint64_t length, Fn&& fn) {
        // The level and the slice are tested before they index levels_ or shift the size, so the
        // rest can rely on both being in range.
        if (block_.bytes == 0 || level >= levels_.size() || slice >= slices_) return false;
        const bool pvrtc = recordingIsPvrtc(descriptor_.pixelFormat);
        const uint64_t levelWidth = std::max(1u, descriptor_.width >> level);
        const uint64_t levelHeight = std::max(1u, descriptor_.height >> level);
        // The sums are made in 64 bits so that a huge x plus width cannot wrap round to a small
        // number and pass.
        if (uint64_t{x} + width > levelWidth || uint64_t{y} + height > levelHeight) return false;
        // An empty region inside the level counts as success. Leaving here also keeps the later
        // blocksDown - 1 from wrapping below zero.
        if (height == 0 || width == 0) return true;
        // Lets the last, partial block of a level be copied. In a level 10 pixels wide with blocks
        // of 4, a region from 8 with width 2 ends at the edge and passes, while width 1 ends at 9
        // and is refused.
        const auto edgeOrBlock = [](uint64_t end, uint64_t size, uint32_t block) { return end == size || end % block == 0; };
        if (x % block_.width != 0 || y % block_.height != 0 || !edgeOrBlock(x + width, levelWidth, block_.width) ||
            !edgeOrBlock(y + height, levelHeight, block_.height)) {
            return false;
        }
        // A part of a PVRTC level cannot be addressed as rows of blocks, so only a copy of the
        // whole level is taken.
        if (pvrtc && (x != 0 || y != 0 || width != levelWidth || height != levelHeight)) return false;
        const uint64_t levelBlocksAcross = recordingBlocks(levelWidth, block_.width, pvrtc);
        const uint64_t levelBlocksDown = recordingBlocks(levelHeight, block_.height, pvrtc);
        // A PVRTC region takes the level's own counts, which include the two-block minimum. For
        // other formats the counts come from the region, so a partial block at the edge is still
        // copied whole.
        const uint64_t blocksAcross = pvrtc ? levelBlocksAcross : recordingBlocks(width, block_.width, false);
        const uint64_t blocksDown = pvrtc ? levelBlocksDown : recordingBlocks(height, block_.height, false);
        const uint64_t rowBytes = blocksAcross * block_.bytes;
        const uint64_t pitch = bytesPerRow == 0 ? rowBytes : bytesPerRow;
        // The last row needs only its own bytes, not a full pitch. Three rows of 16 bytes at a
        // pitch of 32 need 2 * 32 + 16 = 80 bytes, so a caller need not pad the end.
        if (pitch < rowBytes || pitch * (blocksDown - 1) + rowBytes > length) return false;
        // Each level holds its slices one after another.
        uint8_t* first = levels_[level].data() + slice * levelBlocksAcross * levelBlocksDown * block_.bytes;
        // From here on positions are in blocks, which is exact because x and y were checked to
        // start on a block.
        const uint64_t column = x / block_.width;
        const uint64_t top = y / block_.height;
        // With 8-byte blocks of 4 x 4 in an 8 x 8 level, the region at (4, 4) has column 1 and top
        // 1, so its row starts at (1 * 2 + 1) * 8 = 24 bytes into the slice.
        for (uint64_t row = 0; row < blocksDown; ++row) {
            fn(first + ((top + row) * levelBlocksAcross + column) * block_.bytes, row * pitch, rowBytes);
        }
        return true;
    }

    TextureDescriptor descriptor_;
    RecordingFormatBlock block_;
    std::vector<std::vector<uint8_t>> levels_;
    uint32_t slices_ = 1;
};

class RecordingSampler final : public SamplerState {
public:
    explicit RecordingSampler(const SamplerDescriptor& d) : descriptor_(d) {}
    QL_MTL_LABEL
    const SamplerDescriptor& descriptor() const override { return descriptor_; }

private:
    SamplerDescriptor descriptor_;
};

// Keeps its own copy of the name, stage and constant values, so it does not depend on the library
// that made it.
class RecordingFunction final : public Function {
public:
    RecordingFunction(std::string name, uint32_t type, FunctionConstantValues values)
        : name_(std::move(name)), type_(type), values_(std::move(values)) {}
    QL_MTL_LABEL
    std::string name() const override { return name_; }
    uint32_t functionType() const override { return type_; }
    const FunctionConstantValues& constantValues() const override { return values_; }

private:
    std::string name_;
    uint32_t type_;
    FunctionConstantValues values_;
};

// Knows only entry point names and their stages; no code is kept or run. Each successful lookup
// makes a new function object, so two lookups of one name give objects with separate labels.
class RecordingLibrary final : public Library {
public:
    explicit RecordingLibrary(std::map<std::string, uint32_t> functions) : functions_(std::move(functions)) {}
    QL_MTL_LABEL
    std::shared_ptr<Function> newFunction(const std::string& name) override {
        const auto found = functions_.find(name);
        if (found == functions_.end()) return nullptr;
        return std::make_shared<RecordingFunction>(name, found->second, FunctionConstantValues{});
    }
    // Writes error only on failure, so the caller should judge by the returned pointer and not by
    // the text. The constant values are stored as given and can be read back through
    // constantValues().
    std::shared_ptr<Function> newFunction(const std::string& name, const FunctionConstantValues& values,
                                          std::string& error) override {
        const auto found = functions_.find(name);
        if (found == functions_.end()) {
            error = "Function " + name + " was not found in the library";
            return nullptr;
        }
        return std::make_shared<RecordingFunction>(name, found->second, values);
    }

private:
    std::map<std::string, uint32_t> functions_; // name -> function type
};

// Carries a label and no state. Encoders log that a fence was waited for or updated, and the order
// of the copies comes from the single worker thread.
class RecordingFence final : public Fence {
public:
    QL_MTL_LABEL
};
// Holds the device weakly, so a scope that is kept around does not keep the device and its thread
// alive. Once the device is gone, begin and end do nothing.
class RecordingCaptureScope final : public CaptureScope {
public:
    explicit RecordingCaptureScope(std::weak_ptr<RecordingDevice> device) : device_(std::move(device)) {}
    void beginScope() override {
        if (auto device = device_.lock()) device->record("captureScope.begin", {});
    }
    void endScope() override {
        if (auto device = device_.lock()) device->record("captureScope.end", {});
    }

private:
    std::weak_ptr<RecordingDevice> device_;
};
// Keeps the descriptor by value for later inspection. The label that setRenderPipelineState logs
// is the one stored through setLabel().
class RecordingPipeline final : public RenderPipelineState {
public:
    explicit RecordingPipeline(const RenderPipelineDescriptor& d) : descriptor_(d) {}
    QL_MTL_LABEL
    const RenderPipelineDescriptor& descriptor() const override { return descriptor_; }

private:
    RenderPipelineDescriptor descriptor_;
};
class RecordingDepthStencil final : public DepthStencilState {
public:
    explicit RecordingDepthStencil(const DepthStencilDescriptor& d) : descriptor_(d) {}
    QL_MTL_LABEL
    const DepthStencilDescriptor& descriptor() const override { return descriptor_; }

private:
    DepthStencilDescriptor descriptor_;
};

// What Metal's validation says about a pipeline descriptor; empty when it is valid.
std::string pipelineDescriptorError(const RenderPipelineDescriptor& d, const Device& device) {
    // The checks run in a fixed order and the first problem found is returned, so a descriptor
    // with several problems reports just one.
    if (d.vertexFunction.empty()) return "vertexFunction must not be nil";
    if (!device.supportsTextureSampleCount(d.sampleCount)) return "sampleCount is not supported";
    // Only attributes in use are followed to their buffer layout. A layout that no attribute
    // refers to is therefore not checked, whatever it holds.
    for (uint32_t a = 0; a < kMaxVertexAttributes; ++a) {
        const VertexAttributeDescriptor& attribute = d.vertexDescriptor.attributes[a];
        if (attribute.format == 0) continue;
        // Must come before the next line, which uses the index to read the layouts array.
        if (attribute.bufferIndex >= kMaxVertexBuffers) return "attribute " + std::to_string(a) + ": buffer index out of range";
        const VertexBufferLayoutDescriptor& layout = d.vertexDescriptor.layouts[attribute.bufferIndex];
        if (layout.stride == 0 || layout.stride % 4 != 0) {
            return "layout " + std::to_string(attribute.bufferIndex) + ": stride must be a non-zero multiple of 4";
        }
        // With a stride of 16, offset 12 is accepted and offset 16 is refused, since that would
        // start in the next vertex.
        if (attribute.offset >= layout.stride) return "attribute " + std::to_string(a) + ": offset past the stride";
        // A rate of zero is accepted only for the constant step function (0), where the data does
        // not advance.
        if (layout.stepFunction > 4 || (layout.stepFunction != 0 && layout.stepRate == 0)) {
            return "layout " + std::to_string(attribute.bufferIndex) + ": invalid step function or rate";
        }
    }
    // Unlike the vertex layouts, these ranges are checked for attachments without a pixel format
    // too, so even an unused slot must hold valid blend values.
    for (uint32_t c = 0; c < 4; ++c) {
        const RenderPipelineColorAttachmentDescriptor& color = d.colorAttachments[c];
        if (color.blendingEnabled && color.pixelFormat == 0) {
            return "color attachment " + std::to_string(c) + ": blending enabled without a pixel format";
        }
        if (color.rgbBlendOperation > 4 || color.alphaBlendOperation > 4 || color.sourceRGBBlendFactor > 18 ||
            color.sourceAlphaBlendFactor > 18 || color.destinationRGBBlendFactor > 18 ||
            color.destinationAlphaBlendFactor > 18 || color.writeMask > 0xF) {
            return "color attachment " + std::to_string(c) + ": invalid blend state";
        }
    }
    return {};
}

// Takes up one of the layer's slots for as long as it exists. The weak link lets the layer be
// destroyed first, while frames are still queued.
class RecordingDrawable final : public Drawable {
public:
    RecordingDrawable(std::weak_ptr<RecordingLayer> layer, std::shared_ptr<Texture> texture, uint64_t id)
        : layer_(std::move(layer)), texture_(std::move(texture)), id_(id) {}
    // Gives the slot back when the last reference goes. A command buffer holds a reference from
    // presentDrawable() until its run has ended, so the slot stays taken at least that long.
    ~RecordingDrawable() override {
        if (auto layer = layer_.lock()) layer->drawableReturned();
    }
    std::shared_ptr<Texture> texture() override { return texture_; }
    uint64_t drawableId() const override { return id_; }
    // Empty handlers are dropped, because calling an empty std::function in presented() would
    // throw.
    void addPresentedHandler(PresentedHandler handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (handler) handlers_.push_back(std::move(handler));
    }
    double presentedTime() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return presentedTime_;
    }
    // The frame is done at `ready` (shown), or failed (never shown); the presented handlers run either way.
    void presented(bool shown, double ready, double minimumDuration) {
        // Stays 0 for a frame that failed, which is how a presented handler can tell it was never
        // shown.
        double time = 0;
        if (shown) {
            // The layer may move the time later to keep the minimum duration after the frame
            // before. Without a layer there is no such frame, and the ready time stands.
            auto layer = layer_.lock();
            time = layer ? layer->drawablePresented(ready, minimumDuration) : ready;
        }
        // The handlers are taken out under the lock and called without it, so a handler can call
        // presentedTime() or add another handler without deadlock. The swap also means that each
        // one runs once.
        std::vector<PresentedHandler> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            presentedTime_ = time;
            handlers.swap(handlers_);
        }
        for (auto& handler : handlers) handler(*this);
    }

private:
    std::weak_ptr<RecordingLayer> layer_;
    std::shared_ptr<Texture> texture_;
    uint64_t id_;
    mutable std::mutex mutex_;
    std::vector<PresentedHandler> handlers_;
    double presentedTime_ = 0;
};

// The encoders append their data moves to the command buffer's work, run later on the GPU thread.
using Work = std::vector<std::function<void()>>;

// Shared part of the two encoder kinds. Besides logging, it carries the open flag, a single bool
// held jointly with the command buffer, which refuses a new encoder while it is true.
class RecordingEncoderBase {
public:
    RecordingEncoderBase(std::shared_ptr<RecordingDevice> device, std::shared_ptr<bool> open, std::string kind)
        : device_(std::move(device)), open_(std::move(open)), kind_(std::move(kind)) {}
    // Joins kind and name into the logged call, so "render" and "setViewport" become
    // "render.setViewport". Calls common to both encoders can thus be told apart in the log.
    void rec(const char* name, std::vector<Argument> arguments = {}) {
        device_->record(kind_ + "." + name, std::move(arguments));
    }
    // This is what lets the command buffer hand out its next encoder. Dropping an encoder without
    // ending it leaves the flag set, and later requests on that command buffer return null.
    void end() {
        rec("endEncoding");
        *open_ = false;
    }

protected:
    std::shared_ptr<RecordingDevice> device_;
    std::shared_ptr<bool> open_;
    std::string kind_;
};

// Supplies the overrides of CommandEncoder through end() and rec(), since RecordingEncoderBase is
// not itself a CommandEncoder. Fences are logged as 1, or 0 for null.
#define QL_MTL_ENCODER_COMMON                                                                          \
    void endEncoding() override { end(); }                                                             \
    void pushDebugGroup(const std::string& label) override { rec("pushDebugGroup", {label}); }        \
    void popDebugGroup() override { rec("popDebugGroup"); }                                            \
    void waitForFence(const std::shared_ptr<Fence>& fence) override { rec("waitForFence", {int64_t{fence != nullptr}}); } \
    void updateFence(const std::shared_ptr<Fence>& fence) override { rec("updateFence", {int64_t{fence != nullptr}}); }

// Clamps values that do not fit the signed argument type, so 18446744073709551615 is logged as
// 9223372036854775807 and not as -1.
int64_t i(uint64_t value) { return static_cast<int64_t>(std::min<uint64_t>(value, std::numeric_limits<int64_t>::max())); }

// Writes to the log and nothing else: no step is queued, so draws and load actions leave the bytes
// of the attachments as they were. Objects are logged by label, and labels must be set before the
// call to show up.
class RecordingRenderEncoder final : public RenderCommandEncoder, RecordingEncoderBase {
public:
    using RecordingEncoderBase::RecordingEncoderBase;
    QL_MTL_ENCODER_COMMON
    void setViewport(double x, double y, double w, double h, double n, double f) override {
        rec("setViewport", {x, y, w, h, n, f});
    }
    void setScissorRect(const ScissorRect& r) override {
        rec("setScissorRect", {i(r.x), i(r.y), i(r.width), i(r.height)});
    }
    void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& s) override {
        // A null state logs an empty string, the same as a state without a label.
        rec("setRenderPipelineState", {s ? s->label() : std::string()});
    }
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>& s) override {
        rec("setDepthStencilState", {s ? s->label() : std::string()});
    }
    void setVertexBuffer(const std::shared_ptr<Buffer>& b, uint64_t offset, uint32_t index) override {
        rec("setVertexBuffer", {b ? b->label() : std::string(), i(offset), int64_t{index}});
    }
    void setFragmentBuffer(const std::shared_ptr<Buffer>& b, uint64_t offset, uint32_t index) override {
        rec("setFragmentBuffer", {b ? b->label() : std::string(), i(offset), int64_t{index}});
    }
    void setVertexTexture(const std::shared_ptr<Texture>& t, uint32_t index) override {
        rec("setVertexTexture", {t ? t->label() : std::string(), int64_t{index}});
    }
    void setFragmentTexture(const std::shared_ptr<Texture>& t, uint32_t index) override {
        rec("setFragmentTexture", {t ? t->label() : std::string(), int64_t{index}});
    }
    void setVertexSamplerState(const std::shared_ptr<SamplerState>& s, uint32_t index) override {
        // Samplers are identified by their min filter. Null is logged as -1 because 0 is itself a
        // filter code.
        rec("setVertexSamplerState", {s ? int64_t{s->descriptor().minFilter} : int64_t{-1}, int64_t{index}});
    }
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>& s, uint32_t index) override {
        rec("setFragmentSamplerState", {s ? int64_t{s->descriptor().minFilter} : int64_t{-1}, int64_t{index}});
    }
    void setTriangleFillMode(uint32_t mode) override { rec("setTriangleFillMode", {int64_t{mode}}); }
    void setFrontFacingWinding(uint32_t winding) override { rec("setFrontFacingWinding", {int64_t{winding}}); }
    void setCullMode(uint32_t mode) override { rec("setCullMode", {int64_t{mode}}); }
    void setStencilReferenceValue(uint32_t value) override { rec("setStencilReferenceValue", {int64_t{value}}); }
    void setStencilReferenceValues(uint32_t front, uint32_t back) override {
        rec("setStencilReferenceValues", {int64_t{front}, int64_t{back}});
    }
    // Widening a float keeps its exact value, so 0.1f is logged as about 0.1000000015 and does not
    // compare equal to the double 0.1.
    void setDepthBias(float b, float s, float c) override { rec("setDepthBias", {double{b}, double{s}, double{c}}); }
    void setBlendColor(float r, float g, float b, float a) override {
        rec("setBlendColor", {double{r}, double{g}, double{b}, double{a}});
    }
    void drawPrimitives(uint32_t type, uint64_t start, uint64_t count, uint64_t instances) override {
        rec("drawPrimitives", {int64_t{type}, i(start), i(count), i(instances)});
    }
    void drawIndexedPrimitives(uint32_t type, uint64_t count, uint32_t indexType, const std::shared_ptr<Buffer>& b,
                               uint64_t offset, uint64_t instances) override {
        rec("drawIndexedPrimitives",
            {int64_t{type}, i(count), int64_t{indexType}, b ? b->label() : std::string(), i(offset), i(instances)});
    }
};

// Checks in two stages. Problems visible at encoding, such as null or an offset past the end, log
// "blit.error" and queue nothing. Whether a texture region fits is found out on the GPU thread,
// which logs "gpu.error" while the command buffer still completes.
class RecordingBlitEncoder final : public BlitCommandEncoder, RecordingEncoderBase {
public:
    RecordingBlitEncoder(std::shared_ptr<RecordingDevice> device, std::shared_ptr<bool> open,
                         std::shared_ptr<Work> work)
        : RecordingEncoderBase(std::move(device), std::move(open), "blit"), work_(std::move(work)) {}
    QL_MTL_ENCODER_COMMON

    void copyBuffer(const std::shared_ptr<Buffer>& source, uint64_t sourceOffset,
                    const std::shared_ptr<Buffer>& destination, uint64_t destinationOffset, uint64_t size) override {
        // Logged before the checks, so a refused copy appears too, followed by its error entry.
        rec("copyBuffer", {i(sourceOffset), i(destinationOffset), i(size)});
        // The cast yields null both for a null buffer and for another implementation of Buffer,
        // whose bytes could not be reached.
        auto from = std::dynamic_pointer_cast<RecordingBuffer>(source);
        auto to = std::dynamic_pointer_cast<RecordingBuffer>(destination);
        // Compares against the remaining length, so no sum can overflow. With 100 bytes, offset 60
        // and size 50, 50 > 40 refuses the copy. The offset test must come first, or the
        // subtraction could wrap.
        if (!from || !to || sourceOffset > from->length() || size > from->length() - sourceOffset ||
            destinationOffset > to->length() || size > to->length() - destinationOffset) {
            rec("error", {std::string("copyBuffer out of range")});
            return;
        }
        // The captured pointers keep both buffers alive until the step has run. The bytes are read
        // then and not now, so host writes made before the GPU gets there are copied as well.
        work_->push_back([from, to, sourceOffset, destinationOffset, size] {
            // Source and destination may be overlapping ranges of one buffer, which memcpy does
            // not allow.
            std::memmove(to->bytes() + destinationOffset, from->bytes() + sourceOffset,
                         static_cast<size_t>(size));
        });
    }

    void copyBufferToTexture(const std::shared_ptr<Buffer>& source, uint64_t sourceOffset, uint32_t bytesPerRow,
                             const std::shared_ptr<Texture>& destination, uint32_t level, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height, uint32_t options, uint32_t slice, uint32_t originZ,
                             uint32_t depth) override {
        rec("copyBufferToTexture",
            {i(sourceOffset), int64_t{bytesPerRow}, int64_t{level}, int64_t{x}, int64_t{y}, int64_t{width},
             int64_t{height}, int64_t{options}, int64_t{slice}, int64_t{originZ}, int64_t{depth}});
        auto from = std::dynamic_pointer_cast<RecordingBuffer>(source);
        // Only the start is checked here. An offset equal to the length passes, and
        // replaceRegion() then refuses it during the run if the region needs bytes.
        if (!from || !destination || sourceOffset > from->length()) {
            rec("error", {std::string("copyBufferToTexture out of range")});
            return;
        }
        auto device = device_;
        work_->push_back([=] {
            // One image per slice (array layer, cube face or depth plane) from slice + originZ on.
            const uint64_t image = uint64_t{bytesPerRow} * height;
            // A depth of 0 is treated as 1. With slice 2, originZ 1 and depth 3 the images go to
            // slices 3, 4 and 5, each starting bytesPerRow * height after the one before.
            for (uint32_t z = 0; z < std::max(1u, depth); ++z) {
                const uint64_t at = sourceOffset + image * z;
                // The first test guards the subtraction in the second, which would wrap if a later
                // image began past the end of the buffer.
                if (at > from->length() ||
                    !destination->replaceRegion(x, y, width, height, level, from->bytes() + at, from->length() - at,
                                                bytesPerRow, slice + originZ + z)) {
                    // Stops at the first image that does not fit. The images before it stay
                    // written.
                    device->record("gpu.error", {std::string("copyBufferToTexture does not fit")});
                    return;
                }
            }
        });
    }

    void copyTextureToBuffer(const std::shared_ptr<Texture>& source, uint32_t level, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height, const std::shared_ptr<Buffer>& destination,
                             uint64_t destinationOffset, uint32_t bytesPerRow, uint32_t options, uint32_t originZ,
                             uint32_t depth) override {
        rec("copyTextureToBuffer", {int64_t{level}, int64_t{x}, int64_t{y}, int64_t{width}, int64_t{height},
                                    i(destinationOffset), int64_t{bytesPerRow}, int64_t{options}, int64_t{originZ},
                                    int64_t{depth}});
        auto to = std::dynamic_pointer_cast<RecordingBuffer>(destination);
        if (!to || !source || destinationOffset > to->length()) {
            rec("error", {std::string("copyTextureToBuffer out of range")});
            return;
        }
        auto device = device_;
        // The destination is filled only when the command buffer runs, so the host must wait for
        // completion before it reads the result. As in the opposite direction, the images follow
        // one another at bytesPerRow * height.
        work_->push_back([=] {
            const uint64_t image = uint64_t{bytesPerRow} * height;
            for (uint32_t z = 0; z < std::max(1u, depth); ++z) {
                const uint64_t at = destinationOffset + image * z;
                if (at > to->length() || !source->getBytes(to->bytes() + at, to->length() - at, bytesPerRow, x, y,
                                                           width, height, level, originZ + z)) {
                    device->record("gpu.error", {std::string("copyTextureToBuffer does not fit")});
                    return;
                }
            }
        });
    }

    void copyTextureToTexture(const std::shared_ptr<Texture>& source, uint32_t sourceLevel, uint32_t sourceX,
                              uint32_t sourceY, uint32_t width, uint32_t height,
                              const std::shared_ptr<Texture>& destination, uint32_t destinationLevel,
                              uint32_t destinationX, uint32_t destinationY, uint32_t sourceSlice,
                              uint32_t destinationSlice) override {
        rec("copyTextureToTexture", {int64_t{sourceLevel}, int64_t{sourceX}, int64_t{sourceY}, int64_t{width},
                                     int64_t{height}, int64_t{destinationLevel}, int64_t{destinationX},
                                     int64_t{destinationY}, int64_t{sourceSlice}, int64_t{destinationSlice}});
        const RecordingFormatBlock block =
            source ? recordingFormatBlock(source->descriptor().pixelFormat) : RecordingFormatBlock{};
        const RecordingFormatBlock other =
            destination ? recordingFormatBlock(destination->descriptor().pixelFormat) : RecordingFormatBlock{};
        // The formats may differ as long as their blocks match: 70 and 80 are both 4 bytes for 1 x
        // 1 and can be copied. The size limit also keeps the pitch in 32 bits, at most 65536 * 16
        // = 1048576 bytes.
        if (!source || !destination || block.bytes == 0 || block.bytes != other.bytes || block.width != other.width ||
            block.height != other.height || width > (1u << 16) || height > (1u << 16)) {
            rec("error", {std::string("copyTextureToTexture between incompatible textures")});
            return;
        }
        auto device = device_;
        work_->push_back([=] {
            const bool pvrtc = recordingIsPvrtc(source->descriptor().pixelFormat);
            const uint64_t pitch = recordingBlocks(width, block.width, pvrtc) * block.bytes;
            // Copying through a temporary region finishes the read before the write starts, so
            // both ends may be overlapping parts of the same texture.
            std::vector<uint8_t> region(static_cast<size_t>(pitch * recordingBlocks(height, block.height, pvrtc)));
            const uint32_t rowPitch = static_cast<uint32_t>(pitch);
            // If the read fails, the second call is skipped and the destination is left untouched.
            if (!source->getBytes(region.data(), region.size(), rowPitch, sourceX, sourceY, width, height, sourceLevel,
                                  sourceSlice) ||
                !destination->replaceRegion(destinationX, destinationY, width, height, destinationLevel,
                                            region.data(), region.size(), rowPitch, destinationSlice)) {
                device->record("gpu.error", {std::string("copyTextureToTexture does not fit")});
            }
        });
    }

    // Only the level count is logged. The lower levels keep the bytes they had.
    void generateMipmaps(const std::shared_ptr<Texture>& texture) override {
        rec("generateMipmaps", {int64_t{texture ? texture->descriptor().mipmapLevelCount : 0u}});
    }

private:
    std::shared_ptr<Work> work_;
};

// Encoded on the caller's thread, then executed on the GPU thread. mutex_ guards the state that
// both read: status, times, error and handlers. work_ and drawables_ are used without it, which
// relies on nothing being encoded or presented after commit().
class RecordingCommandBuffer final : public CommandBuffer, public std::enable_shared_from_this<RecordingCommandBuffer> {
public:
    explicit RecordingCommandBuffer(std::shared_ptr<RecordingDevice> device) : device_(std::move(device)) {}

    std::shared_ptr<RenderCommandEncoder> renderCommandEncoder(const RenderPassDescriptor& pass) override {
        // The log describes the first colour attachment only, though the check below looks at the
        // textures of all four.
        const auto& c = pass.colorAttachments[0];
        device_->record("commandBuffer.renderCommandEncoder",
                        {int64_t{c.texture != nullptr}, int64_t{c.loadAction}, int64_t{c.storeAction},
                         int64_t{pass.depthAttachment.texture != nullptr}, int64_t{pass.depthAttachment.loadAction},
                         int64_t{pass.stencilAttachment.texture != nullptr}});
        bool any = pass.depthAttachment.texture || pass.stencilAttachment.texture;
        for (const auto& a : pass.colorAttachments) any = any || a.texture;
        // The request is already logged when it is refused. A null result means that no attachment
        // has a texture, that another encoder is open or that the buffer was committed.
        if (!any || *open_ || committed_) return nullptr;
        *open_ = true;
        return std::make_shared<RecordingRenderEncoder>(device_, open_, "render");
    }

    std::shared_ptr<BlitCommandEncoder> blitCommandEncoder() override {
        device_->record("commandBuffer.blitCommandEncoder", {});
        if (*open_ || committed_) return nullptr;
        *open_ = true;
        return std::make_shared<RecordingBlitEncoder>(device_, open_, work_);
    }

    // Add handlers before commit(): run() takes the list once, and one added after that is not
    // called. The handler must not be empty, since run() calls it without a test.
    void addScheduledHandler(Handler handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        scheduled_.push_back(std::move(handler));
    }
    void addCompletedHandler(Handler handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        completed_.push_back(std::move(handler));
    }
    // Nothing is shown yet. The drawable is kept until run() has done the copies, and a null
    // drawable is logged as id 0 and otherwise ignored.
    void presentDrawable(const std::shared_ptr<Drawable>& drawable) override {
        device_->record("commandBuffer.presentDrawable", {i(drawable ? drawable->drawableId() : 0)});
        if (drawable) drawables_.push_back({drawable, 0.0});
    }
    // Logged under the same name as presentDrawable(), with the seconds as a second argument to
    // tell them apart. A negative duration is taken as 0.
    void presentDrawableAfterMinimumDuration(const std::shared_ptr<Drawable>& drawable, double seconds) override {
        device_->record("commandBuffer.presentDrawable", {i(drawable ? drawable->drawableId() : 0), seconds});
        if (drawable) drawables_.push_back({drawable, std::max(0.0, seconds)});
    }
    void enqueue() override {
        device_->record("commandBuffer.enqueue", {});
        std::lock_guard<std::mutex> lock(mutex_);
        // Moves forward only, so a late call cannot set a committed or completed buffer back.
        if (status_ == CommandBufferStatus::kNotEnqueued) status_ = CommandBufferStatus::kEnqueued;
    }
    void commit() override {
        device_->record("commandBuffer.commit", {label_});
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A second commit is logged but has no other effect, so the work cannot run twice.
            if (committed_) return;
            committed_ = true;
            status_ = CommandBufferStatus::kCommitted;
        }
        // The injected failure is claimed at commit on the caller's thread. It therefore hits the
        // next buffer committed after the injection, not one already waiting in the queue.
        const bool fail = device_->takeFailure(Failure::kCommandBuffer);
        // The submitted work owns a reference to this buffer, so the caller may drop its own right
        // after committing.
        auto self = shared_from_this();
        device_->submit([self, fail] { self->run(fail); });
    }
    // Returns at once for a buffer that was not committed, as nothing would ever wake it. Do not
    // call it from this buffer's own handlers: they run on the GPU thread before finished_ is set,
    // so the wait would not end. It also blocks while the GPU is paused.
    void waitUntilCompleted() override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!committed_) return;
        done_.wait(lock, [&] { return finished_; });
    }
    CommandBufferStatus status() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return status_;
    }
    std::string error() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }
    double gpuStartTime() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return start_;
    }
    double gpuEndTime() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return end_;
    }
    void setLabel(const std::string& label) override { label_ = label; }

private:
    // Runs on the GPU thread in a fixed order: scheduled handlers, copies, presentation, final
    // status, completed handlers, release of resources, wake-up. A failed buffer goes through the
    // same steps without the copies, so waiting callers and handlers are still served.
    void run(bool fail) {
        std::vector<Handler> scheduled;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            status_ = CommandBufferStatus::kScheduled;
            scheduled.swap(scheduled_);
        }
        // Called without the lock, because a handler may ask for status(), which takes it.
        for (auto& handler : scheduled) handler(*this);
        if (!fail) {
            // Held over all the steps, so another thread that takes this mutex sees the copies of
            // a buffer either not begun or finished. A step may call record(), which locks a
            // second mutex, so code holding that one must not wait for this one.
            std::lock_guard<std::mutex> lock(device_->dataMutex());
            for (auto& step : *work_) step();
        }
        double start = 0, end = 0;
        // Taken for a failed buffer too, which therefore uses up a queued pair of times.
        device_->takeGpuTimes(start, end);
        for (auto& [drawable, minimumDuration] : drawables_) {
            // The cast is unchecked and relies on the drawables coming from a RecordingLayer.
            // Presented handlers run here, before the completed handlers.
            static_cast<RecordingDrawable&>(*drawable).presented(!fail, end, minimumDuration);
        }
        std::vector<Handler> completed;
        {
            // Times, error and status change together, so a caller that sees the completed status
            // also finds the end time in place.
            std::lock_guard<std::mutex> lock(mutex_);
            start_ = start;
            end_ = end;
            status_ = fail ? CommandBufferStatus::kError : CommandBufferStatus::kCompleted;
            if (fail) error_ = "Injected GPU failure";
            completed.swap(completed_);
        }
        // Counted before the handlers run, so a completed handler sees a total that includes its
        // own buffer. Failed buffers count as well.
        device_->countCompleted();
        for (auto& handler : completed) handler(*this);
        // Released before the wake-up, so a caller returning from waitUntilCompleted() finds the
        // slots and resources held by this buffer already given back.
        drawables_.clear();
        work_->clear();
        {
            // Set last and kept apart from the status: status() can report completion while
            // handlers are still running, but waitUntilCompleted() returns only after them.
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
    }

    std::shared_ptr<RecordingDevice> device_;
    std::shared_ptr<bool> open_ = std::make_shared<bool>(false);
    std::shared_ptr<Work> work_ = std::make_shared<Work>();
    std::vector<std::pair<std::shared_ptr<Drawable>, double>> drawables_; // with the minimum duration
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Handler> scheduled_;
    std::vector<Handler> completed_;
    CommandBufferStatus status_ = CommandBufferStatus::kNotEnqueued;
    std::string error_;
    std::string label_;
    double start_ = 0;
    double end_ = 0;
    bool committed_ = false;
    bool finished_ = false;
};

// Has no order of its own. Queues of one device share its worker thread, so buffers run in the
// order they were committed, whichever queue they came from.
class RecordingQueue final : public CommandQueue {
public:
    explicit RecordingQueue(std::shared_ptr<RecordingDevice> device) : device_(std::move(device)) {}
    std::shared_ptr<CommandBuffer> commandBuffer() override {
        device_->record("queue.commandBuffer", {});
        return std::make_shared<RecordingCommandBuffer>(device_);
    }

private:
    std::shared_ptr<RecordingDevice> device_;
};

} // namespace

RecordingDevice::RecordingDevice() : families_{1001, 1002, 1003, 1004, 2001} {
    // The thread gets the shared queue and not the device itself, so it neither keeps the device
    // alive nor touches it once it is destroyed.
    gpuThread_ = std::thread([queue = gpu_] { gpuLoop(queue); });
}

// Clears the pause along with setting the stop flag. The loop drains the work that is left before
// it returns, so the join can take as long as that work does.
RecordingDevice::~RecordingDevice() {
    {
        std::lock_guard<std::mutex> lock(gpu_->mutex);
        gpu_->stopping = true;
        gpu_->paused = false;
    }
    gpu_->signal.notify_all();
    // A command buffer may hold the last reference to the device, and it is released on the GPU
    // thread. A thread cannot join itself, so it is detached and finishes on its copy of the queue
    // pointer.
    if (gpuThread_.get_id() == std::this_thread::get_id()) {
        gpuThread_.detach(); // released by the GPU's own work: the loop ends by itself
    } else {
        gpuThread_.join();
    }
}

// Devices must be owned by a shared_ptr, as made here, because newCommandQueue() calls
// shared_from_this().
std::shared_ptr<RecordingDevice> createRecordingDevice() {
    if (gFailNextDevice.exchange(false)) return nullptr;
    return std::make_shared<RecordingDevice>();
}

void injectNextDeviceFailure() { gFailNextDevice = true; }

bool RecordingDevice::supportsFamily(uint32_t family) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return families_.count(family) != 0;
}

void RecordingDevice::setFamilies(std::set<uint32_t> families) {
    std::lock_guard<std::mutex> lock(mutex_);
    families_ = std::move(families);
}

// Called from the encoding threads and from the GPU thread, so the log order is the order in which
// they took the lock. The mutex is not recursive: never call this while holding it.
void RecordingDevice::record(std::string name, std::vector<Argument> arguments) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(Call{std::move(name), std::move(arguments)});
}

std::vector<Call> RecordingDevice::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingDevice::callNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const auto& call : calls_) names.push_back(call.name);
    return names;
}

void RecordingDevice::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

// Requests add up as bits until they are consumed. Asking twice for the same kind before it is
// used still gives one failure.
void RecordingDevice::injectFailure(uint32_t mask) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_ |= mask;
}

// Tests and clears in one locked step, so each request is used once. With failures 5, taking bit 1
// returns true and leaves 4 for another call.
bool RecordingDevice::takeFailure(uint32_t bit) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool set = (failures_ & bit) != 0;
    failures_ &= ~bit;
    return set;
}

void RecordingDevice::queueGpuTimes(double start, double end) {
    std::lock_guard<std::mutex> lock(mutex_);
    times_.emplace_back(start, end);
}

void RecordingDevice::takeGpuTimes(double& start, double& end) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Queued pairs are used first, one per command buffer in the order queued. The clock only
    // moves forward, so default times handed out later do not begin before this end.
    if (!times_.empty()) {
        start = times_.front().first;
        end = times_.front().second;
        times_.pop_front();
        clock_ = std::max(clock_, end);
        return;
    }
    // Without a queued pair a buffer takes one millisecond and follows the last one directly: with
    // the clock at 2.0 it runs from 2.0 to 2.001.
    start = clock_;
    clock_ += 0.001;
    end = clock_;
}

uint64_t RecordingDevice::completedCommandBuffers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return completed_;
}

void RecordingDevice::countCompleted() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++completed_;
}

// Work already running is finished; the next item waits. Queued command buffers hold a reference
// to the device, so it stays alive until resumeGpu() lets them run.
void RecordingDevice::pauseGpu() {
    std::lock_guard<std::mutex> lock(gpu_->mutex);
    gpu_->paused = true;
}

void RecordingDevice::resumeGpu() {
    // Signalled under the lock: the released work may drop the last reference to this device.
    auto queue = gpu_;
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->paused = false;
    queue->signal.notify_all();
}

void RecordingDevice::submit(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(gpu_->mutex);
        gpu_->work.push_back(std::move(work));
    }
    gpu_->signal.notify_all();
}

// Takes one item at a time in order of submission, which makes the GPU strictly serial.
void RecordingDevice::gpuLoop(const std::shared_ptr<GpuQueue>& queue) {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(queue->mutex);
            // Stopping overrides the pause. Otherwise the thread sleeps until there is work and it
            // is not paused, which also covers spurious wake-ups.
            queue->signal.wait(lock, [&] { return queue->stopping || (!queue->paused && !queue->work.empty()); });
            if (queue->work.empty()) return; // stopping with nothing left
            work = std::move(queue->work.front());
            queue->work.pop_front();
        }
        // Runs without the queue's lock, so the work itself may submit, pause or resume.
        work();
        work = nullptr; // may drop the last reference to the device
    }
}

std::shared_ptr<CommandQueue> RecordingDevice::newCommandQueue() {
    record("device.newCommandQueue", {});
    return std::make_shared<RecordingQueue>(shared_from_this());
}

std::shared_ptr<Buffer> RecordingDevice::newBuffer(uint64_t length, StorageMode mode) {
    record("device.newBuffer", {i(length), int64_t{static_cast<uint32_t>(mode)}});
    // The failure is taken first in the condition, so an injected one is used up even when the
    // length would have been refused anyway.
    if (takeFailure(Failure::kBuffer) || length == 0 || length > maxBufferLength_) return nullptr;
    return std::make_shared<RecordingBuffer>(length, mode);
}

std::shared_ptr<Buffer> RecordingDevice::newBufferWithBytes(const uint8_t* bytes, uint64_t length, StorageMode mode) {
    record("device.newBufferWithBytes", {i(length), int64_t{static_cast<uint32_t>(mode)}});
    if (takeFailure(Failure::kBuffer) || length == 0 || length > maxBufferLength_ || bytes == nullptr) return nullptr;
    auto buffer = std::make_shared<RecordingBuffer>(length, mode);
    // The caller's bytes are copied, for private storage as well, so they may be freed as soon as
    // this returns.
    std::memcpy(buffer->bytes(), bytes, static_cast<size_t>(length));
    return buffer;
}

std::shared_ptr<Buffer> RecordingDevice::newBufferWithBytesNoCopy(uint8_t* bytes, uint64_t length, StorageMode mode,
                                                                   std::function<void()> deallocator) {
    record("device.newBufferWithBytesNoCopy", {i(length), int64_t{static_cast<uint32_t>(mode)}});
    // Metal takes only host-visible storage over caller memory.
    if (takeFailure(Failure::kBuffer) || length == 0 || length > maxBufferLength_ || bytes == nullptr ||
        mode == StorageMode::kPrivate || mode == StorageMode::kMemoryless) {
        // Ownership passes to this call even when it fails, so the caller must not free the memory
        // itself after a null result.
        if (deallocator) deallocator();
        return nullptr;
    }
    return std::make_shared<RecordingBuffer>(bytes, length, mode, std::move(deallocator));
}

std::shared_ptr<Texture> RecordingDevice::newTexture(const TextureDescriptor& d) {
    record("device.newTexture", {int64_t{d.textureType}, int64_t{d.pixelFormat}, int64_t{d.width}, int64_t{d.height},
                                 int64_t{d.mipmapLevelCount}, int64_t{static_cast<uint32_t>(d.storageMode)}});
    // A depth or array length of 0 gets through, because RecordingTexture counts it as 1. A zero
    // width, height or level count is refused.
    if (takeFailure(Failure::kTexture) || d.width == 0 || d.height == 0 || d.width > 16384 || d.height > 16384 ||
        d.mipmapLevelCount == 0 || d.depth > 2048 || d.arrayLength > 2048) {
        return nullptr;
    }
    return std::make_shared<RecordingTexture>(d);
}

std::shared_ptr<SamplerState> RecordingDevice::newSamplerState(const SamplerDescriptor& d) {
    record("device.newSamplerState", {int64_t{d.minFilter}, int64_t{d.magFilter}, int64_t{d.mipFilter},
                                      int64_t{d.sAddressMode}, int64_t{d.tAddressMode}});
    if (takeFailure(Failure::kSampler)) return nullptr;
    return std::make_shared<RecordingSampler>(d);
}

std::shared_ptr<Library> RecordingDevice::newLibraryWithSource(const std::string& source, std::string& error) {
    return newLibraryWithSource(source, CompileOptions{}, error);
}

// Accepts the four bytes "MTLB" followed by shader source as plain text, which goes through the
// same scan as any source. A valid library therefore logs two calls, this one and
// newLibraryWithSource.
std::shared_ptr<Library> RecordingDevice::newLibraryWithData(const uint8_t* bytes, uint64_t length, std::string& error) {
    record("device.newLibraryWithData", {i(static_cast<int64_t>(length))});
    // The length is tested before the comparison, which reads four bytes.
    if (bytes == nullptr || length < 4 || std::memcmp(bytes, "MTLB", 4) != 0) {
        error = "Invalid library file";
        return nullptr;
    }
    const std::string text(reinterpret_cast<const char*>(bytes) + 4, static_cast<size_t>(length - 4));
    return newLibraryWithSource(text, CompileOptions{}, error);
}

std::shared_ptr<Library> RecordingDevice::newLibraryWithSource(const std::string& source, const CompileOptions& options,
                                                               std::string& error) {
    record("device.newLibraryWithSource", {i(source.size()), i(options.languageVersion)});
    if (takeFailure(Failure::kLibrary)) {
        error = "Injected compiler failure";
        return nullptr;
    }
    // The entry points: the identifier before '(' on a line that starts with a stage keyword.
    std::map<std::string, uint32_t> names;
    size_t at = 0;
    // Goes line by line. A last line without a newline ends at the size of the source, and
    // stepping one past it ends the loop.
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        const std::string line = source.substr(at, end - at);
        at = end + 1;
        const std::pair<const char*, uint32_t> stages[] = {
            {"vertex ", FunctionType::kVertex}, {"fragment ", FunctionType::kFragment}, {"kernel ", FunctionType::kKernel}};
        for (const auto& [stage, type] : stages) {
            // The keyword must stand at the very start of the line, so an indented entry point is
            // not found.
            if (line.rfind(stage, 0) != 0) continue;
            const size_t paren = line.find('(');
            if (paren == std::string::npos) continue;
            // Walks back from the bracket. In "vertex Out main0 (" it skips the space, then goes
            // back over letters, digits and underscores to the space before the name, leaving
            // "main0".
            size_t nameEnd = paren;
            while (nameEnd > 0 && line[nameEnd - 1] == ' ') --nameEnd;
            size_t nameStart = nameEnd;
            while (nameStart > 0 && (std::isalnum(static_cast<unsigned char>(line[nameStart - 1])) != 0 ||
                                     line[nameStart - 1] == '_')) {
                --nameStart;
            }
            // emplace() keeps the first entry when a name occurs twice.
            if (nameStart < nameEnd) names.emplace(line.substr(nameStart, nameEnd - nameStart), type);
        }
    }
    if (names.empty()) {
        error = "no entry point in the source";
        return nullptr;
    }
    return std::make_shared<RecordingLibrary>(std::move(names));
}

std::shared_ptr<RenderPipelineState> RecordingDevice::newRenderPipelineState(const RenderPipelineDescriptor& d,
                                                                            std::string& error) {
    // The log carries the number of attributes in use, not their details, and the blend state of
    // the first colour attachment only as on or off.
    int64_t attributes = 0;
    for (const auto& attribute : d.vertexDescriptor.attributes) attributes += attribute.format != 0 ? 1 : 0;
    const auto& color = d.colorAttachments[0];
    record("device.newRenderPipelineState",
           {d.vertexFunction, d.fragmentFunction, attributes, int64_t{color.pixelFormat}, int64_t{color.blendingEnabled},
            int64_t{d.depthAttachmentPixelFormat}, int64_t{d.stencilAttachmentPixelFormat}, int64_t{d.sampleCount}});
    // An injected failure wins over validation, so its text is reported even for a descriptor that
    // is invalid.
    if (takeFailure(Failure::kPipeline)) {
        error = "Injected pipeline failure";
        return nullptr;
    }
    // Assigned in either case, so a successful call clears any older text in error.
    error = pipelineDescriptorError(d, *this);
    if (!error.empty()) return nullptr;
    return std::make_shared<RecordingPipeline>(d);
}

std::shared_ptr<DepthStencilState> RecordingDevice::newDepthStencilState(const DepthStencilDescriptor& d) {
    record("device.newDepthStencilState",
           {int64_t{d.depthCompareFunction}, int64_t{d.depthWriteEnabled}, int64_t{d.frontFaceStencil.stencilCompareFunction},
            int64_t{d.frontFaceStencil.depthStencilPassOperation}, int64_t{d.backFaceStencil.stencilCompareFunction}});
    return std::make_shared<RecordingDepthStencil>(d);
}

std::shared_ptr<Fence> RecordingDevice::newFence() {
    record("device.newFence", {});
    return std::make_shared<RecordingFence>();
}

std::shared_ptr<CaptureScope> RecordingDevice::newCaptureScope() {
    record("captureManager.newCaptureScope", {});
    return std::make_shared<RecordingCaptureScope>(weak_from_this());
}

// Needs only a scope that is not null. No capture state is kept, so it can be called repeatedly.
bool RecordingDevice::startCapture(const std::shared_ptr<CaptureScope>& scope, std::string& error) {
    record("captureManager.startCapture", {});
    if (!scope) {
        error = "no capture object";
        return false;
    }
    return true;
}

// Holds the device strongly, since each drawable's texture is made through it. drawableCount
// limits how many drawables may exist at one time.
RecordingLayer::RecordingLayer(std::shared_ptr<RecordingDevice> device, uint32_t pixelFormat, uint32_t drawableCount)
    : device_(std::move(device)), pixelFormat_(pixelFormat), drawableCount_(drawableCount) {}

std::shared_ptr<Drawable> RecordingLayer::nextDrawable() {
    uint32_t width = 0, height = 0;
    uint64_t id = 0;
    {
        // The slot, the size and the id are taken in one locked step. The lock ends before the
        // texture is made, because pixelFormat() below locks the same mutex and would otherwise
        // deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        if (withheld_ || inUse_ >= drawableCount_) return nullptr;
        ++inUse_;
        width = width_;
        height = height_;
        id = nextId_++;
    }
    TextureDescriptor d;
    d.pixelFormat = pixelFormat();
    d.width = width;
    d.height = height;
    d.usage = 0x4;
    auto texture = device_->newTexture(d);
    return std::make_shared<RecordingDrawable>(weak_from_this(), std::move(texture), id);
}

void RecordingLayer::setDrawableSize(uint32_t width, uint32_t height) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zero is raised to one, since newTexture() refuses an empty size. Drawables already handed
    // out keep their old size.
    width_ = std::max(1u, width);
    height_ = std::max(1u, height);
}

// A refused code is logged as "layer.error" and leaves the format alone; an accepted one applies
// from the next drawable on.
bool RecordingLayer::setPixelFormat(uint32_t pixelFormat) {
    switch (pixelFormat) {
    case 80: case 81: case 90: case 94: case 115: case 554: case 555: break;
    default:
        device_->record("layer.error", {std::string("unsupported layer pixel format"), int64_t{pixelFormat}});
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    pixelFormat_ = pixelFormat;
    return true;
}

uint32_t RecordingLayer::pixelFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pixelFormat_;
}

// Makes nextDrawable() return null even while slots are free. Drawables already handed out are not
// affected.
void RecordingLayer::withholdDrawables(bool withhold) {
    std::lock_guard<std::mutex> lock(mutex_);
    withheld_ = withhold;
}

uint32_t RecordingLayer::drawablesInUse() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inUse_;
}

uint64_t RecordingLayer::presentedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return presented_;
}

double RecordingLayer::drawablePresented(double ready, double minimumDuration) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++presented_;
    // The first frame is shown when ready, whatever its minimum duration. Later, with the last
    // frame at 1.000 and a minimum of 0.033, one ready at 1.010 is shown at 1.033 and one ready at
    // 1.050 at 1.050.
    lastShown_ = presented_ == 1 ? ready : std::max(ready, lastShown_ + minimumDuration);
    return lastShown_;
}

void RecordingLayer::drawableReturned() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is unsigned, so the test keeps it from wrapping to a huge number that would block
    // further drawables.
    if (inUse_ > 0) --inUse_;
}

double SteadyDisplayLink::currentMediaTime() const {
    // The steady clock never goes back, but its zero point is arbitrary, so only differences
    // between these times have a meaning.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// False tells the owner to skip the frame, and the old target time then stays. Otherwise the
// target is one interval ahead: at 60 frames a second, about 0.0167 seconds from now.
bool SteadyDisplayLink::beginTick() {
    if (paused_ || invalidated_) return false;
    target_ = currentMediaTime() + 1.0 / fps_;
    return true;
}

} // namespace ql::mtl
