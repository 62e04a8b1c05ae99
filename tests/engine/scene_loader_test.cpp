// Scene and template files: what loads, and the one error line each bad file gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Assets.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace engine;

namespace {

// A plain struct, not a component. It describes its own fields, so Mover::groups can hold a list
// of them and an error inside one gets a nested path such as groups[1].count.
struct Settings {
    int count = 0;
    ca::Rgba tint{};
    static void DescribeFields(Fields<Settings>& f) {
        f("count", &Settings::count);
        f("tint", &Settings::tint);
    }
};

// The component that Mover::target asks for. Pointing that field at an object without one is an
// error, which the "reference without the component" case checks.
class Target : public Component {
    ENGINE_COMPONENT(Target)
public:
    float speed = 1.f;
    static void DescribeFields(Fields<Target>& f) { f("speed", &Target::speed); }
};

// Carries one field of each kind the tests load: numbers, flag, vector, enum, list of structs,
// component handle, template references and asset pointer. The JSON keys are the strings in
// DescribeFields, so renaming one there means changing the scene texts below as well.
class Mover : public Component {
    ENGINE_COMPONENT(Mover)
public:
    // Not zero on purpose of the check in the good scene: a field the file leaves out must still
    // read 10, which a loader that zeroed it would fail.
    int count = 10;
    float speed = 0.f;
    bool flag = false;
    ca::Vec3 dir{0, 0, 1};
    ca::UIFlag screen = ca::UIFlag::None;
    std::vector<Settings> groups;
    Handle<Target> target;
    ObjectRef prefab;
    std::vector<ObjectRef> levels;
    const Material* material = nullptr;
    // Missing from DescribeFields, so a scene file cannot set it; it changes through Awake alone.
    int awakeCount = 0;
    static void DescribeFields(Fields<Mover>& f) {
        f("count", &Mover::count);
        // The one required field. A Mover in a bad scene therefore gives "speed": 1 unless the
        // case is about speed itself; otherwise the missing value could be reported instead of the
        // intended fault.
        f("speed", &Mover::speed).Required();
        f("flag", &Mover::flag);
        f("dir", &Mover::dir);
        f("screen", &Mover::screen);
        f("groups", &Mover::groups);
        f("target", &Mover::target);
        f("prefab", &Mover::prefab);
        f("levels", &Mover::levels);
        f("material", &Mover::material);
    }
    // A check on the value after its type was accepted: -1 is a valid integer but fails here,
    // while 0 passes. Push puts the field name into the error path first, which is how the message
    // comes to say "field count".
    void ValidateFields(LoadContext& ctx) {
        if (count < 0) {
            ctx.Push("count");
            ctx.Fail("must not be negative");
        }
    }
    void Awake() override { ++awakeCount; }
};

// Gives each test its own content folder on disk, holding one template, and a fresh World that
// knows the two component types above.
class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name is part of the folder name, so two tests of this fixture running at once
        // do not delete each other's files in TearDown.
        dir = std::filesystem::temp_directory_path() /
              ("ca_scene_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Creates dir and levels in one call. It has to come before Write, because an ofstream
        // does not create missing folders.
        std::filesystem::create_directories(dir / "levels");
        Write("levels/one.json", R"({"template": {"name": "Level", "children": [{"name": "Spot", "position": [1, 0, 2]}]}})");
        // Scene files name component types by string, so both types must be registered before a
        // load; an unregistered name ends in the "unknown component type" error.
        world.Types().Register<Mover>();
        world.Types().Register<Target>();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a loader can read the full text right after.
        std::ofstream(dir / rel) << text;
    }
    // Returns the SceneError text, or "(loaded)" when nothing was thrown. No expected line equals
    // "(loaded)", so a bad scene that loads shows up as a mismatch. The loader is new on each
    // call, but the world is the test's own and keeps whatever a load leaves in it.
    std::string LoadError(const std::string& text) {
        SceneLoader loader(world, dir.string());
        try {
            loader.LoadSceneText(text, "scenes/bad.json");
        } catch (const SceneError& e) {
            return e.what();
        }
        return "(loaded)";
    }

    std::filesystem::path dir;
    World world;
    LogCapture log;
};

}  // namespace

TEST_F(SceneFiles, LoadsObjectsFieldsReferencesAndTemplates) {
    SceneLoader loader(world, dir.string());
    // The scene comes from this string; "scenes/good.json" is just the name used for it and no
    // such file is written. The template paths after "@" are real files, looked up under dir.
    loader.LoadSceneText(R"({
      "layers": ["role"],
      "assets": {"materials": [{"name": "Red", "color": "#ff0000"}]},
      "objects": [
        {"name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": "role",
         "components": [{"type": "Mover", "speed": 2.5, "flag": true, "dir": [1, 0, 0],
                         "screen": "Gaming", "groups": [{"count": 3, "tint": [1, 0, 0, 1]}],
                         "target": "/Root/Child", "prefab": "@levels/one.json",
                         "levels": ["@levels/one.json", null, "@levels/one.json#Spot"],
                         "material": "Red"}],
         "children": [{"name": "Child", "active": false,
                       "components": [{"type": "Target", "speed": 7}, {"type": "TriggerVolume", "radius": 0.75}]}]}
      ]})",
                         "scenes/good.json");
    GameObject* root = world.FindObject("Root");
    // Fatal checks like this one guard the pointers and list sizes used on the following lines, so
    // a failed load ends the test instead of crashing it.
    ASSERT_NE(root, nullptr);
    auto* m = root->GetComponent<Mover>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->awakeCount, 1) << "creation step runs once the whole file is loaded";
    EXPECT_EQ(m->count, 10) << "construction default kept where the file is silent";
    EXPECT_FLOAT_EQ(m->speed, 2.5f);
    EXPECT_TRUE(m->flag);
    EXPECT_EQ(m->dir, (ca::Vec3{1, 0, 0}));
    EXPECT_EQ(m->screen, ca::UIFlag::Gaming);
    ASSERT_EQ(m->groups.size(), 1u);
    EXPECT_EQ(m->groups[0].count, 3);
    EXPECT_EQ(m->groups[0].tint, (ca::Rgba{1, 0, 0, 1}));
    // The reference stands in Root's components, ahead of the child it names, so it can be
    // resolved only after the child has been made. Being inactive does not hide the child from it.
    ASSERT_TRUE(m->target);
    EXPECT_FLOAT_EQ(m->target->speed, 7.f);
    EXPECT_FALSE(m->target->gameObject().ActiveSelf());
    ASSERT_TRUE(m->prefab);
    EXPECT_TRUE(m->prefab->IsTemplate());
    // The null in the middle keeps its place as an empty reference; dropping it would shift Spot
    // to index 1.
    ASSERT_EQ(m->levels.size(), 3u);
    EXPECT_EQ(m->levels[0], m->prefab) << "a template file is loaded once";
    EXPECT_FALSE(m->levels[1]);
    // The part after "#" picks an object inside the template file instead of its root.
    EXPECT_EQ(m->levels[2]->Name(), "Spot");
    ASSERT_NE(m->material, nullptr);
    EXPECT_EQ(m->material->color, (ca::Rgba{1, 0, 0, 1}));
    EXPECT_EQ(root->Layer(), world.NameToLayer("role"));
    // A turn of 90 degrees about y swings forward from +z to +x. The tolerance covers rounding in
    // the rotation.
    EXPECT_NEAR(root->Forward().x, 1.f, 1e-5f);
    auto* vol = root->Find("Child")->GetComponent<TriggerVolume>();
    ASSERT_NE(vol, nullptr);
    EXPECT_FLOAT_EQ(vol->radius, 0.75f);

    // The loaded prefab is a template, so a copy is made in the world. Spot keeps its offset (1,
    // 0, 2), which is also its world position because Level sits at the origin.
    GameObject& level = world.Instantiate(*m->prefab);
    EXPECT_EQ(level.Find("Spot")->Position(), (ca::Vec3{1, 0, 2}));
}

// An error line runs from the outside in: file, object path, component, field path, reason. Parts
// that do not apply are left out, so a wrong top-level key names just file and field. In the bad
// JSON case, column 29 is the "}" that follows the trailing comma.
TEST_F(SceneFiles, EachBadFileGivesOneLineNamingFileObjectAndField) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    } cases[] = {
        {"bad JSON", R"({"objects": [ {"name": "A", } ]})", "scenes/bad.json: bad JSON: parse error at line 1, column 29: syntax error while parsing object key - unexpected '}'; expected string literal"},
        {"unknown component", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
         "scenes/bad.json: object \"A/B\", field components[0]: unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "sped": 2}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field sped: unknown field"},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": "fast"}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field speed: expected a number, got a string"},
        {"wrong nested type", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "groups": [{"count": 1}, {"count": 1.5}]}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field groups[1].count: expected an integer, got a number"},
        {"missing required", R"({"objects": [{"name": "A", "components": [{"type": "Mover"}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field speed: missing required value"},
        {"reference to nothing", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "target": "/A/Gone"}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field target: reference to nothing: \"/A/Gone\""},
        {"reference without the component", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "target": "/A"}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field target: object \"A\" has no Target"},
        {"missing template file", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "prefab": "@levels/none.json"}]}]})",
         "levels/none.json: cannot open file"},
        {"template path escaping content", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "prefab": "@../x.json"}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field prefab: template path \"../x.json\" must stay inside the content folder"},
        {"unknown enum name", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "screen": "Menu"}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field screen: unknown value \"Menu\" (expected one of None, MainList, Ready2Begin, Gaming, Result)"},
        {"unknown asset", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "material": "Blue"}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field material: no material named \"Blue\""},
        {"failed check", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "count": -1}]}]})",
         "scenes/bad.json: object \"A\", component Mover, field count: must not be negative"},
        {"unknown layer", R"({"objects": [{"name": "A", "layer": "ghost"}]})",
         "scenes/bad.json: object \"A\", field layer: unknown layer \"ghost\""},
        {"object without name", R"({"objects": [{"name": "A", "children": [{"active": true}]}]})",
         "scenes/bad.json: object \"A/?\", field name: missing required value"},
        {"unknown object key", R"({"objects": [{"name": "A", "posiiton": [0, 0, 0]}]})",
         "scenes/bad.json: object \"A\", field posiiton: unknown key"},
        {"vector of wrong size", R"({"objects": [{"name": "A", "position": [0, 0]}]})",
         "scenes/bad.json: object \"A\", field position: expected [x, y, z], got an array"},
        {"no objects", R"({"object": []})", "scenes/bad.json: field object: unknown key"},
    };
    // The cases share one world, so an object left over from a failed load would show up in Roots
    // here and in the cases after it.
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.expected) << c.what;
        EXPECT_TRUE(world.Roots().empty()) << c.what << ": nothing of a bad file stays";
    }
}

TEST_F(SceneFiles, BadTemplateNamesTheTemplateFile) {
    // The referring scene is valid. The fault is in the template, so the message must name
    // levels/broken.json and object L, not scenes/bad.json and object A.
    Write("levels/broken.json", R"({"template": {"name": "L", "components": [{"type": "Mover", "speed": "x"}]}})");
    EXPECT_EQ(LoadError(R"({"objects": [{"name": "A", "components": [{"type": "Mover", "speed": 1, "prefab": "@levels/broken.json"}]}]})"),
              "levels/broken.json: object \"L\", component Mover, field speed: expected a number, got a string");
}
