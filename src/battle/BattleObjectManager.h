#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Owns every game object of one battle. Ids are (type + 1) x 1,000,000 + a per-type counter, the list is
// kept in ascending id order (so characters come first), every pass runs in id order, and removal runs
// until no object asks for it; two simulations that start alike therefore create, update and remove their
// objects alike. Main thread only.

namespace ql {

class Battle;
class BattlePlayer;
class CharacterObject;
class GameObject;
class TileMap;
struct ObjectRow;
struct TeamMarker;

class BattleObjectManager {
public:
    BattleObjectManager();
    ~BattleObjectManager();
    BattleObjectManager(const BattleObjectManager&) = delete;
    BattleObjectManager& operator=(const BattleObjectManager&) = delete;

    // Takes ownership. A null object, a type outside 0..3 or a duplicate id is reported and refused (the
    // object is deleted); returns whether it was added.
    bool add(GameObject* object);
    void updateAll();
    void removeDeadObjects();
    // Removes the dead objects, clears the frame input of the players, then postTick on every object.
    void resetFrameInput(const std::vector<BattlePlayer*>& players);

    int32_t indexOfId(int32_t id) const;
    GameObject* getObjectById(int32_t id) const;
    GameObject* findPositiveId(int32_t id) const { return id <= 0 ? nullptr : getObjectById(id); }
    GameObject* getObjectByIdOfType(int32_t id, int32_t type) const;
    int32_t countSameDataBefore(const GameObject* object) const;
    const std::vector<GameObject*>& objects() const { return objects_; }
    const std::vector<CharacterObject*>& characters() const { return characters_; }
    const std::vector<GameObject*>& projectiles() const { return projectiles_; }
    const std::vector<GameObject*>& type2Objects() const { return type2_; }
    const std::vector<GameObject*>& type3Objects() const { return type3_; }
    void appendCharacters(std::vector<CharacterObject*>& out) const;
    void appendProjectiles(std::vector<GameObject*>& out) const;
    void appendType3Objects(std::vector<GameObject*>& out) const;
    GameObject* getObjectByIdAndData(int32_t id, const ObjectRow* row) const;
    const std::vector<GameObject*>& getObjects() const { return objects_; }
    // Creates the object of the area row (table 17) of that name at (x, y) with height 0, owner -1 and the
    // team given, hands it `extra` when one is given, adds it, runs its onSpawned and adjusts it to the
    // level; null when the battle knows no such row or the object was refused.
    GameObject* spawnObject(const std::string& name, int32_t x, int32_t y, int32_t team, int32_t level,
                            GameObject* extra = nullptr);
    // The same for a row at hand, of any table (a type-2 object is adjusted to the level).
    GameObject* spawnObjectOfRow(const ObjectRow* row, int32_t x, int32_t y, int32_t team, int32_t level,
                                 GameObject* extra = nullptr);
    // The living player characters (row kind 0) of the character's team, itself included, in id order.
    void collectAllies(CharacterObject& character) const;

    Battle* getBattle() const { return battle_; }
    void setBattle(Battle* battle) { battle_ = battle; }

    // Whether (x, y) is seen from the viewer's view centre (view window, team markers, hiding tiles and
    // the team's type-2 vision objects).
    bool isVisibleTo(const TileMap& map, int32_t viewerX, int32_t viewerY, const std::vector<TeamMarker>* markers,
                     int32_t x, int32_t y, bool mirrored, int32_t team) const;
    bool canSee(const TileMap& map, int32_t viewerX, int32_t viewerY, const std::vector<TeamMarker>* markers,
                int32_t x, int32_t y, bool mirrored, int32_t team) const;

    // The mode-7 trailer point and the path flag of the snapshots.
    int32_t trackedX = 0;
    int32_t trackedY = 0;
    bool pathsInSnapshots = false;
    // The manager's five encoder switches, all on in a new manager.
    static constexpr int kEncoderSwitchCount = 5;
    bool encoderSwitches[kEncoderSwitchCount] = {true, true, true, true, true};

private:
    std::vector<GameObject*> objects_;
    std::vector<GameObject*> tickList_;
    std::vector<CharacterObject*> characters_;
    std::vector<GameObject*> type3_;
    std::vector<GameObject*> projectiles_;
    std::vector<GameObject*> type2_;
    uint32_t counters_[4] = {0, 0, 0, 0};
    Battle* battle_ = nullptr;
};

} // namespace ql
