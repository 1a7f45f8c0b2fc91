#pragma once
// UVPanner: scrolls the texture coordinates of its mesh.
//
// - At start it gives the MeshFilter a fresh copy of its mesh (the asset and other objects that
//   share it are left alone), multiplies the copy's coordinates once by UVScale (tiling), and
//   keeps them in m_UVs.
// - Every frame it adds UVPanDirection * AnimationSpeed * frame time to every coordinate and
//   writes them back. Coordinates grow without wrapping; repetition is the texture's business.
// - Without a MeshFilter or a mesh it does nothing.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace ZantrelSDKSlim {

class UVPanner : public engine::Component {
    DW_COMPONENT(UVPanner, "ZantrelSDKSlim.UVPanner")

public:
    float AnimationSpeed = 0;
    engine::Vec2 UVPanDirection{0, 0};
    engine::Vec2 UVScale{1, 1};
    engine::Ref<engine::MeshFilter> MeshFilter;

    void OnStarted() override;
    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::Mesh> m_Mesh;
    std::vector<engine::Vec2> m_UVs;
};

}  // namespace ZantrelSDKSlim
