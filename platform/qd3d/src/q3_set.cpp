// Sets and attribute sets: typed elements with copy-in/copy-out values,
// custom element classes driven through their methods, and inheritance.
//
// Each element's value lives in its own heap block, so the pointers handed
// out by Q3XAttributeSet_GetPointer stay put while other elements come and
// go; replacing a value of the same class copies into the same block.
#include "q3_core.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

// Keeps typed values in a list with at most one element per type, and serves plain sets and
// attribute sets through the same st_ functions. Adding looks up the type's size and class, copies
// the value into a heap block and appends it, or overwrites the value already there; getting
// copies it back out. A custom class can take over these copies through its methods, and its
// instances count follows the elements that use it. Inheritance and duplication copy whole
// elements, and every element that leaves a set goes through st_drop.
struct Q3Element {
    TQ3ElementType type;
    Q3Class *cls; // null for standard attributes
    uint32_t size;
    void *data;
};

struct Q3Set : OpaqueTQ3Object {
    std::vector<Q3Element> elements;
    ~Q3Set() override;
    OpaqueTQ3Object *duplicate() const override;
};

// Looks up a class method as a typed pointer. A standard attribute has no class and yields null,
// which sends callers to the q3_value_ functions.
template <class M> M st_method(Q3Class *cls, TQ3XMethodType type) {
    return cls ? reinterpret_cast<M>(q3_class_method(cls, type)) : nullptr;
}

void *st_block(uint32_t size) { return std::calloc(1, q3_block_size(size)); }

// Ends an element's life but leaves its record in the vector, so the caller must erase, clear or
// overwrite that record. The value is deleted before its block is freed, because it may itself
// hold references.
void st_drop(Q3Element &element) {
    q3_value_delete(element.type, element.cls, element.data);
    std::free(element.data);
    if (element.cls)
        --element.cls->instances;
    element.data = nullptr;
}

Q3Element *st_find(Q3Set *set, TQ3ElementType type) {
    for (auto &element : set->elements)
        if (element.type == type)
            return &element;
    return nullptr;
}

// A custom class passes by having an inherit method at all; the method is not called here.
bool st_inheritable(const Q3Element &element) {
    return !element.cls || q3_class_method(element.cls, kQ3XMethodTypeAttributeInherit) != nullptr;
}

// A copy of an element for a set built by inheritance or duplication.
bool st_copy_element(const Q3Element &from, bool inherit, Q3Element &to) {
    // The shallow copy brings over type, class and size. The data pointer must be replaced at
    // once, or two elements would own one block.
    to = from;
    to.data = st_block(from.size);
    TQ3Status status;
    auto copyInherit = inherit ? st_method<TQ3XAttributeCopyInheritMethod>(from.cls, kQ3XMethodTypeAttributeCopyInherit) : nullptr;
    if (copyInherit)
        status = copyInherit(from.data, to.data);
    else
        status = q3_value_duplicate(from.type, from.cls, from.data, to.data, from.size);
    // On failure the caller must throw the record away: its block is already freed and the class
    // count was not raised.
    if (status != kQ3Success) {
        std::free(to.data);
        q3_post(kQ3ErrorMethodFailed);
        return false;
    }
    if (to.cls)
        ++to.cls->instances;
    return true;
}

TQ3Status st_add(TQ3Object object, TQ3ObjectType setType, TQ3ElementType type, const void *data) {
    auto *set = q3_as<Q3Set>(object, setType);
    if (!set)
        return kQ3Failure;
    // A shader is a shape with a set of its own, so one that leads back to this set would close a
    // ring of references. Adding shader S to the very set that S holds is refused here.
    if (type == kQ3AttributeTypeSurfaceShader && data) {
        TQ3Object shader = *static_cast<const TQ3Object *>(data);
        if (shader && q3_check(shader, kQ3ObjectTypeInvalid) && q3_set_reaches(shader, set)) {
            q3_post(kQ3ErrorInvalidParameter);
            return kQ3Failure;
        }
    }
    Q3Class *cls = nullptr;
    uint32_t size = q3_element_size(type, &cls);
    // A custom class may have size zero; its element then only marks presence and data may be
    // null. Size zero without a class means the type is unknown.
    if (size == 0 && !cls) {
        q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    if (!data && size > 0) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    if (Q3Element *existing = st_find(set, type)) {
        auto replace = st_method<TQ3XElementCopyReplaceMethod>(cls, kQ3XMethodTypeElementCopyReplace);
        if (replace) {
            if (replace(data, existing->data) != kQ3Success) {
                q3_post(kQ3ErrorMethodFailed);
                return kQ3Failure;
            }
            return kQ3Success;
        }
        // Copy the new value in first so that a value added from itself
        // (a shader reference equal to the stored one) survives.
        void *fresh = st_block(size);
        auto add = st_method<TQ3XElementCopyAddMethod>(cls, kQ3XMethodTypeElementCopyAdd);
        TQ3Status status = add ? add(data, fresh) : q3_value_duplicate(type, cls, data, fresh, size);
        if (status != kQ3Success) {
            std::free(fresh);
            q3_post(kQ3ErrorMethodFailed);
            return kQ3Failure;
        }
        // The old value goes only after the copy has succeeded, so a failed add leaves the element
        // as it was. The new bytes then move into the existing block, whose address callers may
        // hold.
        q3_value_delete(type, cls, existing->data);
        if (size)
            std::memcpy(existing->data, fresh, size);
        // Only the temporary block is freed. The value in it now belongs to the element, so
        // q3_value_delete must not run on it.
        std::free(fresh);
        return kQ3Success;
    }
    Q3Element element{type, cls, size, st_block(size)};
    auto add = st_method<TQ3XElementCopyAddMethod>(cls, kQ3XMethodTypeElementCopyAdd);
    TQ3Status status = add ? add(data, element.data) : q3_value_duplicate(type, cls, data, element.data, size);
    if (status != kQ3Success) {
        std::free(element.data);
        q3_post(kQ3ErrorMethodFailed);
        return kQ3Failure;
    }
    if (cls)
        ++cls->instances;
    set->elements.push_back(element);
    return kQ3Success;
}

TQ3Status st_get(TQ3Object object, TQ3ObjectType setType, TQ3ElementType type, void *data) {
    auto *set = q3_as<Q3Set>(object, setType);
    if (!set)
        return kQ3Failure;
    Q3Element *element = st_find(set, type);
    // A missing element is reported before a null data pointer, so an absent type gives the same
    // error with or without a buffer.
    if (!element) {
        q3_post(kQ3ErrorElementNotFound);
        return kQ3Failure;
    }
    if (!data) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    auto get = st_method<TQ3XElementCopyGetMethod>(element->cls, kQ3XMethodTypeElementCopyGet);
    TQ3Status status = get ? get(element->data, data) : q3_value_duplicate(type, element->cls, element->data, data, element->size);
    if (status != kQ3Success)
        q3_post(kQ3ErrorMethodFailed);
    return status;
}

TQ3Boolean st_contains(TQ3Object object, TQ3ObjectType setType, TQ3ElementType type) {
    auto *set = q3_as<Q3Set>(object, setType);
    return set && st_find(set, type) ? kQ3True : kQ3False;
}

TQ3Status st_clear(TQ3Object object, TQ3ObjectType setType, TQ3ElementType type) {
    auto *set = q3_as<Q3Set>(object, setType);
    if (!set)
        return kQ3Failure;
    for (auto it = set->elements.begin(); it != set->elements.end(); ++it)
        if (it->type == type) {
            // Returning right after the erase avoids the invalidated iterator, and is enough
            // because a type occurs at most once.
            st_drop(*it);
            set->elements.erase(it);
            return kQ3Success;
        }
    return kQ3Success; // nothing of that type: already clear
}

TQ3Status st_empty(TQ3Object object, TQ3ObjectType setType) {
    auto *set = q3_as<Q3Set>(object, setType);
    if (!set)
        return kQ3Failure;
    for (auto &element : set->elements)
        st_drop(element);
    set->elements.clear();
    return kQ3Success;
}

// Walks the types in list order, with kQ3ElementTypeNone as both start and end: for a set holding
// A then B, None gives A, A gives B and B gives None. The type passed in is searched for, so
// clearing that element between calls makes the next call fail.
TQ3Status st_next(TQ3Object object, TQ3ObjectType setType, TQ3ElementType *type) {
    auto *set = q3_as<Q3Set>(object, setType);
    if (!set || !type) {
        if (set)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    if (*type == kQ3ElementTypeNone) {
        *type = set->elements.empty() ? kQ3ElementTypeNone : set->elements.front().type;
        return kQ3Success;
    }
    for (size_t i = 0; i < set->elements.size(); ++i)
        if (set->elements[i].type == *type) {
            *type = i + 1 < set->elements.size() ? set->elements[i + 1].type : kQ3ElementTypeNone;
            return kQ3Success;
        }
    q3_post(kQ3ErrorElementNotFound);
    return kQ3Failure;
}

Q3Set::~Q3Set() {
    for (auto &element : elements)
        st_drop(element);
}

OpaqueTQ3Object *Q3Set::duplicate() const {
    // Uses the object's own class type, so that an attribute set duplicates as an attribute set.
    auto *copy = q3_make<Q3Set>(cls->type);
    if (!copy)
        return nullptr;
    for (const auto &element : elements) {
        Q3Element dup;
        // Elements are pushed only once fully copied, so a partial copy holds just finished ones
        // when it is disposed of.
        if (!st_copy_element(element, false, dup)) {
            Q3Object_Dispose(copy);
            return nullptr;
        }
        copy->elements.push_back(dup);
    }
    return copy;
}

} // namespace

// Searches depth first from a shape to its set and from a set to its surface shader. The seen list
// ends the walk when objects are shared or form a ring. An object reaches itself, and a null start
// reaches nothing.
bool q3_set_reaches(TQ3Object from, TQ3Object target) {
    std::vector<TQ3Object> todo{from};
    std::unordered_set<TQ3Object> seen;
    while (!todo.empty()) {
        TQ3Object o = todo.back();
        todo.pop_back();
        if (!o || !seen.insert(o).second)
            continue;
        if (o == target)
            return true;
        if (q3_class_is(o->cls, kQ3SharedTypeShape)) {
            todo.push_back(static_cast<Q3Shape *>(o)->set);
        } else if (q3_class_is(o->cls, kQ3SharedTypeSet)) {
            for (const Q3Element &e : static_cast<Q3Set *>(o)->elements)
                if (e.type == kQ3AttributeTypeSurfaceShader && !e.cls && e.data)
                    todo.push_back(*static_cast<TQ3Object *>(e.data));
        }
    }
    return false;
}

extern "C" {

TQ3SetObject Q3Set_New(void) { return q3_make<Q3Set>(kQ3SharedTypeSet); }
TQ3Status Q3Set_Add(TQ3SetObject set, TQ3ElementType type, const void *data) { return st_add(set, kQ3SharedTypeSet, type, data); }
TQ3Status Q3Set_Get(TQ3SetObject set, TQ3ElementType type, void *data) { return st_get(set, kQ3SharedTypeSet, type, data); }
TQ3Boolean Q3Set_Contains(TQ3SetObject set, TQ3ElementType type) { return st_contains(set, kQ3SharedTypeSet, type); }
TQ3Status Q3Set_Clear(TQ3SetObject set, TQ3ElementType type) { return st_clear(set, kQ3SharedTypeSet, type); }
TQ3Status Q3Set_Empty(TQ3SetObject set) { return st_empty(set, kQ3SharedTypeSet); }
TQ3Status Q3Set_GetNextElementType(TQ3SetObject set, TQ3ElementType *type) { return st_next(set, kQ3SharedTypeSet, type); }

TQ3AttributeSet Q3AttributeSet_New(void) { return q3_make<Q3Set>(kQ3SetTypeAttribute); }
TQ3Status Q3AttributeSet_Add(TQ3AttributeSet set, TQ3AttributeType type, const void *data) { return st_add(set, kQ3SetTypeAttribute, type, data); }
TQ3Status Q3AttributeSet_Get(TQ3AttributeSet set, TQ3AttributeType type, void *data) { return st_get(set, kQ3SetTypeAttribute, type, data); }
TQ3Boolean Q3AttributeSet_Contains(TQ3AttributeSet set, TQ3AttributeType type) { return st_contains(set, kQ3SetTypeAttribute, type); }
TQ3Status Q3AttributeSet_Clear(TQ3AttributeSet set, TQ3AttributeType type) { return st_clear(set, kQ3SetTypeAttribute, type); }
TQ3Status Q3AttributeSet_Empty(TQ3AttributeSet set) { return st_empty(set, kQ3SetTypeAttribute); }
TQ3Status Q3AttributeSet_GetNextAttributeType(TQ3AttributeSet set, TQ3AttributeType *type) { return st_next(set, kQ3SetTypeAttribute, type); }

// Merges parent then child, a later value replacing an earlier one of the same type: parent
// {diffuse red, normal} and child {diffuse blue} give {diffuse blue, normal}. A null parent or
// child adds nothing. The result set is not changed until every copy has succeeded.
TQ3Status Q3AttributeSet_Inherit(TQ3AttributeSet parent, TQ3AttributeSet child, TQ3AttributeSet result) {
    auto *out = q3_as<Q3Set>(result, kQ3SetTypeAttribute);
    if (!out)
        return kQ3Failure;
    Q3Set *from[2] = {nullptr, nullptr};
    TQ3AttributeSet sources[2] = {parent, child};
    for (int i = 0; i < 2; ++i)
        if (sources[i] && !(from[i] = q3_as<Q3Set>(sources[i], kQ3SetTypeAttribute)))
            return kQ3Failure;
    // Build aside, so that result may be the parent or the child.
    std::vector<Q3Element> built;
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
        if (!from[i])
            continue;
        for (const auto &element : from[i]->elements) {
            // Only the parent's elements are filtered; the child keeps all of its own.
            if (i == 0 && !st_inheritable(element))
                continue;
            Q3Element copy;
            if (!st_copy_element(element, true, copy)) {
                ok = false;
                break;
            }
            bool placed = false;
            for (auto &slot : built)
                if (slot.type == copy.type) {
                    st_drop(slot);
                    slot = copy;
                    placed = true;
                }
            if (!placed)
                built.push_back(copy);
        }
    }
    if (!ok) {
        for (auto &element : built)
            st_drop(element);
        return kQ3Failure;
    }
    for (auto &element : out->elements)
        st_drop(element);
    out->elements.swap(built);
    return kQ3Success;
}

// Type t sets bit t - 1, so types 1 and 4 give 0x9. Types outside the standard range have no bit
// and are left out.
TQ3Uns32 Q3XAttributeSet_GetMask(TQ3AttributeSet attributeSet) {
    auto *set = q3_as<Q3Set>(attributeSet, kQ3SetTypeAttribute);
    TQ3Uns32 mask = 0;
    if (set)
        for (const auto &element : set->elements)
            if (element.type > 0 && element.type < kQ3AttributeTypeNumTypes)
                mask |= 1u << (element.type - 1);
    return mask;
}

// Hands out the stored block itself, not a copy. The pointer lasts until the element is cleared,
// the set is emptied or destroyed, or the set becomes the result of an inherit. An absent type
// gives null without the error that st_get posts.
void *Q3XAttributeSet_GetPointer(TQ3AttributeSet attributeSet, TQ3AttributeType attributeType) {
    auto *set = q3_as<Q3Set>(attributeSet, kQ3SetTypeAttribute);
    if (!set)
        return nullptr;
    Q3Element *element = st_find(set, attributeType);
    return element ? element->data : nullptr;
}

} // extern "C"
