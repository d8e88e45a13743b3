// Every call of the stand-in's C interface that takes a float, found by
// type in the preprocessed public headers: a float or double by value, or
// a const pointer to a record that holds floats (inline, or in the first
// element of an array the record points to). Each float of such an
// argument is given NaN, +inf and -inf in turn, every other argument
// sound (the same call with the sound value must succeed): the call is
// refused (failure or null, with an error posted) and what it would have
// changed keeps its value, read back with the matching Get (or, for calls
// submitted to a view, the view's local-to-world matrix).
//
// Exempt as classes:
// - the value utilities, whose family is a value type of the headers
//   (Q3Point3D_ for TQ3Point3D, Q3Matrix4x4_, Q3Quaternion_, Q3ColorRGB_...):
//   they compute on values the caller owns and store nothing, so NaN in is
//   NaN out;
// - the points (TQ3Point3D) of a geometry's data: a geometry keeps a vertex
//   that is not finite, and every pass (drawing, picking, bounding, the
//   kernel renderer) leaves out the parts that use it and draws the rest.
#include "q3_test_support.h"
#include "q3_view_support.h"

#include "qd3d/q3_win32_drawcontext.h"
#include "win32/win_gdi_bitmaps.h"
#include "win32/win_gdi_text.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// ---- The calls as the compiler sees them: one entry per name the headers
// declare, with a caller that takes each argument from a slot of its type.

template <class T, class = void>
struct PointeeSize {
    static constexpr size_t value = 0;
};
template <class T>
struct PointeeSize<T *, std::void_t<decltype(sizeof(T))>> {
    static constexpr size_t value = sizeof(T);
};

struct Compiled {
    std::vector<size_t> pointee; // per parameter: the size of what a pointer points to, else 0
    // Answers the result as a word: a status, a boolean, a handle or a
    // pointer (0 = failure or null).
    uintptr_t (*invoke)(void *const *slots);
};

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
    template <auto f, size_t... I>
    static uintptr_t Call(void *const *slots, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            f(*static_cast<A *>(slots[I])...);
            return 1;
        } else {
            const R r = f(*static_cast<A *>(slots[I])...);
            if constexpr (std::is_pointer_v<R>)
                return reinterpret_cast<uintptr_t>(r);
            else if constexpr (std::is_floating_point_v<R>)
                return 1;
            else
                return static_cast<uintptr_t>(r);
        }
    }
    template <auto f>
    static uintptr_t Invoke(void *const *slots) {
        return Call<f>(slots, std::index_sequence_for<A...>{});
    }
    template <auto f>
    static Compiled Entry() {
        return {{PointeeSize<A>::value...}, &Invoke<f>};
    }
};

const std::map<std::string, Compiled> &CompiledCalls() {
#define Q3_CALL(name) {#name, Signature<decltype(&name)>::Entry<&name>()},
    static const std::map<std::string, Compiled> calls = {
#include "q3_api_calls.inc"
    };
#undef Q3_CALL
    return calls;
}

// ---- The header text: typedefs, records and declarations.

const std::regex kVoid(R"(\s*(void)?\s*)");
const std::regex kLastWord(R"((\w+)\s*$)");
const std::regex kEnum(R"(\benum\b)");
const std::regex kStruct(R"(\bstruct\b)");
const std::regex kFunctionPointer(R"(\(\s*\*\s*(\w+)\s*\))");
const std::regex kArray(R"(^\s*typedef\s+(.*?)\s*(\w+)\s*\[)");
const std::regex kAlias(R"(^\s*typedef\s+(.*?)\s*(\w+)\s*$)");
const std::regex kBlank(R"(\s*)");

// A float of an argument: its offset, after following the pointer at each
// earlier offset (the first element of the array it points to).
struct FloatAt {
    std::vector<size_t> hops;
    bool isDouble = false;
    bool inPoint = false; // a coordinate of a TQ3Point3D
};

struct Layout {
    enum Kind {
        kUnknown,
        kScalar,
        kFloat,
        kDouble,
        kPointer,
        kHandle,
        kRecord
    } kind = kUnknown;
    size_t size = 0, align = 1;
    std::vector<FloatAt> floats;
};

struct Param {
    bool isConst = false;
    std::string type;
    int stars = 0;
};

class HeaderText {
public:
    explicit HeaderText(const std::string &text) : text_(text) {
        static const std::regex typedefWord(R"(\btypedef\b)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), typedefWord); it != std::sregex_iterator(); ++it)
            Typedef(Statement(size_t(it->position())));
        static const std::regex structDef(R"(\bstruct\s+(\w+)\s*\{)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), structDef); it != std::sregex_iterator(); ++it)
            records_.emplace("struct " + (*it)[1].str(), Body(size_t(it->position() + it->length() - 1)));
    }

    // The parameters of the call, or false when the text has no declaration.
    bool Declaration(const std::string &name, std::vector<Param> *params) const {
        auto known = declarations_.find(name);
        if (known == declarations_.end())
            known = declarations_.emplace(name, Parse(name)).first;
        *params = known->second.second;
        return known->second.first;
    }

    // The layout of a type named in the text (hops: pointers followed to
    // reach it).
    Layout Of(const std::string &type, int hops = 0) const {
        const std::string key = type + "#" + std::to_string(hops);
        auto known = layouts_.find(key);
        if (known == layouts_.end())
            known = layouts_.emplace(key, Resolve(type, hops)).first;
        return known->second;
    }

private:
    std::pair<bool, std::vector<Param>> Parse(const std::string &name) const {
        std::vector<Param> list, *params = &list;
        // The first place the name stands as a word before a '('.
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        size_t open = std::string::npos;
        for (size_t at = text_.find(name); at != std::string::npos && open == std::string::npos;
             at = text_.find(name, at + 1)) {
            size_t after = at + name.size();
            while (after < text_.size() && text_[after] == ' ')
                after++;
            if (at > 0 && !word(text_[at - 1]) && after < text_.size() && text_[after] == '(')
                open = after;
        }
        if (open == std::string::npos)
            return {false, {}};
        size_t close = open;
        for (int depth = 0; close < text_.size(); close++) {
            depth += text_[close] == '(' ? 1 : text_[close] == ')' ? -1 : 0;
            if (depth == 0)
                break;
        }
        static const std::regex shape(R"(^\s*(const\s+)?((?:\w+\s+)*?\w+)\s*(\**)\s*\w*\s*(\[\s*\w*\s*\])?\s*$)");
        for (const std::string &p : Split(text_.substr(open + 1, close - open - 1), ',')) {
            std::smatch pm;
            if (std::regex_match(p, kVoid))
                continue;
            if (!std::regex_match(p, pm, shape)) {
                params->push_back({false, "?" + p, 0});
                continue;
            }
            params->push_back({pm[1].matched, pm[2].str(), int(pm[3].length()) + (pm[4].matched ? 1 : 0)});
        }
        return {true, list};
    }

    Layout Resolve(std::string type, int hops) const {
        type = Words(type);
        if (type.empty())
            return {};
        if (type.back() == '*') {
            const std::string pointee = Words(type.substr(0, type.size() - 1));
            Layout l{Layout::kPointer, sizeof(void *), alignof(void *), {}};
            if (pointee.rfind("struct ", 0) == 0 && !records_.count(pointee))
                l.kind = Layout::kHandle; // an opaque object
            else if (hops < 3)
                for (FloatAt f : Of(pointee, hops + 1).floats) {
                    f.hops.insert(f.hops.begin(), 0);
                    l.floats.push_back(f);
                }
            return l;
        }
        if (Layout b = Builtin(type); b.kind != Layout::kUnknown)
            return b;
        if (auto a = aliases_.find(type); a != aliases_.end())
            return Of(a->second, hops);
        if (auto r = records_.find(type); r != records_.end()) {
            Layout l = Record(r->second, hops);
            for (FloatAt &f : l.floats)
                f.inPoint = f.inPoint || type == "TQ3Point3D";
            return l;
        }
        if (enums_.count(type))
            return {Layout::kScalar, 4, 4, {}};
        return {};
    }

    // The text of the statement starting at `at`, to its ';' outside braces.
    std::string Statement(size_t at) const {
        size_t end = at;
        for (int depth = 0; end < text_.size(); end++) {
            depth += text_[end] == '{' ? 1 : text_[end] == '}' ? -1 : 0;
            if (text_[end] == ';' && depth == 0)
                break;
        }
        return text_.substr(at, end - at);
    }

    // The text between the brace at `open` and its match.
    std::string Body(size_t open) const {
        size_t close = open;
        for (int depth = 0; close < text_.size(); close++) {
            depth += text_[close] == '{' ? 1 : text_[close] == '}' ? -1 : 0;
            if (depth == 0)
                break;
        }
        return text_.substr(open + 1, close - open - 1);
    }

    void Typedef(const std::string &s) {
        std::smatch m;
        const size_t brace = s.find('{');
        if (brace != std::string::npos) {
            const size_t close = s.rfind('}');
            if (!std::regex_search(s.begin() + long(close), s.end(), m, kLastWord))
                return;
            const std::string name = m[1];
            const std::string head = s.substr(0, brace);
            if (std::regex_search(head, kEnum))
                enums_.insert(name);
            else if (std::regex_search(head, kStruct))
                records_[name] = s.substr(brace + 1, close - brace - 1);
            return;
        }
        if (std::regex_search(s, m, kFunctionPointer)) {
            aliases_[m[1]] = "void *"; // a function pointer
            return;
        }
        // An array type is passed as a pointer to its elements.
        if (std::regex_search(s, m, kArray))
            aliases_[m[2]] = m[1].str() + " *";
        else if (std::regex_match(s, m, kAlias))
            aliases_[m[2]] = m[1];
    }

    static std::vector<std::string> Split(const std::string &s, char at) {
        std::vector<std::string> parts(1);
        int depth = 0;
        for (char c : s) {
            depth += c == '(' || c == '{' ? 1 : c == ')' || c == '}' ? -1 : 0;
            if (c == at && depth == 0)
                parts.emplace_back();
            else
                parts.back() += c;
        }
        return parts;
    }

    // The type's words without qualifiers, single-spaced; stars kept.
    static std::string Words(const std::string &type) {
        std::string out;
        static const std::regex word(R"(\w+|\*)");
        for (auto it = std::sregex_iterator(type.begin(), type.end(), word); it != std::sregex_iterator(); ++it) {
            const std::string w = it->str();
            if (w == "const" || w == "volatile" || w == "__extension__")
                continue;
            out += (out.empty() ? "" : " ") + w;
        }
        return out;
    }

    static Layout Builtin(const std::string &type) {
        static const std::set<std::string> words = {"unsigned", "signed",   "char",   "short", "int",
                                                    "long",     "float",    "double", "bool",  "_Bool",
                                                    "char16_t", "char32_t", "wchar_t"};
        std::istringstream in(type);
        std::string w;
        std::map<std::string, int> seen;
        while (in >> w) {
            if (!words.count(w))
                return {};
            seen[w]++;
        }
        if (seen.count("double"))
            return {Layout::kDouble, 8, 8, {{{0}, true}}};
        if (seen.count("float"))
            return {Layout::kFloat, 4, 4, {{{0}, false}}};
        const size_t n = seen.count("long")                                                ? 8
                         : seen.count("short") || seen.count("char16_t")                   ? 2
                         : seen.count("char") || seen.count("bool") || seen.count("_Bool") ? 1
                                                                                           : 4;
        return {Layout::kScalar, n, n, {}};
    }

    Layout Record(const std::string &body, int hops) const {
        Layout r{Layout::kRecord, 0, 1, {}};
        static const std::regex first(R"(^\s*((?:\w+\s+)*?\w+)\s*(\**)\s*(\w+)\s*((?:\[\s*\d+\s*\])*)\s*$)");
        static const std::regex next(R"(^\s*(\**)\s*(\w+)\s*((?:\[\s*\d+\s*\])*)\s*$)");
        for (const std::string &member : Split(body, ';')) {
            if (std::regex_match(member, kBlank))
                continue;
            std::string type;
            for (const std::string &declarator : Split(member, ',')) {
                std::smatch m;
                std::string stars, dims;
                if (type.empty() && std::regex_match(declarator, m, first)) {
                    type = m[1];
                    stars = m[2];
                    dims = m[4];
                } else if (!type.empty() && std::regex_match(declarator, m, next)) {
                    stars = m[1];
                    dims = m[3];
                } else {
                    return {};
                }
                const Layout f = Of(type + " " + stars, hops);
                if (f.kind == Layout::kUnknown)
                    return {};
                size_t count = 1;
                static const std::regex dim(R"(\d+)");
                for (auto d = std::sregex_iterator(dims.begin(), dims.end(), dim); d != std::sregex_iterator(); ++d)
                    count *= std::stoul(d->str());
                r.size = (r.size + f.align - 1) / f.align * f.align;
                r.align = std::max(r.align, f.align);
                for (size_t k = 0; k < count; k++)
                    for (FloatAt at : f.floats) {
                        at.hops[0] += r.size + k * f.size;
                        r.floats.push_back(at);
                    }
                r.size += count * f.size;
            }
        }
        r.size = (r.size + r.align - 1) / r.align * r.align;
        return r;
    }

    std::string text_;
    std::map<std::string, std::string> aliases_;
    std::map<std::string, std::string> records_; // by typedef name and by "struct tag"
    std::set<std::string> enums_;
    mutable std::map<std::string, std::pair<bool, std::vector<Param>>> declarations_;
    mutable std::map<std::string, Layout> layouts_;
};

// ---- Reading and writing a float of an argument in place.

char *Follow(void *base, const FloatAt &at) {
    char *p = static_cast<char *>(base);
    for (size_t k = 0; k + 1 < at.hops.size(); k++) {
        std::memcpy(&p, p + at.hops[k], sizeof p);
        if (!p)
            return nullptr;
    }
    return p + at.hops.back();
}

double Read(void *base, const FloatAt &at) {
    char *p = Follow(base, at);
    if (!p)
        return 0;
    if (at.isDouble) {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d;
    }
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

void Write(void *base, const FloatAt &at, double x) {
    char *p = Follow(base, at);
    if (!p)
        return;
    if (at.isDouble) {
        std::memcpy(p, &x, sizeof x);
    } else {
        const float f = float(x);
        std::memcpy(p, &f, sizeof f);
    }
}

bool Same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- Sound objects of each family, and the records their New is given.

TQ3Vertex3D gVertices[4] = {{{0, 0, 0}, nullptr}, {{1, 0, 0}, nullptr}, {{0, 1, 0}, nullptr}, {{1, 1, 0}, nullptr}};
TQ3Point3D gPoints[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
TQ3TriMeshTriangleData gTriangle = {{0, 1, 2}};
TQ3RationalPoint4D gControl[2] = {{0, 0, 0, 1}, {1, 0, 0, 1}};
float gKnots[4] = {0, 0, 1, 1};
TQ3GeneralPolygonContourData gContour = {3, gVertices};
TQ3Uns8 gBits[2] = {0xFF, 0xFF};
uint32_t gPixels[16];

struct Family {
    std::vector<unsigned char> data;           // what its New is given
    std::function<TQ3Object()> make = nullptr; // when not its New of data
};

template <class D>
Family Data(const D &d) {
    const auto *p = reinterpret_cast<const unsigned char *>(&d);
    return {std::vector<unsigned char>(p, p + sizeof d)};
}

// By family (the name before '_'): the record its New is given, or how to
// make one of its objects; a family of any kind (Q3Light, Q3Camera...) is
// given one kind.
std::map<std::string, Family> Families(HDC dc) {
    const TQ3LightData light = {kQ3True, 1, {1, 1, 1}};
    const TQ3CameraData camera = {{{0, 0, 10}, {0, 0, 0}, {0, 1, 0}}, {1, 100}, {{-1, 1}, 2, 2}};
    TQ3DrawContextData dc_data{};
    dc_data.clearImageColor = {1, 0, 0, 0};
    dc_data.pane = {{0, 0}, {4, 4}};
    const TQ3Pixmap pixmap = {gPixels, 4, 4, 16, 32, kQ3PixelTypeARGB32, kQ3EndianLittle, kQ3EndianLittle};
    TQ3TriMeshData trimesh{};
    trimesh.numTriangles = 1;
    trimesh.triangles = &gTriangle;
    trimesh.numPoints = 3;
    trimesh.points = gPoints;
    trimesh.bBox = {{0, 0, 0}, {1, 1, 0}, kQ3False};
    const TQ3Vector3D x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    return {
        {"Q3AmbientLight", Data(light)},
        {"Q3DirectionalLight", Data(TQ3DirectionalLightData{light, kQ3False, {0, 0, -1}})},
        {"Q3PointLight", Data(TQ3PointLightData{light, kQ3False, kQ3AttenuationTypeNone, {0, 0, 5}})},
        {"Q3SpotLight",
         Data(TQ3SpotLightData{
             light, kQ3False, kQ3AttenuationTypeNone, {0, 0, 5}, {0, 0, -1}, 0.3f, 0.6f, kQ3FallOffTypeNone})},
        {"Q3Light",
         {{},
          [light] {
              const TQ3PointLightData d = {light, kQ3False, kQ3AttenuationTypeNone, {0, 0, 5}};
              return Q3PointLight_New(&d);
          }}},
        {"Q3MatrixTransform", Data(TQ3Matrix4x4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}})},
        {"Q3TranslateTransform", Data(TQ3Vector3D{1, 2, 3})},
        {"Q3ScaleTransform", Data(TQ3Vector3D{1, 2, 3})},
        {"Q3RotateTransform", Data(TQ3RotateTransformData{kQ3AxisX, 0.5f})},
        {"Q3RotateAboutPointTransform", Data(TQ3RotateAboutPointTransformData{kQ3AxisY, 0.5f, {1, 2, 3}})},
        {"Q3RotateAboutAxisTransform", Data(TQ3RotateAboutAxisTransformData{{1, 2, 3}, {0, 0, 1}, 0.5f})},
        {"Q3QuaternionTransform", Data(TQ3Quaternion{1, 0, 0, 0})},
        {"Q3Point", Data(TQ3PointData{{1, 2, 3}, nullptr})},
        {"Q3Line", Data(TQ3LineData{{gVertices[0], gVertices[1]}, nullptr})},
        {"Q3PolyLine", Data(TQ3PolyLineData{3, gVertices, nullptr, nullptr})},
        {"Q3Triangle", Data(TQ3TriangleData{{gVertices[0], gVertices[1], gVertices[2]}, nullptr})},
        {"Q3Polygon", Data(TQ3PolygonData{3, gVertices, nullptr})},
        {"Q3GeneralPolygon", Data(TQ3GeneralPolygonData{1, &gContour, kQ3GeneralPolygonShapeHintComplex, nullptr})},
        {"Q3TriGrid", Data(TQ3TriGridData{2, 2, gVertices, nullptr, nullptr})},
        {"Q3TriMesh", Data(trimesh)},
        {"Q3Mesh",
         {{},
          [] {
              TQ3GeometryObject mesh = Q3Mesh_New();
              Q3Mesh_VertexNew(mesh, &gVertices[1]);
              return mesh;
          }}},
        {"Q3Box", Data(TQ3BoxData{{0, 0, 0}, x, y, z, nullptr, nullptr})},
        {"Q3Cone",
         Data(TQ3ConeData{{0, 0, 0}, z, x, y, 0, 1, 0, 1, kQ3EndCapNone, nullptr, nullptr, nullptr, nullptr})},
        {"Q3Ellipsoid", Data(TQ3EllipsoidData{{0, 0, 0}, z, x, y, 0, 1, 0, 1, kQ3EndCapNone, nullptr, nullptr})},
        {"Q3Marker", Data(TQ3MarkerData{{1, 2, 3}, 0, 0, {gBits, 8, 2, 1, kQ3EndianBig}, nullptr})},
        {"Q3NURBCurve", Data(TQ3NURBCurveData{2, 2, gControl, gKnots, nullptr})},
        {"Q3AntiAliasStyle", Data(TQ3AntiAliasStyleData{kQ3On, kQ3AntiAliasModeMaskEdges, 1})},
        {"Q3SubdivisionStyle", Data(TQ3SubdivisionStyleData{kQ3SubdivisionMethodConstant, 4, 4})},
        {"Q3Shader", {{}, [] { return Q3PhongIllumination_New(); }}},
        {"Q3OrthographicCamera", Data(TQ3OrthographicCameraData{camera, -1, 1, 1, -1})},
        {"Q3ViewPlaneCamera", Data(TQ3ViewPlaneCameraData{camera, 10, 1, 1, 0, 0})},
        {"Q3ViewAngleAspectCamera", Data(TQ3ViewAngleAspectCameraData{camera, 1, 1})},
        {"Q3Camera",
         {{},
          [camera] {
              const TQ3ViewAngleAspectCameraData d = {camera, 1, 1};
              return Q3ViewAngleAspectCamera_New(&d);
          }}},
        {"Q3PixmapDrawContext", Data(TQ3PixmapDrawContextData{dc_data, pixmap})},
        {"Q3DrawContext",
         {{},
          [dc_data, pixmap] {
              const TQ3PixmapDrawContextData d = {dc_data, pixmap};
              return Q3PixmapDrawContext_New(&d);
          }}},
        {"Q3Win32DCDrawContext", Data(TQ3Win32DCDrawContextData{dc_data, dc})},
        {"Q3WindowPointPick", Data(TQ3WindowPointPickData{{kQ3PickSortNone, 0, 0}, {1, 1}, 1, 1})},
    };
}

// ---- One call made with sound arguments.

struct Sweep {
    const HeaderText &text;
    const std::map<std::string, Compiled> &compiled;
    std::map<std::string, Family> &families;

    struct Call {
        std::string name;
        std::vector<Param> params;
        std::vector<Layout> layouts; // of the value a parameter gives (the pointee for pointers)
    };

    // What a call is given: a slot per parameter, a buffer per pointer.
    struct Arguments {
        std::vector<std::unique_ptr<unsigned char[]>> slots, buffers;
        std::vector<void *> pointers;
        void *Value(size_t k, const Param &p) const {
            if (p.stars == 0)
                return pointers[k];
            void *v;
            std::memcpy(&v, pointers[k], sizeof v);
            return v;
        }
    };

    std::vector<TQ3Object> objects; // disposed at the end of the case
    std::unique_ptr<ViewRig> rig;

    ~Sweep() { Clear(); }
    void Clear() {
        if (rig) {
            Q3View_Cancel(rig->view);
            Q3View_EndRendering(rig->view);
            rig.reset();
        }
        for (TQ3Object o : objects)
            Q3Object_Dispose(o);
        objects.clear();
    }

    static std::string FamilyOf(const std::string &name) { return name.substr(0, name.find('_')); }

    TQ3Object Make(const std::string &family) {
        auto f = families.find(family);
        if (f == families.end())
            return nullptr;
        TQ3Object o = nullptr;
        if (f->second.make) {
            o = f->second.make();
        } else if (auto n = compiled.find(family + "_New"); n != compiled.end()) {
            std::vector<unsigned char> data = f->second.data;
            void *p = data.data();
            void *slots[] = {&p};
            o = reinterpret_cast<TQ3Object>(n->second.invoke(slots));
        }
        if (o)
            objects.push_back(o);
        return o;
    }

    TQ3ViewObject View() {
        if (!rig) {
            rig = std::make_unique<ViewRig>(4, 4, 1.0f);
            Q3View_SetRendererByType(rig->view, kQ3RendererTypeGeneric);
            Q3View_StartRendering(rig->view);
        }
        return rig->view;
    }

    // The matching Get of a setter (Q3F_SetX -> Q3F_GetX), or "".
    std::string GetterOf(const std::string &name) const {
        const std::string family = FamilyOf(name), rest = name.substr(family.size() + 1);
        const std::string getter = family + "_Get" + rest.substr(3);
        return rest.rfind("Set", 0) == 0 && compiled.count(getter) ? getter : "";
    }

    // Sound arguments of call c; false when there is no object to give it.
    bool Sound(const Call &c, Arguments &a, std::string *why) {
        const Compiled &cc = compiled.at(c.name);
        const std::string family = FamilyOf(c.name);
        const bool isNew = c.name.size() > 4 && c.name.compare(c.name.size() - 4, 4, "_New") == 0;
        TQ3Object first = nullptr;
        for (size_t k = 0; k < c.params.size(); k++) {
            const Param &p = c.params[k];
            a.slots.push_back(std::make_unique<unsigned char[]>(std::max<size_t>(c.layouts[k].size, 16)));
            std::memset(a.slots.back().get(), 0, std::max<size_t>(c.layouts[k].size, 16));
            a.pointers.push_back(a.slots.back().get());
            const Layout handle = text.Of(p.type);
            if (p.stars == 0 && handle.kind == Layout::kHandle) {
                TQ3Object o = nullptr;
                if (p.type == "TQ3ViewObject")
                    o = View();
                else if (p.type == "TQ3MeshVertex") {
                    TQ3MeshIterator it{};
                    o = reinterpret_cast<TQ3Object>(Q3Mesh_FirstMeshVertex(first, &it));
                } else if (k == 0)
                    o = first = Make(family);
                if (!o) {
                    *why = "no sound " + p.type + " for parameter " + std::to_string(k);
                    return false;
                }
                std::memcpy(a.pointers[k], &o, sizeof o);
            } else if (p.stars > 0) {
                const size_t bytes = std::max<size_t>(std::max(cc.pointee[k], c.layouts[k].size), 256);
                a.buffers.push_back(std::make_unique<unsigned char[]>(bytes));
                std::memset(a.buffers.back().get(), 0, bytes);
                void *buffer = a.buffers.back().get();
                std::memcpy(a.pointers[k], &buffer, sizeof buffer);
                if (isNew && families.count(family) && !families[family].data.empty() && !c.layouts[k].floats.empty())
                    std::memcpy(buffer, families[family].data.data(), std::min(bytes, families[family].data.size()));
            }
        }
        // Values the object holds now, read with the matching Get.
        const std::string getter = GetterOf(c.name);
        for (size_t k = 0; k < c.params.size() && !getter.empty(); k++)
            if (!c.layouts[k].floats.empty() && !Read(getter, a, k, a.Value(k, c.params[k])))
                return *why = getter + " fails", false;
        return true;
    }

    // Calls the getter with the arguments of c, parameter k an output into
    // `into` (which, for a record with arrays, is then emptied by the
    // family's EmptyData after use: see Release).
    bool Read(const std::string &getter, const Arguments &a, size_t k, void *into) {
        std::vector<void *> slots = a.pointers;
        void *out = into;
        slots[k] = &out;
        return compiled.at(getter).invoke(slots.data()) != 0;
    }

    // The record got from a GetData holds arrays and references: empty it.
    void Release(const Call &c, size_t k, void *record) {
        const std::string getter = GetterOf(c.name);
        const std::string empty = FamilyOf(c.name) + "_EmptyData";
        if (getter.empty() || !compiled.count(empty) || c.params[k].stars == 0)
            return;
        std::vector<Param> params;
        if (!text.Declaration(empty, &params) || params.size() != 1 || params[0].type != c.params[k].type)
            return;
        void *slots[] = {&record};
        compiled.at(empty).invoke(slots);
    }
};

// One case: the float `at` of argument k of call c given x. Answers what
// went wrong ("" when the call refused it and kept the value); *fault
// tells a table that could not make the case.
std::string OneCase(Sweep &s, const Sweep::Call &c, size_t k, const FloatAt &at, double x, bool *fault, bool *exempt) {
    const Compiled &cc = s.compiled.at(c.name);
    Sweep::Arguments a;
    std::string why;
    if (!s.Sound(c, a, &why))
        return *fault = true, why;
    void *value = a.Value(k, c.params[k]);
    const std::string getter = s.GetterOf(c.name);
    struct Emptied {
        Sweep &s;
        const Sweep::Call &c;
        size_t k;
        void *value;
        bool got;
        ~Emptied() {
            if (got)
                s.Release(c, k, value);
        }
    } emptied{s, c, k, value, !getter.empty()};
    if (!Follow(value, at))
        return ""; // an array the record does not have
    const bool isNew = c.name.size() > 4 && c.name.compare(c.name.size() - 4, 4, "_New") == 0;
    Q3Error_Get(nullptr);
    const uintptr_t sound = cc.invoke(a.pointers.data());
    if (!sound)
        return *fault = true, "refused with sound arguments";
    if (isNew)
        s.objects.push_back(reinterpret_cast<TQ3Object>(sound));
    // The object the call makes or changes: a geometry's points are exempt.
    TQ3Object object = isNew ? reinterpret_cast<TQ3Object>(sound) : nullptr;
    if (!isNew && !c.params.empty() && c.params[0].stars == 0 && s.text.Of(c.params[0].type).kind == Layout::kHandle)
        std::memcpy(&object, a.pointers[0], sizeof object);
    if (at.inPoint && object && Q3Object_IsType(object, kQ3ShapeTypeGeometry))
        return *exempt = true, "";
    TQ3Matrix4x4 before{}, after{};
    if (s.rig)
        Q3View_GetLocalToWorldMatrixState(s.rig->view, &before);
    const double old = Read(value, at);
    Write(value, at, x);
    Q3Error_Get(nullptr);
    const uintptr_t result = cc.invoke(a.pointers.data());
    const TQ3Error posted = Q3Error_Get(nullptr);
    Write(value, at, old);
    if (result && isNew)
        s.objects.push_back(reinterpret_cast<TQ3Object>(result));
    std::string said = std::string(result ? "taken" : "refused") + (posted == kQ3ErrorNone ? ", no error posted" : "");
    if (!getter.empty()) {
        std::vector<unsigned char> now(std::max<size_t>(c.layouts[k].size, 256));
        if (!s.Read(getter, a, k, now.data()))
            return said + ", " + getter + " fails after";
        for (const FloatAt &f : c.layouts[k].floats)
            if (!Same(Read(now.data(), f), Read(value, f)))
                said += ", the value read back changed";
        s.Release(c, k, now.data());
    } else if (s.rig) {
        Q3View_GetLocalToWorldMatrixState(s.rig->view, &after);
        if (std::memcmp(&before, &after, sizeof before) != 0)
            said += ", the view's matrix changed";
    }
    return said == "refused" ? "" : said;
}

TEST_F(Q3Test, EveryFloatArgumentOfThePublicInterfaceRefusesNaNAndInfinities) {
    std::ifstream in(Q3_API_TEXT);
    std::stringstream all;
    all << in.rdbuf();
    const HeaderText text(all.str());
    const std::map<std::string, Compiled> &compiled = CompiledCalls();
    ASSERT_GT(compiled.size(), 300u);

    // A memory device context with pixels, for the Win32 draw context.
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -4; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::map<std::string, Family> families = Families(dc);

    std::set<std::string> faults; // of the table itself
    std::vector<std::string> taken;
    std::set<std::string> exempt;
    int calls = 0, arguments = 0, cases = 0, pointCases = 0;
    for (const auto &[name, cc] : compiled) {
        Sweep::Call c{name, {}, {}};
        if (!text.Declaration(name, &c.params) || c.params.size() != cc.pointee.size()) {
            faults.insert(name + ": the declaration does not match the compiled call");
            continue;
        }
        // By value: the value's layout; through a pointer: the pointee's.
        std::vector<size_t> floatArgs;
        for (size_t k = 0; k < c.params.size(); k++) {
            const Param &p = c.params[k];
            Layout l = text.Of(p.type);
            bool takes = false;
            if (l.kind == Layout::kUnknown && !(p.stars > 0 && p.type == "void"))
                faults.insert(name + ": no layout for " + p.type);
            if (p.stars == 0) {
                takes = l.kind != Layout::kHandle && l.kind != Layout::kPointer;
            } else if (p.stars == 1 && l.kind != Layout::kHandle) {
                if (cc.pointee[k] && l.kind != Layout::kUnknown && l.size != cc.pointee[k])
                    faults.insert(name + ": " + p.type + " laid out in " + std::to_string(l.size) +
                                  " bytes, compiled in " + std::to_string(cc.pointee[k]));
                takes = p.isConst;
            }
            if (!takes)
                l.floats.clear();
            if (!l.floats.empty())
                floatArgs.push_back(k);
            c.layouts.push_back(l);
        }
        if (floatArgs.empty())
            continue;
        if (text.Of("T" + Sweep::FamilyOf(name)).kind == Layout::kRecord) {
            exempt.insert(name);
            continue;
        }
        calls++;
        for (size_t k : floatArgs) {
            arguments++;
            for (const FloatAt &at : c.layouts[k].floats)
                for (double x : {double(NAN), double(INFINITY), -double(INFINITY)}) {
                    cases++;
                    Sweep s{text, compiled, families, {}, nullptr};
                    bool fault = false, point = false;
                    const std::string said = OneCase(s, c, k, at, x, &fault, &point);
                    pointCases += point;
                    if (fault)
                        faults.insert(name + ": " + said);
                    else if (!said.empty())
                        taken.push_back(name + " argument " + std::to_string(k) + ", float at " +
                                        std::to_string(at.hops.back()) +
                                        (at.hops.size() > 1 ? " of an array it points to" : "") + " = " +
                                        std::to_string(x) + ": " + said);
                }
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    std::string lines;
    for (const std::string &line : faults)
        lines += line + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults of the table:\n" << lines;
    lines.clear();
    for (const std::string &line : taken)
        lines += line + "\n";
    EXPECT_TRUE(taken.empty()) << taken.size() << " of " << cases << " cases taken:\n" << lines;
    // The table reaches what it must: lights, transforms, geometry, cameras,
    // styles, shaders, draw contexts, picks and submitting.
    EXPECT_GE(calls, 60) << "calls swept";
    std::printf(
        "%d calls, %d float arguments, %d cases (%d of them geometry points, exempt); %zu value utilities "
        "exempt\n",
        calls, arguments, cases, pointCases, exempt.size());
    Q3Error_Get(nullptr);
}

} // namespace
