/* si_shadow.cpp - shadows: the depth maps a light keeps (rendered from the
 * light by the A-buffer renderer's shadow-map execute, cropped to what
 * they saw) and the shadow rays traced through the ray tracer.
 *
 * A map render makes the shadow casters the scene, empties the light list
 * and renders from the light into one heap block (six cube faces for a
 * point light, one face otherwise); the scene, the view and the light
 * list are restored whatever happens. A transparent shadow ray continues
 * through surfaces whose transparency or glass-like reflectance lets
 * light through, filtering the light's colour; its passes are bounded by
 * the ray tracer's level, like every other nested ray. */
#include <cmath>
#include <cstring>

#include "core/pg_services.h"
#include "core/ss_handle.h"
#include "core/ss_modules.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "cv_raytrace.h"
#include "si_internal.h"
#include "si_light.h"
#include "si_msgs.h"
#include "st_light.h"
#include "interp/ss_journ.h"

#define SI_SHADOW_MAX_RESOLUTION 8192
#define SI_SHADOW_EXECUTE 0x200003u /* the A-buffer's shadow-map execute */
#define SI_ROW_OUTPUT 0xc0001u      /* the scanline renderer's row output */
#define SI_FAR 1e20f

/* The light's number in the current light list (1 for the first), 0 for a
 * light the list does not hold: a message names a light by it, never by
 * its address. */
static CtInt32 si_light_number(CtShader light) {
  CtSref list = si_state ? si_state->light_list : nullptr;
  if (!list) return 0;
  CtInt32 number = 0;
  for (CtGref node = list->next;; node = node->next) { /* the ring's tail holds it */
    ++number;
    if (node->item == light) return number;
    if (node == list) return 0;
  }
}

static void si_post_light(CtStatus status, CtInt32 message, CtShader light) {
  ss_diag_begin(status, message, CV_MODULE_SHADER);
  ss_diag_arg_int(si_light_number(light));
  ss_diag_post();
}

/* ---- the shadow scene ------------------------------------------------------- */

/* Appends the shadow casters of a ring to *out; groups by their members. */
static bool si_add_casters(CtPref ring, CtPref *out) {
  if (!ring) return true;
  for (CtPref node = ring->next;; node = node->next) {
    if (si_poll_interrupt() || (si_state->status_word && *si_state->status_word)) return false;
    CtPrim prim = CvPrimitiveReferenceGetPrim(node);
    if (prim) {
      CtPrimFlag flags = CvPrimitiveGetFlags(prim);
      if ((flags & CV_PRIM_TYPE_MASK) == CV_PRIM_TYPE_GROUP) {
        CtPref members = CvPrimitiveExpand(prim, nullptr, CV_EXPAND_POLYGONS);
        bool ok = si_add_casters(members, out);
        if (members) CvPrimitiveReferenceDestroy(members, CV_FALSE);
        if (!ok) return false;
      } else if (!(flags & CV_PRIM_FLAG_NO_SHADOW_CAST)) {
        CtPref r = CvPrimitiveReferenceCreate(prim);
        if (!r) return false;
        *out = *out ? CvPrimitiveReferenceAppend(*out, r) : r;
      }
    }
    if (node == ring) break;
  }
  return true;
}

/* ---- map renders ------------------------------------------------------------- */

static struct {
  CtFloat *block;
  CtInt32 resolution;
  CtInt32 face;
} si_map_target;

static CtStatus si_map_row(CtInt32 y, void *row) {
  CtInt32 r = si_map_target.resolution;
  if (y < 0 || y >= r || !si_map_target.block) return 0;
  std::memcpy(si_map_target.block + ((size_t)si_map_target.face * r + y) * r, row,
              (size_t)r * sizeof(CtFloat));
  return 0;
}

static CtStatus si_render_face(CtInt32 face, CtPoint *from, CtPoint *to, CtVector *up,
                               CtEnum projection, CtDouble angle) {
  si_map_target.face = face;
  CtStatus status = CvViewSetPinhole(nullptr, from, to, up, projection, angle);
  status |= CvViewAutoClipping(nullptr);
  if (status) return status;
  return ss_execute_nested(SI_SHADOW_EXECUTE);
}

static CtVector si_normalised(CtVector v) {
  CtDouble l = std::sqrt((CtDouble)v.x * v.x + (CtDouble)v.y * v.y + (CtDouble)v.z * v.z);
  if (l > 0) v.x = (CtFloat)(v.x / l), v.y = (CtFloat)(v.y / l), v.z = (CtFloat)(v.z / l);
  return v;
}

static CtVector si_cross(const CtVector &a, const CtVector &b) {
  return CtVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/* Fits an orthographic view along the distant light over the scene's
 * bounds and renders it. */
static CtStatus si_render_distant(StLightData *light) {
  CtVector d = {light->to.x - light->distant_location.x, light->to.y - light->distant_location.y,
                light->to.z - light->distant_location.z};
  d = si_normalised(d);
  CtVector x = si_normalised(si_cross(d, light->up));
  CtVector y = si_normalised(si_cross(d, x));
  CtPoint eye = light->distant_location;
  CtBounds b;
  std::memset(&b, 0, sizeof b);
  CvBoundsGet(&b);
  CtFloat ax = 1e20f, bx = -1e20f, ay = 1e20f, by = -1e20f;
  for (int i = 0; i < 8; i++) {
    CtVector c = {((i & 1) ? b.xmax : b.xmin) - eye.x, ((i & 2) ? b.ymax : b.ymin) - eye.y,
                  ((i & 4) ? b.zmax : b.zmin) - eye.z};
    CtFloat px = si_dot(&c, &x), py = si_dot(&c, &y);
    ax = std::fmin(ax, px), bx = std::fmax(bx, px), ay = std::fmin(ay, py), by = std::fmax(by, py);
  }
  CtFloat w = bx - ax, h = by - ay;
  CtFloat mx = ax + w / 2, my = ay + h / 2;
  eye.x += x.x * mx + y.x * my, eye.y += x.y * mx + y.y * my, eye.z += x.z * mx + y.z * my;
  if (w == 0 || h == 0) return CV_STATUS_FAILED;
  CtFloat size = std::fmax(w, h);
  light->map_size = size;
  light->inv_map_size = 1.0f / size;
  light->location = eye;
  CtPoint to = {eye.x + d.x, eye.y + d.y, eye.z + d.z};
  CtStatus status = si_render_face(0, &eye, &to, &light->up, CV_PROJ_ORTHOGRAPHIC, size);
  CtDouble near = 0, far = 0;
  CvViewGetClipping(nullptr, &near, &far);
  light->near_distance = (CtFloat)near;
  /* The lookup measures along the map's own image axes. */
  CtData axes;
  if (CvViewParamGet(CV_VIEW_PARAM_SCREEN_UNIT_AXES, &axes) == 0 && axes.value.ptr) {
    const CtFloat *u = (const CtFloat *)axes.value.ptr;
    light->map_x = CtVector{u[0], u[1], u[2]};
    light->map_y = CtVector{u[3], u[4], u[5]};
  }
  return status;
}

static CtStatus si_render_maps(StLightData *light, CtInt32 faces) {
  switch (light->kind) {
  case ST_LIGHT_DISTANT: return si_render_distant(light);
  case ST_LIGHT_POINT: {
    static const CtVector dirs[6][2] = {{{1, 0, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}},
                                        {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}},
                                        {{0, 0, 1}, {1, 0, 0}}, {{0, 0, -1}, {1, 0, 0}}};
    for (CtInt32 f = 0; f < faces; f++) {
      CtPoint to = {light->location.x + dirs[f][0].x, light->location.y + dirs[f][0].y,
                    light->location.z + dirs[f][0].z};
      CtVector up = dirs[f][1];
      CtStatus status = si_render_face(f, &light->location, &to, &up, CV_PROJ_PERSPECTIVE, 92.0);
      if (status) return status;
    }
    return 0;
  }
  default: { /* spot and projector */
    CtDouble angle = light->cone_angle;
    if (angle >= 179.0) angle = 179.0;
    if (!(angle > 0.0)) angle = 0.0;
    return si_render_face(0, &light->location, &light->to, &light->up, CV_PROJ_PERSPECTIVE, angle);
  }
  }
}

/* Crops one r x r face to the rectangle that saw anything, copying it to
 * the cursor; answers the texels kept. */
static size_t si_crop_face(CtFloat *block, CtInt32 r, CtInt32 face, size_t cursor,
                           StShadowFace *out) {
  const CtFloat *src = block + (size_t)face * r * r;
  CtInt32 y0 = -1, y1 = -1, x0 = r, x1 = -1;
  for (CtInt32 y = 0; y < r; y++)
    for (CtInt32 x = 0; x < r; x++)
      if (src[(size_t)y * r + x] < SI_FAR) {
        if (y0 < 0) y0 = y;
        y1 = y;
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
      }
  if (y0 < 0) {
    *out = StShadowFace{nullptr, 0, -1, 0, -1};
    return 0;
  }
  *out = StShadowFace{(CtFloat *)(uintptr_t)cursor, x0, x1, y0, y1};
  CtInt32 w = x1 - x0 + 1;
  size_t texels = (size_t)(y1 - y0 + 1) * w;
  if (cursor == (size_t)face * r * r && w == r && y0 == 0 && y1 == r - 1) return texels;
  for (CtInt32 y = y0; y <= y1; y++)
    std::memmove(block + cursor + (size_t)(y - y0) * w, src + (size_t)y * r + x0,
                 (size_t)w * sizeof(CtFloat));
  return texels;
}

static void si_free_maps(StLightData *light) {
  mm_free(light->face[0].data);
  for (StShadowFace &f : light->face) f = StShadowFace{nullptr, 0, -1, 0, -1};
  light->map_bytes = 0;
  light->maps_valid = 0;
}

static bool si_has_maps(CtInt32 kind) {
  return kind == ST_LIGHT_DISTANT || kind == ST_LIGHT_POINT || kind == ST_LIGHT_SPOT ||
         kind == ST_LIGHT_PROJECTOR;
}

/* Renders the maps of one light (step 5); the light list is empty and the
 * shadow casters are the scene. */
static CtStatus si_create_maps(CtShader shader, StLightData *light) {
  if (CvViewPush() == nullptr) return CV_STATUS_WARNING_MEMORY;
  CtInt32 faces = light->kind == ST_LIGHT_POINT ? 6 : 1;
  si_free_maps(light);
  CtInt32 r = light->shadow_resolution;
  if (r > SI_SHADOW_MAX_RESOLUTION) r = SI_SHADOW_MAX_RESOLUTION;
  CtStatus status = 0;
  if (r > 0) {
    light->map_resolution = r;
    light->up_to_date = 0;
    CvShaderReset(shader);
    size_t bytes = (size_t)r * r * faces * sizeof(CtFloat);
    CtFloat *block = (CtFloat *)mm_alloc(bytes);
    if (!block) {
      si_post_light(CV_SEVERITY_INFORMATION, SI_MSG_SHADOW_END, shader);
      si_post_light(CV_STATUS_WARNING_MEMORY, SI_MSG_SHADOW_NO_MEMORY, shader);
      status = CV_STATUS_WARNING_MEMORY;
    } else {
      CtNat32 window[4] = {0, (CtNat32)r - 1, 0, (CtNat32)r - 1};
      CvViewSetResolution(nullptr, (CtNat32)r, (CtNat32)r, 1.0);
      CvViewSetSubImage(nullptr, window);
      si_map_target.block = block, si_map_target.resolution = r;
      for (size_t i = 0; i < (size_t)r * r * faces; i++) block[i] = SI_FAR;
      CvCallBackSet(SI_ROW_OUTPUT, (CtFunction)si_map_row);
      status = si_render_maps(light, faces);
      CvCallBackSet(SI_ROW_OUTPUT, nullptr);
      si_map_target.block = nullptr;
      size_t total = 0;
      if (status == 0)
        for (CtInt32 f = 0; f < faces; f++)
          total += si_crop_face(block, r, f, total, &light->face[f]);
      if (status == 0 && total > 0) {
        CtFloat *shrunk = total < (size_t)r * r * faces
                              ? (CtFloat *)mm_realloc(block, total * sizeof(CtFloat))
                              : block;
        if (shrunk) block = shrunk;
        for (CtInt32 f = 0; f < faces; f++)
          if (light->face[f].x1 >= light->face[f].x0)
            light->face[f].data = block + (uintptr_t)light->face[f].data;
        for (CtInt32 f = faces; f < ST_LIGHT_FACES; f++)
          light->face[f] = StShadowFace{nullptr, 0, -1, 0, -1};
        light->face[0].data = block; /* the block's owner, whatever face 0 holds */
        if (light->face[0].x1 < light->face[0].x0) light->face[0].x0 = 0, light->face[0].x1 = -1;
        light->map_bytes = total * sizeof(CtFloat);
        light->maps_valid = 1;
        CtData serial;
        if (CvViewParamGet(CV_VIEW_PARAM_SERIAL, &serial) == 0 && serial.value.ptr)
          light->view_param_22 = *(const CtNat32 *)serial.value.ptr;
      } else {
        mm_free(block);
        for (StShadowFace &f : light->face) f = StShadowFace{nullptr, 0, -1, 0, -1};
        light->maps_valid = 0;
      }
    }
  }
  CvViewPop();
  return status;
}

/* The light whose shadow maps a call makes or frees: null or a live
 * shader of another class is answered 0 and nothing is done; anything else
 * that is no live shader is refused (484), and so is any call while a frame
 * is drawn (485): the frame's lights read the maps, and making them draws
 * the scene anew. */
static CtStatus si_shadow_light(CtShader shader, CtString who, StLightData **light) {
  *light = nullptr;
  if (!si_state || !shader) return CV_STATUS_OK;
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, who)) return s;
  if (ss_frame_running()) return ss_frame_refuse(who);
  if (shader->prototype->cls == CV_SHADER_CLASS_LIGHT) *light = st_light_data(shader);
  return CV_STATUS_OK;
}

SS_JOURNALLED(CtStatus, CvLightCreateShadow, (CtShader shader), shader) {
  SiState *s = si_state;
  StLightData *light = nullptr;
  if (CtStatus refused = si_shadow_light(shader, "CvLightCreateShadow", &light)) return refused;
  if (!light) return 0;
  if (s->status_word) *s->status_word = 0;
  if (light->maps_valid) return 0;
  si_post_light(CV_SEVERITY_INFORMATION, SI_MSG_SHADOW_BEGIN, shader);
  if (si_globals_push()) return CV_STATUS_WARNING_MEMORY;

  const int frame = ss_frame_suspend();
  CtPref scene = CvPrimitiveListGet();
  CtPref casters = nullptr;
  bool complete = si_add_casters(scene, &casters);
  CvPrimitiveListSet(casters);
  CtSref lights = s->light_list;
  CvLightListSet(nullptr);

  CtStatus status = 0;
  if (complete && si_has_maps(light->kind)) status = si_create_maps(shader, light);

  if (casters) CvPrimitiveReferenceDestroy(casters, CV_FALSE);
  CvPrimitiveListSet(scene);
  CvLightListSet(lights);
  ss_frame_resume(frame);
  si_globals_pop();
  si_post_light(CV_SEVERITY_INFORMATION, SI_MSG_SHADOW_END, shader);
  return status;
}

CtStatus CvLightDestroyShadow(CtShader shader) {
  StLightData *light = nullptr;
  if (CtStatus refused = si_shadow_light(shader, "CvLightDestroyShadow", &light)) return refused;
  if (light && si_has_maps(light->kind)) si_free_maps(light);
  return 0;
}

/* ---- shadow rays ------------------------------------------------------------- */

typedef CtFloat (*SiRtShadowFunc)(const CtPoint *origin, const CtVector *direction, CtDouble near,
                                  CtDouble far, CtPoly ignore);
typedef CtPoly (*SiRtHitPolygonFunc)(void);
typedef CtStatus (*SiRtHitPointFunc)(CtPoint *out);

static CtFloat si_opaque_ray(const CtPoint *point, const CtVector *direction, CtDouble near,
                             CtDouble far, CtPoly ignore) {
  return reinterpret_cast<SiRtShadowFunc>(si_state->rt_shadow)(point, direction, near, far, ignore);
}

CtFloat si_shadow_ray_opaque(const CtPoint *point, const CtVector *direction, const CtVector *,
                             StLightData *light) {
  /* The ray tracer's shadow ray shades nothing, so the globals need no
   * saving around it (the transparent ray below shades what it passes). */
  return si_opaque_ray(point, direction, 0.0, light->distance, si_state->globals->poly);
}

static bool si_name_starts(CtShader shader, const char *prefix) {
  return shader && shader->prototype->user_name &&
         std::strncmp(shader->prototype->user_name, prefix, std::strlen(prefix)) == 0;
}

/* Runs a bound-in-place shader through its evaluate function. */
static void si_run_evaluate(CtShader shader) {
  if (shader) si_shader_evaluate(shader);
}

static CtDouble si_distance(const CtPoint *a, const CtPoint *b) {
  const CtDouble dx = (CtDouble)b->x - a->x, dy = (CtDouble)b->y - a->y, dz = (CtDouble)b->z - a->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/* What is left of a shadow ray of length `far` from `from` once it has
 * reached `at`: the light stays where it was, so whatever lies beyond it
 * casts no shadow on the continued ray either. */
static CtDouble si_rest_of_ray(const CtPoint *from, const CtPoint *at, CtDouble far) {
  const CtDouble rest = far - si_distance(from, at);
  return rest > 0.0 ? rest : 0.0;
}

/* The primitive a polygon the ray tracer hit belongs to, or null. */
static CtPrim si_hit_prim(CtPoly hit) {
  CtData d;
  if (hit && CvPolygonGetProperty(nullptr, hit, CV_PROP_POLY_PRIM, &d) == 0 && d.value.ptr)
    return *(CtPrim *)d.value.ptr;
  return nullptr;
}

/* Whether a hit polygon's material may let light through: a transparency
 * shader, or a glass reflectance without one. */
static bool si_may_pass_light(CtPoly hit) {
  CtPrim prim = si_hit_prim(hit);
  CtMaterial m = prim ? si_prim_material(prim) : nullptr;
  if (!m) return false;
  CtShader t = CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY);
  if (t && !si_name_starts(t, "none")) return true;
  CtShader refl = CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE);
  return si_name_starts(refl, "glass") || si_name_starts(refl, "dielectric");
}

/* The near distance of a shadow ray that goes on from a surface it has
 * passed: the ray tracer adds its shadow offset to every shadow ray's near
 * distance, which keeps a ray off the surface it leaves, but the passed
 * surface is excluded by name, and a second surface closer behind it than
 * the offset must still be met. So the offset is taken back, and only the
 * ray tracer's own hit tolerance stays. */
static CtDouble si_near_beyond_passed(void) {
  CtData v;
  if (CvControlGet(CV_CONTROL_RAY_SHADOW_OFFSET, &v) != 0 || CvDataGetType(&v) != CV_TYPE_FLOAT)
    return 0.0;
  return -(CtDouble)v.value.f32;
}

/* The ray tracer's shadow ray ends at whichever blocker it meets first,
 * not always the nearest. Looks along the ray from point up to *at for
 * another, leaving out *hit itself (the ray's near distance keeps it off
 * the surface it starts from); true, with *hit and *at replaced, when
 * there is one strictly nearer. However close two surfaces lie, the
 * nearer is found: no distance is cut off before the hit. */
static bool si_nearer_blocker(const CtPoint *point, const CtVector *direction, CtDouble near,
                              CtPoly *hit, CtPoint *at) {
  SiState *st = si_state;
  const CtDouble reach = si_distance(point, at);
  if (si_opaque_ray(point, direction, near, reach, *hit) <= 0.0f) return false;
  CtPoly nearer = reinterpret_cast<SiRtHitPolygonFunc>(st->rt_hit_polygon)();
  if (!nearer || nearer == *hit) return false;
  CtPoint nearer_at;
  reinterpret_cast<SiRtHitPointFunc>(st->rt_hit_point)(&nearer_at);
  if (!(si_distance(point, &nearer_at) < reach)) return false;
  *hit = nearer;
  *at = nearer_at;
  return true;
}

/* The transparent shadow ray from point, passing `ignore`, at nesting
 * `depth`: the nearest blocker filters the light (an opaque one anywhere
 * blocks it all), then the ray goes on from there. So every transparent
 * surface between the point and the light filters it once, whatever
 * order the scene lists them in. */
static CtFloat si_transparent_ray(const CtPoint *point, const CtVector *direction, CtDouble near,
                                  CtDouble far, CtPoly ignore, StLightData *light, CtNat32 depth) {
  SiState *st = si_state;
  CtShaderGlobals g = st->globals;
  if (si_globals_push() != 0) return 0.0f;
  CtFloat r = si_opaque_ray(point, direction, near, far, ignore);
  if (r <= 0.0f || !st->rt_hit_polygon || !st->rt_hit_point ||
      depth >= st->transparent_shadow_limit) {
    si_globals_pop();
    return r;
  }
  CtPoly hit = reinterpret_cast<SiRtHitPolygonFunc>(st->rt_hit_polygon)();
  CtPoint at;
  reinterpret_cast<SiRtHitPointFunc>(st->rt_hit_point)(&at);
  while (si_may_pass_light(hit) && si_nearer_blocker(point, direction, near, &hit, &at)) {}
  CtPrim prim = si_hit_prim(hit);
  CtMaterial m = prim ? si_prim_material(prim) : nullptr;
  if (!m) {
    si_globals_pop();
    return r;
  }
  CtShader t = CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY);
  if (si_name_starts(t, "none")) t = nullptr;
  CtShader c = CvMaterialGetShader(m, CV_SHADER_CLASS_COLOUR);
  CtShader disp = CvMaterialGetShader(m, CV_SHADER_CLASS_DISPLACEMENT);
  CtShader refl = CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE);
  CtShader space = CvPrimitiveGetTextureSpace(prim);
  bool glass = !t && (si_name_starts(refl, "glass") || si_name_starts(refl, "dielectric"));
  CtVert scratch = nullptr;
  if (t || glass) {
    g->P_storage = at;
    g->Pw_storage = at;
    g->P = &g->P_storage;
    g->Pw = &g->Pw_storage;
    g->poly = hit;
    si_shade_bind_polygon(prim, hit);
    g->unitI = *direction;
    if (g->transform || (st->transparent_shadow & 0x2) || si_name_starts(space, "uv")) {
      scratch = CvVertexCreate(prim);
      if (scratch) {
        CtVert refs[4];
        CtFloat weights[4];
        si_hit_vertex_weights(prim, hit, &g->Ng, &at, weights, refs);
        if (refs[0]) pg_vertex_interpolate(prim, nullptr, 4, refs, weights, scratch);
        CtPoint eye = at;
        si_shade_load_point(prim, scratch, &eye, CV_FALSE);
      }
    }
    si_run_evaluate(space);
    if (space && g->transform && st->xf_vector) {
      CtVector a = *g->dPds, b = *g->dPdt;
      st->xf_vector(g->dPds, &a, (CtTransform)g->transform);
      st->xf_vector(g->dPdt, &b, (CtTransform)g->transform);
    }
    if (st->transparent_shadow & 0x4) si_run_evaluate(disp);
    g->alpha = 1.0f;
    g->To = CtColour{0, 0, 0};
    si_run_evaluate(t);
    si_run_evaluate(c);
    CtColour *lc = &light->colour_at_point;
    if (t) {
      const CtColour to = g->To, co = g->Co;
      const CtFloat alpha = g->alpha;
      if (alpha < 1.0f || to.red > 0 || to.green > 0 || to.blue > 0) {
        CtFloat v = si_transparent_ray(&at, direction, si_near_beyond_passed(),
                                       si_rest_of_ray(point, &at, far), hit, light, depth + 1);
        bool transmits = to.red > 0 || to.green > 0 || to.blue > 0;
        r = transmits ? v : 1.0f - (1.0f - alpha) * (1.0f - v);
        lc->red *= alpha * to.red * co.red + (1 - alpha);
        lc->green *= alpha * to.green * co.green + (1 - alpha);
        lc->blue *= alpha * to.blue * co.blue + (1 - alpha);
      } else {
        r = 1.0f;
      }
    } else {
      const CtColour co = g->Co;
      CtFloat v = si_transparent_ray(&at, direction, si_near_beyond_passed(),
                                     si_rest_of_ray(point, &at, far), hit, light, depth + 1);
      CtData f;
      CtFloat factor = CvShaderGetArg(refl, "transmission factor", &f) == 0 ? f.value.f32 : 0.0f;
      r = 1.0f - factor * (1.0f - v);
      lc->red *= factor * co.red, lc->green *= factor * co.green, lc->blue *= factor * co.blue;
    }
  }
  if (scratch) pg_vertex_destroy(prim, scratch);
  si_globals_pop();
  return r;
}

CtFloat si_shadow_ray_transparent(const CtPoint *point, const CtVector *direction, const CtVector *,
                                  StLightData *light) {
  return si_transparent_ray(point, direction, 0.0, light->distance, si_state->globals->poly, light,
                            0);
}
