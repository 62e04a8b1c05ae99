#pragma once
// What the renderer draws, as plain data components. Game code sets their fields (the
// crowd puts its colour's material on its members' meshes); the renderer reads them.

#include <string>
#include <utility>

#include "common/Vec.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {

struct Material;
struct Sprite;

// A skinned character mesh, posed by the Animator on the same object or a parent.
class SkinnedMesh : public Component {
    ENGINE_COMPONENT(SkinnedMesh)
public:
    const Material* material = nullptr;  // shared: many meshes draw with the same one
    // Which generated character mesh to draw ("member-0"); the renderer knows the names.
    std::string mesh;
    bool visible = true;

    static void DescribeFields(Fields<SkinnedMesh>& f);
};

// A static mesh of a generated primitive, scaled to `size` before the object's transform.
class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    enum class Primitive { Box, Plane, Cylinder, Sphere, Quad };

    Primitive primitive = Primitive::Box;
    ca::Vec3 size{1, 1, 1};
    const Material* material = nullptr;
    bool visible = true;

    static void DescribeFields(Fields<MeshRenderer>& f);
};

// A sprite drawn as a flat picture in the world, in the object's x-y plane, centred on the
// sprite's pivot.
class SpriteRenderer : public Component {
    ENGINE_COMPONENT(SpriteRenderer)
public:
    const Sprite* sprite = nullptr;
    ca::Rgba color{1, 1, 1, 1};
    ca::Vec2 size{1, 1};  // world units
    bool visible = true;

    static void DescribeFields(Fields<SpriteRenderer>& f);
};

template <>
struct EnumNames<MeshRenderer::Primitive> {
    static constexpr std::pair<const char*, MeshRenderer::Primitive> kValues[] = {
        {"box", MeshRenderer::Primitive::Box},
        {"plane", MeshRenderer::Primitive::Plane},
        {"cylinder", MeshRenderer::Primitive::Cylinder},
        {"sphere", MeshRenderer::Primitive::Sphere},
        {"quad", MeshRenderer::Primitive::Quad}};
};

}  // namespace engine
