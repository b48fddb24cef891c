#pragma once

#include <array>
#include <memory>

#include "core/String.h"

// The three parts of a clip row's picture, each shown in a named slot of a host clip and played from
// its show animation: part i is the export "<export><kPartSuffixes[i]>" of the row's clip file, put into
// the host's child clip kSlotNames[i]. A part whose export or slot is missing is left out; a row none of
// whose parts can be shown is reported. With `shownAtOnce` the parts stop at their last frame instead of
// playing. The animator owns the parts and takes them out of their slots when reset or destroyed.

namespace ql {

class ClipFile;
class MovieClip;
class Table52Data;

class PartsAnimator {
public:
    static constexpr int kPartCount = 3;
    static constexpr const char* kSlotNames[kPartCount] = {"part_back", "part_main", "part_front"};
    static constexpr const char* kPartSuffixes[kPartCount] = {"_back", "", "_front"};
    static constexpr const char* kShowLabel = "show";

    PartsAnimator() = default;
    PartsAnimator(const ClipFile* file, const String& exportName, MovieClip* host, bool shownAtOnce);
    // The row's clip file (loaded in the clip-file registry) and export.
    PartsAnimator(const Table52Data* row, MovieClip* host, bool shownAtOnce);
    ~PartsAnimator();
    PartsAnimator(const PartsAnimator&) = delete;
    PartsAnimator& operator=(const PartsAnimator&) = delete;

    // Same as the constructors, after a reset.
    static std::unique_ptr<PartsAnimator> construct(const Table52Data* row, MovieClip* host, bool shownAtOnce);
    // Takes the parts out of their slots and deletes them; forgets the host and the row. Harmless when
    // already empty.
    PartsAnimator& reset();

    MovieClip* host() const { return host_; }
    const Table52Data* row() const { return row_; }
    MovieClip* part(int index) const;
    int partCount() const;

private:
    void build(const ClipFile* file, const String& exportName, bool shownAtOnce);

    const Table52Data* row_ = nullptr;
    MovieClip* host_ = nullptr;
    std::array<std::unique_ptr<MovieClip>, kPartCount> parts_;
};

} // namespace ql
