#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle_view/view/CharacterVisual.h"
#include "core/String.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {

// The bar a battle makes from a row's bar clip file, given to a visual made without a battle: a clip whose
// body child (named as given) holds the fill, kY over the character. Kept until the visual is gone, since
// the visual's bar is made from it.
struct TestBar {
    static constexpr float kY = -90.0f;
    std::unique_ptr<ClipFile> file;

    void giveTo(CharacterVisual& visual, const char* bodyName = "body") {
        ClipFileWriter w;
        w.addShape(1, {{-40, -4, 40, 4, 60, 200, 60, 255}});
        w.addTimeline(2, {{1, "hp_fill"}});
        w.addTimeline(3, {{2, bodyName}});
        w.addExport("character_bar_enemy", 3);
        const std::vector<uint8_t> bytes = w.write();
        file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("bar.qc"));
        ASSERT_NE(file, nullptr);
        visual.barClip = file->instantiateExport("character_bar_enemy");
        ASSERT_NE(visual.barClip, nullptr);
        visual.barBody = visual.barClip->findMovieClip("body");
        visual.shown.barBaseY = kY;
        visual.barClip->setY(kY);
    }
};

} // namespace ql::test
