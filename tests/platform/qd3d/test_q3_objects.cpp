// Library start, errors, reference counts, the class hierarchy and the
// registration of custom classes with private data and new/delete methods.
#include "q3_test_support.h"

#include <cstring>
#include <string>

// C linkage keeps the name unmangled, so that a function compiled as C can be linked here. The
// test below takes 1 as success.
extern "C" int q3_c_caller_round_trip(void);

namespace {

using ObjectsTest = Q3Test;

TEST_F(ObjectsTest, CCallersUseTheHeadersAsTheyAre) { EXPECT_EQ(q3_c_caller_round_trip(), 1); }

TEST_F(ObjectsTest, VersionIsAtLeastOneFiveAndErrorsQueueUntilRead) {
    TQ3Uns32 major = 0, minor = 0;
    ASSERT_EQ(Q3GetVersion(&major, &minor), kQ3Success);
    // Packs both parts into one number so that they compare in order: 1.5 gives 0x10500, while 2.0
    // gives 0x20000 and passes although its minor part is below 5.
    EXPECT_GE(major * 0x10000 + minor * 0x100, 0x10500u);

    // The preset 123 shows that the call writes to its argument even when no error is pending.
    TQ3Error first = 123;
    EXPECT_EQ(Q3Error_Get(&first), kQ3ErrorNone) << "nothing pending must not fail";
    EXPECT_EQ(first, kQ3ErrorNone);

    // With two errors queued, the return value is the latest and the argument receives the
    // earliest. Passing null, as many tests do, gives up the earliest one.
    Q3XError_Post(-28392);
    Q3XError_Post(-28474);
    EXPECT_EQ(Q3Error_Get(&first), -28474);
    EXPECT_EQ(first, -28392);
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone) << "reading clears the queue";

    // A failing call leaves its reason behind.
    EXPECT_EQ(Q3Object_Dispose(nullptr), kQ3Failure);
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNULLParameter);
}

TEST_F(ObjectsTest, SharedReferencesKeepAnObjectUntilTheLastDispose) {
    // Counts are compared with this starting value, so objects that were already alive do not
    // matter.
    const uint32_t before = q3_live_objects();
    TQ3AttributeSet set = Q3AttributeSet_New();
    ASSERT_NE(set, nullptr);
    // Returns the same pointer with the count raised, not a copy, so each successful call needs a
    // Dispose of its own.
    EXPECT_EQ(Q3Shared_GetReference(set), set);
    EXPECT_EQ(q3_ref_count(set), 2u);
    EXPECT_EQ(Q3Object_Dispose(set), kQ3Success);
    EXPECT_EQ(q3_live_objects(), before + 1) << "one reference still holds it";
    EXPECT_EQ(Q3Object_Dispose(set), kQ3Success);
    EXPECT_EQ(q3_live_objects(), before);
    EXPECT_EQ(Q3Shared_GetReference(nullptr), nullptr);
}

// IsType accepts a class and each of its ancestors, whereas the GetType calls name the class one
// step below the one they belong to.
TEST_F(ObjectsTest, TypeQueriesFollowTheHierarchy) {
    Q3Hold ordered(Q3OrderedDisplayGroup_New());
    Q3Hold lightGroup(Q3LightGroup_New());
    Q3Hold set(Q3AttributeSet_New());
    Q3Hold phong(Q3PhongIllumination_New());
    TQ3LightData light = {kQ3True, 1.0f, {1, 1, 1}};
    Q3Hold ambient(Q3AmbientLight_New(&light));
    // The rows borrow the pointers of the holders above and take no references, so the table is
    // usable only while those holders live.
    struct Case {
        TQ3Object object;
        TQ3ObjectType type;
        bool is;
    } cases[] = {
        {ordered, kQ3DisplayGroupTypeOrdered, true}, {ordered, kQ3GroupTypeDisplay, true},
        {ordered, kQ3ShapeTypeGroup, true},          {ordered, kQ3SharedTypeShape, true},
        {ordered, kQ3ObjectTypeShared, true},        {ordered, kQ3ShapeTypeGeometry, false},
        {lightGroup, kQ3GroupTypeDisplay, false},    {set, kQ3SharedTypeSet, true},
        {set, kQ3SetTypeAttribute, true},            {set, kQ3SharedTypeShape, false},
        {phong, kQ3ShapeTypeShader, true},           {phong, kQ3ShaderTypeIllumination, true},
        {phong, kQ3SurfaceShaderTypeTexture, false}, {ambient, kQ3ShapeTypeLight, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Q3Object_IsType(c.object, c.type), c.is ? kQ3True : kQ3False) << std::hex << c.type;
    // For the ordered group the path is shared, shape, group, display, ordered. The leaf query
    // gives the last step, Q3Group_GetType the step below group, and Q3Shape_GetType the step
    // below shape.
    EXPECT_EQ(Q3Object_GetLeafType(ordered), kQ3DisplayGroupTypeOrdered);
    EXPECT_EQ(Q3Group_GetType(ordered), kQ3GroupTypeDisplay);
    EXPECT_EQ(Q3Shape_GetType(ordered), kQ3ShapeTypeGroup);
    EXPECT_EQ(Q3Shared_GetType(set), kQ3SharedTypeSet);
    EXPECT_EQ(Q3Object_GetType(set), kQ3ObjectTypeShared);
    EXPECT_EQ(Q3IlluminationShader_GetType(phong), kQ3IlluminationTypePhong);
    EXPECT_EQ(Q3Light_GetType(ambient), kQ3LightTypeAmbient);
    EXPECT_EQ(Q3Object_IsType(nullptr, kQ3ObjectTypeShared), kQ3False);
}

TEST_F(ObjectsTest, ShapesCarryAnOptionalElementSet) {
    Q3Hold group(Q3DisplayGroup_New());
    // Starts as an invalid non-null pointer, so the null found afterwards must have been written
    // by the call.
    TQ3SetObject got = reinterpret_cast<TQ3SetObject>(1);
    ASSERT_EQ(Q3Shape_GetSet(group, &got), kQ3Success);
    EXPECT_EQ(got, nullptr);
    Q3Hold set(Q3Set_New());
    ASSERT_EQ(Q3Shape_SetSet(group, set), kQ3Success);
    ASSERT_EQ(Q3Shape_GetSet(group, &got), kQ3Success);
    EXPECT_EQ(got, set.object);
    // GetSet hands out a new reference. Without this Dispose the count below would be 3 instead of
    // 2.
    Q3Object_Dispose(got);
    EXPECT_EQ(q3_ref_count(set), 2u) << "the shape holds one reference";
}

TEST_F(ObjectsTest, CStringsHandOutCopies) {
    Q3Hold text(Q3CString_New("handle 3"));
    char *copy = nullptr;
    ASSERT_EQ(Q3CString_GetString(text, &copy), kQ3Success);
    EXPECT_STREQ(copy, "handle 3");
    // Writes into the copy; the second GetString then proves that the object's text was untouched.
    copy[0] = 'X';
    // Takes the address of the pointer, because it frees the text and also sets the caller's
    // variable to null.
    EXPECT_EQ(Q3CString_EmptyData(&copy), kQ3Success);
    EXPECT_EQ(copy, nullptr);
    ASSERT_EQ(Q3CString_GetString(text, &copy), kQ3Success);
    EXPECT_STREQ(copy, "handle 3") << "the object kept its own text";
    Q3CString_EmptyData(&copy);
    Q3Hold dup(Q3Object_Duplicate(text));
    ASSERT_NE(dup.object, nullptr);
    EXPECT_NE(dup.object, text.object);
}

// A renderer-like class with private data and counted new/delete methods.
struct RecordingClass {
    // Static because the methods are plain functions with no object to keep counts in. Tests share
    // these values, so each one that checks the counts resets them first.
    static int news, deletes;
    static void *lastPrivate;
    // Stores the `parameters` pointer itself, not what it points to, so the private data must have
    // room for one pointer.
    static TQ3Status New(TQ3Object, void *privateData, const void *parameters) {
        ++news;
        lastPrivate = privateData;
        // Has to run before the store below, which overwrites the zeroed pointer being checked.
        EXPECT_EQ(*static_cast<void **>(privateData), nullptr) << "private data starts zeroed";
        *static_cast<const void **>(privateData) = parameters;
        return kQ3Success;
    }
    // The stored pointer belongs to whoever created the object, so there is nothing to free here.
    static void Delete(TQ3Object, void *) { ++deletes; }
    // Maps a method type to its function. Null for other types means that the class does not
    // supply that method.
    static TQ3XFunctionPointer MetaHandler(TQ3XMethodType type) {
        switch (type) {
        case kQ3XMethodTypeObjectNew: return reinterpret_cast<TQ3XFunctionPointer>(&New);
        case kQ3XMethodTypeObjectDelete: return reinterpret_cast<TQ3XFunctionPointer>(&Delete);
        // The version is a plain number carried in a function pointer; it may be compared but must
        // not be called.
        case kQ3XMethodTypeObjectClassVersion: return reinterpret_cast<TQ3XFunctionPointer>(uintptr_t(0x10030));
        default: return nullptr;
        }
    }
};
int RecordingClass::news = 0;
int RecordingClass::deletes = 0;
void *RecordingClass::lastPrivate = nullptr;

// Takes one custom class through its whole life: registration, lookup by name and by type, an
// instance, and removal.
TEST_F(ObjectsTest, RegisteredClassIsFoundEnumeratedAndInstantiated) {
    RecordingClass::news = RecordingClass::deletes = 0;
    const char *name = "Test:Renderer:Recording";
    TQ3ObjectType type = 0;
    // The call fills in `type`, which the lookups below are checked against. The last argument
    // reserves the one pointer of private data that `New` writes.
    TQ3XObjectClass cls = Q3XObjectHierarchy_RegisterClass(kQ3SharedTypeRenderer, &type, name, &RecordingClass::MetaHandler, nullptr, 0, sizeof(void *));
    ASSERT_NE(cls, nullptr);
    EXPECT_NE(type, 0);

    EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered(name), kQ3True);
    TQ3ObjectType found = 0;
    ASSERT_EQ(Q3ObjectHierarchy_GetTypeFromString(name, &found), kQ3Success);
    EXPECT_EQ(found, type);
    TQ3ObjectClassNameString className;
    ASSERT_EQ(Q3ObjectHierarchy_GetStringFromType(type, className), kQ3Success);
    EXPECT_STREQ(className, name);
    TQ3ObjectType classType = 0;
    ASSERT_EQ(Q3XObjectClass_GetType(cls, &classType), kQ3Success);
    EXPECT_EQ(classType, type);
    EXPECT_EQ(Q3XObjectClass_GetMethod(cls, kQ3XMethodTypeObjectClassVersion), reinterpret_cast<TQ3XFunctionPointer>(uintptr_t(0x10030)));

    // Lists the subclasses of the renderer class. The search below assumes nothing about their
    // order or number, since other renderers may be registered too.
    TQ3SubClassData sub{};
    ASSERT_EQ(Q3ObjectHierarchy_GetSubClassData(kQ3SharedTypeRenderer, &sub), kQ3Success);
    bool listed = false;
    for (TQ3Uns32 i = 0; i < sub.numClasses; ++i)
        listed = listed || sub.classTypes[i] == type;
    EXPECT_TRUE(listed);
    // Frees the array that the query allocated and nulls the pointer to it.
    EXPECT_EQ(Q3ObjectHierarchy_EmptySubClassData(&sub), kQ3Success);
    EXPECT_EQ(sub.classTypes, nullptr);

    // A second class of the same name is refused.
    TQ3ObjectType other = 0;
    EXPECT_EQ(Q3XObjectHierarchy_RegisterClass(kQ3SharedTypeRenderer, &other, name, nullptr, nullptr, 0, 0), nullptr);

    int parameters = 7;
    // Creation runs `New` once and hands it this address, which is later read back from the
    // private data.
    TQ3Object object = q3_object_new_of_class(q3_class_from_handle(cls), &parameters);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(RecordingClass::news, 1);
    // Must give the same address that `New` received, since both refer to the one private block in
    // this object.
    void *priv = Q3XObjectClass_GetPrivate(cls, object);
    EXPECT_EQ(priv, RecordingClass::lastPrivate);
    EXPECT_EQ(*static_cast<int **>(priv), &parameters);
    EXPECT_EQ(Q3Object_IsType(object, kQ3SharedTypeRenderer), kQ3True);
    EXPECT_EQ(Q3Object_GetLeafType(object), type);

    Q3Hold stranger(Q3AttributeSet_New());
    EXPECT_EQ(Q3XObjectClass_GetPrivate(cls, stranger), nullptr) << "not an instance of the class";

    // The order matters: removal is refused while an instance exists and succeeds once it has been
    // disposed of. Afterwards neither the name nor its type can be found.
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(cls), kQ3Failure) << "an instance is alive";
    Q3Object_Dispose(object);
    EXPECT_EQ(RecordingClass::deletes, 1);
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(cls), kQ3Success);
    EXPECT_EQ(Q3ObjectHierarchy_IsNameRegistered(name), kQ3False);
    EXPECT_EQ(Q3ObjectHierarchy_GetTypeFromString(name, &found), kQ3Failure);
    Q3Error_Get(nullptr);
}

TEST_F(ObjectsTest, PrivateDataOfThe32BitPointerSizeStillHoldsAPointer) {
    TQ3ObjectType type = 0;
    // Asks for 4 bytes, the size of a pointer in 32-bit code. On a 64-bit build the copy below
    // writes 8, so the block has to be larger than requested.
    TQ3XObjectClass cls = Q3XObjectHierarchy_RegisterClass(kQ3SharedTypeRenderer, &type, "Test:Renderer:Small", nullptr, nullptr, 0, 4);
    ASSERT_NE(cls, nullptr);
    TQ3Object object = q3_object_new_of_class(q3_class_from_handle(cls), nullptr);
    ASSERT_NE(object, nullptr);
    void *priv = Q3XObjectClass_GetPrivate(cls, object);
    ASSERT_NE(priv, nullptr);
    void *record = &type;
    std::memcpy(priv, &record, sizeof record); // the sanitizer build catches an overrun
    void *back = nullptr;
    std::memcpy(&back, priv, sizeof back);
    EXPECT_EQ(back, record);
    Q3Object_Dispose(object);
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(cls), kQ3Success);
}

// Uses the same recording methods on a built-in class, which runs them like a registered one but
// cannot be removed.
TEST_F(ObjectsTest, LayersAddBuiltInClassesWhoseMethodsRunButWhichStay) {
    static const TQ3ObjectType kType = Q3_FOUR_CHAR('t', 's', 't', 'b');
    RecordingClass::news = RecordingClass::deletes = 0;
    // The class outlives the test, so a repeated run in one process finds it here. Adding it again
    // would give null, because its type would be taken.
    Q3Class *cls = q3_class_find(kType);
    if (!cls)
        cls = q3_class_add_builtin(kType, "Test:BuiltInRenderer", kQ3SharedTypeRenderer, &RecordingClass::MetaHandler, sizeof(void *), nullptr);
    ASSERT_NE(cls, nullptr);
    // The name differs from the first, which leaves the type code as the only clash.
    EXPECT_EQ(q3_class_add_builtin(kType, "Test:Other", kQ3SharedTypeRenderer, nullptr, 0, nullptr), nullptr) << "type taken";
    TQ3Object object = q3_object_new_of_class(cls, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(RecordingClass::news, 1);
    Q3Object_Dispose(object);
    EXPECT_EQ(RecordingClass::deletes, 1);
    // No instance is alive any more, so the refusal is due to the class being built in.
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(reinterpret_cast<TQ3XObjectClass>(cls)), kQ3Failure);
    Q3Error_Get(nullptr);
}

TEST_F(ObjectsTest, BuiltInClassesCannotBeUnregisteredAndUnknownParentsAreRefused) {
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(Q3XObjectHierarchy_FindClassByType(kQ3SharedTypeRenderer)), kQ3Failure);
    TQ3ObjectType type = 0;
    // No class has this type code, so there is no parent to derive from.
    EXPECT_EQ(Q3XObjectHierarchy_RegisterClass(Q3_FOUR_CHAR('n', 'o', 'n', 'e'), &type, "Test:Orphan", nullptr, nullptr, 0, 0), nullptr);
    // The refused removal above also left an error, but the return value is the latest one, from
    // the registration.
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorClassNotFound);
}

// A plain TEST without the Q3Test fixture, because the library must not be running here. The first
// assertion stops the test if it is.
TEST(ObjectsLifecycleTest, NothingIsMadeBeforeInitialize) {
    ASSERT_EQ(Q3IsInitialized(), kQ3False);
    EXPECT_EQ(Q3AttributeSet_New(), nullptr);
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNotInitialized);
    EXPECT_EQ(Q3Exit(), kQ3Failure) << "not started";
    Q3Error_Get(nullptr);
}

} // namespace
