/* ss_handle.h - the one record of every object a handle names: its kind,
 * and whether it lives.
 *
 * The record is kept beside the objects, in a table keyed by address, so
 * that asking about a destroyed object never reads its memory. An object
 * is born when its maker hands it out and dies when it is destroyed; a
 * dead address stays known as dead until a new object of any kind is born
 * there (the free lists hand a destroyed record's memory to the next
 * create). Every API entry that takes a handle asks ss_handle_check (or
 * ss_handle_check_foreign for a handle the caller may have made itself,
 * such as a FILE from fopen) and answers its status.
 *
 * Holding: a reference ring node holds its item, a material its shaders,
 * a primitive its material and texture space, and a module's places
 * (ss_handle_place) what they name. An object still held
 * when it dies is taken out of every holder first (the nodes naming it
 * name nothing from then on, and a root such as the active scene list that
 * names a dead node is cleared), so that no holder ever names a dead
 * object that a later create may bring back as another. While a frame is
 * being drawn, destroying a held object is refused instead. Every field of
 * the kernel that keeps a handle, and the rule that covers it, is listed
 * in docs/kernel-api.md ("Holders"). */
#ifndef SS_HANDLE_H
#define SS_HANDLE_H

#include "cv.h"

typedef enum SsKind {
  SS_KIND_NONE = 0,
  SS_KIND_PRIM,
  SS_KIND_REF, /* a reference ring node (primitive, vertex, shader rings) */
  SS_KIND_DATA,
  SS_KIND_SHADER,
  SS_KIND_MATERIAL,
  SS_KIND_TEXTURE,
  SS_KIND_TRANSFORM,
  SS_KIND_VIEW,
  SS_KIND_FREE_LIST,
  SS_KIND_IMAGE,
  SS_KIND_MEMORY, /* a block of the interpreter's CvAllocate */
  SS_KIND_FILE,
  SS_KIND_REFINEMENT,
  SS_KIND_CALLBACK, /* a function of one callback slot's signature (ss_cback.cpp) */
  SS_KIND_DRIVER,   /* a registered driver */
  SS_KIND_COUNT
} SsKind;

/* The kind of the elements of a free list with this pool id: a kind only
 * for the first live list of the kernel's own pool of that kind (a caller
 * making a list with the same id gets plain elements), else none. */
SsKind ss_handle_pool_claim(CtNat32 pool_id);
void ss_handle_pool_unclaim(SsKind kind);

/* A kind's name as diagnostics print it ("primitive"). */
CtString ss_handle_kind_name(SsKind kind);

/* An object of the kind is handed out at p; answers p. */
CtPointer ss_handle_born(CtPointer p, SsKind kind);
/* ss_handle_born for an element a pool of the kernel's own has just taken
 * from its chain, which lies at an element's place in its block. */
CtPointer ss_handle_element_born(CtPointer p, SsKind kind);
/* Tells watch of every object born from now on (null: no one), so that a
 * caller that runs scripts one after another in one process can destroy
 * what a script made and left behind. */
typedef void (*SsBirthWatch)(const void *p, SsKind kind);
void ss_handle_watch_births(SsBirthWatch watch);
/* The object at p is destroyed: taken out of every holder, then dead. */
void ss_handle_died(const void *p);
/* ss_handle_check, then ss_handle_died, with one look at the record (a
 * free list's element going back). */
CtStatus ss_handle_retire(const void *p, SsKind kind, CtString who);

/* The memory of the object at p left its list (the list gave its block
 * back, or went as a whole at its module's stop, holders and all): p
 * answers as never known from now on, and no holder is searched. */
void ss_handle_forget(const void *p);

/* The blocks of the kernel's own pools keep their elements' records
 * themselves, apart from the table: a block is SS_HANDLE_BLOCK_BYTES long,
 * overlaps no other, and holds `count` elements `stride` bytes apart from
 * its base. A pointer inside a known block that is no element there is
 * looked up in the table like any other. ss_handle_block_add answers false
 * when it has no room, and the block's elements are then kept in the
 * table. ss_handle_block_forget is ss_handle_forget of every element (the
 * block left its list). */
#define SS_HANDLE_BLOCK_BYTES 1024u
bool ss_handle_block_add(const void *base, CtNat32 stride, CtNat32 count);
void ss_handle_block_forget(const void *base, CtNat32 stride, CtNat32 count);

/* The kind of the live object at p, or SS_KIND_NONE (null, dead, never
 * known). */
SsKind ss_handle_kind(const void *p);
/* True when p was an object that has been destroyed. */
bool ss_handle_dead(const void *p);

/* CV_STATUS_OK for null and for a live object of the kind; otherwise
 * posts 484 (who, the handle, the kind wanted) and answers
 * CV_STATUS_WARNING_ARGUMENT. */
CtStatus ss_handle_check(const void *p, SsKind kind, CtString who);
/* The same, but a pointer the kernel never knew passes (a FILE the caller
 * opened itself); a dead one or one of another kind is refused. */
CtStatus ss_handle_check_foreign(const void *p, SsKind kind, CtString who);
/* ss_handle_check_foreign for the kinds a caller may make records of
 * itself (a file, an image record over its own pixels, a data record),
 * ss_handle_check for the others. */
CtStatus ss_handle_check_value(const void *p, SsKind kind, CtString who);

/* What every destroy asks first: the object at p is a live one of the
 * kind (ss_handle_check), not the kernel's own (480), and no frame is
 * reading it (a held object while a frame is drawn is refused with 485).
 * Null passes. */
CtStatus ss_handle_may_destroy(const void *p, SsKind kind, CtString who);

/* The kernel's own objects that a program may be handed but never
 * destroys (the eye light and its list): every destroy, the destroy of a
 * ring holding such a node among them, refuses them with 480 and
 * CV_STATUS_WARNING_ARGUMENT (ss_handle_may_destroy, ss_ring_retire,
 * ss_handle_check_own). The kernel disowns one before destroying it. A
 * new object born at the address is no longer the kernel's own. */
void ss_handle_own(const void *p);
void ss_handle_disown(const void *p);
bool ss_handle_owned(const void *p);
/* CV_STATUS_OK when no node of the ring from list is the kernel's own;
 * otherwise posts 480 and answers CV_STATUS_WARNING_ARGUMENT. The ring
 * must have passed ss_ring_check. */
CtStatus ss_ring_check_own(CtGref list, CtString who);
/* Posts 480 (who, p) and answers CV_STATUS_WARNING_ARGUMENT. */
CtStatus ss_handle_refuse_owned(const void *p, CtString who);

/* A holder (a ring node, a material's shader slots, a primitive's links)
 * starts or stops naming item; each name counts once. The hold is kept
 * with the holder named, so that item's death asks only its holders. */
void ss_handle_hold_by(const void *holder, const void *item);
void ss_handle_release_by(const void *holder, const void *item);
/* The same for a holder that is not named: item's death then searches
 * every record for its holders (a place uses ss_handle_place_set). */
void ss_handle_hold(const void *item);
void ss_handle_release(const void *item);
/* True when a holder the kernel counted names the object. */
bool ss_handle_held(const void *p);
/* The kinds of object that hold others besides ring nodes: drop clears
 * every name of `dying` in `holder` and answers how many it cleared. A
 * dying object that is still held is cleared from every live holder. */
typedef CtNat32 (*SsDropFunc)(void *holder, const void *dying);
void ss_handle_holder(SsKind kind, SsDropFunc drop);

/* A place: a field of a module's state (not of an object) that names one
 * object of a kind, such as the scene's background shader or the FILE a
 * control writes to. It holds what it names, and when that dies the place
 * is emptied (then `emptied`, if any, is told), so that a new object at
 * the same address is never taken for the old one. A module registers its
 * places while its state lives (ss_handle_place at its start,
 * ss_handle_unplace before the state goes) and sets them only through
 * ss_handle_place_set. */
typedef void (*SsEmptied)(void);
void ss_handle_place(void **place, SsKind kind, SsEmptied emptied);
void ss_handle_unplace(void **place);
/* Names p in the place (null: nothing), holding p and letting go of what
 * it named. */
void ss_handle_place_set(void **place, const void *p);

/* A vertex ring's nodes: a vertex is no object the records know, so its
 * nodes hold nothing and cost no look at the records for their items
 * (ss_gref.cpp); otherwise CvGenericReferenceCreate and ...Destroy. */
CtGref ss_vertex_ref_create(void *vertex);
/* CvGenericReferenceAppend for the kernel's own rings of one call (an
 * expansion's, a cut's), unchecked. */
CtGref ss_gref_splice(CtGref a, CtGref b);
CtStatus ss_vertex_ref_destroy(CtGref list, CtGrefItemFunc fn);

/* A root: a place outside any object that names a reference ring (the
 * active scene list, the active light list). It is cleared when the node
 * it names dies. */
void ss_handle_root(CtGref *root);
void ss_handle_unroot(CtGref *root);
/* True when a root names node. */
bool ss_handle_is_root(CtGref node);

/* A reference ring that can be walked: every node a live ring node, and
 * the walk from list comes back to list within the number of live nodes.
 * Null passes. Posts 484 or 486 and answers CV_STATUS_WARNING_ARGUMENT
 * otherwise. With items_kind, every non-null item must be a live object
 * of that kind too. */
CtStatus ss_ring_check(CtGref list, SsKind items_kind, CtString who);

/* What a ring's destroy asks first, in one walk: the ring passes
 * ss_ring_check (any items), then ss_ring_check_own, and while a frame is
 * drawn no node may be one a root names (485). */
CtStatus ss_ring_may_destroy(CtGref list, CtString who);

/* ss_ring_check, and while a frame is drawn no node may be one a root
 * names (485); then every node of the ring dies, its record looked at once
 * (the nodes of a vertex ring, whose memory then goes back with
 * ss_flist_give_back). Nothing dies when the ring is refused. With count,
 * the number of nodes that died is told there (0 when refused). */
CtStatus ss_ring_retire(CtGref list, CtString who, CtNat32 *count);

/* The walk from `from` along live nodes: 1 when it meets target, 0 when
 * it comes back to from without, -1 when it does neither within the
 * number of live nodes (or meets what is no live node). */
int ss_ring_reaches(CtGref from, CtGref target);

/* Frames: a renderer's execute (or the geometry output's) is under way.
 * While one is, another execute, the kernel's stop, setting the scene or
 * light list, and destroying what the frame reads (an object a holder
 * names, those lists, the current view) are refused (485). */
bool ss_frame_running(void);
void ss_frame_enter(void);
void ss_frame_leave(void);
/* The number of the frame entered last (each ss_frame_enter counts one,
 * from the library's load). */
CtNat32 ss_frame_number(void);
/* A frame whose execute answered a failure (or an interrupt) must leave
 * no picture that looks whole: the execute tells the hook (the file
 * drivers', which cut what those frames wrote off their files) the first
 * frame number of its own, so that what frames numbered from it on left
 * behind is discarded. */
typedef void (*SsFrameFailed)(CtNat32 first);
void ss_frame_failed_set(SsFrameFailed hook);
void ss_frame_failed(CtNat32 first);
/* True for the executes that draw a frame (the renderers' and the
 * geometry output's). */
bool ss_execute_draws(CtExecute id);
/* A primitive an execute asked to expand could not be (its faceting over
 * the budget, 610 posted; out of memory): the first such status of the
 * execute running is kept, and the execute answers it, whatever its own
 * (unless that is a failure or an interrupt already). Outside an execute
 * it is dropped at the next one's start. */
void ss_execute_note_left_out(CtStatus status);
/* The check an execute makes before its frame starts (the geometry
 * module's: the active scene list is a closed ring of live primitives);
 * null for none. */
typedef CtStatus (*SsFrameCheck)(void);
void ss_frame_check_set(SsFrameCheck check);
CtStatus ss_frame_check(void);
/* The kernel's own work inside a frame that sets the lists aside and puts
 * them back (the shadow maps a light renders): no frame is counted until
 * ss_frame_resume gives back what ss_frame_suspend answered. */
int ss_frame_suspend(void);
void ss_frame_resume(int depth);
/* Posts 485 for who and answers CV_STATUS_WARNING_ARGUMENT. */
CtStatus ss_frame_refuse(CtString who);
/* True while a frame is drawn when node is in a ring a root names (the
 * scene or light list it reads): such a ring is not relinked or refilled
 * then. One look at node's record: the nodes of those rings are marked
 * when the frame begins (ss_ring_frame_mark, from ss_frame_enter and
 * ss_frame_resume) and unmarked when it ends or steps aside. */
bool ss_ring_in_frame(CtGref node);
void ss_ring_frame_mark(void);
void ss_ring_frame_unmark(void);
/* A node a caller may relink or refill: null, or a live ring node, not
 * the kernel's own (480) and not in a ring a frame reads (485); otherwise
 * posts and answers CV_STATUS_WARNING_ARGUMENT. One look at its record. */
CtStatus ss_ring_may_change(CtGref node, CtString who);
/* What appending ring b to ring a asks, with one look at each record:
 * with checked_by, a and b are first ss_handle_check'ed as reference
 * nodes (posting for checked_by); then ss_ring_may_change of a and of b
 * (posting for changed_by). */
CtStatus ss_ring_may_append(CtGref a, CtGref b, CtString checked_by, CtString changed_by);
/* What taking a ring's first node off asks, with one look at the tail's
 * record: a live ring node (484), and while a frame is drawn not a node of
 * a ring the frame reads (485); otherwise posts for who and answers
 * CV_STATUS_WARNING_ARGUMENT. Null passes. */
CtStatus ss_ring_may_take(CtGref list, CtString who);
/* CvGenericReferenceRemove of a list that passed ss_handle_check (or
 * ss_ring_may_take), unchecked. */
CtGref ss_gref_take(CtGref list, CtGref *node);
/* No frame is being drawn (the kernel's close). */
void ss_frame_reset(void);

/* While a caller that cannot make images or files of its own is calling
 * (the command interpreter's calls), ss_handle_check_foreign refuses an
 * image or file the kernel does not know live: a pointer it never knew or
 * one whose memory went back to the heap. Answers the previous setting. */
bool ss_handle_set_strict(bool strict);
/* True while such a caller is calling. */
bool ss_handle_strict(void);
/* For such a caller's CvCallBackSet: a function it may set in slot id
 * (null, or one CvCallBackGet handed out from that slot); otherwise posts
 * 484 and answers CV_STATUS_WARNING_ARGUMENT. The kernel's own sets, made
 * inside such a call, are not asked. */
CtStatus ss_callback_check(CtCallBack id, CtFunction fn);
/* Posts 484 (who, p, the kind wanted) and answers
 * CV_STATUS_WARNING_ARGUMENT. */
CtStatus ss_handle_refuse(const void *p, SsKind kind, CtString who);
/* What ss_handle_check_foreign lets through, asked without a diagnostic
 * (for a use repeated at every sample); null is not usable. */
bool ss_handle_usable(const void *p, SsKind kind);

/* Calls visit for every live object of a kind kept on the heap rather
 * than in a pool of the kernel's (SS_KIND_MEMORY, SS_KIND_VIEW, ...); visit
 * may let the object die. */
void ss_handle_each_heap(SsKind kind, void (*visit)(void *p));

/* Forgets every record (the kernel's close). */
void ss_handle_reset(void);

#endif
