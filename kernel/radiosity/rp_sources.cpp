/* rp_sources.cpp - primary sources made from the active lights, the
 * cursor that walks them (and an area light's patches), and the choice of
 * the shooters of each step: primary sources first, then the receiver
 * patches holding the most unshot power. */
#include <cmath>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "rp_internal.h"
#include "rp_msgs.h"
#include "core/ss_flist.h"

namespace {

// Turns the active lights into a list of primary sources and serves each step its shooters.
// rp_make_sources builds the list, rp_rewind_sources puts the cursor at its head, and
// rp_select_shooters draws from the cursor first and then from the receiver patches with the most
// unshot power. Shooters are fresh pool records, separate from the primaries, so the caller can
// give them back with rp_release_shooters after each step while the primaries stay for another
// run.
bool get_colour(CtShader light, const char *name, CtFloat out[3]) {
  CtData d;
  // On failure out keeps what the caller put there, so defaults must be set beforehand.
  if (CvShaderGetArg(light, name, &d)) return false;
  for (int k = 0; k < 3; k++) out[k] = d.value.floats[k];
  return true;
}

RpEntity *entity_of(CtPrim prim) {
  for (RpEntity *e = rp_state->entities; e; e = e->next)
    if (e->scene == prim) return e;
  return nullptr;
}

void set_vertex_colours(RpEntity *e, const CtFloat colour[3]) {
  rp_props_offsets(e->copy);
  for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first))
    std::memcpy(rp_colour(v), colour, 3 * sizeof(CtFloat));
}

void append(RpSource **head, RpSource **tail, RpSource *s) {
  if (*tail)
    (*tail)->next = s;
  else
    *head = s;
  *tail = s;
}

/* The cursor's patch walk: the current mesh's patches, then the next
 * mesh's. */
RpPatch *next_cursor_patch(void) {
  RpState *s = rp_state;
  // A loop rather than a single step, so that meshes without patches are passed over.
  while (!s->cursor_patch && s->cursor_mesh) {
    s->cursor_mesh = s->cursor_mesh->next;
    s->cursor_patch = s->cursor_mesh ? s->cursor_mesh->patches : nullptr;
  }
  RpPatch *p = s->cursor_patch;
  if (p) s->cursor_patch = p->next;
  return p;
}

// The one place the cursor moves to another source, which keeps the mesh and patch positions in
// step with it. Sources other than area lights get a null patch walk.
void set_cursor(RpSource *source) {
  RpState *s = rp_state;
  s->cursor = source;
  s->cursor_mesh =
      source && source->kind == RP_SOURCE_AREA && source->entity ? source->entity->mesh : nullptr;
  s->cursor_patch = s->cursor_mesh ? s->cursor_mesh->patches : nullptr;
}

RpSource *patch_shooter(RpPatch *p) {
  RpSource *shooter = rp_source_new(RP_SOURCE_PATCH);
  if (!shooter) return nullptr;
  shooter->patch = p;
  // The power is a snapshot of unshot power times the owner's average colour: 2 unshot at an
  // average of 0.5 shoots 1. Clearing the patch is left to rp_iterate, after the gathering.
  const CtColour &c = p->owner->average;
  shooter->power[0] = p->unshot[0] * c.red;
  shooter->power[1] = p->unshot[1] * c.green;
  shooter->power[2] = p->unshot[2] * c.blue;
  return shooter;
}

/* The next shooter of the primary cursor; null when it is exhausted. */
RpSource *take_primary(void) {
  RpState *s = rp_state;
  while (s->cursor) {
    RpSource *c = s->cursor;
    if (c->kind == RP_SOURCE_AREA) {
      // An area light gives one shooter for each patch, and the cursor moves on when its patches
      // run out.
      if (RpPatch *p = next_cursor_patch()) return patch_shooter(p);
      set_cursor(c->next);
      continue;
    }
    RpSource *copy = rp_source_new(c->kind);
    if (!copy) return nullptr;
    *copy = *c;
    // The copied link still points into the primary list; kept, it would make rp_release_shooters
    // free the primaries.
    copy->next = nullptr;
    set_cursor(c->next);
    return copy;
  }
  return nullptr;
}

CtFloat weight(const RpPatch *p) { return rp_patch_unshot(p); }

/* The k receiver patches of most unshot power, as shooters; none (with
 * warning 508) when fewer than k hold any. */
void select_secondary(CtNat32 k, RpSource **head, RpSource **tail) {
  RpState *s = rp_state;
  // The old contents are not needed, so the buffers are replaced rather than grown in place. They
  // are kept between steps.
  if (k > s->selected_capacity) {
    mm_free(s->selected);
    mm_free(s->selected_weight);
    s->selected = static_cast<RpPatch **>(mm_alloc(k * sizeof(RpPatch *)));
    s->selected_weight = static_cast<CtFloat *>(mm_alloc(k * sizeof(CtFloat)));
    s->selected_capacity = s->selected && s->selected_weight ? k : 0;
    if (!s->selected_capacity) {
      rp_memory_failed();
      return;
    }
  }
  if (!s->patch_array && rp_patch_array() != CV_STATUS_OK) return;
  // Zero weights mark empty slots, so a patch without unshot power cannot enter the list.
  for (CtNat32 j = 0; j < k; j++) s->selected[j] = nullptr, s->selected_weight[j] = 0;
  for (CtNat32 i = 1; i <= s->patch_array_count; i++) {
    RpPatch *p = s->patch_array[i];
    const CtFloat w = weight(p);
    // Keeps the k best in falling order by insertion. With k = 3, weights 5, 2, 7, 4 leave 7, 5,
    // 4: the 7 shifts both others down and the 4 replaces the 2. The strict comparison keeps the
    // earlier patch on a tie. k must be at least 1, as the last slot is read here.
    if (!(w > s->selected_weight[k - 1])) continue;
    CtNat32 j = k - 1;
    while (j > 0 && w > s->selected_weight[j - 1]) {
      s->selected[j] = s->selected[j - 1];
      s->selected_weight[j] = s->selected_weight[j - 1];
      j--;
    }
    s->selected[j] = p;
    s->selected_weight[j] = w;
  }
  // The last slot is filled last, so a zero there means fewer than k patches qualified.
  if (s->selected_weight[k - 1] == 0) {
    ss_diag_begin(CV_SEVERITY_WARNING, RP_MSG_NO_UNSHOT, CV_MODULE_RADIOSITY);
    ss_diag_post();
    return;
  }
  for (CtNat32 j = 0; j < k; j++)
    if (RpSource *shooter = patch_shooter(s->selected[j])) append(head, tail, shooter);
}

} // namespace

CtStatus rp_sources_initialise(void) {
  RpState *s = rp_state;
  s->source_pool = CvFreeListCreate(CV_MODULE_RADIOSITY << 16 | 0xe, sizeof(RpSource));
  if (!s->source_pool) return CV_STATUS_ERROR_MEMORY;
  if (rp_patterns_build()) return CV_STATUS_ERROR_MEMORY;
  s->min_samples = s->max_samples = 1;
  s->ff_accuracy = 0;
  s->ambient_on = CV_FALSE;
  s->converge = 0;
  return 0;
}

// Rebuilds the array from scratch. Entries run from 1 to patch_array_count, with slot 0 null,
// hence the extra element. Entities turned into lights are left out, since their patches shoot
// through the cursor.
CtStatus rp_patch_array(void) {
  RpState *s = rp_state;
  rp_patch_array_free();
  auto *array =
      static_cast<RpPatch **>(mm_alloc(((size_t)s->count.patches + 1) * sizeof(RpPatch *)));
  if (!array) {
    rp_memory_failed();
    return CV_STATUS_ERROR_MEMORY;
  }
  CtNat32 n = 0;
  array[0] = nullptr;
  for (RpEntity *e = s->entities; e; e = e->next) {
    if ((e->kind & RP_KIND_MASK) != RP_KIND_RECEIVER) continue;
    for (RpMesh *m = e->mesh; m; m = m->next)
      for (RpPatch *p = m->patches; p && n < s->count.patches; p = p->next) array[++n] = p;
  }
  s->patch_array = array;
  s->patch_array_count = n;
  return CV_STATUS_OK;
}

void rp_patch_array_free(void) {
  RpState *s = rp_state;
  mm_free(s->patch_array);
  // A null array is what makes select_secondary build a new one.
  s->patch_array = nullptr;
  s->patch_array_count = 0;
}

void rp_sources_terminate(void) {
  RpState *s = rp_state;
  rp_patch_array_free();
  rp_patterns_free();
  if (s->source_pool) CvFreeListDestroy(s->source_pool);
  s->source_pool = nullptr;
  // These point into the pool just destroyed.
  s->primaries = s->cursor = nullptr;
}

// The record belongs to the pool and goes back through rp_release_shooters.
RpSource *rp_source_new(CtNat32 kind) {
  auto *source = static_cast<RpSource *>(ss_flist_allocate_own(rp_state->source_pool));
  if (!source) {
    rp_memory_failed();
    return nullptr;
  }
  *source = RpSource{};
  source->kind = kind;
  return source;
}

CtStatus rp_make_sources(void) {
  RpState *s = rp_state;
  RpSource *head = nullptr, *tail = nullptr;
  CtSref lights = CvLightListGet();
  CtSref r = lights;
  if (r) do {
      // The list is circular and entered at its last item, so stepping first visits the lights in
      // order; a skipped light still reaches the end test.
      r = r->next;
      CtShader light = static_cast<CtShader>(r->item);
      CtShaderClass cls;
      CtString name = nullptr;
      if (!light || CvShaderEnquire(light, &cls, &name, nullptr, nullptr) || !name) continue;
      RpSource *source = nullptr;
      if (!std::strcmp(name, "area")) {
        CtData d;
        CtPrim prim =
            CvShaderGetArg(light, "primitive", &d) ? nullptr : static_cast<CtPrim>(d.value.ptr);
        if (!prim) continue;
        RpEntity *e = entity_of(prim);
        if (!e) {
          /* Geometry outside the scene is solved too, when it is polygons. */
          const CtPrimType type = CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK;
          if (type != CV_PRIM_TYPE_POLY && type != CV_PRIM_TYPE_MESH) continue;
          if (!(e = rp_entity_create(prim))) return CV_STATUS_FAILED_MEMORY;
        }
        if (!(source = rp_source_new(RP_SOURCE_AREA))) return CV_STATUS_FAILED_MEMORY;
        source->geometry = prim;
        source->entity = e;
        // Replaces just the kind and keeps the other flags, such as those for normals. From here
        // on the entity is no receiver to rp_patch_array.
        e->kind = (e->kind & ~RP_KIND_MASK) | RP_KIND_LIGHT;
        e->light = source;
        get_colour(light, "unshot", source->power);
        set_vertex_colours(e, source->power);
      } else if (!std::strcmp(name, "point")) {
        if (!(source = rp_source_new(RP_SOURCE_POINT))) return CV_STATUS_FAILED_MEMORY;
        get_colour(light, "power", source->power);
        get_colour(light, "location", source->xyz);
      } else if (!std::strcmp(name, "distant")) {
        if (!(source = rp_source_new(RP_SOURCE_DISTANT))) return CV_STATUS_FAILED_MEMORY;
        // A missing end point counts as the origin.
        CtFloat from[3] = {}, to[3] = {};
        get_colour(light, "power", source->power);
        get_colour(light, "location", from);
        get_colour(light, "to", to);
        CtFloat d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        const CtFloat len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // If both points coincide the direction is zero, and rp_gather then finds no positive
        // cosine and skips the light.
        for (int k = 0; k < 3; k++) source->xyz[k] = len > 0 ? d[k] / len : 0;
      } else {
        continue;
      }
      append(&head, &tail, source);
      s->primary_count++;
    } while (r != lights);
  s->primaries = head;
  // Nothing is shot from the new list until rp_rewind_sources moves the cursor to its head.
  set_cursor(nullptr);
  return 0;
}

void rp_rewind_sources(void) { set_cursor(rp_state->primaries); }

// Returns up to refine_every shooters, or null when there are none, which ends rp_iterate's loop.
// With 10 wanted and 4 primaries left, 6 come from the patches; if fewer than 6 hold power, the
// step has just the 4.
RpSource *rp_select_shooters(CtExecute code, CtInt32 remaining) {
  RpState *s = rp_state;
  RpSource *head = nullptr, *tail = nullptr;
  CtNat32 n = s->refine_every;
  if (n <= 1) {
    if (RpSource *p = take_primary()) return p;
    if (code != CV_EXECUTE_RAD_SIMULATE_PRIMARY) select_secondary(1, &head, &tail);
    return head;
  }
  // Keeps a batch from passing the requested iterations: 10 a step with 3 remaining gives 3.
  if (code == CV_EXECUTE_RAD_SIMULATE_ITERATE && remaining < (CtInt32)n)
    n = remaining > 0 ? (CtNat32)remaining : 1;
  CtNat32 taken = 0;
  for (; taken < n; taken++) {
    RpSource *p = take_primary();
    if (!p) break;
    append(&head, &tail, p);
  }
  if (taken < n && code != CV_EXECUTE_RAD_SIMULATE_PRIMARY)
    select_secondary(n - taken, &head, &tail);
  return head;
}

void rp_release_shooters(RpSource *list) {
  while (list) {
    // The link must be read before the record goes back to the pool.
    RpSource *next = list->next;
    ss_flist_deallocate_own(rp_state->source_pool, list);
    list = next;
  }
}

void rp_sources_reset(const char *keyword) {
  RpState *s = rp_state;
  rp_patch_array_free(); /* every reset may change the patches */
  // The sources are kept and shot again from the first; the wider keywords discard them, so
  // rp_make_sources has to run anew.
  if (!std::strcmp(keyword, "radiosity")) {
    rp_rewind_sources();
  } else if (!std::strcmp(keyword, "module") || !std::strcmp(keyword, "all")) {
    rp_release_shooters(s->primaries);
    s->primaries = nullptr;
    s->primary_count = 0;
    set_cursor(nullptr);
  }
}
