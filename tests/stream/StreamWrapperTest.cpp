/*
 * Checks streams that stand on top of another stream and change what it serves: views that hide
 * bytes at either end, streams that decompress or decrypt, and the signature block taken off at
 * open. A wrapper takes over the stream it is given, either moved in or swapped into the same
 * handle, so callers go on using the handle as before. Decoding streams store what was written
 * only when they are destroyed, so a writer must be gone before its file is opened again.
 * Signature keys and the failure handler outlast a single test, so the tests that set them also
 * clear or replace them.
 */
#include "stream/DecodingStream.h"
#include "stream/MemoryStream.h"
#include "stream/OpenStream.h"
#include "stream/SignedStream.h"
#include "stream/StreamWrapper.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <zstd.h>

#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"

namespace ql {
namespace {

using test::errorsDuring;
using test::TempDir;

// The length comes from the string, not from a terminator, so compressed and encrypted bodies that
// hold zero bytes arrive whole.
StreamPtr memoryStream(const std::string& bytes) {
    StreamPtr stream;
    makeMemoryStream(stream, copyToMappedBuffer(bytes.data(), bytes.size()));
    return stream;
}

// Gives repeatable letters that still differ between nearby offsets: the i / 13 term shifts the
// sequence every 13 bytes, so it does not simply repeat every 26. Index 0 gives 'a', index 1 gives
// 'h', and index 13 gives (91 + 1) % 26 = 14, 'o'. A read from a wrong offset therefore tends to
// show up as wrong text.
std::string pattern(size_t length) {
    std::string out(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    }
    return out;
}

// Reads until the stream gives nothing more (a decoding wrapper's size before decoding is the stored size).
std::string readInChunks(Stream& stream) {
    std::string out;
    char chunk[4096];
    // The loop ends on a read of 0 bytes and not on a short one, so a stream may hand out fewer
    // bytes than asked without cutting the result.
    for (uint64_t got; (got = stream.read(chunk, sizeof chunk)) > 0;) {
        out.append(chunk, static_cast<size_t>(got));
    }
    return out;
}

TEST(OffsetStreamView, HidesTheHeaderInPositionsSizesAndContents) {
    const std::string file = pattern(1068);
    StreamPtr handle = memoryStream(file);
    wrapInOffsetView(handle, 68);
    EXPECT_EQ(handle->size(), 1000u);
    EXPECT_EQ(handle->position(), 0u);
    // The handle now holds the wrapper, so the cast is valid; it is needed to reach inner() and
    // compare both positions.
    auto* view = static_cast<OffsetStreamView*>(handle.get());
    EXPECT_EQ(handle->seek(10), 10u);
    // Positions are shifted by the hidden length: 10 in the view is 68 + 10 = 78 in the inner
    // stream. The pattern has 's' at 10 and 'g' at 78, so the read below would catch a missing
    // shift.
    EXPECT_EQ(view->inner()->position(), 78u);
    EXPECT_EQ(handle->readUint8(), static_cast<uint8_t>(file[78]));
    EXPECT_EQ(handle->contents().length(), 1000u);
    EXPECT_EQ(handle->contents().data()[0], static_cast<uint8_t>(file[68]));

    // No hidden bytes: the inner stream's own contents object.
    StreamPtr plain = memoryStream(file);
    // The address is taken before wrapping. It stays valid afterwards because the wrapper keeps
    // the inner stream alive, and comparing addresses proves that no second buffer is made.
    const MappedBuffer* innerContents = &plain->contents();
    wrapInOffsetView(plain, 0);
    EXPECT_EQ(&plain->contents(), innerContents);

    // Shorter than what it hides: empty, never underflowing.
    StreamPtr tiny = memoryStream("abc");
    // 3 - 68 in unsigned arithmetic would wrap round to a huge size, so the view has to stop at 0.
    wrapInOffsetView(tiny, 68);
    EXPECT_EQ(tiny->size(), 0u);
    EXPECT_TRUE(tiny->atEnd());
    EXPECT_TRUE(tiny->contents().empty());
}

TEST(TrailerStreamView, ReadsStopBeforeTheTrailer) {
    // The stored text has 14 bytes and the last 7 are hidden, which leaves 14 - 7 = 7 to serve.
    TrailerStreamView view(memoryStream("payloadTRAILER"), 7);
    EXPECT_EQ(view.size(), 7u);
    EXPECT_EQ(readInChunks(view), "payload");
    char extra;
    EXPECT_EQ(view.read(&extra, 1), 0u);
    EXPECT_TRUE(view.atEnd());
    // The contents are the whole visible part whatever the position, here asked for after
    // everything has been read.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.contents().data()), view.contents().length()), "payload");
}

TEST(ZstdFileStream, ServesTheFrameInPiecesAndCannotSeek) {
    const std::string plain = pattern(1000);
    MappedBuffer frame = zstdCompressBuffer(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    ASSERT_FALSE(frame.empty());
    StreamPtr handle;
    makeMemoryStream(handle, frame);
    wrapInZstdStream(handle);
    EXPECT_TRUE(handle->isInMemory()); // as its inner stream
    EXPECT_EQ(handle->size(), 1000u); // from the frame header
    std::string got(600, '\0');
    EXPECT_EQ(handle->read(got.data(), 600), 600u);
    // A refused seek answers 0 but moves nothing: the position stays 600. The answer alone cannot
    // tell a caller that it is back at the start; only position() shows that.
    EXPECT_EQ(handle->seek(0), 0u);
    EXPECT_EQ(handle->position(), 600u);
    std::string rest(600, '\0');
    // 1000 - 600 leaves 400 bytes, so a request for 600 is cut short and the next one gives 0.
    EXPECT_EQ(handle->read(rest.data(), 600), 400u);
    EXPECT_EQ(handle->read(rest.data(), 600), 0u);
    // At the end of what the caller read, though the inner stream was never read (it is still at 0).
    EXPECT_TRUE(handle->atEnd());
    EXPECT_TRUE(got + rest.substr(0, 400) == plain);
}

TEST(ZstdFileStream, FramesWithoutUsableSizeOrDamagedGiveNothing) {
    const std::string plain = pattern(5000);
    // A streamed frame records no content size.
    std::vector<uint8_t> streamed(ZSTD_compressBound(plain.size()));
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // The flag makes the encoder leave the content size out of the frame header. ZSTD_compress2 is
    // used because it honours parameters set on the context. The frame is otherwise valid, so the
    // missing size is the sole reason for refusing it.
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    size_t streamedLength = ZSTD_compress2(context, streamed.data(), streamed.size(), plain.data(), plain.size());
    ZSTD_freeCCtx(context);
    ASSERT_FALSE(ZSTD_isError(streamedLength));
    MappedBuffer good = zstdCompressBuffer(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    std::string damaged(reinterpret_cast<const char*>(good.data()), good.length());
    // Damaged in two ways: a changed byte in the middle and the last 3 bytes cut off.
    damaged[damaged.size() / 2] ^= 0x5A;
    damaged.resize(damaged.size() - 3);
    // The streamed frame is built with its explicit length, as the vector is sized for the worst
    // case and is longer than the frame.
    const std::string inputs[] = {std::string(reinterpret_cast<char*>(streamed.data()), streamedLength), damaged,
                                  "not a frame", ""};
    for (const std::string& input : inputs) {
        ZstdFileStream stream(memoryStream(input));
        char c;
        int errors = errorsDuring([&] { EXPECT_EQ(stream.read(&c, 1), 0u); });
        // An empty input counts as nothing to decode and is not reported, while each of the other
        // three inputs is reported once. The input size is printed to tell which one failed.
        EXPECT_EQ(errors, input.empty() ? 0 : 1) << input.size();
        EXPECT_TRUE(stream.contents().empty());
    }
}

TEST(ZlibStream, LengthPrefixedBodiesRoundTripAndBadOnesAreRefused) {
    const std::string plain = pattern(70000);
    MappedBuffer stored = zlibCompressWithLength(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    ASSERT_GT(stored.length(), 4u);
    // The prefix is the plain length in little-endian order: 70000 is 0x00011170, stored as 70 11
    // 01 00.
    EXPECT_EQ(std::memcmp(stored.data(), "\x70\x11\x01\x00", 4), 0);
    ZlibStream stream(memoryStream(std::string(reinterpret_cast<char*>(stored.data()), stored.length())));
    EXPECT_TRUE(readInChunks(stream) == plain);

    std::string body(reinterpret_cast<char*>(stored.data()), stored.length());
    std::string longer = body;
    // Raises the prefix from 0x70 to 0x71, so it claims 70001 bytes; the next case claims 69999.
    // Both must be refused, so the recorded length has to match the inflated one exactly.
    longer[0] = static_cast<char>(longer[0] + 1); // the prefix records one byte more than inflates
    std::string shorter = body;
    shorter[0] = static_cast<char>(shorter[0] - 1);
    std::string huge = body;
    // Sets the highest byte of the prefix, which then claims 0x7F011170 bytes, over two billion,
    // for a small body.
    huge[3] = 0x7F;
    // The last two inputs are a body cut in half, whose prefix is still right, and one of 2 bytes,
    // too short to hold even the 4-byte prefix.
    const std::string bad[] = {longer, shorter, huge, body.substr(0, body.size() / 2), "ab"};
    for (const std::string& input : bad) {
        MappedBuffer result;
        int errors = errorsDuring([&] {
            result = zlibDecompressWithLength(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        });
        EXPECT_TRUE(result.empty());
        EXPECT_EQ(errors, 1);
    }
}

// Writes through each kind of decoding stream, destroys it, then reads the file back through a new
// one of the same kind. The block around the writer matters: its end runs the destructor that
// stores the encoded bytes, and opening the file earlier would not find them.
TEST(DecodingStream, WritesAreStoredEncodedOnDestruction) {
    TempDir dir;
    const std::string plain = pattern(3000);
    uint8_t keyBlock[CipherStream::kKeyBlockSize];
    for (size_t i = 0; i < sizeof keyBlock; ++i) {
        keyBlock[i] = static_cast<uint8_t>(i * 5 + 1);
    }
    struct Case {
        const char* name;
        int kind; // 0 zstd, 1 zlib, 2 cipher, 3 second cipher
    } cases[] = {{"z.zst", 0}, {"z.zl", 1}, {"z.enc", 2}, {"z.xc", 3}};
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        {
            StreamPtr file;
            openStreamInto(file, path.c_str(), StreamMode::kWrite, 0);
            // The result of the open is no use here, since it is 0 for write mode even on success;
            // whether the stream is open is what counts.
            ASSERT_TRUE(Stream::isOpen(file));
            std::unique_ptr<DecodingStream> writer;
            if (c.kind == 0) {
                writer = std::make_unique<ZstdFileStream>(std::move(file));
            } else if (c.kind == 1) {
                writer = std::make_unique<ZlibStream>(std::move(file));
            } else {
                if (c.kind == 2) {
                    writer = std::make_unique<CipherStream>(keyBlock);
                } else {
                    writer = std::make_unique<XChaChaCipherStream>(keyBlock);
                }
                // Cipher streams are built from the key block alone, so the inner stream is handed
                // over separately, before the first write or read.
                writer->setInner(std::move(file));
            }
            // Two writes of unequal size must come back as one run of 3000 bytes, so the boundary
            // between them leaves no trace.
            EXPECT_EQ(writer->write(plain.data(), 1000), 1000u);
            EXPECT_EQ(writer->write(plain.data() + 1000, 2000), 2000u);
        }
        StreamPtr file = openStream(path.c_str());
        ASSERT_TRUE(file) << c.name;
        if (c.kind >= 2) {
            // Encryption adds a fixed number of bytes, and the same constant holds for both
            // ciphers. The file handle still shows the stored size here.
            EXPECT_EQ(file->size(), plain.size() + CipherStream::kOverhead) << c.name;
        }
        std::unique_ptr<DecodingStream> reader;
        if (c.kind == 0) {
            reader = std::make_unique<ZstdFileStream>(std::move(file));
        } else if (c.kind == 1) {
            reader = std::make_unique<ZlibStream>(std::move(file));
        } else {
            if (c.kind == 2) {
                reader = std::make_unique<CipherStream>(keyBlock);
            } else {
                reader = std::make_unique<XChaChaCipherStream>(keyBlock);
            }
            reader->setInner(std::move(file));
            // The cipher reader takes the overhead off again, so the plain size of 3000 is known
            // before anything has been decoded.
            EXPECT_EQ(reader->size(), plain.size());
        }
        EXPECT_TRUE(readInChunks(*reader) == plain) << c.name;
    }
}

// Runs the same checks on either cipher: a writer that got no bytes leaves an empty file, and a
// body that was changed, cut short or opened with another key yields nothing. The tag names the
// cipher in failure messages.
template <typename Cipher>
void nothingWrittenStoresNothingAndTamperedBodiesAreRefused(const char* tag) {
    SCOPED_TRACE(tag);
    TempDir dir;
    uint8_t keyBlock[CipherStream::kKeyBlockSize] = {1, 2, 3};
    const std::string path = dir.file("empty.enc");
    {
        StreamPtr file;
        openStreamInto(file, path.c_str(), StreamMode::kWrite, 0);
        Cipher writer(keyBlock);
        writer.setInner(std::move(file));
    }
    StreamPtr written = openStream(path.c_str());
    // Either outcome is accepted: no stream at all, or an open one of size 0. What must not appear
    // is an encrypted body around no text.
    EXPECT_TRUE(!written || written->size() == 0);

    // A body made with the key, then changed or cut.
    MappedBuffer body;
    {
        const std::string bodyPath = dir.file("b.enc");
        StreamPtr file;
        openStreamInto(file, bodyPath.c_str(), StreamMode::kWrite, 0);
        Cipher writer(keyBlock);
        writer.setInner(std::move(file));
        writer.write("secret text", 11);
    }
    StreamPtr stored = openStream(dir.file("b.enc").c_str());
    ASSERT_TRUE(stored);
    std::string bytes(reinterpret_cast<const char*>(stored->contents().data()), stored->contents().length());
    std::string flipped = bytes;
    flipped[20] ^= 1;
    uint8_t otherKey[CipherStream::kKeyBlockSize] = {9};
    struct Case {
        std::string input;
        const uint8_t* key;
    } cases[] = {{flipped, keyBlock}, {bytes.substr(0, 10), keyBlock}, {bytes, otherKey}};
    // Each case gets a fresh reader, because failed() keeps the outcome of a decode. Asking for
    // the contents starts the decoding, which must report once and leave nothing to read.
    for (const Case& c : cases) {
        Cipher reader(c.key);
        reader.setInner(memoryStream(c.input));
        int errors = errorsDuring([&] { EXPECT_TRUE(reader.contents().empty()); });
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(reader.failed());
    }
    // The untouched body with its own key still opens, which shows that the refusals above come
    // from the changes and not from a body that was bad to begin with.
    Cipher good(keyBlock);
    good.setInner(memoryStream(bytes));
    EXPECT_EQ(readInChunks(good), "secret text");
}

TEST(CipherStream, NothingWrittenStoresNothingAndTamperedBodiesAreRefused) {
    nothingWrittenStoresNothingAndTamperedBodiesAreRefused<CipherStream>("CipherStream");
    nothingWrittenStoresNothingAndTamperedBodiesAreRefused<XChaChaCipherStream>("XChaChaCipherStream");
}

// The two ciphers are different: a body of one does not open with the other under the same key block.
TEST(CipherStream, TheTwoCiphersDoNotOpenEachOthersBodies) {
    uint8_t keyBlock[CipherStream::kKeyBlockSize] = {4, 5, 6};
    TempDir dir;
    const auto write = [&](const char* name, bool second) {
        const std::string path = dir.file(name);
        StreamPtr file;
        openStreamInto(file, path.c_str(), StreamMode::kWrite, 0);
        std::unique_ptr<DecodingStream> writer;
        if (second) {
            writer = std::make_unique<XChaChaCipherStream>(keyBlock);
        } else {
            writer = std::make_unique<CipherStream>(keyBlock);
        }
        writer->setInner(std::move(file));
        writer->write("the same text", 13);
        // The body is stored at this point; without the reset the writer would live until the
        // lambda returns, after the file has been read.
        writer.reset();
        StreamPtr stored = openStream(path.c_str());
        return std::string(reinterpret_cast<const char*>(stored->contents().data()), stored->contents().length());
    };
    const std::string first = write("a.enc", false);
    const std::string second = write("b.xc", true);
    // With equal lengths, the refusal below cannot be put down to a body of the wrong size.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
    XChaChaCipherStream wrongKind(keyBlock);
    wrongKind.setInner(memoryStream(first));
    EXPECT_EQ(errorsDuring([&] { EXPECT_TRUE(wrongKind.contents().empty()); }), 1);
    CipherStream right(keyBlock);
    right.setInner(memoryStream(first));
    EXPECT_EQ(readInChunks(right), "the same text");
}

// Gives each test a new key pair, registered as an accepted public key, and collects the paths
// passed to the failure handler.
class SignedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // sodium_init gives 0 the first time and 1 when it has already run, so both count as
        // success; only a negative result is a failure.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey_, secretKey_);
        addSignaturePublicKey(publicKey_);
        setSignatureFailureHandler([this](const char* path) { failures_.push_back(path); });
    }
    void TearDown() override {
        clearSignaturePublicKeys();
        // The handler from SetUp captures this fixture and must not outlive it. It is replaced by
        // one that does nothing, since a null handler is refused and would leave the old one in
        // place.
        setSignatureFailureHandler([](const char*) {});
    }
    // Puts a block of 4 tag bytes and 64 signature bytes in front of the contents, so 1000 bytes
    // become 1068. The signature covers the contents alone, not the tag.
    std::string sign(const std::string& contents) {
        uint8_t signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const uint8_t*>(contents.data()), contents.size(),
                             secretKey_);
        return "Sig:" + std::string(reinterpret_cast<char*>(signature), sizeof signature) + contents;
    }

    uint8_t publicKey_[crypto_sign_PUBLICKEYBYTES];
    uint8_t secretKey_[crypto_sign_SECRETKEYBYTES];
    std::vector<std::string> failures_;
};

TEST_F(SignedFiles, OpeningHidesTheBlockAndChecksItWhenRequired) {
    TempDir dir;
    const std::string contents = pattern(1000);
    std::string forged = sign(contents);
    // Byte 10 lies inside the signature, which takes up bytes 4 to 67. The contents stay intact,
    // so an open that does not check still serves them unchanged.
    forged[10] ^= 1;
    struct Case {
        std::string file;
        unsigned mode;
        std::string served;
        bool failure;
    } cases[] = {
        {sign(contents), 0, contents, false},
        {sign(contents), StreamMode::kRequireSignature, contents, false},
        {forged, 0, contents, false}, // not checked without the mode
        {forged, StreamMode::kRequireSignature, forged, true},
        {contents, 0, contents, false},
        {contents, StreamMode::kRequireSignature, contents, true},
        {"Sig", StreamMode::kRequireSignature, "Sig", true},
        // A tag without a whole block: unchecked without the mode, served from where the contents would start.
        {"Sig:short", 0, "", false},
        {"Sig:short", StreamMode::kRequireSignature, "Sig:short", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = dir.file("f" + std::to_string(index++));
        ASSERT_TRUE(test::writeFile(path, c.file));
        failures_.clear();
        StreamPtr stream;
        // A failed check does not fail the open: it still answers 1 and the stream serves the
        // whole file, block included, while the handler is told. The index has already been
        // raised, so messages count from 1 while file names count from f0.
        EXPECT_EQ(openStreamInto(stream, path.c_str(), c.mode, 0), 1) << index;
        ASSERT_TRUE(Stream::isOpen(stream));
        EXPECT_TRUE(readInChunks(*stream) == c.served) << index;
        EXPECT_EQ(failures_.size(), c.failure ? 1u : 0u) << index;
    }
}

TEST(SignatureFailureHandler, NullIsReportedAndTheCurrentOneStays) {
    int calls = 0;
    setSignatureFailureHandler([&](const char*) { ++calls; });
    // The null is reported once and then ignored, so the signal that follows still reaches the
    // counting handler.
    EXPECT_EQ(errorsDuring([] { setSignatureFailureHandler(nullptr); }), 1);
    signalSignatureFailure("x");
    EXPECT_EQ(calls, 1);
    // Also drops the handler that refers to the local counter, before that counter goes out of
    // scope.
    setSignatureFailureHandler(reportSignatureFailure);
    EXPECT_EQ(errorsDuring([] { signalSignatureFailure("x"); }), 1);
    setSignatureFailureHandler([](const char*) {});
}

} // namespace
} // namespace ql
