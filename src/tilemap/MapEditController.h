#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "battle/TileMap.h"
#include "core/IntLists.h"

// The logic of the map editor: the edited arena (the battle's TileMap, with the editor's own link and part
// per cell), placing and removing tiles with their limits, position rules, 2x2 tiles and symmetry copies,
// undo steps, the marking of cells that break the map rules, and reading and writing map texts. Drawing,
// sounds and floating texts belong to the editing mode that owns the controller: it reads `feedback()`
// after each action.

namespace ql {

class TileKindSet;

// What the last action asks the owner to show or play.
struct MapEditFeedback {
    enum class Refusal { None, Limit, Forbidden };
    Refusal refusal = Refusal::None;
    bool placedSound = false;
    bool removedSound = false;
    // How many placements and removals of the action each ask for their sound (a symmetric placement
    // one per copy).
    int32_t placedSounds = 0;
    int32_t removedSounds = 0;
    int32_t highlightColumn = -1;
    int32_t highlightRow = -1;
    // A symmetric placement: every copy placed is highlighted (its cell, in copy order), and every copy
    // refused shows its refusal (text and sound), also when other copies were placed.
    std::vector<std::pair<int32_t, int32_t>> highlights;
    std::vector<Refusal> refusals;
};

// Mark codes of markInvalidCells.
enum MapMarkCode : int32_t {
    kMarkWallShape = 1,
    kMarkLoneW = 2,
    kMarkUnreachable = 3,
    kMarkForbidden = 4,
    kMarkSecondEight = 5,
    kMarkUnpairedTwo = 6,
};

class MapEditController {
public:
    // One replaced tile of a placement.
    struct ReplacedTile {
        int32_t column = 0;
        int32_t row = 0;
        const TileKind* kind = nullptr;
        int32_t link = -1;
    };
    // One placement of an undo step.
    struct Placement {
        ReplacedTile replaced[4];
        int32_t replacedCount = 0;
        int32_t column = 0;
        int32_t row = 0;
        const TileKind* kind = nullptr;
        int32_t link = -1;
    };

    explicit MapEditController(const TileKindSet& kinds);

    // ---- the edited map ----
    // A blank width x height map (false, reported, when the size is beyond what the map holds).
    bool resize(int32_t width, int32_t height);
    TileMap& map() { return *holder_.map(); }
    const TileMap& map() const { return *holder_.map(); }
    int32_t width() const { return map().width(); }
    int32_t height() const { return map().height(); }
    const TileKind* kindAt(int32_t column, int32_t row) const;
    int32_t linkAt(int32_t column, int32_t row) const;
    int32_t partAt(int32_t column, int32_t row) const;
    void setGameMode(int32_t mode) { mode_ = mode; }
    int32_t gameMode() const { return mode_; }
    void setSymmetry(int32_t symmetry) { symmetry_ = symmetry; }
    int32_t symmetry() const { return symmetry_; }
    void selectKind(const TileKind* kind) { selected_ = kind; }
    const TileKind* selectedKind() const { return selected_; }

    // ---- map texts ----
    // Fills the map from a map text for a tile set of width x height: checked and repaired up to four times;
    // an empty text, or one that cannot be repaired, leaves the map empty at that size. Returns the code
    // of the text that was used (0) or of the last failure.
    int32_t loadMapText(std::string_view text, int32_t width, int32_t height);
    // Fills the map from a plain grid of a template (one line per row, read as a battle reads a layout row:
    // the first row gives the width, unequal rows shift) of the map's size; characters the mode refuses
    // become empty. A numbered tile takes its link from the template's extras (a JSON text
    // as in a map text) at its cell, -1 without one.
    bool loadTemplateGrid(std::string_view grid, std::string_view extras = {});
    // Makes the map a shown map of the grid's size (one line per row, unequal rows shifted as the battle's
    // map reads them): every character stands for its kind, placeable or not, with the link of its letter. False, the map empty, when the grid does not parse.
    bool loadViewGrid(std::string_view grid);
    // Every cell covered by a 2x2 tile becomes one of its parts (rows in order); each load runs it.
    void markAllLargeTiles();
    // The map text of the edited map (header, sizes, rows, numbered tiles in mode 11, options).
    std::string writeMapText();
    // The text to send when saving: written, checked (a non-empty map required) and repaired; the code
    // is 0 when `out` may be sent.
    int32_t saveText(int32_t width, int32_t height, std::string& out);
    int32_t header() const { return header_; }
    void setHeader(int32_t header) { header_ = header; }
    // The map's option ids (the editor's int set): false when the id was already there / was not there.
    const std::vector<int32_t>& optionIds() const { return optionIds_.values(); }
    void clearOptionIds() { optionIds_.clear(); }
    const IntSet& optionSet() const { return optionIds_; }
    bool addOptionId(int32_t id);
    bool removeOptionId(int32_t id);
    // Flips the id in the option set (removed when held, added otherwise), marks the map changed and
    // answers whether the set holds the id afterwards.
    bool toggleOptionId(int32_t id);

    // ---- editing ----
    bool placeTile(const TileKind* kind, int32_t column, int32_t row, int32_t link, bool withFeedback, bool force);
    // Places the selected kind at the cell and at its symmetric copies (each under the rules of
    // placeTile; a block already there turns). Returns the tiles placed; feedback() then tells of the
    // whole placement: a refusal only when no copy was placed (the first copy's reason), the sounds and
    // the highlight of the first copy placed.
    int32_t placeWithSymmetry(int32_t column, int32_t row);
    bool symmetricPosition(int32_t copy, int32_t& column, int32_t& row, bool large) const;
    void clearCell(int32_t column, int32_t row);
    void markLargeTileParts(int32_t column, int32_t row);
    // Counts the tiles of every kind; then the owner's palette is told (afterRecount).
    void recountKinds();
    std::function<void()> afterRecount;
    bool canPlaceMore(const TileKind* kind) const;
    int32_t kindLimit(const TileKind* kind) const;
    void setKindLimit(const TileKind* kind, int32_t limit) { limits_[kind] = limit; }
    // The least and most tiles of a kind a map of the mode holds (0: no bound) and whether a drag paints
    // it along a line; a kind without limits has none and is paintable. A null kind is ignored.
    void setTileLimits(const TileKind* kind, int32_t min, int32_t max, bool paintable);
    int32_t kindMinimum(const TileKind* kind) const;
    bool isPaintable(const TileKind* kind) const;
    // Replaces every kind's limits with those of the game mode: the spawn markers '1' and '2' three each
    // (ten of '1' and none of '2' in mode 6, the reverse in mode 9), the mode's own objects (two '8' in
    // mode 2, one to three in mode 17; three '6' and '7' in mode 5; five to ten numbered tiles in mode 11),
    // and in every mode: no blocks, up to 50 of '4' (the only one painted), two of each paired kind and
    // up to 20 of 'y'.
    void applyModeTileLimits();
    int32_t kindCount(const TileKind* kind) const;
    int32_t nextNumberedIndex(const TileKind* kind) const;
    void beginUndoStep();
    // Closes the current undo step: a step that recorded nothing is dropped.
    void endUndoStep();
    bool undo();
    bool redo();
    int32_t undoStepIndex() const { return stepIndex_; }
    int32_t undoStepCount() const { return static_cast<int32_t>(steps_.size()); }
    const std::vector<Placement>& undoStep(int32_t index) const { return steps_[static_cast<size_t>(index)]; }
    void clearUndo();
    // Marks the bad cells, recounts, sets `changed`.
    void afterEdit();

    // ---- bad cells ----
    bool markInvalidCells();
    const std::vector<int32_t>& marks() const { return marks_; } // cell indices
    const std::vector<int32_t>& relatedCells() const { return related_; }
    int32_t markCode() const { return markCode_; }
    int32_t markCodeAt(int32_t index) const;
    // Marks the cell (once) with the code; the first mark since the last run sets markCode().
    void addMark(int32_t index, int32_t code);
    void addRelatedCell(int32_t index);
    // Cells holding the kind.
    int32_t countKind(const TileKind* kind) const;

    const MapEditFeedback& feedback() const { return feedback_; }
    bool isDirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    const TileKindSet& kinds() const { return kinds_; }
    bool isChanged() const { return changed_; }
    void clearChanged() { changed_ = false; }
    bool numberedChanged() const { return numberedChanged_; }
    // Numbers the numbered tiles 0, 1, 2 … again in the order of their old numbers (the first cell of
    // each number 0 to 19 counts), each change recorded in the current undo step; clears
    // numberedChanged(). Returns the tiles renumbered.
    int32_t renumberTiles();
    int32_t lastCell() const { return lastCell_; }

private:
    int32_t index(int32_t column, int32_t row) const { return column + row * map().width(); }
    bool inGrid(int32_t column, int32_t row) const;
    void setCell(int32_t column, int32_t row, const TileKind* kind, int32_t link, int32_t part);
    int32_t symbolAt(int32_t column, int32_t row) const;
    bool isLarge(const TileKind* kind) const;
    void anchorOf(int32_t& column, int32_t& row) const;
    void putTile(const TileKind* kind, int32_t column, int32_t row, int32_t link);

    const TileKindSet& kinds_;
    // The edited map: replaced by a blank one of the new size on every resize.
    TileMapHolder holder_;
    std::vector<int32_t> links_;
    std::vector<int32_t> parts_;
    std::vector<int32_t> markCodes_;
    int32_t mode_ = 0;
    int32_t symmetry_ = 0;
    int32_t header_ = 0;
    const TileKind* selected_ = nullptr;
    IntSet optionIds_;
    std::vector<std::vector<Placement>> steps_;
    int32_t stepIndex_ = -1;
    std::unordered_map<const TileKind*, int32_t> counts_;
    std::unordered_map<const TileKind*, int32_t> limits_;
    std::unordered_map<const TileKind*, int32_t> minimums_;
    std::unordered_map<const TileKind*, bool> paintable_;
    std::vector<int32_t> marks_;
    std::vector<int32_t> related_;
    int32_t markCode_ = -1;
    MapEditFeedback feedback_;
    bool dirty_ = false;
    bool changed_ = false;
    bool numberedChanged_ = false;
    int32_t lastCell_ = -1;
};

} // namespace ql
