/*
 * Scrolls a mesh's texture coordinates over time. OnStarted prepares a scaled set of coordinates,
 * and OnFrame shifts that set and writes it to the mesh; if no mesh was found at the start,
 * OnFrame does nothing.
 */
#include "_ZantrelSDK_Slim/effects/UVPanner.h"

#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void UVPanner::OnStarted() {
    engine::MeshFilter* filter = MeshFilter.Get();
    if (!filter || !filter->SharedMesh()) return;
    // The filter gets its own copy, since panning the shared mesh would move the texture on other
    // objects that use it.
    auto* copy = static_cast<engine::Mesh*>(GetWorld().AddAsset(filter->SharedMesh()->Copy()));
    filter->SetSharedMesh(copy);
    m_Mesh = copy;
    m_UVs = copy->Uv();
    for (engine::Vec2& uv : m_UVs)
        uv *= UVScale;
    copy->SetUv(m_UVs);
}

void UVPanner::OnFrame() {
    engine::Mesh* mesh = m_Mesh.Get();
    if (!mesh) return;
    engine::Vec2 step = UVPanDirection * AnimationSpeed * GetWorld().GetTime().DeltaTime();
    for (engine::Vec2& uv : m_UVs)
        uv += step;
    mesh->SetUv(m_UVs);
}

void UVPanner::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "AnimationSpeed", AnimationSpeed);
    engine::Field(v, "UVPanDirection", UVPanDirection);
    engine::Field(v, "UVScale", UVScale);
    engine::Field(v, "MeshFilter", MeshFilter);
}

}  // namespace ZantrelSDKSlim
