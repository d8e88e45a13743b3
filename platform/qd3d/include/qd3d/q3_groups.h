/* 3D platform stand-in: groups and group positions.
 *
 * A group holds references to its members in order; a position is a handle
 * on one member slot, valid until that slot is removed or the group
 * emptied. Display groups accept drawable objects (geometry, groups,
 * transforms, styles, shaders, attribute sets); light groups accept lights
 * only; plain groups accept any object.
 *
 * Within a display group, as views traverse it: an attribute set applies to
 * every later member and to nested groups; a transform acts on the members
 * after it, and transforms compose so that the last one submitted acts on
 * points first (after T1, T2, ..., Tn a point p is drawn at
 * p x Tn x ... x T2 x T1); everything a group submits is scoped by it.
 * A display group whose state lacks kQ3DisplayGroupStateMaskIsDrawn is
 * skipped by every pass of a view (drawn, picked and bounded alike).
 */
#ifndef QD3D_Q3_GROUPS_H
#define QD3D_Q3_GROUPS_H

#include "q3_types.h"

enum {
    kQ3GroupTypeDisplay = Q3_FOUR_CHAR('d', 's', 'p', 'g'),
    kQ3DisplayGroupTypeOrdered = Q3_FOUR_CHAR('o', 'r', 'd', 'g'),
    kQ3GroupTypeLight = Q3_FOUR_CHAR('l', 'g', 'h', 'g')
};

/* Display group state bits; a new display group is drawn and not inline. */
enum {
    kQ3DisplayGroupStateNone = 0,
    kQ3DisplayGroupStateMaskIsDrawn = 1 << 0,
    /* members are submitted without the group's own push and pop */
    kQ3DisplayGroupStateMaskIsInline = 1 << 1
};
typedef TQ3Uns32 TQ3DisplayGroupState;

typedef struct OpaqueTQ3GroupPosition *TQ3GroupPosition;

Q3_EXTERN_C_BEGIN

TQ3GroupObject Q3Group_New(void);
TQ3GroupObject Q3LightGroup_New(void);
TQ3GroupObject Q3DisplayGroup_New(void);
TQ3GroupObject Q3OrderedDisplayGroup_New(void);
TQ3ObjectType Q3Group_GetType(TQ3GroupObject group);

/* Appends (or inserts) a new reference of object; answers its position, or
   null when the object does not belong in this kind of group. A null
   position for Before/After means the end of the group. */
TQ3GroupPosition Q3Group_AddObject(TQ3GroupObject group, TQ3Object object);
TQ3GroupPosition Q3Group_AddObjectBefore(TQ3GroupObject group, TQ3GroupPosition position, TQ3Object object);
TQ3GroupPosition Q3Group_AddObjectAfter(TQ3GroupObject group, TQ3GroupPosition position, TQ3Object object);

/* Position walks answer success with a null position past either end. */
TQ3Status Q3Group_GetFirstPosition(TQ3GroupObject group, TQ3GroupPosition *position);
TQ3Status Q3Group_GetLastPosition(TQ3GroupObject group, TQ3GroupPosition *position);
TQ3Status Q3Group_GetNextPosition(TQ3GroupObject group, TQ3GroupPosition *position);
TQ3Status Q3Group_GetPreviousPosition(TQ3GroupObject group, TQ3GroupPosition *position);
/* Members of the type or any of its subtypes. */
TQ3Status Q3Group_GetFirstPositionOfType(TQ3GroupObject group, TQ3ObjectType isType, TQ3GroupPosition *position);
TQ3Status Q3Group_GetNextPositionOfType(TQ3GroupObject group, TQ3ObjectType isType, TQ3GroupPosition *position);
/* The first position holding exactly this object (null when absent). */
TQ3Status Q3Group_GetFirstObjectPosition(TQ3GroupObject group, TQ3Object object, TQ3GroupPosition *position);

/* A new reference of the member. */
TQ3Status Q3Group_GetPositionObject(TQ3GroupObject group, TQ3GroupPosition position, TQ3Object *object);
TQ3Status Q3Group_SetPositionObject(TQ3GroupObject group, TQ3GroupPosition position, TQ3Object object);
/* Removes the slot; answers the member (the group's reference, now the
   caller's to dispose) or null. */
TQ3Object Q3Group_RemovePosition(TQ3GroupObject group, TQ3GroupPosition position);

TQ3Status Q3Group_CountObjects(TQ3GroupObject group, TQ3Uns32 *nObjects);
TQ3Status Q3Group_CountObjectsOfType(TQ3GroupObject group, TQ3ObjectType isType, TQ3Uns32 *nObjects);
TQ3Status Q3Group_EmptyObjects(TQ3GroupObject group);
TQ3Status Q3Group_EmptyObjectsOfType(TQ3GroupObject group, TQ3ObjectType isType);

TQ3Status Q3DisplayGroup_GetState(TQ3GroupObject group, TQ3DisplayGroupState *state);
TQ3Status Q3DisplayGroup_SetState(TQ3GroupObject group, TQ3DisplayGroupState state);

Q3_EXTERN_C_END

#endif
