#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Task.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuObjectPool.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/gl/GlPlatformContext.h"
#include "render/device/gl/ProgramBinaryCache.h"
#include "render/device/ql3dContext.h"

// The OpenGL ES render device. No GL call is made on a recording thread: the device owns the GL thread, on
// which the platform context is current for the device's whole life. Encoders record fixed-size packets
// into command buffers; a commit posts the replay to the GL thread; objects made on other threads run their
// GL work (creation, upload, deletion) there too. A "view" is a framebuffer object: presenting it reads the
// pixels back when the caller asked for them.

namespace ql {

// Hands a stored program binary to the driver (glProgramBinary with the four values). False, with nothing
// sent, for a length the call cannot carry or bytes missing; the driver's own refusal shows in glGetError
// and the program's link status. The program's context must be current.
bool uploadProgramBinary(uint32_t program, uint32_t format, const void* data, size_t length);

// Every GL call the replay makes goes through this count (the state cache's work shows in it).
std::atomic<uint64_t>& glCallCount();

// What the driver offers, probed once at start-up.
struct GlCapabilities {
    bool labelsSupported = false;
    int apiLevel = 3;
    int majorVersion = 0;
    int minorVersion = 0;
    bool level3Features = false;
    bool useVertexArrayObject = false;
    bool hasUniformBuffers = false;
    bool hasMapBufferRange = false;
    bool hasProgramBinary = false;
    bool hasOesVertexArrayObject = false; // the extension's entry points were found (OpenGL ES 2)
    // OpenGL ES 2 extensions the level-1 paths use when offered.
    bool hasTextureMaxLevel = false;   // GL_APPLE_texture_max_level
    bool hasDepthTexture = false;      // GL_OES_depth_texture
    bool hasPackedDepthStencil = false; // GL_OES_packed_depth_stencil
    bool hasDiscardFramebuffer = false; // GL_EXT_discard_framebuffer
    int maxUniformBufferBindings = 0;
    // Offsets of uniform buffers bound for a draw are multiples of this (GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT,
    // at least 1); 16 without uniform buffers.
    uint32_t uniformBufferAlignment = 16;
    // The vec4 uniforms a vertex stage may declare (GL_MAX_VERTEX_UNIFORM_VECTORS; 0 before it is asked).
    int maxVertexUniformVectors = 0;
    // Code 6's process-wide switch (off unless the client turns it on).
    static inline std::atomic<bool> globalFeature6{false};
    // Codes 0, 2, 3 and 5 always hold; code 1: a vertex array object is used; code 8: program binaries;
    // code 6: the process-wide switch; any other code does not.
    bool has(int code) const {
        if (code == 0 || code == 2 || code == 3 || code == 5) return true;
        if (code == 6) return globalFeature6.load();
        return code == 1 ? useVertexArrayObject : code == 8 ? hasProgramBinary : false;
    }
};

// What one extension name the driver lists brings: texture format codes added to `formats` (the ETC2
// family, sRGB, ASTC) or the debug-label flag of the capabilities the device's resources share. False for
// a name that brings neither (nothing changes then).
bool addExtensionFormats(const std::string& name, std::set<uint32_t>& formats, GlCapabilities& caps);

// GL internal format, format and type of a pixel format at an API level; false for formats GL cannot make.
struct GlFormat {
    uint32_t internalFormat = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    uint32_t bytesPerPixel = 0; // 0 for block-compressed formats
    bool swapRedBlue = false;
    uint32_t blockBytes = 0; // bytes of one block of a compressed format, else 0
    uint32_t blockWidth = 4; // texels of a block across and down (ASTC blocks are up to 12 x 12)
    uint32_t blockHeight = 4;
};
// Bytes of a compressed width x height level: blocks round up (a 6-pixel side is two 4 x 4 blocks).
uint64_t glCompressedLevelBytes(const GlFormat& format, uint32_t width, uint32_t height);
bool glFormatFor(uint32_t pixelFormat, int apiLevel, GlFormat* out);
// The OpenGL ES 2 formats (unsized: the internal format is the format); false for formats it cannot make.
bool glLevelOneFormat(uint32_t pixelFormat, GlFormat* out);
// GL thread, OpenGL ES 2: reads an RGBA rectangle of the bound framebuffer into rows `bytesPerRow` apart
// (bottom row first when bottomUp, else in GL's order), swapping red and blue when asked.
bool glReadRgbaLevelOne(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* out, uint32_t bytesPerRow,
                        bool swapRedBlue, bool bottomUp);
// Copies `height` rows of `row` bytes from `pitch` apart into tightly packed rows, swapping the red and blue
// bytes of each 4-byte pixel when asked.
std::vector<uint8_t> glPackRows(const uint8_t* data, uint64_t row, uint64_t pitch, uint32_t height, bool swapRedBlue);
// Swaps the red and blue bytes of `width` 4-byte pixels in each of `height` rows `bytesPerRow` apart.
void glSwapRedBlueRows(uint8_t* rows, uint32_t width, uint32_t height, uint64_t bytesPerRow);
// The block-size index (0..13) of an ASTC pixel format, or -1 for other formats.
int glAstcIndex(uint32_t pixelFormat);

class GlContext;

class GlBuffer final : public GpuBuffer {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    GlBuffer(std::weak_ptr<GlContext> device, uint64_t length, uint32_t storage, uint32_t usage);
    ~GlBuffer() override;
    uint8_t* map(uint64_t offset, uint64_t length, uint32_t access) override;
    void unmap() override;
    // Usage bit of uniform data.
    static constexpr uint32_t kUniformUsageBit = 0x4;
    // Where data is placed in the buffer (sub-allocations of upload pools bind at such offsets): the
    // driver's uniform-buffer offset alignment (at least 1) for a uniform buffer on a device with uniform
    // buffers, else 16.
    uint32_t alignment() const override { return alignment_; }
    void releaseNative() override;
    // Counts the GL storage (buffer bytes) and the CPU copy (CPU-side bytes) into the device's totals.
    void onCreated() override;
    // GL thread: binds the buffer to `target` and brings the GL storage up to the CPU copy. The first bind
    // allocates the storage with the contents (a static-draw hint for private storage, stream-draw else);
    // later binds send only the byte range written since the last one: a whole-buffer write orphans the old
    // storage first (OpenGL ES 3) so the driver does not wait for draws still reading it, a partial write goes
    // through an invalidating range map (OpenGL ES 3) or glBufferSubData (OpenGL ES 2).
    // Target 0 means the default target of the buffer's usage: GL_ARRAY_BUFFER for vertex data (1),
    // GL_ELEMENT_ARRAY_BUFFER for index data (2); other usages have none, and such a bind is reported and
    // leaves GL alone (the name is still returned).
    uint32_t bindTarget(uint32_t target);
    // The default target of the usage, 0 for none.
    uint32_t defaultBindTarget() const;
    uint32_t name() const { return name_; }
    // Changes the length: the CPU copy is replaced by `length` zero bytes (the old contents are not kept) and
    // the counted memory follows. The GL storage is left as it is until the next bind, which sends the whole
    // new contents (a whole upload, so the storage takes the new length). Refused (reported) while a mapping
    // is open.
    bool resize(uint64_t length);
    // The length becomes the data's and the CPU copy the data; the next bind sends it all (a whole upload,
    // which reallocates the GL storage at that length). Refused (reported) while a mapping is open.
    bool replaceContents(const MappedBuffer& data) override;
    // Copies `length` bytes at `offset` of the CPU copy; false when they are not all inside the buffer.
    bool readBytes(uint64_t offset, uint64_t length, uint8_t* out);

private:
    // resize and replaceContents: `length` bytes, copied from `bytes` (zeros without them).
    bool replaceCopy(uint64_t length, const uint8_t* bytes);

    std::weak_ptr<GlContext> device_;
    std::vector<uint8_t> shadow_;
    std::mutex mutex_;
    uint32_t name_ = 0;
    bool allocated_ = false; // the GL storage exists (made at the first bind)
    // Bytes written through mappings since the last bind: [dirtyBegin_, dirtyEnd_), empty when equal.
    uint64_t dirtyBegin_ = 0;
    uint64_t dirtyEnd_ = 0;
    uint64_t mappedOffset_ = 0;
    uint64_t mappedLength_ = 0;
    uint32_t access_ = 0; // of the open mapping: 0 read-write, 1 read, 2 write
    uint32_t alignment_ = 16;
    std::atomic<uint64_t> countedCopyBytes_{0}; // the CPU copy's bytes in the CPU-side total, until release
};

class GlTexture final : public GpuTexture {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    GlTexture(std::weak_ptr<GlContext> device, const TextureDesc& desc);
    ~GlTexture() override;
    void releaseNative() override;
    void onCreated() override { countMemory(); }
    uint32_t name() const { return name_; }
    uint32_t target() const { return target_; }
    const GlFormat& format() const { return format_; }
    // A BGRA level that can be drawn into (render-target usage, or any on OpenGL ES 2) is stored as true RGBA:
    // the fragment output lands in the channels it names, and uploads and read-backs swap the bytes on the
    // CPU. A BGRA level that is only sampled keeps its bytes as uploaded and swizzles red and blue when
    // sampled, so its uploads and read-backs copy the bytes unchanged.
    bool swapsRedBlueOnCpu() const { return swapsOnCpu_; }
    // GL thread: creates the storage (all levels) and uploads level 0 when data is given (of every layer,
    // depth slice or cube face, the layers `pitch * height` bytes apart, or one compressed level size
    // apart); the further levels of a filterable uncompressed format are generated from it. A compressed 2D texture takes its further levels from the `length` bytes of data
    // too, each level right after the one before, as far as whole levels are there (the rest stays to be
    // filled by region uploads).
    bool create(const uint8_t* data, uint32_t bytesPerRow, uint64_t length = 0);
    // Any thread: uploadRegion of face 0 run on the GL thread, after the work already queued there.
    bool replaceRegion(uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height, const uint8_t* data,
                       uint64_t length, uint32_t bytesPerRow) override;
    // GL thread: replaces a rectangle of a level (of `slice` for cubes). Checks the rectangle against the
    // level, the pitch against the row and the data length against what the rectangle needs.
    bool uploadRegion(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                      const uint8_t* data, uint64_t length, uint32_t bytesPerRow);
    // GL thread: the compressed form of uploadRegion: whole blocks (a region may end at the level's edge),
    // `bytesPerRow` apart per row of blocks, into `slice` of an array or 3D texture.
    bool uploadCompressedRegion(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t width,
                                uint32_t height, const uint8_t* data, uint64_t length, uint32_t bytesPerRow);
    // Layers of an array texture, depth slices of a 3D texture at `level`, else 1; array and 3D textures
    // take `slice` of uploadRegion as the layer or depth slice.
    uint32_t layerCount(uint32_t level = 0) const;
    static constexpr uint32_t kMaxLayers = 2048;
    // True for the formats whose levels read back through a framebuffer (4-byte RGBA / BGRA).
    bool isReadable() const;
    // GL thread: copies a rectangle of a level out, rows `bytesPerRow` apart in the order they were uploaded.
    // Checks as uploadRegion does.
    bool readRegion(uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* out,
                    uint64_t length, uint32_t bytesPerRow);
    // Stores the settings and queues applySampler on the GL thread: a texture drawn without a sampler
    // object (always on OpenGL ES 2) samples with its own settings.
    void setSamplerDesc(const SamplerDesc& sampler) override;
    // GL thread: wrap S/T, min (with mip) and mag filters as the texture's own parameters; a compare
    // function (the depth-test codes 1..7; 0, the default record, is none) on depth textures at OpenGL ES 3. Without mip
    // levels the mip filter is left out; on OpenGL ES 2 a texture whose sides are not powers of two keeps
    // clamp-to-edge (anything else would leave it incomplete). The previous binding is put back.
    void applySampler(const SamplerDesc& sampler);

private:
    // The OpenGL ES 2 forms (GlLevelOne.cpp).
    bool createLevelOne(const GlCapabilities& caps, const uint8_t* data, uint32_t bytesPerRow);
    void uploadLevelOne(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                        const uint8_t* data, uint32_t bytesPerRow);

    std::weak_ptr<GlContext> device_;
    GlFormat format_;
    uint32_t name_ = 0;
    uint32_t target_ = 0;
    bool levelOne_ = false; // made on an OpenGL ES 2 device
    bool swapsOnCpu_ = false; // see swapsRedBlueOnCpu
    uint32_t appliedCompare_ = 0; // the compare function the texture holds (0: none)
};

class GlFramebuffer final : public ql3dFramebuffer {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    GlFramebuffer(std::weak_ptr<GlContext> device, const FramebufferDesc& desc);
    ~GlFramebuffer() override;
    void releaseNative() override;
    // GL thread.
    bool build();
    uint32_t name() const { return name_; }
    // A pooled view framebuffer taking a new shape: its GL objects go, the description is replaced (build
    // makes the new objects).
    void reassign(const FramebufferDesc& desc);
    // Colour rows of the rectangle (top-left origin), 4 bytes per pixel RGBA, top row first, written at
    // `bytesPerRow` into out. Checks the rectangle and the pitch against the framebuffer and the output.
    // Runs on the GL thread (waits for work committed before it).
    bool readPixels(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* out, uint64_t outLength,
                    uint32_t bytesPerRow);
    // Asks the next present of this framebuffer to keep its pixels (readable through lastFrame).
    void requestReadBack() { readBackRequested_.store(true); }
    // The pixels of the last present that read back (width x height x 4, top row first); empty before.
    std::vector<uint8_t> lastFrame() const;
    // GL thread: called by the replay when a command buffer presenting this framebuffer completes.
    void onPresented();
    // GL thread: a multisampled framebuffer draws into renderbuffers; this copies them into its textures
    // (colour 0 and depth when asked). Nothing for a single-sampled one.
    void resolve(bool color, bool depth);
    bool isMultisampled() const { return resolveName_ != 0; }
    // Flag 0x1 of a render target: the depth attachment is a texture to be sampled. Multisampled, such a
    // framebuffer is reported and draws without depth (a texture cannot take multisampled depth).
    static constexpr uint32_t kDepthIsTexture = 0x1;
    // Queued on the GL thread in order with the device's other GL work (each task keeps the framebuffer).
    // Detaching also turns the depth texture's compare mode off so that it samples as plain depth values;
    // attaching turns it back to compare-with-reference (OpenGL ES 3). Nothing without a depth texture.
    void detachDepthTexture() override;
    void attachDepthTexture() override;
    // GL thread: the change itself (also restores the framebuffer and 2D texture bindings it found).
    void setDepthTextureAttached(bool attached);

private:
    bool buildObjects();
    bool attachTextures(uint32_t framebuffer);
    bool attachTexturesLevelOne(uint32_t framebuffer);
    bool attachMultisampleStorage(uint32_t samples);
    // The layer of the depth/stencil texture (the depth texture's slice, else the stencil texture's).
    uint32_t depthStencilSlice() const;

    std::weak_ptr<GlContext> device_;
    uint32_t name_ = 0;
    uint32_t resolveName_ = 0;                // the textures, when drawing is multisampled
    std::array<uint32_t, 2> renderbuffers_{}; // multisample colour and depth-stencil storage
    bool multisampleDepth_ = false;           // the multisample framebuffer has depth (and so resolves it)
    std::atomic<bool> readBackRequested_{false};
    mutable std::mutex frameMutex_;
    std::vector<uint8_t> lastFrame_;
};

// Whether a pass keeps what it drew into an attachment: store 1; don't care (0) and deferred (2) need not.
bool glPassStores(const RenderPassAttachment& attachment);
// The attachments whose contents the end of the pass gives up (invalidated): those the pass does not store
// and, after a multisampled framebuffer's resolve, every multisample attachment. Writes up to 3 GL
// attachment points into out; returns how many.
uint32_t glPassDiscards(const RenderPassDesc& pass, const GlFramebuffer& framebuffer, uint32_t out[3]);

// One stage: GLSL ES source text, compiled when a pipeline links it.
// A stage carries the identity of the library it came from (the device's built-in identity for stages made
// from the engine's own texts) and the identity of its source text: together they key the program binary
// cache.
class GlShaderFunction final : public ShaderFunction {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    GlShaderFunction(std::string name, bool vertex, std::string source);
    GlShaderFunction(std::string name, bool vertex, std::string source, const std::array<uint8_t, 16>& library,
                     const SourceIdentity& sourceIdentity)
        : ShaderFunction(std::move(name)), vertex_(vertex), source_(std::move(source)), library_(library),
          sourceIdentity_(sourceIdentity) {}
    ~GlShaderFunction() override;
    // Deletes the GL shader on the GL thread.
    void releaseNative() override;
    bool isVertex() const override { return vertex_; }
    bool isFragment() const override { return !vertex_; }
    // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    uint32_t shaderType() const { return vertex_ ? 0x8B31u : 0x8B30u; }
    // GL thread: the stage's GL shader, compiled when a program first needs it and kept for every program
    // of the stage; 0 when it did not compile (reported once).
    uint32_t compiledShader();
    const std::string& source() const { return source_; }
    std::string code() const override { return source_; }
    const std::array<uint8_t, 16>& libraryIdentity() const { return library_; }
    const SourceIdentity& sourceIdentity() const { return sourceIdentity_; }
    // The library identity of stages made from the engine's own source texts: always recognised, as those
    // texts are part of the program.
    static const std::array<uint8_t, 16>& builtInIdentity();

private:
    bool vertex_;
    std::string source_;
    std::array<uint8_t, 16> library_{};
    SourceIdentity sourceIdentity_;
    bool compiled_ = false;                // GL thread
    std::atomic<uint32_t> glShader_{0};    // set on the GL thread, taken by the release
};

// A linked program of one vertex / fragment stage pair, shared by every pipeline of that pair (and of the
// same attribute locations, which are fixed at link time). Uniform blocks named "VertexUniformsN" bind to
// point N, "FragmentUniformsN" to point 4 + N; sampler uniforms "textureN" to unit N. The GL program is
// deleted on the GL thread when the last pipeline holding it goes.
class GlProgram {
public:
    GlProgram(std::weak_ptr<GlContext> device, std::shared_ptr<GlShaderFunction> vertex,
              std::shared_ptr<GlShaderFunction> fragment)
        : device_(std::move(device)), vertex_(std::move(vertex)), fragment_(std::move(fragment)) {}
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    uint32_t glProgram() const { return program_; }
    bool fromBinary() const { return fromBinary_; }
    // The program binary cache's key of the stage pair.
    ProgramBinaryCache::Key binaryKey() const;
    // GL thread: builds the program (binary cache first) with the attribute locations of the layouts.
    // False, with the log reported, on failure.
    bool link(GlContext& device, const std::vector<VertexLayout>& layouts);

    // Without uniform buffers (OpenGL ES 2) a stage's uniform blocks are plain vec4 / ivec4 arrays: one
    // named "VertexUniformsN" / "FragmentUniformsN", or after a block of the stage's reflection, takes its
    // values from the uniform buffer bound at that stage's slot N (0..3; a reflected binding of 16 + N is
    // slot N). At most 1,024 bytes per array. What the program holds is kept here, with the program, as
    // every pipeline sharing it sends into the same GL uniforms.
    struct UniformArray {
        int32_t location = -1;
        uint32_t slot = 0; // 0..3 vertex, 4..7 fragment
        bool integer = false;
        uint32_t bytes = 0;
        std::vector<uint8_t> sent; // what the program holds (empty until first sent)
        bool reported = false;
    };
    static constexpr uint32_t kMaxUniformArrayBytes = 1024;
    const std::vector<UniformArray>& uniformArrays() const { return uniformArrays_; }
    // GL thread, program current: sends each array whose buffer bytes differ from what the program holds.
    // A missing or short buffer keeps the array's previous values (one debug line per array).
    void sendUniformArrays(const std::array<GlBuffer*, 8>& buffers, const std::array<uint64_t, 8>& offsets);

private:
    void collectUniformArrays();

    std::weak_ptr<GlContext> device_;
    std::shared_ptr<GlShaderFunction> vertex_;
    std::shared_ptr<GlShaderFunction> fragment_;
    uint32_t program_ = 0;
    bool fromBinary_ = false;
    std::vector<UniformArray> uniformArrays_;
};

// The fixed-function state of a description and the shared program of its stage pair.
class GlRenderPipeline final : public RenderPipelineState {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    GlRenderPipeline(const RenderPipelineDesc& desc, std::shared_ptr<GlProgram> program)
        : RenderPipelineState(desc), program_(std::move(program)), programName_(program_ ? program_->glProgram() : 0) {}
    ~GlRenderPipeline() override;
    void releaseNative() override;
    // Takes nothing: the linked program stays, and with it the description it was made from (draws on the
    // GL thread read both while the caller's thread would change them).
    void assignFrom(const RenderPipelineState& /*other*/) override {}
    uint32_t program() const { return programName_; }
    bool fromBinary() const { return program_ && program_->fromBinary(); }
    const std::shared_ptr<GlProgram>& sharedProgram() const { return program_; }

    using UniformArray = GlProgram::UniformArray;
    static constexpr uint32_t kMaxUniformArrayBytes = GlProgram::kMaxUniformArrayBytes;
    const std::vector<UniformArray>& uniformArrays() const;
    // GL thread, program current: the shared program's uniform arrays (GlProgram::sendUniformArrays).
    void sendUniformArrays(const std::array<GlBuffer*, 8>& buffers, const std::array<uint64_t, 8>& offsets) {
        if (program_) program_->sendUniformArrays(buffers, offsets);
    }

private:
    std::shared_ptr<GlProgram> program_;
    uint32_t programName_ = 0; // the program's GL name, read by every draw
};

class GlDepthStencilState final : public DepthStencilState {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    using DepthStencilState::DepthStencilState;
};

class GlSamplerState final : public SamplerState {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    GlSamplerState(std::weak_ptr<GlContext> device, const SamplerDesc& desc)
        : SamplerState(desc), device_(std::move(device)) {}
    ~GlSamplerState() override;
    void releaseNative() override;
    bool create();
    uint32_t name() const { return name_; }

private:
    std::weak_ptr<GlContext> device_;
    uint32_t name_ = 0;
};

// A flag: cleared by the command buffer that will update it, set when that command buffer has replayed.
class GlFence final : public GpuFence {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    std::atomic<bool> signalled{true};
};

// Stages of this device are GLSL ES text: SPIR-V variants are cross-compiled by the shared library body,
// then each text becomes a GlShaderFunction (a vertex stage when its entry name ends in "_vert" or the
// text writes gl_Position). Linking happens with the pipeline, on the GL thread.
class GlShaderLibrary final : public ShaderLibrary {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    using ShaderLibrary::ShaderLibrary;
    // Without uniform buffers, every uniform block of a variant becomes one vec4 array named after the
    // block, which the draw fills from the buffer bound at the block's slot.
    void prepareModule(const std::shared_ptr<SpirvVariantLibrary>& module) override;
    // Prebuilt stages carry GLSL text: the constants are written into it, then it is made as a source.
    std::shared_ptr<ShaderFunction> functionFromLibraryData(const std::array<uint8_t, 16>& identity,
                                                            const char* entryName, const uint8_t* data, uint64_t length,
                                                            std::vector<SampledImageBinding>& textures,
                                                            const std::vector<UniformBlockInfo>& blocks,
                                                            const ShaderConstantMap& constants,
                                                            SourceIdentity& sourceIdentity) override;
    // The stage is a fragment stage when its name ends "_frag", a vertex stage when it ends "_vert"; other
    // names (SPIR-V entry points are all "main") go by whether the text writes gl_Position. The GL shader
    // is compiled on the GL thread by a task queued here.
    std::shared_ptr<ShaderFunction> functionFromSource(const std::array<uint8_t, 16>& identity,
                                                       const SourceIdentity& sourceIdentity, const char* entryName,
                                                       const std::string& source,
                                                       std::vector<SampledImageBinding>& textures,
                                                       const ShaderConstantMap& constants) override;
};

// ---- Command stream

struct GlPacket {
    uint32_t id = 0;
    uint32_t u[4] = {};
    float f[6] = {};
    void* object = nullptr;
    uint64_t offset = 0;
};

enum GlPacketId : uint32_t {
    kGlBeginPass = 1,
    kGlEndPass,
    kGlViewport,
    kGlScissor,
    kGlPipeline,
    kGlDepthStencil,
    kGlVertexBuffer,
    kGlVertexUniforms,
    kGlFragmentUniforms,
    kGlTexture,
    kGlStencilReference,
    kGlDraw,
    kGlDrawIndexed,
    kGlSampler,
    kGlCopyBufferToTexture,
    kGlGenerateMipmaps,
    kGlDepthBias,
    kGlBlendColor,
    kGlCopyBufferToBuffer,
    kGlCopyTextureToBuffer,
    kGlPacketCount
};

// Blocks of packets, recycled through a pool shared by a device's queues.
class GlStreamPool {
public:
    static constexpr size_t kBlockPackets = 64;
    using Block = std::vector<GlPacket>;
    std::unique_ptr<Block> take();
    void give(std::unique_ptr<Block> block);

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Block>> free_;
};

class GlCommandBuffer;

class GlCommandQueue final : public CommandQueue, public std::enable_shared_from_this<GlCommandQueue> {
public:
    GlCommandQueue(std::weak_ptr<GlContext> device, std::shared_ptr<GlStreamPool> pool)
        : device_(std::move(device)), pool_(std::move(pool)) {}
    std::shared_ptr<CommandBuffer> commandBuffer() override;
    std::shared_ptr<ql3dContext> device() const override;

    void enqueue(const std::shared_ptr<GlCommandBuffer>& buffer);
    // Takes a command buffer that will never replay out of the order (nothing waits behind it).
    void dropUnreplayed(uint64_t serial);
    // GL thread: replays ready command buffers in enqueue order; false once empty (true: blocked).
    bool run(GlContext& device);

private:
    std::weak_ptr<GlContext> device_;
    std::shared_ptr<GlStreamPool> pool_;
    std::mutex mutex_;
    std::deque<std::shared_ptr<GlCommandBuffer>> order_;
    std::set<uint64_t> serials_;
    std::atomic<uint64_t> serialCounter_{0};
};

class GlCommandBuffer final : public CommandBuffer {
public:
    GlCommandBuffer(const std::shared_ptr<GlContext>& device, std::shared_ptr<GlCommandQueue> queue,
                    std::shared_ptr<GlStreamPool> pool, uint64_t serial);
    ~GlCommandBuffer() override;

    std::shared_ptr<BlitEncoder> blitEncoder() override;
    std::shared_ptr<ql3dRenderEncoder> renderEncoder(const std::shared_ptr<PassDescription>& pass,
                                                     const std::shared_ptr<ql3dFramebuffer>& framebuffer) override;
    void enqueue() override;
    void commit() override;
    void presentFramebuffer(const std::shared_ptr<ql3dFramebuffer>& framebuffer) override;
    void waitUntilCompleted() override;

    // Recording.
    GlPacket& append(uint32_t id);
    void addFenceToWait(const std::shared_ptr<GlFence>& fence) { fencesToWait_.push_back(fence); }
    void addFenceToSignal(const std::shared_ptr<GlFence>& fence) { fencesToSignal_.push_back(fence); }
    size_t packetCount() const { return packetCount_; }
    size_t blockCount() const { return blocks_.size(); }
    void setEncoderOpen(bool open) { encoderOpen_ = open; }
    // Bytes a packet refers to, kept until the command buffer has replayed.
    const std::vector<uint8_t>* keepBytes(std::vector<uint8_t> bytes) {
        keptBytes_.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
        return keptBytes_.back().get();
    }

    // GL thread.
    bool isReady() const;
    void markCommitSeen() { commitSeen_ = true; }
    void replay(GlContext& device);
    uint64_t serial() const { return serial_; }
    bool isCommitted() const { return committed_; }

private:
    std::shared_ptr<GlCommandQueue> queue_;
    std::shared_ptr<GlStreamPool> pool_;
    std::vector<std::unique_ptr<GlStreamPool::Block>> blocks_;
    size_t usedInLast_ = 0;
    size_t packetCount_ = 0;
    uint64_t serial_;
    bool committed_ = false;
    bool commitSeen_ = false;
    bool encoderOpen_ = false;
    std::vector<std::shared_ptr<GlFence>> fencesToWait_;
    std::vector<std::shared_ptr<GlFence>> fencesToSignal_;
    std::shared_ptr<ql3dFramebuffer> presented_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> keptBytes_;
    CommandWaiter completion_;
};

class GlRenderEncoder final : public ql3dRenderEncoder {
public:
    GlRenderEncoder(std::shared_ptr<GlCommandBuffer> commandBuffer, std::shared_ptr<PassDescription> pass,
                    std::shared_ptr<ql3dFramebuffer> framebuffer, bool instancing);
    void endEncoding() override;
    void waitForFence(const std::shared_ptr<GpuFence>& fence) override;
    void updateFence(const std::shared_ptr<GpuFence>& fence) override;
    bool setViewport(float originX, float originY, float width, float height, float znear, float zfar) override;
    void setScissorRect(float x, float y, float width, float height) override;
    void setPipelineState(const std::shared_ptr<RenderPipelineState>& state) override;
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) override;
    void setVertexBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) override;
    void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) override;
    void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) override;
    void setVertexTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) override;
    void setFragmentTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) override;
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>& state, uint32_t index) override;
    void setStencilReference(uint32_t front, uint32_t back) override;
    void setDepthBias(float depthBias, float slopeScale, float clamp) override;
    void draw(uint32_t primitiveType, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount) override;
    void drawIndexed(uint32_t primitiveType, uint32_t indexCount, uint32_t indexType,
                     const std::shared_ptr<GpuBuffer>& indexBuffer, uint64_t indexBufferOffset,
                     uint32_t instanceCount) override;
    void setBlendColor(float red, float green, float blue, float alpha) override;
    // Whether the last pipeline / depth-stencil state set was one (false before any is set).
    bool hasPipeline() const { return hasPipeline_; }
    bool hasDepthStencilState() const { return hasDepthStencilState_; }

private:
    GlCommandBuffer& buffer() { return static_cast<GlCommandBuffer&>(*commandBuffer_); }
    void track(const std::shared_ptr<GpuResource>& object) {
        if (object) buffer().trackResource(object);
    }
    bool instancing_;
    bool hasDepthStencilState_ = false;
    bool hasPipeline_ = false;
};

class GlBlitEncoder final : public BlitEncoder {
public:
    explicit GlBlitEncoder(std::shared_ptr<GlCommandBuffer> commandBuffer) : BlitEncoder(std::move(commandBuffer)) {}
    void endEncoding() override;
    void copyBufferToBuffer(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset,
                            const std::shared_ptr<GpuBuffer>& destination, uint64_t destinationOffset,
                            uint64_t length) override;
    void copyBufferToTexture(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset, uint32_t bytesPerRow,
                             const std::shared_ptr<GpuTexture>& destination, uint32_t level, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height, uint32_t slice = 0, uint32_t depth = 1,
                             uint32_t originZ = 0) override;
    // Replayed in stream order: the texture's rows are read and written into the buffer's CPU copy.
    void copyTextureToBuffer(const std::shared_ptr<GpuTexture>& source, uint32_t level, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height, const std::shared_ptr<GpuBuffer>& destination,
                             uint64_t destinationOffset, uint32_t bytesPerRow, uint32_t originZ = 0,
                             uint32_t depth = 1) override;
    void generateMipmaps(const std::shared_ptr<GpuTexture>& texture) override;
    void waitForFence(const std::shared_ptr<GpuFence>& fence) override;
    void updateFence(const std::shared_ptr<GpuFence>& fence) override;

private:
    GlCommandBuffer& buffer() { return static_cast<GlCommandBuffer&>(*commandBuffer_); }
};

class GlContext final : public ql3dContext {
public:
    GpuBackend backend() const override { return GpuBackend::kGl; }
    GlContext(std::unique_ptr<GlPlatformContext> platform, DeviceKind kind);
    ~GlContext() override;

    uint32_t preferredColorFormat() const override { return PixelFormat::kRgba8; }
    bool supportsPixelFormat(uint32_t format) const override;
    void beginFrame() override;
    void loadShaderLibraries() override;
    void waitUntilIdle() override;
    void shutdown() override;
    std::shared_ptr<SamplerState> createSampler(const SamplerDesc& desc) override;
    std::shared_ptr<GpuTexture> createTextureWithData(const TextureDesc& desc, const MappedBuffer& data,
                                                      uint32_t bytesPerRow) override;
    std::shared_ptr<ql3dFramebuffer> createRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                       uint32_t depthStencilFormat, uint32_t storage, uint32_t flags,
                                                       uint32_t sampleCount) override;
    std::shared_ptr<ql3dFramebuffer> createFramebuffer(const FramebufferDesc& desc) override;
    // A framebuffer over the description's textures with the render-target flags it is built by.
    std::shared_ptr<ql3dFramebuffer> makeFramebuffer(const FramebufferDesc& desc, uint32_t flags);
    // The view's framebuffer: taken from the device's pool of view framebuffers; one given back with the
    // same size and formats serves again as it is (GL objects and textures kept), another is rebuilt in place.
    std::shared_ptr<GlFramebuffer> viewFramebuffer(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                   uint32_t depthFormat);
    const GpuObjectPool<GlFramebuffer>& viewFramebufferPool() const { return viewFramebuffers_; }
    std::shared_ptr<GpuBuffer> createBuffer(uint64_t length, uint32_t storage, uint32_t usage) override;
    std::shared_ptr<GpuBuffer> createBufferWithData(const MappedBuffer& data, uint32_t storage, uint32_t usage) override;
    std::shared_ptr<GpuBuffer> wrapBuffer(const MappedBuffer& data, uint32_t storage, uint32_t usage) override {
        return createBufferWithData(data, storage, usage);
    }
    std::shared_ptr<CommandQueue> newCommandQueue() override;
    std::shared_ptr<CommandQueue> mainCommandQueue() override;
    std::shared_ptr<CommandQueue> uploadCommandQueue() override;
    std::shared_ptr<RenderPipelineState> createRenderPipeline(const RenderPipelineDesc& desc) override;
    std::shared_ptr<DepthStencilState> createDepthStencilState(const DepthStencilDesc& desc) override;
    std::shared_ptr<ShaderLibrary> createShaderLibrary() override;
    std::shared_ptr<GpuFence> createFence() override;
    bool supportsFeature(uint32_t code) const override;
    // Code 0: the shading language level; 1: the largest texture side; 2: the vertex stage's uniform vectors.
    uint32_t deviceLimit(uint32_t code) const override;
    std::string deviceName() const override;
    std::shared_ptr<CaptureScope> createCaptureScope() override;
    void* nativeDevice() const override { return platform_.get(); }
    TaskQueue* taskQueue() override { return thread_ ? &thread_->queue() : nullptr; }

    // A stage from GLSL ES source (the shader library hands these out).
    std::shared_ptr<ShaderFunction> createShaderFunction(const std::string& name, bool vertex,
                                                         const std::string& source);

    // Runs fn on the GL thread (at once when called there) and waits; false when it could not run (no
    // thread, or the time-out in milliseconds passed; negative waits without bound).
    bool runOnGlThread(const std::function<void()>& fn, int timeoutMilliseconds = -1);
    // Queues fn on the GL thread without waiting, also when called there (dropped once the device has no
    // thread: false).
    bool postToGlThread(std::function<void()> fn);
    bool isGlThread() const;
    // Ends and joins the GL thread; from the GL thread itself, hands the join to a helper thread.
    void endGlThread();

    bool started() const { return started_; }
    const GlCapabilities& capabilities() const { return *capabilities_; }
    int apiLevel() const { return capabilities_->apiLevel; }
    // The one vertex array object bound for the device's life (0: none).
    uint32_t vertexArrayObject() const { return vertexArrayObject_; }
    ProgramBinaryCache& programBinaryCache() { return *programCache_; }
    // The linked program of the stage pair (and attribute locations of the layouts): the live one when a
    // pipeline holds it, else a new one linked on the GL thread. Null when the pair does not link.
    std::shared_ptr<GlProgram> getCachedGlProgram(const std::shared_ptr<GlShaderFunction>& vertex,
                                                  const std::shared_ptr<GlShaderFunction>& fragment,
                                                  const std::vector<VertexLayout>& layouts);
    // Stage pairs with a live program (test and statistics use).
    size_t liveProgramCount();
    // True when a live shader library of this device, or the built-in stages, have the identity (the
    // program binary cache writes only the programs of such stages).
    bool recognizesLibrary(const std::array<uint8_t, 16>& identity);
    // Queues a save of the program binary cache when it changed and none is pending (beginFrame does).
    bool scheduleProgramCacheSave();
    // Where the program binary cache lives (empty: not kept on disk).
    void setProgramCachePath(std::string path) { programCachePath_ = std::move(path); }
    const std::string& programCachePath() const { return programCachePath_; }

    // GL thread: the queue replay (commit tasks and fence follow-ups).
    void activateQueue(const std::shared_ptr<GlCommandQueue>& queue);
    void runActiveQueues();
    // GL thread: command buffers replayed so far (the shutdown's drain stops when a round adds none).
    void countReplay() { ++replayedCount_; }
    // GL thread: the draw-state cache of the replay.
    struct DrawState;
    DrawState& drawState() { return *drawState_; }

    // PVRTC (codes 160 to 167, odd codes sRGB): no Mesa driver takes it, so a level is decoded to RGBA8
    // through the installed texture level decoder and uploaded as that.
    static constexpr uint32_t kFirstPvrtcFormat = 160;
    static constexpr uint32_t kLastPvrtcFormat = 167;
    static constexpr uint32_t kLongestDecodedSide = 8192;

private:
    bool startUp();
    void addExtension(const std::string& name);
    std::shared_ptr<GpuTexture> createDecodedTexture(const TextureDesc& desc, const MappedBuffer& data);

    std::unique_ptr<GlPlatformContext> platform_;
    std::unique_ptr<TaskThread> thread_;
    std::shared_ptr<GlStreamPool> streamPool_;
    std::mutex queueMutex_;
    std::shared_ptr<GlCommandQueue> mainQueue_;
    std::shared_ptr<GlCommandQueue> uploadQueue_;
    std::vector<std::shared_ptr<GlCommandQueue>> activeQueues_;
    uint64_t replayedCount_ = 0;
    std::set<uint32_t> supportedFormats_;
    std::shared_ptr<ProgramBinaryCache> programCache_;
    std::string programCachePath_;
    // Programs by stage pair and attribute locations; an entry lives while a pipeline holds its program.
    struct ProgramPairKey {
        const GlShaderFunction* vertex = nullptr;
        const GlShaderFunction* fragment = nullptr;
        std::vector<std::pair<std::string, uint32_t>> attributes; // name, location; sorted
        bool operator<(const ProgramPairKey& other) const {
            return std::tie(vertex, fragment, attributes) < std::tie(other.vertex, other.fragment, other.attributes);
        }
    };
    std::mutex programMutex_;
    std::map<ProgramPairKey, std::weak_ptr<GlProgram>> programsByShaderPair_;
    GpuObjectPool<GlFramebuffer> viewFramebuffers_{2};
    std::shared_ptr<GlCapabilities> capabilities_;
    std::unique_ptr<DrawState> drawState_;
    int maxTextureSize_ = 0;
    int maxSamples_ = 1;
    uint32_t vertexArrayObject_ = 0;
    // glBindVertexArrayOES / glDeleteVertexArraysOES on OpenGL ES 2 (the core calls elsewhere).
    void (*bindVertexArrayOes_)(uint32_t) = nullptr;
    void (*deleteVertexArraysOes_)(int, const uint32_t*) = nullptr;
    void deleteVertexArray();
    // Deletes vertex array objects: through the OES entry point on an OpenGL ES 2 context with the
    // extension, else through the core call (nothing for a count below 1, no names, or ES 2 without it).
    void deleteVertexArrays(int count, const uint32_t* names);
    bool hasOesVertexArrayExtension_ = false;
    mutable std::mutex nameMutex_;
    std::string rendererName_;
    bool started_ = false;
    bool glShutDown_ = false;
};


// The OpenGL ES device for the surface configuration; null (reported) when no platform context could be
// made or the driver could not be started.
std::shared_ptr<ql3dContext> createGlContext(const SurfaceConfig& config,
                                             std::unique_ptr<GlPlatformContext> existing = nullptr);

// The object as its GL class when the GL back end made it, else null (an object of another device kind).
// T is the GL class of the object's static kind (GlBuffer for a GpuBuffer, ...).
template <class T, class Base>
T* glObjectOf(Base* object) {
    return object != nullptr && object->backend() == GpuBackend::kGl ? static_cast<T*>(object) : nullptr;
}
template <class T, class Base>
std::shared_ptr<T> glObjectOf(const std::shared_ptr<Base>& object) {
    return object != nullptr && object->backend() == GpuBackend::kGl ? std::static_pointer_cast<T>(object) : nullptr;
}

} // namespace ql
