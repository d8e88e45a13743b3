// The name and tag element classes: registration, copies and replacements
// through sets, reading back from a file, and the references they hold.
#include <cstring>
#include <string>
#include <vector>

#include "Q3FrameworkTest.h"
#include "framework/DScopedReference.h"
#include "framework/NameTagAttributes.h"

namespace {

// Shared base for the tests of the two element classes. A body uses name_attribute_type and
// tag_attribute_type at once, so both classes must already be registered when it starts. The tests
// mostly follow one path: an element goes into a set, the string it was built from is let go or
// counted, and the element is read back to see which references remain.
class NameTagAttributes : public Q3ElementsTest {
protected:
    // Copies the characters out so the library's buffer can be freed before returning. A string
    // that can't be read gives a marker text, so the comparison fails with a message instead of
    // using a null pointer.
    static std::string Text(TQ3StringObject string) {
        char* text = nullptr;
        if (Q3CString_GetString(string, &text) != kQ3Success) return "<unreadable>";
        std::string out(text);
        Q3CString_EmptyData(&text);
        return out;
    }
};

TEST_F(NameTagAttributes, RegistrationAssignsTheRequestedTypes) {
    EXPECT_EQ(name_attribute_type, Q3_FOUR_CHAR('n', 'a', 'm', 'e'));
    EXPECT_EQ(tag_attribute_type, Q3_FOUR_CHAR('n', 't', 'a', 'g'));
    TQ3ObjectType byName = 0;
    ASSERT_EQ(Q3ObjectHierarchy_GetTypeFromString("TagAttribute", &byName), kQ3Success);
    EXPECT_EQ(byName, tag_attribute_type);
    // The fixture has already registered the name class, so this attempt must be refused.
    EXPECT_FALSE(RegisterNameAttribute()) << "a second class of the same name";
}

TEST_F(NameTagAttributes, ANameTravelsThroughASetWithItsOwnReferences) {
    DScopedReference set(Q3AttributeSet_New());
    {
        // This wrapper ends with the block, so from there on the string lives only through the
        // reference the set took.
        DScopedReference string(Q3CString_New("Handle 3"));
        NameAttributeElement element{string.Get()};
        ASSERT_EQ(Q3AttributeSet_Add(set.Get(), name_attribute_type, &element), kQ3Success);
    }
    DScopedReference copy(Q3Object_Duplicate(set.Get()));
    // Dropping the original before reading proves that the copy has a reference of its own; a bare
    // copied pointer would now be dangling.
    set.Reset();
    NameAttributeElement read{nullptr};
    ASSERT_EQ(Q3AttributeSet_Get(copy.Get(), name_attribute_type, &read), kQ3Success);
    // Get hands out a new reference, which the wrapper takes over and releases at the end of the
    // test.
    DScopedReference held(read.string);
    EXPECT_EQ(Text(read.string), "Handle 3");

    // A name without a string is refused, unlike a tag, and the refusal must leave the earlier
    // value in place.
    NameAttributeElement none{nullptr};
    EXPECT_EQ(Q3AttributeSet_Add(copy.Get(), name_attribute_type, &none), kQ3Failure)
        << "replacing a name with no string";
    NameAttributeElement still{nullptr};
    ASSERT_EQ(Q3AttributeSet_Get(copy.Get(), name_attribute_type, &still), kQ3Success);
    DScopedReference heldAgain(still.string);
    EXPECT_EQ(Text(still.string), "Handle 3");
}

TEST_F(NameTagAttributes, TagCopiesAndReplacementsKeepTheTagAndANullString) {
    DScopedReference set(Q3AttributeSet_New());
    TagAttributeElement nullTag{nullptr, 7};
    ASSERT_EQ(Q3AttributeSet_Add(set.Get(), tag_attribute_type, &nullTag), kQ3Success);
    // The string starts as a non-null junk address, so finding null afterwards proves that Get
    // wrote the field rather than skipping it.
    TagAttributeElement read{reinterpret_cast<TQ3StringObject>(&read), 0};
    ASSERT_EQ(Q3AttributeSet_Get(set.Get(), tag_attribute_type, &read), kQ3Success);
    EXPECT_EQ(read.string, nullptr);
    EXPECT_EQ(read.tag, 7);

    // Replacing releases the string held before and keeps the source's.
    DScopedReference first(Q3CString_New("first"));
    DScopedReference second(Q3CString_New("second"));
    // The elements only borrow these pointers. Adding a takes the count of first from 1 to 2, and
    // adding b brings it back to 1 while second goes from 1 to 2.
    TagAttributeElement a{first.Get(), 1};
    TagAttributeElement b{second.Get(), 2};
    ASSERT_EQ(Q3AttributeSet_Add(set.Get(), tag_attribute_type, &a), kQ3Success);
    ASSERT_EQ(Q3AttributeSet_Add(set.Get(), tag_attribute_type, &b), kQ3Success);
    EXPECT_EQ(q3_ref_count(first.Get()), 1u) << "the replaced string was not released";
    EXPECT_EQ(q3_ref_count(second.Get()), 2u);
    ASSERT_EQ(Q3AttributeSet_Get(set.Get(), tag_attribute_type, &read), kQ3Success);
    // This takes over the reference from Get, so second now counts three: its own wrapper, the set
    // and held.
    DScopedReference held(read.string);
    EXPECT_EQ(Text(read.string), "second");
    EXPECT_EQ(read.tag, 2);

    // Replacing with a null string must still release the old one, taking second from 3 to 2.
    ASSERT_EQ(Q3AttributeSet_Add(set.Get(), tag_attribute_type, &nullTag), kQ3Success);
    EXPECT_EQ(q3_ref_count(second.Get()), 2u)
        << "only the set's reference went; the test holds two";
    ASSERT_EQ(Q3AttributeSet_Get(set.Get(), tag_attribute_type, &read), kQ3Success);
    EXPECT_EQ(read.string, nullptr);
    EXPECT_EQ(read.tag, 7);
}

// A file holding one C string object, as the 3D system writes it: the type
// code, then the text padded to whole 32-bit words, little-endian.
DScopedReference FileWithString(const std::string& text) {
    std::vector<unsigned char> bytes;
    const std::uint32_t type = kQ3StringTypeCString;
    // Shifting takes the low byte first, so the layout does not depend on the byte order of the
    // host.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(type >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // At least one zero is written even when the length is already a multiple of four, so the text
    // always has a terminator. "tagged" gives 4 + 6 = 10 bytes and is padded to 12; a four-letter
    // text gives 8 and also grows to 12.
    do bytes.push_back(0);
    while (bytes.size() % 4 != 0);
    DScopedReference storage(
        Q3MemoryStorage_New(bytes.data(), static_cast<TQ3Uns32>(bytes.size())));
    DScopedReference file(Q3File_New());
    Q3File_SetStorage(file.Get(), storage.Get());
    TQ3FileMode mode = kQ3FileModeNormal;
    Q3File_OpenRead(file.Get(), &mode);
    // Release gives up the reference without dropping it, so the returned wrapper is the one owner
    // of the open file.
    return DScopedReference(file.Release());
}

TEST_F(NameTagAttributes, ReadingBackFromAFileGivesTheStringAndTagZero) {
    using ReadData = TQ3XObjectReadDataMethod;
    // The handlers are fetched from the metahandlers and called directly, which tests them without
    // the object reader of the 3D system. The cast restores the signature the generic pointer has
    // lost.
    auto readTag =
        reinterpret_cast<ReadData>(TagAttributeMetaHandler(kQ3XMethodTypeObjectReadData));
    auto readName =
        reinterpret_cast<ReadData>(NameAttributeMetaHandler(kQ3XMethodTypeObjectReadData));
    ASSERT_NE(readTag, nullptr);
    ASSERT_NE(readName, nullptr);

    DScopedReference set(Q3AttributeSet_New());
    {
        // Both files are closed and released before the set is examined, so the strings must stand
        // without them.
        DScopedReference file = FileWithString("tagged");
        ASSERT_EQ(readTag(set.Get(), file.Get()), kQ3Success);
        Q3File_Close(file.Get());
        DScopedReference other = FileWithString("named");
        ASSERT_EQ(readName(set.Get(), other.Get()), kQ3Success);
        Q3File_Close(other.Get());
    }
    // The 99 shows that the zero found below comes from the stored element and is not a leftover.
    TagAttributeElement tag{nullptr, 99};
    ASSERT_EQ(Q3AttributeSet_Get(set.Get(), tag_attribute_type, &tag), kQ3Success);
    DScopedReference tagString(tag.string);
    EXPECT_EQ(Text(tag.string), "tagged");
    EXPECT_EQ(tag.tag, 0);
    EXPECT_EQ(q3_ref_count(tag.string), 2u)
        << "the set's and ours: the read left a reference behind";
    NameAttributeElement name{nullptr};
    ASSERT_EQ(Q3AttributeSet_Get(set.Get(), name_attribute_type, &name), kQ3Success);
    DScopedReference nameString(name.string);
    EXPECT_EQ(Text(name.string), "named");

    // An empty file holds no string: nothing is added.
    DScopedReference empty(Q3AttributeSet_New());
    DScopedReference storage(Q3MemoryStorage_New(nullptr, 0));
    DScopedReference file(Q3File_New());
    Q3File_SetStorage(file.Get(), storage.Get());
    TQ3FileMode mode = kQ3FileModeNormal;
    Q3File_OpenRead(file.Get(), &mode);
    // With no string to read, the handler must fail and leave the set without even an empty tag.
    EXPECT_EQ(readTag(empty.Get(), file.Get()), kQ3Failure);
    EXPECT_EQ(Q3AttributeSet_Contains(empty.Get(), tag_attribute_type), kQ3False);
    Q3File_Close(file.Get());
    Q3Error_Get(nullptr);
}

TEST_F(NameTagAttributes, TraversingANullStringWritesNothingAndSucceeds) {
    auto traverse = reinterpret_cast<TQ3XObjectTraverseMethod>(
        NameAttributeMetaHandler(kQ3XMethodTypeObjectTraverse));
    ASSERT_NE(traverse, nullptr);
    NameAttributeElement none{nullptr};
    // The object and the view are null too, so these calls succeed only if the handler returns
    // before it uses either one.
    EXPECT_EQ(traverse(nullptr, &none, nullptr), kQ3Success);
    EXPECT_EQ(traverse(nullptr, nullptr, nullptr), kQ3Success);
    // A method the class does not supply is answered with null.
    EXPECT_EQ(NameAttributeMetaHandler(kQ3XMethodTypeObjectNew), nullptr);
}

// Uses no fixture, because the first unregistering must run before anything is registered. The
// test therefore starts and ends the library itself.
TEST(NameTagAttributeClasses, UnregisteringWhatIsNotRegisteredFails) {
    ASSERT_EQ(Q3Initialize(), kQ3Success);
    EXPECT_EQ(UnregisterNameAttribute(), kQ3Failure);
    ASSERT_TRUE(RegisterNameAttribute());
    const TQ3ElementType type = name_attribute_type;
    EXPECT_EQ(UnregisterNameAttribute(), kQ3Success);
    EXPECT_EQ(UnregisterNameAttribute(), kQ3Failure) << "a second unregistering";
    EXPECT_EQ(name_attribute_type, type) << "the type stays as it was";
    EXPECT_EQ(Q3Exit(), kQ3Success);
}

} // namespace
