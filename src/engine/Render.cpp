/*
 * Lists the fields that scene files may set on the drawable components and registers their types
 * by name.
 */
#include "engine/Render.h"

#include "engine/Builtins.h"

namespace engine {

void SkinnedMesh::DescribeFields(Fields<SkinnedMesh>& f) {
    f("material", &SkinnedMesh::material);
    f("mesh", &SkinnedMesh::mesh);
    f("visible", &SkinnedMesh::visible);
}

void MeshRenderer::DescribeFields(Fields<MeshRenderer>& f) {
    f("primitive", &MeshRenderer::primitive);
    f("size", &MeshRenderer::size);
    f("material", &MeshRenderer::material);
    f("visible", &MeshRenderer::visible);
}

void SpriteRenderer::DescribeFields(Fields<SpriteRenderer>& f) {
    f("sprite", &SpriteRenderer::sprite);
    f("color", &SpriteRenderer::color);
    f("size", &SpriteRenderer::size);
    f("visible", &SpriteRenderer::visible);
}

// Must run before a scene that uses these types is loaded, because the loader looks component
// types up in the registry and fails on a name it cannot find.
void RegisterRenderComponents(TypeRegistry& r) {
    r.Register<SkinnedMesh>();
    r.Register<MeshRenderer>();
    r.Register<SpriteRenderer>();
}

}  // namespace engine
