// Object life: creation (built-in kinds and registered classes), reference
// counts, disposal, type queries, the plain set of shapes, and C strings.
#include "q3_core.h"

#include <cstdlib>
#include <cstring>

namespace {

// Runs the life of objects, from creation through reference counts to disposal, and q3_live counts
// those attached and not yet freed. q3_object_attach and ob_free are a pair: what the first counts
// and allocates, the second undoes. Creation calls the new methods of the class chain, and the
// dispose that drops the last reference calls the delete methods before ob_free. q3_check is the
// gate that refuses null, dying or wrongly typed objects, while q3_assign and q3_release keep
// stored references counted.
uint32_t q3_live = 0;

TQ3Boolean ob_bool(bool b) { return b ? kQ3True : kQ3False; }

// The classes of an object's ancestry that take part in its life (those
// with a metahandler or private data: registered classes and built-in
// classes added by layers above), root-most first.
std::vector<Q3Class *> ob_custom_chain(Q3Class *cls) {
    std::vector<Q3Class *> chain;
    // The walk goes from leaf to root, and inserting at the front turns it round; the delete loops
    // run the result backwards.
    for (Q3Class *c = cls; c; c = c->parent)
        if (c->metaHandler || c->instanceSize > 0)
            chain.insert(chain.begin(), c);
    return chain;
}

TQ3XFunctionPointer ob_own_method(Q3Class *cls, TQ3XMethodType method) {
    return cls->metaHandler ? cls->metaHandler(method) : nullptr;
}

void ob_free(OpaqueTQ3Object *object) {
    // cls is read now because the instance count is lowered after the object is gone.
    Q3Class *cls = object->cls;
    object->magic = 0;
    for (auto &entry : object->privateData)
        std::free(entry.second);
    object->privateData.clear();
    delete object;
    if (cls)
        --cls->instances;
    --q3_live;
}

struct Q3CString : OpaqueTQ3Object {
    std::string text;
    OpaqueTQ3Object *duplicate() const override;
};

OpaqueTQ3Object *Q3CString::duplicate() const {
    TQ3StringObject copy = Q3CString_New(text.c_str());
    return copy;
}

} // namespace

OpaqueTQ3Object::~OpaqueTQ3Object() = default;

Q3Shape::~Q3Shape() { q3_release(set); }

uint32_t q3_live_objects() { return q3_live; }

uint32_t q3_ref_count(TQ3Object object) { return object ? object->refs : 0; }

Q3Class *q3_prepare_new(TQ3ObjectType type) {
    if (!q3_is_open()) {
        q3_post(kQ3ErrorNotInitialized);
        return nullptr;
    }
    Q3Class *cls = q3_class_find(type);
    if (!cls)
        q3_post(kQ3ErrorClassNotFound);
    return cls;
}

// Each class in the chain with an instanceSize gets its own zeroed block, stored under that class,
// so a base and a derived class do not share data. The blocks are in place before a new method
// runs.
void q3_object_attach(OpaqueTQ3Object *object, Q3Class *cls) {
    object->cls = cls;
    ++cls->instances;
    ++q3_live;
    for (Q3Class *c : ob_custom_chain(cls))
        if (c->instanceSize > 0)
            object->privateData.emplace_back(c, std::calloc(1, q3_block_size(c->instanceSize)));
}

OpaqueTQ3Object *q3_object_new_of_class(Q3Class *cls, const void *parameters) {
    if (!q3_is_open()) {
        q3_post(kQ3ErrorNotInitialized);
        return nullptr;
    }
    if (!cls || q3_class_is(cls, kQ3ObjectTypeElement)) {
        q3_post(kQ3ErrorClassNotFound);
        return nullptr;
    }
    Q3Factory factory = nullptr;
    // The nearest class with a factory decides the C++ type, so a class registered below a
    // built-in kind gets that kind's fields. With no factory on the way up, a plain object is
    // made.
    for (Q3Class *c = cls; c && !factory; c = c->parent)
        factory = c->factory;
    OpaqueTQ3Object *object = factory ? factory() : new OpaqueTQ3Object();
    q3_object_attach(object, cls);
    // New methods root first; on a failure the ones that succeeded are
    // undone with their delete methods, leaf first.
    std::vector<Q3Class *> chain = ob_custom_chain(cls);
    for (size_t i = 0; i < chain.size(); ++i) {
        auto method = reinterpret_cast<TQ3XObjectNewMethod>(ob_own_method(chain[i], kQ3XMethodTypeObjectNew));
        if (method && method(object, Q3XObjectClass_GetPrivate(reinterpret_cast<TQ3XObjectClass>(chain[i]), object), parameters) != kQ3Success) {
            // j starts at i, so the class that failed gets no delete call: if chain[2] fails,
            // chain[1] and then chain[0] are undone.
            for (size_t j = i; j-- > 0;) {
                auto del = reinterpret_cast<TQ3XObjectDeleteMethod>(ob_own_method(chain[j], kQ3XMethodTypeObjectDelete));
                if (del)
                    del(object, Q3XObjectClass_GetPrivate(reinterpret_cast<TQ3XObjectClass>(chain[j]), object));
            }
            ob_free(object);
            q3_post(kQ3ErrorMethodFailed);
            return nullptr;
        }
    }
    return object;
}

OpaqueTQ3Object *q3_check(TQ3Object object, TQ3ObjectType type) {
    if (!object) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    // kQ3ObjectTypeInvalid as the type asks for a live object of whatever class.
    if (object->magic != OpaqueTQ3Object::kMagic || !object->cls || object->refs == 0 ||
        (type != kQ3ObjectTypeInvalid && !q3_class_is(object->cls, type))) {
        q3_post(kQ3ErrorInvalidObject);
        return nullptr;
    }
    return object;
}

TQ3Object q3_ref(TQ3Object object) {
    if (object)
        ++object->refs;
    return object;
}

// The slot is cleared before the dispose, so code that runs during it does not find the old
// pointer there.
void q3_release(TQ3Object &slot) {
    if (slot) {
        TQ3Object old = slot;
        slot = nullptr;
        Q3Object_Dispose(old);
    }
}

// The new reference is taken before the old one is dropped. If slot already holds value with refs
// at 1, the count goes to 2 and back to 1; the other order would free it.
void q3_assign(TQ3Object &slot, TQ3Object value) {
    TQ3Object old = slot;
    slot = q3_ref(value);
    if (old)
        Q3Object_Dispose(old);
}

bool q3_valid_set_or_null(TQ3Object set) {
    return !set || q3_check(set, kQ3SetTypeAttribute) != nullptr;
}

extern "C" {

TQ3Status Q3Object_Dispose(TQ3Object object) {
    if (!q3_check(object, kQ3ObjectTypeInvalid))
        return kQ3Failure;
    // refs is 0 while the delete methods run, so a nested dispose of the same object is refused by
    // q3_check and cannot free it twice.
    if (--object->refs > 0)
        return kQ3Success;
    // Delete methods of the registered classes, leaf first.
    std::vector<Q3Class *> chain = ob_custom_chain(object->cls);
    for (size_t j = chain.size(); j-- > 0;) {
        auto del = reinterpret_cast<TQ3XObjectDeleteMethod>(ob_own_method(chain[j], kQ3XMethodTypeObjectDelete));
        if (del)
            del(object, Q3XObjectClass_GetPrivate(reinterpret_cast<TQ3XObjectClass>(chain[j]), object));
    }
    ob_free(object);
    return kQ3Success;
}

TQ3Object Q3Object_Duplicate(TQ3Object object) {
    if (!q3_check(object, kQ3ObjectTypeInvalid))
        return nullptr;
    OpaqueTQ3Object *copy = object->duplicate();
    if (!copy)
        q3_post(kQ3ErrorUnsupportedFunctionality);
    return copy;
}

// A null object or a wrong type gives kQ3False and posts no error, which lets Q3Object_IsDrawable
// try one type after another.
TQ3Boolean Q3Object_IsType(TQ3Object object, TQ3ObjectType type) {
    return ob_bool(object && object->magic == OpaqueTQ3Object::kMagic && q3_class_is(object->cls, type));
}

TQ3ObjectType Q3Object_GetType(TQ3Object object) {
    if (!q3_check(object, kQ3ObjectTypeInvalid))
        return kQ3ObjectTypeInvalid;
    Q3Class *cls = object->cls;
    while (cls->parent)
        cls = cls->parent;
    return cls->type;
}

TQ3ObjectType Q3Object_GetLeafType(TQ3Object object) {
    return q3_check(object, kQ3ObjectTypeInvalid) ? object->cls->type : kQ3ObjectTypeInvalid;
}

TQ3Boolean Q3Object_IsDrawable(TQ3Object object) {
    return ob_bool(Q3Object_IsType(object, kQ3ShapeTypeGeometry) || Q3Object_IsType(object, kQ3ShapeTypeGroup) ||
                   Q3Object_IsType(object, kQ3ShapeTypeTransform) || Q3Object_IsType(object, kQ3ShapeTypeStyle) ||
                   Q3Object_IsType(object, kQ3ShapeTypeShader) || Q3Object_IsType(object, kQ3SetTypeAttribute));
}

TQ3SharedObject Q3Shared_GetReference(TQ3SharedObject object) {
    // Null is answered quietly here; q3_check would post an error for it.
    if (!object)
        return nullptr;
    if (!q3_check(object, kQ3ObjectTypeShared))
        return nullptr;
    return q3_ref(object);
}

} // extern "C"

namespace {

// The type of the class just below a given base in the object's ancestry.
TQ3ObjectType ob_type_below(TQ3Object object, TQ3ObjectType base) {
    if (!q3_check(object, base))
        return kQ3ObjectTypeInvalid;
    Q3Class *cls = object->cls;
    // The climb stops at the child of base. An object whose class is base itself climbs on to the
    // root and gets kQ3ObjectTypeInvalid, having no class below base.
    while (cls->parent && cls->parent->type != base)
        cls = cls->parent;
    return cls->parent ? cls->type : kQ3ObjectTypeInvalid;
}

} // namespace

TQ3ObjectType q3_type_below(TQ3Object object, TQ3ObjectType base) { return ob_type_below(object, base); }

extern "C" {

TQ3ObjectType Q3Shared_GetType(TQ3SharedObject object) { return ob_type_below(object, kQ3ObjectTypeShared); }
TQ3ObjectType Q3Shape_GetType(TQ3ShapeObject shape) { return ob_type_below(shape, kQ3SharedTypeShape); }

// The caller receives a reference of its own and must dispose of it. A shape without a set still
// succeeds and yields null.
TQ3Status Q3Shape_GetSet(TQ3ShapeObject shape, TQ3SetObject *set) {
    auto *s = q3_as<Q3Shape>(shape, kQ3SharedTypeShape);
    if (!s || !set) {
        if (s)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    *set = q3_ref(s->set);
    return kQ3Success;
}

TQ3Status Q3Shape_SetSet(TQ3ShapeObject shape, TQ3SetObject set) {
    auto *s = q3_as<Q3Shape>(shape, kQ3SharedTypeShape);
    if (!s || (set && !q3_check(set, kQ3SharedTypeSet)))
        return kQ3Failure;
    // A set that leads back to this shape is refused, since storing it would close a ring of
    // references whose counts could not fall to zero.
    if (set && q3_set_reaches(set, shape)) {
        q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    q3_assign(s->set, set);
    return kQ3Success;
}

TQ3StringObject Q3CString_New(const char *str) {
    if (!str) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    Q3CString *s = q3_make<Q3CString>(kQ3StringTypeCString);
    if (s)
        s->text = str;
    return s;
}

// The copy comes from malloc and belongs to the caller, who frees it with Q3CString_EmptyData. It
// includes the terminator, so "abc" takes 4 bytes.
TQ3Status Q3CString_GetString(TQ3StringObject stringObj, char **str) {
    auto *s = q3_as<Q3CString>(stringObj, kQ3StringTypeCString);
    if (!s || !str) {
        if (s)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    *str = static_cast<char *>(std::malloc(s->text.size() + 1));
    if (!*str) {
        q3_post(kQ3ErrorOutOfMemory);
        return kQ3Failure;
    }
    std::memcpy(*str, s->text.c_str(), s->text.size() + 1);
    return kQ3Success;
}

TQ3Status Q3CString_SetString(TQ3StringObject stringObj, const char *str) {
    auto *s = q3_as<Q3CString>(stringObj, kQ3StringTypeCString);
    if (!s || !str) {
        if (s)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    s->text = str;
    return kQ3Success;
}

TQ3Status Q3CString_EmptyData(char **str) {
    if (!str) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    // The pointer is reset after the free, so a second call on the same variable only frees null,
    // which does nothing.
    std::free(*str);
    *str = nullptr;
    return kQ3Success;
}

} // extern "C"
