/*
 * Stores drawing assets by kind and finds them by name. Added values are moved into the store, and
 * the returned reference points at the stored object.
 */
#include "engine/Assets.h"

#include <utility>

namespace engine {

namespace {
// Searches in order of adding, so the first of two equal names wins. The null pointer is cast to
// the element's pointer type because both returns must deduce the same type, const or not.
template <class D>
auto* FindByName(D& d, std::string_view name) {
    for (auto& a : d)
        if (a.name == name) return &a;
    return static_cast<decltype(&d.front())>(nullptr);
}
}  // namespace

Texture& Assets::AddTexture(Texture t) { return m_textures.emplace_back(std::move(t)); }
Material& Assets::AddMaterial(Material m) { return m_materials.emplace_back(std::move(m)); }
Sprite& Assets::AddSprite(Sprite s) { return m_sprites.emplace_back(std::move(s)); }
RenderTarget& Assets::AddRenderTarget(RenderTarget r) { return m_targets.emplace_back(std::move(r)); }

RenderTarget& Assets::CreateRenderTarget(int width, int height, int depthBits) {
    RenderTarget r;
    // The number is the count of targets before this one, loaded ones included: with two present
    // the name ends in 2.
    r.name = "runtime-target-" + std::to_string(m_targets.size());
    r.width = width;
    r.height = height;
    r.depthBits = depthBits;
    return m_targets.emplace_back(std::move(r));
}

const Texture* Assets::FindTexture(std::string_view n) const { return FindByName(m_textures, n); }
const Material* Assets::FindMaterial(std::string_view n) const { return FindByName(m_materials, n); }
const Sprite* Assets::FindSprite(std::string_view n) const { return FindByName(m_sprites, n); }
RenderTarget* Assets::FindRenderTarget(std::string_view n) { return FindByName(m_targets, n); }

}  // namespace engine
