#include <gtest/gtest.h>

#include <vector>

#include "app/FontFaceLookup.h"
#include "data/ResourceLoadBatch.h"

namespace ql::test {
namespace {

struct FakeFontAsset : FontFaceAsset {
    std::vector<FontDescriptor> list;
    int* face = nullptr;
    mutable int filesAsked = 0;
    void addFiles(ResourceLoadBatch&) const override { ++filesAsked; }
    const std::vector<FontDescriptor>& faces() const override { return list; }
    void* currentFace() const override { return face; }
};

// The current face answers only when the asset lists a face of the default descriptor's id; the asset's
// files are asked for first in every case.
TEST(FontFaceLookupTest, TheCurrentFaceServesTheDefaultDescriptor) {
    int current = 0;
    const int32_t id = getDefaultFontDescriptor().id;
    struct Case {
        std::vector<FontDescriptor> faces;
        bool found;
    };
    for (const Case& c : {Case{{}, false}, Case{{{id + 1, "Other", "Bold"}}, false},
                          Case{{{id + 1, "Other", "Bold"}, {id, "Default", "Regular"}}, true}}) {
        FakeFontAsset asset;
        asset.list = c.faces;
        asset.face = &current;
        EXPECT_EQ(findFontFace(&asset), c.found ? &current : nullptr);
        EXPECT_EQ(asset.filesAsked, 1);
    }
    EXPECT_EQ(findFontFace(nullptr), nullptr);
}

} // namespace
} // namespace ql::test
