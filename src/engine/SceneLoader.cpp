/*
 * Turns JSON scene and template files into objects in the world. Each file gets its own FileLoad,
 * which reads layers and assets, builds the objects with their components, and only then fills in
 * fields, so references may point forward. The world's lifecycle is suspended meanwhile;
 * afterwards scene roots are activated, or on failure the file's objects are destroyed and the
 * error is rethrown. A template reference met while fields load calls back into SceneLoader, whose
 * cache and in-progress marks are shared by all loads.
 */
#include "engine/SceneLoader.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Assets.h"

namespace engine {

namespace {

bool FileExists(const std::string& p) {
    std::ifstream f(p);
    return f.good();
}

// Reports through ok only whether the file opened. An empty file yields ok and an empty text,
// which then fails in Parse.
std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream f(path, std::ios::binary);
    ok = f.good();
    if (!ok) return {};
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Template paths stay inside the content folder.
bool SafeRelativePath(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    std::stringstream ss(p);
    std::string part;
    // Checks the path piece by piece: "props/tree.json" passes, while "a/../b.json" and
    // "a//b.json" are refused for the ".." and the empty piece.
    while (std::getline(ss, part, '/'))
        if (part == ".." || part.empty()) return false;
    return true;
}

}  // namespace

// One file being loaded: its objects, its pending fields, its error lines.
class FileLoad : public LoadContext {
public:
    // The file name serves error lines only; the text to load is handed to Parse.
    FileLoad(SceneLoader& loader, std::string file) : m_loader(loader), m_file(std::move(file)) {}

    // Joins whichever parts of the current location are set, for example: main.json: object
    // "Crowd", component Role, field m_nSpeed: unknown field. Empty parts are left out, so a
    // header error shows just the file and the field.
    std::string Describe(const std::string& problem) const override {
        std::string where;
        auto add = [&](const std::string& part) { where += (where.empty() ? "" : ", ") + part; };
        if (!m_object.empty()) add("object \"" + m_object + "\"");
        if (!m_component.empty()) add("component " + m_component);
        if (std::string field = FieldPath(); !field.empty()) add("field " + field);
        return m_file + ": " + (where.empty() ? "" : where + ": ") + problem;
    }

    // Clears the component so that the error does not blame one left over from an object built
    // earlier.
    void FailAt(const std::string& object, const std::string& problem) {
        m_object = object;
        m_component.clear();
        Fail(problem);
    }

    Json Parse(const std::string& text) {
        try {
            return Json::parse(text);
        } catch (const Json::parse_error& e) {
            // nlohmann's message carries line and column.
            std::string what = e.what();
            // Cuts off the library's bracketed exception id in front of the readable part. The
            // space in the search text matters: the id itself contains "parse_error".
            auto pos = what.find("parse error");
            Fail("bad JSON: " + (pos == std::string::npos ? what : what.substr(pos)));
        }
    }

    // Has to run before Build and LoadFields, since objects name layers and fields name assets
    // that this step adds.
    void LoadHeader(const Json& doc) {
        World& w = m_loader.m_world;
        if (doc.contains("layers")) {
            const Json& layers = doc["layers"];
            Push("layers");
            if (!layers.is_array()) detail::WrongType(*this, "an array of names", layers);
            for (const Json& l : layers) {
                if (!l.is_string()) detail::WrongType(*this, "a layer name", l);
                // AddLayer's own error knows nothing of the file, so it is raised again through
                // Fail to gain the file name and field path.
                try {
                    w.AddLayer(l.get<std::string>());
                } catch (const std::exception& e) {
                    Fail(e.what());
                }
            }
            Pop();
        }
        if (doc.contains("assets")) LoadAssets(doc["assets"]);
    }

    void LoadAssets(const Json& a) {
        Assets& as = m_loader.m_world.GetAssets();
        Push("assets");
        if (!a.is_object()) detail::WrongType(*this, "an object", a);
        // Kinds are checked up front because the loop below asks only for the known ones and would
        // silently pass over a misspelt "texture".
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string& kind = it.key();
            if (kind != "textures" && kind != "materials" && kind != "sprites" && kind != "renderTargets") {
                Push(kind);
                Fail("unknown asset kind");
            }
        }
        // Textures first: the others refer to them.
        for (const char* kindName : {"textures", "materials", "sprites", "renderTargets"}) {
            auto it = a.find(kindName);
            if (it == a.end()) continue;
            const std::string kind = kindName;
            Push(kind);
            if (!it->is_array()) detail::WrongType(*this, "an array", *it);
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& e = (*it)[i];
                // The index goes into the field path so that an error tells which entry is wrong,
                // even one without a name.
                Push("[" + std::to_string(i) + "]");
                if (!e.is_object()) detail::WrongType(*this, "an object", e);
                std::string name = Str(e, "name", true);
                if (kind == "textures") {
                    Texture t;
                    t.name = name;
                    t.width = Int(e, "width", 1);
                    t.height = Int(e, "height", 1);
                    t.generator = Str(e, "generator", false);
                    as.AddTexture(std::move(t));
                } else if (kind == "materials") {
                    Material m;
                    m.name = name;
                    // Color, texture and shader are optional; whatever is absent keeps the default
                    // of a fresh Material. An empty shader string counts as absent.
                    if (e.contains("color")) {
                        Push("color");
                        FieldCodec<ca::Rgba>::Load(m.color, e["color"], *this);
                        Pop();
                    }
                    if (e.contains("texture")) {
                        Push("texture");
                        FieldCodec<const Texture*>::Load(m.texture, e["texture"], *this);
                        Pop();
                    }
                    std::string shader = Str(e, "shader", false);
                    if (!shader.empty()) m.shader = shader;
                    as.AddMaterial(std::move(m));
                } else if (kind == "sprites") {
                    Sprite s;
                    s.name = name;
                    Push("texture");
                    // The test must come first: on a const Json, operator[] with a missing key is
                    // undefined behaviour, not an exception.
                    if (!e.contains("texture")) Fail("missing required value");
                    FieldCodec<const Texture*>::Load(s.texture, e["texture"], *this);
                    Pop();
                    ca::Vec4 rect;
                    Push("rect");
                    if (!e.contains("rect")) Fail("missing required value");
                    FieldCodec<ca::Vec4>::Load(rect, e["rect"], *this);
                    Pop();
                    // The rectangle arrives packed in a vector, with the width in z and the height
                    // in w.
                    s.x = rect.x;
                    s.y = rect.y;
                    s.width = rect.z;
                    s.height = rect.w;
                    if (e.contains("pivot")) {
                        Push("pivot");
                        FieldCodec<ca::Vec2>::Load(s.pivot, e["pivot"], *this);
                        Pop();
                    }
                    as.AddSprite(std::move(s));
                } else if (kind == "renderTargets") {
                    RenderTarget r;
                    r.name = name;
                    r.width = Int(e, "width", 1);
                    r.height = Int(e, "height", 1);
                    // Depth may be left out, meaning 0 bits, and may be given as 0, whereas width
                    // and height are required and at least 1.
                    r.depthBits = e.contains("depth") ? Int(e, "depth", 0) : 0;
                    as.AddRenderTarget(std::move(r));
                }
                Pop();
            }
            Pop();
        }
        Pop();
    }

    // Pass 1: objects and components, no fields yet.
    GameObject& Build(const Json& j, GameObject* parent, bool templateRoot) {
        World& w = m_loader.m_world;
        // Stands in for the path until the name is known: a nameless child of "Crowd" is reported
        // as "Crowd/?", a nameless root as "?".
        std::string where = parent ? parent->Path() + "/?" : "?";
        if (!j.is_object()) {
            m_object = where;
            detail::WrongType(*this, "an object", j);
        }
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
            m_object = where;
            Push("name");
            Fail(j.contains("name") ? "expected a non-empty string" : "missing required value");
        }
        std::string name = j["name"].get<std::string>();
        // The slash separates names in paths, so a name containing one would make references such
        // as "/Crowd/Leader" ambiguous.
        if (name.find('/') != std::string::npos) FailAt(name, "an object name cannot contain '/'");
        GameObject* o;
        // Only the root of a template file takes this branch; its children are created under it
        // like the children of a scene object.
        if (templateRoot) {
            o = &w.CreateTemplate(name);
        } else {
            o = &w.CreateObject(name, parent);
        }
        // Recorded before any other key is read, so that Discard also finds an object whose
        // loading fails halfway.
        m_created.push_back(o);
        std::string path = o->Path();
        m_object = path;
        m_component.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            Push(k);
            // Already handled above; the empty branch keeps the key from being reported as
            // unknown.
            if (k == "name") {
            } else if (k == "active") {
                bool b = true;
                FieldCodec<bool>::Load(b, *it, *this);
                // Only the flag is stored. Scene objects start later, when LoadSceneText activates
                // the roots.
                o->m_activeSelf = b;
            } else if (k == "layer") {
                if (!it->is_string()) detail::WrongType(*this, "a layer name", *it);
                // A negative result means no such layer. The name must have been added by this
                // file's "layers" or be known to the world already.
                int layer = w.NameToLayer(it->get<std::string>());
                if (layer < 0) Fail("unknown layer \"" + it->get<std::string>() + "\"");
                o->SetLayer(layer);
            } else if (k == "position") {
                ca::Vec3 p;
                FieldCodec<ca::Vec3>::Load(p, *it, *this);
                o->SetLocalPosition(p);
            } else if (k == "rotation") {
                ca::Quat q;
                FieldCodec<ca::Quat>::Load(q, *it, *this);
                o->SetLocalRotation(q);
            } else if (k == "scale") {
                ca::Vec3 s;
                FieldCodec<ca::Vec3>::Load(s, *it, *this);
                o->SetLocalScale(s);
            } else if (k == "components") {
                if (!it->is_array()) detail::WrongType(*this, "an array", *it);
                // BuildComponent pushes its own "components[i]", so the plain key steps aside for
                // the loop. It is pushed again afterwards to balance the Pop that ends every key.
                Pop();
                for (size_t i = 0; i < it->size(); ++i) BuildComponent(*o, (*it)[i], i);
                Push(k);
            } else if (k == "children") {
                if (!it->is_array()) detail::WrongType(*this, "an array", *it);
                Pop();
                for (const Json& ch : *it) Build(ch, o, false);
                // The recursion left m_object naming the last descendant; later keys of this
                // object must report this object again.
                m_object = path;
                m_component.clear();
                Push(k);
            } else {
                Fail("unknown key");
            }
            Pop();
        }
        return *o;
    }

    void BuildComponent(GameObject& o, const Json& c, size_t index) {
        World& w = m_loader.m_world;
        m_object = o.Path();
        m_component.clear();
        // Until the type is known, the index is the only way to tell the components of an object
        // apart in an error.
        Push("components[" + std::to_string(index) + "]");
        if (!c.is_object()) detail::WrongType(*this, "an object", c);
        if (!c.contains("type") || !c["type"].is_string()) {
            Push("type");
            Fail("missing required value");
        }
        std::string type = c["type"].get<std::string>();
        const TypeInfo* info = w.Types().Find(type);
        if (!info) Fail("unknown component type \"" + type + "\"");
        Pop();
        std::unique_ptr<Component> comp = info->create();
        // Read before AddComponent so that the object receives the component with its enabled flag
        // already right.
        if (c.contains("enabled")) {
            m_component = type;
            Push("enabled");
            bool e = true;
            FieldCodec<bool>::Load(e, c["enabled"], *this);
            comp->m_enabled = e;
            Pop();
            m_component.clear();
        }
        Component* raw = o.AddComponent(std::move(comp));
        // The object now owns the component, so a raw pointer is kept. The address of c points
        // into the caller's Json, which must stay alive and unchanged until LoadFields has run.
        m_pending.push_back({raw, &c, info});
    }

    // Pass 2: fields, now that every object of the file exists.
    void LoadFields() {
        for (Pending& p : m_pending) {
            m_object = p.comp->gameObject().Path();
            m_component = p.info->name;
            for (auto it = p.json->begin(); it != p.json->end(); ++it) {
                // Both keys were used up in BuildComponent and are not fields of the component.
                if (it.key() == "type" || it.key() == "enabled") continue;
                const FieldInfo* f = p.info->Find(it.key());
                // Pushed before the null test so that the error names the unknown key.
                Push(it.key());
                if (!f) Fail("unknown field");
                f->load(p.comp, it.value(), *this);
                Pop();
            }
            // Runs after the values present have loaded, so within one component a bad value is
            // reported ahead of a missing one.
            for (const FieldInfo& f : p.info->fields) {
                if (f.required && !p.json->contains(f.name)) {
                    Push(f.name);
                    Fail("missing required value");
                }
            }
        }
        // A separate loop, so that a validator runs only after the fields of all the file's
        // components are filled in, including those of components it refers to.
        for (Pending& p : m_pending) {
            if (!p.info->validate) continue;
            m_object = p.comp->gameObject().Path();
            m_component = p.info->name;
            p.info->validate(*p.comp, *this);
        }
        m_object.clear();
        m_component.clear();
    }

    // Gives nullptr only for a JSON null; any other reference yields an object or raises an error,
    // so a caller never mistakes a broken reference for an empty one.
    GameObject* ResolveObject(const Json& ref) override {
        if (ref.is_null()) return nullptr;
        if (!ref.is_string()) detail::WrongType(*this, "a reference (\"/Path\", \"@file.json\" or null)", ref);
        std::string s = ref.get<std::string>();
        if (!s.empty() && s[0] == '@') {
            std::string file = s.substr(1);
            std::string inner;
            // Splits at the first '#': "@crowd.json#Body/Head" gives the file "crowd.json" and the
            // inner path "Body/Head". The path check below must see the file part alone.
            if (auto hash = file.find('#'); hash != std::string::npos) {
                inner = file.substr(hash + 1);
                file = file.substr(0, hash);
            }
            if (!SafeRelativePath(file)) Fail("template path \"" + file + "\" must stay inside the content folder");
            GameObject* root = nullptr;
            try {
                // May load another file in the middle of this one. An error in there already names
                // that file, so it passes through unchanged.
                root = &m_loader.LoadTemplate(file);
            } catch (const SceneError&) {
                throw;
            }
            // Both "@crowd.json" and "@crowd.json#" mean the root.
            if (inner.empty()) return root;
            GameObject* o = root->Find(inner);
            if (!o) Fail("reference to nothing: \"" + s + "\"");
            return o;
        }
        if (!s.empty() && s[0] == '/') {
            std::string path = s.substr(1);
            // Searches this file's objects only, so a reference cannot reach objects that were in
            // the world before. If two share a path, the one created first is taken.
            for (GameObject* o : m_created) {
                if (o->Path() == path) return o;
            }
            Fail("reference to nothing: \"" + s + "\"");
        }
        Fail("bad reference \"" + s + "\" (expected \"/Path\", \"@file.json\" or null)");
    }

    // Asset lookups go to the world's store and not to a list of this file's own, so names added
    // by files loaded earlier resolve too.
    const Material* FindMaterial(const std::string& n) override { return m_loader.m_world.GetAssets().FindMaterial(n); }
    const Sprite* FindSprite(const std::string& n) override { return m_loader.m_world.GetAssets().FindSprite(n); }
    const Texture* FindTexture(const std::string& n) override { return m_loader.m_world.GetAssets().FindTexture(n); }
    RenderTarget* FindRenderTarget(const std::string& n) override {
        return m_loader.m_world.GetAssets().FindRenderTarget(n);
    }

    // On failure nothing of the file stays.
    void Discard() {
        World& w = m_loader.m_world;
        // A root is recorded before its descendants. Walking backwards asks each child for its
        // parent while it still exists; walking forwards would destroy the root first and then
        // visit children that went with it.
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
            GameObject* o = *it;
            if (!o->Parent()) w.DestroyNow(*o);
        }
        m_created.clear();
    }

    // In creation order, parents before children. ResolveObject searches it and Discard depends on
    // the order.
    std::vector<GameObject*> m_created;

private:
    // An optional key that is absent gives an empty string, which callers cannot tell from one
    // written as "".
    std::string Str(const Json& e, const char* key, bool required) {
        if (!e.contains(key)) {
            if (required) {
                Push(key);
                Fail("missing required value");
            }
            return {};
        }
        Push(key);
        std::string s;
        FieldCodec<std::string>::Load(s, e[key], *this);
        Pop();
        return s;
    }
    // The key is required here; for an optional number the caller tests for it first, as "depth"
    // does. A value equal to the minimum is accepted.
    int Int(const Json& e, const char* key, int minimum) {
        Push(key);
        if (!e.contains(key)) Fail("missing required value");
        int v = 0;
        FieldCodec<int>::Load(v, e[key], *this);
        if (v < minimum) Fail("must be at least " + std::to_string(minimum));
        Pop();
        return v;
    }

    // A component built in pass 1 whose fields wait for pass 2. It owns none of what it points to.
    struct Pending {
        Component* comp;
        const Json* json;
        const TypeInfo* info;
    };
    SceneLoader& m_loader;
    std::string m_file;
    std::string m_object;
    std::string m_component;
    std::vector<Pending> m_pending;
};

SceneLoader::SceneLoader(World& world, std::string contentDir)
    : m_world(world), m_contentDir(std::move(contentDir)) {}

void SceneLoader::LoadScene(const std::string& relativePath) {
    // Tried first as given, against the working directory, then inside the content folder. Errors
    // show the path as the caller wrote it, whichever of the two was opened.
    std::string path = relativePath;
    bool ok = false;
    std::string text = ReadFile(path, ok);
    if (!ok) {
        path = m_contentDir + "/" + relativePath;
        text = ReadFile(path, ok);
    }
    if (!ok) throw SceneError(relativePath + ": cannot open file");
    LoadSceneText(text, relativePath);
}

void SceneLoader::LoadSceneText(const std::string& text, const std::string& name) {
    FileLoad load(*this, name);
    // Paired with one ResumeLifecycle on either way out. Templates loaded from LoadFields open and
    // close a pair of their own inside this one.
    m_world.SuspendLifecycle();
    std::vector<GameObject*> roots;
    try {
        Json doc = load.Parse(text);
        if (!doc.is_object()) detail::WrongType(load, "an object with \"objects\"", doc);
        // Unknown keys are refused before LoadHeader adds layers or assets to the world.
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() != "layers" && it.key() != "assets" && it.key() != "objects") {
                load.Push(it.key());
                load.Fail("unknown key");
            }
        }
        load.LoadHeader(doc);
        if (!doc.contains("objects") || !doc["objects"].is_array()) {
            load.Push("objects");
            load.Fail("missing required value");
        }
        // The pending components point into this copy, so it has to stay in scope until LoadFields
        // returns.
        Json objects = doc["objects"];
        for (const Json& o : objects) roots.push_back(&load.Build(o, nullptr, false));
        load.LoadFields();
    } catch (...) {
        m_world.ResumeLifecycle();
        load.Discard();
        throw;
    }
    m_world.ResumeLifecycle();
    // Activation waits until every root is complete, so no component starts with fields or
    // references still unset.
    for (GameObject* r : roots) m_world.ActivateLoaded(*r);
}

GameObject& SceneLoader::LoadTemplate(const std::string& relativePath) {
    // The key is the exact text, so "a.json" and "./a.json" are loaded and cached as two
    // templates.
    if (auto it = m_templates.find(relativePath); it != m_templates.end()) return *it->second;
    // operator[] inserts false on a first visit. If a.json refers to b.json and that back to
    // a.json, the second request finds true and throws instead of recursing without end.
    if (m_loadingTemplates[relativePath])
        throw SceneError(relativePath + ": template refers to itself through its references");
    m_loadingTemplates[relativePath] = true;
    bool ok = false;
    std::string text = ReadFile(m_contentDir + "/" + relativePath, ok);
    if (!ok) {
        // The mark is removed on every way out after it is set; otherwise a later attempt would be
        // reported as a template that refers to itself.
        m_loadingTemplates.erase(relativePath);
        throw SceneError(relativePath + ": cannot open file");
    }
    FileLoad load(*this, relativePath);
    m_world.SuspendLifecycle();
    GameObject* root = nullptr;
    try {
        Json doc = load.Parse(text);
        if (!doc.is_object()) detail::WrongType(load, "an object with \"template\"", doc);
        // A template file has "template" where a scene has "objects", so a scene file passed here
        // fails on that key.
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() != "layers" && it.key() != "assets" && it.key() != "template") {
                load.Push(it.key());
                load.Fail("unknown key");
            }
        }
        load.LoadHeader(doc);
        if (!doc.contains("template")) {
            load.Push("template");
            load.Fail("missing required value");
        }
        Json t = doc["template"];
        root = &load.Build(t, nullptr, true);
        load.LoadFields();
    } catch (...) {
        m_world.ResumeLifecycle();
        m_loadingTemplates.erase(relativePath);
        load.Discard();
        throw;
    }
    m_world.ResumeLifecycle();
    m_loadingTemplates.erase(relativePath);
    // Cached only after a complete load, and never activated here, unlike scene roots. The
    // template belongs to its own FileLoad, so it stays cached even if the scene that asked for it
    // fails later.
    m_templates[relativePath] = root;
    return *root;
}

std::string SceneLoader::FindContentDir(const char* argv0) {
    // A variable that is set but empty is ignored; any other value is returned without checking
    // that the folder exists.
    if (const char* env = std::getenv("CA_CONTENT_DIR"); env && *env) return env;
    if (FileExists("content/scenes/main.json") || FileExists("content/scenes/sample.json")) return "content";
    std::string exe = argv0 ? argv0 : "";
    auto slash = exe.rfind('/');
    // A program name without a slash, or a null argv0, makes the search start from the working
    // directory.
    std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
    // Tries the program's folder and then four levels up: for "build/bin/game" it looks in
    // "build/bin/content", then "build/bin/../content", and so on.
    for (int up = 0; up < 5; ++up) {
        if (FileExists(dir + "/content/scenes/sample.json")) return dir + "/content";
        dir += "/..";
    }
    // Returned even though nothing was found, so a missing folder only shows up when a file fails
    // to open.
    return "content";
}

}  // namespace engine
