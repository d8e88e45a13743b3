/* ss_handle.cpp - the record of every object a handle names (ss_handle.h).
 *
 * The elements of the kernel's own pools, by far the most records, are
 * kept per block: an element's block is found from its address through
 * a small table of regions and a leaf per region naming the block that
 * starts in each page of SS_HANDLE_BLOCK_BYTES, and the block's array
 * holds one record per element, so that the records of neighbouring
 * elements lie together. Every other object is kept in open addressing
 * over addresses; a slot is emptied only when the table is rebuilt, which
 * drops dead slots once they outnumber the live ones (a dropped address is
 * then unknown, which every check refuses as well). Both tables live
 * outside the kernel's heap counts: they are the kernel's own
 * bookkeeping, not objects a program made.
 *
 * What is kept, and what each operation costs:
 * - A record (Cell, twelve bytes): kind, state, the kernel's own, a count
 *   of holders, whether a frame reads the node, the first of the holds on
 *   the object and the first of those it makes. A block's records take the
 *   room of its count, not of the most a block holds. Finding one, and so
 *   every check, birth and death, is constant time: the block of the last
 *   look inline, then the records found lately by address (one compare,
 *   whether the record is a block's or the hash's), then a table of the
 *   pages looked at lately, which names the block of an element of any
 *   pool in one compare, else a page table and a hash of addresses.
 * - A hold (Hold, twenty bytes): one per name a holder gives an object,
 *   made when the hold is taken (ss_handle_hold_by) and dropped when that
 *   name goes, on the object's list and on the holder's. Taking one costs a
 *   look at both records, dropping one a walk of the holder's few holds as
 *   well (one for a node, at most five for a material). The death of a held
 *   object walks its own list, asking each hold's holder to let go: the cost of its
 *   holders, never of the other records; a holder that dies still holding
 *   lets go of its holds the same way. Only a hold whose holder is not
 *   named (ss_handle_hold) makes the death search every record.
 * - A frame's rings: when a frame begins (or goes on after the kernel's
 *   own work set the lists aside) the nodes of the rings the roots name
 *   are marked in their records, and they are unmarked when it ends or
 *   steps aside; the cost of those rings once per frame, and one look at
 *   a node's record for whether a frame reads it (ss_ring_in_frame,
 *   ss_ring_may_change, every relink and append). */
#include "ss_handle.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "cv_geom.h"
#include "cv_memory.h"
#include "cv_shader.h"
#include "cv_xform.h"
#include "pg_vars.h"
#include "ss_diagn.h"
#include "ss_msgs.h"

namespace {

/* GONE: a dead address whose memory may since serve anything (the heap
 * took it back): it answers as never known, as EMPTY does. */
enum SlotState : CtNat8 { EMPTY = 0, LIVE, DEAD, GONE };

/* Twelve bytes, the most records by far being those of a pool's elements:
 * a count of holders that reaches HOLDS_MAX stays there (the object then
 * counts as held until it dies). */
struct Cell {
  CtNat32 holds : 21;    /* holders the kernel counted that name it */
  CtNat32 anonymous : 1; /* some of them were counted without being named */
  CtNat32 framed : 1;    /* a node of a ring the frame being drawn reads */
  CtNat32 own : 1;       /* the kernel's own (ss_handle_own) */
  CtNat32 kind : 5;
  CtNat32 state : 3;
  CtNat32 holders; /* the first of the holds on it (an index in `hold_at`), 0: none */
  CtNat32 held;    /* the first of the holds it makes as a holder, 0: none */
};
constexpr CtNat32 HOLDS_MAX = (1u << 21) - 1;
static_assert(sizeof(Cell) == 12 && SS_KIND_COUNT <= 32, "a record in twelve bytes");

struct Slot {
  uintptr_t p;
  Cell c;
};

/* A pool block's records: element k is at base + k * stride, and an
 * offset below the block's size divides by the stride as
 * (offset * reciprocal) >> 32. */
constexpr CtNat32 BLOCK_CELLS = CV_FREE_LIST_BYTES / sizeof(void *);
struct Block {
  uintptr_t base;
  CtNat32 stride, count, reciprocal;
  Block *spare;
  /* Followed by its `count` records, the block made to its count. */
  Cell *cells() { return reinterpret_cast<Cell *>(this + 1); }
  const Cell *cells() const { return reinterpret_cast<const Cell *>(this + 1); }
};
static_assert(alignof(Block) >= alignof(Cell), "the records follow the block");
/* A block's records are carved from slabs, each block's room made to its
 * count, and kept until the kernel's close (a block that leaves keeps its
 * room for the next block of that count): made one by one they would lie
 * between the pools' own blocks in the heap and slow every allocation of
 * the pools, and made to the largest count they would cost a block of few
 * large elements many times its records. */
constexpr size_t room_of(CtNat32 count) {
  return (sizeof(Block) + count * sizeof(Cell) + 15) & ~(size_t)15;
}
constexpr size_t SLAB_BYTES = 64 * room_of(BLOCK_CELLS);
struct Slab {
  Slab *older;
  alignas(16) unsigned char room[SLAB_BYTES];
};

/* Known blocks by address: a region of REGION_BLOCKS pages has a leaf
 * naming, for each page, the block that starts in it and the one that
 * reaches into it from the page before (blocks are SS_HANDLE_BLOCK_BYTES
 * long and never overlap, so there is at most one of each). A small table
 * finds a region's leaf. Neighbouring blocks share a leaf, so their
 * lookups stay in cache. */
constexpr unsigned BLOCK_SHIFT = 10, REGION_SHIFT = 20;
constexpr size_t REGION_BLOCKS = (size_t)1 << (REGION_SHIFT - BLOCK_SHIFT);
static_assert(SS_HANDLE_BLOCK_BYTES == 1u << BLOCK_SHIFT, "a page holds one block's start");
struct Page {
  Block *starts, *reaches;
};
struct Region {
  uintptr_t key; /* address >> REGION_SHIFT */
  Page *leaf;    /* null: an empty place of the table */
};

Slot *slots;
size_t size, used, live_refs;
/* The lowest and highest address of the table's dead records: a pool
 * block made elsewhere has none of them to forget. */
uintptr_t dead_lo = UINTPTR_MAX, dead_hi;

void note_dead(uintptr_t p) {
  if (p < dead_lo) dead_lo = p;
  if (p > dead_hi) dead_hi = p;
}
/* The regions, open addressing over their keys (a region stays until the
 * kernel's close), the blocks known, and the records of blocks that left,
 * kept for the next. */
Region *regions;
size_t region_size, region_used, block_used;
Region last_region; /* the region found last */
/* The block found last (no_block when none): a pool hands out and takes
 * back its elements in runs, so most lookups fall in the block of the one
 * before. no_block holds no element, so a look at it needs no test. */
Block no_block;
Block *last_block = &no_block;
Block *spare_blocks[BLOCK_CELLS + 1]; /* by count */
Slab *slabs;
size_t slab_used = SLAB_BYTES;    /* bytes carved from the newest slab */
bool pool_claimed[SS_KIND_COUNT]; /* the kernel's own pool of the kind exists */
/* Holder rule: the kernel's own (the roots themselves). The first
 * root_count are set, the rest empty. */
CtGref *roots[8];
size_t root_count;
struct Place {
  /* Holder rule: the kernel's own (the places themselves). */
  void **at;
  SsKind kind;
  SsEmptied emptied;
};
Place places[64];
size_t place_top;    /* places from place_top on have never been set */
CtNat32 place_kinds; /* a bit for each kind some place names */
SsDropFunc drops[SS_KIND_COUNT];
bool strict; /* ss_handle_set_strict */

/* The holds: one for each name a holder gives an object (a holder naming
 * it twice makes two), on two lists: the object's (Cell::holders, both
 * ways) and the holder's (Cell::held, one way; a holder makes a few holds
 * at most: a node one, a primitive three, a material five). A hold is taken
 * in constant time and dropped in the time of its holder's list, and a
 * death walks only the holds on the dying object (and those it made).
 * Index 0 is none; a dropped hold goes on a free chain through `also`. */
struct Hold {
  /* The holder's address and the object's, one over the other (exclusive
   * or), in two halves: a hold is only ever reached from one of the two,
   * which gives the other. */
  CtNat32 ends_low, ends_high;
  CtNat32 prev, next; /* the other holds on the object */
  CtNat32 also;       /* the holder's next hold, or the next free one */
};
static_assert(sizeof(Hold) == 20, "a hold in five 32-bit words");
Hold *hold_at;
CtNat32 hold_room, hold_top = 1, hold_free;

/* Room for more holds than hold_top; false when there is none. */
[[gnu::noinline]] bool hold_grow(void) {
  const CtNat32 want = hold_room ? hold_room * 2 : 256;
  Hold *fresh = want > hold_room ? (Hold *)realloc(hold_at, want * sizeof(Hold)) : nullptr;
  if (!fresh) return false;
  hold_at = fresh;
  hold_room = want;
  return true;
}

/* The index of a hold to be made, taken off the free chain or from the
 * top; 0 when there is no room. */
inline CtNat32 hold_take(void) {
  if (const CtNat32 k = hold_free) {
    hold_free = hold_at[k].also;
    return k;
  }
  if (hold_top >= hold_room && !hold_grow()) return 0;
  return hold_top++;
}

/* Hold k's two ends, one over the other, as one word (the halves lie
 * side by side, written and read the same way). */
static_assert(offsetof(Hold, ends_high) == offsetof(Hold, ends_low) + 4, "the ends side by side");
inline uint64_t hold_ends(CtNat32 k) {
  uint64_t ends;
  memcpy(&ends, reinterpret_cast<const unsigned char *>(&hold_at[k]) + offsetof(Hold, ends_low),
         sizeof ends);
  return ends;
}

/* The address at the other end of hold k from the address one. */
inline uintptr_t hold_other(CtNat32 k, uintptr_t one) { return (uintptr_t)hold_ends(k) ^ one; }

/* Hold k goes on the free chain (a hold taken from it is written whole). */
void hold_free_one(CtNat32 k) {
  hold_at[k].also = hold_free;
  hold_free = k;
}

/* Takes hold k off the list of its object, whose record is s. */
void hold_unlink(Cell *s, CtNat32 k) {
  const Hold &h = hold_at[k];
  if (h.prev)
    hold_at[h.prev].next = h.next;
  else
    s->holders = h.next;
  if (h.next) hold_at[h.next].prev = h.prev;
}

/* Takes hold k off the list of its holder, whose record is c. */
void hold_unlink_held(Cell *c, CtNat32 k) {
  for (CtNat32 *link = &c->held; *link; link = &hold_at[*link].also)
    if (*link == k) {
      *link = hold_at[k].also;
      return;
    }
}

void holds_reset(void) {
  free(hold_at);
  hold_at = nullptr;
  hold_room = hold_free = 0;
  hold_top = 1;
}

size_t hash(uintptr_t p) { return (size_t)((p >> 3) * 0x9E3779B97F4A7C15ull) & (size - 1); }

size_t region_hash(uintptr_t key) {
  return (size_t)((key * 0x9E3779B97F4A7C15ull) >> 32) & (region_size - 1);
}

Region *region_of(uintptr_t key) {
  for (size_t i = region_hash(key);; i = (i + 1) & (region_size - 1)) {
    if (!regions[i].leaf) return nullptr;
    if (regions[i].key == key) return &regions[i];
  }
}

/* The page (address >> BLOCK_SHIFT), or null when its region has none. */
Page *page_of(uintptr_t page) {
  const uintptr_t key = page >> (REGION_SHIFT - BLOCK_SHIFT);
  if (!last_region.leaf || last_region.key != key) {
    Region *r = region_size ? region_of(key) : nullptr;
    if (!r) return nullptr;
    last_region = *r;
  }
  return &last_region.leaf[page & (REGION_BLOCKS - 1)];
}

/* The block of a known page that holds p: the one that starts in the
 * page before p, or the one that reaches p from the page before; or null. */
inline Block *page_block(const Page *page, uintptr_t p) {
  if (page->starts && page->starts->base <= p) return page->starts;
  if (page->reaches && p - page->reaches->base < SS_HANDLE_BLOCK_BYTES) return page->reaches;
  return nullptr;
}

/* The block holding p, or null. */
Block *block_of(uintptr_t p) {
  const Page *page = page_of(p >> BLOCK_SHIFT);
  return page ? page_block(page, p) : nullptr;
}

/* The record of the element of block b at p, or null when p is none. */
inline Cell *element_cell(Block *b, uintptr_t p) {
  const uintptr_t offset = p - b->base;
  if (offset >= SS_HANDLE_BLOCK_BYTES) return nullptr;
  const uintptr_t k = (offset * b->reciprocal) >> 32;
  if (k * b->stride != offset || k >= b->count) return nullptr;
  return &b->cells()[k];
}

/* The pages looked up lately, by page number: each names its place in
 * its region's leaf, which stays where it is until the kernel's close, so
 * that what a block's arrival or departure writes there is seen at once.
 * A pool's elements, and those of the few pools looked at in turns (a
 * node, its primitive, the primitive's material and shaders), find their
 * block here with one compare instead of the region table. Only pages of
 * a region are kept. */
struct PageSeen {
  uintptr_t page;
  const Page *at; /* null: an empty place */
};
constexpr size_t PAGES_SEEN = 1024;
PageSeen pages_seen[PAGES_SEEN];

void pages_seen_forget(void) { memset(pages_seen, 0, sizeof pages_seen); }

Slot *table_find(uintptr_t p) {
  if (!size) return nullptr;
  for (size_t i = hash(p);; i = (i + 1) & (size - 1)) {
    if (slots[i].p == p) return &slots[i];
    if (slots[i].c.state == EMPTY) return nullptr;
  }
}

Cell *table_cell(uintptr_t p) {
  Slot *s = table_find(p);
  return s ? &s->c : nullptr;
}

/* The records found lately, by address: a record never moves while its
 * address is kept here, so the entry answers what the blocks and the
 * table would. An element's record stays in its block until the block
 * leaves (its addresses are then dropped here), a table record in its
 * slot until the table is rebuilt (all are dropped then); a block that
 * arrives drops its elements' addresses, which the table may have
 * answered for before. A death or a forget changes the record in place,
 * so a dead object's address answers dead from here too. Null is kept
 * (address 0, no record) where nothing else is. */
struct Known {
  uintptr_t p;
  Cell *cell;
};
constexpr unsigned KNOWN_SHIFT = 12;
constexpr size_t KNOWN = (size_t)1 << KNOWN_SHIFT;
Known known[KNOWN];

inline size_t known_index(uintptr_t p) {
  return (size_t)(((uint64_t)p * 0x9E3779B97F4A7C15ull) >> (64 - KNOWN_SHIFT));
}

void known_forget(void) { memset(known, 0, sizeof known); }

/* The addresses of the `count` elements from b, `stride` apart, are
 * dropped. */
void known_forget_elements(uintptr_t b, CtNat32 stride, CtNat32 count) {
  for (CtNat32 k = 0; k < count; k++) {
    const uintptr_t element = b + (uintptr_t)k * stride;
    Known &one = known[known_index(element)];
    if (one.p == element) one = {};
  }
}

/* The record of the element of block b at p, b found from p's page; else
 * the table's. */
inline Cell *found_in_page(const Page *page, uintptr_t p) {
  Block *b = page_block(page, p);
  if (!b) return table_cell(p);
  last_block = b;
  if (Cell *c = element_cell(b, p)) return c;
  return table_cell(p);
}

/* The record of p, neither an element of the last block nor among those
 * found lately: its page among those seen lately names its block, else
 * the page table does, else the table has it; kept among those found
 * lately. */
[[gnu::noinline]] Cell *find_elsewhere(uintptr_t p) {
  if (!p) return nullptr;
  Cell *c;
  const uintptr_t number = p >> BLOCK_SHIFT;
  PageSeen &seen_page = pages_seen[number & (PAGES_SEEN - 1)];
  if (seen_page.page == number && seen_page.at) {
    c = found_in_page(seen_page.at, p);
  } else if (const Page *page = block_used ? page_of(number) : nullptr) {
    seen_page = {number, page};
    c = found_in_page(page, p);
  } else {
    c = table_cell(p);
  }
  if (c) known[known_index(p)] = {p, c};
  return c;
}

/* The record of p among those found lately (null has none there), else
 * false. */
inline bool find_known(uintptr_t p, Cell *&c) {
  const Known &one = known[known_index(p)];
  c = one.cell;
  return one.p == p;
}

/* The record of p, or null: the last block's element inline, where a run
 * of births and deaths in one pool finds its record, then the addresses
 * found lately (a pool element's birth keeps its own there), where nearly
 * every other check, hold and death does. */
inline Cell *find(const void *pointer) {
  const uintptr_t p = (uintptr_t)pointer;
  if (Cell *c = element_cell(last_block, p)) return c;
  if (Cell * c; find_known(p, c)) return c;
  return find_elsewhere(p);
}

/* Rebuilds the table at `want` slots, keeping live slots (and dead ones
 * while they are few). */
bool rebuild(size_t want, size_t table_live) {
  Slot *fresh = (Slot *)calloc(want, sizeof(Slot));
  if (!fresh) return false;
  const bool keep_dead = used - table_live < table_live;
  Slot *old = slots;
  const size_t old_size = size;
  known_forget();
  slots = fresh;
  size = want;
  used = 0;
  dead_lo = UINTPTR_MAX;
  dead_hi = 0;
  for (size_t k = 0; k < old_size; k++) {
    const CtNat32 state = old[k].c.state;
    if (state == EMPTY || state == GONE || (state == DEAD && !keep_dead)) continue;
    if (state == DEAD) note_dead(old[k].p);
    size_t i = hash(old[k].p);
    while (slots[i].c.state != EMPTY) i = (i + 1) & (size - 1);
    slots[i] = old[k];
    used++;
  }
  free(old);
  return true;
}

bool grow(void) {
  if (!size) return rebuild(1024, 0);
  size_t table_live = 0;
  for (size_t k = 0; k < size; k++) table_live += slots[k].c.state == LIVE;
  return rebuild(table_live * 4 > size ? size * 2 : size, table_live);
}

/* A dead record for p in the table, which knows nothing of p. */
[[gnu::noinline]] Cell *table_add(const void *pointer) {
  if ((used + 1) * 2 > size && !grow()) return nullptr;
  size_t i = hash((uintptr_t)pointer);
  while (slots[i].c.state != EMPTY) i = (i + 1) & (size - 1);
  slots[i].p = (uintptr_t)pointer;
  slots[i].c = {};
  slots[i].c.state = DEAD;
  used++;
  return &slots[i].c;
}

/* Every hold on the object p, whose record is s, goes, asking no holder. */
[[gnu::noinline]] void holds_clear(Cell *s, uintptr_t p) {
  while (CtNat32 k = s->holders) {
    s->holders = hold_at[k].next;
    if (Cell *c = find((const void *)hold_other(k, p))) hold_unlink_held(c, k);
    hold_free_one(k);
  }
}

/* Every hold the holder at p, whose record is c, still makes goes (it dies
 * or is forgotten without having let go): its objects count it no longer. */
[[gnu::noinline]] void held_clear(Cell *c, uintptr_t p) {
  while (CtNat32 k = c->held) {
    c->held = hold_at[k].also;
    if (Cell *s = find((const void *)hold_other(k, p))) {
      hold_unlink(s, k);
      if (s->holds && s->holds < HOLDS_MAX) s->holds--;
    }
    hold_free_one(k);
  }
}

/* A live reference node no longer counts among live_refs, which bounds
 * every walk of a ring. */
void uncount(const Cell &c) {
  if (c.state == LIVE && c.kind == SS_KIND_REF) live_refs--;
}

/* The record c of the address p is forgotten. */
void forget(Cell *c, uintptr_t p) {
  if (!c || c->state == EMPTY || c->state == GONE) return;
  uncount(*c);
  if (c->held) held_clear(c, p);
  if (c->holders) holds_clear(c, p);
  *c = {};
  c->state = GONE;
}

bool region_table_grow(void) {
  const size_t want = region_size ? region_size * 2 : 16;
  Region *fresh = (Region *)calloc(want, sizeof(Region));
  if (!fresh) return false;
  Region *old = regions;
  const size_t old_size = region_size;
  regions = fresh;
  region_size = want;
  for (size_t k = 0; k < old_size; k++) {
    if (!old[k].leaf) continue;
    size_t i = region_hash(old[k].key);
    while (regions[i].leaf) i = (i + 1) & (region_size - 1);
    regions[i] = old[k];
  }
  free(old);
  return true;
}

/* The page, making its region's leaf if need be. */
Page *page_made(uintptr_t page) {
  if (Page *known = page_of(page)) return known;
  if ((region_used + 1) * 2 > region_size && !region_table_grow()) return nullptr;
  Page *leaf = (Page *)calloc(REGION_BLOCKS, sizeof(Page));
  if (!leaf) return nullptr;
  const uintptr_t key = page >> (REGION_SHIFT - BLOCK_SHIFT);
  size_t i = region_hash(key);
  while (regions[i].leaf) i = (i + 1) & (region_size - 1);
  regions[i] = {key, leaf};
  region_used++;
  return &leaf[page & (REGION_BLOCKS - 1)];
}

const CtString kind_names[SS_KIND_COUNT] = {
    "nothing",
    "primitive",
    "reference node",
    "data object",
    "shader",
    "material",
    "texture",
    "transform",
    "view",
    "free list",
    "image",
    "memory block",
    "file",
    "facet refinement",
    "callback of this slot",
    "driver",
};

CtNat32 drop_item(void *holder, const void *dying) {
  CtGref node = (CtGref)holder;
  if (node->item != dying) return 0;
  node->item = nullptr;
  return 1;
}

/* Every place naming the dying object is emptied. */
void empty_places(Cell *dying, const void *p) {
  for (size_t k = 0; k < place_top; k++) {
    Place &place = places[k];
    if (!place.at || *place.at != p) continue;
    *place.at = nullptr;
    if (dying->holds && dying->holds < HOLDS_MAX) dying->holds--;
    if (place.emptied) place.emptied();
  }
}

/* Every live holder that names the dying object names nothing from now
 * on: those its holds name, each asked once. */
void drop_holders(Cell *dying, const void *p) {
  drops[SS_KIND_REF] = drop_item;
  /* A drop may take or leave holds of its own (a primitive names the
   * default material instead): the list is taken from its head each time. */
  while (CtNat32 k = dying->holders) {
    const uintptr_t holder = hold_other(k, (uintptr_t)p);
    hold_unlink(dying, k);
    Cell *c = find((const void *)holder);
    if (c) hold_unlink_held(c, k);
    hold_free_one(k);
    if (!c || c->state != LIVE || !drops[c->kind]) continue;
    const CtNat32 dropped = drops[c->kind]((void *)holder, p);
    if (dying->holds < HOLDS_MAX)
      dying->holds = dropped < dying->holds ? dying->holds - dropped : 0;
  }
}

/* The holders counted without being named (ss_handle_hold): a search of
 * every record, which no holder of the kernel's own needs. */
[[gnu::noinline]] void search_holders(Cell *dying, const void *p) {
  drops[SS_KIND_REF] = drop_item;
  const bool uncounted = dying->holds == HOLDS_MAX; /* search every holder */
  auto drop = [&](const Cell &c, uintptr_t holder) {
    if (c.state != LIVE || !drops[c.kind]) return;
    const CtNat32 dropped = drops[c.kind]((void *)holder, p);
    if (!uncounted) dying->holds = dropped < dying->holds ? dying->holds - dropped : 0;
  };
  auto more = [&] { return uncounted || dying->holds; };
  for (size_t k = 0; k < size && more(); k++) drop(slots[k].c, slots[k].p);
  for (size_t r = 0; r < region_size && more(); r++)
    for (size_t i = 0; regions[r].leaf && i < REGION_BLOCKS && more(); i++) {
      const Block *b = regions[r].leaf[i].starts;
      for (CtNat32 k = 0; b && k < b->count && more(); k++)
        drop(b->cells()[k], b->base + (uintptr_t)k * b->stride);
    }
}

/* What only a held object, or one of a kind some place names, has to do
 * when it dies: kept out of the way of the many that are neither. */
[[gnu::noinline]] void let_go(Cell *dying, const void *p) {
  if (place_kinds >> dying->kind & 1u) empty_places(dying, p);
  if (dying->holders) drop_holders(dying, p);
  if (dying->anonymous && dying->holds) search_holders(dying, p);
  dying->holds = 0;
  dying->anonymous = 0;
}

/* Heap memory goes back to the heap, which may hand it to anything; a free
 * list's record stays in its list, for its kind only. A FILE and an image
 * stay dead: the kernel lets a caller's own records of those kinds
 * through, and a destroyed one must not pass as such. */
constexpr CtNat32 HEAP_KINDS =
    1u << SS_KIND_MEMORY | 1u << SS_KIND_VIEW | 1u << SS_KIND_FREE_LIST | 1u << SS_KIND_DRIVER;

/* The death of the live record s of p, whose kind is `kind`: inline, for
 * the deaths of a ring's nodes one after another. */
[[gnu::always_inline]] inline void die_as(Cell *s, const void *p, CtNat32 kind) {
  if ((place_kinds >> kind & 1u) || s->holds || s->holders) let_go(s, p);
  if (s->held) held_clear(s, (uintptr_t)p);
  const bool heap = HEAP_KINDS >> kind & 1u;
  s->state = heap ? GONE : DEAD;
  if (!heap && (uintptr_t)s - (uintptr_t)slots < size * sizeof(Slot)) note_dead((uintptr_t)p);
  if (kind == SS_KIND_REF) {
    live_refs--;
    for (size_t k = 0; k < root_count; k++)
      if (*roots[k] == (CtGref)p) *roots[k] = nullptr;
  }
}

void die(Cell *s, const void *p) { die_as(s, p, s->kind); }

/* die, answering CV_STATUS_OK (a call its caller ends with). */
[[gnu::noinline]] CtStatus die_ok(Cell *s, const void *p) {
  die(s, p);
  return CV_STATUS_OK;
}

/* The record s, which names no live object, is live, of the kind. */
[[gnu::always_inline]] inline void mark_born(Cell *s, SsKind kind) {
  *s = {};
  s->state = LIVE;
  s->kind = (CtNat32)kind;
  if (kind == SS_KIND_REF) live_refs++;
}

/* mark_born for a record that may still name a live object (a caller's
 * record of its own made again over the same memory): that one no longer
 * counts. */
[[gnu::always_inline]] inline void mark_born_over(Cell *s, const void *p, SsKind kind) {
  uncount(*s);
  if (s->held) held_clear(s, (uintptr_t)p);
  if (s->holders) holds_clear(s, (uintptr_t)p);
  mark_born(s, kind);
}

/* The birth of p, neither an element of the last block nor an address
 * found lately. */
[[gnu::noinline]] CtPointer born_elsewhere(CtPointer p, SsKind kind) {
  if (!p) return p;
  Cell *s = find_elsewhere((uintptr_t)p);
  if (!s) s = table_add(p);
  if (s) mark_born_over(s, p, kind);
  return p;
}

/* The birth of a pool's element outside the last block and not found
 * lately: its page among those seen lately names its block, which becomes
 * the last; else as any other birth. */
[[gnu::noinline]] CtPointer element_born_elsewhere(CtPointer p, SsKind kind) {
  const uintptr_t number = (uintptr_t)p >> BLOCK_SHIFT;
  const PageSeen &seen_page = pages_seen[number & (PAGES_SEEN - 1)];
  if (seen_page.page == number && seen_page.at)
    if (Block *b = page_block(seen_page.at, (uintptr_t)p))
      if (Cell *c = element_cell(b, (uintptr_t)p)) {
        last_block = b;
        mark_born(c, kind);
        known[known_index((uintptr_t)p)] = {(uintptr_t)p, c};
        return p;
      }
  return born_elsewhere(p, kind);
}

[[gnu::noinline, gnu::cold]] CtStatus refuse(const void *p, SsKind kind, CtString who) {
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_HANDLE_NOT_LIVE, CV_MODULE_SYSTEM);
  ss_diag_arg_string(who);
  ss_diag_arg_pointer(p);
  ss_diag_arg_string(kind_names[kind]);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

/* Posts 480 (who, p) and answers CV_STATUS_WARNING_ARGUMENT. */
[[gnu::noinline, gnu::cold]] CtStatus refuse_owned(const void *p, CtString who) {
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_KERNEL_OWN, CV_MODULE_SYSTEM);
  ss_diag_arg_string(who);
  ss_diag_arg_pointer(p);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

} // namespace

static SsKind pool_kind(CtNat32 pool_id) {
  switch (pool_id) {
  case PG_POOL_PRIM: return SS_KIND_PRIM;
  case CV_POOL_GREF: return SS_KIND_REF;
  case CV_POOL_DATA: return SS_KIND_DATA;
  case CV_POOL_SHADER: return SS_KIND_SHADER;
  case CV_POOL_MATERIAL: return SS_KIND_MATERIAL;
  case CV_POOL_TEXTURE: return SS_KIND_TEXTURE;
  case CV_POOL_TRANSFORM: return SS_KIND_TRANSFORM;
  case CV_MODULE_FACET << 16 | 1: return SS_KIND_REFINEMENT;
  default: return SS_KIND_NONE;
  }
}

SsKind ss_handle_pool_claim(CtNat32 pool_id) {
  const SsKind kind = pool_kind(pool_id);
  if (kind == SS_KIND_NONE || pool_claimed[kind]) return SS_KIND_NONE;
  pool_claimed[kind] = true;
  return kind;
}

void ss_handle_pool_unclaim(SsKind kind) {
  if (kind < SS_KIND_COUNT) pool_claimed[kind] = false;
}

CtString ss_handle_kind_name(SsKind kind) {
  return kind < SS_KIND_COUNT ? kind_names[kind] : "nothing";
}

static SsBirthWatch birth_watch;

void ss_handle_watch_births(SsBirthWatch watch) { birth_watch = watch; }

CtPointer ss_handle_born(CtPointer p, SsKind kind) {
  if (birth_watch && p) birth_watch(p, kind);
  /* An element of the last block, or an address found lately (null among
   * them, which has no record), inline. */
  Cell *s = element_cell(last_block, (uintptr_t)p);
  if (s || find_known((uintptr_t)p, s)) {
    if (s) mark_born_over(s, p, kind);
    return p;
  }
  return born_elsewhere(p, kind);
}

/* ss_handle_element_born when a watch is told of births. */
[[gnu::noinline]] static CtPointer element_born_watched(CtPointer p, SsKind kind) {
  birth_watch(p, kind);
  Cell *c;
  if (find_known((uintptr_t)p, c) && c) {
    mark_born(c, kind);
    return p;
  }
  return element_born_elsewhere(p, kind);
}

CtPointer ss_handle_element_born(CtPointer p, SsKind kind) {
  /* Told apart, so that the common birth calls nothing and saves nothing. */
  if (birth_watch) return element_born_watched(p, kind);
  /* p is an element of a known block, free until now: its record, when
   * it lies in the last block or its address was found lately, needs no
   * test of its place or of its holds. */
  Block *b = last_block;
  if (const uintptr_t offset = (uintptr_t)p - b->base; offset < SS_HANDLE_BLOCK_BYTES) {
    Cell *c = &b->cells()[(offset * b->reciprocal) >> 32];
    mark_born(c, kind);
    /* Kept among those found lately: its maker's next step (a node's hold
     * on its item) looks it up while another pool's block is the last. */
    known[known_index((uintptr_t)p)] = {(uintptr_t)p, c};
    return p;
  }
  if (Cell * c; find_known((uintptr_t)p, c) && c) {
    mark_born(c, kind);
    return p;
  }
  return element_born_elsewhere(p, kind);
}

void ss_handle_died(const void *p) {
  Cell *s = find(p);
  if (s && s->state == LIVE) die(s, p);
}

CtStatus ss_handle_retire(const void *p, SsKind kind, CtString who) {
  if (!p) return CV_STATUS_OK;
  Cell *s = find(p);
  if (!s || s->state != LIVE || s->kind != kind) return refuse(p, kind, who);
  /* The common death, straight through: an element of a block that no
   * one holds, that holds nothing and whose kind no place names. */
  const bool in_table = (uintptr_t)s - (uintptr_t)slots < size * sizeof(Slot);
  if (!(s->holds | s->holders | s->held | (place_kinds >> kind & 1u) | (HEAP_KINDS >> kind & 1u) |
        in_table)) {
    s->state = DEAD;
    if (kind == SS_KIND_REF) {
      live_refs--;
      for (size_t k = 0; k < root_count; k++)
        if (*roots[k] == (CtGref)p) *roots[k] = nullptr;
    }
    return CV_STATUS_OK;
  }
  return die_ok(s, p);
}

void ss_handle_forget(const void *p) { forget(find(p), (uintptr_t)p); }

static Block *block_make(CtNat32 count) {
  if (Block *block = spare_blocks[count]) {
    spare_blocks[count] = block->spare;
    return block;
  }
  const size_t room = room_of(count);
  if (slab_used + room > SLAB_BYTES) {
    Slab *slab = (Slab *)malloc(sizeof(Slab));
    if (!slab) return nullptr;
    slab->older = slabs;
    slabs = slab;
    slab_used = 0;
  }
  Block *block = reinterpret_cast<Block *>(slabs->room + slab_used);
  slab_used += room;
  return block;
}

bool ss_handle_block_add(const void *base, CtNat32 stride, CtNat32 count) {
  const uintptr_t b = (uintptr_t)base;
  if (!b || stride < sizeof(void *) || count > BLOCK_CELLS ||
      (size_t)stride * count > SS_HANDLE_BLOCK_BYTES || (block_used && block_of(b)))
    return false;
  const uintptr_t first = b >> BLOCK_SHIFT, end = b + SS_HANDLE_BLOCK_BYTES;
  Page *start = page_made(first);
  Page *next = b % SS_HANDLE_BLOCK_BYTES ? page_made(first + 1) : nullptr;
  if (!start || start->starts || (b % SS_HANDLE_BLOCK_BYTES && !next) ||
      (next && (next->reaches || (next->starts && next->starts->base < end))))
    return false;
  Block *block = block_make(count);
  if (!block) return false;
  /* What the table still says of these addresses (a dead object the heap
   * had there) is over: the block's records answer for them now. */
  if (used && b <= dead_hi && end > dead_lo)
    for (CtNat32 k = 0; k < count; k++) {
      const uintptr_t element = b + (uintptr_t)k * stride;
      forget(table_cell(element), element);
    }
  known_forget_elements(b, stride, count);
  block->base = b;
  block->stride = stride;
  block->count = count;
  block->reciprocal = 0xFFFFFFFFu / stride + 1;
  memset(block->cells(), 0, count * sizeof(Cell));
  start->starts = block;
  if (next) next->reaches = block;
  block_used++;
  return true;
}

void ss_handle_block_forget(const void *base, CtNat32 stride, CtNat32 count) {
  const uintptr_t b = (uintptr_t)base;
  Page *start = block_used ? page_of(b >> BLOCK_SHIFT) : nullptr;
  Block *block = start && start->starts && start->starts->base == b ? start->starts : nullptr;
  if (!block) {
    for (CtNat32 k = 0; k < count; k++) {
      const uintptr_t element = b + (uintptr_t)k * stride;
      forget(table_cell(element), element);
    }
    return;
  }
  /* One pass over the elements: each record lets go of its holds and its
   * address is dropped from those found lately. */
  Cell *cells = block->cells();
  for (CtNat32 k = 0; k < block->count; k++) {
    Cell &cell = cells[k];
    const uintptr_t element = b + (uintptr_t)k * block->stride;
    uncount(cell);
    if (cell.held | cell.holders) {
      if (cell.held) held_clear(&cell, element);
      if (cell.holders) holds_clear(&cell, element);
    }
    Known &one = known[known_index(element)];
    if (one.p == element) one = {};
  }
  start->starts = nullptr;
  if (last_block == block) last_block = &no_block;
  if (Page *next = b % SS_HANDLE_BLOCK_BYTES ? page_of((b >> BLOCK_SHIFT) + 1) : nullptr)
    if (next->reaches == block) next->reaches = nullptr;
  block_used--;
  block->spare = spare_blocks[block->count];
  spare_blocks[block->count] = block;
}

SsKind ss_handle_kind(const void *p) {
  const Cell *s = find(p);
  return s && s->state == LIVE ? (SsKind)s->kind : SS_KIND_NONE;
}

bool ss_handle_dead(const void *p) {
  const Cell *s = find(p);
  return s && s->state == DEAD;
}

/* True when ss_handle_kind would answer kind from the record s. */
static inline bool kind_is(const Cell *s, SsKind kind) {
  return (s && s->state == LIVE ? s->kind : (CtNat32)SS_KIND_NONE) == (CtNat32)kind;
}

/* True when the record s (not null) is a live one of the kind: its kind
 * and state compared at once. */
static inline bool live_as(const Cell *s, SsKind kind) {
  return s->state == LIVE && s->kind == (CtNat32)kind;
}

/* ss_handle_check of p, neither an element of the last block nor an
 * address found lately. */
[[gnu::noinline]] static CtStatus check_elsewhere(const void *p, SsKind kind, CtString who) {
  if (kind_is(find_elsewhere((uintptr_t)p), kind)) return CV_STATUS_OK;
  return refuse(p, kind, who);
}

CtStatus ss_handle_check(const void *p, SsKind kind, CtString who) {
  if (!p) return CV_STATUS_OK;
  /* The last block's element or an address found lately inline, calling
   * nothing on the way. */
  Cell *s = element_cell(last_block, (uintptr_t)p);
  if (!s && !find_known((uintptr_t)p, s)) return check_elsewhere(p, kind, who);
  if (live_as(s, kind) || kind_is(s, kind)) return CV_STATUS_OK;
  return refuse(p, kind, who);
}

bool ss_handle_strict(void) { return strict; }

CtStatus ss_handle_refuse(const void *p, SsKind kind, CtString who) {
  return refuse(p, kind < SS_KIND_COUNT ? kind : SS_KIND_NONE, who);
}

bool ss_handle_set_strict(bool on) {
  const bool was = strict;
  strict = on;
  return was;
}

bool ss_handle_usable(const void *p, SsKind kind) {
  const Cell *s = find(p);
  if (s && s->state == LIVE && s->kind == kind) return true;
  const bool unknown = !s || s->state == GONE || s->state == EMPTY;
  const bool made_by_kernel_only = strict && (kind == SS_KIND_IMAGE || kind == SS_KIND_FILE);
  /* A caller's own record lies in user space (below 2^47): an integer
   * beyond it is no address. */
  const bool addressable = (uintptr_t)p < ((uintptr_t)1 << 47);
  return p && unknown && addressable && !made_by_kernel_only;
}

CtStatus ss_handle_check_foreign(const void *p, SsKind kind, CtString who) {
  if (!p || ss_handle_usable(p, kind)) return CV_STATUS_OK;
  return refuse(p, kind, who);
}

CtStatus ss_handle_may_destroy(const void *p, SsKind kind, CtString who) {
  if (CtStatus s = ss_handle_check(p, kind, who)) return s;
  if (ss_handle_owned(p)) return refuse_owned(p, who);
  if (p && ss_frame_running() && ss_handle_held(p)) return ss_frame_refuse(who);
  return CV_STATUS_OK;
}

void ss_handle_own(const void *p) {
  Cell *s = find(p);
  if (s && s->state == LIVE) s->own = 1;
}

void ss_handle_disown(const void *p) {
  Cell *s = find(p);
  if (s) s->own = 0;
}

bool ss_handle_owned(const void *p) {
  const Cell *s = p ? find(p) : nullptr;
  return s && s->state == LIVE && s->own;
}

CtStatus ss_handle_refuse_owned(const void *p, CtString who) { return refuse_owned(p, who); }

CtStatus ss_handle_check_value(const void *p, SsKind kind, CtString who) {
  const bool own = kind == SS_KIND_FILE || kind == SS_KIND_IMAGE || kind == SS_KIND_DATA;
  return own ? ss_handle_check_foreign(p, kind, who) : ss_handle_check(p, kind, who);
}

/* The count of the live record s goes up or down by one. */
void count_hold(Cell *s) {
  if (s->holds < HOLDS_MAX) s->holds++;
}
void count_release(Cell *s) {
  if (s->holds && s->holds < HOLDS_MAX) s->holds--;
}

void ss_handle_hold(const void *item) {
  Cell *s = find(item);
  if (!s || s->state != LIVE) return;
  count_hold(s);
  s->anonymous = 1;
}

void ss_handle_release(const void *item) {
  Cell *s = find(item);
  if (s && s->state == LIVE) count_release(s);
}

void ss_handle_hold_by(const void *holder, const void *item) {
  if (!item) return; /* a holder naming nothing, without a look at the records */
  Cell *s = find(item);
  if (!s || s->state != LIVE) return;
  count_hold(s);
  Cell *c = holder ? find(holder) : nullptr;
  /* A holder the records do not know, or no room for the hold: the death
   * searches instead. */
  const CtNat32 k = c && c->state == LIVE ? hold_take() : 0;
  if (!k) {
    s->anonymous = 1;
    return;
  }
  /* On the front of both lists, written whole. */
  const uint64_t ends = (uint64_t)((uintptr_t)holder ^ (uintptr_t)item);
  const CtNat32 next = s->holders;
  hold_at[k] = {0, 0, 0, next, c->held};
  memcpy(reinterpret_cast<unsigned char *>(&hold_at[k]) + offsetof(Hold, ends_low), &ends,
         sizeof ends);
  c->held = k;
  if (next) hold_at[next].prev = k;
  s->holders = k;
}

void ss_handle_release_by(const void *holder, const void *item) {
  if (!item) return;
  Cell *s = find(item);
  if (!s || s->state != LIVE) return;
  count_release(s);
  Cell *c = holder ? find(holder) : nullptr;
  if (!c) return;
  /* The hold's two ends, one over the other, as one word. */
  const uint64_t ends = (uint64_t)((uintptr_t)holder ^ (uintptr_t)item);
  for (CtNat32 *link = &c->held; *link; link = &hold_at[*link].also) {
    const CtNat32 k = *link;
    if (hold_ends(k) != ends) continue;
    *link = hold_at[k].also;
    hold_unlink(s, k);
    hold_free_one(k);
    return;
  }
}

void ss_handle_holder(SsKind kind, SsDropFunc drop) {
  if (kind < SS_KIND_COUNT) drops[kind] = drop;
}

bool ss_handle_held(const void *p) {
  const Cell *s = find(p);
  return s && s->state == LIVE && s->holds;
}

void ss_handle_place(void **place, SsKind kind, SsEmptied emptied) {
  Place *free_place = nullptr;
  for (Place &known : places) {
    if (known.at == place) return;
    if (!known.at && !free_place) free_place = &known;
  }
  if (!free_place) abort(); /* more places than the kernel has: a fault of the build */
  *free_place = {place, kind, emptied};
  if ((size_t)(free_place - places) >= place_top) place_top = (size_t)(free_place - places) + 1;
  place_kinds |= 1u << kind;
}

void ss_handle_unplace(void **place) {
  for (Place &known : places)
    if (known.at == place) {
      ss_handle_release(*place);
      known = {};
    }
}

/* A place is no holder a death searches for: its object empties it
 * (empty_places), so it is only counted. */
void ss_handle_place_set(void **place, const void *p) {
  if (*place == p) return;
  ss_handle_release(*place);
  *place = (void *)p;
  if (Cell *s = find(p); s && s->state == LIVE) count_hold(s);
}

void ss_handle_root(CtGref *root) {
  for (size_t k = 0; k < root_count; k++)
    if (roots[k] == root) return;
  if (root_count == sizeof roots / sizeof roots[0])
    abort(); /* more roots than the kernel has: a fault of the build */
  roots[root_count++] = root;
}

bool ss_handle_is_root(CtGref node) {
  for (size_t k = 0; k < root_count; k++)
    if (node && *roots[k] == node) return true;
  return false;
}

void ss_handle_unroot(CtGref *root) {
  for (size_t k = 0; k < root_count;)
    if (roots[k] == root)
      roots[k] = roots[--root_count];
    else
      k++;
}

static CtStatus ring_open(CtGref list, CtString who) {
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_RING_OPEN, CV_MODULE_SYSTEM);
  ss_diag_arg_string(who);
  ss_diag_arg_pointer(list);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

CtStatus ss_ring_check(CtGref list, SsKind items_kind, CtString who) {
  if (!list) return CV_STATUS_OK;
  CtGref node = list;
  for (size_t steps = 0;; steps++) {
    if (!kind_is(find(node), SS_KIND_REF)) return refuse(node, SS_KIND_REF, who);
    if (items_kind != SS_KIND_NONE && node->item && ss_handle_kind(node->item) != items_kind)
      return refuse(node->item, items_kind, who);
    node = node->next;
    if (node == list) return CV_STATUS_OK;
    if (steps > live_refs) return ring_open(list, who);
  }
}

CtStatus ss_ring_may_destroy(CtGref list, CtString who) {
  if (!list) return CV_STATUS_OK;
  const bool frame = ss_frame_running();
  CtGref node = list, owned = nullptr;
  bool rooted = false;
  for (size_t steps = 0;; steps++) {
    const Cell *s = find(node);
    if (!s || s->state != LIVE || s->kind != SS_KIND_REF) return refuse(node, SS_KIND_REF, who);
    if (s->own && !owned) owned = node;
    if (frame && !rooted) rooted = ss_handle_is_root(node);
    node = node->next;
    if (node == list) break;
    if (steps > live_refs) return ring_open(list, who);
  }
  if (owned) return refuse_owned(owned, who);
  if (rooted) return ss_frame_refuse(who);
  return CV_STATUS_OK;
}

/* The nodes marked framed while a frame is drawn (those of the rings the
 * roots named when it began or went on), to be unmarked when it ends or
 * steps aside; framed_open: a root's ring could not be walked whole, and
 * every node then counts as read by the frame. */
static CtGref *framed_nodes;
static size_t framed_count, framed_room;
static bool framed_open;

namespace {

/* The nodes of a ring that died while it was walked come back to life. */
void revive(CtGref list, size_t died) {
  CtGref node = list;
  for (size_t k = 0; k < died; k++, node = node->next) find(node)->state = LIVE;
}

/* The first two words of a record that a plain vertex ring node's is
 * while it lives (of a reference node, holding nothing, held by nothing,
 * not the kernel's own, read by no frame), and once it has died. */
struct CellWords {
  CtNat32 bits, holders, held;
};
static_assert(sizeof(CellWords) == sizeof(Cell), "a record is its three words");
CellWords cell_words(SlotState state) {
  Cell c{};
  c.kind = SS_KIND_REF;
  c.state = state;
  CellWords w;
  memcpy(&w, &c, sizeof w);
  return w;
}
/* Made once at the library's load, not asked for at every ring. */
const CellWords live_node_words = cell_words(LIVE), dead_node_words = cell_words(DEAD);

/* ss_ring_retire in one walk, for a ring no frame reads and no place
 * names: each node dies as it is checked, with one compare of its record
 * against a plain live node's, and the roots that named one are emptied
 * once all have. A node that is no live reference node, or that something
 * holds, or a node of a ring the frame being drawn reads (with `frame`: a
 * frame is drawn, its rings' nodes marked), or a walk that does not come
 * back within the live nodes, brings back to life the nodes that died and
 * answers 0: the ring is then checked whole before any node dies.
 * Otherwise answers the number of nodes that died. */
size_t retire_plain_ring(CtGref list, bool frame) {
  const size_t bound = live_refs, named_count = root_count;
  /* A bit for each of the roots' nodes, by a few bits of its address: a
   * node whose bit is clear is named by no root (an empty root's bit costs
   * only the nodes that share it the compares). */
  uint64_t named_bits = 0;
  for (size_t k = 0; k < named_count; k++) named_bits |= 1ull << ((uintptr_t)*roots[k] >> 4 & 63);
  const CellWords &live = live_node_words, &dead = dead_node_words;
  const uintptr_t table = (uintptr_t)slots, table_bytes = size * sizeof(Slot);
  CtNat32 rooted = 0; /* a bit for each root that names a node */
  size_t died = 0;
  for (CtGref node = list;;) {
    Cell *s = find(node);
    CellWords w;
    if (s) memcpy(&w, s, sizeof w);
    if (!s || w.bits != live.bits || (w.holders | w.held) || died > bound) {
      revive(list, died);
      return 0;
    }
    memcpy(s, &dead, sizeof dead);
    if ((uintptr_t)s - table < table_bytes) note_dead((uintptr_t)node);
    died++;
    if (named_bits >> ((uintptr_t)node >> 4 & 63) & 1u)
      for (size_t k = 0; k < named_count; k++) rooted |= (CtNat32)(*roots[k] == node) << k;
    node = node->next;
    if (node == list) break;
  }
  if (frame && rooted) { /* a root's node that was not marked: refused there */
    revive(list, died);
    return 0;
  }
  live_refs -= died;
  if (rooted)
    for (size_t k = 0; k < named_count; k++)
      if (rooted >> k & 1u) *roots[k] = nullptr;
  return died;
}

} // namespace

/* ss_ring_retire the careful way: the whole ring is checked, and a frame
 * that reads it refused, before any node dies. */
[[gnu::noinline]] static CtStatus retire_checked_ring(CtGref list, CtString who) {
  /* The records of a ring's first nodes, kept from the check for the
   * deaths; a longer ring's further nodes are looked up again. */
  constexpr size_t KEPT = 16;
  Cell *kept[KEPT];
  size_t count = 0;
  for (CtGref node = list;; count++) {
    Cell *s = find(node);
    if (!s || s->state != LIVE || s->kind != SS_KIND_REF) return refuse(node, SS_KIND_REF, who);
    if (s->own) return refuse_owned(node, who);
    if (count < KEPT) kept[count] = s;
    node = node->next;
    if (node == list) break;
    if (count > live_refs) return ring_open(list, who);
  }
  count++;
  if (ss_frame_running()) {
    CtGref node = list;
    for (size_t k = 0; k < count; k++, node = node->next)
      if (ss_handle_is_root(node)) return ss_frame_refuse(who);
  }
  CtGref node = list;
  for (size_t k = 0; k < count; k++, node = node->next)
    die_as(k < KEPT ? kept[k] : find(node), node, SS_KIND_REF);
  return CV_STATUS_OK;
}

CtStatus ss_ring_retire(CtGref list, CtString who, CtNat32 *count) {
  if (count) *count = 0;
  if (!list) return CV_STATUS_OK;
  const bool frame = ss_frame_running();
  if (!(frame && framed_open) && !(place_kinds >> SS_KIND_REF & 1u)) {
    if (const size_t died = retire_plain_ring(list, frame)) {
      if (count) *count = (CtNat32)died;
      return CV_STATUS_OK;
    }
  }
  if (CtStatus s = retire_checked_ring(list, who)) return s;
  if (count) {
    CtGref node = list;
    do {
      ++*count;
      node = node->next;
    } while (node != list);
  }
  return CV_STATUS_OK;
}

static bool framed_push(CtGref node) {
  if (framed_count == framed_room) {
    const size_t want = framed_room ? framed_room * 2 : 256;
    CtGref *fresh = (CtGref *)realloc(framed_nodes, want * sizeof(CtGref));
    if (!fresh) return false;
    framed_nodes = fresh;
    framed_room = want;
  }
  framed_nodes[framed_count++] = node;
  return true;
}

void ss_ring_frame_mark(void) {
  for (size_t k = 0; k < root_count; k++) {
    const CtGref root = *roots[k];
    if (!root) continue;
    CtGref node = root;
    for (size_t steps = 0;; steps++) {
      Cell *s = find(node);
      if (!s || s->state != LIVE || s->kind != SS_KIND_REF || steps > live_refs) {
        framed_open = true;
        break;
      }
      if (!s->framed) {
        if (!framed_push(node)) {
          framed_open = true;
          break;
        }
        s->framed = 1;
      }
      node = node->next;
      if (node == root) break;
    }
  }
}

void ss_ring_frame_unmark(void) {
  for (size_t k = 0; k < framed_count; k++)
    if (Cell *s = find(framed_nodes[k])) s->framed = 0;
  framed_count = 0;
  framed_open = false;
}

bool ss_ring_in_frame(CtGref node) {
  if (!node || !ss_frame_running()) return false;
  if (framed_open) return true;
  const Cell *s = find(node);
  return s && s->state == LIVE && s->framed;
}

CtStatus ss_ring_may_change(CtGref node, CtString who) {
  if (!node) return CV_STATUS_OK;
  const Cell *s = find(node);
  if (!s || s->state != LIVE || s->kind != SS_KIND_REF) return refuse(node, SS_KIND_REF, who);
  if (s->own) return refuse_owned(node, who);
  if (ss_frame_running() && (framed_open || s->framed)) return ss_frame_refuse(who);
  return CV_STATUS_OK;
}

CtStatus ss_ring_may_take(CtGref list, CtString who) {
  if (!list) return CV_STATUS_OK;
  const Cell *s = find(list);
  if (!s || s->state != LIVE || s->kind != SS_KIND_REF) return refuse(list, SS_KIND_REF, who);
  if (ss_frame_running() && (framed_open || s->framed)) return ss_frame_refuse(who);
  return CV_STATUS_OK;
}

CtStatus ss_ring_may_append(CtGref a, CtGref b, CtString checked_by, CtString changed_by) {
  const Cell *records[2] = {a ? find(a) : nullptr, b ? find(b) : nullptr};
  const CtGref nodes[2] = {a, b};
  auto live_node = [](const Cell *s) { return s && s->state == LIVE && s->kind == SS_KIND_REF; };
  if (checked_by)
    for (int k = 0; k < 2; k++)
      if (nodes[k] && !live_node(records[k])) return refuse(nodes[k], SS_KIND_REF, checked_by);
  for (int k = 0; k < 2; k++) {
    if (!nodes[k]) continue;
    if (!live_node(records[k])) return refuse(nodes[k], SS_KIND_REF, changed_by);
    if (records[k]->own) return refuse_owned(nodes[k], changed_by);
    if (ss_frame_running() && (framed_open || records[k]->framed))
      return ss_frame_refuse(changed_by);
  }
  return CV_STATUS_OK;
}

CtStatus ss_ring_check_own(CtGref list, CtString who) {
  if (!list) return CV_STATUS_OK;
  CtGref node = list;
  do {
    if (ss_handle_owned(node)) return refuse_owned(node, who);
    node = node->next;
  } while (node != list);
  return CV_STATUS_OK;
}

int ss_ring_reaches(CtGref from, CtGref target) {
  CtGref node = from;
  for (size_t steps = 0; steps <= live_refs; steps++) {
    if (node == target) return 1;
    if (ss_handle_kind(node) != SS_KIND_REF) return -1;
    node = node->next;
    if (node == from) return 0;
  }
  return -1;
}

void ss_handle_each_heap(SsKind kind, void (*visit)(void *p)) {
  /* A death marks its record and never moves the table, so the walk
   * stays valid while visit lets objects die; a birth may, so the live
   * ones are taken first. */
  size_t count = 0;
  for (size_t k = 0; k < size; k++) count += slots[k].c.state == LIVE && slots[k].c.kind == kind;
  if (!count) return;
  uintptr_t *found = (uintptr_t *)malloc(count * sizeof(uintptr_t));
  if (!found) return;
  size_t n = 0;
  for (size_t k = 0; k < size && n < count; k++)
    if (slots[k].c.state == LIVE && slots[k].c.kind == kind) found[n++] = slots[k].p;
  for (size_t k = 0; k < n; k++)
    if (ss_handle_kind((const void *)found[k]) == kind) visit((void *)found[k]);
  free(found);
}

void ss_handle_reset(void) {
  holds_reset();
  free(framed_nodes);
  framed_nodes = nullptr;
  framed_count = framed_room = 0;
  framed_open = false;
  free(slots);
  slots = nullptr;
  size = used = live_refs = 0;
  dead_lo = UINTPTR_MAX;
  dead_hi = 0;
  for (size_t r = 0; r < region_size; r++) {
    free(regions[r].leaf);
  }
  free(regions);
  regions = nullptr;
  region_size = region_used = block_used = 0;
  last_region = {};
  last_block = &no_block;
  pages_seen_forget();
  known_forget();
  for (Block *&spare : spare_blocks) spare = nullptr;
  while (Slab *slab = slabs) {
    slabs = slab->older;
    free(slab);
  }
  slab_used = SLAB_BYTES;
  root_count = 0;
  for (Place &place : places) place = {};
  place_top = 0;
  place_kinds = 0;
  ss_frame_reset();
  for (bool &claimed : pool_claimed) claimed = false;
}
