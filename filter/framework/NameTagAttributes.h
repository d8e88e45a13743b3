// The two element classes with which the filter marks pieces of its scene:
// "NameAttribute" carries a string object (the handles of widgets are named so
// that a pick can tell them apart; a view can carry a default name) and
// "TagAttribute" a string object and a 32-bit tag.
//
// An element owns one reference of its string object (null allowed). Copies
// take a reference of their own; replacing releases the string held before.
// Elements travel through files as their string object alone, so a tag read
// back from a file is 0. The 3D system assigns each class its element type at
// registration; users of the elements add and read them under
// name_attribute_type and tag_attribute_type, which stay 0 until then.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qd3d.h"

struct NameAttributeElement {
    TQ3StringObject string;
};

struct TagAttributeElement {
    TQ3StringObject string;
    std::int32_t tag;
};

static_assert(offsetof(TagAttributeElement, string) == 0);

inline constexpr char kNameAttributeClassName[] = "NameAttribute";
inline constexpr char kTagAttributeClassName[] = "TagAttribute";
// The types asked for at registration; the 3D system may assign others.
inline constexpr TQ3ElementType kNameAttributeRequestedType = Q3_FOUR_CHAR('n', 'a', 'm', 'e');
inline constexpr TQ3ElementType kTagAttributeRequestedType = Q3_FOUR_CHAR('n', 't', 'a', 'g');

// The element types assigned at registration (0 before it; registering again
// after the 3D system was closed and opened assigns them anew).
extern TQ3ElementType name_attribute_type;
extern TQ3ElementType tag_attribute_type;

// Register the class; false when the 3D system made no class.
bool RegisterNameAttribute();
bool RegisterTagAttribute();
// Unregister the class; failure when it is not registered or still in use.
TQ3Status UnregisterNameAttribute();
TQ3Status UnregisterTagAttribute();

// The methods the 3D system calls on the elements, by method type.
TQ3XFunctionPointer NameAttributeMetaHandler(TQ3XMethodType methodType);
TQ3XFunctionPointer TagAttributeMetaHandler(TQ3XMethodType methodType);
