#pragma once
// Drawing data as plain values: materials, textures, sprites and off-screen targets.
// The renderer reads them; game code only passes them around. Owned by the world's Assets.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/Vec.h"

namespace engine {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    // What the renderer should generate for it ("atlas", "font", "white", ...).
    std::string generator;
};

struct Material {
    std::string name;
    ca::Rgba color{1, 1, 1, 1};
    const Texture* texture = nullptr;
    std::string shader = "lit";
};

// A pixel rectangle of a texture.
struct Sprite {
    std::string name;
    const Texture* texture = nullptr;
    float x = 0, y = 0, width = 0, height = 0;
    ca::Vec2 pivot{0.5f, 0.5f};
};

struct RenderTarget {
    std::string name;
    int width = 0;
    int height = 0;
    int depthBits = 0;
};

class Assets {
public:
    Texture& AddTexture(Texture t);
    Material& AddMaterial(Material m);
    Sprite& AddSprite(Sprite s);
    RenderTarget& AddRenderTarget(RenderTarget r);
    // A render target made at run time (not named in content).
    RenderTarget& CreateRenderTarget(int width, int height, int depthBits);

    const Texture* FindTexture(std::string_view name) const;
    const Material* FindMaterial(std::string_view name) const;
    const Sprite* FindSprite(std::string_view name) const;
    RenderTarget* FindRenderTarget(std::string_view name);

    const std::deque<Texture>& Textures() const { return m_textures; }
    const std::deque<Material>& Materials() const { return m_materials; }
    const std::deque<Sprite>& Sprites() const { return m_sprites; }
    const std::deque<RenderTarget>& RenderTargets() const { return m_targets; }

private:
    // Deques keep addresses stable as assets are added.
    std::deque<Texture> m_textures;
    std::deque<Material> m_materials;
    std::deque<Sprite> m_sprites;
    std::deque<RenderTarget> m_targets;
};

}  // namespace engine
