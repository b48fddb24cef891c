/*
 * Gives content tests a mounted scratch folder tree, a loopback HTTPS server and builders for the
 * data it serves. The fixture changes process-wide state, the virtual file system and the HTTP
 * transport settings, for as long as it lives, so two must not be alive at once. A test can build
 * bytes, put their digest into a manifest, serve both and then poll the code under test until it
 * is done.
 */
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FilesTestSupport.h"
#include "LoopbackHttpsServer.h"
#include "files/ContentUpdateTexts.h"
#include "files/FileOperations.h"
#include "files/FileTexts.h"
#include "files/VirtualFileSystem.h"
#include "port/http/HttpTransport.h"

namespace ql::test {

// Scratch standard folders mounted as the program mounts them (bundle, documents, the caches key), and a
// loopback HTTPS server that the downloads trust.
class ContentFixture : public ScratchDirectories {
public:
    ContentFixture() {
        createDirectory(documents);
        createDirectory(caches);
        VirtualFileSystem* files = VirtualFileSystem::instance();
        files->reset();
        files->setPrimary(resources);
        files->setSecondary(documents);
        files->removeNamed(filetexts::kCachesKey);
        files->addNamedDirectory(caches, filetexts::kCachesKey);
        HttpTransportSettings settings;
        // The server is a member, so it is already built when this body runs and its CA file can
        // be named here.
        settings.caFile = server.caFile();
        settings.connectTimeoutMs = 5000;
        settings.lowSpeedTimeSeconds = 10;
        setHttpTransportSettings(settings);
    }
    // Runs before the server member is destroyed, so the transport settings stop naming its CA
    // file first.
    ~ContentFixture() {
        setHttpTransportSettings(HttpTransportSettings());
        VirtualFileSystem::instance()->removeNamed(filetexts::kCachesKey);
        // The constructor never adds this key; removing it clears a mount made during the test.
        VirtualFileSystem::instance()->removeNamed(contenttexts::kGroupContentKey);
    }

    LoopbackHttpsServer server;
};

// Calls step until done() holds or 20 s pass; false on time-out.
inline bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        step();
        // Asked after the step and before the clock, so step runs at least once and a late success
        // still counts.
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline std::string sha1Of(const std::string& bytes) { return sha1Hex(bytes.data(), bytes.size()); }

inline std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Bytes that differ from one file to the next.
inline std::string patternBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

// One file object of a content manifest.
struct ManifestFile {
    ManifestFile(std::string name, std::string digest, bool download = true, bool first = true, std::string extra = "")
        : name(std::move(name)), digest(std::move(digest)), download(download), first(first), extra(std::move(extra)) {}

    std::string name;
    std::string digest;
    bool download;
    bool first;
    std::string extra; // further members, e.g. "\"skip\": true"
};

// Nothing is escaped: names, digests and extra go in as they are, so a caller must pass text that
// is valid inside JSON. An empty list gives "files": [].
inline std::string manifestJson(const std::string& version, const std::vector<ManifestFile>& files) {
    std::string text = "{\"sha\": \"" + version + "\", \"minVersion\": \"1.0.0\", \"files\": [";
    for (size_t i = 0; i < files.size(); ++i) {
        const ManifestFile& f = files[i];
        text += i ? ",\n" : "\n";
        text += "{\"name\": \"" + f.name + "\", \"sha\": \"" + f.digest + "\", \"download\": " +
                (f.download ? "true" : "false") + ", \"first\": " + (f.first ? "true" : "false");
        if (!f.extra.empty()) {
            text += ", " + f.extra;
        }
        text += "}";
    }
    return text + "]}";
}

} // namespace ql::test
