/*
 * Describes the fields of a type as a list of FieldInfo, each holding a name and two type-erased
 * functions. Fields<Owner> builds that list from member pointers, and FieldCodec<V>, chosen by the
 * member's type, does the real loading and copying. Codecs nest: vectors and described structs
 * call the codecs of what they contain. LoadContext supplies lookups and the error path for
 * loading, CloneContext the original-to-clone maps for copying. TypeRegistry stores the finished
 * table of each component type beside its factory and optional check.
 */
#pragma once
// Field tables: every component class declares its scene fields once; the same table loads
// scene and template files, copies fields when a template is cloned, and names the field in
// error lines.
//
//   void Role::DescribeFields(engine::Fields<Role>& f) {
//       f.Inherit<Component>();            // only needed for a base with fields of its own
//       f("m_nSpeed", &Role::m_nSpeed);
//       f("m_Levels", &GameMain::m_Levels).Required();
//   }
//   registry.Register<Role>();

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/Types.h"
#include "engine/Object.h"

namespace engine {

using Json = nlohmann::json;

// Declared without definitions because this header handles these types by pointer or reference.
struct Material;
struct Sprite;
struct Texture;
struct RenderTarget;
class Curve;

// A bad scene or template file. what() is the whole error line.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoadContext;
class CloneContext;

// One field with its types erased. The pointers given to load and copy must come from the Owner
// type whose Fields built the entry, because the functions cast straight back to it.
struct FieldInfo {
    std::string name;
    bool required = false;
    std::function<void(void* obj, const Json& value, LoadContext& ctx)> load;
    std::function<void(void* dst, const void* src, CloneContext& ctx)> copy;
};

// What a field load needs from the loader: error lines and reference lookup.
class LoadContext {
public:
    // The concrete loader derives from this and knows the file and the objects; the codecs see
    // just this interface.
    virtual ~LoadContext() = default;
    // Throws SceneError with the whole error line.
    [[noreturn]] void Fail(const std::string& problem);
    // File, object path and field around a problem: the error line.
    virtual std::string Describe(const std::string& problem) const = 0;
    // nullptr for none (JSON null); fails for a reference to nothing.
    virtual GameObject* ResolveObject(const Json& ref) = 0;
    // The four lookups return nullptr for an unknown name, which LoadAsset turns into an error
    // line.
    virtual const Material* FindMaterial(const std::string& name) = 0;
    virtual const Sprite* FindSprite(const std::string& name) = 0;
    virtual const Texture* FindTexture(const std::string& name) = 0;
    virtual RenderTarget* FindRenderTarget(const std::string& name) = 0;
    // Sub-field naming for error lines ("m_arrColorGroup[2].m_material").
    void Push(std::string part) { m_path.push_back(std::move(part)); }
    // Each Push needs its Pop once the value has loaded, or later errors would name the wrong
    // field.
    void Pop() { m_path.pop_back(); }
    std::string FieldPath() const;

private:
    // Parts from the outermost field inwards, joined by FieldPath.
    std::vector<std::string> m_path;
};

// Remaps references that point inside the cloned original.
class CloneContext {
public:
    // Both maps go from original to clone. They must be complete before fields are copied, since a
    // reference to something not yet entered would keep pointing at the original.
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;

    // A reference into the cloned tree moves to the matching clone, one that points outside it is
    // kept, and an empty handle stays empty.
    template <class T>
    Handle<T> Remap(const Handle<T>& h) const {
        T* p = h.Get();
        if (!p) return {};
        if constexpr (std::is_base_of_v<GameObject, T>) {
            auto it = objects.find(p);
            return it == objects.end() ? h : Handle<T>(it->second);
        } else {
            auto it = components.find(p);
            // The map stores plain Component pointers; the cast back to T relies on a clone having
            // the same type as its original.
            return it == components.end() ? h : Handle<T>(static_cast<T*>(it->second));
        }
    }
};

// ---- codecs: how one value type loads and copies ----

template <class V, class Enable = void>
struct FieldCodec;

template <class S>
class Fields;

// Plain structs with fields of their own: either a static DescribeFields(Fields<S>&) or a
// specialisation of StructFields<S> with a static Describe(Fields<S>&).
template <class S>
struct StructFields;

// The argument is exactly Fields<S>&, so a DescribeFields inherited from a base and taking
// Fields<Base>& does not count. A derived class needs its own, which can call Inherit.
template <class S>
concept HasDescribeFields = requires(Fields<S>& f) { S::DescribeFields(f); };
template <class S>
concept HasStructFields = requires(Fields<S>& f) { StructFields<S>::Describe(f); };

// A StructFields specialisation wins over a member function when a type has both.
template <class S>
void DescribeOf(Fields<S>& f) {
    if constexpr (HasStructFields<S>) {
        StructFields<S>::Describe(f);
    } else {
        S::DescribeFields(f);
    }
}

// Left undefined, so an enum without a specialisation fails the HasEnumNames test below instead of
// loading by some default.
template <class E>
struct EnumNames;  // specialise with: static constexpr std::pair<const char*, E> kValues[]

template <class V>
concept HasEnumNames = requires { EnumNames<V>::kValues; };

namespace detail {
// Declared here for the inline and template codecs below.
[[noreturn]] void WrongType(LoadContext& ctx, const char* expected, const Json& got);
float ReadFloat(const Json& v, LoadContext& ctx);
void ReadFloats(const Json& v, LoadContext& ctx, float* out, int n, const char* what);
}  // namespace detail

template <>
struct FieldCodec<int> {
    static void Load(int& out, const Json& v, LoadContext& ctx);
    static void Copy(int& d, const int& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<float> {
    static void Load(float& out, const Json& v, LoadContext& ctx) { out = detail::ReadFloat(v, ctx); }
    static void Copy(float& d, const float& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<bool> {
    static void Load(bool& out, const Json& v, LoadContext& ctx);
    static void Copy(bool& d, const bool& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<std::string> {
    static void Load(std::string& out, const Json& v, LoadContext& ctx);
    static void Copy(std::string& d, const std::string& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ca::Vec2> {
    // Passing &o.x with a count relies on the components being consecutive floats; the same holds
    // for Vec3 and Vec4.
    static void Load(ca::Vec2& o, const Json& v, LoadContext& c) { detail::ReadFloats(v, c, &o.x, 2, "[x, y]"); }
    static void Copy(ca::Vec2& d, const ca::Vec2& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ca::Vec3> {
    static void Load(ca::Vec3& o, const Json& v, LoadContext& c) { detail::ReadFloats(v, c, &o.x, 3, "[x, y, z]"); }
    static void Copy(ca::Vec3& d, const ca::Vec3& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ca::Vec4> {
    static void Load(ca::Vec4& o, const Json& v, LoadContext& c) { detail::ReadFloats(v, c, &o.x, 4, "[x, y, z, w]"); }
    static void Copy(ca::Vec4& d, const ca::Vec4& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ca::Rgba> {
    static void Load(ca::Rgba& o, const Json& v, LoadContext& c);
    static void Copy(ca::Rgba& d, const ca::Rgba& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ca::Vec2Int> {
    static void Load(ca::Vec2Int& o, const Json& v, LoadContext& c);
    static void Copy(ca::Vec2Int& d, const ca::Vec2Int& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ca::Quat> {  // Euler angles in degrees
    static void Load(ca::Quat& o, const Json& v, LoadContext& c);
    static void Copy(ca::Quat& d, const ca::Quat& s, CloneContext&) { d = s; }
};

// Enums are written by name, matched with exact case. Numbers are refused, so reordering an enum
// doesn't change what a file means.
template <HasEnumNames E>
struct FieldCodec<E> {
    static void Load(E& out, const Json& v, LoadContext& ctx) {
        if (v.is_string()) {
            for (auto& [name, value] : EnumNames<E>::kValues) {
                if (v.get<std::string>() == name) {
                    out = value;
                    return;
                }
            }
            // Lists the accepted names for the error line, for instance "None, MainList,
            // Ready2Begin, Gaming, Result".
            std::string names;
            for (auto& [name, value] : EnumNames<E>::kValues) {
                (void)value;
                names += names.empty() ? "" : ", ";
                names += name;
            }
            ctx.Fail("unknown value \"" + v.get<std::string>() + "\" (expected one of " + names + ")");
        }
        detail::WrongType(ctx, "a name", v);
    }
    static void Copy(E& d, const E& s, CloneContext&) { d = s; }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static void Load(std::vector<V>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) detail::WrongType(ctx, "an array", v);
        // Clearing before resizing makes each element start from its defaults. Resizing alone
        // would let fields missing from the JSON keep values from an earlier element.
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // The index becomes part of the path, so an error inside the third element shows
            // "[2]".
            ctx.Push("[" + std::to_string(i) + "]");
            FieldCodec<V>::Load(out[i], v[i], ctx);
            ctx.Pop();
        }
    }
    static void Copy(std::vector<V>& d, const std::vector<V>& s, CloneContext& ctx) {
        d.clear();
        d.resize(s.size());
        // Goes through the element codec instead of assigning the vector, so handles inside the
        // elements are remapped to the clone.
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<V>::Copy(d[i], s[i], ctx);
    }
};

// A reference in the file names an object; for a component handle the component of type T is then
// looked up on it. The target's components must therefore exist before fields are loaded.
template <class T>
struct FieldCodec<Handle<T>> {
    static void Load(Handle<T>& out, const Json& v, LoadContext& ctx) {
        GameObject* obj = ctx.ResolveObject(v);
        if (!obj) {
            out = {};
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            out = Handle<GameObject>(obj);
        } else {
            T* c = obj->GetComponent<T>();
            if (!c) {
                const char* tn = "component";
                // Uses the type's own name in the error where it has one, and the word "component"
                // otherwise.
                if constexpr (requires { T::kTypeName; }) tn = T::kTypeName;
                ctx.Fail(std::string("object \"") + obj->Path() + "\" has no " + tn);
            }
            out = Handle<T>(c);
        }
    }
    // Unlike the plain value codecs, this one needs the context: a bare assignment would leave a
    // clone referring to parts of its original.
    static void Copy(Handle<T>& d, const Handle<T>& s, CloneContext& ctx) { d = ctx.Remap(s); }
};

// Asset pointers, here and in the next three codecs, are copied as they are, so a clone shares its
// original's assets.
template <>
struct FieldCodec<const Material*> {
    static void Load(const Material*& out, const Json& v, LoadContext& ctx);
    static void Copy(const Material*& d, const Material* const& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<const Sprite*> {
    static void Load(const Sprite*& out, const Json& v, LoadContext& ctx);
    static void Copy(const Sprite*& d, const Sprite* const& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<const Texture*> {
    static void Load(const Texture*& out, const Json& v, LoadContext& ctx);
    static void Copy(const Texture*& d, const Texture* const& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<RenderTarget*> {
    static void Load(RenderTarget*& out, const Json& v, LoadContext& ctx);
    static void Copy(RenderTarget*& d, RenderTarget* const& s, CloneContext&) { d = s; }
};

// ---- the table ----

template <class Owner>
class Fields {
public:
    // Returned so that Required() can be chained. It refers to an element of list, and adding
    // another field may move that element, so use it at once and don't store it.
    class Entry {
    public:
        explicit Entry(FieldInfo& f) : m_f(f) {}
        Entry& Required() {
            m_f.required = true;
            return *this;
        }

    private:
        FieldInfo& m_f;
    };

    // V is deduced from the member and picks the codec at compile time. The member may belong to a
    // base of Owner; the assert rejects unrelated classes.
    template <class V, class Base>
    Entry operator()(const char* name, V Base::*member) {
        static_assert(std::is_base_of_v<Base, Owner>);
        FieldInfo f;
        f.name = name;
        // Captures just the member pointer, so the function outlives this Fields object and works
        // for any Owner instance.
        f.load = [member](void* obj, const Json& v, LoadContext& ctx) {
            FieldCodec<V>::Load(static_cast<Owner*>(obj)->*member, v, ctx);
        };
        f.copy = [member](void* dst, const void* src, CloneContext& ctx) {
            FieldCodec<V>::Copy(static_cast<Owner*>(dst)->*member,
                                static_cast<const Owner*>(src)->*member, ctx);
        };
        list.push_back(std::move(f));
        return Entry(list.back());
    }

    // Takes the fields of a base class (declared by its own DescribeFields).
    template <class Base>
    void Inherit() {
        static_assert(std::is_base_of_v<Base, Owner>);
        // The base's table is built afresh and each entry wrapped, because its functions expect a
        // Base pointer.
        Fields<Base> base;
        DescribeOf<Base>(base);
        for (FieldInfo& bf : base.list) {
            FieldInfo f;
            f.name = bf.name;
            f.required = bf.required;
            f.load = [l = bf.load](void* obj, const Json& v, LoadContext& ctx) {
                // The void pointer must first become an Owner and then a Base: the second cast
                // adjusts the address when Base doesn't sit at the start of Owner.
                l(static_cast<Base*>(static_cast<Owner*>(obj)), v, ctx);
            };
            f.copy = [c = bf.copy](void* dst, const void* src, CloneContext& ctx) {
                c(static_cast<Base*>(static_cast<Owner*>(dst)),
                  static_cast<const Base*>(static_cast<const Owner*>(src)), ctx);
            };
            list.push_back(std::move(f));
        }
    }

    // In order of declaration, with inherited fields where Inherit was called. Register and Table
    // move it out when the description is done.
    std::vector<FieldInfo> list;
};

namespace detail {
void LoadStruct(void* obj, const std::vector<FieldInfo>& fields, const Json& v, LoadContext& ctx,
                const char* typeName);
void CopyStruct(void* dst, const void* src, const std::vector<FieldInfo>& fields, CloneContext& ctx);
}  // namespace detail

// Components are excluded: they are created and described through TypeRegistry, and other objects
// refer to them by handle.
template <class S>
concept DescribedStruct =
    std::is_class_v<S> && !std::is_base_of_v<Component, S> && (HasDescribeFields<S> || HasStructFields<S>);

template <DescribedStruct S>
struct FieldCodec<S> {
    static const std::vector<FieldInfo>& Table() {
        // Built on first use and shared by all loads and copies of S. Initialisation of a local
        // static is thread-safe.
        static const std::vector<FieldInfo> table = [] {
            Fields<S> f;
            DescribeOf<S>(f);
            return std::move(f.list);
        }();
        return table;
    }
    static void Load(S& out, const Json& v, LoadContext& ctx) {
        // Fields the JSON leaves out keep what out already holds.
        detail::LoadStruct(&out, Table(), v, ctx, "object");
    }
    static void Copy(S& d, const S& s, CloneContext& ctx) { detail::CopyStruct(&d, &s, Table(), ctx); }
};

// ColorGroup lives in common; its table lives here.
template <>
struct StructFields<ca::ColorGroup> {
    static void Describe(Fields<ca::ColorGroup>& f);
};

template <>
struct EnumNames<ca::UIFlag> {
    // The strings are the spelling used in scene files. An enumerator missing here can't be
    // written in a file.
    static constexpr std::pair<const char*, ca::UIFlag> kValues[] = {
        {"None", ca::UIFlag::None},
        {"MainList", ca::UIFlag::MainList},
        {"Ready2Begin", ca::UIFlag::Ready2Begin},
        {"Gaming", ca::UIFlag::Gaming},
        {"Result", ca::UIFlag::Result}};
};

// ---- registry of component types ----

struct TypeInfo {
    std::string name;
    // Makes a component with its defaults; fields are loaded or copied into it afterwards.
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    // Runs after the fields of a loaded or cloned component are set (checks of scene data).
    std::function<void(Component&, LoadContext&)> validate;
    const FieldInfo* Find(std::string_view field) const;
};

// Makes the check optional: a class takes part by having a ValidateFields that accepts a
// LoadContext.
template <class T>
concept HasValidate = requires(T& t, LoadContext& ctx) { t.ValidateFields(ctx); };

// Maps type names, as given by kTypeName, to what is needed to create, fill and check a component.
class TypeRegistry {
public:
    // T needs a kTypeName and a default constructor.
    template <class T>
    void Register() {
        TypeInfo info;
        info.name = T::kTypeName;
        info.create = [] { return std::make_unique<T>(); };
        // Without its own DescribeFields a type gets an empty table, and LoadStruct then rejects
        // whatever field a file gives it.
        if constexpr (HasDescribeFields<T>) {
            Fields<T> f;
            T::DescribeFields(f);
            info.fields = std::move(f.list);
        }
        // Otherwise validate stays empty, and calling an empty std::function throws, so callers
        // must test it first.
        if constexpr (HasValidate<T>) {
            // The cast is unchecked, so the component passed in must really be a T.
            info.validate = [](Component& c, LoadContext& ctx) { static_cast<T&>(c).ValidateFields(ctx); };
        }
        Add(std::move(info));
    }
    void Add(TypeInfo info);
    // Returns nullptr for an unknown name, leaving the caller to report it; Of throws instead.
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo& Of(const Component& c) const;  // throws for an unregistered type

private:
    // Pointers handed out by Find stay valid when more types are added, since an unordered_map
    // does not move its elements on rehash.
    std::unordered_map<std::string, TypeInfo> m_types;
};

}  // namespace engine
