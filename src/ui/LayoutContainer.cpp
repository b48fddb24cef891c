#include "ui/LayoutContainer.h"

#include <algorithm>
#include <unordered_set>

#include "core/Log.h"
#include "data/ResourceLoadBatch.h"
#include "reflection/ResourceLoadQueue.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"
#include "ui/LayoutDocumentBytes.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {

namespace {

constexpr double kStrongAttach = 1000000.0;

Strength strongAttach() {
    return Strength::create(1.0, 0.0, 0.0, kStrongAttach);
}

void add(Solver& solver, const Constraint& constraint) {
    solver.addConstraint(constraint); // a refused one is reported by the solver and skipped
}

} // namespace

int32_t layoutNameId(const String& name) {
    // As many leading bytes as the name has characters: all of an ASCII name, fewer of any other.
    const std::string_view bytes = name.view();
    const size_t count = std::min(bytes.size(), static_cast<size_t>(std::max(0, name.getCharacterCount())));
    uint32_t h = 0x811C9DC5u;
    for (const char c : bytes.substr(0, count)) {
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return static_cast<int32_t>(h);
}

int layoutAnchorEdge(uint8_t code) {
    // 0..3 the edges themselves; 4 and 5 (the centre lines) follow the top and the left edge.
    static constexpr int kEdges[6] = {LayoutAnchor::kTop, LayoutAnchor::kRight, LayoutAnchor::kBottom,
                                      LayoutAnchor::kLeft, LayoutAnchor::kTop, LayoutAnchor::kLeft};
    return code <= 5 ? kEdges[code] : LayoutAnchor::kTop;
}

void LayoutAnchor::constrainTo(LayoutAnchor* target) {
    if (target == this) {
        return;
    }
    if (target_ != nullptr) {
        target_->dependents_.erase(this);
    }
    target_ = target;
    if (target_ != nullptr) {
        target_->dependents_.insert(this);
    }
}

void LayoutAnchor::disconnect() {
    if (target_ != nullptr) {
        target_->dependents_.erase(this);
        target_ = nullptr;
    }
    // Anchors that followed this one follow nothing now (none keeps a pointer to it).
    for (LayoutAnchor* dependent : dependents_) {
        dependent->target_ = nullptr;
    }
    dependents_.clear();
}

LayoutNode::LayoutNode(int32_t id, LayoutElement* element, float aspect) : id_(id), element_(element), aspect_(aspect) {
    for (int edge = 0; edge < 4; ++edge) {
        anchors_[static_cast<size_t>(edge)] = std::make_unique<LayoutAnchor>(*this, edge);
    }
}

LayoutNode::~LayoutNode() {
    if (parent_ != nullptr) {
        parent_->removeChild(id_);
    }
}

void LayoutNode::setSizeRule(float width, float height, float aspect) {
    aspect_ = aspect;
    if (width == kFree && height == kFree) {
        widthFree_ = heightFree_ = 1;
    } else if (width == kFree && height >= 0.0f) {
        widthFree_ = 1;
        heightFree_ = 0;
        height_ = height;
    } else if (height == kFree && width >= 0.0f) {
        heightFree_ = 1;
        widthFree_ = 0;
        width_ = width;
    } else if (width >= 0.0f && height >= 0.0f) {
        widthFree_ = heightFree_ = 0;
        width_ = width;
        height_ = height;
    }
}

void LayoutNode::addConstraints(Solver& solver) {
    if (mode == 2 && anchor(0).link && anchor(1).link && anchor(2).link && anchor(3).link) {
        return;
    }
    const Variable& top = anchor(LayoutAnchor::kTop).variable();
    const Variable& right = anchor(LayoutAnchor::kRight).variable();
    const Variable& bottom = anchor(LayoutAnchor::kBottom).variable();
    const Variable& left = anchor(LayoutAnchor::kLeft).variable();
    if (aspect_ > 0.0f && (widthFree_ == 1 || heightFree_ == 1)) {
        add(solver, Expression(right) - Expression(left) == (Expression(bottom) - Expression(top)) * static_cast<double>(aspect_));
    }
    addAxisConstraints(solver, anchor(LayoutAnchor::kLeft), anchor(LayoutAnchor::kRight), widthFree_, width_,
                       margins_[3], margins_[1]);
    addAxisConstraints(solver, anchor(LayoutAnchor::kTop), anchor(LayoutAnchor::kBottom), heightFree_, height_,
                       margins_[0], margins_[2]);
}

void LayoutNode::addAxisConstraints(Solver& solver, LayoutAnchor& start, LayoutAnchor& end, int freeFlag, float size,
                                    float startMargin, float endMargin) {
    const Expression a(start.variable());
    const Expression b(end.variable());
    if (parent_ == nullptr) {
        add(solver, a == Expression(0.0));
    }
    if (freeFlag == 1) {
        add(solver, b - a >= Expression(0.0));
    } else if (freeFlag == 0) {
        add(solver, b - a == Expression(size > 0.0f ? static_cast<double>(size) : 0.0));
    } else {
        return;
    }
    LayoutAnchor* ta = start.target();
    LayoutAnchor* tb = end.target();
    const double ma = startMargin;
    const double mb = endMargin;
    if (ta == nullptr && tb == nullptr) {
        return;
    }
    if (ta == nullptr) {
        add(solver, Expression(tb->variable()) - b == Expression(mb));
        return;
    }
    if (tb == nullptr) {
        add(solver, a - Expression(ta->variable()) == Expression(ma));
        return;
    }
    const Expression before = a - Expression(ta->variable());
    const Expression after = Expression(tb->variable()) - b;
    add(solver, before - Expression(ma) == after - Expression(mb));
    if (freeFlag == 1 && aspect_ > 0.0f) {
        add(solver, (before == Expression(ma)) | strongAttach());
        add(solver, (after == Expression(mb)) | strongAttach());
    } else if (freeFlag == 1 && aspect_ < 0.0f) {
        add(solver, before == Expression(ma));
        add(solver, after == Expression(mb));
    }
}

void LayoutNode::readSolvedRect() {
    if (element_ == nullptr) {
        return;
    }
    const double left = anchor(LayoutAnchor::kLeft).variable().value();
    const double top = anchor(LayoutAnchor::kTop).variable().value();
    element_->rect = {static_cast<float>(left), static_cast<float>(top),
                      static_cast<float>(anchor(LayoutAnchor::kRight).variable().value() - left),
                      static_cast<float>(anchor(LayoutAnchor::kBottom).variable().value() - top)};
}

void LayoutNode::measure() {
    if (element_ == nullptr || aspect_ != kMeasureAspect) {
        return;
    }
    element_->createDisplayObject();
    DisplayObject* display = element_->displayObject();
    if (display == nullptr) {
        aspect_ = kNoAspect;
        return;
    }
    const float sx = display->getScaleX();
    const float sy = display->getScaleY();
    display->setScale(1.0f, 1.0f);
    const QuadRect b = display->getBounds();
    display->setScale(sx, sy);
    const float w = b.right - b.left;
    const float h = b.bottom - b.top;
    aspect_ = h > 0.0f && w > 0.0f ? w / h : kNoAspect;
}

void LayoutNode::clearConstraints() {
    for (int edge = 0; edge < 4; ++edge) {
        anchor(edge).disconnect();
    }
    mode = 0;
    widthFree_ = heightFree_ = 0;
    width_ = height_ = 0.0f;
}

LayoutContainerNode::~LayoutContainerNode() {
    for (LayoutNode* child : children_) {
        child->parent_ = nullptr;
    }
    children_.clear();
}

void LayoutContainerNode::addChild(LayoutNode* node) {
    if (node == nullptr || node == this) {
        return;
    }
    for (LayoutNode* child : children_) {
        if (child->id() == node->id()) {
            return;
        }
    }
    if (node->parent_ != nullptr) {
        node->parent_->removeChild(node->id());
    }
    children_.push_back(node);
    node->parent_ = this;
}

LayoutNode* LayoutContainerNode::removeChild(int32_t id) {
    LayoutNode* found = nullptr;
    for (size_t i = children_.size(); i-- > 0;) {
        if (children_[i]->id() == id) {
            found = children_[i];
            found->parent_ = nullptr;
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return found;
}

LayoutNode* LayoutContainerNode::findChild(int32_t id) {
    if (id == layoutNameId(layoutSelfName())) {
        return this;
    }
    for (LayoutNode* child : children_) {
        if (child->id() == id) {
            return child;
        }
    }
    return nullptr;
}

void solveLayout(LayoutContainerNode& container, Solver* solver) {
    if (solver == nullptr) {
        solver = &container.solver();
        solver->reset();
        container.measure();
    }
    container.addConstraints(*solver);
    // Nested containers first, each walked the same way with the same solver (adding its own constraints),
    // then the constraints of the other children.
    for (int i = 0; i < container.childCount(); ++i) {
        LayoutNode* child = container.childAt(i);
        if (child->kindInfo().hash == LayoutKindInfo::containerNode().hash) {
            solveLayout(*static_cast<LayoutContainerNode*>(child), solver);
        }
    }
    for (int i = 0; i < container.childCount(); ++i) {
        LayoutNode* child = container.childAt(i);
        if (child->kindInfo().hash != LayoutKindInfo::containerNode().hash) {
            child->addConstraints(*solver);
        }
    }
    solver->updateVariables();
    container.readSolvedRect();
}

void LayoutContainerNode::solve() {
    solveLayout(*this, nullptr);
}

void LayoutContainerNode::readSolvedRect() {
    LayoutNode::readSolvedRect();
    for (LayoutNode* child : children_) {
        child->readSolvedRect();
    }
}

void LayoutContainerNode::measure() {
    LayoutNode::measure();
    for (LayoutNode* child : children_) {
        child->measure();
    }
}

void LayoutContainerNode::clearConstraints() {
    LayoutNode::clearConstraints();
    for (LayoutNode* child : children_) {
        child->parent_ = nullptr;
    }
    children_.clear();
    solver_.reset();
}

uint32_t LayoutKindInfo::hashName(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

namespace {

LayoutKindInfo makeKind(const char* name) {
    return LayoutKindInfo{LayoutKindInfo::hashName(name), name};
}

} // namespace

const LayoutKindInfo& LayoutKindInfo::element() {
    static const LayoutKindInfo kind = makeKind("LayoutElement");
    return kind;
}

const LayoutKindInfo& LayoutKindInfo::containerElement() {
    static const LayoutKindInfo kind = makeKind("LayoutContainer");
    return kind;
}

const LayoutKindInfo& LayoutKindInfo::node() {
    static const LayoutKindInfo kind = makeKind("LayoutNode");
    return kind;
}

const LayoutKindInfo& LayoutKindInfo::containerNode() {
    static const LayoutKindInfo kind = makeKind("LayoutContainerNode");
    return kind;
}

LayoutElement::~LayoutElement() = default;

MovieClip* LayoutElement::asMovieClip() const {
    return display_ != nullptr && display_->isMovieClip() ? static_cast<MovieClip*>(display_.get()) : nullptr;
}

namespace {

ILayoutContentSource* contentSource = nullptr;

// A resource load batch as the content walk sees it.
class BatchQueue final : public ResourceLoadQueue {
public:
    explicit BatchQueue(ResourceLoadBatch& batch) : batch_(batch) {}
    void add(const char* path, int32_t a, int32_t b, int32_t c, int32_t d, bool flag) override {
        if (path != nullptr && *path != 0) {
            batch_.add(path, a, b, c, d, flag ? 1 : 0);
        }
    }
    void addPath(const String& path, int32_t a, int32_t b, int32_t c, int32_t d, bool flag) override {
        batch_.addPath(path, a, b, c, d, flag ? 1 : 0);
    }

private:
    ResourceLoadBatch& batch_;
};

} // namespace

bool LayoutContentRef::isNull() const {
    return std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; });
}

ILayoutContentSource::~ILayoutContentSource() = default;

void setLayoutContentSource(ILayoutContentSource* source) {
    contentSource = source;
}

ILayoutContentSource* layoutContentSource() {
    return contentSource;
}

std::unique_ptr<DisplayObject> LayoutElement::makeContent() {
    if (contentMaker_) {
        return contentMaker_();
    }
    if (contentSource != nullptr && !content.isNull()) {
        return contentSource->createDisplay(content);
    }
    return nullptr;
}

void LayoutElement::createDisplayObject() {
    if (display_ != nullptr) {
        return;
    }
    if (std::unique_ptr<DisplayObject> made = makeContent()) {
        setDisplayObject(std::move(made));
    }
}

void LayoutElement::readTable(const LayoutDocumentElement& entry) {
    properties = entry.properties;
    if (entry.contentKind == 2 && entry.hasContentPath) {
        setContentPath(entry.contentPath);
    }
}

void LayoutElement::setContentPath(const String& path) {
    LayoutContentRef found;
    if (contentSource == nullptr || !contentSource->findContent(path, found) || found.isNull()) {
        debugLog(String::format("layout element %d: no content at \"%s\"", id_, path.c_str()));
        return;
    }
    if (content.isNull()) {
        content = found;
        return;
    }
    if (found == content) {
        return;
    }
    content = found;
    if (display_ == nullptr) {
        return;
    }
    // The new object takes the old one's place in the tree.
    Sprite* shownIn = display_->getParent();
    const int index = display_->getIndexInParent();
    setDisplayObject(nullptr);
    ResourceLoadBatch batch;
    BatchQueue queue(batch);
    queueContentResources(queue);
    batch.loadNowAll();
    createDisplayObject();
    if (shownIn != nullptr && display_ != nullptr) {
        shownIn->addChildAt(display_.get(), std::min(index, shownIn->getNumChildren()));
        applyRect();
    }
}

void LayoutElement::queueContentResources(ResourceLoadQueue& batch) {
    if (contentSource != nullptr && !content.isNull()) {
        contentSource->queueResources(content, batch);
    }
}

Button* LayoutButtonElement::button() const {
    return display_ != nullptr && display_->isButton() ? static_cast<Button*>(display_.get()) : nullptr;
}

MovieClip* LayoutButtonElement::asMovieClip() const {
    if (Button* b = button()) {
        return b->clip();
    }
    return LayoutElement::asMovieClip();
}

void LayoutButtonElement::createDisplayObject() {
    if (display_ != nullptr) {
        return;
    }
    std::unique_ptr<DisplayObject> made = makeContent();
    if (made == nullptr) {
        return;
    }
    auto wrapped = std::make_unique<Button>();
    wrapped->setup(std::move(made));
    setDisplayObject(std::move(wrapped));
}

std::unique_ptr<LayoutElement> createLayoutElement(int32_t id, uint8_t type) {
    switch (type) {
    case 1: return std::make_unique<LayoutButtonElement>(id);
    case 3: return std::make_unique<LayoutElement>(id);
    default: return nullptr;
    }
}

void LayoutElement::setDisplayObject(std::unique_ptr<DisplayObject> display) {
    if (display_ != nullptr) {
        display_->removeFromParent();
    }
    display_ = std::move(display);
}

void LayoutElement::applyRect() {
    if (display_ == nullptr) {
        return;
    }
    const LayoutRect& r = useOverrideRect ? overrideRect : rect;
    display_->setPosition(0.0f, 0.0f);
    display_->setScale(1.0f, 1.0f);
    QuadRect b = display_->getBounds();
    const float w = b.right - b.left;
    const float h = b.bottom - b.top;
    if (w > 0.0f && h > 0.0f) {
        display_->setScale(r.width / w, r.height / h);
    }
    b = display_->getBounds();
    display_->setPosition(r.x - b.left, r.y - b.top);
}

LayoutContainer::LayoutContainer(const String& name)
    : LayoutElement(layoutNameId(name)), node_(std::make_unique<LayoutContainerNode>(id_, this)) {
    auto sprite = std::make_unique<Sprite>();
    display_ = std::move(sprite);
}

LayoutContainer::~LayoutContainer() {
    // Nodes go before the elements they point at; the container's own node last.
    node_->clearConstraints();
    nodes_.clear();
    for (auto& element : elements_) {
        element->parent_ = nullptr;
    }
    elements_.clear();
}

LayoutElement* LayoutContainer::addElement(std::unique_ptr<LayoutElement> element) {
    if (element == nullptr || findElement(element->id()) != nullptr) {
        return nullptr;
    }
    LayoutElement* raw = element.get();
    if (raw->isContainer()) {
        node_->addChild(&static_cast<LayoutContainer*>(raw)->node());
    } else {
        nodes_.push_back(std::make_unique<LayoutNode>(raw->id(), raw));
        node_->addChild(nodes_.back().get());
    }
    raw->parent_ = this;
    if (raw->displayObject() != nullptr && display_ != nullptr) {
        static_cast<Sprite*>(display_.get())->addChild(raw->displayObject());
    }
    elements_.push_back(std::move(element));
    return raw;
}

LayoutElement* LayoutContainer::findElement(int32_t id) const {
    for (const auto& element : elements_) {
        if (element->id() == id) {
            return element.get();
        }
    }
    return nullptr;
}

void LayoutContainer::removeElement(LayoutElement* element) {
    const auto it = std::find_if(elements_.begin(), elements_.end(), [&](const auto& e) { return e.get() == element; });
    if (it == elements_.end()) {
        return;
    }
    node_->removeChild(element->id());
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->element() == element; }),
                 nodes_.end());
    if (element->displayObject() != nullptr) {
        element->displayObject()->removeFromParent();
    }
    element->parent_ = nullptr;
    elements_.erase(it);
}

void LayoutContainer::applyDocument(const LayoutDocument& document) {
    std::unordered_set<int32_t> stale;
    for (int i = 0; i < node_->childCount(); ++i) {
        stale.insert(node_->childAt(i)->id());
    }
    for (const LayoutDocumentElement& entry : document.elements) {
        if (entry.type != 1 && entry.type != 3) {
            continue;
        }
        stale.erase(entry.id);
        LayoutNode* node = node_->findChild(entry.id);
        if (node == node_.get()) {
            continue; // the container's own name is not an element id
        }
        if (node == nullptr) {
            addElement(createLayoutElement(entry.id, entry.type));
            node = node_->findChild(entry.id);
            if (node == nullptr) {
                continue;
            }
        } else {
            for (int edge = 0; edge < 4; ++edge) {
                node->anchor(edge).disconnect();
            }
        }
        node->setSizeRule(entry.width, entry.height, entry.aspect);
        if (LayoutElement* element = node->element()) {
            element->readTable(entry);
        }
        const std::vector<float>& m = entry.margins;
        switch (m.size()) {
        case 1: node->setMargins(m[0], m[0], m[0], m[0]); break;
        case 2: node->setMargins(m[0], m[1], m[0], m[1]); break;
        case 3: node->setMargins(m[0], m[1], m[2], 0.0f); break;
        case 4: node->setMargins(m[0], m[1], m[2], m[3]); break;
        default: break;
        }
    }
    for (const int32_t id : stale) {
        removeElement(findElement(id));
    }
    for (const LayoutDocumentConstraint& c : document.constraints) {
        if (c.kind > 1) {
            continue;
        }
        LayoutNode* from = node_->findChild(c.node);
        LayoutNode* to = node_->findChild(c.targetNode);
        if (from == nullptr || to == nullptr) {
            continue;
        }
        from->anchor(layoutAnchorEdge(c.anchor)).constrainTo(&to->anchor(layoutAnchorEdge(c.targetAnchor)));
    }
}

void LayoutContainer::layout() {
    node_->solve();
    applyRect();
}

void LayoutContainer::applyRect() {
    if (display_ != nullptr) {
        static_cast<Sprite*>(display_.get())->setInteractive(true);
    }
    for (const auto& element : elements_) {
        element->applyRect();
    }
}

void LayoutContainer::queueContentResources(ResourceLoadQueue& batch) {
    for (int i = 0; i < node_->childCount(); ++i) {
        if (LayoutElement* element = node_->childAt(i)->element(); element != nullptr && element != this) {
            element->queueContentResources(batch);
        }
    }
}

LayoutContainer& rootLayout() {
    static LayoutContainer root("root");
    return root;
}

LayoutElement* addToRootLayout(std::unique_ptr<LayoutElement> element) {
    LayoutContainer& root = rootLayout();
    LayoutElement* added = root.addElement(std::move(element));
    if (added == nullptr) {
        return nullptr;
    }
    LayoutNode* node = root.node().findChild(added->id());
    if (node != nullptr) {
        for (int edge = 0; edge < 4; ++edge) {
            node->anchor(edge).constrainTo(&root.node().anchor(edge));
        }
        node->setSizeRule(LayoutNode::kFree, LayoutNode::kFree, node->aspect());
    }
    if (Stage* stage = mainStage(); stage != nullptr && root.displayObject() != nullptr &&
                                    root.displayObject()->getStage() != stage) {
        addToStage(*root.displayObject(), stage);
    }
    return added;
}

void fitRootLayoutToScreen() {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    rootLayout().node().setFixedSize(width, height);
}

} // namespace ql
