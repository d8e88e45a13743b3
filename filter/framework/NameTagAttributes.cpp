/*
 * Defines two element classes for the 3D system's sets, each holding a string object, with a tag
 * value beside it in the second. Registration gives the system a size and a meta handler, which it
 * asks for the methods that copy, replace, delete, write and read elements. A stored string is a
 * counted reference: copying takes a new one, replacing also releases the old one, and deleting
 * disposes of it. Reading adds elements under the type that registration stored, so registration
 * must come first.
 */
#include "framework/NameTagAttributes.h"

#include "framework/DScopedReference.h"

TQ3ElementType name_attribute_type = 0;
TQ3ElementType tag_attribute_type = 0;

namespace {

// Null means not registered; Unregister needs the handle to remove the class.
TQ3XObjectClass name_attribute_class = nullptr;
TQ3XObjectClass tag_attribute_class = nullptr;

// --- methods shared by both classes ------------------------------------------
// Both records begin with the string, and a record's address is that of its
// first member, so these read an element of either class as its string slot.

TQ3Status TraverseString(TQ3Object, void* data, TQ3ViewObject view) {
    auto* string = static_cast<const TQ3StringObject*>(data);
    // Having no string is no error: nothing is submitted and the traversal goes on.
    if (string == nullptr || *string == nullptr) return kQ3Success;
    // An element with no data of its own, followed by its string object.
    Q3XView_SubmitWriteData(view, 0, nullptr, nullptr);
    // Submitted as an object of its own, which ReadElement gets back with Q3File_ReadObject.
    return Q3Object_Submit(*string, view);
}

TQ3Status DeleteString(void* internal) {
    auto* string = static_cast<TQ3StringObject*>(internal);
    // The slot is nulled after the release, so TagReplace can use this on an element that lives
    // on, and a repeated call does nothing.
    if (*string != nullptr) Q3Object_Dispose(*string);
    *string = nullptr;
    return kQ3Success;
}

// Stores a new reference of source into destination, releasing what it held.
TQ3Status ReplaceString(TQ3StringObject source, TQ3StringObject& destination) {
    // Taken before the old reference is released, so replacing a string with itself cannot drop
    // its last reference. A null source or a failed reference returns early with the destination
    // untouched.
    TQ3StringObject fresh = source != nullptr ? Q3Shared_GetReference(source) : nullptr;
    if (fresh == nullptr) return kQ3Failure;
    if (destination != nullptr) Q3Object_Dispose(destination);
    destination = fresh;
    return kQ3Success;
}

// Reads the string object of an element and adds the element to the set.
template <class Element>
TQ3Status ReadElement(TQ3Object set, TQ3FileObject file, TQ3ElementType type) {
    DScopedReference string(Q3File_ReadObject(file));
    if (string.Get() == nullptr) return kQ3Failure;
    // Only the string comes from the file; a tag element's tag has the value this initialisation
    // gives it.
    Element element{};
    element.string = string.Get();
    // The set takes a reference of its own through the copy method.
    return Q3Set_Add(set, type, &element);
}

// --- name elements ------------------------------------------------------------

TQ3Status NameCopy(const void* from, void* to) {
    auto* source = static_cast<const NameAttributeElement*>(from);
    auto* destination = static_cast<NameAttributeElement*>(to);
    // Overwrites the destination without releasing anything, so it must be a new slot; NameReplace
    // serves one in use. A name without a string counts as a failure.
    destination->string =
        source->string != nullptr ? Q3Shared_GetReference(source->string) : nullptr;
    return destination->string != nullptr ? kQ3Success : kQ3Failure;
}

TQ3Status NameReplace(const void* from, void* to) {
    return ReplaceString(static_cast<const NameAttributeElement*>(from)->string,
                         static_cast<NameAttributeElement*>(to)->string);
}

TQ3Status NameReadData(TQ3Object set, TQ3FileObject file) {
    return ReadElement<NameAttributeElement>(set, file, name_attribute_type);
}

// --- tag elements -------------------------------------------------------------

TQ3Status TagCopy(const void* from, void* to) {
    auto* source = static_cast<const TagAttributeElement*>(from);
    auto* destination = static_cast<TagAttributeElement*>(to);
    // Nulled first, so a failed reference leaves no stray pointer behind.
    destination->string = nullptr;
    // A tag element may lack a string: tag 7 with a null string copies as just that and succeeds,
    // where NameCopy would fail.
    if (source->string != nullptr) {
        destination->string = Q3Shared_GetReference(source->string);
        if (destination->string == nullptr) return kQ3Failure;
    }
    destination->tag = source->tag;
    return kQ3Success;
}

TQ3Status TagReplace(const void* from, void* to) {
    auto* source = static_cast<const TagAttributeElement*>(from);
    auto* destination = static_cast<TagAttributeElement*>(to);
    if (source->string != nullptr) {
        // The string goes before the tag, so on failure the destination keeps both its old string
        // and its old tag.
        if (ReplaceString(source->string, destination->string) != kQ3Success) return kQ3Failure;
    } else {
        // A null source string empties the destination, which ReplaceString would refuse to do.
        DeleteString(&destination->string);
    }
    destination->tag = source->tag;
    return kQ3Success;
}

TQ3Status TagReadData(TQ3Object set, TQ3FileObject file) {
    return ReadElement<TagAttributeElement>(set, file, tag_attribute_type);
}

// Erases the signature so that methods of different types fit the one return type of the meta
// handlers. The compiler no longer checks them, so each must match what the system expects for its
// method type.
template <class F>
TQ3XFunctionPointer Method(F* f) {
    return reinterpret_cast<TQ3XFunctionPointer>(f);
}

// The size must be that of the record the handler's methods cast their pointers to.
bool Register(TQ3XObjectClass& cls, TQ3ElementType& type, TQ3ElementType requested,
              const char* name, TQ3Uns32 size, TQ3XMetaHandler metaHandler) {
    TQ3ElementType assigned = requested;
    TQ3XObjectClass made = Q3XElementClass_Register(&assigned, name, size, metaHandler);
    // A refused registration (the name is taken) keeps the class registered before.
    if (made == nullptr) return false;
    cls = made;
    // Asked of the class itself, because the type assigned may differ from the one requested.
    Q3XObjectClass_GetType(cls, &type);
    return true;
}

// A second call after a success fails at once on the null handle; after a failure the handle is
// kept, so the call can be repeated.
TQ3Status Unregister(TQ3XObjectClass& cls) {
    if (cls == nullptr) return kQ3Failure;
    const TQ3Status status = Q3XObjectHierarchy_UnregisterClass(cls);
    // The handle is dead once the class is gone; the type stays as it was.
    if (status == kQ3Success) cls = nullptr;
    return status;
}

} // namespace

TQ3XFunctionPointer NameAttributeMetaHandler(TQ3XMethodType methodType) {
    switch (methodType) {
    case kQ3XMethodTypeObjectTraverse:
        return Method(TraverseString);
    case kQ3XMethodTypeObjectReadData:
        return Method(NameReadData);
    // One method serves these three because each fills a new element. Replacing has its own, as
    // its destination already holds a reference to release.
    case kQ3XMethodTypeElementCopyAdd:
    case kQ3XMethodTypeElementCopyDuplicate:
    case kQ3XMethodTypeElementCopyGet:
        return Method(NameCopy);
    case kQ3XMethodTypeElementCopyReplace:
        return Method(NameReplace);
    case kQ3XMethodTypeElementDelete:
        return Method(DeleteString);
    default:
        return nullptr;
    }
}

// Shares traversal and deletion with the name class, since they touch only the leading string.
// Reading, copying and replacing differ because they involve the tag or the class's own type.
TQ3XFunctionPointer TagAttributeMetaHandler(TQ3XMethodType methodType) {
    switch (methodType) {
    case kQ3XMethodTypeObjectTraverse:
        return Method(TraverseString);
    case kQ3XMethodTypeObjectReadData:
        return Method(TagReadData);
    case kQ3XMethodTypeElementCopyAdd:
    case kQ3XMethodTypeElementCopyDuplicate:
    case kQ3XMethodTypeElementCopyGet:
        return Method(TagCopy);
    case kQ3XMethodTypeElementCopyReplace:
        return Method(TagReplace);
    case kQ3XMethodTypeElementDelete:
        return Method(DeleteString);
    default:
        return nullptr;
    }
}

bool RegisterNameAttribute() {
    return Register(name_attribute_class, name_attribute_type, kNameAttributeRequestedType,
                    kNameAttributeClassName, sizeof(NameAttributeElement),
                    NameAttributeMetaHandler);
}

bool RegisterTagAttribute() {
    return Register(tag_attribute_class, tag_attribute_type, kTagAttributeRequestedType,
                    kTagAttributeClassName, sizeof(TagAttributeElement), TagAttributeMetaHandler);
}

TQ3Status UnregisterNameAttribute() {
    return Unregister(name_attribute_class);
}

TQ3Status UnregisterTagAttribute() {
    return Unregister(tag_attribute_class);
}
