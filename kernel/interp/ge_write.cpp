/* ge_write.cpp - geometry output: polygon and mesh primitives and the
 * scene written as command-language statements.
 *
 * Every statement is complete or absent: what a primitive needs (its
 * vertex properties) is checked before its first line is written, so an
 * interrupted or refused primitive leaves no half statement behind. A
 * mesh's index lists number the vertices through the first float of each
 * vertex's screen position, which the writer adds to the contents when it
 * is missing.
 *
 * A write that goes wrong (a full device, a file opened for reading) is
 * answered as a failure: every write and the flush that ends an output
 * are checked, and the writing stops at the next primitive. */
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>

#include "ge_vars.h"
#include "core/ss_file.h"
#include "core/ss_handle.h"

namespace {

constexpr CtInt32 kPerLine = 16; /* entries of a mesh list line */
constexpr CtInt32 kNamesPerLine = 4;

typedef unsigned long long Name;

Name name_of(const void *p) { return (Name)(uintptr_t)p; }

/* Appends to the text buffer; flush writes it out. */
struct Text {
  size_t used = 0;
  void add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    char *text = ge_state->text;
    if (used > sizeof ge_state->text - 64) flush();
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text + used, sizeof ge_state->text - used, format, args);
    va_end(args);
    if (n > 0)
      used +=
          (size_t)n < sizeof ge_state->text - used ? (size_t)n : sizeof ge_state->text - used - 1;
  }
  void flush() {
    if (!used) return;
    if (ge_state->file) {
      errno = 0;
      if (fprintf(ge_state->file, "%s", ge_state->text) < 0) {
        ge_state->write_failed = true;
        ss_file_note_failure(ge_state->file, errno != 0 ? errno : EIO);
      }
    } else
      CvDriverTextOutput(nullptr, ge_state->text);
    used = 0;
    ge_state->text[0] = 0;
  }
};

bool interrupted() {
  GeState *s = ge_state;
  if (s->status_word && (*s->status_word & CV_STATUS_INTERRUPTED)) return true;
  if (s->check_interrupt && s->check_interrupt() != 0) {
    if (s->status_word) *s->status_word |= CV_STATUS_INTERRUPTED;
    return true;
  }
  return false;
}

void *at(const void *block, CtInt32 offset) {
  void *v = nullptr;
  if (block && offset >= 0) memcpy(&v, (const unsigned char *)block + offset, sizeof v);
  return v;
}

void *prim_pointer(CtPrim prim, CtProp prop) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, prop, &d) || !d.value.ptr) return nullptr;
  return *(void **)d.value.ptr;
}

const GeOffsets &offsets_of(CtPrim prim) {
  GeOffsets &o = ge_state->offsets;
  CtContents c = CvPrimitiveGetContents(prim);
  if (c != o.contents) {
    o.contents = c;
    o.poly_next = CvContentsFindOffset(c, CV_PROP_POLY_NEXT);
    o.poly_vrefs = CvContentsFindOffset(c, CV_PROP_POLY_VREFS);
    o.vert_world = CvContentsFindOffset(c, CV_PROP_VERT_WORLD);
    o.vert_screen = CvContentsFindOffset(c, CV_PROP_VERT_SCREEN);
    o.vert_colour = CvContentsFindOffset(c, CV_PROP_VERT_COLOUR);
    o.vert_normal = CvContentsFindOffset(c, CV_PROP_VERT_NORMAL);
    o.vert_next = CvContentsFindOffset(c, CV_PROP_VERT_NEXT);
  }
  return o;
}

/* The vertex properties written, in their written order. */
struct VertexProps {
  CtInt32 count = 0;
  CtInt32 offset[3];
  const char *name[3];
  explicit VertexProps(const GeOffsets &o) {
    const CtInt32 offsets[3] = {o.vert_world, o.vert_normal, o.vert_colour};
    const char *names[3] = {"CV_PROP_VERT_WORLD", "CV_PROP_VERT_NORMAL", "CV_PROP_VERT_COLOUR"};
    for (int k = 0; k < 3; k++)
      if (offsets[k] >= 0) {
        offset[count] = offsets[k];
        name[count++] = names[k];
      }
  }
  void header(Text &t) const {
    t.add("   %d [", count);
    for (CtInt32 k = 0; k < count; k++) t.add(" %s", name[k]);
    t.add(" ] \\\n");
  }
};

void values(Text &t, const void *vertex, CtInt32 offset) {
  CtFloat f[3] = {0, 0, 0};
  if (vertex) memcpy(f, (const unsigned char *)vertex + offset, sizeof f);
  t.add("      %g   %g   %g \\\n", (double)f[0], (double)f[1], (double)f[2]);
}

/* Calls fn on each item of a ring held by its tail. */
template <typename Fn>
void each_ref(CtGref ring, Fn fn) {
  if (!ring) return;
  for (CtGref node = ring->next;; node = node->next) {
    fn(node->item);
    if (node == ring) break;
  }
}

/* Calls fn on each block of a chain linked through next_offset. */
template <typename Fn>
void each_block(void *first, CtInt32 next_offset, Fn fn) {
  for (void *x = first; x;) {
    void *next = at(x, next_offset);
    if (!fn(x)) return;
    if (next_offset < 0 || !next || next == first || next == x) return;
    x = next;
  }
}

/* Adds the screen position to prim's contents when it lacks it. */
CtStatus ensure_screen(CtPrim prim) {
  CtContents c = CvPrimitiveGetContents(prim);
  if (CvContentsFindOffset(c, CV_PROP_VERT_SCREEN) >= 0) return 0;
  CtProp screen = CV_PROP_VERT_SCREEN;
  CtContents wider = CvContentsUnion(c, 1, &screen);
  if (!wider) return CV_STATUS_ERROR_FAILED;
  return CvPrimitiveSetContents(prim, wider);
}

void sidedness(Text &t, CtPrim prim, const void *name) {
  if (CvPrimitiveGetFlags(prim) & CV_PRIM_FLAG_SIDED)
    t.add("\nCvPrimitiveSetSidedness P%016llx TRUE\n", name_of(name));
}

/* One polygon statement: the polygon's vertices under name. */
CtStatus write_polygon(CtPrim prim, CtPoly poly, const void *name) {
  const GeOffsets &o = offsets_of(prim);
  const VertexProps props(o);
  if (!props.count) return CV_STATUS_ERROR_FAILED;
  CtVref ring = (CtVref)at(poly, o.poly_vrefs);
  CtInt32 n = 0;
  each_ref(ring, [&](void *) { n++; });
  Text t;
  t.add("\nP%016llx = CvPrimitiveCreatePolygon %d \\\n", name_of(name), n);
  props.header(t);
  for (CtInt32 k = 0; k < props.count; k++) {
    t.add("   [ \\\n");
    each_ref(ring, [&](void *v) { values(t, v, props.offset[k]); });
    t.add("   ] \\\n");
  }
  sidedness(t, prim, name);
  t.flush();
  return 0;
}

/* A list line of one entry per polygon, kPerLine a line. */
template <typename Fn>
void polygon_list(Text &t, void *first, CtInt32 next_offset, Fn entry) {
  t.add("   [ \\\n   ");
  CtInt32 k = 0;
  each_block(first, next_offset, [&](void *p) {
    entry((CtPoly)p);
    if (++k % kPerLine == 0) {
      t.add(" \\\n");
      t.flush();
      t.add("   ");
    }
    return true;
  });
  t.add(" \\\n   ] \\\n");
}

CtStatus write_mesh(CtPrim prim) {
  CtStatus status = ensure_screen(prim);
  if (status) return status;
  const GeOffsets &o = offsets_of(prim);
  const VertexProps props(o);
  if (!props.count) return CV_STATUS_ERROR_FAILED;
  void *polys = prim_pointer(prim, CV_PROP_PRIM_POLYS);
  void *verts = prim_pointer(prim, CV_PROP_PRIM_VERTS);
  /* The interrupt is polled while counting, before the first line, so
   * that an interrupted mesh writes nothing. */
  CtInt32 npolys = 0;
  bool stopped = false;
  each_block(polys, o.poly_next, [&](void *) {
    if (interrupted()) return !(stopped = true);
    return ++npolys, true;
  });
  if (stopped) return CV_STATUS_INTERRUPTED;
  CtFloat number = 0; /* the vertices' numbers, read back by the index lists */
  each_block(verts, o.vert_next, [&](void *v) {
    memcpy((unsigned char *)v + o.vert_screen, &number, sizeof number);
    number += 1;
    return true;
  });
  auto vertex_count = [&](CtPoly p) {
    CtInt32 n = 0;
    each_ref((CtVref)at(p, o.poly_vrefs), [&](void *) { n++; });
    return n;
  };
  Text t;
  t.add("\nP%016llx = CvPrimitiveCreateMesh %d \\\n", name_of(prim), npolys);
  polygon_list(t, polys, o.poly_next, [&](CtPoly) { t.add(" 1"); });
  polygon_list(t, polys, o.poly_next, [&](CtPoly p) { t.add("  %d", vertex_count(p)); });
  t.add("   [ \\\n");
  each_block(polys, o.poly_next, [&](void *p) {
    t.add("   ");
    CtVref ring = (CtVref)at(p, o.poly_vrefs);
    CtInt32 k = 0, n = vertex_count((CtPoly)p);
    each_ref(ring, [&](void *v) {
      CtFloat f = 0;
      memcpy(&f, (const unsigned char *)v + o.vert_screen, sizeof f);
      t.add("  %d", (CtInt32)f);
      if (++k % kPerLine == 0 && k < n) {
        t.add(" \\\n");
        t.flush();
        t.add("      ");
      }
    });
    t.add(" \\\n");
    t.flush();
    return true;
  });
  t.add("   ] \\\n");
  props.header(t);
  for (CtInt32 k = 0; k < props.count; k++) {
    t.add("   [ \\\n");
    each_block(verts, o.vert_next, [&](void *v) {
      values(t, v, props.offset[k]);
      return true;
    });
    t.add("   ] \\\n");
  }
  sidedness(t, prim, prim);
  t.flush();
  return 0;
}

CtStatus write_primitive(CtPrim prim) {
  switch (CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK) {
  case CV_PRIM_TYPE_POLY: {
    CtStatus status = ensure_screen(prim);
    if (status) return status;
    return write_polygon(prim, (CtPoly)prim_pointer(prim, CV_PROP_PRIM_POLYS), prim);
  }
  case CV_PRIM_TYPE_MESH: return write_mesh(prim);
  default: return 0;
  }
}

bool written_type(CtPrim prim) {
  const CtPrimType type = CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK;
  return type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH;
}

void begin_output() {
  GeState *s = ge_state;
  s->write_failed = false;
  s->had_error = s->file && ferror(s->file);
}

/* The status of an output once its text is flushed to the file: a write
 * that went wrong turns success into a failure. */
CtStatus end_output(CtStatus status) {
  GeState *s = ge_state;
  errno = 0;
  if (s->file && (fflush(s->file) != 0 || (!s->had_error && ferror(s->file)))) {
    s->write_failed = true;
    ss_file_note_failure(s->file, errno != 0 ? errno : EIO);
  }
  return status == 0 && s->write_failed ? CV_STATUS_ERROR_FAILED : status;
}

CtStatus finish(CtStatus status) {
  status = end_output(status);
  if (ge_state->status_word) *ge_state->status_word = status;
  return status;
}

void clear_status() {
  if (ge_state->status_word) *ge_state->status_word = 0;
  begin_output();
}

} // namespace

static CtStatus write_scene(void) {
  CtPref list = CvPrimitiveListGet();
  if (!list) return 0;
  CtInt32 written = 0;
  CtStatus status = 0;
  for (CtGref node = list->next;; node = node->next) {
    if (interrupted()) return CV_STATUS_INTERRUPTED;
    CtPrim prim = (CtPrim)node->item;
    if (prim && written_type(prim)) {
      status = write_primitive(prim);
      if (status) return status;
      if (ge_state->write_failed) return CV_STATUS_ERROR_FAILED;
      written++;
    }
    if (node == list) break;
  }
  if (!written) return 0;
  /* Polled before the list statement's first line, which is then written
   * whole. */
  for (CtGref node = list->next;; node = node->next) {
    if (interrupted()) return CV_STATUS_INTERRUPTED;
    if (node == list) break;
  }
  Text t;
  t.add("\nP%016llx = CvPrimitiveListCreate %d \\\n   [ \\\n      ", name_of(list), written);
  CtInt32 k = 0;
  for (CtGref node = list->next;; node = node->next) {
    CtPrim prim = (CtPrim)node->item;
    if (prim && written_type(prim)) {
      t.add(" P%016llx", name_of(prim));
      if (++k % kNamesPerLine == 0) {
        t.add(" \\\n");
        t.flush();
        t.add("      ");
      }
    }
    if (node == list) break;
  }
  t.add(" \\\n   ] \\\n\nCvPrimitiveListSet P%016llx \n", name_of(list));
  t.flush();
  return 0;
}

/* True when the file set was closed since (the kernel's record says so):
 * the control forgets it and nothing is written. */
bool file_closed() {
  GeState *s = ge_state;
  if (!ss_handle_check_foreign(s->file, SS_KIND_FILE, "geometry output")) return false;
  s->file = nullptr;
  return true;
}

CtStatus ge_write_scene(void) {
  if (file_closed()) return CV_STATUS_WARNING_ARGUMENT;
  begin_output();
  return end_output(write_scene());
}

CtStatus CvPrimitiveOutput(CtPrim prim) {
  if (!ge_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (file_closed()) return CV_STATUS_WARNING_ARGUMENT;
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveOutput")) return CV_STATUS_WARNING_ARGUMENT;
  clear_status();
  if (!prim) return finish(0);
  return finish(write_primitive(prim));
}

CtStatus CvPolygonOutput(CtPrim prim, CtPoly poly) {
  if (ge_state && file_closed()) return CV_STATUS_WARNING_ARGUMENT;
  if (!ge_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPolygonOutput")) return CV_STATUS_WARNING_ARGUMENT;
  clear_status();
  if (!prim) return finish(0);
  const GeOffsets &o = offsets_of(prim);
  if (o.vert_screen < 0) return finish(CV_STATUS_FAILED);
  if (poly) return finish(write_polygon(prim, poly, poly));
  CtStatus status = 0;
  each_block(prim_pointer(prim, CV_PROP_PRIM_POLYS), o.poly_next, [&](void *p) {
    if (interrupted())
      status = CV_STATUS_INTERRUPTED;
    else
      status = write_polygon(prim, (CtPoly)p, p);
    return status == 0 && !ge_state->write_failed;
  });
  return finish(status);
}
