#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/MappedBuffer.h"
#include "core/String.h"

// How the model importer gets at the bytes of a model file: an opened-file record over the stream's whole
// contents, and the process-wide opener that hands the importer a reader for such a record.

namespace ql {

// A reader over the whole contents of an opened model file, from its first byte.
class ModelByteReader {
public:
    explicit ModelByteReader(MappedBuffer contents) : contents_(std::move(contents)) {}
    virtual ~ModelByteReader() = default;
    ModelByteReader(const ModelByteReader&) = delete;
    ModelByteReader& operator=(const ModelByteReader&) = delete;

    // Null once closed.
    const uint8_t* data() const { return contents_.data(); }
    uint64_t size() const { return contents_.length(); }
    const MappedBuffer& contents() const { return contents_; }
    bool isClosed() const { return closed_; }
    // Lets go of the contents; the reader then holds nothing.
    virtual void close();

private:
    MappedBuffer contents_;
    bool closed_ = false;
};

// {path, reader}: a model file opened for import. Destroying it closes the reader, then frees it.
struct OpenedModelFile {
    OpenedModelFile() = default;
    ~OpenedModelFile();
    OpenedModelFile(const OpenedModelFile&) = delete;
    OpenedModelFile& operator=(const OpenedModelFile&) = delete;

    // Opens the path through the virtual file system (openStream, mode 0). When it opens: `path` := path,
    // `size` := the stream's length and `reader` := a reader over the stream's whole contents, which is
    // read only when the length is at most `largest` (a larger file keeps no reader). The stream itself is
    // released either way. Whether the path opened.
    bool open(const String& path, uint64_t largest = std::numeric_limits<uint64_t>::max());

    String path;
    uint64_t size = 0;
    std::unique_ptr<ModelByteReader> reader;
};

// Hands out byte readers for opened model files; one process-wide instance serves the model importer.
class ModelFileOpener {
public:
    virtual ~ModelFileOpener() = default;
    // A new reader for the record: over the record's contents from the start when it holds a reader, else
    // over the file its path names (null when that does not open).
    virtual std::unique_ptr<ModelByteReader> open(const OpenedModelFile& record);
};

// The fixed folder under which a binary model's auxiliary files (its external buffers) live: each model
// has the folder named after its file's stem there.
extern const char* const kModelAuxiliaryRoot;

// The auxiliary root of a model path: base and path normalised (backslashes become '/', "." and ".."
// resolved); the stem is the path after its last '/', cut before its last '.'; the root is the stem alone
// when base is empty, base + stem when base ends with '/', else base + '/' + stem.
std::string modelAuxiliaryRoot(const std::string& base, const std::string& path);

// The auxiliary files of one import: names relative to a root folder, opened through the virtual file
// system. A name that could leave the root (absolute, with a ':' or a ".." component, or empty) opens
// nothing.
class ModelAuxiliaryFiles {
public:
    explicit ModelAuxiliaryFiles(std::string root) : root_(std::move(root)) {}
    const std::string& root() const { return root_; }
    // A reader over the whole file, or null when the name is refused, the file does not open or it is
    // larger than `largest` bytes.
    std::unique_ptr<ModelByteReader> open(const std::string& name, uint64_t largest) const;

private:
    std::string root_;
};

// A new ModelFileOpener becomes the process-wide opener; the previous one is freed once no import that
// took it is still using it.
void installDefaultModelFileOpener();
// Installs the given opener (null: the default one) for every later import.
void installModelFileOpener(std::shared_ptr<ModelFileOpener> opener);
// The process-wide opener (the default one, installed on first use). Safe from any thread.
std::shared_ptr<ModelFileOpener> modelFileOpener();

} // namespace ql
