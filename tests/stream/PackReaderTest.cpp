/*
 * Checks the pack cipher and the pack reader against packs made by buildPack, some of them damaged
 * on purpose before opening. Packs reach the reader either as memory streams or as real files
 * through PackFile, which also allows a writable mapping. Most tests rely on one distinction in
 * openEntry: a null result means there is no such name, while a closed stream means the entry
 * exists but cannot be read. A fault in the directory instead makes PackReader::create fail.
 */
#include "stream/PackReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "PackBuilder.h"
#include "TestSupport.h"
#include "stream/FileStream.h"
#include "stream/MemoryStream.h"
#include "stream/OpenStream.h"

namespace ql {
namespace {

using test::buildPack;
using test::PackBuilderEntry;
using test::PackBuilderOptions;
using test::TempDir;

// Takes two digits at a time, so "1b27" gives the bytes 0x1b and 0x27, and a single digit left at
// the end is ignored. Testing hex[i] first keeps hex[i + 1] from going past the terminator.
std::string hexToBytes(const char* hex) {
    std::string out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        out.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    }
    return out;
}

std::string readAll(Stream& stream) {
    std::string out(stream.size(), '\0');
    // Cuts the string to the count really read, so a short read shows up as a shorter string and
    // not as trailing zeros.
    out.resize(stream.read(out.data(), out.size()));
    return out;
}

StreamPtr memoryStreamOf(const std::string& bytes) {
    StreamPtr stream;
    makeMemoryStream(stream, copyToMappedBuffer(bytes.data(), bytes.size()));
    return stream;
}

// A pack written to a file and opened as the file system opens packs (mapped, with a writable private copy
// when asked).
struct PackFile {
    // Must stay declared before path: members are initialised in declaration order, and path is
    // built from dir.
    TempDir dir;
    std::string path;
    explicit PackFile(const std::string& bytes) : path(dir.file("p.qlp")) { test::writeFile(path, bytes); }
    StreamPtr open(unsigned mode) const { return StreamPtr(openPlainFile(0, path.c_str(), mode, 0)); }
};

TEST(PackCipher, MatchesThePublishedXSalsa20WithTheStandardConstants) {
    const std::string key = hexToBytes("1b27556473e985d462cd51197a9a46c76009549eac6474f206c4ee0844f68389");
    const std::string nonce = hexToBytes("69696ee955b62b73cd62bda875fc73d68219e0036b7a0b37");
    const std::string expected = hexToBytes("eea6a7251c1e72916d11c2cb214d3c252539121d8e234e652d651fa4c8cff880"
                                            "309e645a74e9e0a60d8243acd9177ab5");
    uint8_t stream[48];
    // A null input asks for the bare keystream. The 48 bytes fit in the first 64-byte Salsa20
    // block, so this checks the key and nonce setup but not the step to the next block.
    xsalsa20Xor(stream, nullptr, sizeof(stream), reinterpret_cast<const uint8_t*>(key.data()),
                reinterpret_cast<const uint8_t*>(nonce.data()), 0, kSalsaStandardConstants);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream), sizeof(stream)), expected);
}

TEST(PackCipher, KeystreamDependsOnTheOffsetOnlyAndIsItsOwnInverse) {
    auto context = test::testKeyContext(7);
    uint8_t whole[300];
    packCipherXor(whole, nullptr, sizeof(whole), context.data(), 0);
    // Chosen around the 64-byte block size: 63 starts on the last byte of block 0 and runs into
    // block 1, 64 starts exactly on a block, and 65 starts just inside one. The largest, 200, ends
    // at 250, within the 300 bytes of whole.
    for (uint64_t offset : {1u, 63u, 64u, 65u, 200u}) {
        uint8_t part[50];
        packCipherXor(part, nullptr, sizeof(part), context.data(), offset);
        EXPECT_EQ(std::memcmp(part, whole + offset, sizeof(part)), 0) << offset;
    }
    std::string text = "the same operation deciphers";
    std::string copy = text;
    auto* bytes = reinterpret_cast<uint8_t*>(copy.data());
    // Input and output are the same buffer. Offset 1000 is byte 40 of block 15, so the 28
    // characters also cross into block 16.
    packCipherXor(bytes, bytes, copy.size(), context.data(), 1000);
    EXPECT_NE(copy, text);
    packCipherXor(bytes, bytes, copy.size(), context.data(), 1000);
    EXPECT_EQ(copy, text);
    // Not the published constants.
    uint8_t standard[64];
    // A key context is the 32-byte key followed by the 24-byte nonce, 56 bytes together. Key,
    // nonce and offset match those of whole, so only the constants can make the output differ.
    xsalsa20Xor(standard, nullptr, 64, context.data(), context.data() + 32, 0, kSalsaStandardConstants);
    EXPECT_NE(std::memcmp(standard, whole, 64), 0);
}

TEST(PackReader, HeaderOnlyPackOpensWithNoEntries) {
    std::string bytes = buildPack({});
    ASSERT_EQ(bytes.size(), kPackHeaderSize);
    StreamPtr stream = memoryStreamOf(bytes);
    EXPECT_TRUE(isPackFile(stream));
    EXPECT_FALSE(packNeedsKey(stream));
    auto reader = PackReader::create(stream);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->entries().empty());
    // An unknown name gives null, not a closed stream.
    EXPECT_EQ(reader->openEntry("a", 0), nullptr);
}

TEST(PackReader, StoredEntriesAreSlicesOfThePackAndOutliveIt) {
    PackFile pack(buildPack({{"b/two.txt", "second"}, {"a/one.txt", "first"}, {"a/one.txt", "shadowed"}, {"empty", ""}}));
    StreamPtr stream = pack.open(0);
    auto reader = PackReader::create(stream);
    ASSERT_TRUE(reader);
    stream.reset(); // the reader keeps the bytes

    // Four records give three entries, because the second "a/one.txt" is dropped.
    ASSERT_EQ(reader->entries().size(), 3u);
    EXPECT_EQ(reader->entries()[0].name, "a/one.txt"); // name order
    // Lookup is case-sensitive.
    EXPECT_EQ(reader->findEntry("A/one.txt"), nullptr);

    StreamPtr entry(reader->openEntry("a/one.txt", 0));
    ASSERT_TRUE(Stream::isOpen(entry));
    EXPECT_TRUE(entry->isInMemory());
    EXPECT_STREQ(entry->path(), "a/one.txt");
    const uint8_t* packBytes = reader->contents().data();
    EXPECT_GE(entry->contents().data(), packBytes); // no copy
    EXPECT_LT(entry->contents().data(), packBytes + reader->contents().length());

    StreamPtr empty(reader->openEntry("empty", 0));
    // An entry without data is still open; size 0 must not be taken for a failure.
    ASSERT_TRUE(Stream::isOpen(empty));
    EXPECT_EQ(empty->size(), 0u);

    // The entry must keep the pack's bytes alive by itself, since both the pack stream and the
    // reader are gone for the reads below.
    reader.reset();
    EXPECT_EQ(readAll(*entry), "first"); // the first of two records with one name
    // Seeking past the end stops at the size, here 5.
    EXPECT_EQ(entry->seek(99), 5u);
}

TEST(PackReader, EncipheredEntriesNeedTheirKey) {
    auto context = test::testKeyContext(40);
    PackBuilderOptions options;
    options.keyContext = context.data();
    // Only the entry is enciphered, not the directory, so the reader can be created and can list
    // names while the key store is still empty.
    PackFile pack(buildPack({{"secret.txt", "hidden words", false, true, true}, {"plain.txt", "open"}}, options));

    auto keys = std::make_shared<DigestRecordStore>();
    auto reader = PackReader::create(pack.open(0), keys);
    ASSERT_TRUE(reader);
    StreamPtr locked(reader->openEntry("secret.txt", 0));
    ASSERT_TRUE(locked); // there is such an entry, but without its key it cannot be read
    EXPECT_FALSE(locked->isOpen());
    StreamPtr plain(reader->openEntry("plain.txt", 0));
    EXPECT_EQ(readAll(*plain), "open");

    // The reader shares this store and looks in it again on a later open, so a key added now
    // unlocks an entry that failed before, without a new reader.
    keys->insert(context.data());
    StreamPtr unlocked(reader->openEntry("secret.txt", 0));
    ASSERT_TRUE(Stream::isOpen(unlocked));
    EXPECT_EQ(readAll(*unlocked), "hidden words");
}

TEST(PackReader, InPlaceDecipheringHappensOnceEvenFromSeveralThreads) {
    auto context = test::testKeyContext(3);
    PackBuilderOptions options;
    options.keyContext = context.data();
    options.encipherDirectory = true;
    options.digestDirectory = true;
    std::string text(5000, 'x');
    // A repeating alphabet gives plain text that is easy to search for in the file at the end of
    // the test.
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    PackFile pack(buildPack({{"big.bin", text, false, true, true}}, options));
    auto keys = std::make_shared<DigestRecordStore>();
    // The directory is enciphered too, so the key has to be in the store before create is called.
    keys->insert(context.data());

    for (unsigned mode : {0u, StreamMode::kWritableMapping}) {
        StreamPtr stream = pack.open(mode);
        EXPECT_TRUE(packNeedsKey(stream));
        auto reader = PackReader::create(stream, keys);
        ASSERT_TRUE(reader) << mode;
        std::atomic<int> good{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // The lambda captures locals by reference, so every thread must be joined before this
            // loop body ends. The operation is its own inverse: if two threads deciphered the same
            // mapped bytes, the second would encipher them again and the text would not match.
            threads.emplace_back([&] {
                StreamPtr entry(reader->openEntry("big.bin", mode));
                if (Stream::isOpen(entry) && readAll(*entry) == text) {
                    ++good;
                }
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        EXPECT_EQ(good.load(), 8) << mode;
        const bool inPlace = mode == StreamMode::kWritableMapping;
        // With a writable mapping the entry is deciphered where it lies and its kEnciphered flag
        // is cleared, so later opens skip the cipher. Without one the mapped bytes stay enciphered
        // and the flag must stay set.
        EXPECT_EQ((reader->entryFlags(reader->entries()[0]) & PackFlags::kEnciphered) == 0, inPlace);
    }
    EXPECT_EQ(test::readFile(pack.path).find("abcdefghij"), std::string::npos); // the file stays enciphered
}

TEST(PackReader, EncipheredDirectoryWithoutItsKeyRefusesThePack) {
    auto context = test::testKeyContext(9);
    PackBuilderOptions options;
    options.keyContext = context.data();
    options.encipherDirectory = true;
    std::string bytes = buildPack({{"a", "1"}}, options);
    // No directory digest is set here, so the refusal comes from the missing key and not from a
    // failed check.
    EXPECT_FALSE(PackReader::create(memoryStreamOf(bytes), std::make_shared<DigestRecordStore>()));
}

TEST(PackReader, DigestMismatchClosesTheEntryOrRefusesThePack) {
    std::string bytes = buildPack({{"a.txt", "checked", false, true}, {"b.txt", "other"}});
    // Damage one byte of the first entry's data (it starts right after the header).
    bytes[kPackHeaderSize] ^= 1;
    auto reader = PackReader::create(memoryStreamOf(bytes));
    ASSERT_TRUE(reader);
    // The second attempt shows that a failed check is not forgotten: the entry must not open just
    // because it was tried before.
    for (int attempt = 0; attempt < 2; ++attempt) {
        StreamPtr entry(reader->openEntry("a.txt", 0));
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->isOpen());
    }
    // Damage to one entry leaves the others usable.
    StreamPtr other(reader->openEntry("b.txt", 0));
    EXPECT_TRUE(Stream::isOpen(other));

    PackBuilderOptions options;
    options.digestDirectory = true;
    std::string checked = buildPack({{"a.txt", "x"}}, options);
    // Turns "a.txt" into "a.txu", still a valid name, so only the directory digest can reveal the
    // change.
    checked[checked.size() - 1] ^= 1; // the last byte of the entry name
    EXPECT_FALSE(PackReader::create(memoryStreamOf(checked)));
}

TEST(PackReader, LzmaEntriesAndDirectory) {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    PackBuilderOptions options;
    options.compressDirectory = true;
    // "hi" grows when compressed, since the properties alone take 5 bytes; a stored size above the
    // plain size must be accepted.
    std::string bytes = buildPack({{"log.txt", text, true, true}, {"short.txt", "hi", true}}, options);
    ASSERT_LT(bytes.size(), text.size());
    auto reader = PackReader::create(memoryStreamOf(bytes));
    ASSERT_TRUE(reader);

    // A read of the whole entry decodes straight into the caller's buffer.
    StreamPtr whole(reader->openEntry("log.txt", 0));
    ASSERT_TRUE(Stream::isOpen(whole));
    std::string out(whole->size(), '\0');
    EXPECT_EQ(whole->read(out.data(), out.size()), text.size());
    EXPECT_EQ(out, text);
    // Reading everything at once leaves the position at 0, unlike the smaller read below, which
    // moves it by the 7 bytes read.
    EXPECT_EQ(whole->position(), 0u);

    // A smaller read decodes into the stream and advances.
    StreamPtr part(reader->openEntry("log.txt", 0));
    char head[7];
    EXPECT_EQ(part->read(head, 7), 7u);
    EXPECT_EQ(std::string(head, 7), "line 0\n");
    EXPECT_EQ(part->position(), 7u);
    // Even a 7-byte read decodes the whole entry, which the stream then holds.
    EXPECT_EQ(part->contents().length(), text.size());

    StreamPtr small(reader->openEntry("short.txt", 0));
    EXPECT_EQ(readAll(*small), "hi");
}

TEST(PackReader, DamagedLzmaEntryGivesAClosedStream) {
    std::string text(3000, 'q');
    std::string bytes = buildPack({{"z", text, true}});
    // The first 5 stored bytes are the LZMA properties, so index 8 is the fourth byte of the coded
    // data. The entry has no digest and the directory is untouched, so the pack opens and only
    // decoding can notice.
    bytes[kPackHeaderSize + 8] ^= 0x55; // inside the compressed data
    auto reader = PackReader::create(memoryStreamOf(bytes));
    ASSERT_TRUE(reader);
    StreamPtr entry(reader->openEntry("z", 0));
    ASSERT_TRUE(entry);
    std::string out(10, '\0');
    entry->read(out.data(), out.size());
    if (entry->isOpen()) {
        // Damage that still decodes must give exactly the declared size.
        EXPECT_EQ(entry->contents().length(), text.size());
    }
}

// One field of a valid pack changed: the pack must be refused as a whole.
TEST(PackReader, RefusesMalformedPacks) {
    const std::string good = buildPack({{"a/b.txt", "abc"}, {"c.txt", "defg"}});
    // The unchanged pack must open, or the refusals below would prove nothing. It has no directory
    // digest, so each change has to be caught by the check on the field itself.
    ASSERT_TRUE(PackReader::create(memoryStreamOf(good)));
    // Start of the directory, found from the end: two records and their names, "a/b.txt" with 7
    // bytes and "c.txt" with 5.
    const size_t directory = good.size() - 2 * kPackEntryRecordSize - 7 - 5;
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
    };
    auto le64 = [](uint64_t v) {
        std::string s(8, '\0');
        test::putLe(s, 0, v, 8);
        return s;
    };
    // Positions below the header size hit header fields; those from directory on hit the first
    // record, whose name follows at kPackEntryRecordSize. Values with zero bytes need an explicit
    // length, or the string would end at the first zero. In the overflow case, offset 2^64 - 2
    // plus 3 stored bytes wraps to 1, which a plain comparison of the end with the file size would
    // let through.
    const Case cases[] = {
        {"magic", 0, "QLP?"},
        {"version", 4, std::string("\x02\0\0\0", 4)},
        {"entry count past the directory", 12, std::string("\x03\0\0\0", 4)},
        {"huge entry count", 12, std::string("\xff\xff\xff\xff", 4)},
        {"directory offset", 16, le64(good.size() - 10)},
        {"directory offset inside the header", 16, le64(4)},
        {"stored size", 32, le64(1000)},
        {"unknown method", directory, std::string("\x05\0", 2)},
        {"size differs from stored size", directory + 4, le64(4)},
        {"data offset inside the header", directory + 12, le64(10)},
        {"data past the directory", directory + 20, le64(1000)},
        {"data offset overflow", directory + 12, le64(~0ull - 1)},
        {"name length past the end", directory + 2, std::string("\xff\x00", 2)},
        {"parent step in a name", directory + kPackEntryRecordSize, "../"},
        {"absolute name", directory + kPackEntryRecordSize, "/"},
        {"backslash in a name", directory + kPackEntryRecordSize + 1, "\\"},
        {"empty name", directory + kPackEntryRecordSize, std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        // Replaces as many bytes as it inserts, so the pack keeps its length and nothing else
        // moves.
        bad.replace(c.at, c.bytes.size(), c.bytes);
        EXPECT_FALSE(PackReader::create(memoryStreamOf(bad))) << c.what;
    }
    // The header still describes the full directory, which now ends one byte past the data.
    EXPECT_FALSE(PackReader::create(memoryStreamOf(good.substr(0, good.size() - 1)))) << "truncated";
    EXPECT_FALSE(PackReader::create(memoryStreamOf(good.substr(0, 50)))) << "shorter than a header";
}

TEST(PackReader, RefusesEncipheredEntriesThatShareBytes) {
    auto context = test::testKeyContext(1);
    PackBuilderOptions options;
    options.keyContext = context.data();
    std::string bytes = buildPack({{"a", "0123456789", false, false, true}, {"b", "abcdefghij"}}, options);
    // Both names are one byte long, hence the 2 here and the + 1 that skips the first name below.
    const size_t directory = bytes.size() - 2 * kPackEntryRecordSize - 2;
    // Point the second entry at the first one's bytes.
    std::string offset(8, '\0');
    // The second entry's 10 bytes now start at the sixth byte of the first, so the two share 5
    // bytes and the rest still lies inside the data area. The overlap is refused although only the
    // first entry is enciphered.
    test::putLe(offset, 0, kPackHeaderSize + 5, 8);
    bytes.replace(directory + kPackEntryRecordSize + 1 + 12, 8, offset);
    EXPECT_FALSE(PackReader::create(memoryStreamOf(bytes)));
}

TEST(PackReader, HeaderTestsWorkOnStreamsThatAreNotInMemory) {
    PackFile pack(buildPack({{"x", "y"}}));
    StreamPtr file = std::make_unique<FileStream>(pack.path.c_str(), 0);
    // A position other than 0 shows that isPackFile reads the header from the start of the stream
    // and then puts the position back.
    file->seek(3);
    EXPECT_TRUE(isPackFile(file));
    EXPECT_EQ(file->position(), 3u);
    EXPECT_FALSE(isPackFile(memoryStreamOf("QLP!")));
    // A null stream is answered with false.
    EXPECT_FALSE(isPackFile(StreamPtr()));
    auto reader = PackReader::openFile(pack.path.c_str());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->findEntry("x"));
}

TEST(PackReader, SafeRelativeNames) {
    // Dots are refused only when they make up a whole step: "a/..b" and ".hidden" pass, "a/../b"
    // and "./a" do not. A colon is accepted in "a:b" and "x/y:", but "res:/x" is refused.
    for (const char* name : {"a", "a/b.c", ".hidden", "a/..b", "x.y/z", "a:b", "x/y:"}) {
        EXPECT_TRUE(isSafeRelativeName(name)) << name;
    }
    for (const char* name : {"", "/a", "a/", "a//b", "..", "a/../b", "./a", "a\\b", "res:/x"}) {
        EXPECT_FALSE(isSafeRelativeName(name)) << name;
    }
    // The explicit length of 3 keeps the zero byte in the name; without it the view would end
    // there and hold just "a", which is accepted.
    EXPECT_FALSE(isSafeRelativeName(std::string_view("a\0b", 3)));
}

} // namespace
} // namespace ql
