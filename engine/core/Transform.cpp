/*
 * Composes local poses up the parent chain into world values and converts world writes back into
 * local ones. The world getters fill per-node caches on demand and mark the chain up to the root;
 * each pose write ends in Moved, which drops caches down the tree as far as those marks reach. A
 * root returns its local values directly and caches none. SetParent also moves the subtree between
 * scenes and passes a change of active state to the world.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

void Transform::Moved() {
    ++m_Revision;
    m_Cached = 0;
    if (m_Watcher) m_Watcher->NodeMoved(*this);
    // The ancestors of a marked node are all marked too, so an unmarked node proves that its
    // subtree has nothing cached and the walk can stop. Marks are cleared on the way down and set
    // again by the next read.
    if (!m_Holds) return;
    m_Holds = false;
    for (Transform* c : m_Children)
        c->Moved();
}

void Transform::Cached(unsigned char value) const {
    m_Cached |= value;
    // The climb ends at the first node already marked, since those above it are marked as well.
    for (const Transform* t = this; t && !t->m_Holds; t = t->m_Parent)
        t->m_Holds = true;
}

Vec3 Transform::Position() const {
    if (!m_Parent) return m_LocalPosition;
    if (!(m_Cached & kPosition)) {
        m_WorldPosition = m_Parent->TransformPoint(m_LocalPosition);
        Cached(kPosition);
    }
    return m_WorldPosition;
}

void Transform::SetPosition(Vec3 p) {
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(p) : p;
    Moved();
}

Quat Transform::Rotation() const {
    if (!m_Parent) return m_LocalRotation;
    if (!(m_Cached & kRotation)) {
        m_WorldRotation = glm::normalize(m_Parent->Rotation() * m_LocalRotation);
        Cached(kRotation);
    }
    return m_WorldRotation;
}

void Transform::SetRotation(Quat q) {
    q = glm::normalize(q);
    // Undoes the parent's turn: under a parent turned 90 degrees about y, a wanted 120 about y is
    // stored as 30.
    m_LocalRotation = m_Parent ? glm::normalize(glm::inverse(m_Parent->Rotation()) * q) : q;
    Moved();
}

Vec3 Transform::LossyScale() const {
    if (!m_Parent) return m_LocalScale;
    if (!(m_Cached & kScale)) {
        m_WorldScale = m_Parent->LossyScale() * m_LocalScale;
        Cached(kScale);
    }
    return m_WorldScale;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotation, then offset: with no rotation, scale 3 and position 1, local 2 becomes
    // 7. The inverse undoes these in the opposite order.
    Vec3 p = m_LocalRotation * (m_LocalScale * local) + m_LocalPosition;
    return m_Parent ? m_Parent->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
    p = glm::inverse(m_LocalRotation) * (p - m_LocalPosition);
    // An axis scaled to zero cannot be inverted; it gives 0 instead of an infinity or NaN that
    // SetPosition would store.
    auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
    return {safeDiv(p.x, m_LocalScale.x), safeDiv(p.y, m_LocalScale.y),
            safeDiv(p.z, m_LocalScale.z)};
}

void Transform::Translate(Vec3 delta, Space space) {
    SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
    Quat r = math::Euler(eulerDegrees);
    // Multiplying on the right turns about the node's own axes, on the left about the world's.
    if (space == Space::Self) {
        m_LocalRotation = glm::normalize(m_LocalRotation * r);
        Moved();
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    Quat r = math::AngleAxis(degrees, axis);
    if (space == Space::Self) {
        m_LocalRotation = glm::normalize(m_LocalRotation * r);
        Moved();
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat r = math::AngleAxis(degrees, axis);
    SetPosition(point + r * (Position() - point));
    SetRotation(r * Rotation());
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    Vec3 d = worldTarget - Position();
    // A target at this position gives no direction to face, so the rotation stays.
    if (glm::length(d) < 1e-9f) return;
    SetRotation(math::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent) return;
    DW_ASSERT(!parent || !parent->IsChildOf(this),
              "Transform: SetParent to its own descendant would make a cycle (nothing changes)");
    // IsChildOf counts the node itself, so making a node its own parent is refused here too.
    if (parent && parent->IsChildOf(this)) return;
    // World values must be read while the old parent is still linked, since the getters go through
    // m_Parent.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    SceneObject* obj = GetSceneObject();
    bool wasActive = obj->ActiveInHierarchy();
    if (m_Parent)
        std::erase(m_Parent->m_Children, this);
    else
        obj->GetScene()->RemoveRoot(this);
    m_Parent = parent;
    // Leaves the subtree without caches or marks, so the new ancestors need none for it until the
    // next read.
    Moved();
    if (parent) {
        parent->m_Children.push_back(this);
        // The subtree joins the parent's scene, so that it lives and dies with it (a child of a
        // kept object survives scene loads; a kept object under a loaded one does not).
        Scene* from = obj->GetScene();
        Scene* to = parent->GetSceneObject()->GetScene();
        if (from != to) {
            std::vector<SceneObject*> subtree;
            obj->CollectSubtree(subtree, SceneObject::SubtreeOrder::ParentsFirst);
            for (SceneObject* o : subtree)
                to->Adopt(from->Release(*o));
        }
    } else {
        Scene* s = obj->GetScene();
        s->InsertRoot(this, s->Roots().size());
    }
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = m_Parent ? m_Parent->LossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
        // World scale 6 under a parent of scale 2 becomes local 3.
        m_LocalScale = {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)};
        Moved();
    }
    obj->RefreshActiveInHierarchy();
    World& w = obj->GetWorld();
    w.NoteReparented();
    if (wasActive != obj->ActiveInHierarchy()) w.SetSubtreeActive(*obj, !wasActive);
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? m_Children[index] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        // For the path a/b the first pass finds child a and the second finds b below it. Among
        // equal names the first sibling is taken, with no return to try another; an empty path
        // gives this node.
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->m_Children)
            if (c->GetSceneObject()->Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::SiblingIndex() const {
    if (!m_Parent) return GetSceneObject()->GetScene()->RootIndex(this);
    auto it = std::find(m_Parent->m_Children.begin(), m_Parent->m_Children.end(), this);
    return static_cast<int>(it - m_Parent->m_Children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_Parent) {
        Scene* s = GetSceneObject()->GetScene();
        s->RemoveRoot(this);
        s->InsertRoot(this, static_cast<size_t>(std::clamp<int>(index, 0, int(s->Roots().size()))));
    } else {
        auto& v = m_Parent->m_Children;
        std::erase(v, this);
        // The node is already out of the list, so the index counts the others: asking for 5 among
        // three children clamps to 2, the end.
        index = std::clamp<int>(index, 0, static_cast<int>(v.size()));
        v.insert(v.begin() + index, this);
    }
    GetWorld().MarkOrderDirty();
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->m_Parent)
        t = t->m_Parent;
    return t;
}

void Transform::Visit(FieldVisitor& v) {
    Field(v, "localPosition", m_LocalPosition);
    Field(v, "localRotation", m_LocalRotation);
    Field(v, "localScale", m_LocalScale);
    Moved();  // a load may have written them
}

}  // namespace engine
