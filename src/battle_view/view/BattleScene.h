#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"
#include "battle_view/view/EffectPlayers.h"

// The battle's scene of arena-object models: the nodes the object visuals place, each a model file shown
// at a logic point in one of the scene's five node layers, with its own play state (time, play range,
// looping), hidden model parts and an optional emphasis. The visuals move and turn their nodes every
// frame; a node lives until its visual removes it. Main thread only.

namespace ql {

struct Matrix4;
class Skeleton;

struct BattleSceneNode {
    // The time a node's animation runs when its model does not say otherwise.
    static constexpr float kDefaultDuration = 120.0f;

    String model;
    int32_t layer = 0;
    bool castsShadow = false;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float angle = 0.0f; // degrees
    // The node's size (1: the model's own), its tilt up or down (degrees) and whether it is drawn.
    float scale = 1.0f;
    float pitch = 0.0f;
    bool visible = true;
    float duration = kDefaultDuration;
    float time = 0.0f;
    float rangeStart = 0.0f;
    float rangeEnd = kDefaultDuration;
    bool looping = true;
    bool playing = true;
    // The scale the scene's emphasis pass gives the node (0: not emphasised).
    float emphasis = 0.0f;
    // The model's own clip children (a counter's items): whether they play, and the frame they show
    // once stopped back at their start.
    bool childClipsPlaying = true;
    int32_t childClipFrame = 0;

    // time = min(range start + offset, range end), never below the range start.
    void setTime(float offset);
    void setPlayRange(float from, float to);
    // Stops at the play range's start.
    void stopAtStart();
    // Plays from the play range's start.
    void playFromStart();
    void playChildClips() { childClipsPlaying = true; }
    // Stops the clip children where they are, or back at their first frame.
    void stopChildClips(bool toFirstFrame) {
        childClipsPlaying = false;
        if (toFirstFrame) childClipFrame = 0;
    }
    // The model's items, one per part of its file, by name: shared with every node of the model until the
    // node takes its own copies (copyItems), so that they animate apart from the others'.
    struct Item {
        String name;
        bool ownCopy = false;
    };
    std::vector<Item> items;
    // Every item not yet copied becomes the node's own copy; the number copied.
    int32_t copyItems();
    // The items whose names contain `from` (the first such only, with firstOnly) get it replaced by `to`;
    // the number renamed (0 for an empty `from`).
    int32_t renameItems(const String& from, const String& to, bool firstOnly);
    int32_t ownItemCopies() const;
    void setPartVisible(const String& part, bool visible);
    bool isPartVisible(const String& part) const;
    size_t hiddenPartCount() const { return hiddenParts_.size(); }

private:
    std::vector<String> hiddenParts_;
};

// The battle's scene is also the context the battle's effects report to: an effect started in the battle
// view raises its duration to the effect's duration hint.
class BattleScene : public EffectContext {
public:
    BattleScene();
    ~BattleScene();
    BattleScene(const BattleScene&) = delete;
    BattleScene& operator=(const BattleScene&) = delete;
    static constexpr int32_t kLayerCount = 5;
    // The model names an arena-object row gives for "the arena's own model" and "its alternative": a node
    // asked for one shows the arena's model (arenaModel) or its alternative (alternativeModel; the lite
    // model when the client started in its lite mode, startupMode 1) instead. An empty name held leaves
    // the stand-in as it is.
    static constexpr const char* kArenaModelStandIn = "arena_model";
    static constexpr const char* kAlternativeModelStandIn = "arena_model_alt";
    static constexpr const char* kLiteArenaModel = "arena_model_lite";
    static constexpr int32_t kLiteStartupMode = 1;
    String arenaModel;
    String alternativeModel;
    int32_t startupMode = 0;
    // The model a node asked for `model` shows (the stand-ins above replaced).
    String substitutedModel(const String& model) const;

    // A node of `model` (substitutedModel) in `layer` at the logic point, turned by `angle` degrees; null
    // (nothing made) for an empty model name or a layer outside 0..4.
    BattleSceneNode* createNode(const String& model, int32_t layer, bool castsShadow, float x, float y, float z,
                                float angle);
    // Takes the node out of the scene (its emphasis with it); false for a node the scene does not hold.
    bool removeNode(const BattleSceneNode* node);
    // False (the node stays where it is) for a layer outside 0..4 or a node the scene does not hold.
    bool moveNodeToLayer(BattleSceneNode* node, int32_t layer);
    void emphasiseNode(BattleSceneNode* node, float scale);
    // The first node showing that model (null: none).
    BattleSceneNode* findNodeByModel(const String& model) const;
    bool holds(const BattleSceneNode* node) const;
    // A named node of a node's model: the point (logic units) where the model's node stands once the scene
    // node places it (moved to its point, turned by its angle about the vertical, tilted by its pitch and
    // sized by its scale) and the cube root of the product of its three axis lengths. False (the outputs
    // untouched) when the model's file does not load or has no node of that name. The model's file is the
    // model name itself when it names a file (it has an extension), else models/<name>.qlm; each file's
    // parts are read once, every part a named node.
    bool findNodePoint(const BattleSceneNode& node, const String& name, float& x, float& y, float& z, float& scale);
    static String modelFilePath(const String& model);
    static Matrix4 nodeMatrix(const BattleSceneNode& node);

    int32_t nodeCount() const { return static_cast<int32_t>(nodes_.size()); }
    int32_t nodesInLayer(int32_t layer) const;
    int32_t emphasisedCount() const;
    // Nodes made over the scene's life.
    int32_t nodesMade() const { return made_; }
    // Every node, in the order they were made.
    template <typename F>
    void forEachNode(F&& f) const {
        for (const auto& node : nodes_) f(*node);
    }
    // Item copies released with the nodes that held them.
    int64_t itemCopiesReleased() const { return itemCopiesReleased_; }

private:
    // The node trees of the model files asked so far (null: the file has no model).
    std::map<std::string, std::unique_ptr<Skeleton>> skeletons_;
    std::vector<std::unique_ptr<BattleSceneNode>> nodes_;
    int32_t made_ = 0;
    int64_t itemCopiesReleased_ = 0;
    // The node tree of a model's file, read once (null: the model has no file or it does not load).
    const Skeleton* modelSkeleton(const String& model);
};

} // namespace ql
