#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/String.h"
#include "layout/Solver.h"
#include "ui/DisplayObject.h"

// Constraint layout containers: elements whose display objects are placed by linear constraints between
// their edges. Each element has a node with four edge variables (top, right, bottom, left); an edge can
// follow another node's edge with a margin; a node has a size rule (fixed or free width and height) and
// an aspect. The container's node owns the solver: solve adds every node's constraints, solves, and
// hands the rectangles to the elements, which scale and move their display objects onto them.
//
// Documents describe a container: element entries (id, size box, margins) and edge constraints. Applying
// one keeps, updates, adds and removes elements so that re-applying the same document keeps every
// element and display object and only rebuilds the constraints.

namespace ql {

class LayoutContainer;
class LayoutContainerNode;
class LayoutElement;
class MovieClip;
class LayoutNode;
class ResourceLoadQueue;
struct LayoutDocumentElement;

// What an element shows: the id of an asset of the content library (16 bytes, all zero for none).
struct LayoutContentRef {
    std::array<uint8_t, 16> id{};
    bool isNull() const;
    bool operator==(const LayoutContentRef& other) const { return id == other.id; }
};

// The content library as layout elements see it: it finds the asset at a path, queues the resource files
// of a clip export or a file asset, and makes the display object that shows an asset. The program that
// owns the asset database installs it; with none installed no path finds anything.
class ILayoutContentSource {
public:
    virtual ~ILayoutContentSource();
    // True with the asset's id when the library has an asset with a meta record at the path.
    virtual bool findContent(const String& path, LayoutContentRef& out) = 0;
    // Queues the resource files of the asset when it is a clip export or a file asset; nothing otherwise.
    virtual void queueResources(const LayoutContentRef& content, ResourceLoadQueue& batch) = 0;
    // The display object showing the asset; null when it cannot be made.
    virtual std::unique_ptr<DisplayObject> createDisplay(const LayoutContentRef& content) = 0;
};
void setLayoutContentSource(ILayoutContentSource* source);
ILayoutContentSource* layoutContentSource();

// The descriptor of a layout class: its name and the FNV-1a hash of the name's bytes. Classes are told
// apart by comparing the hash their kindInfo answers with these four.
struct LayoutKindInfo {
    uint32_t hash = 0;
    std::string name;

    static uint32_t hashName(std::string_view name);
    static const LayoutKindInfo& element();
    static const LayoutKindInfo& containerElement();
    static const LayoutKindInfo& node();
    static const LayoutKindInfo& containerNode();
};

class LayoutAnchor {
public:
    static constexpr int kTop = 0;
    static constexpr int kRight = 1;
    static constexpr int kBottom = 2;
    static constexpr int kLeft = 3;

    LayoutAnchor(LayoutNode& node, int edge) : node_(&node), edge_(edge) {}
    ~LayoutAnchor() { disconnect(); }
    LayoutAnchor(const LayoutAnchor&) = delete;
    LayoutAnchor& operator=(const LayoutAnchor&) = delete;

    void constrainTo(LayoutAnchor* target);
    void disconnect();
    LayoutAnchor* target() const { return target_; }
    const Variable& variable() const { return variable_; }
    LayoutNode& node() const { return *node_; }
    int edge() const { return edge_; }
    bool link = false; // set by a container that fixes the edge itself

private:
    LayoutNode* node_;
    int edge_;
    Variable variable_;
    LayoutAnchor* target_ = nullptr;
    std::unordered_set<LayoutAnchor*> dependents_;
};

class LayoutNode {
public:
    static constexpr float kMeasureAspect = -1.0f;
    static constexpr float kNoAspect = -2.0f;
    static constexpr float kFree = -2.0f; // a size-rule value: left to the solver

    LayoutNode(int32_t id, LayoutElement* element, float aspect = kMeasureAspect);
    virtual ~LayoutNode();
    LayoutNode(const LayoutNode&) = delete;
    LayoutNode& operator=(const LayoutNode&) = delete;

    int32_t id() const { return id_; }
    LayoutElement* element() const { return element_; }
    LayoutContainerNode* parent() const { return parent_; }
    LayoutAnchor& anchor(int edge) { return *anchors_[static_cast<size_t>(edge & 3)]; }

    // Free (-2) or fixed (>= 0) width and height; other pairs leave the rule as it is.
    void setSizeRule(float width, float height, float aspect);
    void setMargins(float top, float right, float bottom, float left) { margins_ = {top, right, bottom, left}; }
    const std::array<float, 4>& margins() const { return margins_; }
    void setFixedSize(float width, float height) { width_ = width; height_ = height; }
    float width() const { return width_; }
    float height() const { return height_; }
    int widthIsFree() const { return widthFree_; }
    int heightIsFree() const { return heightFree_; }
    float aspect() const { return aspect_; }
    void setAspect(float aspect) { aspect_ = aspect; }
    int mode = 0;

    // The constraints of this node (aspect, both axes, the root's pinning).
    void addConstraints(Solver& solver);
    void addAxisConstraints(Solver& solver, LayoutAnchor& start, LayoutAnchor& end, int freeFlag, float size,
                            float startMargin, float endMargin);
    virtual void readSolvedRect();
    // Takes the aspect from the element's display object when it is to be measured.
    virtual void measure();
    virtual void clearConstraints();
    virtual bool isContainerNode() const { return false; }
    virtual const LayoutKindInfo& kindInfo() const { return LayoutKindInfo::node(); }

private:
    friend class LayoutContainerNode;
    int32_t id_;
    LayoutContainerNode* parent_ = nullptr;
    LayoutElement* element_;
    std::array<std::unique_ptr<LayoutAnchor>, 4> anchors_;
    int widthFree_ = 0;
    int heightFree_ = 0;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float aspect_;
    std::array<float, 4> margins_{0, 0, 0, 0};
};

class LayoutContainerNode : public LayoutNode {
public:
    LayoutContainerNode(int32_t id, LayoutElement* element) : LayoutNode(id, element, kNoAspect) {}
    ~LayoutContainerNode() override;

    bool isContainerNode() const override { return true; }
    const LayoutKindInfo& kindInfo() const override { return LayoutKindInfo::containerNode(); }
    // Ignored when a child with the id exists; the node leaves its previous container.
    void addChild(LayoutNode* node);
    LayoutNode* removeChild(int32_t id);
    // The node itself for the container's own name id, else the first child with the id.
    LayoutNode* findChild(int32_t id);
    int childCount() const { return static_cast<int>(children_.size()); }
    LayoutNode* childAt(int index) const { return children_[static_cast<size_t>(index)]; }

    // solveLayout with the container's own solver.
    void solve();
    void readSolvedRect() override;
    void measure() override;
    void clearConstraints() override;
    Solver& solver() { return solver_; }

private:
    Solver solver_;
    std::vector<LayoutNode*> children_;
};

// Solves a container's layout. With no solver the container's own is reset (and the nodes measured); the
// container's constraints are added, every child of the container kind is solved the same way with the same
// solver, then the constraints of the other children are added; the solver updates its variables and the
// container reads its solved rects.
void solveLayout(LayoutContainerNode& container, Solver* solver = nullptr);

// The id of a named element: FNV-1a over the name's first n bytes taken unsigned, n being the name's count of
// UTF-8 characters (every byte of an ASCII name).
int32_t layoutNameId(const String& name);
// The name by which constraints refer to the container's own edges.
inline const char* layoutSelfName() { return "parent"; }

struct LayoutRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class LayoutElement {
public:
    explicit LayoutElement(int32_t id) : id_(id) {}
    virtual ~LayoutElement();
    LayoutElement(const LayoutElement&) = delete;
    LayoutElement& operator=(const LayoutElement&) = delete;

    int32_t id() const { return id_; }
    LayoutContainer* parent() const { return parent_; }
    virtual bool isContainer() const { return false; }
    virtual const LayoutKindInfo& kindInfo() const { return LayoutKindInfo::element(); }
    // The display object when it is a clip, else null.
    virtual MovieClip* asMovieClip() const;

    // The display object (owned); set by the element's maker (a clip export, an image) or later.
    void setDisplayObject(std::unique_ptr<DisplayObject> display);
    DisplayObject* displayObject() const { return display_.get(); }
    // What makes the element's content (a clip export, an image); createDisplayObject runs it once, when
    // the element has no display object yet. The node measures an element it would otherwise find empty.
    using ContentMaker = std::function<std::unique_ptr<DisplayObject>()>;
    void setContentMaker(ContentMaker maker) { contentMaker_ = std::move(maker); }
    virtual void createDisplayObject();
    // Scales and moves the display object so that its bounds cover the rectangle (nothing without one).
    virtual void applyRect();
    LayoutRect rect;
    bool useOverrideRect = false;
    LayoutRect overrideRect;

    // The element's own entry of a document: its properties replace the previous ones; a content given by
    // path (kind 2) goes through setContentPath.
    void readTable(const LayoutDocumentElement& entry);
    // Shows the asset at the path. The first content is only taken (the display object is made when the
    // element is measured); another asset replaces the display object at once, after its resource files
    // were loaded; the same asset changes nothing. A path without an asset keeps the content (logged).
    void setContentPath(const String& path);
    // Queues the resource files of the content (nothing for none).
    virtual void queueContentResources(ResourceLoadQueue& batch);
    std::vector<std::pair<String, String>> properties{};
    LayoutContentRef content;

protected:
    friend class LayoutContainer;
    // What createDisplayObject shows: the maker's object, else the content source's for the content.
    std::unique_ptr<DisplayObject> makeContent();
    int32_t id_;
    LayoutContainer* parent_ = nullptr;
    std::unique_ptr<DisplayObject> display_;
    ContentMaker contentMaker_;
};

class Button;

// An element whose content is shown inside a button (the button is its display object).
class LayoutButtonElement : public LayoutElement {
public:
    explicit LayoutButtonElement(int32_t id) : LayoutElement(id) {}
    // The button's clip when the display object is a button, else the base answer.
    MovieClip* asMovieClip() const override;
    void createDisplayObject() override;
    Button* button() const;
};

// The element of a document element type: 1 a button element, 3 a plain element, others null.
std::unique_ptr<LayoutElement> createLayoutElement(int32_t id, uint8_t type);

// One element of a layout document.
struct LayoutDocumentElement {
    int32_t id = 0;
    uint8_t type = 3;     // 1 or 3; others are skipped
    float width = -1.0f;  // -1 absent, -2 free
    float height = -1.0f;
    float aspect = -1.0f;
    std::vector<float> margins; // 1 to 4 values
    uint8_t contentKind = 0;    // 2: the content is named by contentPath
    bool hasContentPath = false;
    String contentPath{};
    bool hasProperties = false;
    std::vector<std::pair<String, String>> properties{};
};

struct LayoutDocumentConstraint {
    int32_t node = 0;
    uint8_t anchor = 0;
    int32_t targetNode = 0;
    uint8_t targetAnchor = 0;
    uint8_t kind = 0; // only 0 and 1 are applied
};

struct LayoutDocument {
    std::vector<LayoutDocumentElement> elements;
    std::vector<LayoutDocumentConstraint> constraints;
};

class LayoutContainer : public LayoutElement {
public:
    explicit LayoutContainer(const String& name);
    ~LayoutContainer() override;

    bool isContainer() const override { return true; }
    const LayoutKindInfo& kindInfo() const override { return LayoutKindInfo::containerElement(); }
    LayoutContainerNode& node() { return *node_; }

    // Takes the element (owned from now on) with a node of its own.
    LayoutElement* addElement(std::unique_ptr<LayoutElement> element);
    LayoutElement* findElement(int32_t id) const;
    LayoutElement* findElement(const String& name) const { return findElement(layoutNameId(name)); }
    // Removes and deletes the element and its node.
    void removeElement(LayoutElement* element);
    int elementCount() const { return static_cast<int>(elements_.size()); }

    void applyDocument(const LayoutDocument& document);
    // Solves the constraints and applies every rectangle.
    void layout();
    void applyRect() override;
    // The resource files of every element's content, in the node's child order.
    void queueContentResources(ResourceLoadQueue& batch) override;

private:
    std::unique_ptr<LayoutContainerNode> node_;
    std::vector<std::unique_ptr<LayoutElement>> elements_;
    std::vector<std::unique_ptr<LayoutNode>> nodes_;
};

// The process-wide root container: an element added to it follows the root's four edges with both
// dimensions free, and the root's sprite goes on the main stage (once).
LayoutContainer& rootLayout();
LayoutElement* addToRootLayout(std::unique_ptr<LayoutElement> element);
// The root takes the usable screen size of the main stage (the screen minus the safe-area insets).
void fitRootLayoutToScreen();

// Maps an anchor code of a document (0..5) to an edge; codes above 5 give the top edge.
int layoutAnchorEdge(uint8_t code);

} // namespace ql
