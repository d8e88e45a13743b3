// Internal core of the 3D platform stand-in: the object record every kind
// derives from, the class registry and the error queue.
//
// Every object is a C++ struct deriving from OpaqueTQ3Object; its virtual
// destructor releases what the object holds. A class record (Q3Class) names
// the type, parent, metahandler and per-object private data size; built-in
// classes are registered once per process with a factory that makes the
// right C++ struct, and custom classes inherit their nearest ancestor's
// factory. Views and renderers (built on this core) create objects of
// custom classes through q3_object_new_of_class.
#ifndef QD3D_SRC_Q3_CORE_H
#define QD3D_SRC_Q3_CORE_H

#include "qd3d.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct Q3Class;
typedef OpaqueTQ3Object *(*Q3Factory)();

struct OpaqueTQ3Object {
    static constexpr uint32_t kMagic = 0x51334f42u; // "Q3OB"
    uint32_t magic = kMagic;
    uint32_t refs = 1;
    Q3Class *cls = nullptr;
    // private instance data of registered classes in the ancestry
    std::vector<std::pair<Q3Class *, void *>> privateData;

    OpaqueTQ3Object() = default;
    OpaqueTQ3Object(const OpaqueTQ3Object &) = delete;
    OpaqueTQ3Object &operator=(const OpaqueTQ3Object &) = delete;
    virtual ~OpaqueTQ3Object();
    // a copy for Q3Object_Duplicate; null when the kind cannot be duplicated
    virtual OpaqueTQ3Object *duplicate() const { return nullptr; }
};

struct Q3Class {
    TQ3ObjectType type = 0;
    std::string name;
    Q3Class *parent = nullptr;
    TQ3XMetaHandler metaHandler = nullptr;
    uint32_t instanceSize = 0;
    uint32_t elementSize = 0;  // element classes
    bool builtin = false;
    bool shared = false;       // instances may be referenced (Q3Shared_GetReference)
    Q3Factory factory = nullptr;
    uint32_t instances = 0;    // live objects and set elements of this class
    std::vector<Q3Class *> children;
    std::unordered_map<TQ3XMethodType, TQ3XFunctionPointer> methodCache;
};

// --- errors ---------------------------------------------------------------
void q3_post(TQ3Error error);

// --- classes --------------------------------------------------------------
Q3Class *q3_class_find(TQ3ObjectType type);
Q3Class *q3_class_find_name(const char *name);
bool q3_class_is(const Q3Class *cls, TQ3ObjectType type);
TQ3XFunctionPointer q3_class_method(Q3Class *cls, TQ3XMethodType method);
// the built-in class tree, made on first use
void q3_classes_ensure();
// custom classes without instances are dropped when the library closes
void q3_classes_close();
Q3Class *q3_class_from_handle(TQ3XObjectClass handle);

// --- library state ----------------------------------------------------------
bool q3_is_open();

// Bytes allocated for private instance data and set elements: the size
// asked for, rounded up to whole pointers and never less than one, so that
// a class registered with the 32-bit size of a pointer (4) can still hold
// one.
inline size_t q3_block_size(uint32_t size) {
    const size_t word = sizeof(void *);
    return size < word ? word : (size + word - 1) / word * word;
}

// --- objects --------------------------------------------------------------
// A new object of a class, made by the nearest factory in its ancestry
// (a plain object when there is none), with the registered classes' new
// methods called root first: null (with an error posted) before
// Q3Initialize or when a new method fails.
OpaqueTQ3Object *q3_object_new_of_class(Q3Class *cls, const void *parameters);
// Views and renderers install the factory of their built-in base class.
void q3_class_set_factory(TQ3ObjectType type, Q3Factory factory);
// A built-in class added by a layer built on this core (the built-in
// renderers, for example): like a registered class it may have a
// metahandler (whose new and delete methods are called) and private data,
// but it cannot be unregistered. Null when the parent is unknown or the
// type or name is taken.
Q3Class *q3_class_add_builtin(TQ3ObjectType type, const char *name, TQ3ObjectType parentType, TQ3XMetaHandler metaHandler, uint32_t instanceSize, Q3Factory factory);
// Finishes an object made by hand (sets its class, counts it).
void q3_object_attach(OpaqueTQ3Object *object, Q3Class *cls);
// Live objects in the process (for tests of reference balance).
uint32_t q3_live_objects();
uint32_t q3_ref_count(TQ3Object object);

// A checked handle: object non-null, alive and of the type (or a subtype);
// otherwise posts an error and answers null.
OpaqueTQ3Object *q3_check(TQ3Object object, TQ3ObjectType type);
template <class T> T *q3_as(TQ3Object object, TQ3ObjectType type) {
    return static_cast<T *>(q3_check(object, type));
}
// Checks the library is open and finds the class of a built-in type.
Q3Class *q3_prepare_new(TQ3ObjectType type);
template <class T> T *q3_make(TQ3ObjectType type) {
    Q3Class *cls = q3_prepare_new(type);
    if (!cls)
        return nullptr;
    T *object = new T();
    q3_object_attach(object, cls);
    return object;
}

// The type of the class just below base in the object's ancestry.
TQ3ObjectType q3_type_below(TQ3Object object, TQ3ObjectType base);

// An output or input pointer that must be given: posts kQ3ErrorNULLParameter
// when it is null.
template <class P> bool q3_nonnull(P *pointer) {
    if (!pointer)
        q3_post(kQ3ErrorNULLParameter);
    return pointer != nullptr;
}

// Numbers a setter keeps: every float of the values given is finite, or
// kQ3ErrorInvalidParameter is posted and false answered (NaN and
// infinities spoil every picture and bound made from them). Each value is
// a float or a record of floats only (a point, a vector, a colour, a
// matrix).
template <class... T>
bool q3_finite(const T &...values) {
    static_assert(((sizeof(T) % sizeof(float) == 0) && ...), "records of floats only");
    bool ok = true;
    auto each = [&ok](const auto &v) {
        const float *f = reinterpret_cast<const float *>(&v);
        for (size_t k = 0; k < sizeof v / sizeof(float); k++)
            ok = ok && std::isfinite(f[k]);
    };
    (each(values), ...);
    if (!ok)
        q3_post(kQ3ErrorInvalidParameter);
    return ok;
}

// References held inside records: take (null-safe), release (null-safe),
// replace.
TQ3Object q3_ref(TQ3Object object);
void q3_release(TQ3Object &slot);
void q3_assign(TQ3Object &slot, TQ3Object value);
// null or an attribute set
bool q3_valid_set_or_null(TQ3Object set);

// Shapes carry an optional plain element set.
struct Q3Shape : OpaqueTQ3Object {
    TQ3SetObject set = nullptr;
    ~Q3Shape() override;
};

// Whether `from` (a set, or a shape through its set) holds `target`: through
// the shaders its surface shader elements hold and, in turn, their sets.
// Each object is visited once. A set or shape that would hold itself (a
// reference cycle nothing could free) is refused with it.
bool q3_set_reaches(TQ3Object from, TQ3Object target);

// Every geometry kind answers its own attribute-set slot.
struct Q3Geometry : Q3Shape {
    virtual TQ3AttributeSet *attribute_slot() = 0;
};

// --- transforms -------------------------------------------------------------
// Composes a submitted transform into the current local-to-world matrix:
// L = T x L, so the transform submitted last acts on points first.
TQ3Status q3_transform_compose(TQ3TransformObject transform, TQ3Matrix4x4 *localToWorld);

// --- attribute values (shared by sets and triangle meshes) ---------------
// Size of a standard attribute's value, or of a registered element class's
// element; 0 for an unknown type (and the class, when custom, in *cls).
uint32_t q3_element_size(TQ3ElementType type, Q3Class **cls);
TQ3Status q3_value_duplicate(TQ3ElementType type, Q3Class *cls, const void *from, void *to, uint32_t size);
void q3_value_delete(TQ3ElementType type, Q3Class *cls, void *value);

#endif
