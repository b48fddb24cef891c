/*
 * Finds the SPIR-V module for one define mask inside a mapped variant library file, translates it
 * through SPIRV-Cross into GLSL or MSL text, and reflects its uniform blocks and textures. Work is
 * lazy: setDefineMask only marks the state stale, and compiler() and compile() first call parse,
 * which reads the header, the define names and the variant table and builds a SpirvCompiler.
 * SpirvCompilerOptions decides the output language and creates those compilers, after SPIRV-Tools
 * has validated the words. compile() then specializes constants, runs the hooks, renames the entry
 * point, emits text and refills the reflection lists, in that order.
 */
#include "render/device/SpirvVariantLibrary.h"

#include <spirv_cross/spirv_cross_c.h>
#include <spirv-tools/libspirv.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "core/Hash.h"
#include "core/Log.h"
#include "core/String.h"
#include "render/device/ql3dContext.h"

namespace ql {

// Owns the SPIRV-Cross context. The compiler, the parsed module, resource lists and emitted
// strings are allocations of that context, so destroying it releases them together and the
// compiler handle is not freed separately.
struct SpirvCompiler::Native {
    spvc_context context = nullptr;
    spvc_compiler compiler = nullptr;
    ~Native() {
        if (context != nullptr) {
            spvc_context_destroy(context);
        }
    }
};

namespace {

// The readers assemble little-endian values byte by byte, so they work at unaligned file offsets
// and on a host of either byte order. Bytes 10 02 (hex) give 0x0210, which is 528.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t readU64(const uint8_t* p) { return readU32(p) | (static_cast<uint64_t>(readU32(p + 4)) << 32); }

void spirvCrossMessage(void* /*userData*/, const char* text) {
    debugLog(String::format("SPIRV-Cross: %s", text != nullptr ? text : ""));
}

// SPIR-V that SPIRV-Tools does not accept never reaches SPIRV-Cross.
bool validModule(const uint32_t* words, size_t count) {
    // One context per thread: builds may run on several threads at once.
    struct Context {
        // The universal 1.5 environment applies the core SPIR-V rules up to that version and no
        // rules of a particular graphics API.
        spv_context context = spvContextCreate(SPV_ENV_UNIVERSAL_1_5);
        ~Context() { spvContextDestroy(context); }
    };
    thread_local const Context holder;
    const spv_context context = holder.context;
    // Stays null when the validator has nothing to report, which is why the log line has a
    // fallback text. The destroy call below accepts null, so both outcomes share one exit.
    spv_diagnostic diagnostic = nullptr;
    const spv_result_t result = spvValidateBinary(context, words, count, &diagnostic);
    if (result != SPV_SUCCESS) {
        debugLog(String::format("shader module rejected: %s",
                                diagnostic != nullptr && diagnostic->error != nullptr ? diagnostic->error : "invalid"));
    }
    spvDiagnosticDestroy(diagnostic);
    return result == SPV_SUCCESS;
}

// Format code and element bytes of a block member type; false for an unsupported type.
bool memberFormat(spvc_basetype base, unsigned vectorSize, unsigned columns, int32_t& code, uint32_t& bytes) {
    // Float vectors map to 27 + size, so a vec3 gives code 30 and 12 bytes. Square matrices map to
    // 98 + columns, so a 3x3 matrix gives 101. Non-square matrices have no code and are refused.
    if (base == SPVC_BASETYPE_FP32) {
        if (columns == 1 && vectorSize >= 1 && vectorSize <= 4) {
            code = static_cast<int32_t>(27 + vectorSize);
            bytes = 4 * vectorSize;
            return true;
        }
        if (columns == vectorSize && columns >= 2 && columns <= 4) {
            code = static_cast<int32_t>(98 + columns);
            bytes = 4 * columns * columns;
            return true;
        }
        return false;
    }
    // Integer vectors only: a two-component int gives 31 + 2 = 33, a four-component uint gives 35
    // + 4 = 39. Other base types, such as bool, double or a nested struct, fall through to false
    // and leave both outputs untouched.
    if ((base == SPVC_BASETYPE_INT32 || base == SPVC_BASETYPE_UINT32) && columns == 1 && vectorSize >= 1 &&
        vectorSize <= 4) {
        code = static_cast<int32_t>((base == SPVC_BASETYPE_INT32 ? 31 : 35) + vectorSize);
        bytes = 4 * vectorSize;
        return true;
    }
    return false;
}

// The returned array belongs to the SPIRV-Cross context and must not be used after the compiler
// that owns it is gone. On failure the count is forced to zero, so callers can loop over the
// result without testing the pointer.
const spvc_reflected_resource* resourceList(spvc_resources resources, spvc_resource_type type, size_t& count) {
    const spvc_reflected_resource* list = nullptr;
    count = 0;
    if (spvc_resources_get_resource_list_for_type(resources, type, &list, &count) != SPVC_SUCCESS) {
        count = 0;
        return nullptr;
    }
    return list;
}

} // namespace

// Overwrites the default values of specialization constants in place and returns whether any was
// written. The first pass collects constant ids and type widths, the second rewrites, so the
// result does not depend on declaration order. Instruction lengths never change, which keeps the
// remaining word positions valid. Constants in the map that the module does not declare are
// ignored.
bool specializeSpirv(std::vector<uint32_t>& words, const ShaderConstantMap& constants) {
    constexpr uint32_t kHeaderWords = 5;
    constexpr uint32_t kOpTypeInt = 21, kOpTypeFloat = 22, kOpSpecConstantTrue = 48, kOpSpecConstantFalse = 49,
                       kOpSpecConstant = 50, kOpDecorate = 71, kDecorationSpecId = 1, kOpTypeBool = 20;
    std::map<uint32_t, uint32_t> specIds;   // result id -> constant id
    std::map<uint32_t, uint32_t> typeWidth; // type id -> bit width
    bool changed = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t at = kHeaderWords; at < words.size();) {
            // The first word of an instruction holds its length in the high half and its opcode in
            // the low half: 0x00040047 is four words of opcode 71, a decoration.
            const uint32_t count = words[at] >> 16;
            const uint32_t opcode = words[at] & 0xFFFFu;
            // A zero length would loop forever and an overlong one would read past the vector. The
            // first pass walks the same lengths without writing, so a malformed stream is left
            // unmodified and reported as unchanged.
            if (count == 0 || count > words.size() - at) {
                return changed;
            }
            const uint32_t* op = &words[at];
            if (pass == 0) {
                // The operands are the target id, the decoration and its literal. A SpecId
                // decoration therefore links a result id to the constant id used as key in the
                // map.
                if (opcode == kOpDecorate && count >= 4 && op[2] == kDecorationSpecId) {
                    specIds[op[1]] = op[3];
                } else if ((opcode == kOpTypeInt || opcode == kOpTypeFloat) && count >= 3) {
                    typeWidth[op[1]] = op[2];
                } else if (opcode == kOpTypeBool && count >= 2) {
                    // Width 1 matches neither size handled for numeric constants below. Booleans
                    // are written through their own opcodes instead.
                    typeWidth[op[1]] = 1;
                }
            } else if ((opcode == kOpSpecConstantTrue || opcode == kOpSpecConstantFalse) && count >= 3) {
                // In constant instructions word 1 is the result type and word 2 the result id. An
                // id without a SpecId decoration, or one with no entry in the map, keeps its
                // default.
                const auto id = specIds.find(op[2]);
                const auto value = id == specIds.end() ? constants.end() : constants.find(id->second);
                if (value != constants.end()) {
                    // A boolean constant has no literal word; its value is the opcode itself.
                    // Setting true on a three-word instruction gives 0x00030030, opcode 48. Only
                    // payload byte 0 is consulted.
                    words[at] = (count << 16) | (value->second[0] != 0 ? kOpSpecConstantTrue : kOpSpecConstantFalse);
                    changed = true;
                }
            } else if (opcode == kOpSpecConstant && count >= 4) {
                const auto id = specIds.find(op[2]);
                const auto value = id == specIds.end() ? constants.end() : constants.find(id->second);
                const auto width = typeWidth.find(op[1]);
                if (value != constants.end() && width != typeWidth.end()) {
                    // The payload bits are copied as they are and the type tag in bytes 8-11 is
                    // not compared, so the caller must supply the type the shader declares. For a
                    // 32-bit float constant, 1.0 puts 0x3F800000 in the literal word. The length
                    // test ensures that the literal has exactly the words being written; other
                    // widths keep their defaults.
                    if (width->second == 32 && count == 4) {
                        std::memcpy(&words[at + 3], value->second.data(), 4);
                        changed = true;
                    } else if (width->second == 64 && count == 5) {
                        std::memcpy(&words[at + 3], value->second.data(), 8);
                        changed = true;
                    }
                }
            }
            at += count;
        }
    }
    return changed;
}

SpirvCompiler::SpirvCompiler(std::unique_ptr<Native> native) : native_(std::move(native)) {}
// Defined here because Native is complete only in this file, and destroying the unique_ptr needs
// the complete type.
SpirvCompiler::~SpirvCompiler() = default;

// Asks SPIRV-Cross to emit each uniform block as a flat array. This changes compiler state, so it
// has to run before the text is generated, and a newly created compiler needs it again. Blocks
// that cannot be flattened are left as they are, since the individual results are not examined.
void SpirvCompiler::flattenUniformBuffers() {
    spvc_resources resources = nullptr;
    if (spvc_compiler_create_shader_resources(native_->compiler, &resources) != SPVC_SUCCESS) {
        return;
    }
    size_t count = 0;
    const spvc_reflected_resource* list = resourceList(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, count);
    for (size_t i = 0; i < count; ++i) {
        spvc_compiler_flatten_buffer_block(native_->compiler, list[i].id);
    }
}

// Lists the stage inputs from reflection, without needing generated text. The component count is
// the vector size, so a float gives 1 and a vec3 gives 3. An input without a location decoration
// reports 0, and a failed query returns an empty list.
std::vector<VertexInputInfo> SpirvCompiler::stageInputs() {
    std::vector<VertexInputInfo> out;
    spvc_resources resources = nullptr;
    if (spvc_compiler_create_shader_resources(native_->compiler, &resources) != SPVC_SUCCESS) {
        return out;
    }
    size_t count = 0;
    const spvc_reflected_resource* list = resourceList(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, count);
    for (size_t i = 0; i < count; ++i) {
        spvc_type type = spvc_compiler_get_type_handle(native_->compiler, list[i].base_type_id);
        out.push_back(VertexInputInfo{
            list[i].name != nullptr ? list[i].name : "", static_cast<int32_t>(spvc_type_get_vector_size(type)),
            static_cast<int32_t>(spvc_compiler_get_decoration(native_->compiler, list[i].id, SpvDecorationLocation))});
    }
    return out;
}

// Returns a configured compiler, or null for empty input, a rejected module or a SPIRV-Cross
// failure. The words are only read during the call. Native takes hold of the context from the
// start, so each early return also releases it.
std::unique_ptr<SpirvCompiler> SpirvCompilerOptions::createCompiler(const uint32_t* words, size_t wordCount) const {
    if (words == nullptr || wordCount == 0 || !validModule(words, wordCount)) {
        return nullptr;
    }
    auto native = std::make_unique<SpirvCompiler::Native>();
    if (spvc_context_create(&native->context) != SPVC_SUCCESS) {
        return nullptr;
    }
    // Installed before parsing so that errors from parsing and from later calls on this context
    // reach the debug log.
    spvc_context_set_error_callback(native->context, spirvCrossMessage, nullptr);
    spvc_parsed_ir ir = nullptr;
    if (spvc_context_parse_spirv(native->context, words, wordCount, &ir) != SPVC_SUCCESS) {
        return nullptr;
    }
    const spvc_backend backend = language_ == Language::kGlsl  ? SPVC_BACKEND_GLSL
                                 : language_ == Language::kMsl ? SPVC_BACKEND_MSL
                                                               : SPVC_BACKEND_NONE;
    // Ownership mode moves the parsed module into the compiler instead of copying it, so the ir
    // handle must not be used afterwards. The backend without a language supports reflection but
    // cannot emit text.
    if (spvc_context_create_compiler(native->context, backend, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &native->compiler) != SPVC_SUCCESS) {
        return nullptr;
    }
    auto compiler = std::make_unique<SpirvCompiler>(std::move(native));
    applyTo(*compiler);
    return compiler;
}

// Starts from the defaults of the compiler's own backend, overrides them one by one and installs
// the set at the end. Reflection compilers emit nothing and are skipped. If the option set cannot
// be created, the compiler stays usable with its defaults.
void SpirvCompilerOptions::applyTo(SpirvCompiler& compiler) const {
    if (language_ == Language::kReflection) {
        return;
    }
    spvc_compiler c = compiler.native().compiler;
    spvc_compiler_options options = nullptr;
    if (spvc_compiler_create_compiler_options(c, &options) != SPVC_SUCCESS) {
        return;
    }
    const auto set = [&](spvc_compiler_option option, unsigned value) {
        spvc_compiler_options_set_uint(options, option, value);
    };
    // Options every text back end shares.
    set(SPVC_COMPILER_OPTION_ENABLE_STORAGE_IMAGE_QUALIFIER_DEDUCTION, 1);
    set(SPVC_COMPILER_OPTION_FLIP_VERTEX_Y, 0);
    set(SPVC_COMPILER_OPTION_FORCE_TEMPORARY, 0);
    set(SPVC_COMPILER_OPTION_FLATTEN_MULTIDIMENSIONAL_ARRAYS, 0);
    set(SPVC_COMPILER_OPTION_EMIT_LINE_DIRECTIVES, 0);
    set(SPVC_COMPILER_OPTION_FORCE_ZERO_INITIALIZED_VARIABLES, 0);
    // The version, the ES flag and the form of uniforms come from createCompilerOptions. With
    // plainUniforms, block contents are emitted as ordinary uniforms rather than as a uniform
    // buffer.
    if (language_ == Language::kGlsl) {
        // (this SPIRV-Cross release keeps the GLSL-only options away from its MSL compiler)
        set(SPVC_COMPILER_OPTION_GLSL_VERSION, values_.glslVersion);
        set(SPVC_COMPILER_OPTION_GLSL_ES, values_.es ? 1 : 0);
        set(SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, values_.enable420Pack ? 1 : 0);
        set(SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS, values_.plainUniforms ? 1 : 0);
        set(SPVC_COMPILER_OPTION_GLSL_SUPPORT_NONZERO_BASE_INSTANCE, 1);
        set(SPVC_COMPILER_OPTION_GLSL_ES_DEFAULT_FLOAT_PRECISION_HIGHP, 0);
        set(SPVC_COMPILER_OPTION_GLSL_ES_DEFAULT_INT_PRECISION_HIGHP, 1);
        set(SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, 0);
        set(SPVC_COMPILER_OPTION_GLSL_SEPARATE_SHADER_OBJECTS, 0);
        set(SPVC_COMPILER_OPTION_GLSL_EMIT_PUSH_CONSTANT_AS_UNIFORM_BUFFER, 0);
    }
    set(SPVC_COMPILER_OPTION_FIXUP_DEPTH_CONVENTION, 0);
    // The auxiliary buffers count down from 30 to 23, the top of Metal's 31 buffer slots, each
    // with its own index. Because binding decorations are enabled, SPIR-V binding numbers become
    // Metal indices, so shader buffers have to stay below that range whenever an auxiliary buffer
    // is in use.
    if (language_ == Language::kMsl) {
        set(SPVC_COMPILER_OPTION_MSL_PLATFORM, SPVC_MSL_PLATFORM_IOS);
        set(SPVC_COMPILER_OPTION_MSL_VERSION, values_.mslVersion);
        set(SPVC_COMPILER_OPTION_MSL_TEXEL_BUFFER_TEXTURE_WIDTH, 4096);
        set(SPVC_COMPILER_OPTION_MSL_SWIZZLE_BUFFER_INDEX, 30);
        set(SPVC_COMPILER_OPTION_MSL_INDIRECT_PARAMS_BUFFER_INDEX, 29);
        set(SPVC_COMPILER_OPTION_MSL_SHADER_OUTPUT_BUFFER_INDEX, 28);
        set(SPVC_COMPILER_OPTION_MSL_SHADER_PATCH_OUTPUT_BUFFER_INDEX, 27);
        set(SPVC_COMPILER_OPTION_MSL_SHADER_TESS_FACTOR_OUTPUT_BUFFER_INDEX, 26);
        set(SPVC_COMPILER_OPTION_MSL_BUFFER_SIZE_BUFFER_INDEX, 25);
        set(SPVC_COMPILER_OPTION_MSL_VIEW_MASK_BUFFER_INDEX, 24);
        set(SPVC_COMPILER_OPTION_MSL_DYNAMIC_OFFSETS_BUFFER_INDEX, 23);
        set(SPVC_COMPILER_OPTION_MSL_SHADER_INPUT_WORKGROUP_INDEX, 0);
        set(SPVC_COMPILER_OPTION_MSL_DEVICE_INDEX, 0);
        set(SPVC_COMPILER_OPTION_MSL_ENABLE_POINT_SIZE_BUILTIN, 1);
        set(SPVC_COMPILER_OPTION_MSL_ENABLE_DECORATION_BINDING, 1);
    }
    // The overrides above take effect only here, and this must precede text generation.
    spvc_compiler_install_compiler_options(c, options);
}

// Chooses by the numeric device kind: 1 to 3 produce GLSL, 4 produces MSL, 5 and 6 only reflect,
// and other kinds give null. The numbers must stay in step with DeviceKind.
std::unique_ptr<SpirvCompilerOptions> createCompilerOptions(DeviceKind kind, uint32_t languageLevel,
                                                            bool uniformBuffers) {
    const int code = static_cast<int>(kind);
    SpirvCompilerOptions::Values values;
    if (code >= 1 && code <= 3) {
        values.glslVersion = languageLevel;
        // Kinds 1 and 2 get the ES dialect and kind 3 desktop GLSL. The language level is passed
        // on unchanged as the GLSL version.
        values.es = code != 3;
        values.enable420Pack = false;
        values.plainUniforms = !uniformBuffers;
        return std::make_unique<SpirvCompilerOptions>(SpirvCompilerOptions::Language::kGlsl, values);
    }
    if (code == 4) {
        // SPIRV-Cross encodes an MSL version as major * 10000 + minor * 100, so level 210 becomes
        // 20100. Levels not listed here, 120 among them, select 10200.
        switch (languageLevel) {
        case 110: values.mslVersion = 10100; break;
        case 200: values.mslVersion = 20000; break;
        case 210: values.mslVersion = 20100; break;
        case 220: values.mslVersion = 20200; break;
        default: values.mslVersion = 10200; break;
        }
        return std::make_unique<SpirvCompilerOptions>(SpirvCompilerOptions::Language::kMsl, values);
    }
    if (code == 5 || code == 6) {
        return std::make_unique<SpirvCompilerOptions>(SpirvCompilerOptions::Language::kReflection, values);
    }
    return nullptr;
}

std::unique_ptr<SpirvCompilerOptions> createCompilerOptions(ql3dContext& device) {
    return createCompilerOptions(device.kind(), device.deviceLimit(0), device.supportsFeature(5));
}

// The name list starts empty rather than null, so it can be dereferenced before the first parse.
// The options may be null: parse then reads the library but builds no compiler.
SpirvVariantLibrary::SpirvVariantLibrary(std::shared_ptr<const SpirvCompilerOptions> options)
    : defineNames_(std::make_shared<const ShaderDefineNames>()), options_(std::move(options)) {}

// Packs file size and content hash, least significant byte first: a size of 0x0102 puts 2 in byte
// 0 and 1 in byte 1. Both are refreshed when parse takes in a different image, and a change of
// mask does not affect them.
std::array<uint8_t, 16> SpirvVariantLibrary::identity() const {
    std::array<uint8_t, 16> out{};
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(imageSize_ >> (8 * i));
        out[8 + i] = static_cast<uint8_t>(imageHash_ >> (8 * i));
    }
    return out;
}

// Does no parsing itself. The next parse selects the variant again but does not rehash the file,
// since the image is the same.
void SpirvVariantLibrary::setDefineMask(uint64_t mask) {
    defineMask_ = mask;
    stale_ = true;
}

// Rebuilds the state for the given image and the current mask, or returns at once when neither
// changed. Images are compared by address and length, so their bytes must not be altered in place.
// Every failure leaves stale_ set and the compiler null, so the next call tries again.
void SpirvVariantLibrary::parse(const MappedBuffer& image) {
    const bool same = image.data() == image_.data() && image.length() == image_.length();
    if (!stale_ && same) {
        return;
    }
    if (!same) {
        const MappedBuffer held = image; // `image` may be image_ itself
        imageSize_ = held.length();
        imageHash_ = fnv1a64(held.data(), static_cast<size_t>(held.length()));
        image_ = held;
    }
    // The old variant is dropped before anything is checked, so a failed parse cannot leave the
    // compiler of an earlier mask behind.
    compiler_.reset();
    module_.clear();
    stale_ = true;

    const uint8_t* bytes = image_.data();
    const uint64_t length = image_.length();
    if (length < 4 || readU32(bytes) != kVariantLibraryKind) {
        debugLog(String::format("shader library %s: not a variant library (kind %u expected)", path_.c_str(),
                                kVariantLibraryKind));
        return;
    }
    if (length < kVariantLibraryHeaderSize) {
        reportError(String::format("shader library %s: header cut short", path_.c_str()));
        return;
    }
    // The header fields are packed without alignment: name count at byte 8 (16 bits), variant
    // count at 10 and size of the name block at 14 (32 bits each). Sums use 64 bits, so large
    // 32-bit values cannot wrap.
    const uint32_t nameCount = readU16(bytes + 8);
    const uint32_t variantCount = readU32(bytes + 10);
    const uint64_t blockSize = readU32(bytes + 14);
    const uint64_t blockEnd = kVariantLibraryHeaderSize + blockSize;
    auto names = std::make_shared<ShaderDefineNames>();
    // The declared block may reach past the end of the file. Names are read only from bytes that
    // exist, and the table check further down then rejects the library.
    const uint64_t readableEnd = std::min(blockEnd, length);
    uint64_t position = kVariantLibraryHeaderSize;
    for (uint32_t i = 0; i < nameCount; ++i) {
        if (position >= blockEnd || position >= readableEnd) {
            reportError(String::format("shader library %s: define names run past their block", path_.c_str()));
            break;
        }
        // The window is one byte longer than the longest allowed name, to leave room for its
        // terminator. Finding no zero in a full window means the name is too long; in a shorter
        // window it means the block ended first.
        const uint64_t limit = std::min<uint64_t>(readableEnd - position, kMaxDefineNameLength + 1);
        const void* nul = std::memchr(bytes + position, 0, static_cast<size_t>(limit));
        if (nul == nullptr) {
            if (limit > kMaxDefineNameLength) {
                const std::string head(reinterpret_cast<const char*>(bytes + position), kMaxDefineNameLength);
                reportError(String::format("shader library define name longer than %u: %s",
                                           static_cast<unsigned>(kMaxDefineNameLength), head.c_str()));
            } else {
                reportError(String::format("shader library %s: define names run past their block", path_.c_str()));
            }
            break;
        }
        // The length excludes the terminator and the position skips it: "FOG" followed by a zero
        // has length 3 and advances 4 bytes. A zero at the very start yields an empty name.
        const size_t nameLength = static_cast<const uint8_t*>(nul) - (bytes + position);
        names->emplace_back(reinterpret_cast<const char*>(bytes + position), nameLength);
        position += nameLength + 1;
    }
    // Mask bits index the sorted list, not the file order. A file listing SHADOW and then FOG
    // makes FOG bit 0 and SHADOW bit 1. If reading stopped early, the names read so far are still
    // published and the table is still searched.
    std::sort(names->begin(), names->end());
    defineNames_ = names;

    // The table begins three bytes after the name block. Its start is compared with the length
    // first, because the unsigned subtraction would otherwise wrap.
    const uint64_t tableStart = blockEnd + 3;
    if (tableStart > length || (length - tableStart) / kVariantEntrySize < variantCount) {
        reportError(String::format("shader library %s: variant table cut short", path_.c_str()));
        return;
    }
    const uint8_t* entry = nullptr;
    // An entry holds the 64-bit mask, then the module's offset at byte 8 and its size at byte 12.
    // The mask must match exactly, and the first of several equal entries wins.
    for (uint32_t i = 0; i < variantCount; ++i) {
        const uint8_t* candidate = bytes + tableStart + static_cast<uint64_t>(i) * kVariantEntrySize;
        if (readU64(candidate) == defineMask_) {
            entry = candidate;
            break;
        }
    }
    if (entry == nullptr) {
        debugLog(String::format("shader library %s: no variant for mask 0x%llx (%s)", path_.c_str(),
                                static_cast<unsigned long long>(defineMask_),
                                defineNamesText(*defineNames_, defineMask_).c_str()));
        return;
    }
    const uint64_t moduleOffset = readU32(entry + 8);
    const uint64_t moduleSize = readU32(entry + 12);
    // The offset is tested before the subtraction so that it cannot wrap. In a 1000-byte file a
    // module at 900 may have 100 bytes, while 104 is refused. SPIR-V consists of 32-bit words,
    // hence the multiple of four.
    if (moduleSize == 0 || moduleSize % 4 != 0 || moduleOffset > length || moduleSize > length - moduleOffset) {
        reportError(String::format("shader library %s: module of mask 0x%llx lies outside the file or is not whole words",
                                   path_.c_str(), static_cast<unsigned long long>(defineMask_)));
        return;
    }
    if (!options_) {
        return;
    }
    // SPIRV-Cross takes aligned words; the file gives no alignment guarantee.
    std::vector<uint32_t> words(static_cast<size_t>(moduleSize / 4));
    std::memcpy(words.data(), bytes + moduleOffset, static_cast<size_t>(moduleSize));
    std::shared_ptr<SpirvCompiler> compiler = options_->createCompiler(words.data(), words.size());
    if (compiler) {
        // The module slice is set only together with a working compiler, so compile() may rely on
        // it whenever compiler_ is non-null. This is also the only place in parse that clears
        // stale_.
        compiler_ = std::move(compiler);
        module_ = image_.sliceAt(moduleOffset, moduleSize);
        stale_ = false;
    }
}

// Returns null when parsing fails. The library keeps ownership, and the pointer can be invalidated
// by a later parse or by a compile() that specializes constants.
SpirvCompiler* SpirvVariantLibrary::compiler() {
    parse(image_);
    return compiler_.get();
}

// Produces the source text and updates the reflection lists. Empty text can mean that no variant
// was found, that translation failed or that the options only reflect.
std::string SpirvVariantLibrary::compile() {
    parse(image_);
    if (!compiler_) {
        return {};
    }
    if (!constants_.empty()) {
        // Specialization is written into the module's words, then the module is parsed afresh.
        std::vector<uint32_t> words(static_cast<size_t>(module_.length() / 4));
        std::memcpy(words.data(), module_.data(), static_cast<size_t>(module_.length()));
        if (specializeSpirv(words, constants_)) {
            if (std::shared_ptr<SpirvCompiler> specialized = options_->createCompiler(words.data(), words.size())) {
                compiler_ = std::move(specialized);
            }
        }
    }
    // Fetched only after specialization, which may have replaced the compiler and destroyed the
    // old handle. The hook likewise receives the compiler that will generate the text, and before
    // it does so.
    spvc_compiler c = compiler_->native().compiler;
    if (compilerHook_) {
        compilerHook_(*compiler_);
    }
    if (!programName_.empty()) {
        // SPIRV-Cross identifies an entry point by name and stage, so the stage is derived from
        // the program name: "blur_frag" is a fragment stage, and a name without the marker is
        // taken as a vertex stage. A failed rename is logged and translation continues.
        const SpvExecutionModel model = programName_.find(kFragmentMarker) != std::string::npos
                                            ? SpvExecutionModelFragment
                                            : SpvExecutionModelVertex;
        if (spvc_compiler_rename_entry_point(c, kSpirvEntryPoint, programName_.c_str(), model) != SPVC_SUCCESS) {
            debugLog(String::format("shader %s: entry point not renamed", programName_.c_str()));
        }
    }
    std::string text;
    if (options_ && options_->language() != SpirvCompilerOptions::Language::kReflection) {
        const char* source = nullptr;
        // The source string belongs to the SPIRV-Cross context, so it is copied into the result.
        if (spvc_compiler_compile(c, &source) == SPVC_SUCCESS && source != nullptr) {
            text = source;
        }
    }
    // Runs even when translation failed or was not requested, which is how the reflection-only
    // kinds get their data. The source hook afterwards can already rely on fresh lists, and it is
    // called for empty text too.
    reflect();
    if (sourceHook_) {
        text = sourceHook_(text);
    }
    return text;
}

// Replaces both lists with the bindings of the current compiler. compiler_ must be non-null, which
// compile() has checked. If the resource query fails, both lists stay empty.
void SpirvVariantLibrary::reflect() {
    uniformBlocks_.clear();
    textures_.clear();
    spvc_compiler c = compiler_->native().compiler;
    spvc_resources resources = nullptr;
    if (spvc_compiler_create_shader_resources(c, &resources) != SPVC_SUCCESS) {
        return;
    }
    size_t count = 0;
    const spvc_reflected_resource* blocks = resourceList(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, count);
    for (size_t b = 0; b < count; ++b) {
        UniformBlockInfo block;
        block.name = blocks[b].name != nullptr ? blocks[b].name : "";
        block.binding = static_cast<int32_t>(spvc_compiler_get_decoration(c, blocks[b].id, SpvDecorationBinding));
        // Member names and offsets are attached to the struct type, so the base type id is used
        // here and for the names below.
        spvc_type structType = spvc_compiler_get_type_handle(c, blocks[b].base_type_id);
        const unsigned memberCount = spvc_type_get_num_member_types(structType);
        uint64_t size = 0;
        for (unsigned m = 0; m < memberCount; ++m) {
            spvc_type memberType = spvc_compiler_get_type_handle(c, spvc_type_get_member_type(structType, m));
            const char* memberName = spvc_compiler_get_member_name(c, blocks[b].base_type_id, m);
            unsigned offset = 0;
            spvc_compiler_type_struct_member_offset(c, structType, m, &offset);
            int32_t code = 0;
            uint32_t elementBytes = 0;
            if (!memberFormat(spvc_type_get_basetype(memberType), spvc_type_get_vector_size(memberType),
                              spvc_type_get_columns(memberType), code, elementBytes)) {
                debugLog(String::format("uniform %s of block %s: unsupported type", memberName != nullptr ? memberName : "",
                                        block.name.c_str()));
                continue;
            }
            // A member that is not an array counts as one element. A vec4[8] at offset 64 has 8
            // elements of 16 bytes and raises the block size to 64 + 128 = 192. Taking the maximum
            // makes this independent of member order.
            const unsigned dimensions = spvc_type_get_num_array_dimensions(memberType);
            uint64_t elements = 1;
            if (dimensions == 1) {
                elements = spvc_type_get_array_dimension(memberType, 0);
            } else if (dimensions > 1) {
                debugLog(String::format("uniform %s of block %s: multi-dimensional array left out",
                                        memberName != nullptr ? memberName : "", block.name.c_str()));
                size = std::max<uint64_t>(size, uint64_t{offset} + elementBytes);
                continue;
            }
            block.members.push_back(UniformMemberInfo{code, elements, offset, memberName != nullptr ? memberName : ""});
            size = std::max<uint64_t>(size, uint64_t{offset} + elements * elementBytes);
        }
        block.size = size;
        // A block whose members were all left out is not reported.
        if (!block.members.empty()) {
            uniformBlocks_.push_back(std::move(block));
        }
    }

    // Collects the ids of sampled images that the entry point statically uses. If either query
    // fails the list stays empty, and each texture is then reported as inactive.
    std::vector<uint32_t> activeIds;
    spvc_set active = nullptr;
    spvc_resources activeResources = nullptr;
    if (spvc_compiler_get_active_interface_variables(c, &active) == SPVC_SUCCESS &&
        spvc_compiler_create_shader_resources_for_active_variables(c, &activeResources, active) == SPVC_SUCCESS) {
        size_t activeCount = 0;
        const spvc_reflected_resource* list = resourceList(activeResources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, activeCount);
        for (size_t i = 0; i < activeCount; ++i) {
            activeIds.push_back(list[i].id);
        }
    }
    // This walks the full resource list, so unused textures also appear and differ only in their
    // active flag.
    const spvc_reflected_resource* images = resourceList(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, count);
    for (size_t i = 0; i < count; ++i) {
        SampledImageBinding texture;
        texture.name = images[i].name != nullptr ? images[i].name : "";
        texture.binding = static_cast<int32_t>(spvc_compiler_get_decoration(c, images[i].id, SpvDecorationBinding));
        // The full type id keeps the array dimensions that are read below, whereas the base type
        // id would have lost them.
        spvc_type type = spvc_compiler_get_type_handle(c, images[i].type_id);
        // Only 2D images distinguish arrayed from plain, giving 4 or 0. An unsupported dimension
        // keeps the default kind 0, and the texture is still listed.
        switch (spvc_type_get_image_dimension(type)) {
        case SpvDimCube: texture.textureKind = 1; break;
        case SpvDim3D: texture.textureKind = 3; break;
        case SpvDim2D: texture.textureKind = spvc_type_get_image_arrayed(type) ? 4 : 0; break;
        default: debugLog(String::format("texture %s: unsupported dimension", texture.name.c_str())); break;
        }
        // This is an array of separate textures, not an arrayed image: sampler2D maps[4] gives
        // length 4 with kind 0. Without exactly one dimension the length stays 1.
        const unsigned dimensions = spvc_type_get_num_array_dimensions(type);
        if (dimensions == 1) {
            texture.arrayLength = static_cast<int32_t>(spvc_type_get_array_dimension(type, 0));
        } else if (dimensions > 1) {
            debugLog(String::format("texture %s: multi-dimensional array", texture.name.c_str()));
        }
        // Both lists come from the same compiler, so their ids can be compared directly.
        texture.active = std::find(activeIds.begin(), activeIds.end(), images[i].id) != activeIds.end();
        textures_.push_back(std::move(texture));
    }
}

} // namespace ql
