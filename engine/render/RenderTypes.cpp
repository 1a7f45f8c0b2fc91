/*
 * Hands the renderer's asset and component types to the type registry in one call, so that the
 * scene loader can find them; a new type needs its own line here.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

void RegisterRenderTypes(TypeRegistry& types) {
    types.RegisterAsset<Material>();
    types.RegisterAsset<Mesh>();
    types.RegisterComponent<MeshRenderer>();
    types.RegisterComponent<MeshFilter>();
    types.RegisterComponent<Camera>();
    types.RegisterComponent<LineRenderer>();
    types.RegisterComponent<ParticleSystem>();
}

}  // namespace engine
