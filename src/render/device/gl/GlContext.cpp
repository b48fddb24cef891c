/*
 * Implements the renderer's OpenGL device: the context, and the buffers, textures, framebuffers,
 * samplers, shader stages and programs made through it. GL work belongs to one thread on which the
 * platform context is current; runOnGlThread waits for work there, while postToGlThread queues it
 * and returns. Objects hold the context weakly, and their release methods take the GL name out
 * first and then post its deletion. Buffer writes land in a CPU copy that bindTarget uploads at
 * the next bind, and pipelines share linked programs found by shader pair and attribute locations.
 * API level 1 takes paths of its own, because OpenGL ES 2 lacks many of the calls used here.
 * Shutdown must drain the queues before the platform context is released and the thread ends.
 */
#include "render/device/gl/GlContext.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cstring>
#include <iterator>
#include <thread>

#include "core/Log.h"
#include "core/Task.h"
#include "core/String.h"
#include "render/device/TextureLevelDecoder.h"
#include "render/device/gl/GlDrawState.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"

namespace ql {

// The counter is a function-local static, so it exists from the first call on, whichever thread
// makes it. Callers get a reference and increment it themselves; being atomic, it may be raised
// and read on different threads.
std::atomic<uint64_t>& glCallCount() {
    static std::atomic<uint64_t> count{0};
    return count;
}

// Fills `out` and returns true when the code is in the table; on an unknown code `out` is not
// written by this table. The five leading fields are internal format, format, type, bytes per
// pixel and the red/blue swap. Compressed rows leave format, type and bytes per pixel at 0 and
// give the block bytes instead, so `blockBytes != 0` is the test for a compressed format
// throughout.
bool glFormatFor(uint32_t pixelFormat, int apiLevel, GlFormat* out) {
    if (apiLevel == 1) return glLevelOneFormat(pixelFormat, out);
    GlFormat f;
    switch (pixelFormat) {
    case 70: f = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false}; break;
    // Codes 80 and 81 hold BGRA bytes under an RGBA format, because OpenGL ES 3 has no core BGRA
    // upload. The flag tells GlTexture::create to put red and blue right, either by swapping the
    // rows on the CPU or by swizzling when sampled.
    case 80: f = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, true}; break;
    // The sRGB forms decode to linear when sampled and encode when drawn into, as on OpenGL ES 2.
    case 71: f = {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false}; break;
    case 81: f = {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, true}; break;
    case 72: f = {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, false}; break;
    case 73: f = {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, false}; break;
    case 74: f = {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 4, false}; break;
    case 40: f = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false}; break;
    case 41: f = {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, false}; break;
    case 42: f = {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, false}; break;
    case 1: f = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1, false}; break;
    case 10: f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false}; break;
    case 12: f = {GL_R8_SNORM, GL_RED, GL_BYTE, 1, false}; break;
    case 13: f = {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1, false}; break;
    case 14: f = {GL_R8I, GL_RED_INTEGER, GL_BYTE, 1, false}; break;
    case 23: f = {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 2, false}; break;
    case 24: f = {GL_R16I, GL_RED_INTEGER, GL_SHORT, 2, false}; break;
    case 25: f = {GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false}; break;
    case 30: f = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false}; break;
    case 32: f = {GL_RG8_SNORM, GL_RG, GL_BYTE, 2, false}; break;
    case 33: f = {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2, false}; break;
    case 34: f = {GL_RG8I, GL_RG_INTEGER, GL_BYTE, 2, false}; break;
    case 53: f = {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4, false}; break;
    case 54: f = {GL_R32I, GL_RED_INTEGER, GL_INT, 4, false}; break;
    case 55: f = {GL_R32F, GL_RED, GL_FLOAT, 4, false}; break;
    case 63: f = {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 4, false}; break;
    case 64: f = {GL_RG16I, GL_RG_INTEGER, GL_SHORT, 4, false}; break;
    case 65: f = {GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false}; break;
    case 266: f = {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, false}; break;
    case 267: f = {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, false}; break;
    case 264: f = {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, false}; break;
    case 265: f = {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, false}; break;
    case 250: f = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false}; break;
    case 252: f = {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false}; break;
    // Stencil-only textures need a newer API: a packed depth-stencil texture serves.
    case 253: case 255: f = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false}; break;
    case 260: f = {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8, false}; break;
    case 115: f = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false}; break;
    case 125: f = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false}; break;
    case 105: f = {GL_RG32F, GL_RG, GL_FLOAT, 8, false}; break;
    // ETC2 is native to OpenGL ES 3; ETC1 blocks read the same under the ETC2 RGB8 rules.
    case 180: case 263: f = {GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, false, 8}; break;
    case 181: f = {GL_COMPRESSED_SRGB8_ETC2, 0, 0, 0, false, 8}; break;
    case 182: f = {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 0, false, 8}; break;
    case 183: f = {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 0, false, 8}; break;
    case 178: f = {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, 0, false, 16}; break;
    case 179: f = {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, 0, false, 16}; break;
    case 170: f = {GL_COMPRESSED_R11_EAC, 0, 0, 0, false, 8}; break;
    case 172: f = {GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, 0, false, 8}; break;
    case 174: f = {GL_COMPRESSED_RG11_EAC, 0, 0, 0, false, 16}; break;
    case 176: f = {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 0, false, 16}; break;
    default: {
        // ASTC (LDR and sRGB): the driver decodes it when it offers GL_KHR_texture_compression_astc_ldr
        // (checked when a texture is made).
        constexpr uint8_t kAstcBlocks[14][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5},  {6, 6},   {8, 5},   {8, 6},
                                                {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
        // One index serves two tables: it is added to the first GL enum of the family and picks
        // the block size, so kAstcBlocks must stay in the order of the GL enums. Code 210, for
        // example, has index 5, which gives 0x93B0 + 5 = 0x93B5 and blocks of 8 by 5.
        const int astc = glAstcIndex(pixelFormat);
        if (astc < 0) return false;
        const uint32_t first = pixelFormat >= 204 ? 0x93B0u : 0x93D0u; // RGBA_ASTC_4x4 / SRGB8_ALPHA8_ASTC_4x4
        f = {first + static_cast<uint32_t>(astc), 0, 0, 0, false, 16, kAstcBlocks[astc][0], kAstcBlocks[astc][1]};
        break;
    }
    }
    *out = f;
    return true;
}

// Rounds each side up to whole blocks, so a level smaller than a block still takes one. A 10 by 10
// level in 4 by 4 blocks of 8 bytes has 3 by 3 blocks, 72 bytes. The sides widen to 64 bits before
// the addition, so a side near the 32-bit limit does not wrap. The format's block sides must not
// be zero.
uint64_t glCompressedLevelBytes(const GlFormat& format, uint32_t width, uint32_t height) {
    return ((static_cast<uint64_t>(width) + format.blockWidth - 1) / format.blockWidth) *
           ((static_cast<uint64_t>(height) + format.blockHeight - 1) / format.blockHeight) * format.blockBytes;
}

// Each family spans 15 codes with a hole at base + 5, so codes after the hole shift down by one to
// keep the index dense. From base 186, code 190 gives 4, 191 gives -1, 192 gives 5 and 200 gives
// 13, the last entry of the 14 block sizes.
int glAstcIndex(uint32_t pixelFormat) {
    for (const uint32_t base : {186u, 204u}) {
        if (pixelFormat >= base && pixelFormat <= base + 4) return static_cast<int>(pixelFormat - base);
        if (pixelFormat >= base + 6 && pixelFormat <= base + 14) return static_cast<int>(pixelFormat - base - 1);
    }
    return -1;
}

// ---- Objects

GlBuffer::GlBuffer(std::weak_ptr<GlContext> device, uint64_t length, uint32_t storage, uint32_t usage)
    : GpuBuffer(length, storage, usage), device_(std::move(device)), shadow_(static_cast<size_t>(length), 0) {
    // Uniform buffers on a device with uniform buffers bind at the driver's offset alignment; every other
    // buffer places its data 16 bytes apart.
    if (auto owner = device_.lock(); owner && (usage & kUniformUsageBit) != 0 && owner->supportsFeature(5)) {
        // startUp has already bounded this value: a driver answer outside 2 to 4096 is stored as
        // 1.
        alignment_ = owner->capabilities().uniformBufferAlignment;
    }
}

GlBuffer::~GlBuffer() { releaseNative(); }

// A buffer weighs twice in the statistics: its native bytes through countMemory, and its CPU copy
// under kOtherBytes. The exchange returns 0 only while the copy is uncounted, so a repeated call
// does not add the copy again. An empty buffer adds no copy bytes.
void GlBuffer::onCreated() {
    countMemory();
    auto device = device_.lock();
    if (device && !shadow_.empty() && countedCopyBytes_.exchange(shadow_.size()) == 0) {
        device->frameStatistics()->addTotal(FrameTotal::kOtherBytes, static_cast<int64_t>(shadow_.size()));
    }
}

// May run more than once, by an explicit release and again by the destructor. Both exchanging the
// counted bytes for 0 and clearing the name make the second run find nothing left to subtract or
// delete.
void GlBuffer::releaseNative() {
    auto device = device_.lock();
    uncountMemory(); // the bytes leave the live total when the native buffer goes
    if (const uint64_t copy = countedCopyBytes_.exchange(0); copy != 0 && device) {
        device->frameStatistics()->addTotal(FrameTotal::kOtherBytes, -static_cast<int64_t>(copy));
    }
    // The name is copied because the posted task runs later, when this object may already be
    // destroyed; the task captures the number and never `this`.
    const uint32_t name = name_;
    name_ = 0;
    if (name == 0) return;
    if (device) {
        device->postToGlThread([name] { glDeleteBuffers(1, &name); });
    }
}

// Hands out a pointer into the CPU copy, so no GL call is made and the caller need not be on the
// GL thread. The length is compared with the bytes left after the offset, which cannot wrap as
// `offset + length` could. A length of 0 maps to the end: offset 40 in a 100-byte buffer maps 60
// bytes. One mapping is recorded at a time, and the lock covers that record, not the caller's
// writes through the pointer.
uint8_t* GlBuffer::map(uint64_t offset, uint64_t length, uint32_t access) {
    if (offset > shadow_.size() || length > shadow_.size() - offset) {
        reportError("GL buffer: mapping outside the buffer", false);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    access_ = access;
    mappedOffset_ = offset;
    mappedLength_ = length == 0 ? shadow_.size() - offset : length;
    return shadow_.data() + offset;
}

void GlBuffer::unmap() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read-write (0) and write (2) mappings may have changed the bytes; only read mappings (1) did not.
    if (access_ != 1 && mappedLength_ != 0) {
        const uint64_t end = mappedOffset_ + mappedLength_;
        // Equal ends mean nothing is waiting for upload. Otherwise the one range kept grows to
        // cover both: 0 to 16 joined with 64 to 80 becomes 0 to 80. The gap is sent again with the
        // bytes the copy already holds, which costs transfer but changes nothing.
        if (dirtyBegin_ == dirtyEnd_) {
            dirtyBegin_ = mappedOffset_;
            dirtyEnd_ = end;
        } else {
            dirtyBegin_ = std::min(dirtyBegin_, mappedOffset_);
            dirtyEnd_ = std::max(dirtyEnd_, end);
        }
        bumpContentVersion();
    }
    // A mapped length of 0 is what marks the buffer as unmapped; replaceCopy refuses to work until
    // this line has run.
    access_ = 0;
    mappedOffset_ = mappedLength_ = 0;
}

bool GlBuffer::resize(uint64_t length) { return replaceCopy(length, nullptr); }

// A null pointer is accepted only with length 0, which leaves the buffer empty. With a nonzero
// length it must be refused here, since replaceCopy reads null as a request for zeroed bytes, the
// way resize uses it.
bool GlBuffer::replaceContents(const MappedBuffer& data) {
    if (data.length() != 0 && data.data() == nullptr) return false;
    return replaceCopy(data.length(), data.data());
}

// Shared end of resize and replaceContents. It swaps the CPU copy and the recorded length under
// the lock and leaves GL alone, so it can run on any thread; bindTarget does the upload. Old
// contents are not carried over: a resize leaves zeros. It fails while a mapping is open, because
// the caller's pointer would be left pointing into freed memory.
bool GlBuffer::replaceCopy(uint64_t length, const uint8_t* bytes) {
    auto device = device_.lock();
    std::lock_guard<std::mutex> lock(mutex_);
    if (mappedLength_ != 0) {
        reportError("GL buffer: resized or replaced while mapped", false);
        return false;
    }
    const bool counted = memoryCounted();
    // The native bytes leave the statistics at the old length and come back after setLength at the
    // new one. Changing the length in between the two is what keeps the running total right.
    if (counted) uncountMemory();
    const uint64_t oldCopy = shadow_.size();
    if (bytes != nullptr) {
        shadow_.assign(bytes, bytes + length);
    } else {
        shadow_.assign(static_cast<size_t>(length), 0);
    }
    setLength(length);
    if (counted) countMemory();
    // Corrects the total by the difference alone: from 100 to 160 bytes adds 60, from 160 to 100
    // adds -60. Both lengths are cast to signed first, since an unsigned subtraction would wrap
    // when the buffer shrinks.
    if (device && countedCopyBytes_.load() != 0) {
        countedCopyBytes_.store(length);
        device->frameStatistics()->addTotal(FrameTotal::kOtherBytes,
                                            static_cast<int64_t>(length) - static_cast<int64_t>(oldCopy));
    }
    // The next bind sends all of it: a whole upload reallocates the GL storage at the new length.
    dirtyBegin_ = 0;
    dirtyEnd_ = length;
    bumpContentVersion();
    return true;
}

// Reads the CPU copy, so it returns the newest bytes even when they have not reached GL yet, and
// it needs no GL thread. A range outside the buffer returns false and leaves `out` untouched.
// GlProgram::sendUniformArrays gets its values this way.
bool GlBuffer::readBytes(uint64_t offset, uint64_t length, uint8_t* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (offset > shadow_.size() || length > shadow_.size() - offset) return false;
    if (length != 0) std::memcpy(out, shadow_.data() + offset, length);
    return true;
}

// Compares the whole usage value, not single bits: a buffer made with a combination of usages has
// no default target and must be bound with an explicit one.
uint32_t GlBuffer::defaultBindTarget() const {
    switch (usage()) {
    case 1: return GL_ARRAY_BUFFER;
    case 2: return GL_ELEMENT_ARRAY_BUFFER;
    default: return 0;
    }
}

// Runs on the GL thread. The GL buffer is created at the first bind, then bound, and whatever
// changed in the CPU copy since the last bind is uploaded. When the default target is asked for
// and the usage has none, nothing is bound or sent and the current name, possibly 0, comes back.
uint32_t GlBuffer::bindTarget(uint32_t target) {
    if (target == 0) {
        target = defaultBindTarget();
        if (target == 0) {
            reportError("GL buffer: bound by default target, but its usage has none", false);
            return name_;
        }
    }
    if (name_ == 0) {
        glGenBuffers(1, &name_);
        ++glCallCount();
    }
    glBindBuffer(target, name_);
    ++glCallCount();
    std::lock_guard<std::mutex> lock(mutex_);
    // An unchanged buffer still has to pass this point once: until glBufferData has run there is
    // no storage to draw from, even if no byte was ever marked dirty.
    if (allocated_ && dirtyBegin_ == dirtyEnd_) return name_;
    auto device = device_.lock();
    const GLenum hint = storage() == 2 ? GL_STATIC_DRAW : GL_STREAM_DRAW;
    const auto size = static_cast<GLsizeiptr>(shadow_.size());
    const uint8_t* contents = shadow_.empty() ? nullptr : shadow_.data();
    const bool rangeMaps = device && device->capabilities().hasMapBufferRange;
    uint64_t sent = shadow_.size();
    if (!allocated_) {
        glBufferData(target, size, contents, hint);
        ++glCallCount();
        allocated_ = true;
    } else if (dirtyBegin_ == 0 && dirtyEnd_ == shadow_.size()) {
        // A nonzero resize of an allocated buffer arrives in this branch, because replaceCopy
        // marks everything from 0 to the new length dirty. It has to, since glBufferSubData cannot
        // change the size of the storage.
        if (rangeMaps) {
            glBufferData(target, size, nullptr, hint); // orphans the storage earlier draws may still read
            ++glCallCount();
        }
        glBufferData(target, size, contents, hint);
        ++glCallCount();
    } else {
        sent = dirtyEnd_ - dirtyBegin_;
        const auto offset = static_cast<GLintptr>(dirtyBegin_);
        const auto n = static_cast<GLsizeiptr>(sent);
        // With the invalidate flag the old bytes of the range become undefined, so the copy below
        // must write all of it, and it does. A null mapping, or a device without range mapping,
        // falls through to glBufferSubData.
        void* mapped = rangeMaps ? glMapBufferRange(target, offset, n, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT)
                                 : nullptr;
        if (mapped != nullptr) {
            std::memcpy(mapped, shadow_.data() + dirtyBegin_, static_cast<size_t>(sent));
            // A false unmap means the driver lost the mapped store: the whole contents go again.
            if (glUnmapBuffer(target) == GL_FALSE) glBufferData(target, size, contents, hint);
            glCallCount() += 2;
        } else {
            glBufferSubData(target, offset, n, shadow_.data() + dirtyBegin_);
            ++glCallCount();
        }
    }
    // Done under the same lock as the upload. An unmap on another thread therefore either came
    // before and was sent, or comes after and marks its range anew.
    dirtyBegin_ = dirtyEnd_ = 0;
    if (device) device->frameStatistics()->addCounter(FrameCounter::kBufferUploadBytes, sent);
    return name_;
}

GlTexture::GlTexture(std::weak_ptr<GlContext> device, const TextureDesc& desc)
    : GpuTexture(desc), device_(std::move(device)) {}

GlTexture::~GlTexture() { releaseNative(); }

// Safe to repeat in effect: the name is zeroed before the deletion is posted, so a later call
// returns early. The task carries the number alone and does not touch the texture.
void GlTexture::releaseNative() {
    uncountMemory();
    const uint32_t name = name_;
    name_ = 0;
    if (name == 0) return;
    if (auto device = device_.lock()) {
        device->postToGlThread([name] { glDeleteTextures(1, &name); });
    }
}

// Runs on the GL thread, called by createTextureWithData, which has already checked the data
// length for level 0. It picks the format and target, allocates every level, sets the sampling
// defaults and then fills level 0 and, where it can, the rest. A failure after glGenTextures
// leaves the name set, and releaseNative deletes it when the texture is dropped.
bool GlTexture::create(const uint8_t* data, uint32_t bytesPerRow, uint64_t length) {
    const TextureDesc& d = desc();
    auto device = device_.lock();
    if (!device) return false;
    if (!glFormatFor(d.pixelFormat, device->apiLevel(), &format_) || d.width == 0 || d.height == 0) {
        reportError("GL texture: a pixel format this device cannot make, or an empty size", false);
        return false;
    }
    switch (d.type) {
    case 2: target_ = GL_TEXTURE_2D; break;
    case 3: target_ = GL_TEXTURE_2D_ARRAY; break;
    case 5: target_ = GL_TEXTURE_CUBE_MAP; break;
    case 7: target_ = GL_TEXTURE_3D; break;
    default:
        // Multisampled drawing goes to the framebuffers' renderbuffers; other kinds have no GL texture here.
        reportError("GL texture: no such texture type on this device (multisampled textures are renderbuffers)",
                    false);
        return false;
    }
    // For these two targets the third dimension is the layer count or the depth, and it must lie
    // between 1 and kMaxLayers.
    const bool layered = target_ == GL_TEXTURE_2D_ARRAY || target_ == GL_TEXTURE_3D;
    if (layered && (device->apiLevel() == 1 || layerCount() == 0 || layerCount() > kMaxLayers)) {
        // Arrays and volumes: OpenGL ES 3, a bounded layer count.
        reportError("GL texture: no such array or 3D texture on this device", false);
        return false;
    }
    levelOne_ = device->apiLevel() == 1;
    // Chooses where red and blue are exchanged for BGRA formats. OpenGES 2 has no texture swizzle,
    // and a swizzle affects sampling but not drawing, so a texture with usage bit 0x4 must really
    // hold RGBA. In those cases uploads swap the bytes; otherwise the bytes stay as given and the
    // swizzle set below does the work.
    swapsOnCpu_ = format_.swapRedBlue && (levelOne_ || (d.usage & 0x4) != 0);
    if (levelOne_) return createLevelOne(device->capabilities(), data, bytesPerRow);
    // GL may hold several error flags and keeps them until read. Emptying them first makes the
    // glGetError checks further down speak for this texture alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &name_);
    glBindTexture(target_, name_);
    const uint32_t levels = d.mipLevels == 0 ? 1 : d.mipLevels;
    const uint32_t faces = target_ == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    if (layered && format_.blockBytes != 0) {
        // Compressed layers: every level allocated whole, level 0 of every layer from the data (the layers
        // one level size apart; the caller checked the length).
        while (glGetError() != GL_NO_ERROR) {
        }
        for (uint32_t level = 0; level < levels; ++level) {
            const uint32_t w = std::max(1u, d.width >> level);
            const uint32_t h = std::max(1u, d.height >> level);
            // GL wants the size of the whole level, all layers together. A volume has fewer slices
            // at each level: depth 8 has 2 at level 2, while an array keeps its full length. Later
            // levels get storage but no data.
            const uint64_t bytes = glCompressedLevelBytes(format_, w, h) * layerCount(level);
            glCompressedTexImage3D(target_, static_cast<GLint>(level), format_.internalFormat, static_cast<GLsizei>(w),
                                   static_cast<GLsizei>(h), static_cast<GLsizei>(layerCount(level)), 0,
                                   static_cast<GLsizei>(bytes), level == 0 ? data : nullptr);
        }
        glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(target_, 0);
        if (glGetError() != GL_NO_ERROR) {
            // ETC2 and EAC, for one, make arrays but no 3D textures.
            reportError("GL texture: the driver refused the compressed layers", false);
            return false;
        }
        if (data != nullptr) bumpContentVersion();
        return true;
    }
    // The layered test sits in the loop condition, so for a plain or cube texture this loop does
    // nothing. Compressed layers have already returned above; the ones here are uncompressed and
    // start without contents.
    for (uint32_t level = 0; level < levels && layered; ++level) {
        glTexImage3D(target_, static_cast<GLint>(level), static_cast<GLint>(format_.internalFormat),
                     static_cast<GLsizei>(std::max(1u, d.width >> level)),
                     static_cast<GLsizei>(std::max(1u, d.height >> level)),
                     static_cast<GLsizei>(layerCount(level)), 0, format_.format, format_.type, nullptr);
    }
    // Layered textures never get here with a compressed format, so the target is a 2D texture or a
    // cube, and glTexStorage2D makes all six faces of a cube at once. The storage is immutable
    // afterwards: contents may be replaced, sizes may not.
    if (format_.blockBytes != 0) {
        // Compressed levels are allocated at once; only whole levels are uploaded.
        glTexStorage2D(target_, static_cast<GLsizei>(levels), format_.internalFormat, static_cast<GLsizei>(d.width),
                       static_cast<GLsizei>(d.height));
    }
    for (uint32_t face = 0; face < faces && format_.blockBytes == 0 && !layered; ++face) {
        // The six face targets are consecutive enums starting at positive X, so the face index can
        // be added directly. GL needs storage on all six faces before a cube can be sampled.
        const GLenum faceTarget = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (uint32_t level = 0; level < levels; ++level) {
            const GLsizei w = static_cast<GLsizei>(std::max(1u, d.width >> level));
            const GLsizei h = static_cast<GLsizei>(std::max(1u, d.height >> level));
            glTexImage2D(faceTarget, static_cast<GLint>(level), static_cast<GLint>(format_.internalFormat), w, h, 0,
                         format_.format, format_.type, nullptr);
        }
    }
    if (glGetError() != GL_NO_ERROR) {
        // Out of memory, or sizes the driver does not take: no texture rather than one without storage.
        glBindTexture(target_, 0);
        reportError("GL texture: the driver refused the texture's storage", false);
        return false;
    }
    // GL's default maximum level is 1000, and a mipmapping filter then demands the chain down to 1
    // by 1. A 256 by 256 texture with 3 levels would count as incomplete; limiting it to level 2
    // makes it complete.
    glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Undoes the BGRA order while sampling. Bytes 10, 20, 30, 255 were uploaded as red 10 and blue
    // 30; with the two channels crossed, a shader reads red 30 and blue 10, as the BGRA source
    // means.
    if (format_.swapRedBlue && !swapsOnCpu_) {
        glTexParameteri(target_, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
        glTexParameteri(target_, GL_TEXTURE_SWIZZLE_B, GL_RED);
    }
    glBindTexture(target_, 0);
    if (data != nullptr && faces == 6 && format_.blockBytes != 0) {
        // Level 0 of each face, the faces one level size apart (the caller checked the length).
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindTexture(target_, name_);
        const uint64_t bytes = glCompressedLevelBytes(format_, d.width, d.height);
        for (uint32_t face = 0; face < 6; ++face) {
            glCompressedTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, static_cast<GLsizei>(d.width),
                                      static_cast<GLsizei>(d.height), format_.internalFormat,
                                      static_cast<GLsizei>(bytes), data + bytes * face);
        }
        glBindTexture(target_, 0);
        const bool ok = glGetError() == GL_NO_ERROR;
        if (!ok) reportError("GL texture: the driver refused the compressed faces", false);
        bumpContentVersion();
        return ok;
    }
    if (data != nullptr && faces == 1 && format_.blockBytes != 0) {
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindTexture(target_, name_);
        // The levels lie one after another in the data, each in whole blocks. An 8 by 8 texture
        // with 8-byte 4 by 4 blocks takes 32, 8, 8 and 8 bytes. With 40 bytes given, levels 0 and
        // 1 are sent and the loop stops at level 2, whose contents stay undefined until uploaded.
        uint64_t offset = 0;
        for (uint32_t level = 0; level < levels; ++level) {
            const uint32_t w = std::max(1u, d.width >> level);
            const uint32_t h = std::max(1u, d.height >> level);
            const uint64_t bytes = glCompressedLevelBytes(format_, w, h);
            // Level 0 was checked by the caller; a later one goes only when it lies wholly in the data.
            if (level > 0 && (offset > length || bytes > length - offset)) break;
            glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                                      static_cast<GLsizei>(h), format_.internalFormat, static_cast<GLsizei>(bytes),
                                      data + offset);
            offset += bytes;
        }
        glBindTexture(target_, 0);
        const bool ok = glGetError() == GL_NO_ERROR;
        if (!ok) reportError("GL texture: the driver refused the compressed level", false);
        bumpContentVersion();
        return ok;
    }
    if (data != nullptr) {
        // Level 0 of every layer, depth slice or cube face, `pitch * height` bytes apart.
        const uint64_t row = static_cast<uint64_t>(d.width) * format_.bytesPerPixel;
        const uint32_t pitch = bytesPerRow == 0 ? static_cast<uint32_t>(row) : bytesPerRow;
        // The last row needs no padding, while the next image starts a full `pitch * height`
        // later. For 4 by 4 pixels of 4 bytes and a pitch of 20, one image needs 20 * 3 + 16 = 76
        // bytes and the images start 80 apart.
        const uint64_t need = static_cast<uint64_t>(pitch) * (d.height - 1) + row;
        const uint64_t stride = static_cast<uint64_t>(pitch) * d.height;
        const uint32_t images = faces == 6 ? 6 : layerCount();
        for (uint32_t image = 0; image < images; ++image) {
            if (!uploadRegion(0, image, 0, 0, d.width, d.height, data + stride * image, need, pitch)) return false;
        }
        // The further levels are made from level 0 where OpenGL ES 3.0 can (formats both colour-renderable
        // and filterable, or unsized); the others' levels stay to be uploaded.
        static const GLenum kGlMipmappable[] = {GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGB565, GL_RGB5_A1, GL_RGBA4, GL_R8,
                                                GL_RG8,   GL_RGB8,         GL_ALPHA,  GL_LUMINANCE, GL_LUMINANCE_ALPHA};
        const bool mipmappable = std::find(std::begin(kGlMipmappable), std::end(kGlMipmappable),
                                           format_.internalFormat) != std::end(kGlMipmappable);
        if (levels > 1 && mipmappable) {
            // The binding found is put back afterwards, as uploadRegion also does, so that
            // generating the levels does not change what the caller has bound to the active unit.
            // The levels made reach up to the maximum level set earlier.
            GLint previous = 0;
            glGetIntegerv(layered ? (target_ == GL_TEXTURE_3D ? GL_TEXTURE_BINDING_3D : GL_TEXTURE_BINDING_2D_ARRAY)
                          : faces == 6 ? GL_TEXTURE_BINDING_CUBE_MAP
                                       : GL_TEXTURE_BINDING_2D,
                          &previous);
            glBindTexture(target_, name_);
            glGenerateMipmap(target_);
            glBindTexture(target_, static_cast<GLuint>(previous));
        }
    }
    return true;
}

// Runs on the GL thread and is reached through uploadRegion, which has checked the name, level and
// slice. It refuses anything but whole blocks, packs the rows when the pitch has padding, uploads,
// and restores the previous binding. The pitch counts bytes between block rows, not pixel rows.
bool GlTexture::uploadCompressedRegion(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t width,
                                       uint32_t height, const uint8_t* data, uint64_t length, uint32_t bytesPerRow) {
    const TextureDesc& d = desc();
    const uint64_t levelWidth = std::max(1u, d.width >> level);
    const uint64_t levelHeight = std::max(1u, d.height >> level);
    // Whole blocks: the region starts on a block and ends on one or at the level's edge.
    const uint32_t bw = format_.blockWidth, bh = format_.blockHeight;
    // A partial block is allowed only where the level itself ends. In a 10 by 10 level with 4 by 4
    // blocks, x 8 with width 2 passes because 8 + 2 reaches the edge, while x 4 with width 2 is
    // refused.
    const bool aligned = x % bw == 0 && y % bh == 0 && (width % bw == 0 || x + uint64_t{width} == levelWidth) &&
                         (height % bh == 0 || y + uint64_t{height} == levelHeight);
    const uint64_t across = (uint64_t{width} + bw - 1) / bw;
    const uint64_t down = (uint64_t{height} + bh - 1) / bh;
    // The test below must find zero sides before it reaches the length: with no rows `down - 1`
    // would wrap to a huge number. As with plain rows, the last block row needs only its own
    // bytes, not a full pitch.
    const uint64_t row = across * format_.blockBytes;
    if (data == nullptr || width == 0 || height == 0 || !aligned || x + uint64_t{width} > levelWidth ||
        y + uint64_t{height} > levelHeight || bytesPerRow < row || length < uint64_t{bytesPerRow} * (down - 1) + row) {
        reportError("GL texture upload: the compressed region is not whole blocks inside the level, or the pitch "
                    "or length does not fit",
                    false);
        return false;
    }
    // Compressed uploads take block rows tightly packed.
    std::vector<uint8_t> packed;
    const uint8_t* source = data;
    // GL ES takes no row length for compressed data, so padded rows are copied together first. The
    // vector is declared outside this block because `source` points into it until the upload call.
    if (bytesPerRow != row) {
        packed.resize(static_cast<size_t>(row * down));
        for (uint64_t r = 0; r < down; ++r) std::memcpy(packed.data() + r * row, data + r * bytesPerRow, row);
        source = packed.data();
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    const bool layered = target_ == GL_TEXTURE_2D_ARRAY || target_ == GL_TEXTURE_3D;
    GLint previous = 0;
    glGetIntegerv(target_ == GL_TEXTURE_2D_ARRAY ? GL_TEXTURE_BINDING_2D_ARRAY
                  : target_ == GL_TEXTURE_3D     ? GL_TEXTURE_BINDING_3D
                                                 : GL_TEXTURE_BINDING_2D,
                  &previous);
    glBindTexture(target_, name_);
    if (layered) {
        // The slice becomes the z offset with a depth of 1, so one layer or depth slice is written
        // per call.
        glCompressedTexSubImage3D(target_, static_cast<GLint>(level), static_cast<GLint>(x), static_cast<GLint>(y),
                                  static_cast<GLint>(slice), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                                  1, format_.internalFormat, static_cast<GLsizei>(row * down), source);
    } else {
        glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(x),
                                  static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                                  format_.internalFormat, static_cast<GLsizei>(row * down), source);
    }
    glBindTexture(target_, static_cast<GLuint>(previous));
    if (glGetError() != GL_NO_ERROR) {
        reportError("GL texture upload: the driver refused the compressed region", false);
        return false;
    }
    bumpContentVersion();
    return true;
}

// Runs on the GL thread. The slice is a cube face, an array layer or a depth slice by target, and
// must be 0 for a 2D texture. Compressed 2D and layered textures go to uploadCompressedRegion; a
// compressed cube fails the bytes-per-pixel test instead. After a success the content version has
// moved on and the texture binding is as it was before.
bool GlTexture::uploadRegion(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                             const uint8_t* data, uint64_t length, uint32_t bytesPerRow) {
    const TextureDesc& d = desc();
    const uint32_t levels = d.mipLevels == 0 ? 1 : d.mipLevels;
    const bool layered = target_ == GL_TEXTURE_2D_ARRAY || target_ == GL_TEXTURE_3D;
    // The level is tested before layerCount is asked for it. For a volume the number of slices
    // shrinks with the level, so a slice that exists at level 0 can be refused at level 1.
    const uint32_t faces = target_ == GL_TEXTURE_CUBE_MAP ? 6 : layered && level < levels ? layerCount(level) : 1;
    if (format_.blockBytes != 0 && target_ != GL_TEXTURE_CUBE_MAP && name_ != 0 && level < levels && slice < faces) {
        return uploadCompressedRegion(level, slice, x, y, width, height, data, length, bytesPerRow);
    }
    if (name_ == 0 || level >= levels || slice >= faces || data == nullptr || width == 0 || height == 0 ||
        format_.bytesPerPixel == 0) {
        reportError("GL texture upload: no such level or face", false);
        return false;
    }
    const uint64_t levelWidth = std::max(1u, d.width >> level);
    const uint64_t levelHeight = std::max(1u, d.height >> level);
    // The length needed leaves out the padding of the last row: 3 rows of 10 four-byte pixels at a
    // pitch of 64 need 64 * 2 + 40 = 168 bytes. `height - 1` cannot wrap, since a zero height was
    // refused above. The pitch must be a whole number of pixels, because GL's row length counts
    // pixels.
    const uint64_t row = static_cast<uint64_t>(width) * format_.bytesPerPixel;
    if (static_cast<uint64_t>(x) + width > levelWidth || static_cast<uint64_t>(y) + height > levelHeight ||
        bytesPerRow < row || bytesPerRow % format_.bytesPerPixel != 0 ||
        length < static_cast<uint64_t>(bytesPerRow) * (height - 1) + row) {
        reportError("GL texture upload: the region, pitch or length does not fit", false);
        return false;
    }
    if (levelOne_) {
        uploadLevelOne(level, slice, x, y, width, height, data, bytesPerRow);
        bumpContentVersion();
        return true;
    }
    const bool cube = target_ == GL_TEXTURE_CUBE_MAP;
    const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice : target_;
    GLint previous = 0;
    glGetIntegerv(cube                               ? GL_TEXTURE_BINDING_CUBE_MAP
                  : target_ == GL_TEXTURE_2D_ARRAY   ? GL_TEXTURE_BINDING_2D_ARRAY
                  : target_ == GL_TEXTURE_3D         ? GL_TEXTURE_BINDING_3D
                                                     : GL_TEXTURE_BINDING_2D,
                  &previous);
    // A BGRA level stored as RGBA takes its rows swapped (and packed) on the CPU.
    std::vector<uint8_t> swapped;
    const uint8_t* source = data;
    uint32_t pitch = bytesPerRow;
    if (swapsOnCpu_) {
        // The swapped copy has no padding, so the pitch shrinks to the row size along with the
        // change of source. The caller's bytes stay as they were, and the copy lives until the
        // upload has returned.
        swapped = glPackRows(data, row, bytesPerRow, height, true);
        source = swapped.data();
        pitch = static_cast<uint32_t>(row);
    }
    glBindTexture(target_, name_);
    // With GL's default alignment of 4, a row of 5 three-byte pixels, 15 bytes, would be taken as
    // 16 and the image would shear. Both settings return to the GL defaults after the upload, so
    // later uploads start from a known state.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / format_.bytesPerPixel));
    if (layered) {
        glTexSubImage3D(target_, static_cast<GLint>(level), static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLint>(slice), static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1,
                        format_.format, format_.type, source);
    } else {
        glTexSubImage2D(faceTarget, static_cast<GLint>(level), static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLsizei>(width), static_cast<GLsizei>(height), format_.format, format_.type, source);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(target_, static_cast<GLuint>(previous));
    bumpContentVersion();
    return true;
}

// Entry point for callers on any thread: it moves to the GL thread and hands back the result of
// uploadRegion. It writes slice 0, which means the first face of a cube or the first layer of an
// array. If the work did not run, the reason is reported and false returned.
bool GlTexture::replaceRegion(uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                              const uint8_t* data, uint64_t length, uint32_t bytesPerRow) {
    auto device = device_.lock();
    if (!device || format_.blockBytes != 0) {
        reportError(device ? "GL texture region upload: only uncompressed formats"
                           : "GL texture region upload: the device is gone",
                    false);
        return false;
    }
    const uint32_t pitch = bytesPerRow != 0 ? bytesPerRow : width * format_.bytesPerPixel;
    // The product above is 32-bit and may have wrapped; this test refuses such a width before the
    // pitch is used. At 4 bytes per pixel the widest allowed is 1073741823. The zero test comes
    // first, so the division is not reached with 0.
    if (format_.bytesPerPixel == 0 || width > UINT32_MAX / format_.bytesPerPixel) {
        reportError("GL texture region upload: the region does not fit", false);
        return false;
    }
    bool ok = false;
    if (!device->runOnGlThread([&] { ok = uploadRegion(level, 0, x, y, width, height, data, length, pitch); })) {
        reportError("GL texture region upload: the GL thread is not running", false);
        return false;
    }
    return ok;
}

// Arrays keep their length at each level, volumes halve their depth down to 1: depth 8 gives 8, 4,
// 2, 1. The shift is capped at 31, because shifting a 32-bit value by 32 or more is undefined.
// Other types count as one layer, cubes included; their six faces are handled by the callers.
uint32_t GlTexture::layerCount(uint32_t level) const {
    const TextureDesc& d = desc();
    if (d.type == 3) return d.arrayLength;
    if (d.type == 7) return std::max(1u, d.depth >> std::min(level, 31u));
    return 1;
}

// Limits read-back to the one pair of format and type that GL ES guarantees for normalised colour
// buffers, RGBA with unsigned bytes. readRegion relies on the 4 bytes per pixel for its pitch
// arithmetic.
bool GlTexture::isReadable() const {
    return target_ == GL_TEXTURE_2D && format_.blockBytes == 0 && format_.bytesPerPixel == 4 &&
           format_.format == GL_RGBA && format_.type == GL_UNSIGNED_BYTE;
}

// Runs on the GL thread. GL ES cannot read a texture directly, so the level is attached to a
// temporary framebuffer and read from there. Both ways out after that point restore the earlier
// framebuffer and delete the temporary one. `out` may hold partial data when the result is false.
bool GlTexture::readRegion(uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* out,
                           uint64_t length, uint32_t bytesPerRow) {
    // Rows a whole number of pixels apart, as uploads take them (GL's row length counts pixels).
    if (name_ == 0 || out == nullptr || !isReadable() || bytesPerRow % 4 != 0 ||
        !textureRegionFits(desc(), level, x, y, width, height, length, 0, bytesPerRow)) {
        reportError("GL texture read-back: the level, region, pitch or output does not fit", false);
        return false;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint reader = 0;
    glGenFramebuffers(1, &reader);
    glBindFramebuffer(GL_FRAMEBUFFER, reader);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, static_cast<GLint>(level));
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && levelOne_) {
        ok = glReadRgbaLevelOne(x, y, width, height, out, bytesPerRow, swapsOnCpu_, false);
    } else if (ok) {
        // Texture rows are stored as uploaded (row 0 first), so they come back without a flip; a BGRA level
        // stored as RGBA comes back swapped to BGRA, one stored as uploaded (only sampling swizzles it)
        // comes back unchanged.
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / 4));
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, out);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        ok = glGetError() == GL_NO_ERROR;
        if (ok && swapsOnCpu_) glSwapRedBlueRows(out, width, height, bytesPerRow);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &reader);
    if (!ok) {
        reportError("GL texture read-back: the driver refused to read the level", false);
        return false;
    }
    return true;
}

// The base class stores the settings at once, and GL learns of them when the posted task runs. The
// task owns a reference to the texture, so it cannot vanish before then, and a copy of the
// settings, so a later change does not alter what this task applies.
void GlTexture::setSamplerDesc(const SamplerDesc& sampler) {
    GpuTexture::setSamplerDesc(sampler);
    if (auto device = device_.lock()) {
        auto self = std::static_pointer_cast<GlTexture>(shared_from_this());
        device->postToGlThread([self, sampler] { self->applySampler(sampler); });
    }
}

namespace {

// Address modes 0 clamp to edge, 2 repeat, 3 mirrored repeat; 1 (unused), 4 clamp to zero and 5 clamp to
// a border colour have no OpenGL ES 3.0 form and clamp to the edge, as does any other code.
GLenum glWrapMode(uint32_t address) {
    static const GLenum kAddress[] = {GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_REPEAT,
                                      GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    return address < 6 ? kAddress[address] : GL_CLAMP_TO_EDGE;
}

// A mip filter other than 1 or 2 gives a filter without mipmaps, which reads level 0 alone.
// Minification 1 with mip filter 2 gives GL_LINEAR_MIPMAP_LINEAR; a minification code other than 1
// counts as nearest.
GLenum glMinFilter(uint32_t minFilter, uint32_t mipFilter) {
    const bool linear = minFilter == 1;
    if (mipFilter == 1) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mipFilter == 2) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

// Subtracting 1 flips the lowest set bit and all below it, so the AND is 0 when just one bit was
// set: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass that test and is excluded first.
bool isPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

} // namespace

// Runs on the GL thread and writes the settings into the texture itself, on its own target, then
// restores the binding. It does not touch the stored sampler description, which lets
// GlFramebuffer::buildObjects apply defaults over it. Without a GL name there is nothing to set.
void GlTexture::applySampler(const SamplerDesc& sampler) {
    if (name_ == 0) return;
    GLenum bindingQuery = 0;
    switch (target_) {
    case GL_TEXTURE_2D: bindingQuery = GL_TEXTURE_BINDING_2D; break;
    case GL_TEXTURE_2D_ARRAY: bindingQuery = GL_TEXTURE_BINDING_2D_ARRAY; break;
    case GL_TEXTURE_3D: bindingQuery = GL_TEXTURE_BINDING_3D; break;
    case GL_TEXTURE_CUBE_MAP: bindingQuery = GL_TEXTURE_BINDING_CUBE_MAP; break;
    default: return;
    }
    const TextureDesc& d = desc();
    // OpenGL ES 2 allows only clamping to the edge for textures whose sides are not powers of two;
    // with a repeating mode they are incomplete and sample as black. For those the requested
    // address modes are overridden.
    const bool npotOnLevelOne = levelOne_ && (!isPowerOfTwo(d.width) || !isPowerOfTwo(d.height));
    // A texture with one level drops the mip filter, so that its minification filter does not ask
    // for levels it lacks.
    const uint32_t mipFilter = d.mipLevels > 1 ? sampler.mipFilter : 0;
    GLint previous = 0;
    glGetIntegerv(bindingQuery, &previous);
    glBindTexture(target_, name_);
    glTexParameteri(target_, GL_TEXTURE_WRAP_S, static_cast<GLint>(npotOnLevelOne ? GL_CLAMP_TO_EDGE : glWrapMode(sampler.addressS)));
    glTexParameteri(target_, GL_TEXTURE_WRAP_T, static_cast<GLint>(npotOnLevelOne ? GL_CLAMP_TO_EDGE : glWrapMode(sampler.addressT)));
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(glMinFilter(sampler.minFilter, mipFilter)));
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, sampler.magFilter == 1 ? GL_LINEAR : GL_NEAREST);
    // Comparison applies to depth formats and is sent when the code differs from the last one
    // handled. An unknown code is remembered too, so the same code is logged once and not at each
    // call. Code 0 switches comparison off; 1 to 7 index the table.
    if (!levelOne_ && isDepthFormat(d.pixelFormat) && sampler.compareFunction != appliedCompare_) {
        static const GLenum kCompare[] = {GL_NEVER,    GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
        if (sampler.compareFunction == 0) {
            glTexParameteri(target_, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        } else if (sampler.compareFunction < 8) {
            glTexParameteri(target_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target_, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(kCompare[sampler.compareFunction]));
        } else {
            debugLog("GL texture: unknown compare function; comparison left as it was");
        }
        appliedCompare_ = sampler.compareFunction;
    }
    glBindTexture(target_, static_cast<GLuint>(previous));
}

GlFramebuffer::GlFramebuffer(std::weak_ptr<GlContext> device, const FramebufferDesc& desc)
    : ql3dFramebuffer(desc), device_(std::move(device)) {}

GlFramebuffer::~GlFramebuffer() { releaseNative(); }

// The names are moved into locals and the members cleared before the task is posted, since the
// framebuffer may be gone when it runs. buildObjects makes `name_` before the other names, so a
// zero there means there is nothing to delete. Zero renderbuffer names may be passed along,
// because GL ignores them.
void GlFramebuffer::releaseNative() {
    const uint32_t name = name_, resolve = resolveName_;
    const std::array<uint32_t, 2> renderbuffers = renderbuffers_;
    name_ = resolveName_ = 0;
    renderbuffers_ = {0, 0};
    if (name == 0) return;
    if (auto device = device_.lock()) {
        device->postToGlThread([name, resolve, renderbuffers] {
            glDeleteFramebuffers(1, &name);
            if (resolve != 0) glDeleteFramebuffers(1, &resolve);
            glDeleteRenderbuffers(2, renderbuffers.data());
        });
    }
}

// Prepares a pooled framebuffer for a new shape: it drops the GL objects and takes the new
// description, but builds nothing, so build must follow on the GL thread. Flags, a waiting
// read-back request and the last frame are cleared, so the next user does not see what the
// previous one left.
void GlFramebuffer::reassign(const FramebufferDesc& desc) {
    releaseNative();
    desc_ = desc;
    setFlags(0);
    readBackRequested_.store(false);
    std::lock_guard<std::mutex> lock(frameMutex_);
    lastFrame_.clear();
}

namespace {

// GL thread: attaches level 0 of `texture` to the bound framebuffer at `attachment`: the layer `slice` of an
// array or 3D texture, the face `slice` of a cube, a 2D texture whole (0 detaches).
void attachTextureLayer(GLenum attachment, const GlTexture* texture, uint32_t slice) {
    const GLuint name = texture != nullptr ? texture->name() : 0;
    const GLenum target = texture != nullptr ? texture->target() : GL_TEXTURE_2D;
    if (name != 0 && (target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_3D)) {
        glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, name, 0, static_cast<GLint>(slice));
    } else if (name != 0 && target == GL_TEXTURE_CUBE_MAP) {
        // Keeps the slice within the six faces, as a larger value would run past the face enums: a
        // slice of 9 attaches face 5.
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::min(slice, 5u), name, 0);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name, 0);
    }
}

} // namespace

// Follows the depth texture when there is one and the stencil texture otherwise. For a packed
// texture set in both fields, the depth slice decides.
uint32_t GlFramebuffer::depthStencilSlice() const {
    return desc_.depthTexture ? desc_.depthSlice : desc_.stencilTexture ? desc_.stencilSlice : 0;
}

// Runs on the GL thread and fills one framebuffer with the described textures, which is the
// drawing target itself or the resolve target of a multisampled one. It leaves framebuffer 0
// bound; build puts the earlier binding back.
bool GlFramebuffer::attachTextures(uint32_t framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    GLsizei drawCount = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        auto texture = std::static_pointer_cast<GlTexture>(desc_.colorTextures[i]);
        if (texture && texture->name() != 0) {
            attachTextureLayer(GL_COLOR_ATTACHMENT0 + i, texture.get(), desc_.colorSlices[i]);
            drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
            // The count reaches to the last used slot, and unused slots before it stay GL_NONE,
            // because entry i may name only attachment i or none. Textures in slots 0 and 2 give a
            // count of 3 with GL_NONE in the middle; without colour textures the count is 0.
            drawCount = static_cast<GLsizei>(i + 1);
        }
    }
    auto depth = std::static_pointer_cast<GlTexture>(depthStencilAttachment());
    if (depth && depth->name() != 0) {
        // A packed texture must go to the combined attachment point, or its stencil part would not
        // be attached. Stencil-only codes count as packed too, since glFormatFor maps them to a
        // depth-stencil format.
        const bool packed = depth->format().format == GL_DEPTH_STENCIL;
        attachTextureLayer(packed ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth.get(), depthStencilSlice());
    }
    glDrawBuffers(drawCount, drawBuffers);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

bool GlFramebuffer::attachMultisampleStorage(uint32_t samples) {
    // Drawing goes to multisample renderbuffers of the textures' formats; the textures are the resolve
    // targets (colour 0 and the depth-stencil texture).
    glBindFramebuffer(GL_FRAMEBUFFER, name_);
    auto color = std::static_pointer_cast<GlTexture>(desc_.colorTextures[0]);
    auto depth = std::static_pointer_cast<GlTexture>(depthStencilAttachment());
    // Both names are made at once: entry 0 is for colour and entry 1 for depth and stencil. One
    // that is not needed gets no storage and is still deleted with the other.
    glGenRenderbuffers(2, renderbuffers_.data());
    const GLsizei w = static_cast<GLsizei>(width()), h = static_cast<GLsizei>(height());
    if (color && color->name() != 0) {
        // The storage takes the texture's own internal format and the framebuffer's size, because
        // glBlitFramebuffer resolves samples only between matching formats and equal rectangles.
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), color->format().internalFormat,
                                         w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
    }
    if (depth && depth->name() != 0 && (flags() & kDepthIsTexture) != 0) {
        // A texture asked for as the depth attachment cannot be multisampled: reported, and the passes draw
        // without depth.
        reportError("GL framebuffer: a depth texture cannot be multisampled; drawing without depth", true);
    } else if (depth && depth->name() != 0) {
        const bool packed = depth->format().format == GL_DEPTH_STENCIL;
        // Tells resolve that there are depth samples to copy. It stays false when the depth was
        // left out above, so that resolve does not ask for depth from a framebuffer without any.
        multisampleDepth_ = true;
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), depth->format().internalFormat,
                                         w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, packed ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, renderbuffers_[1]);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

bool GlFramebuffer::build() {
    // Reset here because a reassigned framebuffer is built again, and the earlier shape may have
    // had multisampled depth.
    multisampleDepth_ = false;
    // The framebuffer bound before is bound again afterwards (a pass may be between its begin and end).
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    const bool built = buildObjects();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    return built;
}

// Takes one of three routes: level 1 attachments, multisample storage with a second framebuffer
// for the textures, or the textures directly. On failure the names already made stay in the
// members, from where releaseNative deletes them.
bool GlFramebuffer::buildObjects() {
    for (const auto& attachment : desc_.colorTextures) {
        // A BGRA texture made only to be sampled keeps its bytes in BGRA order: drawn into, its colours
        // would land with red and blue swapped.
        auto texture = std::static_pointer_cast<GlTexture>(attachment);
        if (texture && texture->format().swapRedBlue && !texture->swapsRedBlueOnCpu()) {
            reportError("GL framebuffer: a BGRA colour texture made without the render-target usage", false);
            return false;
        }
    }
    glGenFramebuffers(1, &name_);
    bool complete = false;
    auto device = device_.lock();
    if (device && device->apiLevel() == 1) {
        // No multisampling at OpenGL ES 2 (the device clamps the sample count to 1).
        complete = desc_.sampleCount <= 1 && attachTexturesLevelOne(name_);
    } else if (desc_.sampleCount > 1) {
        // With several samples, `name_` is what passes draw into and `resolveName_` holds the
        // textures. A nonzero `resolveName_` is therefore the sign of a multisampled framebuffer
        // in resolve, readPixels and onPresented.
        glGenFramebuffers(1, &resolveName_);
        complete = attachMultisampleStorage(desc_.sampleCount) && attachTextures(resolveName_);
    } else {
        complete = attachTextures(name_);
    }
    if (!complete) {
        reportError("GL framebuffer incomplete", false);
        return false;
    }
    // A depth texture drawn to be sampled reads nearest and clamped: depth formats cannot be filtered
    // linearly when sampled as plain values (the texture would be incomplete and read 0). Its stored
    // sampler settings stay; setting them later applies them over this.
    auto depth = glObjectOf<GlTexture>(desc_.depthTexture);
    if ((flags() & kDepthIsTexture) != 0 && desc_.sampleCount <= 1 && depth && depth->name() != 0) {
        depth->applySampler(SamplerDesc{});
    }
    return true;
}

// Copies the samples of the renderbuffers into the textures, on the GL thread. Without a resolve
// framebuffer, drawing went into the textures already and nothing is done. Afterwards the drawing
// framebuffer is bound for both reading and drawing, so a pass can go on.
void GlFramebuffer::resolve(bool color, bool depth) {
    if (resolveName_ == 0 || (!color && !depth)) return;
    const GLsizei w = static_cast<GLsizei>(width()), h = static_cast<GLsizei>(height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, name_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveName_);
    auto depthTexture = std::static_pointer_cast<GlTexture>(depthStencilAttachment());
    const bool packed = depthTexture && depthTexture->format().format == GL_DEPTH_STENCIL;
    // A request for depth is dropped when no multisampled depth was made. The mask then names only
    // what both sides have: colour and depth with a packed texture give all three bits, and an
    // empty mask skips the blit. GL_NEAREST is required once depth or stencil is copied.
    depth = depth && multisampleDepth_;
    const GLbitfield mask = (color && desc_.colorTextures[0] ? GL_COLOR_BUFFER_BIT : 0) |
                            (depth && depthTexture ? GL_DEPTH_BUFFER_BIT : 0) |
                            (depth && packed ? GL_STENCIL_BUFFER_BIT : 0);
    if (mask != 0) glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, mask, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, name_);
}

// Posts the change instead of making it, so it takes its place in order with other work sent to
// the GL thread. The task holds the framebuffer alive until it has run. attachDepthTexture is the
// counterpart and works the same way.
void GlFramebuffer::detachDepthTexture() {
    if (auto device = device_.lock()) {
        auto self = std::static_pointer_cast<GlFramebuffer>(shared_from_this());
        device->postToGlThread([self] { self->setDepthTextureAttached(false); });
    }
}

void GlFramebuffer::attachDepthTexture() {
    if (auto device = device_.lock()) {
        auto self = std::static_pointer_cast<GlFramebuffer>(shared_from_this());
        device->postToGlThread([self] { self->setDepthTextureAttached(true); });
    }
}

// Takes the depth texture out of the framebuffer so that it can be sampled, or puts it back for
// drawing; reading a texture that is attached to the framebuffer being drawn gives undefined
// results. It handles 2D and 2D array textures and returns without effect for others. The
// framebuffer and texture bindings it finds are restored.
void GlFramebuffer::setDepthTextureAttached(bool attached) {
    auto depth = glObjectOf<GlTexture>(desc_.depthTexture);
    // The depth texture sits in the framebuffer of the textures (the resolve target when multisampled).
    const uint32_t framebuffer = resolveName_ != 0 ? resolveName_ : name_;
    const GLenum target = depth ? depth->target() : 0;
    if (!depth || depth->name() == 0 || (target != GL_TEXTURE_2D && target != GL_TEXTURE_2D_ARRAY) ||
        framebuffer == 0) {
        return;
    }
    auto device = device_.lock();
    const bool levelOne = device && device->apiLevel() == 1;
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (!levelOne) {
        GLint previousTexture = 0;
        glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_2D_ARRAY, &previousTexture);
        glBindTexture(target, depth->name());
        // While detached the texture is sampled as plain depth values, so comparison is turned
        // off; attaching turns it on again. Level 1 has no such parameter and skips the step.
        glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, attached ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
        glBindTexture(target, static_cast<GLuint>(previousTexture));
    }
    // The same attachment points (and layer) the framebuffer was built with: a packed depth-stencil texture
    // leaves (and comes back) as depth and stencil together, so that no part of it stays attached while it
    // is sampled.
    const GlTexture* texture = attached ? depth.get() : nullptr;
    const bool packed = depth->format().format == GL_DEPTH_STENCIL;
    if (packed && !levelOne) {
        attachTextureLayer(GL_DEPTH_STENCIL_ATTACHMENT, texture, depthStencilSlice());
    } else {
        // OpenGL ES 2 has no combined depth-stencil attachment point, so a packed texture is
        // attached or detached at the two points one after the other.
        attachTextureLayer(GL_DEPTH_ATTACHMENT, texture, depthStencilSlice());
        if (packed) attachTextureLayer(GL_STENCIL_ATTACHMENT, texture, depthStencilSlice());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
}

// Reads colour attachment 0 as RGBA bytes, with y counted from the top and the top row first in
// `out`. The rectangle is checked in 64 bits before any GL work. The call waits for the GL thread
// and returns false when the device is gone, the framebuffer is not built or GL reports an error.
bool GlFramebuffer::readPixels(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* out,
                               uint64_t outLength, uint32_t bytesPerRow) {
    const uint64_t row = static_cast<uint64_t>(width) * 4;
    if (out == nullptr || width == 0 || height == 0 || static_cast<uint64_t>(x) + width > this->width() ||
        static_cast<uint64_t>(y) + height > this->height() || bytesPerRow < row ||
        outLength < static_cast<uint64_t>(bytesPerRow) * (height - 1) + row) {
        reportError("GL read-back: the rectangle, pitch or output does not fit", false);
        return false;
    }
    auto device = device_.lock();
    if (!device) return false;
    bool ok = false;
    device->runOnGlThread([&] {
        if (name_ == 0) return;
        // glReadPixels fails on a multisampled framebuffer, so the resolve target is read instead;
        // it shows what the last resolve put there. Framebuffer 0 stays bound afterwards.
        glBindFramebuffer(GL_FRAMEBUFFER, resolveName_ != 0 ? resolveName_ : name_);
        if (device->apiLevel() == 1) {
            ok = glReadRgbaLevelOne(x, this->height() - y - height, width, height, out, bytesPerRow, false, true);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        std::vector<uint8_t> pixels(static_cast<size_t>(row * height));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL rows run bottom-up: the top row of the rectangle is row (H - y - height) from the bottom.
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(this->height() - y - height), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (glGetError() != GL_NO_ERROR) return;
        // Flips the rows by reading them from the end: with 3 rows, output row 0 comes from GL row
        // 2. Only the row's own bytes are written, so padding between rows in `out` keeps its
        // contents.
        for (uint32_t r = 0; r < height; ++r) {
            std::memcpy(out + static_cast<uint64_t>(r) * bytesPerRow, pixels.data() + (height - 1 - r) * row, row);
        }
        ok = true;
    });
    return ok;
}

// Returns a copy made under the lock, so the caller's bytes do not change when a later frame is
// stored. It is empty until a requested read-back has succeeded.
std::vector<uint8_t> GlFramebuffer::lastFrame() const {
    std::lock_guard<std::mutex> lock(frameMutex_);
    return lastFrame_;
}

// Serves a waiting read-back request first and then shows the frame in the platform's window. The
// exchange consumes the request, so one request yields one frame. A failed read leaves the
// previous stored frame in place.
void GlFramebuffer::onPresented() {
    if (readBackRequested_.exchange(false)) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width()) * height() * 4);
        if (readPixels(0, 0, width(), height(), pixels.data(), pixels.size(), width() * 4)) {
            // The lock is taken only for the swap, after the pixels were read, so lastFrame does
            // not wait for the GL thread.
            std::lock_guard<std::mutex> lock(frameMutex_);
            lastFrame_.swap(pixels);
        }
    }
    auto device = device_.lock();
    auto* platform = device ? static_cast<GlPlatformContext*>(device->nativeDevice()) : nullptr;
    if (platform != nullptr && name_ != 0) {
        platform->presentToWindow(resolveName_ != 0 ? resolveName_ : name_, width(), height());
    }
}

GlSamplerState::~GlSamplerState() { releaseNative(); }

// As with textures, the name is cleared first and its number posted for deletion, so a second call
// does nothing.
void GlSamplerState::releaseNative() {
    const uint32_t name = name_;
    name_ = 0;
    if (name == 0) return;
    if (auto device = device_.lock()) {
        device->postToGlThread([name] { glDeleteSamplers(1, &name); });
    }
}

// Runs on the GL thread. Unlike GlTexture::applySampler, it passes the mip filter on unchanged,
// since a sampler object is not tied to one texture and cannot know how many levels will be there.
// It also sets the third address mode.
bool GlSamplerState::create() {
    const SamplerDesc& d = desc();
    glGenSamplers(1, &name_);
    glSamplerParameteri(name_, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(glMinFilter(d.minFilter, d.mipFilter)));
    glSamplerParameteri(name_, GL_TEXTURE_MAG_FILTER, d.magFilter == 1 ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_S, static_cast<GLint>(glWrapMode(d.addressS)));
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_T, static_cast<GLint>(glWrapMode(d.addressT)));
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_R, static_cast<GLint>(glWrapMode(d.addressR)));
    // A sampler object overrides the texture's own comparison: one with a compare function (the depth-test
    // codes 1..7) compares against the reference, one without (0) samples plain values.
    if (d.compareFunction >= 1 && d.compareFunction <= 7) {
        static const GLenum kSamplerCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
        glSamplerParameteri(name_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(name_, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(kSamplerCompare[d.compareFunction]));
    } else if (d.compareFunction != 0) {
        debugLog("GL sampler: unknown compare function; the sampler does not compare");
    }
    return name_ != 0;
}

GlRenderPipeline::~GlRenderPipeline() { releaseNative(); }

void GlRenderPipeline::releaseNative() {
    // The program goes with its last pipeline (GlProgram's destructor queues the GL deletion).
    programName_ = 0;
    program_.reset();
}

const std::vector<GlProgram::UniformArray>& GlRenderPipeline::uniformArrays() const {
    // The function returns a reference, so a pipeline without a program needs an empty list that
    // outlives the call; a temporary would dangle.
    static const std::vector<UniformArray> glPipelineNoArrays;
    return program_ ? program_->uniformArrays() : glPipelineNoArrays;
}

GlProgram::~GlProgram() {
    const uint32_t program = program_;
    program_ = 0;
    if (program == 0) return;
    if (auto device = device_.lock()) {
        device->postToGlThread([program] {
            // A program still current would live on in GL until another is made current.
            GLint current = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &current);
            if (static_cast<uint32_t>(current) == program) glUseProgram(0);
            glDeleteProgram(program);
        });
    }
}

namespace {

// Compiles one stage on the GL thread and returns its GL name, or 0 after reporting the driver's
// log. GL copies the text during glShaderSource, so the pointer is not needed beyond that call. A
// failed shader object is deleted here and leaves nothing for the caller to free.
uint32_t compileStage(GLenum type, const GlShaderFunction& function) {
    const GLuint shader = glCreateShader(type);
    const char* text = function.source().c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    // The reported length includes the terminating zero and is 0 when there is no log. At least
    // one byte is kept, so the buffer holds a terminated, possibly empty, text in either case.
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    reportError(String(("shader \"" + function.name() + "\" did not compile: " + log.c_str()).c_str()));
    glDeleteShader(shader);
    return 0;
}

} // namespace

GlShaderFunction::~GlShaderFunction() { releaseNative(); }

void GlShaderFunction::releaseNative() {
    // Taking the name out and zeroing it are one atomic step, so two releases cannot both post the
    // same deletion.
    const uint32_t shader = glShader_.exchange(0);
    if (shader == 0) return;
    if (auto owner = device()) {
        static_cast<GlContext&>(*owner).postToGlThread([shader] { glDeleteShader(shader); });
    }
}

static_assert(GL_VERTEX_SHADER == 0x8B31 && GL_FRAGMENT_SHADER == 0x8B30);

// The mark is set before compiling, so a stage that failed is not tried again: later calls return
// 0 without another report. Both users, the task posted by functionFromSource and GlProgram::link,
// run on the GL thread, so the first one to arrive compiles and the other takes the result.
uint32_t GlShaderFunction::compiledShader() {
    if (!compiled_) {
        compiled_ = true;
        glShader_.store(compileStage(shaderType(), *this));
    }
    return glShader_.load();
}

namespace {

// Vertex and fragment library identities, then the two source identities ({length, hash}).
ProgramBinaryCache::Key programKey(const GlShaderFunction& vertex, const GlShaderFunction& fragment) {
    // Fills 64 bytes: the two library identities at 0 and 16, then length and hash of the vertex
    // source at 32 and 40 and of the fragment source at 48 and 56. The key finds entries in the
    // cache that is saved to a file, so changing this layout makes stored entries unreachable.
    ProgramBinaryCache::Key key{};
    std::memcpy(key.data(), vertex.libraryIdentity().data(), 16);
    std::memcpy(key.data() + 16, fragment.libraryIdentity().data(), 16);
    const SourceIdentity sources[2] = {vertex.sourceIdentity(), fragment.sourceIdentity()};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(key.data() + 32 + 16 * i, &sources[i].length, 8);
        std::memcpy(key.data() + 40 + 16 * i, &sources[i].hash, 8);
    }
    return key;
}

} // namespace

namespace {

// The slot of a uniform array: "VertexUniformsN" / "FragmentUniformsN", else a block of the stage's
// reflection with that name (binding N or 16 + N). -1 when none.
int uniformArraySlot(const std::string& name, const ShaderFunction* vertex, const ShaderFunction* fragment) {
    // Slots 0 to 3 belong to the vertex stage and 4 to 7 to the fragment stage. The fixed names
    // are tried first and take exactly one digit from 0 to 3: "VertexUniforms2" is slot 2 and
    // "FragmentUniforms1" slot 5. Reflection is searched only after that, the vertex stage before
    // the fragment stage.
    const struct {
        const char* prefix;
        const ShaderFunction* stage;
        int base;
    } stages[] = {{"VertexUniforms", vertex, 0}, {"FragmentUniforms", fragment, 4}};
    for (const auto& stage : stages) {
        const size_t prefix = std::strlen(stage.prefix);
        if (name.size() == prefix + 1 && name.compare(0, prefix, stage.prefix) == 0 && name[prefix] >= '0' &&
            name[prefix] <= '3') {
            return stage.base + (name[prefix] - '0');
        }
    }
    for (const auto& stage : stages) {
        if (stage.stage == nullptr) continue;
        for (const UniformBlockInfo& block : stage.stage->uniformBlocks()) {
            if (block.name != name) continue;
            // Bindings from 16 up are folded onto the same four places, so binding 17 of the
            // fragment stage becomes 1 and then slot 5. A block whose binding falls outside ends
            // the search with -1, even if the other stage has a block of that name.
            const int binding = block.binding >= 16 ? block.binding - 16 : block.binding;
            return binding >= 0 && binding < 4 ? stage.base + binding : -1;
        }
    }
    return -1;
}

} // namespace

ProgramBinaryCache::Key GlProgram::binaryKey() const {
    return vertex_ && fragment_ ? programKey(*vertex_, *fragment_) : ProgramBinaryCache::Key{};
}

// Lists the plain vector arrays that stand in for uniform blocks on a device without uniform
// buffers. link calls it on the GL thread once the program is linked. It keeps float and integer
// vec4 uniforms that belong to a slot; samplers and other types are passed over.
// "VertexUniforms0[0]" with 12 elements becomes slot 0 with 192 bytes.
void GlProgram::collectUniformArrays() {
    uniformArrays_.clear();
    GLint count = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        if ((type != GL_FLOAT_VEC4 && type != GL_INT_VEC4) || length <= 0 || size <= 0) continue;
        std::string base(name, static_cast<size_t>(std::min<GLsizei>(length, sizeof name - 1)));
        // GL reports an array under the name of its first element. The suffix is cut off for the
        // slot lookup, while the location is asked for with the name as reported.
        if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) base.resize(base.size() - 3);
        const int slot = uniformArraySlot(base, vertex_.get(), fragment_.get());
        if (slot < 0) {
            debugLog(String::format("GL program: uniform %s belongs to no uniform buffer slot", base.c_str()));
            continue;
        }
        UniformArray array;
        array.location = glGetUniformLocation(program_, name);
        array.slot = static_cast<uint32_t>(slot);
        array.integer = type == GL_INT_VEC4;
        const uint64_t bytes = uint64_t{16} * static_cast<uint64_t>(size);
        // The cap keeps each array within the fixed staging buffer of sendUniformArrays. What lies
        // beyond it is not sent.
        if (bytes > kMaxUniformArrayBytes) {
            debugLog(String::format("GL program: uniform %s is cut to %u bytes", base.c_str(), kMaxUniformArrayBytes));
        }
        array.bytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, kMaxUniformArrayBytes));
        if (array.location >= 0) uniformArrays_.push_back(std::move(array));
    }
}

// Copies each array's bytes from the buffer bound at its slot and sends them with glUniform4fv or
// glUniform4iv. Those calls act on the current program, so this one must be current. A buffer that
// is absent or too short is logged once per array and that array is skipped, leaving the values GL
// had; the other arrays still go.
void GlProgram::sendUniformArrays(const std::array<GlBuffer*, 8>& buffers, const std::array<uint64_t, 8>& offsets) {
    alignas(16) uint8_t staging[kMaxUniformArrayBytes];
    for (UniformArray& array : uniformArrays_) {
        GlBuffer* buffer = buffers[array.slot];
        if (buffer == nullptr || !buffer->readBytes(offsets[array.slot], array.bytes, staging)) {
            if (!array.reported) {
                debugLog(String::format("GL draw: the uniform buffer of slot %u is missing or shorter than %u bytes",
                                        array.slot, array.bytes));
                array.reported = true;
            }
            continue;
        }
        // GL keeps uniform values in the program object, so bytes equal to the last ones sent are
        // already there and the call can be saved. `sent` starts out empty and differs in size, so
        // the first values go through.
        if (array.sent.size() == array.bytes && std::memcmp(array.sent.data(), staging, array.bytes) == 0) continue;
        const auto vectors = static_cast<GLsizei>(array.bytes / 16);
        glCallCount().fetch_add(1, std::memory_order_relaxed);
        if (array.integer) {
            glUniform4iv(array.location, vectors, reinterpret_cast<const GLint*>(staging));
        } else {
            glUniform4fv(array.location, vectors, reinterpret_cast<const GLfloat*>(staging));
        }
        array.sent.assign(staging, staging + array.bytes);
    }
}

// Runs on the GL thread. It first tries a stored binary and, if there is none or the driver
// refuses it, links from the two compiled stages and stores the result. After either way it
// assigns uniform blocks or arrays and the texture units, because these are not part of what the
// cache is relied on for. False leaves `program_` at 0.
bool GlProgram::link(GlContext& device, const std::vector<VertexLayout>& layouts) {
    const GlShaderFunction* vertex = vertex_.get();
    const GlShaderFunction* fragment = fragment_.get();
    if (vertex == nullptr || fragment == nullptr) {
        reportError("GL pipeline: a stage is missing or not a GL stage", false);
        return false;
    }
    const bool binaries = programBinaryCacheEnabled() && device.capabilities().hasProgramBinary;
    const ProgramBinaryCache::Key key = binaryKey();
    uint64_t format = 0;
    std::vector<uint8_t> binary;
    // The cache keeps the format and size wider than GL takes them: the format must fit a 32-bit
    // enum and the size a signed 32-bit length. An entry beyond that is ignored and the program is
    // linked from its sources.
    if (binaries && device.programBinaryCache().find(key, &format, &binary) && format <= 0xFFFFFFFFu &&
        binary.size() <= 0x7FFFFFFFu) {
        const GLuint program = glCreateProgram();
        // Old errors are read off first, since any error after the upload is taken to mean that
        // the driver does not know the binary's format.
        while (glGetError() != GL_NO_ERROR) {
        }
        const bool sent = uploadProgramBinary(program, static_cast<uint32_t>(format), binary.data(), binary.size());
        GLint ok = 0;
        if (!sent || glGetError() != GL_NO_ERROR) {
            // A format this driver does not take: this entry only is unusable; link from sources below.
            glDeleteProgram(program);
        } else if (glGetProgramiv(program, GL_LINK_STATUS, &ok), ok == GL_TRUE) {
            program_ = program;
            fromBinary_ = true;
        } else {
            // A binary of another driver: the cache is stale as a whole; link from sources below.
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            if (length < 1) {
                debugLog(String::format("GL program \"%s\" + \"%s\": the stored binary did not link",
                                        vertex->name().c_str(), fragment->name().c_str()));
            } else {
                std::string log(static_cast<size_t>(length), '\0');
                glGetProgramInfoLog(program, length, nullptr, log.data());
                debugLog(String::format("GL program \"%s\" + \"%s\": the stored binary did not link: %s",
                                        vertex->name().c_str(), fragment->name().c_str(), log.c_str()));
            }
            debugLog("GL program binary cache: cleared, every program links from its sources");
            glDeleteProgram(program);
            device.programBinaryCache().clear();
        }
    }
    if (program_ == 0) {
        // Each stage compiles once, at the first program that needs it; its GL shader serves the later ones.
        const GLuint vs = vertex_->compiledShader();
        const GLuint fs = fragment_->compiledShader();
        if (vs == 0 || fs == 0) return false;
        const GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Attribute locations follow the description's vertex layouts.
        for (const VertexLayout& layout : layouts) {
            // Names are bound before glLinkProgram because a binding made later has no effect
            // until the next link. Attributes without a name cannot be bound, and the linker
            // places them.
            for (const VertexAttribute& attribute : layout.attributes) {
                if (!attribute.name.empty()) glBindAttribLocation(program, attribute.location, attribute.name.c_str());
            }
        }
        // Also has to come before linking: it asks the driver to keep the program in a form that
        // glGetProgramBinary can return.
        if (binaries) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
            reportError(String(("program \"" + vertex->name() + "\" + \"" + fragment->name() +
                                "\" did not link: " + log.c_str()).c_str()));
            glDeleteProgram(program);
            return false;
        }
        program_ = program;
        if (binaries) {
            GLint size = 0;
            glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &size);
            if (size > 0) {
                std::vector<uint8_t> bytes(static_cast<size_t>(size));
                GLenum binaryFormat = 0;
                GLsizei written = 0;
                glGetProgramBinary(program, size, &written, &binaryFormat, bytes.data());
                if (written > 0 && glGetError() == GL_NO_ERROR) {
                    // The driver may write fewer bytes than the length it announced, so the vector
                    // is cut to what was written before it goes to the cache.
                    bytes.resize(static_cast<size_t>(written));
                    // The entry's two texts stay empty: the key alone finds it.
                    device.programBinaryCache().add(key, binaryFormat, std::move(bytes));
                }
            }
        }
    }
    // Fixed bindings of uniform blocks and samplers by name.
    GLint blocks = 0;
    if (device.capabilities().hasUniformBuffers) {
        glGetProgramiv(program_, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    } else {
        collectUniformArrays();
    }
    // Uniform blocks go to the binding point of their slot: by name, or after the stage's reflection (as
    // the plain arrays do), so that a block named by the shader's author reads the stage's buffer.
    for (GLint i = 0; i < blocks; ++i) {
        char name[128] = {};
        glGetActiveUniformBlockName(program_, static_cast<GLuint>(i), sizeof name, nullptr, name);
        const int slot = uniformArraySlot(name, vertex, fragment);
        // Blocks without a slot are left as they are. Slot numbers double as binding points, which
        // is why startUp requires at least 8 of them.
        if (slot >= 0) glUniformBlockBinding(program_, static_cast<GLuint>(i), static_cast<GLuint>(slot));
    }
    // Texture units, one per texture slot: a sampler named "textureN" samples slot N, and each sampler of
    // a stage's reflection the slot of its binding (the vertex stage's first, so that a name both stages
    // use ends with the fragment stage's slot). The program current before is current again afterwards:
    // the replay's draw-state cache knows it as the one GL holds.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program_);
    uint32_t usedUnits = 0;
    // Points the sampler uniform of that name at a texture unit in the program made current just
    // above. Slots outside 0 to 15 and names the linked program does not use are skipped without a
    // message, so the caller may try all sixteen "textureN" names.
    const auto assignUnit = [&](const std::string& name, int32_t slot) {
        if (slot < 0 || slot >= 16) return;
        const GLint location = glGetUniformLocation(program_, name.c_str());
        if (location < 0) return;
        glUniform1i(location, slot);
        usedUnits |= 1u << slot;
    };
    for (int unit = 0; unit < 16; ++unit) assignUnit("texture" + std::to_string(unit), unit);
    for (const GlShaderFunction* stage : {vertex, fragment}) {
        for (const SampledImageBinding& sampler : stage->textures()) assignUnit(sampler.name, sampler.binding);
    }
    glUseProgram(static_cast<GLuint>(previous));
    // The mask has one bit per unit, so two samplers on one slot count once. Slots 0, 1 and 5 give
    // 0x23 and therefore 3 units.
    const auto units = static_cast<uint32_t>(std::popcount(usedUnits));
    // OpenGL ES 2 drivers need offer only 8 fragment texture units; the program is kept all the same.
    const uint32_t unitLimit = device.apiLevel() == 1 ? 8 : 16;
    if (units > unitLimit) {
        debugLog(String::format("GL program \"%s\" + \"%s\": %u texture units, more than the %u the device offers",
                                vertex->name().c_str(), fragment->name().c_str(), units, unitLimit));
    }
    return true;
}

// ---- Device

GlContext::GlContext(std::unique_ptr<GlPlatformContext> platform, DeviceKind kind)
    : ql3dContext(kind), platform_(std::move(platform)), streamPool_(std::make_shared<GlStreamPool>()),
      programCache_(std::make_shared<ProgramBinaryCache>()), capabilities_(std::make_shared<GlCapabilities>()),
      drawState_(std::make_unique<DrawState>()) {
    // The device kind and the API level are the same number: 1 takes the OpenGL ES 2 paths and 2
    // those of OpenGL ES 3. createGlContext makes the cast in the other direction.
    capabilities_->apiLevel = static_cast<int>(kind);
    programCachePath_ = programBinaryCacheFile();
    // Returning early leaves a device that has not started. A constructor here has no other result
    // to give, so createGlContext asks started() and drops the device when it is false.
    if (!platform_ || platform_->nativeContext() == nullptr) {
        return;
    }
    thread_ = std::make_unique<TaskThread>();
    if (!thread_->isRunning()) {
        return;
    }
    platform_->prepare();
    // The start runs on the new thread because a GL context is current per thread, and all later
    // GL work will happen there. The constructor waits for it, so the capabilities are filled in
    // before anyone uses the device.
    runOnGlThread([this] { started_ = startUp(); });
}

// Covers a device dropped without shutdown; after shutdown the GL objects are already gone and
// only the thread is left to end. If the last reference goes on the GL thread itself, the lambda
// runs at once.
GlContext::~GlContext() {
    if (!glShutDown_ && thread_ && thread_->isRunning()) {
        runOnGlThread([this] {
            deleteVertexArray();
            if (platform_) platform_->release();
        }, 5000);
    }
    endGlThread();
}

void GlContext::endGlThread() {
    if (thread_ == nullptr || !isGlThread()) {
        thread_.reset();
        return;
    }
    // The GL thread's own last work let the device go: a thread cannot join itself. Its queue stops and a
    // helper joins it once the running task returns (the queue lives on with the helper until then).
    TaskThread* owned = thread_.release();
    try {
        // thread_ was emptied before this, so from here on the context behaves as having no GL
        // thread. If no helper can be started, the object stays undeleted, because deleting it
        // here would mean joining the running thread from itself.
        std::thread([owned] { delete owned; }).detach();
    } catch (const std::system_error&) {
        reportError("GL: no thread to end the GL thread on; it is left behind", false);
    }
}

bool GlContext::isGlThread() const { return thread_ && thread_->queue().isOwnerThread(); }

// Returns true once the function has run. On the GL thread it runs at once, since waiting for its
// own queue would never end. A negative timeout waits without limit. After a timeout the task is
// still queued and may run later, so whatever it captures has to outlive the wait; shutdown shares
// its DrainRound with the task for this reason.
bool GlContext::runOnGlThread(const std::function<void()>& fn, int timeoutMilliseconds) {
    if (isGlThread()) {
        fn();
        return true;
    }
    if (!thread_ || !thread_->isRunning()) {
        return false;
    }
    auto task = std::make_shared<Task>(fn);
    thread_->queue().push(task);
    if (timeoutMilliseconds < 0) {
        return task->wait();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    // Polls once per millisecond until the task is done or the deadline passes. A task can be done
    // without having run, which is why wasRun gives the result.
    while (!task->isDone()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return task->wasRun();
}

// Returns false, and drops the function, when there is no running GL thread or the device has shut
// down. Tasks are pushed onto the same queue that runOnGlThread uses, so a later waiting call also
// waits for what was posted before it.
bool GlContext::postToGlThread(std::function<void()> fn) {
    // Always queued, also from the GL thread: a replay that posts work must not re-enter itself.
    if (!thread_ || !thread_->isRunning() || glShutDown_) return false;
    thread_->queue().push(std::make_shared<Task>(fn));
    return true;
}

// Runs once on the GL thread and fills in what the rest of the device asks about: extensions,
// formats, limits and the vertex array. Extensions are read first because the vertex array set-up
// for level 1 depends on them. A false return comes only from a context that cannot be made
// current.
bool GlContext::startUp() {
    // From here on isGlThread is true on this thread, which lets nested runOnGlThread calls run in
    // place. makeCurrent must come before the first gl call.
    thread_->queue().claimOwnership();
    if (!platform_->makeCurrent()) {
        reportError("GL: the platform context could not be made current", false);
        return false;
    }
    GlCapabilities& caps = *capabilities_;
    // OpenGL ES returns one string with all names, whereas a core profile of desktop OpenGL
    // returns null and lists them by index. The loop splits on white space, and the length test
    // drops the empty piece after a trailing blank.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions != nullptr) {
        const char* p = extensions;
        while (*p != '\0') {
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
            const char* start = p;
            while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
            if (p > start) addExtension(std::string(start, p));
        }
    } else {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (name != nullptr) addExtension(name);
        }
    }
    if (caps.apiLevel == 2) {
        // ETC2 and EAC are core in OpenGL ES 3, and so are the sRGB colour formats.
        for (uint32_t f : {170u, 172u, 174u, 176u, 178u, 179u, 180u, 181u, 182u, 183u, 71u, 81u}) {
            supportedFormats_.insert(f);
        }
    }
    if (caps.apiLevel != 1) supportedFormats_.insert(10);
    caps.majorVersion = platform_->majorVersion();
    caps.minorVersion = platform_->minorVersion();
    // Joins the version into one number for comparing: 3.0 is 300 and 3.1 is 301. At level 3
    // uniform buffers need more than 300, so 3.0 goes without; level 2 has them at any version and
    // level 1 at none.
    const int version = caps.majorVersion * 100 + caps.minorVersion;
    caps.level3Features = caps.apiLevel != 1;
    caps.useVertexArrayObject = caps.apiLevel != 2;
    caps.hasUniformBuffers = caps.apiLevel != 1 && (caps.apiLevel != 3 || version > 300);
    caps.hasMapBufferRange = caps.apiLevel != 1;
    if (caps.apiLevel != 1) {
        // A driver that does not know the query answers with an error instead of a count. Earlier
        // errors are read off first so that this answer can be told apart.
        while (glGetError() != GL_NO_ERROR) {}
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        caps.hasProgramBinary = glGetError() == GL_NO_ERROR && formats > 0;
    }
    if (caps.hasUniformBuffers) {
        GLint bindings = 0;
        glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &bindings);
        caps.maxUniformBufferBindings = bindings;
        // Programs use binding points 0 to 7, four for each stage. With fewer, the device falls
        // back to plain uniform arrays, the same path as at level 1.
        if (bindings <= 7) {
            debugLog("GL: fewer than 8 uniform buffer bindings; uniform buffers not used");
            caps.hasUniformBuffers = false;
            caps.maxUniformBufferBindings = 0;
        }
    }
    if (caps.hasUniformBuffers) {
        GLint alignment = 0;
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
        // An answer that is not between 2 and 4096 is replaced by 1. GlBuffer takes this value as
        // the alignment of uniform buffers, so it must not become 0.
        caps.uniformBufferAlignment = alignment > 1 && alignment <= 4096 ? static_cast<uint32_t>(alignment) : 1u;
    }
    // Finds out whether this level's table maps codes 264 and 265 to GL's own luminance formats,
    // and stores the answer as property 101.
    GlFormat luminance;
    GlFormat luminanceAlpha;
    const bool native = glFormatFor(264, caps.apiLevel, &luminance) && glFormatFor(265, caps.apiLevel, &luminanceAlpha) &&
                        luminance.format == GL_LUMINANCE && luminanceAlpha.format == GL_LUMINANCE_ALPHA;
    properties_ = {{100, {0, 0}}, {101, {native ? 1 : 0, 0}}};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &caps.maxVertexUniformVectors);
    if (caps.apiLevel != 1) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    if (versionText != nullptr) {
        debugLog(String((std::string("GL: ") + versionText + ", " + (vendor != nullptr ? vendor : "unknown vendor") +
                         ", " + (renderer != nullptr ? renderer : "unknown renderer"))
                            .c_str()));
    }
    if (renderer != nullptr) {
        std::lock_guard<std::mutex> lock(nameMutex_);
        rendererName_ = renderer;
    }
    if (caps.apiLevel == 1) {
        // OpenGL ES 2: the vertex array object comes from the extension, when the driver offers it.
        using GenCall = void (*)(int, uint32_t*);
        auto gen = reinterpret_cast<GenCall>(platform_->procAddress("glGenVertexArraysOES"));
        bindVertexArrayOes_ = reinterpret_cast<void (*)(uint32_t)>(platform_->procAddress("glBindVertexArrayOES"));
        deleteVertexArraysOes_ =
            reinterpret_cast<void (*)(int, const uint32_t*)>(platform_->procAddress("glDeleteVertexArraysOES"));
        // An address alone proves little, since a lookup such as eglGetProcAddress may return one
        // for a function the driver does not support. The extension must therefore be listed as
        // well. Without it, useVertexArrayObject is false and no array is made.
        caps.hasOesVertexArrayObject =
            hasOesVertexArrayExtension_ && gen != nullptr && bindVertexArrayOes_ != nullptr && deleteVertexArraysOes_ != nullptr;
        caps.useVertexArrayObject = caps.hasOesVertexArrayObject;
        if (caps.useVertexArrayObject) {
            gen(1, &vertexArrayObject_);
            bindVertexArrayOes_(vertexArrayObject_);
        }
    } else if (caps.has(1)) {
        // Desktop OpenGL needs a bound vertex array: one serves the device's whole life. OpenGL ES 3 draws
        // with its default vertex array.
        glGenVertexArrays(1, &vertexArrayObject_);
        glBindVertexArray(vertexArrayObject_);
    }
    // The draw state learns here how uniforms reach the programs: through sendUniformArrays when
    // there are no uniform buffers, otherwise through buffer bindings.
    drawState_->uniformArrays = !caps.hasUniformBuffers;
    drawState_->es2 = caps.apiLevel == 1;
    return true;
}

// Runs on the GL thread while the platform context still exists, so it must come before
// platform_->release(). The array is unbound before it is deleted, and clearing the name makes a
// second call harmless.
void GlContext::deleteVertexArray() {
    if (vertexArrayObject_ == 0) return;
    if (apiLevel() == 1) {
        if (bindVertexArrayOes_ != nullptr) bindVertexArrayOes_(0);
    } else {
        glBindVertexArray(0);
    }
    deleteVertexArrays(1, &vertexArrayObject_);
    vertexArrayObject_ = 0;
}

void GlContext::deleteVertexArrays(int count, const uint32_t* names) {
    if (count < 1 || names == nullptr) return;
    if (apiLevel() == 1) {
        if (hasOesVertexArrayExtension_ && deleteVertexArraysOes_ != nullptr) deleteVertexArraysOes_(count, names);
    } else {
        glDeleteVertexArrays(count, names);
    }
}

// Makes no GL calls: it works from the name alone and adds to the set and capabilities passed in.
// It returns true when the name was one of its own, which tells addExtension to look no further.
// Names are compared whole, so a longer name with the same beginning does not match.
bool addExtensionFormats(const std::string& name, std::set<uint32_t>& formats, GlCapabilities& caps) {
    struct Entry {
        const char* name;
        std::initializer_list<uint32_t> codes;
    };
    // The ETC2 and EAC extensions one by one, and the desktop extension that brings them all.
    static const Entry kEtc2[] = {
        {"GL_OES_compressed_ETC2_RGB8_texture", {180}},
        {"GL_OES_compressed_ETC2_sRGB8_texture", {181}},
        {"GL_OES_compressed_ETC2_punchthroughA_RGBA8_texture", {182}},
        {"GL_OES_compressed_ETC2_punchthroughA_sRGB8_alpha_texture", {183}},
        {"GL_OES_compressed_ETC2_RGBA8_texture", {178}},
        {"GL_OES_compressed_ETC2_sRGB8_alpha8_texture", {179}},
        {"GL_ARB_ES3_compatibility", {180, 181, 182, 183, 178, 179}},
        {"GL_EXT_sRGB", {71, 81}},
    };
    for (const Entry& entry : kEtc2) {
        if (name == entry.name) {
            formats.insert(entry.codes.begin(), entry.codes.end());
            return true;
        }
    }
    if (name == "GL_EXT_debug_label") {
        caps.labelsSupported = true;
        return true;
    }
    if (name == "GL_KHR_texture_compression_astc_ldr") {
        // The ASTC codes: 186-190, 192-200 (sRGB), 204-208, 210-218; 191, 201-203 and 209 are no formats.
        for (uint32_t f = 186; f <= 218; ++f) {
            if (f != 191 && (f < 201 || f > 203) && f != 209) formats.insert(f);
        }
        return true;
    }
    return false;
}

// Formats and flags from addExtensionFormats come first, then the single capabilities. Names known
// to neither are ignored.
void GlContext::addExtension(const std::string& name) {
    if (addExtensionFormats(name, supportedFormats_, *capabilities_)) {
        return;
    }
    if (name == "GL_OES_vertex_array_object") {
        hasOesVertexArrayExtension_ = true;
    } else if (name == "GL_APPLE_texture_max_level") {
        capabilities_->hasTextureMaxLevel = true;
    } else if (name == "GL_OES_depth_texture") {
        capabilities_->hasDepthTexture = true;
    } else if (name == "GL_OES_packed_depth_stencil") {
        capabilities_->hasPackedDepthStencil = true;
    } else if (name == "GL_EXT_discard_framebuffer") {
        capabilities_->hasDiscardFramebuffer = true;
    }
}

// Answers in three steps: fixed cases, then the formats the driver listed at start, then the
// format table. The table may map a compressed code the driver lacks, such as ASTC, so a block
// format counts only when listed. At level 1 the sRGB codes stop at the list, because falling
// through to the table would skip the extension test.
bool GlContext::supportsPixelFormat(uint32_t format) const {
    switch (format) {
    // Depth textures: OpenGL ES 2 reports a missing extension when one is made.
    case 0: case 250: case 253: case 255: return true;
    // sRGB at OpenGL ES 2 needs GL_EXT_sRGB.
    case 71: case 81: case 267:
        if (apiLevel() == 1) return supportedFormats_.count(format) != 0;
        break;
    default: break;
    }
    if (supportedFormats_.count(format) != 0) return true;
    // Uncompressed formats: those the level's format table maps (what createTextureWithData can make);
    // compressed ones only as the driver lists them.
    GlFormat f;
    return glFormatFor(format, apiLevel(), &f) && f.blockBytes == 0;
}

void GlContext::beginFrame() {
    ql3dContext::beginFrame();
    if (programBinaryCacheEnabled()) scheduleProgramCacheSave();
}

void GlContext::loadShaderLibraries() {
    ql3dContext::loadShaderLibraries();
    if (programBinaryCacheEnabled() && !programCachePath_.empty()) programCache_->load(programCachePath_);
}

void GlContext::waitUntilIdle() { runOnGlThread([] {}); }

// The order matters. Posted work runs first, the base class then closes its side and reports live
// objects, the program cache is saved, committed command buffers are replayed, and only then do
// the vertex array and platform context go, on the GL thread. The thread ends last. A second call
// returns at once.
void GlContext::shutdown() {
    if (isShutDown()) return;
    // Free view framebuffers let go of their GL objects while the GL thread still runs: after the other
    // listeners (whose owners may give theirs back to the pool) and before the device reports what is alive.
    addShutdownListener(std::make_shared<ShutdownListener>([this](const std::shared_ptr<ql3dContext>&) {
        viewFramebuffers_.clear();
    }));
    // Work already posted to the GL thread (committed command buffers, sampler changes, attachments) holds
    // its objects until it has run: let it run first, so that a busy or slow GL thread does not make them
    // look leaked to the report below. Bounded like the final drain.
    if (thread_ && thread_->isRunning() && !isGlThread()) {
        runOnGlThread([] {}, 5000);
    }
    ql3dContext::shutdown();
    viewFramebuffers_.clear();
    if (programBinaryCacheEnabled() && !programCachePath_.empty()) {
        programCache_->saveIfDirty(programCachePath_,
                                   [this](const ProgramBinaryCache::Identity& identity) { return recognizesLibrary(identity); });
    }
    {
        // No pipeline made from now on finds a program of this device.
        std::lock_guard<std::mutex> lock(programMutex_);
        programsByShaderPair_.clear();
    }
    if (!thread_ || !thread_->isRunning()) return;
    // Every committed command buffer replays before the thread ends: round trips to the GL thread until no
    // queue has work left. Each round also runs what was queued before it (commit tasks, the follow-ups of
    // signalled fences). A queue that stays blocked (a buffer enqueued but never committed, a fence nothing
    // updates) ends the rounds once one replays nothing; a driver that hangs does not hold the process:
    // after the bound the thread is left behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    auto millisecondsLeft = [&deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<int64_t>(left.count(), 0));
    };
    struct DrainRound {
        std::atomic<bool> empty{false};
        std::atomic<uint64_t> replayed{0};
    };
    bool drained = false;
    // Starting from the largest value means the first round cannot look like one without progress.
    // With replay counts of 3, 5 and 5, the third round sees the same number as the second and
    // ends the loop. The round's data is shared with the task, because after a timeout the task
    // may still write to it.
    for (uint64_t replayedBefore = ~uint64_t{0};;) {
        auto round = std::make_shared<DrainRound>();
        const int left = millisecondsLeft();
        if (left == 0 || !runOnGlThread([this, round] {
                runActiveQueues();
                round->empty = activeQueues_.empty();
                round->replayed = replayedCount_;
            }, left)) {
            break;
        }
        if (round->empty || round->replayed == replayedBefore) {
            drained = true;
            break;
        }
        replayedBefore = round->replayed;
    }
    const int left = millisecondsLeft();
    // Skipped when the drain did not finish, since a GL thread that is stuck would not reach it.
    // The platform object is destroyed on the GL thread, where its context is current.
    drained = drained && left > 0 && runOnGlThread([this] {
        deleteVertexArray();
        if (platform_) {
            platform_->release();
            platform_.reset();
        }
    }, left);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        mainQueue_.reset();
        uploadQueue_.reset();
    }
    // From now on postToGlThread refuses work, and the destructor leaves out its own GL clean-up.
    // The flag is set even when the drain failed, so that nothing waits for the stuck thread
    // again.
    glShutDown_ = true;
    if (!drained) {
        reportError("GL: the GL thread did not finish its work in time; left behind", false);
        (void)thread_.release();
        return;
    }
    endGlThread();
}

std::shared_ptr<SamplerState> GlContext::createSampler(const SamplerDesc& desc) {
    // Feature 13 is absent at level 1: OpenGL ES 2 has no sampler objects, and the settings then
    // live in the textures, where GlTexture::applySampler puts them.
    if (!supportsFeature(13)) return nullptr;
    auto self = std::static_pointer_cast<GlContext>(shared_from_this());
    auto sampler = makeGpuObject<GlSamplerState>(*this, "createSampler", self, desc);
    runOnGlThread([&] { sampler->create(); });
    return sampler;
}

namespace {

// Layers of level 0 that initial data fills (array layers or depth slices; capped where creation refuses).
uint64_t initialLayers(const TextureDesc& desc) {
    // Gives the array length, the depth, 6 for a cube or 1, with 0 raised to 1. Capping at
    // kMaxLayers keeps the size arithmetic bounded; a larger count is refused later by
    // GlTexture::create.
    const uint64_t layers = desc.type == 3 ? desc.arrayLength : desc.type == 7 ? desc.depth : desc.type == 5 ? 6 : 1;
    return std::min<uint64_t>(std::max<uint64_t>(layers, 1), GlTexture::kMaxLayers);
}

} // namespace

// Serves PVRTC codes the driver does not list. The level is decoded on the CPU and a plain RGBA8
// texture is made, so the result's description names the decoded format, not the one asked for.
// Further levels are then generated from level 0. Without data an unfilled texture of the decoded
// format is made.
std::shared_ptr<GpuTexture> GlContext::createDecodedTexture(const TextureDesc& desc, const MappedBuffer& data) {
    const TextureLevelDecoder decoder = textureLevelDecoder();
    if (decoder == nullptr || desc.type != 2 || desc.width == 0 || desc.height == 0 ||
        desc.width > kLongestDecodedSide || desc.height > kLongestDecodedSide) {
        reportError("GL texture: a format this driver lacks and no decoder for it (or not a 2D texture of at most "
                    "8192 pixels a side)",
                    false);
        return nullptr;
    }
    // Odd codes of the PVRTC range are the sRGB forms.
    const bool srgb = (desc.pixelFormat & 1) != 0 && supportsPixelFormat(PixelFormat::kRgba8Srgb);
    TextureDesc decodedDesc = desc;
    decodedDesc.pixelFormat = srgb ? PixelFormat::kRgba8Srgb : PixelFormat::kRgba8;
    if (data.length() == 0) return createTextureWithData(decodedDesc, data, 0);
    const uint64_t bytes = uint64_t{desc.width} * desc.height * 4;
    MappedBuffer decoded = MappedBuffer::createAnonymous(static_cast<size_t>(bytes));
    if (decoded.data() == nullptr ||
        !decoder(data.data(), data.length(), desc.pixelFormat, desc.width, desc.height, decoded.data(), decoded.length())) {
        reportError("GL texture: the level could not be decoded (sides or data length)", false);
        return nullptr;
    }
    return createTextureWithData(decodedDesc, decoded, 0);
}

// Can be called from any thread. Formats the driver lacks, sides beyond its limit and data that is
// too short are refused here, before the GL thread is involved, because GlTexture::create reads
// level 0 without testing the length again. Empty data makes a texture with storage and no
// contents. The call waits until the texture is made, so `data` need live no longer than that.
std::shared_ptr<GpuTexture> GlContext::createTextureWithData(const TextureDesc& desc, const MappedBuffer& data,
                                                             uint32_t bytesPerRow) {
    auto self = std::static_pointer_cast<GlContext>(shared_from_this());
    if (desc.pixelFormat >= kFirstPvrtcFormat && desc.pixelFormat <= kLastPvrtcFormat &&
        supportedFormats_.count(desc.pixelFormat) == 0) {
        return createDecodedTexture(desc, data);
    }
    if (glAstcIndex(desc.pixelFormat) >= 0 && supportedFormats_.count(desc.pixelFormat) == 0) {
        reportError("GL texture: ASTC needs GL_KHR_texture_compression_astc_ldr, which this driver lacks", false);
        return nullptr;
    }
    // OpenGL ES 2 takes ETC2 only through the extensions that list it; without them the loader decodes.
    if (apiLevel() == 1 && desc.pixelFormat >= 178 && desc.pixelFormat <= 183 &&
        supportedFormats_.count(desc.pixelFormat) == 0) {
        reportError("GL texture: ETC2 at OpenGL ES 2 needs an extension that lists it, which this driver lacks", false);
        return nullptr;
    }
    if (maxTextureSize_ > 0 && (desc.width > static_cast<uint32_t>(maxTextureSize_) ||
                                desc.height > static_cast<uint32_t>(maxTextureSize_))) {
        reportError("GL texture: wider or taller than the driver's largest texture", false);
        return nullptr;
    }
    // At most the full mip chain: halving width, height and (3D) depth, each down to 1.
    TextureDesc clamped = desc;
    // Counts the halvings of the longest side: 256 by 64 gives 9 levels, 256 down to 1. More
    // levels than that are cut, since GL has no storage for them. A request for 0 levels stays 0,
    // which create treats as 1.
    uint32_t chain = 1;
    for (uint32_t side = std::max({desc.width, desc.height, desc.type == 7 ? desc.depth : 1u}); side > 1; side >>= 1) {
        ++chain;
    }
    clamped.mipLevels = std::min(desc.mipLevels, chain);
    auto texture = makeGpuObject<GlTexture>(*this, "createTextureWithData", self, clamped);
    bool ok = false;
    const uint8_t* bytes = data.length() > 0 ? data.data() : nullptr;
    if (bytes != nullptr) {
        GlFormat format;
        if (!glFormatFor(desc.pixelFormat, apiLevel(), &format)) {
            reportError("GL texture: unsupported pixel format", false);
            return nullptr;
        }
        // The least length is every image but the last at full pitch, plus the last without its
        // final padding. Three layers of 4 by 4 four-byte pixels at a pitch of 20 need 20 * 4 * 2
        // + 20 * 3 + 16 = 236 bytes.
        const uint64_t row = static_cast<uint64_t>(desc.width) * format.bytesPerPixel;
        const uint64_t pitch = bytesPerRow == 0 ? row : bytesPerRow;
        if (format.blockBytes != 0) {
            constexpr uint32_t kLongestSide = 16384;
            // Whole blocks, rows packed: a pitch other than the block row is refused.
            const uint64_t blockRow =
                (static_cast<uint64_t>(desc.width) + format.blockWidth - 1) / format.blockWidth * format.blockBytes;
            if (desc.width == 0 || desc.height == 0 || desc.width > kLongestSide || desc.height > kLongestSide ||
                (bytesPerRow != 0 && bytesPerRow != blockRow) ||
                data.length() < static_cast<unsigned __int128>(glCompressedLevelBytes(format, desc.width, desc.height)) *
                                    initialLayers(desc)) {
                reportError("GL texture: the compressed data does not match the level", false);
                return nullptr;
            }
        } else if (desc.height == 0 || pitch < row ||
                   // 128-bit: pitch and height are 32-bit and at most 2048 layers, so nothing wraps.
                   data.length() < static_cast<unsigned __int128>(pitch) * desc.height * (initialLayers(desc) - 1) +
                                       static_cast<unsigned __int128>(pitch) * (desc.height - 1) + row) {
            reportError("GL texture: the data is shorter than the level", false);
            return nullptr;
        }
    }
    runOnGlThread([&] { ok = texture->create(bytes, bytesPerRow, data.length()); });
    if (ok && bytes != nullptr) frameStatistics()->addCounter(FrameCounter::kTextureUploadBytes, data.length());
    return ok ? texture : nullptr;
}

namespace {

// The attachments of a render target made by size: a colour texture (with a full mip chain under flag 2)
// and a depth/stencil texture; false when a texture could not be made.
bool renderTargetAttachments(GlContext& device, int maxSamples, uint32_t width, uint32_t height, uint32_t colorFormat,
                             uint32_t depthStencilFormat, uint32_t storage, uint32_t flags, uint32_t sampleCount,
                             FramebufferDesc& desc) {
    desc.width = width;
    desc.height = height;
    if (sampleCount > 1) {
        // Multisample renderbuffers resolved into the textures at the end of each pass; the count is
        // clamped to what the driver offers (OpenGL ES 2 offers none).
        desc.sampleCount = std::min<uint32_t>(sampleCount, static_cast<uint32_t>(std::max(1, maxSamples)));
        if (desc.sampleCount < sampleCount) debugLog("GL: fewer samples than asked for are offered");
    }
    if (colorFormat != 0) {
        TextureDesc t;
        t.width = width;
        t.height = height;
        t.pixelFormat = colorFormat;
        // The value includes bit 0x4, which GlTexture::create reads to swap BGRA on the CPU.
        // Without that bit GlFramebuffer::buildObjects would refuse a BGRA colour texture.
        t.usage = 5;
        t.storage = storage;
        t.mipLevels = 1;
        if ((flags & 0x2) != 0) {
            // Counts a full chain for the longer side: 640 by 480 gives 640, 320, 160, 80, 40, 20,
            // 10, 5, 2, 1, which is 10 levels.
            uint32_t side = std::max(width, height);
            uint32_t levels = 1;
            while (side > 1) { side >>= 1; ++levels; }
            t.mipLevels = levels;
        }
        desc.colorTextures[0] = device.createTextureWithData(t, MappedBuffer(), 0);
        if (!desc.colorTextures[0]) return false;
        desc.colorFormat = colorFormat;
    }
    // Depth16, Depth32Float, Depth24_Stencil8 and Depth32Float_Stencil8 have depth; Stencil8 and the two
    // packed formats have stencil. Any other code makes no attachment.
    const bool hasDepth = depthStencilFormat == 250 || depthStencilFormat == 252 || depthStencilFormat == 255 ||
                          depthStencilFormat == 260;
    const bool hasStencil = depthStencilFormat == 253 || depthStencilFormat == 255 || depthStencilFormat == 260;
    if (hasDepth || hasStencil) {
        // The depth/stencil storage is always a texture here: sampled when the target asks for it (flag
        // 0x1), otherwise the resolve target of multisampled depth or simply the depth the passes test.
        TextureDesc t;
        t.width = width;
        t.height = height;
        t.pixelFormat = depthStencilFormat;
        t.usage = 5;
        t.storage = storage;
        auto depth = device.createTextureWithData(t, MappedBuffer(), 0);
        if (!depth) return false;
        // A format with both parts puts the same texture into both fields: 255 and 260 fill both,
        // 250 and 252 the depth field, 253 the stencil field. A failed texture has already
        // returned false, and the colour texture goes with the description.
        if (hasDepth) desc.depthTexture = depth;
        if (hasStencil) desc.stencilTexture = depth;
        desc.depthFormat = depthStencilFormat;
    }
    return true;
}

} // namespace

std::shared_ptr<ql3dFramebuffer> GlContext::createRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                               uint32_t depthStencilFormat, uint32_t storage,
                                                               uint32_t flags, uint32_t sampleCount) {
    // A multisampled target cannot sample its depth as a texture: the request gives way, and the
    // framebuffer keeps its depth and stencil in multisample storage of its own (resolved into the texture).
    if ((flags & GlFramebuffer::kDepthIsTexture) != 0 && sampleCount >= 2) flags &= ~GlFramebuffer::kDepthIsTexture;
    FramebufferDesc desc;
    if (!renderTargetAttachments(*this, maxSamples_, width, height, colorFormat, depthStencilFormat, storage, flags,
                                 sampleCount, desc)) {
        return nullptr;
    }
    return makeFramebuffer(desc, flags);
}

// Takes a framebuffer from the pool and rebuilds it only when its shape differs from the one asked
// for. A reused one keeps its GL objects and whatever was last drawn into them. Returns null after
// shutdown, so the pool hands out nothing that would need the GL thread.
std::shared_ptr<GlFramebuffer> GlContext::viewFramebuffer(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                          uint32_t depthFormat) {
    if (isShutDown()) return nullptr;
    auto self = std::static_pointer_cast<GlContext>(shared_from_this());
    auto framebuffer =
        viewFramebuffers_.acquire([&] { return std::make_unique<GlFramebuffer>(self, FramebufferDesc{}); });
    if (!framebuffer) return nullptr;
    const FramebufferDesc& before = framebuffer->desc();
    // A framebuffer the pool has just created has no GL name yet, so it counts as a different
    // shape even if the numbers happened to agree.
    const bool sameShape = framebuffer->name() != 0 && before.width == width && before.height == height &&
                           before.colorFormat == colorFormat && before.depthFormat == depthFormat;
    if (!sameShape) {
        FramebufferDesc desc;
        if (!renderTargetAttachments(*this, maxSamples_, width, height, colorFormat, depthFormat, 2, 0, 1, desc)) {
            return nullptr;
        }
        framebuffer->reassign(desc);
        bool ok = false;
        runOnGlThread([&] { ok = framebuffer->build(); });
        if (!ok) return nullptr;
    }
    // Pooled framebuffers are not made through makeGpuObject, so the registration with the device
    // happens here each time one is handed out.
    registerAndAttach(*this, framebuffer, "viewFramebuffer");
    return framebuffer;
}

std::shared_ptr<ql3dFramebuffer> GlContext::createFramebuffer(const FramebufferDesc& desc) {
    return makeFramebuffer(desc, 0);
}

std::shared_ptr<ql3dFramebuffer> GlContext::makeFramebuffer(const FramebufferDesc& desc, uint32_t flags) {
    auto self = std::static_pointer_cast<GlContext>(shared_from_this());
    auto framebuffer = makeGpuObject<GlFramebuffer>(*this, "createFramebuffer", self, desc);
    // The flags say how the GL objects are built (a depth texture is not multisampled).
    framebuffer->setFlags(flags);
    bool ok = false;
    runOnGlThread([&] { ok = framebuffer->build(); });
    return ok ? framebuffer : nullptr;
}

// Makes no GL call: the buffer starts as zeroed CPU memory and gets its GL name at the first
// bindTarget. Lengths above 1 GiB (1 << 30 bytes) are refused before that memory is allocated.
std::shared_ptr<GpuBuffer> GlContext::createBuffer(uint64_t length, uint32_t storage, uint32_t usage) {
    constexpr uint64_t kMaxBuffer = 1ull << 30;
    if (length > kMaxBuffer) {
        reportError("GL buffer: too large", false);
        return nullptr;
    }
    auto self = std::static_pointer_cast<GlContext>(shared_from_this());
    return makeGpuObject<GlBuffer>(*this, "createBuffer", self, length, storage, usage);
}

// Goes through map with write access so that unmap marks the whole range dirty; the upload happens
// when the buffer is first bound. The bytes are copied here, so the caller may let go of `data`
// afterwards.
std::shared_ptr<GpuBuffer> GlContext::createBufferWithData(const MappedBuffer& data, uint32_t storage, uint32_t usage) {
    auto buffer = createBuffer(data.length(), storage, usage);
    if (buffer && data.length() > 0) {
        uint8_t* bytes = buffer->map(0, data.length(), 2);
        if (bytes != nullptr) std::memcpy(bytes, data.data(), static_cast<size_t>(data.length()));
        buffer->unmap();
    }
    return buffer;
}

// Each call makes a new queue, and all of them draw on the one stream pool of the device.
std::shared_ptr<CommandQueue> GlContext::newCommandQueue() {
    auto self = std::static_pointer_cast<GlContext>(shared_from_this());
    return std::make_shared<GlCommandQueue>(self, streamPool_);
}

// The queue is made at the first request and kept, and the lock ensures that two threads asking at
// once get the same one. The upload queue below follows the same pattern, and shutdown drops both.
std::shared_ptr<CommandQueue> GlContext::mainCommandQueue() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!mainQueue_) mainQueue_ = std::static_pointer_cast<GlCommandQueue>(newCommandQueue());
    return mainQueue_;
}

std::shared_ptr<CommandQueue> GlContext::uploadCommandQueue() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!uploadQueue_) uploadQueue_ = std::static_pointer_cast<GlCommandQueue>(newCommandQueue());
    return uploadQueue_;
}

// Checks the description, finds or links the program and wraps it in a pipeline. It may wait for
// the GL thread when the program is not linked yet. Pipelines with the same stages and attribute
// locations share one program.
std::shared_ptr<RenderPipelineState> GlContext::createRenderPipeline(const RenderPipelineDesc& desc) {
    if (!desc.vertexFunction || !desc.vertexFunction->isVertex() || !desc.fragmentFunction ||
        !desc.fragmentFunction->isFragment()) {
        debugLog("GL: pipeline description without a vertex and a fragment stage");
        return nullptr;
    }
    // The description is checked as the Metal device checks it (reflected vertex inputs against the
    // layouts' attributes), so that both devices refuse the same descriptions.
    if (!validatePipelineDesc(desc)) return nullptr;
    std::shared_ptr<GlProgram> program =
        getCachedGlProgram(glObjectOf<GlShaderFunction>(desc.vertexFunction),
                           glObjectOf<GlShaderFunction>(desc.fragmentFunction), desc.vertexLayouts);
    if (!program) return nullptr;
    return makeGpuObject<GlRenderPipeline>(*this, "createRenderPipeline", desc, std::move(program));
}

// Finds a program by its two stages and the named attributes, or links a new one. The key uses the
// stages' addresses; this works because a live program holds its stages, so their addresses cannot
// be reused while the entry is valid, and an expired entry is not returned. A failed link stores
// nothing and is tried again at the next request.
std::shared_ptr<GlProgram> GlContext::getCachedGlProgram(const std::shared_ptr<GlShaderFunction>& vertex,
                                                         const std::shared_ptr<GlShaderFunction>& fragment,
                                                         const std::vector<VertexLayout>& layouts) {
    if (!vertex || !fragment) {
        reportError("GL pipeline: a stage is missing or not a GL stage", false);
        return nullptr;
    }
    ProgramPairKey key;
    key.vertex = vertex.get();
    key.fragment = fragment.get();
    for (const VertexLayout& layout : layouts) {
        for (const VertexAttribute& attribute : layout.attributes) {
            if (!attribute.name.empty()) key.attributes.emplace_back(attribute.name, attribute.location);
        }
    }
    // Sorting and dropping duplicates make the key independent of how the attributes are spread
    // over the layouts. A list of "uv" at 1 and "pos" at 0 gives the same key as the reverse
    // order.
    std::sort(key.attributes.begin(), key.attributes.end());
    key.attributes.erase(std::unique(key.attributes.begin(), key.attributes.end()), key.attributes.end());
    {
        std::lock_guard<std::mutex> lock(programMutex_);
        auto found = programsByShaderPair_.find(key);
        if (found != programsByShaderPair_.end()) {
            if (auto live = found->second.lock()) return live;
        }
    }
    // Linked outside the lock: the GL thread may itself be making a pipeline (it runs the link at once).
    auto program = std::make_shared<GlProgram>(std::static_pointer_cast<GlContext>(shared_from_this()), vertex,
                                               fragment);
    bool ok = false;
    if (!runOnGlThread([&] { ok = program->link(*this, layouts); }) || !ok) return nullptr;
    std::lock_guard<std::mutex> lock(programMutex_);
    // Entries whose program is gone are removed when a new one is linked, so the map does not grow
    // with programs no pipeline uses.
    for (auto it = programsByShaderPair_.begin(); it != programsByShaderPair_.end();) {
        it = it->second.expired() ? programsByShaderPair_.erase(it) : std::next(it);
    }
    std::weak_ptr<GlProgram>& entry = programsByShaderPair_[key];
    // Another thread may have linked the same pair meanwhile: every pipeline takes the one kept.
    if (auto kept = entry.lock()) return kept;
    // The map refers to the program weakly and the pipelines own it. When the last one goes, the
    // destructor posts the GL deletion. The same happens to the program just linked if another
    // thread's was kept above.
    entry = program;
    return program;
}

// Counts entries whose program still exists; expired ones may remain in the map until the next
// link and are left out.
size_t GlContext::liveProgramCount() {
    std::lock_guard<std::mutex> lock(programMutex_);
    size_t count = 0;
    for (const auto& entry : programsByShaderPair_) count += entry.second.expired() ? 0 : 1;
    return count;
}

std::shared_ptr<DepthStencilState> GlContext::createDepthStencilState(const DepthStencilDesc& desc) {
    return makeGpuObject<GlDepthStencilState>(*this, "createDepthStencilState", desc);
}

std::shared_ptr<ShaderLibrary> GlContext::createShaderLibrary() {
    return makeGpuObject<GlShaderLibrary>(*this, "createShaderLibrary",
                                          std::shared_ptr<const SpirvCompilerOptions>(createCompilerOptions(*this)));
}

// Without uniform buffers (feature 5) the shaders must carry their uniforms as plain arrays. The
// hook has the compiler flatten the blocks, and GlProgram::collectUniformArrays later picks up the
// resulting arrays.
void GlShaderLibrary::prepareModule(const std::shared_ptr<SpirvVariantLibrary>& module) {
    const std::shared_ptr<ql3dContext> owner = device();
    if (module && owner && !owner->supportsFeature(5)) {
        module->setCompilerHook([](SpirvCompiler& compiler) { compiler.flattenUniformBuffers(); });
    }
}

std::shared_ptr<ShaderFunction> GlShaderLibrary::functionFromLibraryData(
    const std::array<uint8_t, 16>& identity, const char* entryName, const uint8_t* data, uint64_t length,
    std::vector<SampledImageBinding>& textures, const std::vector<UniformBlockInfo>& /*blocks*/,
    const ShaderConstantMap& constants, SourceIdentity& sourceIdentity) {
    return functionFromConstantText(identity, entryName, data, length, textures, constants, sourceIdentity);
}

std::shared_ptr<ShaderFunction> GlShaderLibrary::functionFromSource(
    const std::array<uint8_t, 16>& identity, const SourceIdentity& sourceIdentity, const char* entryName,
    const std::string& source, std::vector<SampledImageBinding>& /*textures*/, const ShaderConstantMap& /*constants*/) {
    if (entryName == nullptr || source.empty()) {
        return nullptr;
    }
    const std::string name(entryName);
    const auto endsWith = [&name](std::string_view suffix) {
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), std::string::npos, suffix) == 0;
    };
    // The entry name decides first: the fragment suffix wins even if the text mentions
    // gl_Position, and the vertex suffix needs no such mention. With neither suffix, a source that
    // names gl_Position is taken as a vertex stage and any other as a fragment stage.
    const bool vertex = !endsWith(kFragmentStageSuffix) &&
                        (endsWith(kVertexStageSuffix) || source.find("gl_Position") != std::string::npos);
    const std::shared_ptr<ql3dContext> owner = device();
    if (!owner) {
        return nullptr;
    }
    auto function = makeGpuObject<GlShaderFunction>(*owner, "createShaderFunction", name, vertex, source, identity,
                                                    sourceIdentity);
    // Returned at once; the task holds the stage until its GL shader is compiled. A program that links the
    // stage before the task has run compiles it then (a stage compiles once).
    if (function) {
        static_cast<GlContext&>(*owner).postToGlThread([function] { function->compiledShader(); });
    }
    return function;
}

GlShaderFunction::GlShaderFunction(std::string name, bool vertex, std::string source)
    : ShaderFunction(std::move(name)), vertex_(vertex), source_(std::move(source)), library_(builtInIdentity()),
      sourceIdentity_(sourceIdentityOf(source_)) {}

const std::array<uint8_t, 16>& GlShaderFunction::builtInIdentity() {
    // Stages made straight from source text, without a library, carry this identity. It is part of
    // the keys in the saved program cache, so a different value would leave the stored programs of
    // such stages unfound.
    static const std::array<uint8_t, 16> identity = {'q', 'l', '.', 'b', 'u', 'i', 'l', 't', '-',
                                                     'i', 'n', '.', 'g', 'l', 's', 'l'};
    return identity;
}

// Tells whether a cached program could still be needed: its library is the built-in one or is
// contained in a shader library that is alive. It walks all live libraries, so the cost grows with
// their number. Saving the cache uses it to choose what to keep.
bool GlContext::recognizesLibrary(const std::array<uint8_t, 16>& identity) {
    if (identity == GlShaderFunction::builtInIdentity()) return true;
    for (const std::shared_ptr<GpuResource>& object :
         resourceRegistry().live(GpuResourceKind::kShaderLibrary)) {
        if (static_cast<ShaderLibrary&>(*object).containsLibrary(identity)) return true;
    }
    return false;
}

// The save runs on a worker thread, perhaps after the device is gone. It therefore gets a shared
// reference to the cache but a weak one to the device, so that a waiting save does not keep the
// device alive.
bool GlContext::scheduleProgramCacheSave() {
    std::weak_ptr<ql3dContext> weak = weak_from_this();
    // A device gone before the save runs recognises nothing it still had: only built-in programs are kept.
    auto recognizes = [weak](const ProgramBinaryCache::Identity& identity) {
        if (auto device = weak.lock()) return static_cast<GlContext&>(*device).recognizesLibrary(identity);
        return identity == GlShaderFunction::builtInIdentity();
    };
    return ProgramBinaryCache::scheduleSave(programCache_, programCachePath_, recognizes, WorkerPool::getInstance());
}

// Unlike functionFromSource, this posts no compile task: the stage is compiled when the first
// program that uses it is linked, and a source error shows up then.
std::shared_ptr<ShaderFunction> GlContext::createShaderFunction(const std::string& name, bool vertex,
                                                                const std::string& source) {
    return makeGpuObject<GlShaderFunction>(*this, "createShaderFunction", name, vertex, source);
}

std::shared_ptr<GpuFence> GlContext::createFence() { return makeGpuObject<GlFence>(*this, "createFence"); }

// Codes 1 and 2 hold at every level, and most others need level 2 or 3. Code 5 follows what
// startUp found, so it can be false even at level 2 when the driver has too few uniform buffer
// bindings. Unknown codes are unsupported.
bool GlContext::supportsFeature(uint32_t code) const {
    switch (code) {
    case 1: case 2: return true;
    case 3: case 4: case 7: case 10: case 11: case 12: case 13: return apiLevel() == 2 || apiLevel() == 3;
    case 5: return capabilities_->hasUniformBuffers && capabilities_->maxUniformBufferBindings != 0;
    case 8: return capabilities_->level3Features;
    default: return false;
    }
}

// Unknown codes and unknown levels give 0. Negative vector counts are raised to 0 before the cast,
// which would otherwise turn them into huge numbers. For code 0 at level 3 the version decides:
// 3.0 gives 110 and 3.2, as 302, gives 150.
uint32_t GlContext::deviceLimit(uint32_t code) const {
    if (code == 1) return static_cast<uint32_t>(maxTextureSize_);
    if (code == kLimitVertexUniformVectors) {
        return static_cast<uint32_t>(std::max(capabilities_->maxVertexUniformVectors, 0));
    }
    if (code != 0) return 0;
    const int version = capabilities_->majorVersion * 100 + capabilities_->minorVersion;
    switch (apiLevel()) {
    case 1: return 100;
    case 2: return 300;
    case 3: return version <= 300 ? 110 : 150;
    default: return 0;
    }
}

std::string GlContext::deviceName() const {
    std::lock_guard<std::mutex> lock(nameMutex_);
    return rendererName_;
}

std::shared_ptr<CaptureScope> GlContext::createCaptureScope() { return std::make_shared<NullCaptureScope>(); }

// Adds the queue unless it is already there, since a second entry would run it twice in a round.
// No lock guards the list; shutdown runs it on the GL thread, and other uses have to stay on that
// thread too.
void GlContext::activateQueue(const std::shared_ptr<GlCommandQueue>& queue) {
    for (const auto& q : activeQueues_) {
        if (q == queue) return;
    }
    activeQueues_.push_back(queue);
}

// Runs each queue once and removes those that report no more work. Positions are used instead of
// iterators because a running queue gets the context and may activate another, which can move the
// vector's storage. The local reference keeps the queue alive meanwhile. After an erase the index
// stays: with A, B, C and B removed, position 1 is now C.
void GlContext::runActiveQueues() {
    for (size_t i = 0; i < activeQueues_.size();) {
        auto queue = activeQueues_[i];
        if (queue->run(*this)) {
            ++i;
        } else {
            activeQueues_.erase(activeQueues_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Uses the platform context given, or makes an EGL one from the configuration. Each failure is
// reported and gives null. Ownership of the platform context passes to this function in any case,
// so it is destroyed when the device cannot be made.
std::shared_ptr<ql3dContext> createGlContext(const SurfaceConfig& config, std::unique_ptr<GlPlatformContext> existing) {
    std::unique_ptr<GlPlatformContext> platform = std::move(existing);
    if (!platform) {
        auto egl = std::make_unique<EglPlatformContext>(config);
        if (!egl->hasContext()) {
            reportError("GL: no OpenGL ES platform context (no driver?)", false);
            return nullptr;
        }
        platform = std::move(egl);
    }
    const int level = platform->apiLevel();
    if (level != 1 && level != 2) {
        reportError("GL: the platform context has an unknown API", false);
        return nullptr;
    }
    auto device = std::make_shared<GlContext>(std::move(platform), static_cast<DeviceKind>(level));
    // The constructor has already waited for startUp, so the answer is final here. Dropping the
    // device on failure runs its destructor, which ends the GL thread.
    if (!device->started()) {
        reportError("GL: the device could not start", false);
        return nullptr;
    }
    return device;
}

// False means that the arguments cannot be passed to GL, because the length exceeds a signed
// 32-bit size or data is null. True does not mean the driver took the binary: GlProgram::link
// reads the GL error and the link status for that.
bool uploadProgramBinary(uint32_t program, uint32_t format, const void* data, size_t length) {
    if (length > 0x7FFFFFFFu || (data == nullptr && length > 0)) return false;
    glProgramBinary(static_cast<GLuint>(program), static_cast<GLenum>(format), data, static_cast<GLsizei>(length));
    return true;
}

} // namespace ql
