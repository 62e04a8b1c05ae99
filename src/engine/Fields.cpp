/*
 * Turns JSON values into typed fields and reports bad ones. LoadStruct matches the members of a
 * JSON object against a field table and calls each field's loader, which ends in one of the codecs
 * here or in the header. The context's path is pushed and popped around nested values, so a
 * failure deep inside can name its exact place. Failures leave by exception through
 * LoadContext::Fail, so code after a failed check can assume a valid value. The registry at the
 * end keeps the table of each component type under its name.
 */
#include "engine/Fields.h"

#include <cmath>
#include <limits>

namespace engine {

// Describe is supplied by the concrete loader. It runs before the throw unwinds, while the path
// still holds the failing field.
void LoadContext::Fail(const std::string& problem) { throw SceneError(Describe(problem)); }

std::string LoadContext::FieldPath() const {
    std::string r;
    for (const std::string& p : m_path) {
        // Index parts attach without a dot: "m_arrColorGroup", "[2]", "m_material" become
        // "m_arrColorGroup[2].m_material".
        if (!r.empty() && !p.empty() && p[0] != '[') r += '.';
        r += p;
    }
    return r;
}

namespace detail {

namespace {
// The wording fits after "got " in WrongType, hence the articles.
const char* KindOf(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}
}  // namespace

void WrongType(LoadContext& ctx, const char* expected, const Json& got) {
    ctx.Fail(std::string("expected ") + expected + ", got " + KindOf(got));
}

// Integers are accepted as well as fractions. The range is tested on the double because converting
// one too large for a float is undefined.
float ReadFloat(const Json& v, LoadContext& ctx) {
    if (!v.is_number()) WrongType(ctx, "a number", v);
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        ctx.Fail("number out of range");
    return static_cast<float>(d);
}

// out must have room for n floats. They are written one by one, so a failure midway leaves the
// earlier ones changed.
void ReadFloats(const Json& v, LoadContext& ctx, float* out, int n, const char* what) {
    if (!v.is_array() || static_cast<int>(v.size()) != n) WrongType(ctx, what, v);
    for (int i = 0; i < n; ++i) {
        const Json& e = v[static_cast<size_t>(i)];
        // Names the whole expected form, as in "expected [x, y] of numbers", instead of a lone
        // element.
        if (!e.is_number()) ctx.Fail(std::string("expected ") + what + " of numbers");
        out[i] = ReadFloat(e, ctx);
    }
}

// Loads the fields present in the JSON and leaves the others at the values obj already has, which
// is how defaults survive. obj must point to the type the table was built for.
void LoadStruct(void* obj, const std::vector<FieldInfo>& fields, const Json& v, LoadContext& ctx,
                const char* typeName) {
    if (!v.is_object()) WrongType(ctx, typeName == nullptr ? "an object" : "an object", v);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* f = nullptr;
        // The scan runs to the end, so of two entries with the same name the later one loads.
        for (const FieldInfo& fi : fields)
            if (fi.name == it.key()) f = &fi;
        ctx.Push(it.key());
        if (!f) ctx.Fail("unknown field");
        f->load(obj, it.value(), ctx);
        ctx.Pop();
    }
    for (const FieldInfo& fi : fields) {
        // Presence is what counts: a required reference written as null passes this test. The name
        // is pushed first so the error line points at the absent field.
        if (fi.required && !v.contains(fi.name)) {
            ctx.Push(fi.name);
            ctx.Fail("missing required value");
        }
    }
}

// Copies by table, so members left out of the table keep the values dst already has.
void CopyStruct(void* dst, const void* src, const std::vector<FieldInfo>& fields, CloneContext& ctx) {
    for (const FieldInfo& f : fields) f.copy(dst, src, ctx);
}

}  // namespace detail

void FieldCodec<int>::Load(int& out, const Json& v, LoadContext& ctx) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        auto i = v.get<long long>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            ctx.Fail("integer out of range");
        out = static_cast<int>(i);
        return;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Whole numbers written as fractions are accepted: 3.0 loads as 3, while 3.5 falls through
        // to the type error. The bound keeps the cast within int and also turns away infinity.
        if (std::floor(d) == d && std::fabs(d) < 2147483647.0) {
            out = static_cast<int>(d);
            return;
        }
    }
    detail::WrongType(ctx, "an integer", v);
}

void FieldCodec<bool>::Load(bool& out, const Json& v, LoadContext& ctx) {
    // Strict on purpose of type: 0, 1 and "true" are refused.
    if (!v.is_boolean()) detail::WrongType(ctx, "true or false", v);
    out = v.get<bool>();
}

void FieldCodec<std::string>::Load(std::string& out, const Json& v, LoadContext& ctx) {
    if (!v.is_string()) detail::WrongType(ctx, "a string", v);
    out = v.get<std::string>();
}

void FieldCodec<ca::Rgba>::Load(ca::Rgba& o, const Json& v, LoadContext& c) {
    if (v.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Reads the two hex digits at i. The marker 99 stands for a character that is no hex
            // digit, and anything above 15 fails.
            auto hex = [&](size_t i) -> float {
                unsigned value = 0;
                for (size_t k = i; k < i + 2; ++k) {
                    char ch = s[k];
                    unsigned d = (ch >= '0' && ch <= '9')   ? unsigned(ch - '0')
                                 : (ch >= 'a' && ch <= 'f') ? unsigned(ch - 'a' + 10)
                                 : (ch >= 'A' && ch <= 'F') ? unsigned(ch - 'A' + 10)
                                                            : 99u;
                    if (d > 15) c.Fail("bad colour \"" + s + "\"");
                    value = value * 16 + d;
                }
                return static_cast<float>(value) / 255.f;
            };
            // "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha 1. A bad digit throws before o
            // is assigned.
            o = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
            return;
        }
        c.Fail("bad colour \"" + s + "\" (expected #rrggbb, #rrggbbaa or [r, g, b, a])");
    }
    // Array components are stored as written, without the division by 255 used for hex. Writing
    // through &o.r relies on r, g, b and a lying next to each other in that order.
    if (v.is_array() && v.size() == 3) {
        detail::ReadFloats(v, c, &o.r, 3, "[r, g, b]");
        o.a = 1.f;
        return;
    }
    detail::ReadFloats(v, c, &o.r, 4, "[r, g, b, a]");
}

void FieldCodec<ca::Vec2Int>::Load(ca::Vec2Int& o, const Json& v, LoadContext& c) {
    // The size is settled before v[0] and v[1] are read.
    if (!v.is_array() || v.size() != 2) detail::WrongType(c, "[x, y] of integers", v);
    FieldCodec<int>::Load(o.x, v[0], c);
    FieldCodec<int>::Load(o.y, v[1], c);
}

void FieldCodec<ca::Quat>::Load(ca::Quat& o, const Json& v, LoadContext& c) {
    // The angles go through a temporary, since the file holds three numbers and the field stores a
    // rotation.
    ca::Vec3 e;
    detail::ReadFloats(v, c, &e.x, 3, "[x, y, z] Euler angles in degrees");
    o = ca::Quat::Euler(e);
}

namespace {
// Shared by the four asset codecs, which differ in the lookup and in the word for the error line.
// null clears the field; a name the lookup doesn't know is an error, so a misspelt name can't pass
// for "none".
template <class T, class Find>
void LoadAsset(T*& out, const Json& v, LoadContext& ctx, const char* kind, Find find) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) detail::WrongType(ctx, "an asset name", v);
    std::string name = v.get<std::string>();
    out = find(name);
    if (!out) ctx.Fail(std::string("no ") + kind + " named \"" + name + "\"");
}
}  // namespace

void FieldCodec<const Material*>::Load(const Material*& out, const Json& v, LoadContext& ctx) {
    LoadAsset(out, v, ctx, "material", [&](const std::string& n) { return ctx.FindMaterial(n); });
}
void FieldCodec<const Sprite*>::Load(const Sprite*& out, const Json& v, LoadContext& ctx) {
    LoadAsset(out, v, ctx, "sprite", [&](const std::string& n) { return ctx.FindSprite(n); });
}
void FieldCodec<const Texture*>::Load(const Texture*& out, const Json& v, LoadContext& ctx) {
    LoadAsset(out, v, ctx, "texture", [&](const std::string& n) { return ctx.FindTexture(n); });
}
void FieldCodec<RenderTarget*>::Load(RenderTarget*& out, const Json& v, LoadContext& ctx) {
    LoadAsset(out, v, ctx, "render target", [&](const std::string& n) { return ctx.FindRenderTarget(n); });
}

void StructFields<ca::ColorGroup>::Describe(Fields<ca::ColorGroup>& f) {
    // These strings are the keys scene files use; renaming one breaks files that contain it.
    f("m_picColor", &ca::ColorGroup::m_picColor);
    f("m_txtColor", &ca::ColorGroup::m_txtColor);
    f("m_material", &ca::ColorGroup::m_material);
}

const FieldInfo* TypeInfo::Find(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

void TypeRegistry::Add(TypeInfo info) {
    // The name is copied out first because info is moved from in the next statement. Adding a name
    // again replaces the earlier entry.
    std::string name = info.name;
    m_types[name] = std::move(info);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    // The map has no lookup by string_view, so a temporary string is built.
    auto it = m_types.find(std::string(name));
    return it == m_types.end() ? nullptr : &it->second;
}

// For components that must already be registered: a miss here is a programming error, hence
// logic_error and not a scene error.
const TypeInfo& TypeRegistry::Of(const Component& c) const {
    const TypeInfo* t = Find(c.TypeName());
    if (!t) throw std::logic_error(std::string("component type ") + c.TypeName() + " is not registered");
    return *t;
}

}  // namespace engine
