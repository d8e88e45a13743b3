// Sets and attribute sets: standard values, masks and stored-value
// pointers, and custom element classes whose methods the set code calls
// (copy-add, copy-replace, copy-get, copy-duplicate, copy-inherit, delete,
// inherit) so that the references their elements hold balance.
#include "q3_test_support.h"

#include <string>
#include <vector>

namespace {

using SetsTest = Q3Test;

// The diffuse colour goes in twice with the normal between. Iteration still lists it first, though
// its mask bit is the higher one, so replacing a value must not move it behind later additions.
TEST_F(SetsTest, StandardAttributesAreCopiedReplacedAndIterated) {
    Q3Hold set(Q3AttributeSet_New());
    TQ3ColorRGB red = {1, 0, 0}, blue = {0, 0, 1};
    TQ3Vector3D normal = {0, 0, 1};
    ASSERT_EQ(Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &red), kQ3Success);
    red.g = 0.5f; // the set keeps its own copy
    ASSERT_EQ(Q3AttributeSet_Add(set, kQ3AttributeTypeNormal, &normal), kQ3Success);
    ASSERT_EQ(Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &blue), kQ3Success);

    TQ3ColorRGB got{};
    ASSERT_EQ(Q3AttributeSet_Get(set, kQ3AttributeTypeDiffuseColor, &got), kQ3Success);
    // Blue has b = 1 and red b = 0, so this component tells the second value from the first.
    EXPECT_EQ(got.b, 1.0f) << "a second add replaces";
    EXPECT_EQ(Q3AttributeSet_Contains(set, kQ3AttributeTypeNormal), kQ3True);
    EXPECT_EQ(Q3AttributeSet_Contains(set, kQ3AttributeTypeSurfaceUV), kQ3False);
    EXPECT_EQ(Q3AttributeSet_Get(set, kQ3AttributeTypeSurfaceUV, &got), kQ3Failure);

    std::vector<TQ3AttributeType> seen;
    // kQ3AttributeTypeNone both starts the walk and marks its end. Each call reads the previous
    // type from the variable and writes the next one into it, so the loop tests the type as well
    // as the status.
    TQ3AttributeType type = kQ3AttributeTypeNone;
    while (Q3AttributeSet_GetNextAttributeType(set, &type) == kQ3Success && type != kQ3AttributeTypeNone)
        seen.push_back(type);
    EXPECT_EQ(seen, (std::vector<TQ3AttributeType>{kQ3AttributeTypeDiffuseColor, kQ3AttributeTypeNormal}));

    // Bit 4 stands for the diffuse colour and bit 2 for the normal, as clearing the normal below
    // leaves only bit 4.
    EXPECT_EQ(Q3XAttributeSet_GetMask(set), (1u << 4) | (1u << 2));
    ASSERT_EQ(Q3AttributeSet_Clear(set, kQ3AttributeTypeNormal), kQ3Success);
    EXPECT_EQ(Q3XAttributeSet_GetMask(set), 1u << 4);
    EXPECT_EQ(Q3AttributeSet_Clear(set, kQ3AttributeTypeNormal), kQ3Success) << "clearing what is absent is no failure";
    ASSERT_EQ(Q3AttributeSet_Empty(set), kQ3Success);
    EXPECT_EQ(Q3XAttributeSet_GetMask(set), 0u);

    float coefficient = 0.25f;
    EXPECT_EQ(Q3AttributeSet_Add(set, 0, &coefficient), kQ3Failure) << "type 0";
    EXPECT_EQ(Q3AttributeSet_Add(set, 4321, &coefficient), kQ3Failure) << "unregistered type";
    Q3Error_Get(nullptr);
}

TEST_F(SetsTest, PointersToStoredValuesStayValidAsOthersComeAndGo) {
    Q3Hold set(Q3AttributeSet_New());
    TQ3ColorRGB colour = {0.2f, 0.4f, 0.6f};
    ASSERT_EQ(Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &colour), kQ3Success);
    // The pointer leads into the set's own storage and carries no ownership, so it is not released
    // here.
    auto *stored = static_cast<TQ3ColorRGB *>(Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeDiffuseColor));
    ASSERT_NE(stored, nullptr);
    float value = 0.5f;
    // Two more elements, then the removal of one, would expose storage that moves its values when
    // the number of elements changes.
    for (TQ3AttributeType t : {kQ3AttributeTypeAmbientCoefficient, kQ3AttributeTypeSpecularControl})
        ASSERT_EQ(Q3AttributeSet_Add(set, t, &value), kQ3Success);
    Q3AttributeSet_Clear(set, kQ3AttributeTypeAmbientCoefficient);
    TQ3ColorRGB replacement = {1, 1, 1};
    // Replacing has to write over the stored value in place: the address stays the same while r
    // goes from 0.2 to 1.
    Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &replacement);
    EXPECT_EQ(Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeDiffuseColor), stored);
    EXPECT_EQ(stored->r, 1.0f) << "the pointer shows the value in force";
    EXPECT_EQ(Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeNormal), nullptr);
}

TEST_F(SetsTest, SurfaceShaderAttributeHoldsAReference) {
    TQ3ShaderObject shader = Q3PhongIllumination_New();
    Q3Hold set(Q3AttributeSet_New());
    ASSERT_EQ(Q3AttributeSet_Add(set, kQ3AttributeTypeSurfaceShader, &shader), kQ3Success);
    // One reference belongs to this test and one to the set.
    EXPECT_EQ(q3_ref_count(shader), 2u);
    ASSERT_EQ(Q3AttributeSet_Add(set, kQ3AttributeTypeSurfaceShader, &shader), kQ3Success);
    EXPECT_EQ(q3_ref_count(shader), 2u) << "replacing by itself keeps one reference";
    TQ3ShaderObject got = nullptr;
    ASSERT_EQ(Q3AttributeSet_Get(set, kQ3AttributeTypeSurfaceShader, &got), kQ3Success);
    EXPECT_EQ(got, shader);
    EXPECT_EQ(q3_ref_count(shader), 3u) << "Get hands out a new reference";
    Q3Object_Dispose(got);
    // Dropping the reference from Get and then the test's own takes the count from 3 to 1. The
    // handle can still be read on the next line only because the set keeps the shader alive.
    Q3Object_Dispose(shader);
    EXPECT_EQ(q3_ref_count(shader), 1u) << "the set's reference remains";
}

// A custom element holding a reference to a string object, with every
// method recorded.
struct NameElement {
    // Each stored element owns one reference to this string. The copy methods take it, and the
    // delete and replace methods give it back.
    TQ3StringObject string;
};

// The two flags steer which methods name_meta offers, so a test can change the behaviour of the
// class without registering another one.
struct ElementLog {
    std::vector<std::string> calls;
    bool inheritable = true;
    bool withCopyInherit = true;
};
// The element methods are plain functions with no context argument, so what they record has to be
// global. SetUp resets it for each test.
ElementLog g_log;

// Overwrites the destination without releasing what it held, so it suits only a destination that
// owns no string yet. Replacing an owned string goes through name_copy_replace instead.
TQ3Status name_copy(const void *from, void *to) {
    auto *dst = static_cast<NameElement *>(to);
    dst->string = Q3Shared_GetReference(static_cast<const NameElement *>(from)->string);
    return dst->string ? kQ3Success : kQ3Failure;
}
TQ3Status name_copy_add(const void *from, void *to) { g_log.calls.push_back("add"); return name_copy(from, to); }
TQ3Status name_copy_get(const void *from, void *to) { g_log.calls.push_back("get"); return name_copy(from, to); }
TQ3Status name_copy_duplicate(const void *from, void *to) { g_log.calls.push_back("duplicate"); return name_copy(from, to); }
TQ3Status name_copy_inherit(const void *from, void *to) { g_log.calls.push_back("inherit"); return name_copy(from, to); }
// The new reference is taken before the old one is dropped. If both elements name the same string
// and the old reference were the last, the other order would free the string before it could be
// kept. On failure the destination keeps its old string.
TQ3Status name_copy_replace(const void *from, void *to) {
    g_log.calls.push_back("replace");
    auto *dst = static_cast<NameElement *>(to);
    TQ3StringObject fresh = Q3Shared_GetReference(static_cast<const NameElement *>(from)->string);
    if (!fresh)
        return kQ3Failure;
    if (dst->string)
        Q3Object_Dispose(dst->string);
    dst->string = fresh;
    return kQ3Success;
}
// Releases only the string reference; the memory of the element itself is left to the caller.
TQ3Status name_delete(void *element) {
    g_log.calls.push_back("delete");
    auto *e = static_cast<NameElement *>(element);
    if (e->string)
        Q3Object_Dispose(e->string);
    return kQ3Success;
}

// Answers the library's query for a method by its type. Null means that the class does not supply
// that method.
TQ3XFunctionPointer name_meta(TQ3XMethodType type) {
    switch (type) {
    case kQ3XMethodTypeElementCopyAdd: return reinterpret_cast<TQ3XFunctionPointer>(&name_copy_add);
    case kQ3XMethodTypeElementCopyGet: return reinterpret_cast<TQ3XFunctionPointer>(&name_copy_get);
    case kQ3XMethodTypeElementCopyDuplicate: return reinterpret_cast<TQ3XFunctionPointer>(&name_copy_duplicate);
    case kQ3XMethodTypeElementCopyReplace: return reinterpret_cast<TQ3XFunctionPointer>(&name_copy_replace);
    case kQ3XMethodTypeElementDelete: return reinterpret_cast<TQ3XFunctionPointer>(&name_delete);
    case kQ3XMethodTypeAttributeCopyInherit:
        return g_log.withCopyInherit ? reinterpret_cast<TQ3XFunctionPointer>(&name_copy_inherit) : nullptr;
    case kQ3XMethodTypeAttributeInherit:
        // This entry is not a function but a truth value carried in a function pointer, so it must
        // never be called.
        return g_log.inheritable ? reinterpret_cast<TQ3XFunctionPointer>(uintptr_t(kQ3True)) : nullptr;
    default: return nullptr;
    }
}

class CustomElementTest : public Q3Test {
protected:
    void SetUp() override {
        Q3Test::SetUp();
        // The log is reset before registering, so that any query for methods made during
        // registration already sees the default flags.
        g_log = ElementLog{};
        // type_ goes in as 0 and comes back holding the number given to the class, which must lie
        // beyond the built-in attribute types.
        cls_ = Q3XAttributeClass_Register(&type_, "Test:Attribute:Name", sizeof(NameElement), &name_meta);
        ASSERT_NE(cls_, nullptr);
        ASSERT_GE(type_, kQ3AttributeTypeNumTypes);
    }
    void TearDown() override {
        // Unregistering fails while an element is stored. The sets that tests keep in local
        // holders are gone by now, since the test body ends before TearDown runs.
        EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(cls_), kQ3Success) << "no element of the class may remain";
        Q3Test::TearDown();
    }
    // A set holding a name element; the caller's string reference is released.
    TQ3AttributeSet SetNamed(const char *text) {
        // The returned set belongs to the caller. The string has two references after the add, and
        // disposing of the local one leaves it owned by the set alone.
        TQ3AttributeSet set = Q3AttributeSet_New();
        NameElement element{Q3CString_New(text)};
        EXPECT_EQ(Q3AttributeSet_Add(set, type_, &element), kQ3Success);
        Q3Object_Dispose(element.string);
        return set;
    }
    // Reading the name has a side effect: it records a "get" call, which matters to tests that
    // look at the log afterwards.
    std::string NameIn(TQ3AttributeSet set) {
        NameElement element{nullptr};
        if (Q3AttributeSet_Get(set, type_, &element) != kQ3Success)
            return "<none>";
        char *text = nullptr;
        Q3CString_GetString(element.string, &text);
        // The text is copied before EmptyData frees the buffer, and the reference that copy-get
        // took is released last.
        std::string result = text;
        Q3CString_EmptyData(&text);
        Q3Object_Dispose(element.string);
        return result;
    }
    TQ3XObjectClass cls_ = nullptr;
    TQ3AttributeType type_ = 0;
};

TEST_F(CustomElementTest, AddGetReplaceAndRemoveGoThroughTheMethods) {
    Q3Hold set(SetNamed("first"));
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"add"}));
    NameElement second{Q3CString_New("second")};
    ASSERT_EQ(Q3AttributeSet_Add(set, type_, &second), kQ3Success);
    EXPECT_EQ(g_log.calls.back(), "replace");
    // One reference is held by the local element and one by the set, so the replace method took
    // its own instead of taking over the caller's.
    EXPECT_EQ(q3_ref_count(second.string), 2u) << "the source keeps its reference";
    Q3Object_Dispose(second.string);
    EXPECT_EQ(NameIn(set), "second");
    EXPECT_EQ(g_log.calls.back(), "get");
    ASSERT_EQ(Q3AttributeSet_Clear(set, type_), kQ3Success);
    EXPECT_EQ(g_log.calls.back(), "delete");
    EXPECT_EQ(Q3XAttributeSet_GetMask(set), 0u) << "custom attributes have no mask bit";
}

TEST_F(CustomElementTest, InheritCopiesInheritableParentElementsAndAllOfTheChild) {
    Q3Hold parent(SetNamed("parent"));
    Q3Hold emptyChild(Q3AttributeSet_New());
    Q3Hold result(Q3AttributeSet_New());
    // Drops the "add" recorded by SetNamed, so that the exact comparison below sees only what
    // Inherit calls.
    g_log.calls.clear();
    ASSERT_EQ(Q3AttributeSet_Inherit(parent, emptyChild, result), kQ3Success);
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"inherit"}));
    EXPECT_EQ(NameIn(result), "parent");

    // The child's element wins over the parent's.
    Q3Hold child(SetNamed("child"));
    // The result still holds "parent" from the call before, so this also covers inheriting into a
    // set that is not empty.
    ASSERT_EQ(Q3AttributeSet_Inherit(parent, child, result), kQ3Success);
    EXPECT_EQ(NameIn(result), "child");

    // The result may be the child itself.
    TQ3ColorRGB grey = {0.5f, 0.5f, 0.5f};
    // Only the parent has a colour, so finding it in the child afterwards shows that a merge took
    // place and the child was not merely left alone.
    Q3AttributeSet_Add(parent, kQ3AttributeTypeDiffuseColor, &grey);
    ASSERT_EQ(Q3AttributeSet_Inherit(parent, child, child), kQ3Success);
    EXPECT_EQ(NameIn(child), "child");
    EXPECT_EQ(Q3AttributeSet_Contains(child, kQ3AttributeTypeDiffuseColor), kQ3True);
}

TEST_F(CustomElementTest, NonInheritableElementsStayWithTheirSet) {
    // The class was registered in SetUp, before these flags change. They count only because
    // name_meta is asked for the inherit methods after registration.
    g_log.inheritable = false;
    g_log.withCopyInherit = false;
    Q3Hold parent(SetNamed("parent"));
    Q3Hold result(Q3AttributeSet_New());
    ASSERT_EQ(Q3AttributeSet_Inherit(parent, nullptr, result), kQ3Success);
    EXPECT_EQ(Q3AttributeSet_Contains(result, type_), kQ3False);
    // With an empty parent, inheritance is a deep copy of the child, made
    // with copy-duplicate when the class has no copy-inherit.
    g_log.calls.clear();
    // The same set now stands as the child. Its element is copied although it is not inheritable,
    // because that flag limits only what comes from a parent.
    ASSERT_EQ(Q3AttributeSet_Inherit(nullptr, parent, result), kQ3Success);
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"duplicate"}));
    EXPECT_EQ(NameIn(result), "parent");
}

TEST_F(CustomElementTest, DuplicatingAndDisposingASetCopyAndDeleteItsElements) {
    TQ3AttributeSet set = SetNamed("kept");
    TQ3AttributeSet copy = Q3Object_Duplicate(set);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(g_log.calls.back(), "duplicate");
    Q3Object_Dispose(set);
    EXPECT_EQ(g_log.calls.back(), "delete");
    // The original set is already gone, so the copy must hold its own reference to the string.
    EXPECT_EQ(NameIn(copy), "kept");
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(cls_), kQ3Failure) << "an element is still stored";
    Q3Error_Get(nullptr);
    // The last element goes with this set, which lets TearDown unregister the class after the
    // refusal above.
    Q3Object_Dispose(copy);
}

TEST_F(CustomElementTest, ElementClassesKeepARequestedFreeType) {
    TQ3ElementType wanted = Q3_FOUR_CHAR('n', 'a', 'm', 'e');
    TQ3XObjectClass first = Q3XElementClass_Register(&wanted, "Test:NameElement", sizeof(NameElement), &name_meta);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(wanted, Q3_FOUR_CHAR('n', 'a', 'm', 'e'));
    // The type is read and written by the registration: it asks for the number just taken and
    // comes back with a different one.
    TQ3ElementType again = Q3_FOUR_CHAR('n', 'a', 'm', 'e');
    TQ3XObjectClass second = Q3XElementClass_Register(&again, "Test:NameElement2", sizeof(NameElement), &name_meta);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(again, wanted) << "a taken type is replaced by a fresh one";
    Q3Hold plain(Q3Set_New());
    NameElement element{Q3CString_New("on a plain set")};
    EXPECT_EQ(Q3Set_Add(plain, again, &element), kQ3Success);
    Q3Object_Dispose(element.string);
    EXPECT_EQ(Q3Set_Contains(plain, again), kQ3True);
    // The set itself lives until the end of the test, so it is emptied here; otherwise the second
    // class would still have an element stored and could not be unregistered.
    Q3Set_Empty(plain);
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(first), kQ3Success);
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(second), kQ3Success);
}

// A shape's set may not hold the shape, directly or through the shaders its
// surface shader attributes hold and their own sets: such a cycle could
// never be freed. It is refused at either door (setting the set, adding the
// shader), as groups refuse to contain themselves.
TEST_F(SetsTest, SetsThatWouldHoldTheirOwnShapeAreRefused) {
    Q3Hold a(Q3PhongIllumination_New()), b(Q3PhongIllumination_New());
    Q3Hold aSet(Q3AttributeSet_New()), bSet(Q3AttributeSet_New());
    // Add takes the address of a shader handle, so plain variables are needed beside the holders.
    TQ3ShaderObject aShader = a.object, bShader = b.object;
    // shader -> set -> shader
    ASSERT_EQ(Q3AttributeSet_Add(aSet, kQ3AttributeTypeSurfaceShader, &aShader), kQ3Success);
    EXPECT_EQ(Q3Shape_SetSet(a, aSet), kQ3Failure);
    // a -> aSet -> b -> bSet -> a, closed at the last step either way
    ASSERT_EQ(Q3AttributeSet_Clear(aSet, kQ3AttributeTypeSurfaceShader), kQ3Success);
    ASSERT_EQ(Q3AttributeSet_Add(aSet, kQ3AttributeTypeSurfaceShader, &bShader), kQ3Success);
    ASSERT_EQ(Q3Shape_SetSet(a, aSet), kQ3Success);
    ASSERT_EQ(Q3Shape_SetSet(b, bSet), kQ3Success);
    EXPECT_EQ(Q3AttributeSet_Add(bSet, kQ3AttributeTypeSurfaceShader, &aShader), kQ3Failure);
    EXPECT_EQ(Q3AttributeSet_Contains(bSet, kQ3AttributeTypeSurfaceShader), kQ3False);
    // Taking the set off b opens the chain, so bSet may now hold a. Putting the set back on b
    // would close the same loop from the other side.
    ASSERT_EQ(Q3Shape_SetSet(b, nullptr), kQ3Success);
    ASSERT_EQ(Q3AttributeSet_Add(bSet, kQ3AttributeTypeSurfaceShader, &aShader), kQ3Success);
    EXPECT_EQ(Q3Shape_SetSet(b, bSet), kQ3Failure);
    // what no cycle closes is taken: a shader set on a second shader
    Q3Hold c(Q3PhongIllumination_New());
    // This gives c -> aSet -> b, and nothing on that path leads back to c. Sharing one set between
    // two shapes is therefore allowed.
    EXPECT_EQ(Q3Shape_SetSet(c, aSet), kQ3Success);
    Q3Shape_SetSet(a, nullptr);
    Q3Shape_SetSet(c, nullptr);
    Q3Error_Get(nullptr);
}

} // namespace
