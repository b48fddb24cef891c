// Path normalisation and the path functions over arbitrary bytes: no crash, no read outside the strings,
// and the properties the file system relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "stream/PackReader.h"
#include "files/Paths.h"

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string once = input;
    ql::normalizePath(once);
    if (once.find('\\') != std::string::npos) {
        std::abort();
    }
    // Normalising is idempotent, except where the archive marker sits past the first component (the
    // key is then not a mount name, and a parent step may remove the marker itself).
    std::string slashed = input;
    for (char& c : slashed) {
        c = c == '\\' ? '/' : c;
    }
    const std::string key = ql::archiveKey(slashed);
    const bool markerInKey = key.size() >= 2 && key.back() == ':' && slashed.compare(key.size(), 1, "/") == 0;
    std::string twice = once;
    ql::normalizePath(twice);
    if (twice != once && (!ql::isArchivePath(slashed) || markerInKey)) {
        std::abort();
    }
    if (ql::isSafeRelativeName(input)) {
        // A safe name is already normal and stays relative.
        if (once != input || ql::isAbsolutePath(input)) {
            std::abort();
        }
    }

    // The other functions over a split of the input.
    const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    const std::string head = input.substr(0, cut);
    const std::string tail = input.substr(cut);
    (void)ql::archiveKey(input);
    (void)ql::pathInArchive(input);
    (void)ql::appendPathNormalized(head, tail);
    (void)ql::pathStartsWith(once, head);
    (void)ql::relativePath(once, head);
    (void)ql::fileName(input);
    (void)ql::identifierFromPath(input);
    (void)ql::fileStem(input, tail);
    std::string replaced = input;
    ql::replaceExtension(replaced, tail);
    ql::replaceFileName(replaced, head);
    return 0;
}
