// Links as the system hands them to the game: the crash-report folder a link names is empty or a plain
// folder name, never a path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "shell/ApplicationInfo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& url : {text, "qlgame://crashreport/" + text}) {
        const std::string name = ql::crashLinkFolderName(url);
        if (name.size() > ql::app_info::kMaxFolderName || name == "." || name == ".." ||
            name.find_first_of("/\\\0", 0, 3) != std::string::npos) {
            std::abort();
        }
    }
    ql::decodeBase64Lenient(text);
    return 0;
}
