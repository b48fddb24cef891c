/*
 * Exercises helpers for reward rows, character labels and row references on loose objects that are
 * never put on a stage, and gathers the results in one printed line. Two badge rows are laid out
 * first and then reused: the first badge of the pair flashes and the nine pulse as a group. Rows
 * looked up by name then feed the labels, references and diagnostic texts.
 */
#include "main/HomeTourDisplayRows.h"

#include <memory>
#include <vector>

#include "ui/HudLayout.h"
#include "battle_view/hud/HudRowRefs.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "main/HomeTourLine.h"
#include "ui/DisplayObject.h"
#include "ui/TextField.h"

namespace {

// Nine badges of 600 / 9 units each and two of 100, as the reward rows lay them out.
struct BadgeRow {
    ql::Sprite container;
    // Owns the badges; the container above is given plain pointers to them.
    std::vector<std::unique_ptr<ql::Shape>> badges;
    BadgeRow(int count, float width) {
        for (int i = 0; i < count; ++i) {
            auto badge = std::make_unique<ql::Shape>();
            ql::ShapeItem item;
            item.rect = {0.0f, 0.0f, width, 40.0f};
            badge->setItems({item});
            container.addChild(badge.get());
            badges.push_back(std::move(badge));
        }
    }
    // Members are destroyed in reverse order, badges before the container, so the children are
    // detached first and the container never holds pointers to dead badges.
    ~BadgeRow() { container.removeAllChildren(); }
};

} // namespace

void runHomeTourDisplayRows(double seconds) {
    BadgeRow pair(2, 100.0f);
    const float pairWidth = ql::centreChildrenInRow(pair.container, 10.0f, 0.0f);
    // Nine badges of about 66.7 make 600 units, more than the 520 the row may take, so the squeeze
    // has work to do.
    BadgeRow nine(9, 600.0f / 9.0f);
    const float squeezed = ql::fitRowBelow520(nine.container, 0.0f);

    // Works on the first badge of the pair, after the row has been laid out.
    ql::ColourPulse flash{pair.badges[0].get(), 0.35f};
    flash.update(0.1f);
    ql::ColourPulseGroup group;
    // The group borrows the badges, so the row must outlive it.
    for (const auto& badge : nine.badges) group.clips.push_back(badge.get());
    group.time = 1.0f;
    group.duration = 1.0f;
    group.amplitude = 0.5f;
    // One update moves all nine; the print reads the first badge as a sample for the group.
    group.update(0.5f);

    const ql::Table23Data* base = ql::findInTable23(ql::String("archer_base"), nullptr);
    const ql::Table23Data* skin = ql::findInTable23(ql::String("duelist_skin"), nullptr);
    ql::TextField baseLabel;
    ql::TextField skinLabel;
    ql::setModeLabel(base, &baseLabel);
    ql::setModeLabel(skin, &skinLabel);

    ql::RowIndexRef plain;
    plain.setFromRow(base);
    ql::TypedRowRef typed;
    // The kind is set before the setters are called, as they go by it: the one for kind 25 takes
    // effect and the one for kind 43 does not.
    typed.kind = 25;
    typed.setForKind25(skin);
    typed.setForKind43(base); // another kind's setter leaves it
    const ql::String item("reward");
    // The pair holds the address of the string, so `item` has to stay alive until the text is
    // made.
    const auto rowPair = ql::makePair(base, &item);
    const ql::String pairText = ql::describeRowPair(rowPair.first, rowPair.second);
    // Joins both references in one list: the plain index paired with 0 and the typed one with 1.
    const ql::String idText = ql::describeIdList({{plain.get(), 0}, {typed.index, 1}});

    // The bow's labels of its two level entries, and of a row it does not list.
    const ql::Table29Data* bow = ql::findInTable29(ql::String("bow"), nullptr);
    const ql::String firstLabel = ql::rowColumnAtItem(bow, ql::findInTable57(ql::String("level_entry_a"), nullptr));
    const ql::String secondLabel = ql::rowColumnAtItem(bow, ql::findInTable57(ql::String("level_entry_b"), nullptr));
    // A character row is passed on purpose, to show what the lookup returns for an item the bow
    // does not list.
    const ql::String unlisted = ql::rowColumnAtItem(bow, base);
    // And the entry the bow lists under its second label.
    const ql::GameData* expert = ql::listedRowWithLabel(bow, secondLabel);

    printHomeTourLine(seconds,
                      "display rows: two badges cover %.0f, nine squeezed to %.0f. flash add %d, pulse add %d. "
                      "labels \"%s\" and \"%s\". refs %s %s. texture hero.xyz %s, solid.xyz %s, checker.xyz %s. "
                      "bow entries \"%s\", \"%s\", unlisted \"%s\", \"%s\" is %s",
                      pairWidth, squeezed, pair.badges[0]->getColorTransform().addRed,
                      nine.badges[0]->getColorTransform().addRed, baseLabel.getText().c_str(),
                      skinLabel.getText().c_str(), pairText.c_str(), idText.c_str(),
                      ql::existsWithAlternativeExtension(ql::String("textures/hero.xyz")) ? "found" : "missing",
                      ql::existsWithAlternativeExtension(ql::String("textures/solid.xyz")) ? "found" : "missing",
                      ql::existsWithAlternativeExtension(ql::String("textures/checker.xyz")) ? "found" : "missing",
                      firstLabel.c_str(), secondLabel.c_str(), unlisted.c_str(), secondLabel.c_str(),
                      expert != nullptr ? expert->getName().c_str() : "none");
}
