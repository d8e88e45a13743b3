/* tr_tree.cpp - the tree primitive: species, creation and the class hooks
 * that expand a tree into its two textured squares. */
#include <string.h>

#include "core/mm_alloc.h"
#include "core/ss_data.h"
#include "core/ss_file.h"
#include "core/pg_services.h"
#include "core/ss_handle.h"
#include "core/xf_apply.h"
#include "core/xf_prim.h"
#include "shading/si_internal.h"
#include "interp/ss_journ.h"
#include "tr_vars.h"
#include "core/ss_flist.h"

namespace {

// Keeps the table of tree species and turns a species name, size, angle and position into a
// procedural primitive. Creation finds the species, makes sure its shared material exists, and
// builds an instance holding two texture-space shaders and a transform. The create hook copies the
// instance's settings onto the primitive, the expand hook turns them into two polygons, and the
// release hook frees the instance. All of it depends on the module state, so the module must be
// initialised first.
CtInt32 species_find(CtString name) {
  for (CtNat32 k = 0; k < tr_state->count; k++)
    if (!strcmp(tr_state->species[k].name, name)) return (CtInt32)k;
  return -1;
}

// The length limit leaves room for the terminating zero in the species' name and file buffers,
// which makes the later strcpy calls fit.
bool fits(CtString text) { return text && text[0] && strlen(text) <= CV_TREE_NAME_MAX; }

CtStatus set_prototype(CtMaterial m, CtShaderClass cls, CtString name) {
  return CvMaterialSetShaderByPrototype(m, cls, name);
}

/* The species' material, made on first use; null while its mask file
 * cannot be opened. */
CtMaterial species_material(TrSpecies *sp) {
  if (sp->material) return sp->material;
  char path[CV_TREE_DIRECTORY_MAX + CV_TREE_NAME_MAX + 1];
  snprintf(path, sizeof path, "%s%s", tr_state->directory, sp->file);
  // The file is opened only to learn whether it can be read, and closed at once; the shader
  // receives the path and reads the mask itself.
  FILE *f = ss_file_open(path, CV_FILE_READ);
  if (!f) return nullptr;
  CvFileClose(f);
  CtMaterial m = CvMaterialCreate();
  if (!m) return nullptr;
  CtStatus status = set_prototype(m, CV_SHADER_CLASS_COLOUR, "treemask");
  CtShader colour = CvMaterialGetShader(m, CV_SHADER_CLASS_COLOUR);
  CtData d;
  CvDataSetString(&d, path);
  // Statuses are OR-ed together so that one test of the failure bits after the last call covers
  // the whole set-up.
  if (colour) status |= si_shader_set_arg(colour, "file name", &d);
  status |= set_prototype(m, CV_SHADER_CLASS_REFLECTANCE, "constant");
  status |= set_prototype(m, CV_SHADER_CLASS_TRANSPARENCY, "plain");
  status |= set_prototype(m, CV_SHADER_CLASS_DISPLACEMENT, "none");
  if (!colour || (status & CV_STATUS_FAILED)) {
    CvMaterialDestroy(m);
    return nullptr;
  }
  // The material is kept only once it is complete. After a failure the field stays null, and the
  // next use tries again.
  ss_handle_place((void **)&sp->material, SS_KIND_MATERIAL, nullptr);
  ss_handle_place_set((void **)&sp->material, m);
  return m;
}

void set_float(CtShader shader, CtString name, CtFloat v) {
  CtData d;
  CvDataSetFloat(&d, v);
  si_shader_set_arg(shader, name, &d);
}

void set_point(CtShader shader, CtString name, const CtPoint &p) {
  CtData d;
  CvDataSetPoint(&d, &p);
  si_shader_set_arg(shader, name, &d);
}

void set_vector(CtShader shader, CtString name, const CtVector &v) {
  CtData d;
  CvDataSetVector(&d, &v);
  si_shader_set_arg(shader, name, &d);
}

// Accepts a half-built instance: fields not yet made are null from the memset at creation and are
// skipped.
void release_instance(TrInstance *t) {
  if (t->transform) CvTransformDestroy(t->transform);
  for (CtShader s : t->space)
    if (s) CvShaderDestroy(s);
  ss_flist_deallocate_own(tr_state->pool, t);
}

/* One square of the expanded tree: a temporary polygon in world
 * positions, its texture space following the transform. */
CtPrim square_polygon(const TrInstance *t, int k, const CtBounds &bounds, CtContents contents) {
  const TrSquare &sq = tr_state->square[k];
  CtPoint pts[4];
  // The corners are transformed here and passed as world positions, so the polygon needs no
  // transform of its own.
  for (int j = 0; j < 4; j++) xf_own_point(&pts[j], &sq.corner[j], t->transform);
  CtProp prop = CV_PROP_VERT_WORLD;
  CtData values;
  CvDataSetFloatPtr(&values, (CtFloat *)pts);
  CtPrim poly = CvPrimitiveCreatePolygon(4, 1, &prop, &values);
  if (!poly) return nullptr;
  CtData d;
  // This is the box of the whole tree, the same for both squares, not the flat extent of this one.
  CvDataSetFloatPtr(&d, (CtFloat *)&bounds);
  pg_prim_set_property(poly, CV_PROP_PRIM_BOUNDS, &d);
  // Asking again, rather than keeping the handle in the instance, makes the material anew if a
  // program has destroyed it since the tree was created.
  si_prim_set_material(poly, species_material(&tr_state->species[t->species]));
  si_prim_set_texture_space(poly, t->space[k]);
  pg_prim_set_sidedness(poly, CV_TRUE);
  pg_set_flags(poly, CvPrimitiveGetFlags(poly) | CV_PRIM_FLAG_TEMPORARY);
  CtPoint origin;
  CtVector normal, up;
  xf_own_point(&origin, &sq.origin, t->transform);
  xf_own_vector(&normal, &sq.normal, t->transform);
  xf_own_vector(&up, &tr_state->up, t->transform);
  // Replaces the unit-square values set at creation with ones in the same world positions as the
  // corners. The scaling is uniform, so the normal can be transformed as a plain vector and stay
  // perpendicular to its square.
  set_float(t->space[k], "scale", (CtFloat)t->size);
  set_point(t->space[k], "origin", origin);
  set_vector(t->space[k], "normal vector", normal);
  set_vector(t->space[k], "up vector", up);
  if (contents)
    pg_set_contents(
        poly, CvContentsUnionContents(CvPrimitiveGetContents(poly), contents, CV_GEOM_ENTITY_ALL));
  return poly;
}

} // namespace

// Answers the species' index, or -1 for a bad name or file, a full table or no module state. A
// known name wins before the file is looked at: adding "birch" again with another file answers its
// old index and keeps the old file.
CtInt32 CvSimpleTreeAdd(CtString name, CtString file) {
  TrState *s = tr_state;
  if (!s || !fits(name)) return -1;
  CtInt32 known = species_find(name);
  if (known >= 0) return known;
  if (!fits(file) || s->count >= CV_TREE_SPECIES_MAX) return -1;
  TrSpecies *sp = &s->species[s->count];
  memset(sp, 0, sizeof *sp);
  strcpy(sp->name, name);
  strcpy(sp->file, file);
  // The species array never moves, so this pointer into it holds until the module terminates.
  s->names[s->count] = sp->name;
  return (CtInt32)s->count++;
}

// The names array belongs to the module and is valid until it terminates; without a state the
// answers are 0 and null.
CtStatus CvSimpleTreeGetTypes(CtNat32 *count, CtString **names) {
  if (count) *count = tr_state ? tr_state->count : 0;
  if (names) *names = tr_state ? tr_state->names : nullptr;
  return 0;
}

/* Journalled as one call: the shaders and transform it makes inside belong
 * to the tree, which a replay makes again. */
SS_JOURNALLED(CtPrim, CvPrimitiveCreateSimpleTree,
              (CtString species, CtDouble size, CtDouble angle, CtPoint position), species, size,
              angle, position) {
  TrState *s = tr_state;
  if (!s || !species ||
      ss_finite("CvPrimitiveCreateSimpleTree", {size, angle, position.x, position.y, position.z}) ||
      !(size > 0))
    return nullptr;
  CtInt32 index = species_find(species);
  if (index < 0) return nullptr;
  TrInstance *t = (TrInstance *)ss_flist_allocate_own(s->pool);
  if (!t) return nullptr;
  memset(t, 0, sizeof *t);
  t->species = CtNat32(index);
  // Tested before any shader or transform exists, so handing the instance back to the pool is
  // enough. A missing mask file therefore fails the creation.
  if (!species_material(&s->species[index])) {
    ss_flist_deallocate_own(s->pool, t);
    return nullptr;
  }
  t->size = size;
  t->angle = angle;
  for (int k = 0; k < 2; k++) {
    t->space[k] = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "arbitrary plane");
    if (!t->space[k]) {
      release_instance(t);
      return nullptr;
    }
    set_float(t->space[k], "aspect ratio", 1.0f);
    set_point(t->space[k], "origin", s->square[k].origin);
    set_vector(t->space[k], "normal vector", s->square[k].normal);
    set_vector(t->space[k], "up vector", s->up);
  }
  t->transform = CvTransformCreate();
  if (!t->transform) {
    release_instance(t);
    return nullptr;
  }
  CtDoubleVector offset = {position.x, position.y, position.z};
  // The order matters: size, then turn about the vertical axis, then move. With size 3, angle 0
  // and x = 10, a corner at x = -0.5 goes to -1.5 and then 8.5; moving first would scale the
  // position as well.
  CvTransformScale(t->transform, size, size, size);
  CvTransformRotateAxis(t->transform, &s->rotation_point, &s->rotation_axis, angle);
  CvTransformTranslate(t->transform, &offset);
  t->bounds = s->bounds;
  // From here the primitive's class hooks work on this instance, and tr_hook_release frees it.
  CtPrim prim = pg_prim_create_procedural(s->cls, t);
  if (!prim) release_instance(t);
  return prim;
}

// The bounds given here are those of the unit tree, since the primitive also receives the
// transform; the expanded polygons get transformed bounds instead.
CtStatus tr_hook_create(CtPrim prim, void *data) {
  TrInstance *t = (TrInstance *)data;
  CtData d;
  CvDataSetFloatPtr(&d, (CtFloat *)&t->bounds);
  CtStatus status = pg_prim_set_property(prim, CV_PROP_PRIM_BOUNDS, &d);
  status |= si_prim_set_material(prim, species_material(&tr_state->species[t->species]));
  status |= xf_prim_set_transform(prim, t->transform);
  status |= pg_prim_set_sidedness(prim, CV_TRUE);
  return status;
}

CtStatus tr_hook_release(CtPrim, void *data) {
  // Without a state the pool is already gone, so there is nothing to return the instance to.
  if (tr_state && data) release_instance((TrInstance *)data);
  return 0;
}

CtPref tr_hook_expand(CtPrim, void *data, CtContents contents, CtExpand) {
  const TrInstance *t = (const TrInstance *)data;
  if (!tr_state || !t) return nullptr;
  CtBounds bounds;
  xf_own_bounds(&bounds, &t->bounds, t->transform);
  CtPref result = nullptr;
  for (int k = 0; k < 2; k++) {
    CtPrim poly = square_polygon(t, k, bounds, contents);
    // A square that cannot be made is left out, so the list may hold one polygon, or be null when
    // both fail.
    if (poly) result = CvPrimitiveReferenceAppend(result, CvPrimitiveReferenceCreate(poly));
  }
  return result;
}
