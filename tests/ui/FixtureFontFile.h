#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "../text/FixtureFont.h"
#include "core/String.h"
#include "text/Font.h"
#include "text/GlyphCache.h"

// The in-memory fixture font written to a scratch file and opened at 20 px, with a glyph cache for the
// test's lifetime: 'A' advances 12, 'i' 6, a space 5, a character the font lacks (.notdef) 10 with
// an 8-unit box; ascent 16, descent 4.

namespace ql::test {

class FixtureFontFile {
public:
    FixtureFontFile() {
        path_ = (std::filesystem::temp_directory_path() /
                 ("ql_field_fixture_" + std::to_string(::getpid()) + "_" +
                  std::to_string(reinterpret_cast<uintptr_t>(this)) + ".ttf"))
                    .string();
        const std::vector<uint8_t> bytes = fixture::makeFixtureFont();
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        font_.reset(Font::createFromFile(String(path_.c_str()), 20));
        cache_ = GlyphCache::create(256, 256) != nullptr;
    }
    ~FixtureFontFile() {
        if (cache_) GlyphCache::destroy();
        std::remove(path_.c_str());
    }
    Font* font() const { return cache_ ? font_.get() : nullptr; }
    // The scratch file, for tests that open the font again (e.g. to register it by name).
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<Font> font_;
    bool cache_ = false;
};

} // namespace ql::test
