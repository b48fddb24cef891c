/*
 * Checks how extension names become pixel format codes and a label flag through
 * addExtensionFormats, and how GlCapabilities::has answers for numbered features. A table drives
 * the first part, one row per name, with the larger expected sets built by range and astc. Two
 * plain tests then cover calls that add to one shared set, and feature codes that depend on flags.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/device/gl/GlContext.h"

namespace ql::test::gl_extension_formats {
namespace {

// Both ends are included, so range(178, 183) gives six codes; a first above last gives an empty
// set.
std::set<uint32_t> range(uint32_t first, uint32_t last) {
    std::set<uint32_t> codes;
    for (uint32_t c = first; c <= last; ++c) codes.insert(c);
    return codes;
}

struct ExtensionCase {
    const char* name;
    std::set<uint32_t> formats;
    bool labels;
};

class ExtensionFormatsTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionFormatsTest, EachNameAddsItsFormatsOrTheLabelFlag) {
    const ExtensionCase& c = GetParam();
    std::set<uint32_t> formats;
    GlCapabilities caps;
    const bool known = addExtensionFormats(c.name, formats, caps);
    EXPECT_EQ(formats, c.formats);
    EXPECT_EQ(caps.labelsSupported, c.labels);
    // The expected return value follows from the row: true when the name adds formats or sets the
    // flag, false when it does neither.
    EXPECT_EQ(known, !c.formats.empty() || c.labels);
}

std::set<uint32_t> astc() {
    std::set<uint32_t> codes;
    // The gaps matter as much as the parts: 191, 201 to 203 and 209 must stay absent, which leaves
    // 5 + 9 + 5 + 9 = 28 codes.
    for (const std::set<uint32_t>& part : {range(186, 190), range(192, 200), range(204, 208), range(210, 218)}) {
        codes.insert(part.begin(), part.end());
    }
    return codes;
}

// The six ETC2 names add one code each; GL_ARB_ES3_compatibility adds the same six, 178 to 183, at
// once.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionFormatsTest,
    ::testing::Values(ExtensionCase{"GL_OES_compressed_ETC2_RGB8_texture", {180}, false},
                      ExtensionCase{"GL_OES_compressed_ETC2_sRGB8_texture", {181}, false},
                      ExtensionCase{"GL_OES_compressed_ETC2_punchthroughA_RGBA8_texture", {182}, false},
                      ExtensionCase{"GL_OES_compressed_ETC2_punchthroughA_sRGB8_alpha_texture", {183}, false},
                      ExtensionCase{"GL_OES_compressed_ETC2_RGBA8_texture", {178}, false},
                      ExtensionCase{"GL_OES_compressed_ETC2_sRGB8_alpha8_texture", {179}, false},
                      ExtensionCase{"GL_ARB_ES3_compatibility", range(178, 183), false},
                      ExtensionCase{"GL_EXT_debug_label", {}, true},
                      ExtensionCase{"GL_EXT_sRGB", {71, 81}, false},
                      ExtensionCase{"GL_KHR_texture_compression_astc_ldr", astc(), false},
                      // Names that match none change nothing, a prefix or a case change included.
                      ExtensionCase{"GL_OES_compressed_ETC2", {}, false},
                      ExtensionCase{"gl_ext_srgb", {}, false},
                      // Names outside the table, close relatives of names in it included.
                      ExtensionCase{"GL_KHR_debug", {}, false},
                      ExtensionCase{"GL_ANDROID_extension_pack_es31a", {}, false},
                      ExtensionCase{"GL_EXT_texture_sRGB", {}, false},
                      ExtensionCase{"", {}, false}),
    [](const auto& info) {
        // GoogleTest wants parameter names that are unique, not empty and made of letters, digits
        // and underscores.
        std::string n = info.param.name;
        for (char& ch : n) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return n.empty() ? std::string("empty") : n;
    });

TEST(ExtensionFormats, NamesAddUpWithoutDroppingWhatCameBefore) {
    // Neither name adds code 10, so finding it at the end shows that the calls insert into the set
    // and do not replace it.
    std::set<uint32_t> formats{10};
    GlCapabilities caps;
    addExtensionFormats("GL_OES_compressed_ETC2_RGB8_texture", formats, caps);
    addExtensionFormats("GL_EXT_sRGB", formats, caps);
    EXPECT_EQ(formats, (std::set<uint32_t>{10, 71, 81, 180}));
}

TEST(GlCapabilitiesFeatures, FixedFeaturesDeviceFlagsAndTheGlobalSwitch) {
    GlCapabilities caps;
    for (const int code : {0, 2, 3, 5}) EXPECT_TRUE(caps.has(code)) << code;
    for (const int code : {1, 4, 6, 7, 8, 9, -1}) EXPECT_FALSE(caps.has(code)) << code;
    caps.useVertexArrayObject = true;
    caps.hasProgramBinary = true;
    EXPECT_TRUE(caps.has(1));
    EXPECT_TRUE(caps.has(8));
    // The switch is static and shared by all GlCapabilities objects, so it is put back to false
    // for tests that run later in the process.
    GlCapabilities::globalFeature6 = true;
    EXPECT_TRUE(caps.has(6));
    GlCapabilities::globalFeature6 = false;
    EXPECT_FALSE(caps.has(6));
}

} // namespace
} // namespace ql::test::gl_extension_formats
