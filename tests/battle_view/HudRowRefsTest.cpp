/*
 * Checks small HUD helpers mostly at their edges: row references given no row, texts made from
 * missing parts, and a file lookup that tries other extensions. Null stands for an absent row,
 * owner or field throughout, and each helper has to answer it with a fixed result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "battle_view/hud/HudRowRefs.h"
#include "files/VirtualFileSystem.h"

namespace ql::test {
namespace {

TEST(HudRowRefsTest, TypedReferencesTakeTheIndexOnlyForTheirKinds) {
    const int marker = 0;
    // A setter given no row writes -1 if the reference's kind is one of its own and otherwise
    // leaves the 7. setForKind4 also serves kinds 24 and 26, but only kind 24 takes the second
    // pointer.
    const struct {
        int32_t kind;
        int32_t after4, after25, after43;
        bool second;
    } cases[] = {{4, -1, 7, 7, false}, {26, -1, 7, 7, false}, {24, -1, 7, 7, true},
                 {25, 7, -1, 7, false}, {43, 7, 7, -1, false}, {0, 7, 7, 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TypedRowRef ref{c.kind, nullptr, 7};
        ref.setForKind4(nullptr, &marker);
        EXPECT_EQ(ref.index, c.after4);
        EXPECT_EQ(ref.second == &marker, c.second);
        // Put back because the setter before may have written -1, which would hide whether the
        // next one acts.
        ref.index = 7;
        ref.setForKind25(nullptr);
        EXPECT_EQ(ref.index, c.after25);
        ref.index = 7;
        ref.setForKind43(nullptr);
        EXPECT_EQ(ref.index, c.after43);
    }
    RowIndexRef plain;
    plain.set(12);
    EXPECT_EQ(plain.get(), 12);
    // A null row gives -1, even though the reference held 12 before.
    EXPECT_EQ(plain.setFromRow(nullptr), -1);
    const auto pair = makePair(&marker, &plain);
    EXPECT_EQ(pair.first, &marker);
    EXPECT_EQ(pair.second, &plain);
}

TEST(HudRowRefsTest, DiagnosticTextsAndLabels) {
    // Only the first number of each pair is printed.
    EXPECT_EQ(describeIdList({{3, 0}, {5, 1}, {8, 2}}), String("{ids: 3 5 8}"));
    EXPECT_EQ(describeIdList({}), String("{ids:}"));
    const String item("spark");
    EXPECT_EQ(describeRowPair(nullptr, &item), String("{row: -, item: spark}"));
    EXPECT_EQ(describeRowPair(nullptr, nullptr), String("{row: -, item: -}"));
    EXPECT_EQ(modeLabelText(nullptr), String("TID_HUD_LABEL_CHARACTER")); // no texts loaded: the key
    setModeLabel(nullptr, nullptr);                                        // no field: nothing
    EXPECT_EQ(rowColumnAtItem(nullptr, nullptr), String()); // no owner: no label
    EXPECT_EQ(listedRowWithLabel(nullptr, String("first")), nullptr); // no owner: no row
}

TEST(HudRowRefsTest, AFileCountsUnderItsAlternativeExtensions) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "hud_row_refs_test";
    // Clears what an interrupted run may have left, since a stray file would change the answers
    // below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.png", "b.ktx", "b.pvr", "c.ktx"}) {
        std::ofstream(folder / name) << "x";
    }
    VirtualFileSystem::instance()->setPrimary(folder.string().c_str());
    // The extension asked for does not matter: a.png counts by itself, and b counts with both its
    // .ktx and .pvr files, while c with .ktx alone does not.
    const struct {
        const char* path;
        bool exists;
    } cases[] = {{"a.xyz", true}, {"b.xyz", true}, {"c.xyz", false}, {"d.xyz", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(existsWithAlternativeExtension(String(c.path)), c.exists);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace ql::test
