#include "stream/FileStream.h"
#include "stream/MappedFileStream.h"
#include "stream/MemoryStream.h"
#include "stream/OpenStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// The four ways a file stream is opened for reading: by path, by a path known to hold a file, inside an open
// folder, over an open descriptor.
struct OpenForm {
    const char* name;
    std::function<Stream*(const std::string& path, unsigned mode)> open;
};
const OpenForm kOpenForms[] = {
    {"path", [](const std::string& p, unsigned mode) { return openPlainFile(0, p.c_str(), mode, 0); }},
    {"known regular", [](const std::string& p, unsigned mode) { return openRegularFile(p.c_str(), mode); }},
    {"inside a folder",
     [](const std::string& p, unsigned mode) {
         const size_t slash = p.rfind('/');
         const int folder = ::open(p.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         Stream* stream = openRegularFileAt(folder, p.c_str() + slash + 1, nullptr, mode);
         ::close(folder);
         return stream;
     }},
    {"descriptor",
     [](const std::string& p, unsigned mode) {
         return openRegularFileFrom(::open(p.c_str(), O_RDONLY | O_CLOEXEC), nullptr, mode);
     }},
};

// A path that cannot be opened, or that holds a folder, gives a stream that is closed from the start, and
// nothing is reported: neither for reading by any of the open forms nor for writing.
TEST(MappedFileStream, MissingFileOrFolderIsClosedAtOpenAndNotReported) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    for (const OpenForm& form : kOpenForms) {
        for (const char* name : {"missing", "folder"}) {
            SCOPED_TRACE(std::string(form.name) + ", " + name);
            int errors = errorsDuring([&] {
                StreamPtr stream(form.open(dir.file(name), 0));
                ASSERT_TRUE(stream);
                EXPECT_FALSE(stream->isOpen());
                EXPECT_EQ(stream->size(), 0u);
                EXPECT_EQ(stream->contents().data(), nullptr);
            });
            EXPECT_EQ(errors, 0);
        }
    }
    // A folder cannot be created or truncated for writing (EISDIR): closed, not reported either.
    int errors = errorsDuring([&] {
        EXPECT_FALSE(MappedFileStream(dir.file("folder").c_str(), StreamMode::kWrite, 4).isOpen());
    });
    EXPECT_EQ(errors, 0);
}

// An empty file is open and reads as empty: a caller tells an empty file (whose digest it may check) from a
// missing one by whether the stream is open.
TEST(MappedFileStream, EmptyFileIsOpenWithNoBytes) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("empty"), ""));
    for (const OpenForm& form : kOpenForms) {
        SCOPED_TRACE(form.name);
        StreamPtr stream(form.open(dir.file("empty"), 0));
        EXPECT_TRUE(stream->isOpen());
        EXPECT_EQ(stream->size(), 0u);
        EXPECT_TRUE(stream->atEnd());
        EXPECT_EQ(stream->readChar(), -1);
        EXPECT_NE(stream->contents().data(), nullptr);
        EXPECT_EQ(stream->contents().length(), 0u);
    }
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
// process's mappings as soon as the stream is made, and contents is marked as a file mapping.
TEST(MappedFileStream, ReadsAndContentsComeFromAMappingOfTheFile) {
    TempDir dir;
    const std::string path = dir.file("small.bin");
    ASSERT_TRUE(test::writeFile(path, "0123456789"));
    auto mapped = [&] { return test::readFile("/proc/self/maps").find(path) != std::string::npos; };
    for (unsigned mode : {0u, unsigned(StreamMode::kNoReadAhead), unsigned(StreamMode::kWritableMapping)}) {
        SCOPED_TRACE(mode);
        {
            MappedFileStream stream(path.c_str(), mode, 0);
            EXPECT_TRUE(mapped());
            char byte = 0;
            ASSERT_EQ(stream.read(&byte, 1), 1u);
            EXPECT_EQ(byte, '0');
            const MappedBuffer& contents = stream.contents();
            EXPECT_TRUE(contents.isAnonymous()); // the file-mapping mark
            EXPECT_EQ(contents.isReadOnly(), mode != StreamMode::kWritableMapping);
            ASSERT_EQ(contents.length(), 10u);
            EXPECT_EQ(stream.contents().data(), contents.data()); // the same bytes, not a new copy
        }
        EXPECT_FALSE(mapped()); // unmapped with its last holder
    }
}

// Every open form maps the file when the stream is made and lets go of the file itself: the stream holds
// no descriptor, and a file that grows after the open is served with the length it had then.
TEST(MappedFileStream, EveryOpenFormMapsAtOpen) {
    TempDir dir;
    const std::string path = dir.file("a.bin");
    auto mapped = [&] { return test::readFile("/proc/self/maps").find(path) != std::string::npos; };
    auto descriptors = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++count;
        }
        return count;
    };
    for (const OpenForm& form : kOpenForms) {
        for (unsigned mode : {0u, unsigned(StreamMode::kWritableMapping)}) {
            SCOPED_TRACE(std::string(form.name) + ", mode " + std::to_string(mode));
            ASSERT_TRUE(test::writeFile(path, "0123"));
            const int before = descriptors();
            StreamPtr stream(form.open(path, mode));
            EXPECT_TRUE(mapped());
            EXPECT_EQ(descriptors(), before);
            ASSERT_TRUE(test::writeFile(path, "0123456789")); // grown after open, before any use
            EXPECT_EQ(stream->size(), 4u);
            EXPECT_EQ(stream->seek(8), 4u);
            stream->seek(1);
            EXPECT_EQ(streamText(*stream), "123");
            EXPECT_EQ(stream->contents().isReadOnly(), mode == 0);
            stream->seek(0);
            EXPECT_EQ(stream->write("x", 1), mode == 0 ? 0u : 1u);
            stream.reset();
            EXPECT_FALSE(mapped());
            EXPECT_EQ(test::readFile(path), "0123456789"); // a private copy never reaches the file
        }
    }
}

// A regular file that cannot be mapped (a kernel attribute file) is reported when it is opened, with the
// system's reason kept for a crash report, and its stream is closed from the start: the open answers 0.
TEST(MappedFileStream, AFileThatCannotBeMappedIsReportedAtOpen) {
    const char* path = "/sys/kernel/uevent_seqnum";
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) {
        GTEST_SKIP() << "no attribute file to try";
    }
    clearCrashScopeValues();
    StreamPtr handle;
    int result = -1;
    int errors = errorsDuring([&] { result = openStreamInto(handle, path, 0, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Stream::isOpen(handle));
    EXPECT_EQ(errors, 1);
    const std::string note(getCrashScopeValue(String(kFileErrorScopeKey)).view());
    EXPECT_NE(note.find(std::strerror(ENODEV)), std::string::npos) << note;
    EXPECT_NE(note.find("MappedFileStream.cpp"), std::string::npos) << note;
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
        EXPECT_EQ(stream->size(), 0u); // the size of a stream being written stays 0
        EXPECT_TRUE(stream->atEnd());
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
    EXPECT_TRUE(stream.isWritable());
    EXPECT_EQ(stream.write("x", 1), 0u);
    EXPECT_EQ(test::readFile(dir.file("a")), "abcd");
}

// A source that serves memory streams: an open through it keeps the stream but answers 0, whether the bytes
// are writable or a read-only file mapping, as for every stream that answers isWritable.
TEST(OpenStream, AMemoryStreamFromTheSourceIsNoReadableOpen) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a"), "abcd"));
    StreamPtr file(openPlainFile(0, dir.file("a").c_str(), 0, 0));
    struct MemorySource : IStreamSource {
        MappedBuffer bytes;
        Stream* openVirtual(const char*, unsigned) override { return new MemoryStream(bytes); }
        std::string realPathOf(const char* path) override { return path; }
    } source;
    for (const MappedBuffer& bytes : {copyToMappedBuffer("abcd", 4), file->contents()}) {
        source.bytes = bytes;
        setStreamSource(&source);
        StreamPtr handle;
        EXPECT_EQ(openStreamInto(handle, "a", 0, 0), 0);
        setStreamSource(nullptr);
        ASSERT_TRUE(Stream::isOpen(handle));
        EXPECT_EQ(handle->contents().data(), bytes.data());
    }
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
