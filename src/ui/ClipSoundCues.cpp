/*
 * Turns the frame labels of a clip into a stack of sound and music cues and plays them as playback
 * passes their frames. The constructor looks each label up in both data tables once and pushes the
 * hits from the last frame down, so update() needs to look only at the back of the vector. The
 * rows go to one process-wide player, set through setClipCuePlayer(); a cue that comes due while
 * no player is set is used up all the same.
 */
#include "ui/ClipSoundCues.h"

#include <cstring>
#include <utility>

#include "core/String.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

constexpr int kSoundTable = 4;
constexpr int kMusicTable = 12;
constexpr size_t kLabelLimit = 255; // a label longer than this is cut

// Built on first use, so it exists whichever of setClipCuePlayer() and update() runs first.
ClipCuePlayer& cuePlayer() {
    static ClipCuePlayer player;
    return player;
}

// The label up to its first '#' (and at most kLabelLimit bytes).
String cueName(const String& label) {
    const char* text = label.c_str();
    size_t length = std::strlen(text);
    if (length > kLabelLimit) {
        length = kLabelLimit;
    }
    // The search stays within the cut length. "hit#door slam" gives length 3; "#note" gives 0, an
    // empty name that the constructor skips.
    if (const void* hash = std::memchr(text, '#', length)) {
        length = static_cast<size_t>(static_cast<const char*>(hash) - text);
    }
    return String(text, static_cast<int>(length));
}


// The first music row of that name.
const GameData* findMusicRow(const String& name) {
    const DataTable* table = DataTables::getTable(kMusicTable);
    if (table == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const GameData* row = table->rowAt(i);
        if (row != nullptr && row->getName() == name) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

// The last sound row of that name (searched from the end of the table).
const GameData* findSoundRowByName(const String& name) {
    const DataTable* table = DataTables::getTable(kSoundTable);
    if (table == nullptr) {
        return nullptr;
    }
    for (int i = table->rowCount() - 1; i >= 0; --i) {
        const GameData* row = table->rowAt(i);
        if (row != nullptr && row->getName() == name) {
            return row;
        }
    }
    return nullptr;
}

void setClipCuePlayer(ClipCuePlayer player) { cuePlayer() = std::move(player); }

ClipSoundCues::ClipSoundCues(const MovieClip* clip) : clip_(clip) {
    if (clip_ == nullptr) {
        return;
    }
    // From the last frame down, so that the lowest frame ends last.
    for (int frame = clip_->getFrameCount() - 1; frame >= 0; --frame) {
        const String& label = clip_->getFrameLabel(frame);
        if (label.isEmpty()) {
            continue;
        }
        const String name = cueName(label);
        if (name.isEmpty()) {
            continue;
        }
        const GameData* sound = findSoundRowByName(name);
        const GameData* music = findMusicRow(name);
        // A label that names no row makes no cue; a name found in both tables makes one cue that
        // plays both.
        if (sound != nullptr || music != nullptr) {
            cues_.push_back({frame, sound, music, false});
        }
    }
}

ClipSoundCues::~ClipSoundCues() {
    cues_.clear();
    clip_ = nullptr;
}

bool ClipSoundCues::update() {
    if (clip_ == nullptr || cues_.empty() || clip_->getPlayState() >= MovieClip::kStopped) {
        return false;
    }
    // Copied, because pop_back() destroys the element before its rows are played.
    const Cue cue = cues_.back();
    if (cue.done || clip_->getCurrentFrame() < cue.frame) {
        return false;
    }
    cues_.pop_back();
    ++fired_;
    const ClipCuePlayer& player = cuePlayer();
    if (cue.sound != nullptr && player.playSound) {
        player.playSound(cue.sound);
    }
    if (cue.music != nullptr && player.playMusic) {
        player.playMusic(cue.music);
    }
    return true;
}

} // namespace ql
