#pragma once
// Scene and template files (JSON, under the content folder).
//
//   {
//     "layers": ["role"],
//     "assets": { "textures": [...], "materials": [...], "sprites": [...], "renderTargets": [...] },
//     "objects": [ OBJECT, ... ]          // a scene file
//     "template": OBJECT                  // or a template file
//   }
//   OBJECT = { "name": "Crowd", "active": true, "layer": "role",
//              "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//              "components": [ { "type": "Role", "enabled": true, "m_nSpeed": 4 } ],
//              "children": [ OBJECT, ... ] }
//
// A reference field holds null, "/Root/Child" (an object of the same file), "@file.json"
// (the root of a template file) or "@file.json#Child/Leaf" (an object inside it). A field of
// a component type takes that component of the named object.
//
// Every problem raises SceneError whose text is one line naming the file, the object path and
// the field; nothing of a failed scene file starts.

#include <map>
#include <memory>
#include <string>

#include "engine/Fields.h"
#include "engine/World.h"

namespace engine {

class SceneLoader {
public:
    SceneLoader(World& world, std::string contentDir);

    // Loads the scene's objects at the root of the world and starts them.
    void LoadScene(const std::string& relativePath);
    // The same from text (tests); name is used in error lines.
    void LoadSceneText(const std::string& text, const std::string& name);
    // A template root (loaded once, then cached).
    GameObject& LoadTemplate(const std::string& relativePath);

    const std::string& ContentDir() const { return m_contentDir; }

    // The content folder: $CA_CONTENT_DIR, else ./content, else the one beside the program.
    static std::string FindContentDir(const char* argv0);

private:
    friend class FileLoad;
    World& m_world;
    std::string m_contentDir;
    std::map<std::string, GameObject*> m_templates;
    std::map<std::string, bool> m_loadingTemplates;
};

}  // namespace engine
