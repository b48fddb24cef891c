// The headless game client: for now it reports its version and what this build can do.
#include "core/BuildInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

void printUsage() {
    std::printf("usage: client [--content DIR] [--version] [--help]\n"
                "  --content DIR   the content folder (default: $QL_CONTENT_DIR, else ./content)\n");
}

bool isDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int main(int argc, char** argv) {
    std::string contentDir;
    if (const char* env = std::getenv("QL_CONTENT_DIR"); env && *env) contentDir = env;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printUsage();
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("client %s\n", ql::buildInfo().version);
            return 0;
        }
        if (!std::strcmp(argv[i], "--content") && i + 1 < argc) {
            contentDir = argv[++i];
            continue;
        }
        std::fprintf(stderr, "client: unknown option %s\n", argv[i]);
        printUsage();
        return 2;
    }
    if (contentDir.empty()) contentDir = "content";

    const ql::BuildInfo& info = ql::buildInfo();
    std::printf("client %s\n", info.version);
    std::printf("  build:      %s, %s%s\n", info.buildType, info.compiler, info.sanitizers ? ", sanitizers" : "");
    std::printf("  threads:    %u hardware threads\n", std::thread::hardware_concurrency());
    std::printf("  content:    %s%s\n", contentDir.c_str(), isDirectory(contentDir) ? "" : " (missing)");
    return 0;
}
