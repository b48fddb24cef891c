#include "stream/FileStream.h"
#include "stream/MappedFileStream.h"
#include "stream/MemoryStream.h"
#include "stream/OpenStream.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "core/CrashScope.h"
#include "core/Log.h"
#include "LogCapture.h"

namespace ql {
namespace {

using test::errorsDuring;

using test::TempDir;

std::string streamText(Stream& stream) {
    std::string out(stream.size(), '\0');
    out.resize(stream.read(out.data(), out.size()));
    return out;
}

TEST(MappedFileStream, ServesTheFileAndClampsSeeks) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.bin"), "0123456789"));
    MappedFileStream stream(dir.file("a.bin").c_str(), 0, 0);
    ASSERT_TRUE(stream.isOpen());
    EXPECT_TRUE(stream.isInMemory());
    EXPECT_EQ(stream.size(), 10u);
    EXPECT_STREQ(stream.path(), dir.file("a.bin").c_str());
    char buffer[4];
    EXPECT_EQ(stream.read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(stream.seek(100), 10u);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(stream.read(buffer, 4), 0u);
    EXPECT_EQ(stream.seekFrom(4, 2), 6u); // back from the end
    EXPECT_EQ(stream.readChar(), '6');
    EXPECT_TRUE(stream.contents().isReadOnly());
}

TEST(MappedFileStream, ContentsOutliveTheStream) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.bin"), "payload"));
    MappedBuffer kept;
    {
        StreamPtr stream(openPlainFile(0, dir.file("a.bin").c_str(), 0, 0));
        kept = stream->contents();
    }
    ASSERT_EQ(kept.length(), 7u);
    EXPECT_EQ(std::memcmp(kept.data(), "payload", 7), 0);
}

TEST(MappedFileStream, MissingFileIsClosedAndNotReported) {
    TempDir dir;
    int errors = errorsDuring([&] {
        MappedFileStream stream(dir.file("missing").c_str(), 0, 0);
        EXPECT_FALSE(stream.isOpen());
        EXPECT_EQ(stream.contents().data(), nullptr);
    });
    EXPECT_EQ(errors, 0);
}

TEST(MappedFileStream, EmptyFileIsOpenWithNoBytes) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("empty"), ""));
    MappedFileStream stream(dir.file("empty").c_str(), 0, 0);
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(stream.readChar(), -1);
}

TEST(MappedFileStream, FolderIsClosed) {
    TempDir dir;
    MappedFileStream stream(dir.path().c_str(), 0, 0);
    EXPECT_FALSE(stream.isOpen());
}

TEST(MappedFileStream, WriteModeCreatesAFileOfTheGivenLength) {
    TempDir dir;
    std::string path = dir.file("out.bin");
    {
        MappedFileStream stream(path.c_str(), StreamMode::kWrite, 6);
        ASSERT_TRUE(stream.isOpen());
        EXPECT_TRUE(stream.isWritable());
        EXPECT_EQ(stream.write("abcdefgh", 8), 6u); // never past the length
    }
    EXPECT_EQ(test::readFile(path), "abcdef");
}

TEST(MappedFileStream, ReadOnlyMappingTakesNoWritesAndPrivateCopyLeavesTheFile) {
    TempDir dir;
    std::string path = dir.file("a.bin");
    ASSERT_TRUE(test::writeFile(path, "abcd"));
    MappedFileStream readOnly(path.c_str(), 0, 0);
    EXPECT_EQ(readOnly.write("xy", 2), 0u);

    MappedFileStream privateCopy(path.c_str(), StreamMode::kWritableMapping, 0);
    EXPECT_EQ(privateCopy.write("xy", 2), 2u);
    EXPECT_EQ(std::memcmp(privateCopy.contents().data(), "xycd", 4), 0);
    EXPECT_EQ(test::readFile(path), "abcd");

    // A larger file: still a private copy, read-only unless asked.
    const std::string large(3u << 20, 'q');
    const std::string largePath = dir.file("large.bin");
    ASSERT_TRUE(test::writeFile(largePath, large));
    MappedFileStream largeReadOnly(largePath.c_str(), 0, 0);
    EXPECT_TRUE(largeReadOnly.contents().isReadOnly());
    EXPECT_EQ(largeReadOnly.write("xy", 2), 0u);
    MappedFileStream largeCopy(largePath.c_str(), StreamMode::kWritableMapping, 0);
    EXPECT_FALSE(largeCopy.contents().isReadOnly());
    EXPECT_EQ(largeCopy.write("xy", 2), 2u);
    EXPECT_EQ(std::memcmp(largeCopy.contents().data(), "xyqq", 4), 0);
    EXPECT_TRUE(test::readFile(largePath) == large);
}

// Reads and contents come straight from a mapping of the file, whatever its size: the file shows among the
// process's mappings once the bytes are first used, and contents is marked as a file mapping.
TEST(MappedFileStream, ReadsAndContentsComeFromAMappingOfTheFile) {
    TempDir dir;
    const std::string path = dir.file("small.bin");
    ASSERT_TRUE(test::writeFile(path, "0123456789"));
    auto mapped = [&] { return test::readFile("/proc/self/maps").find(path) != std::string::npos; };
    for (unsigned mode : {0u, unsigned(StreamMode::kNoReadAhead), unsigned(StreamMode::kWritableMapping)}) {
        SCOPED_TRACE(mode);
        {
            MappedFileStream stream(path.c_str(), mode, 0);
            char byte = 0;
            ASSERT_EQ(stream.read(&byte, 1), 1u);
            EXPECT_EQ(byte, '0');
            EXPECT_TRUE(mapped());
            const MappedBuffer& contents = stream.contents();
            EXPECT_TRUE(contents.isAnonymous()); // the file-mapping mark
            EXPECT_EQ(contents.isReadOnly(), mode != StreamMode::kWritableMapping);
            ASSERT_EQ(contents.length(), 10u);
            EXPECT_EQ(stream.contents().data(), contents.data()); // the same bytes, not a new copy
        }
        EXPECT_FALSE(mapped()); // unmapped with its last holder
    }
}

// A file cut short while its stream is open. The stream either takes the length after the cut (a file
// known to be regular takes it at the first use) and serves what is there without complaint, or took it
// before the cut and reports the missing bytes at the read that finds them, never reading past the end.
TEST(MappedFileStream, FileTruncatedAfterOpen) {
    constexpr uint64_t kLarge = (8u << 20) + 4096; // many pages past the cut
    constexpr uint64_t kMedium = 3u << 20;
    struct Case {
        const char* name;
        uint64_t length;
        bool knownRegular;
        bool sizeBeforeCut; // size() asked before the cut
        bool viaContents;   // the bytes taken through contents() rather than read()
        int errors;
    };
    const Case cases[] = {
        {"small, length at first use", 100, true, false, false, 0},
        {"small, length at open, read", 100, false, false, false, 1},
        {"small, length at open, contents", 100, false, false, true, 1},
        {"small, known, length asked before the cut", 100, true, true, false, 1},
        {"large, length at first use", kLarge, true, false, false, 0},
        {"large, length at open, read", kLarge, false, false, false, 1},
        {"large, length at open, contents", kLarge, false, false, true, 1},
        {"medium, length at first use, contents", kMedium, true, false, true, 0},
        {"medium, length at open, contents", kMedium, false, false, true, 1},
        {"medium, length at open, read", kMedium, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("cut.bin");
        std::string bytes(static_cast<size_t>(c.length), '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>('a' + i % 26);
        }
        ASSERT_TRUE(test::writeFile(path, bytes));
        const uint64_t kept = c.length / 2;
        std::string got;
        uint64_t sizeBefore = 0, sizeAfter = 0, more = 1;
        bool open = false, atEnd = false;
        // Checked outside: the error count is taken with the output captured.
        int errors = errorsDuring([&] {
            StreamPtr stream(c.knownRegular ? openRegularFile(path.c_str(), 0) : openPlainFile(0, path.c_str(), 0, 0));
            open = stream->isOpen();
            if (c.sizeBeforeCut) {
                sizeBefore = stream->size();
            }
            if (::truncate(path.c_str(), static_cast<off_t>(kept)) != 0) {
                return;
            }
            if (c.viaContents) {
                const MappedBuffer& held = stream->contents();
                got.assign(reinterpret_cast<const char*>(held.data()), held.length());
            } else {
                got.assign(static_cast<size_t>(c.length), '#');
                got.resize(stream->read(got.data(), c.length));
                char byte;
                more = stream->read(&byte, 1);
            }
            sizeAfter = stream->size();
            atEnd = stream->atEnd();
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(sizeBefore, c.sizeBeforeCut ? c.length : 0u);
        EXPECT_EQ(sizeAfter, kept);
        EXPECT_EQ(atEnd, !c.viaContents); // contents() leaves the position where it was
        EXPECT_EQ(more, c.viaContents ? 1u : 0u);
        EXPECT_EQ(got.size(), kept);
        EXPECT_TRUE(got == bytes.substr(0, static_cast<size_t>(kept)));
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(MappedFileStream, KnownRegularFileTakesItsLengthAtFirstUse) {
    TempDir dir;
    const std::string path = dir.file("a.bin");
    ASSERT_TRUE(test::writeFile(path, "0123"));
    StreamPtr stream(openRegularFile(path.c_str(), 0));
    ASSERT_TRUE(test::writeFile(path, "0123456789")); // grown after open, before any use
    EXPECT_EQ(stream->seek(8), 8u);
    EXPECT_EQ(stream->size(), 10u);
    EXPECT_EQ(streamText(*stream), "89");
    EXPECT_TRUE(stream->contents().isReadOnly());

    // Opened empty, written later: still an open stream of size 0 once the length is taken.
    ASSERT_TRUE(test::writeFile(dir.file("empty"), ""));
    StreamPtr empty(openRegularFile(dir.file("empty").c_str(), 0));
    EXPECT_TRUE(empty->atEnd());
    EXPECT_TRUE(empty->isOpen());
    EXPECT_NE(empty->contents().data(), nullptr);

    // A private writable copy, its length first asked by a write.
    StreamPtr copy(openRegularFile(path.c_str(), StreamMode::kWritableMapping));
    EXPECT_EQ(copy->write("xy", 2), 2u);
    EXPECT_EQ(std::memcmp(copy->contents().data(), "xy23456789", 10), 0);
    EXPECT_EQ(test::readFile(path), "0123456789");
}

TEST(MappedFileStream, KnownRegularFileThatIsAFolderClosesAtFirstUse) {
    TempDir dir;
    int errors = errorsDuring([&] {
        StreamPtr stream(openRegularFile(dir.path().c_str(), 0));
        char byte;
        EXPECT_EQ(stream->read(&byte, 1), 0u);
        EXPECT_FALSE(stream->isOpen());
        EXPECT_EQ(stream->size(), 0u);
        EXPECT_EQ(stream->contents().data(), nullptr);
    });
    EXPECT_EQ(errors, 1);
    StreamPtr missing(openRegularFile(dir.file("missing").c_str(), 0));
    EXPECT_FALSE(missing->isOpen());
}

TEST(FileStream, WriteModeStartsEmptyAndContentsReadOnce) {
    TempDir dir;
    std::string path = dir.file("f.txt");
    {
        StreamPtr stream;
        EXPECT_EQ(openStreamInto(stream, path.c_str(), StreamMode::kWrite, 0), 0);
        ASSERT_TRUE(Stream::isOpen(stream));
        EXPECT_EQ(stream->size(), 0u);
        EXPECT_TRUE(stream->atEnd());
        EXPECT_EQ(stream->write("hello", 5), 5u);
    }
    FileStream reader(path.c_str(), 0);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_FALSE(reader.isInMemory());
    reader.seek(2);
    const MappedBuffer& contents = reader.contents();
    ASSERT_EQ(contents.length(), 5u);
    EXPECT_EQ(std::memcmp(contents.data(), "hello", 5), 0);
    EXPECT_EQ(reader.position(), 2u); // the position is kept
    EXPECT_EQ(&reader.contents(), &contents);
}

TEST(FileStream, MissingFileIsReportedAndClosed) {
    TempDir dir;
    clearCrashScopeValues();
    int errors = errorsDuring([&] { EXPECT_FALSE(FileStream(dir.file("none").c_str(), 0).isOpen()); });
    EXPECT_EQ(errors, 1);
    // The system's reason, with the thread and the source line, is kept for a crash report.
    const std::string note(getCrashScopeValue(String(kFileErrorScopeKey)).view());
    EXPECT_NE(note.find(std::strerror(ENOENT)), std::string::npos) << note;
    EXPECT_NE(note.find("FileStream.cpp"), std::string::npos) << note;
}

TEST(MappedFileStream, AFailedSystemCallIsNotedForACrashReport) {
    // A folder opened for writing: open fails with EISDIR.
    TempDir dir;
    clearCrashScopeValues();
    int errors = errorsDuring([&] { EXPECT_FALSE(MappedFileStream(dir.path().c_str(), StreamMode::kWrite, 4).isOpen()); });
    EXPECT_EQ(errors, 1);
    const std::string note(getCrashScopeValue(String(kFileErrorScopeKey)).view());
    EXPECT_NE(note.find(std::strerror(EISDIR)), std::string::npos) << note;
    EXPECT_NE(note.find("MappedFileStream.cpp"), std::string::npos) << note;
}

TEST(MemoryStream, SeekIsNotClampedAndWritesStayInside) {
    MappedBuffer buffer = MappedBuffer::createAnonymous(4);
    MemoryStream stream(buffer);
    EXPECT_STREQ(stream.path(), MemoryStream::kMemoryStreamPath);
    EXPECT_TRUE(stream.isWritable());
    EXPECT_EQ(stream.write("abcdef", 6), 4u);
    EXPECT_EQ(std::memcmp(buffer.data(), "abcd", 4), 0); // the caller's bytes are shared
    EXPECT_EQ(stream.seek(9), 9u);
    char c;
    EXPECT_EQ(stream.read(&c, 1), 0u);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(stream.seek(1), 1u);
    EXPECT_EQ(stream.readUint16LE(), ('c' << 8) | 'b');
}

TEST(MemoryStream, ReadOnlyBufferTakesNoWrites) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a"), "abcd"));
    StreamPtr file(openPlainFile(0, dir.file("a").c_str(), 0, 0));
    MemoryStream stream(file->contents());
    EXPECT_FALSE(stream.isWritable());
    EXPECT_EQ(stream.write("x", 1), 0u);
}

TEST(Stream, ReadLineCases) {
    struct Case {
        int n;
        std::vector<std::string> lines; // successive results, terminator included as '\0'
    };
    const Case cases[] = {
        {8, {std::string("ab\n\0", 4), std::string("cd\0", 3), std::string("\0", 1)}},
        // The zero byte always fits: a line longer than n - 1 bytes comes in pieces.
        {2, {std::string("a\0", 2), std::string("b\0", 2), std::string("\n\0", 2), std::string("c\0", 2)}},
        {3, {std::string("ab\0", 3), std::string("\n\0", 2), std::string("cd\0", 3), std::string("\0", 1)}},
        {1, {std::string("\0", 1), std::string("\0", 1)}},
    };
    for (const Case& c : cases) {
        StreamPtr stream;
        makeMemoryStream(stream, copyToMappedBuffer("ab\ncd", 5));
        for (const std::string& expected : c.lines) {
            std::string buffer(static_cast<size_t>(c.n), '#');
            ASSERT_EQ(stream->readLine(buffer.data(), c.n), buffer.data());
            EXPECT_EQ(buffer.substr(0, expected.size()), expected) << "n = " << c.n;
        }
    }
    char one;
    StreamPtr stream;
    makeMemoryStream(stream, copyToMappedBuffer("a", 1));
    EXPECT_EQ(stream->readLine(&one, 0), nullptr);
}

// Relative moves on a 10-byte stream standing at 5: a move before the start stops at 0 instead of wrapping
// round to a huge position; past the end a mapped file stops at its size, a memory stream does not.
TEST(Stream, RelativeMovesStopAtTheStart) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.bin"), "0123456789"));
    struct Case {
        const char* what;
        std::function<uint64_t(Stream&)> move;
        uint64_t mapped;
        uint64_t memory;
    } cases[] = {
        {"skip back", [](Stream& s) { return s.skip(-3), s.position(); }, 2, 2},
        {"skip back past the start", [](Stream& s) { return s.skip(-10), s.position(); }, 0, 0},
        {"skip forward past the end", [](Stream& s) { return s.skip(20), s.position(); }, 10, 25},
        {"from here", [](Stream& s) { return s.seekFrom(-2, 1), s.position(); }, 3, 3},
        {"from here before the start", [](Stream& s) { return s.seekFrom(-6, 1), s.position(); }, 0, 0},
        {"from the end", [](Stream& s) { return s.seekFrom(4, 2), s.position(); }, 6, 6},
        {"from the end before the start", [](Stream& s) { return s.seekFrom(11, 2), s.position(); }, 0, 0},
        {"from the end, negative offset", [](Stream& s) { return s.seekFrom(-3, 2), s.position(); }, 10, 13},
        {"from the start", [](Stream& s) { return s.seekFrom(7, 0), s.position(); }, 7, 7},
    };
    for (const Case& c : cases) {
        MappedFileStream mapped(dir.file("a.bin").c_str(), 0, 0);
        MemoryStream memory(copyToMappedBuffer("0123456789", 10));
        mapped.seek(5);
        memory.seek(5);
        EXPECT_EQ(c.move(mapped), c.mapped) << c.what;
        EXPECT_EQ(c.move(memory), c.memory) << c.what;
    }
}

TEST(Stream, LittleEndianReadsAndTerminatedRead) {
    StreamPtr stream;
    makeMemoryStream(stream, copyToMappedBuffer("\x01\x02\x03\x04xyz", 7));
    EXPECT_EQ(stream->readUint32LE(), 0x04030201u);
    char text[8];
    EXPECT_EQ(stream->readTerminated(text, 5), 3u);
    EXPECT_STREQ(text, "xyz");
    EXPECT_EQ(stream->readUint8(), 0); // nothing left
    EXPECT_TRUE(Stream::isEndOrClosed(stream));
    EXPECT_TRUE(Stream::isEndOrClosed(StreamPtr()));
}

TEST(OpenStream, PlainFilesWithoutASourceAndEmptyHandleWhenMissing) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.txt"), "abc"));
    ASSERT_EQ(streamSource(), nullptr);
    StreamPtr stream = openStream(dir.file("a.txt"));
    ASSERT_TRUE(Stream::isOpen(stream));
    EXPECT_EQ(streamText(*stream), "abc");
    EXPECT_FALSE(openStream(dir.file("missing.txt")));
    EXPECT_EQ(openPlainFile(2, dir.file("a.txt").c_str(), 0, 0), nullptr);
}

TEST(OpenStream, WriteModeWithASizeMapsExactlyThatSize) {
    TempDir dir;
    StreamPtr stream;
    EXPECT_EQ(openStreamInto(stream, dir.file("m.bin").c_str(), StreamMode::kWrite, 3), 0);
    ASSERT_TRUE(Stream::isOpen(stream));
    EXPECT_TRUE(stream->isInMemory());
    EXPECT_EQ(stream->write("xyz", 3), 3u);
    stream.reset();
    EXPECT_EQ(test::readFile(dir.file("m.bin")), "xyz");
}

} // namespace
} // namespace ql
