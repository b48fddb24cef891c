/*
 * Opens model files and their auxiliary files through the virtual file system and hands out
 * readers over their bytes. An OpenedModelFile holds the path, length and reader of one file; the
 * opener turns such a record into a fresh reader, from the record's contents or by opening the
 * path again. The process-wide opener sits in one slot behind one mutex and is shared by
 * shared_ptr, so replacing it does not disturb an import that already took it.
 */
#include "models/ModelFileOpener.h"

#include <algorithm>
#include <mutex>

#include "files/Paths.h"
#include "stream/OpenStream.h"
#include "stream/Stream.h"

namespace ql {

namespace {

std::mutex& modelFileOpenerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ModelFileOpener>& modelFileOpenerSlot() {
    static std::shared_ptr<ModelFileOpener> opener;
    return opener;
}

} // namespace

void ModelByteReader::close() {
    contents_ = MappedBuffer();
    closed_ = true;
}

OpenedModelFile::~OpenedModelFile() {
    if (reader != nullptr) {
        reader->close();
        reader.reset();
    }
}

bool OpenedModelFile::open(const String& filePath, uint64_t largest) {
    StreamPtr stream = openStream(filePath, 0);
    if (!Stream::isOpen(stream)) {
        return false;
    }
    // The record changes from here on, so a path that does not open leaves the previous path, size
    // and reader in place.
    path = filePath;
    size = stream->size();
    if (reader != nullptr) {
        reader->close();
    }
    reader.reset();
    // The length is compared before contents() is called, so a file over the bound is never read.
    if (size <= largest) {
        reader = std::make_unique<ModelByteReader>(stream->contents());
    }
    return true;
}

std::unique_ptr<ModelByteReader> ModelFileOpener::open(const OpenedModelFile& record) {
    // A closed reader counts as none: its contents are gone, so the path is opened again.
    if (record.reader != nullptr && !record.reader->isClosed()) {
        return std::make_unique<ModelByteReader>(record.reader->contents());
    }
    OpenedModelFile opened;
    if (!opened.open(record.path)) {
        return nullptr;
    }
    return std::move(opened.reader);
}

void installModelFileOpener(std::shared_ptr<ModelFileOpener> opener) {
    if (opener == nullptr) {
        opener = std::make_shared<ModelFileOpener>();
    }
    std::shared_ptr<ModelFileOpener> previous;
    {
        std::lock_guard<std::mutex> lock(modelFileOpenerMutex());
        previous = std::move(modelFileOpenerSlot());
        modelFileOpenerSlot() = std::move(opener);
    }
    // `previous` is freed here, outside the lock (or by the last import still holding it).
}

void installDefaultModelFileOpener() { installModelFileOpener(nullptr); }

std::shared_ptr<ModelFileOpener> modelFileOpener() {
    std::lock_guard<std::mutex> lock(modelFileOpenerMutex());
    if (modelFileOpenerSlot() == nullptr) {
        modelFileOpenerSlot() = std::make_shared<ModelFileOpener>();
    }
    return modelFileOpenerSlot();
}

const char* const kModelAuxiliaryRoot = "aux/";

std::string modelAuxiliaryRoot(const std::string& base, const std::string& path) {
    std::string root = normalizedPath(base);
    std::string stem = normalizedPath(path);
    const size_t slash = stem.rfind('/');
    if (slash != std::string::npos) stem.erase(0, slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    return appendPath(root, stem);
}

namespace {

// Splits at both separators: "a/../b" and "..\\b" are refused, while "a..b" passes because no
// whole component equals "..".
bool isAuxiliaryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::unique_ptr<ModelByteReader> ModelAuxiliaryFiles::open(const std::string& name, uint64_t largest) const {
    if (!isAuxiliaryName(name)) return nullptr;
    OpenedModelFile file;
    // An oversized file still opens and merely has no reader, hence the extra tests.
    if (!file.open(String(appendPath(root_, name).c_str()), largest) || file.size > largest || file.reader == nullptr) {
        return nullptr;
    }
    return std::move(file.reader);
}

} // namespace ql
