// Opening and reading a 1 MB file through the virtual file system, against plain open/read/close; opening
// alone, against the system calls a stream that knows its length makes (open, fstat, close) and against a
// bare open/close: of distinct files in turn (`Many`), of paths the file system has never been asked for
// (`Cold`), and of one path again and again (`Cached`, answered with a duplicate of a held descriptor);
// asking whether a missing file exists, against one stat.
//
//   cmake --build build/release --target vfs_bench && build/release/bench/vfs_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../../tests/stream/PackBuilder.h"
#include "stream/OpenStream.h"
#include "files/ArchiveMount.h"
#include "files/VirtualFileSystem.h"

namespace {

constexpr size_t kFileSize = 1 << 20;
constexpr const char* kVirtualPath = "data/level.bin";
// Files opened in turn, each once per round: more than the file system keeps open between opens.
constexpr int kManyFiles = 256;

std::string manyName(int i) { return "data/many/f" + std::to_string(i) + ".bin"; }

// A scratch folder with the bundle holding the 1 MB file, 50 more folders and 50 packs.
struct Fixture {
    std::string root;
    std::string bundle;
    std::string filePath;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ql-vfs-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        bundle = root + "/bundle";
        std::filesystem::create_directories(bundle + "/data");
        filePath = bundle + "/" + kVirtualPath;
        std::string bytes(kFileSize, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 31 + 7);
        }
        write(filePath, bytes);
        std::filesystem::create_directories(bundle + "/data/many");
        for (int i = 0; i < kManyFiles; ++i) {
            write(manyPath(i), "many");
        }
        for (int i = 0; i < 50; ++i) {
            std::filesystem::create_directories(root + "/dir" + std::to_string(i) + "/other");
            write(root + "/dir" + std::to_string(i) + "/other/file.txt", "x");
            write(root + "/pack" + std::to_string(i) + ".qlp",
                  ql::test::buildPack({{"other/entry" + std::to_string(i) + ".txt", "entry"}}));
        }
    }
    std::string manyPath(int i) const { return bundle + "/" + manyName(i); }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    static void write(const std::string& path, const std::string& bytes) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
        ::close(fd);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DirectOpenRead(benchmark::State& state) {
    std::vector<char> buffer(kFileSize);
    const std::string& path = fixture().filePath;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t total = 0;
        while (total < kFileSize) {
            ssize_t got = ::read(fd, buffer.data() + total, kFileSize - total);
            if (got <= 0) {
                break;
            }
            total += static_cast<size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
        if (total != kFileSize) {
            state.SkipWithError("short read");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

// range(0): mounts in the list besides the primary (0 or 49); range(1): 0 folder mounts, 1 pack mounts.
void BM_VfsOpenRead(benchmark::State& state) {
    Fixture& f = fixture();
    ql::VirtualFileSystem vfs;
    vfs.setPrimary(f.bundle);
    for (int i = 0; i < state.range(0); ++i) {
        if (state.range(1) == 0) {
            vfs.addDirectory(f.root + "/dir" + std::to_string(i), "dir" + std::to_string(i));
        } else {
            ql::StreamPtr pack(ql::openPlainFile(0, (f.root + "/pack" + std::to_string(i) + ".qlp").c_str(),
                                                 ql::StreamMode::kWritableMapping, 0));
            if (!vfs.mountArchiveStream(pack, vfs.primary())) {
                state.SkipWithError("pack not mounted");
                return;
            }
        }
    }
    std::vector<char> buffer(kFileSize);
    for (auto _ : state) {
        ql::StreamPtr stream(vfs.open(kVirtualPath, 0));
        uint64_t got = stream ? stream->read(buffer.data(), kFileSize) : 0;
        benchmark::DoNotOptimize(buffer.data());
        if (got != kFileSize) {
            state.SkipWithError("short read");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

// range(0) listed mounts besides the primary, range(1) 0 for folder mounts and 1 for pack mounts.
void addMounts(benchmark::State& state, ql::VirtualFileSystem& vfs) {
    Fixture& f = fixture();
    vfs.setPrimary(f.bundle);
    for (int i = 0; i < state.range(0); ++i) {
        if (state.range(1) == 0) {
            vfs.addDirectory(f.root + "/dir" + std::to_string(i), "dir" + std::to_string(i));
        } else {
            ql::StreamPtr pack(ql::openPlainFile(0, (f.root + "/pack" + std::to_string(i) + ".qlp").c_str(),
                                                 ql::StreamMode::kWritableMapping, 0));
            if (!vfs.mountArchiveStream(pack, vfs.primary())) {
                state.SkipWithError("pack not mounted");
                return;
            }
        }
    }
}

void BM_DirectOpenClose(benchmark::State& state) {
    const std::string& path = fixture().filePath;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        ::close(fd);
    }
}

// What opening a stream that knows its length costs in system calls alone: open, fstat, close.
void BM_DirectOpenStatClose(benchmark::State& state) {
    const std::string& path = fixture().filePath;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        benchmark::DoNotOptimize(::fstat(fd, &status));
        ::close(fd);
    }
}

// The least a lookup that must see every change made before it can cost: open and close, plus the one
// system call that asks whether change notices are queued for the watched folders (as the folder indexes
// of the file system do before answering).
void BM_DirectOpenCloseNoticeCheck(benchmark::State& state) {
    const Fixture& f = fixture();
    const int notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(notices, f.bundle.c_str(), IN_CREATE | IN_DELETE | IN_MOVE);
    ::inotify_add_watch(notices, (f.bundle + "/data").c_str(), IN_CREATE | IN_DELETE | IN_MOVE);
    for (auto _ : state) {
        int pending = 0;
        benchmark::DoNotOptimize(::ioctl(notices, FIONREAD, &pending));
        int fd = ::open(f.filePath.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        ::close(fd);
    }
    ::close(notices);
}

// The system calls of an open through a folder mount: the file opened inside the mount's folder, held open
// (openat), and closed, with the one look at the change notices that keeps the mount's index exact.
void BM_DirectOpenAtCloseNoticeCheck(benchmark::State& state) {
    const Fixture& f = fixture();
    const int notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(notices, f.bundle.c_str(), IN_CREATE | IN_DELETE | IN_MOVE);
    ::inotify_add_watch(notices, (f.bundle + "/data").c_str(), IN_CREATE | IN_DELETE | IN_MOVE);
    const int folder = ::open(f.bundle.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (auto _ : state) {
        int pending = 0;
        benchmark::DoNotOptimize(::ioctl(notices, FIONREAD, &pending));
        int fd = ::openat(folder, kVirtualPath, O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        ::close(fd);
    }
    ::close(folder);
    ::close(notices);
}

// One path opened again and again: after its first opens the file system keeps the file open and answers
// each open with a duplicate of that descriptor (`fcntl(F_DUPFD_CLOEXEC)`), so no open is timed here. The
// cached case's own figure, against BM_DirectOpenClose of the same path.
void BM_VfsOpenCloseCached(benchmark::State& state) {
    ql::VirtualFileSystem vfs;
    addMounts(state, vfs);
    for (auto _ : state) {
        ql::StreamPtr stream(vfs.open(kVirtualPath, 0));
        if (!stream) {
            state.SkipWithError("not opened");
            break;
        }
    }
}

// Opening 256 files in turn, each once per round (more files than the file system keeps open).
void BM_DirectOpenCloseMany(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < kManyFiles; ++i) {
        paths.push_back(fixture().manyPath(i));
    }
    size_t next = 0;
    for (auto _ : state) {
        int fd = ::open(paths[next].c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        if (fd < 0) {
            state.SkipWithError("not opened");
            break;
        }
        ::close(fd);
        next = (next + 1) % paths.size();
    }
}

void BM_VfsOpenCloseMany(benchmark::State& state) {
    ql::VirtualFileSystem vfs;
    addMounts(state, vfs);
    std::vector<std::string> names;
    for (int i = 0; i < kManyFiles; ++i) {
        names.push_back(manyName(i));
    }
    size_t next = 0;
    for (auto _ : state) {
        ql::StreamPtr stream(vfs.open(names[next], 0));
        if (!stream) {
            state.SkipWithError("not opened");
            break;
        }
        next = (next + 1) % names.size();
    }
}

// Cold paths: the 256 files in turn, each opened once by a file system that has never been asked for it.
// After every 256 opens the file system is deleted and a new one with the same mounts is made, both with
// the timing paused; so the timed opens include the first look at the folder (its index read and watched)
// shared by the 256 files, and no open finds a path it has planned or a file it holds open.
void BM_VfsOpenCloseCold(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < kManyFiles; ++i) {
        names.push_back(manyName(i));
    }
    std::unique_ptr<ql::VirtualFileSystem> vfs;
    size_t next = 0;
    for (auto _ : state) {
        if (next == 0) {
            state.PauseTiming();
            vfs.reset();
            vfs = std::make_unique<ql::VirtualFileSystem>();
            addMounts(state, *vfs);
            state.ResumeTiming();
        }
        ql::StreamPtr stream(vfs->open(names[next], 0));
        if (!stream) {
            state.SkipWithError("not opened");
            break;
        }
        next = (next + 1) % names.size();
    }
}

// The reference of BM_VfsOpenCloseCold: the same opens and closes with the timing paused as often.
void BM_DirectOpenCloseCold(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < kManyFiles; ++i) {
        paths.push_back(fixture().manyPath(i));
    }
    size_t next = 0;
    for (auto _ : state) {
        if (next == 0) {
            state.PauseTiming();
            state.ResumeTiming();
        }
        int fd = ::open(paths[next].c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        if (fd < 0) {
            state.SkipWithError("not opened");
            break;
        }
        ::close(fd);
        next = (next + 1) % paths.size();
    }
}

void BM_DirectStatMissing(benchmark::State& state) {
    const std::string path = fixture().bundle + "/data/missing.bin";
    for (auto _ : state) {
        struct stat status {};
        benchmark::DoNotOptimize(::stat(path.c_str(), &status));
    }
}

void BM_VfsExistsMissing(benchmark::State& state) {
    ql::VirtualFileSystem vfs;
    addMounts(state, vfs);
    for (auto _ : state) {
        if (vfs.exists("data/missing.bin")) {
            state.SkipWithError("found");
            break;
        }
    }
}

void BM_DirectStatPresent(benchmark::State& state) {
    const std::string& path = fixture().filePath;
    for (auto _ : state) {
        struct stat status {};
        benchmark::DoNotOptimize(::stat(path.c_str(), &status));
    }
}

void BM_VfsExistsPresent(benchmark::State& state) {
    ql::VirtualFileSystem vfs;
    addMounts(state, vfs);
    for (auto _ : state) {
        if (!vfs.exists(kVirtualPath)) {
            state.SkipWithError("not found");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_DirectOpenClose);
BENCHMARK(BM_DirectOpenStatClose);
BENCHMARK(BM_DirectOpenCloseNoticeCheck);
BENCHMARK(BM_DirectOpenAtCloseNoticeCheck);
BENCHMARK(BM_VfsOpenCloseCached)->Args({0, 0})->Args({50, 0})->Args({50, 1})->ArgNames({"mounts", "packs"});
BENCHMARK(BM_DirectOpenCloseMany);
BENCHMARK(BM_VfsOpenCloseMany)->Args({0, 0})->Args({50, 0})->Args({50, 1})->ArgNames({"mounts", "packs"});
BENCHMARK(BM_DirectOpenCloseCold);
BENCHMARK(BM_VfsOpenCloseCold)->Args({0, 0})->Args({50, 0})->Args({50, 1})->ArgNames({"mounts", "packs"});
BENCHMARK(BM_DirectStatMissing);
BENCHMARK(BM_VfsExistsMissing)->Args({0, 0})->Args({50, 0})->Args({50, 1})->ArgNames({"mounts", "packs"});
BENCHMARK(BM_DirectStatPresent);
BENCHMARK(BM_VfsExistsPresent)->Args({0, 0})->Args({50, 0})->Args({50, 1})->ArgNames({"mounts", "packs"});
BENCHMARK(BM_DirectOpenRead);
BENCHMARK(BM_VfsOpenRead)->Args({0, 0})->Args({49, 0})->Args({49, 1})->ArgNames({"mounts", "packs"});
