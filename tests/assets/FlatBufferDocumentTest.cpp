/*
 * Builds a small FlatBuffer in memory, compresses it with zstd, writes it to a temporary folder
 * and loads it back through loadZstdFlatBuffer. The cases damage one aspect at a time, so a
 * refusal points to the check that made it. Error counts are captured around the loads, since a
 * refusal must give an empty buffer and also be logged.
 */
#include "assets/FlatBufferDocument.h"

#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "TestSupport.h"
#include "stream/DecodingStream.h"

namespace ql {
namespace {

using test::errorsDuring;
using test::TempDir;

// A document with one table: an int field and a string field, file identifier "QLDC".
std::string buildDocument() {
    flatbuffers::FlatBufferBuilder builder;
    // The string has to be finished before StartTable, because FlatBufferBuilder does not allow
    // nested construction.
    auto name = builder.CreateString("content");
    const auto start = builder.StartTable();
    // 4 and 6 are vtable offsets, the first two field slots. A value equal to the default 0 would
    // not be stored, so 42 is.
    builder.AddElement<int32_t>(4, 42, 0);
    builder.AddOffset(6, name);
    const auto root = builder.EndTable(start);
    builder.Finish(flatbuffers::Offset<flatbuffers::Table>(root), "QLDC");
    return std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize());
}

std::string compressed(const std::string& bytes) {
    MappedBuffer frame = zstdCompressBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return std::string(reinterpret_cast<const char*>(frame.data()), frame.length());
}

TEST(FlatBufferDocument, VerifiedDocumentsLoadAndDamagedOnesAreRefused) {
    TempDir dir;
    const std::string document = buildDocument();
    std::string badRoot = document;
    badRoot[0] = static_cast<char>(0xF0); // root offset far outside
    std::string badVtable = document;
    // The root table's first word is its (signed) distance to the vtable: point it outside.
    const uint32_t rootOffset = static_cast<uint8_t>(document[0]) | (static_cast<uint8_t>(document[1]) << 8);
    // Setting the low and top bytes turns a small distance such as 8 into 0x7F00007F, which puts
    // the vtable far before the buffer.
    badVtable[rootOffset] = 0x7F;
    badVtable[rootOffset + 3] = 0x7F;
    struct Case {
        const char* name;
        std::string stored;
        const char* identifier;
        bool ok;
    } cases[] = {
        {"good.bin", compressed(document), "QLDC", true},
        {"any.bin", compressed(document), nullptr, true},
        {"other.bin", compressed(document), "XXXX", false},
        {"root.bin", compressed(badRoot), "QLDC", false},
        {"vtable.bin", compressed(badVtable), "QLDC", false},
        {"plain.bin", document, "QLDC", false}, // not compressed
        {"short.bin", compressed("abc"), nullptr, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::writeFile(dir.file(c.name), c.stored));
        MappedBuffer loaded;
        int errors = errorsDuring([&] { loaded = loadZstdFlatBuffer(dir.file(c.name).c_str(), c.identifier); });
        EXPECT_EQ(!loaded.empty(), c.ok) << c.name;
        EXPECT_EQ(errors > 0, !c.ok) << c.name;
        if (c.ok) {
            const auto* root = flatbuffers::GetRoot<flatbuffers::Table>(loaded.data());
            EXPECT_EQ(root->GetField<int32_t>(4, 0), 42);
        }
    }
    // A typed check that refuses.
    int errors = errorsDuring([&] {
        // Reuses good.bin from the loop's first case, so the callback alone causes the refusal.
        EXPECT_TRUE(loadZstdFlatBuffer(dir.file("good.bin").c_str(), "QLDC", [](const uint8_t*, size_t) { return false; })
                        .empty());
    });
    EXPECT_GE(errors, 1);
    EXPECT_EQ(errorsDuring([&] { EXPECT_TRUE(loadZstdFlatBuffer(dir.file("none.bin").c_str(), nullptr).empty()); }), 1);
}

} // namespace
} // namespace ql
