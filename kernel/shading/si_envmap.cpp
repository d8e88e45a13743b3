/* si_envmap.cpp - environments: cubes of six textures looked up by
 * direction, with mip-mapped filtering by the width of the cone looked
 * along.
 *
 * Faces are +x, -x, +y, -y, +z, -z. A direction picks the face of its
 * largest component (ties to x over y over z) and (s, t) on it by the
 * table in st_face(). Every reduced level of every face carries a
 * one-texel border copied from the neighbouring faces ("stitching"), so
 * bilinear lookups near an edge blend across it without seams. A fixed
 * cube (finite, around a centre) is looked up where the ray from the
 * shaded point leaves it instead of by direction alone, and the cone
 * widens with the distance travelled. */
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/ss_modules.h"
#include "core/mm_alloc.h"
#include "core/ss_control.h"
#include "core/ss_data.h"
#include "core/ss_handle.h"
#include "cv_abuffer.h"
#include "cv_render.h"
#include "si_internal.h"
#include "si_msgs.h"
#include "interp/ss_journ.h"

#define SI_HALF_PI 1.5707963267948966


enum { SI_PX, SI_NX, SI_PY, SI_NY, SI_PZ, SI_NZ };

/* ---- faces by direction --------------------------------------------------------- */

/* (s, t) of direction d on the face of the given axis (0 x, 1 y, 2 z) in
 * d's direction along it; the face's index. */
static int si_env_on_face(int axis, const CtVector &d, CtFloat *s, CtFloat *t) {
  switch (axis) {
  case 0:
    *s = 0.5f - 0.5f * d.y / d.x;
    *t = d.x > 0 ? 0.5f - 0.5f * d.z / d.x : 0.5f + 0.5f * d.z / d.x;
    return d.x > 0 ? SI_PX : SI_NX;
  case 1:
    *s = 0.5f + 0.5f * d.x / d.y;
    *t = d.y > 0 ? 0.5f - 0.5f * d.z / d.y : 0.5f + 0.5f * d.z / d.y;
    return d.y > 0 ? SI_PY : SI_NY;
  default:
    *s = d.z > 0 ? 0.5f - 0.5f * d.y / d.z : 0.5f + 0.5f * d.y / d.z;
    *t = 0.5f + 0.5f * d.x / d.z;
    return d.z > 0 ? SI_PZ : SI_NZ;
  }
}

/* The face of a direction (its largest component; ties to x over y over
 * z) and (s, t) on it. */
static int si_env_face(const CtVector &d, CtFloat *s, CtFloat *t) {
  CtFloat ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  return si_env_on_face(ay > ax ? (ay < az ? 2 : 1) : (ax < az ? 2 : 0), d, s, t);
}

/* Where the ray from q (inside the unit cube around the origin) along d
 * leaves the cube: the face, (s, t) and the distance travelled; -1 when no
 * face is found. Axes are tried x, y, z; an exit outside the face moves on
 * to the next axis. */
static int si_env_exit(const CtPoint &q, const CtVector &d, CtFloat *s, CtFloat *t,
                       CtFloat *travel) {
  const CtFloat qa[3] = {q.x, q.y, q.z}, da[3] = {d.x, d.y, d.z};
  for (int axis = 0; axis < 3; axis++) {
    CtFloat m;
    if (da[axis] > 0 && qa[axis] < 0.5f)
      m = (0.5f - qa[axis]) / da[axis];
    else if (da[axis] < 0 && qa[axis] > -0.5f)
      m = (qa[axis] + 0.5f) / -da[axis];
    else
      continue;
    /* The exit point, seen from the centre, is a direction whose component
     * along the axis is +-0.5: the table of directions gives (s, t). */
    CtVector e = {q.x + m * d.x, q.y + m * d.y, q.z + m * d.z};
    (&e.x)[axis] = da[axis] > 0 ? 0.5f : -0.5f;
    CtFloat fs, ft;
    int face = si_env_on_face(axis, e, &fs, &ft);
    if (fs < 0 || fs > 1 || ft < 0 || ft > 1) continue;
    *s = fs, *t = ft, *travel = m;
    return face;
  }
  return -1;
}

/* ---- sampling --------------------------------------------------------------------- */

static void si_env_bilinear(CtFloat *out, const CtNat8 *texels, size_t stride, CtFloat x, CtFloat y,
                            CtInt32 last) {
  CtInt32 x0 = (CtInt32)x, y0 = (CtInt32)y;
  CtFloat fx = x - x0, fy = y - y0;
  CtInt32 x1 = x0 + 1 > last ? last : x0 + 1, y1 = y0 + 1 > last ? last : y0 + 1;
  const CtNat8 *a = texels + y0 * stride + x0 * 3, *b = texels + y0 * stride + x1 * 3;
  const CtNat8 *c = texels + y1 * stride + x0 * 3, *d = texels + y1 * stride + x1 * 3;
  for (int k = 0; k < 3; k++) {
    CtFloat top = a[k] + fx * (b[k] - a[k]), bottom = c[k] + fx * (d[k] - c[k]);
    out[k] = top + fy * (bottom - top);
  }
}

/* Level j of a face at (s, t): the base level on its own texels, a reduced
 * level on its bordered storage. */
static void si_env_sample(CtFloat *out, const SiTexture *face, CtInt32 j, CtFloat s, CtFloat t) {
  if (j >= face->n) {
    CtFloat last = (CtFloat)(face->size - 1);
    si_env_bilinear(out, face->texels, (size_t)face->row_bytes, s * last, t * last,
                    (CtInt32)face->size - 1);
    return;
  }
  CtInt32 m = 1 << j;
  si_env_bilinear(out, face->level[j], (size_t)(m + 2) * 3, s * m + 0.5f, t * m + 0.5f, m + 1);
}

void si_environment_lookup(CtColour *out, CtEnvironment env, const CtPoint *point,
                           const CtVector *direction, CtDouble width) {
  *out = {0, 0, 0};
  if (!si_state) return;
  if (!env) env = si_state->environment;
  if (!env || !direction) return;
  CtFloat s, t;
  int face;
  if (env->fixed) {
    if (!point) return;
    CtPoint q = {(CtFloat)((point->x - env->centre.x) * env->reciprocal),
                 (CtFloat)((point->y - env->centre.y) * env->reciprocal),
                 (CtFloat)((point->z - env->centre.z) * env->reciprocal)};
    CtFloat travel;
    face = si_env_exit(q, *direction, &s, &t, &travel);
    if (face < 0) return;
    width = travel * 2 * width;
  } else {
    if (direction->x == 0 && direction->y == 0 && direction->z == 0) return;
    face = si_env_face(*direction, &s, &t);
  }
  s = s < 0 ? 0 : s > 1 ? 1 : s;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const SiTexture *f = env->faces[face];
  CtFloat c[3];
  if (env->texel_angle >= width) {
    si_env_sample(c, f, f->n, s, t);
  } else {
    if ((CtFloat)width != env->cached_width) {
      env->cached_width = (CtFloat)width;
      env->cached_level =
          width < SI_HALF_PI ? (CtFloat)(std::log(SI_HALF_PI / width) * 1.442695040889) : 0;
    }
    CtInt32 i = (CtInt32)env->cached_level;
    CtFloat fraction = std::fmod(env->cached_level, 1.0f);
    si_env_sample(c, f, i, s, t);
    if (fraction >= 0.001f && i + 1 <= f->n) {
      CtFloat d[3];
      si_env_sample(d, f, i + 1, s, t);
      for (int k = 0; k < 3; k++) c[k] += (d[k] - c[k]) * fraction;
    }
  }
  *out = {c[0] / 255, c[1] / 255, c[2] / 255};
}

/* ---- stitching -------------------------------------------------------------------- */

enum { SI_EDGE_T, SI_EDGE_B, SI_EDGE_L, SI_EDGE_R };

/* Texel k along an edge of a bordered level of side m: inside (the
 * outermost interior row or column) or outside (the border beyond it). */
static CtNat8 *si_env_edge_texel(CtNat8 *level, CtInt32 m, int edge, CtInt32 k, bool border) {
  CtInt32 row, column; /* in border coordinates */
  switch (edge) {
  case SI_EDGE_T: row = border ? 0 : 1, column = k + 1; break;
  case SI_EDGE_B: row = border ? m + 1 : m, column = k + 1; break;
  case SI_EDGE_L: row = k + 1, column = border ? 0 : 1; break;
  default: row = k + 1, column = border ? m + 1 : m; break;
  }
  return level + ((size_t)row * (m + 2) + column) * 3;
}

static const struct {
  int a, a_edge, b, b_edge, reversed;
} si_env_seams[12] = {
    {SI_PY, SI_EDGE_R, SI_PX, SI_EDGE_L, 0}, {SI_PX, SI_EDGE_R, SI_NY, SI_EDGE_L, 0},
    {SI_NY, SI_EDGE_R, SI_NX, SI_EDGE_L, 0}, {SI_NX, SI_EDGE_R, SI_PY, SI_EDGE_L, 0},
    {SI_PZ, SI_EDGE_B, SI_PX, SI_EDGE_T, 0}, {SI_PX, SI_EDGE_B, SI_NZ, SI_EDGE_T, 0},
    {SI_NZ, SI_EDGE_B, SI_NX, SI_EDGE_B, 1}, {SI_PZ, SI_EDGE_T, SI_NX, SI_EDGE_T, 1},
    {SI_PY, SI_EDGE_T, SI_PZ, SI_EDGE_L, 0}, {SI_NY, SI_EDGE_T, SI_PZ, SI_EDGE_R, 1},
    {SI_PY, SI_EDGE_B, SI_NZ, SI_EDGE_L, 1}, {SI_NZ, SI_EDGE_R, SI_NY, SI_EDGE_B, 0}};

static void si_env_stitch(SiEnvironment *env) {
  const CtInt32 n = env->faces[0]->n;
  for (CtInt32 i = n - 1; i >= 0; i--) {
    const CtInt32 m = 1 << i;
    for (const auto &seam : si_env_seams) {
      CtNat8 *a = env->faces[seam.a]->level[i], *b = env->faces[seam.b]->level[i];
      for (CtInt32 k = 0; k < m; k++) {
        CtInt32 kb = seam.reversed ? m - 1 - k : k;
        memcpy(si_env_edge_texel(a, m, seam.a_edge, k, true),
               si_env_edge_texel(b, m, seam.b_edge, kb, false), 3);
        memcpy(si_env_edge_texel(b, m, seam.b_edge, kb, true),
               si_env_edge_texel(a, m, seam.a_edge, k, false), 3);
      }
    }
    /* Corners: the average of their two border neighbours. */
    const size_t stride = (size_t)(m + 2) * 3;
    const CtInt32 far = m + 1;
    const CtInt32 corners[4][6] = {{0, 0, 0, 1, 1, 0},
                                   {0, far, 0, m, 1, far},
                                   {far, 0, m, 0, far, 1},
                                   {far, far, far, m, m, far}};
    for (CtTexture face : env->faces)
      for (const auto &c : corners) {
        CtNat8 *at = face->level[i] + c[0] * stride + c[1] * 3;
        const CtNat8 *p = face->level[i] + c[2] * stride + c[3] * 3;
        const CtNat8 *q = face->level[i] + c[4] * stride + c[5] * 3;
        for (int k = 0; k < 3; k++) at[k] = (CtNat8)((p[k] + q[k]) >> 1);
      }
  }
}

/* ---- making and destroying ------------------------------------------------------- */

static void si_env_release_faces(SiEnvironment *env) {
  for (CtTexture &face : env->faces) {
    if (face) si_texture_release(face, CV_TRUE);
    face = nullptr;
  }
}

/* One face's RGB pixels. */
typedef struct SiEnvSource {
  const CtNat8 *pixels;
  CtNat32 width, height;
  CtInt32 stride;
} SiEnvSource;

/* The live environments: open addressing over their addresses, so that a
 * destroy finds its environment in constant time, whichever was made
 * first, and never reads a destroyed one's memory. */
static size_t si_env_slot(const SiEnvironment *env, size_t room) {
  uintptr_t h = (uintptr_t)env >> 4;
  h *= (uintptr_t)0x9E3779B97F4A7C15ull;
  return (size_t)(h >> 17) & (room - 1);
}

static void si_env_put(SiEnvironment **slots, size_t room, SiEnvironment *env) {
  size_t k = si_env_slot(env, room);
  while (slots[k]) k = (k + 1) & (room - 1);
  slots[k] = env;
}

static bool si_env_add(SiEnvironment *env) {
  SiState *s = si_state;
  if ((s->environment_count + 1) * 2 > s->environment_room) {
    const size_t room = s->environment_room ? s->environment_room * 2 : 16;
    SiEnvironment **slots = (SiEnvironment **)mm_alloc(room * sizeof *slots);
    if (!slots) return false;
    memset(slots, 0, room * sizeof *slots);
    for (size_t k = 0; k < s->environment_room; k++)
      if (s->environments[k]) si_env_put(slots, room, s->environments[k]);
    mm_free(s->environments);
    s->environments = slots;
    s->environment_room = room;
  }
  si_env_put(s->environments, s->environment_room, env);
  s->environment_count++;
  return true;
}

/* Takes a live environment out of the set (the entries after it in its
 * run shift back into the gap); false for any other pointer. */
static bool si_env_remove(const SiEnvironment *env) {
  SiState *s = si_state;
  const size_t room = s->environment_room;
  if (!room) return false;
  size_t k = si_env_slot(env, room);
  while (s->environments[k] != env) {
    if (!s->environments[k]) return false;
    k = (k + 1) & (room - 1);
  }
  s->environments[k] = nullptr;
  s->environment_count--;
  for (size_t j = (k + 1) & (room - 1); s->environments[j]; j = (j + 1) & (room - 1)) {
    SiEnvironment *moved = s->environments[j];
    const size_t home = si_env_slot(moved, room);
    /* It may fill the gap when its home does not lie in (k, j]. */
    const bool stays = k <= j ? (k < home && home <= j) : (k < home || home <= j);
    if (stays) continue;
    s->environments[k] = moved;
    s->environments[j] = nullptr;
    k = j;
  }
  return true;
}

/* A cube at infinity from six sources; null when a face cannot be built
 * or the faces are not square and of one size. */
static SiEnvironment *si_env_build(const SiEnvSource sources[6]) {
  SiEnvironment *env = (SiEnvironment *)mm_alloc(sizeof(SiEnvironment));
  if (!env) return nullptr;
  memset(env, 0, sizeof *env);
  bool ok = true;
  for (int k = 0; k < 6 && ok; k++) {
    const SiEnvSource &f = sources[k];
    env->faces[k] = si_texture_build(1, 0, f.pixels, 3, f.width, f.height, f.stride, nullptr);
    /* One size for all, and square: a face is never stretched. */
    ok = env->faces[k] && f.width == f.height && env->faces[k]->size == env->faces[0]->size;
  }
  if (!ok) {
    si_env_release_faces(env);
    mm_free(env);
    return nullptr;
  }
  env->size = env->faces[0]->size;
  env->texel_angle = (CtFloat)(SI_HALF_PI / env->size);
  env->cached_width = (CtFloat)SI_HALF_PI;
  env->cached_level = 0;
  env->distance = env->reciprocal = 1;
  si_env_stitch(env);
  if (!si_env_add(env)) {
    si_env_release_faces(env);
    mm_free(env);
    return nullptr;
  }
  return env;
}

static void si_env_make_fixed(SiEnvironment *env, const CtPoint &centre, CtDouble edge) {
  env->fixed = 1;
  env->centre = centre;
  if (edge > 0) env->distance = edge, env->reciprocal = 1 / edge;
}

static CtEnvironment si_env_from_images(CtImage images[6]) {
  if (!si_state || !images) return nullptr;
  SiEnvSource sources[6];
  for (int k = 0; k < 6; k++) {
    if (!images[k] || !images[k]->pixels) return nullptr;
    sources[k] = {images[k]->pixels, images[k]->width, images[k]->height, images[k]->stride};
  }
  si_diag(CV_SEVERITY_INFORMATION, SI_MSG_ENV_BUILDING);
  SiEnvironment *env = si_env_build(sources);
  si_diag(CV_SEVERITY_INFORMATION, SI_MSG_ENV_BUILT);
  return env;
}

SS_JOURNALLED(CtEnvironment, CvEnvironmentCreateCube, (CtImage faces[6]), faces) {
  return si_env_from_images(faces);
}

SS_JOURNALLED(CtEnvironment, CvEnvironmentCreateFixedCube,
              (CtImage faces[6], const CtPoint *centre, CtDouble edge), faces, centre, edge) {
  if (!centre || ss_finite("CvEnvironmentCreateFixedCube", {centre->x, centre->y, centre->z, edge}))
    return nullptr;
  SiEnvironment *env = si_env_from_images(faces);
  if (env) si_env_make_fixed(env, *centre, edge);
  return env;
}

/* ---- rendering a cube from a point ------------------------------------------------ */

#define SI_ENV_MAX_FACE 2048u

static struct {
  CtNat8 *block; /* six faces of side * side RGB pixels, in face order */
  CtNat32 side;
  CtInt32 face;
} si_env_target;

static CtStatus si_env_row(CtInt32 y, void *row) {
  const CtNat32 b = si_env_target.side;
  if (!si_env_target.block || y < 0 || (CtNat32)y >= b) return 0;
  memcpy(si_env_target.block + (((size_t)si_env_target.face * b + (CtNat32)y) * b) * 3, row,
         (size_t)b * 3);
  return 0;
}

/* Journalled as one call: the views, renders and images it makes inside
 * are made again by a replay. */
SS_JOURNALLED(CtEnvironment, CvEnvironmentRenderCube, (CtNat32 resolution, const CtPoint *centre),
              resolution, centre) {
  if (!si_state || !centre) return nullptr;
  if (ss_finite("CvEnvironmentRenderCube", {centre->x, centre->y, centre->z})) return nullptr;
  /* It renders six frames of its own with the view and controls a frame
   * reads. */
  if (ss_frame_running()) {
    ss_frame_refuse("CvEnvironmentRenderCube");
    return nullptr;
  }
  si_diag(CV_SEVERITY_INFORMATION, SI_MSG_ENV_BUILDING);
  if (si_globals_push() != 0) {
    si_diag(CV_SEVERITY_INFORMATION, SI_MSG_ENV_BUILT);
    return nullptr;
  }
  CtNat32 b = 1;
  while (b < resolution && b < SI_ENV_MAX_FACE) b <<= 1;
  CtNat8 *block = CvViewPush() ? (CtNat8 *)mm_alloc((size_t)b * b * 3 * 6) : nullptr;
  if (!block) {
    si_diag(CV_STATUS_WARNING_MEMORY, SI_MSG_ENV_NO_MEMORY);
    CvViewPop();
    si_globals_pop();
    si_diag(CV_SEVERITY_INFORMATION, SI_MSG_ENV_BUILT);
    return nullptr;
  }
  memset(block, 0, (size_t)b * b * 3 * 6);
  static const CtVector looks[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                    {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  static const CtVector ups[6] = {{0, 0, 1}, {0, 0, 1},  {0, 0, 1},
                                  {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
  CtStatus status = CvViewSetResolution(nullptr, b, b, 1.0);
  /* The faces are taken as rows of 8-bit RGB, whatever the frame's output. */
  CtData output, rgb;
  const bool had_output = CvControlGet(CV_CONTROL_SCAN_OUTPUT, &output) == 0;
  CvDataSetEnum(&rgb, CV_OUTPUT_RGB_NAT8);
  status |= ss_control_set_own(CV_CONTROL_SCAN_OUTPUT, &rgb);
  si_env_target = {block, b, 0};
  CvCallBackSet(SR_CALLBACK_ROW_OUTPUT, (CtFunction)si_env_row);
  CtDouble largest_far = -1;
  for (int f = 0; f < 6 && status == 0; f++) {
    si_env_target.face = f;
    CtPoint from = *centre,
            to = {centre->x + looks[f].x, centre->y + looks[f].y, centre->z + looks[f].z};
    CtVector up = ups[f];
    status = CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 90.0);
    status |= CvViewAutoClipping(nullptr);
    CtDouble near_distance = 0, far_distance = 0;
    if (CvViewGetClipping(nullptr, &near_distance, &far_distance) == 0 &&
        far_distance > largest_far)
      largest_far = far_distance;
    if (status == 0) status = ss_execute_nested(CV_EXECUTE_REN_FULL);
  }
  CvCallBackSet(SR_CALLBACK_ROW_OUTPUT, nullptr);
  if (had_output) ss_control_set_own(CV_CONTROL_SCAN_OUTPUT, &output);
  si_env_target = {nullptr, 0, 0};
  CvViewPop();
  si_globals_pop();
  SiEnvironment *env = nullptr;
  if (status == 0) {
    SiEnvSource sources[6];
    for (int k = 0; k < 6; k++)
      sources[k] = {block + (size_t)k * b * b * 3, b, b, (CtInt32)(b * 3)};
    env = si_env_build(sources);
    if (env)
      si_env_make_fixed(env, *centre, 2 * largest_far);
    else
      si_diag(CV_STATUS_WARNING_MEMORY, SI_MSG_ENV_NO_MEMORY);
  }
  /* The faces' textures hold copies of the rendered pixels. */
  mm_free(block);
  si_diag(CV_SEVERITY_INFORMATION, SI_MSG_ENV_BUILT);
  return env;
}

/* The current environment is what a frame's shaders look up: it is not
 * switched, nor destroyed, from inside a frame (485). */
SS_JOURNALLED(CtStatus, CvEnvironmentSet, (CtEnvironment env), env) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (ss_frame_running()) return ss_frame_refuse("CvEnvironmentSet");
  si_state->environment = env;
  return 0;
}

CtEnvironment CvEnvironmentGet(void) { return si_state ? si_state->environment : nullptr; }

CtStatus CvEnvironmentDestroy(CtEnvironment env) {
  if (!si_state || !env) return 0;
  if (env == si_state->environment && ss_frame_running())
    return ss_frame_refuse("CvEnvironmentDestroy");
  /* Not one of ours, or destroyed before: its memory is not read. */
  if (!si_env_remove(env)) return CV_STATUS_BAD_ARGUMENT;
  if (si_state->environment == env) si_state->environment = nullptr;
  si_env_release_faces(env);
  mm_free(env);
  return 0;
}

void si_environments_term(void) {
  for (size_t k = 0; k < si_state->environment_room;) {
    if (SiEnvironment *env = si_state->environments[k])
      CvEnvironmentDestroy(env); /* a later one may move into slot k */
    else
      k++;
  }
  mm_free(si_state->environments);
  si_state->environments = nullptr;
  si_state->environment_room = si_state->environment_count = 0;
  si_state->environment = nullptr;
}

/* ---- cone width from the polygon's curvature -------------------------------------- */

CtDouble si_environment_angle_width(void) {
  const CtShaderGlobals g = si_state ? si_state->globals : nullptr;
  if (!g || !g->prim || !g->poly) return 0;
  CtData angle, area;
  if (CvPolygonGetProperty(g->prim, g->poly, CV_PROP_POLY_ANGLE, &angle) != 0 ||
      CvPolygonGetProperty(g->prim, g->poly, CV_PROP_POLY_SQRT_AREA, &area) != 0)
    return 0;
  if (angle.type != CV_TYPE_FLOAT || area.type != CV_TYPE_FLOAT) return 0;
  CtDouble a = angle.value.f32, root_area = area.value.f32;
  const CtFloat *tan_pixel = si_state->view_refs.tan_pixel_angle;
  CtDouble cosine = g->unitI.x * g->Ng.x + g->unitI.y * g->Ng.y + g->unitI.z * g->Ng.z;
  if (!(a > 0) || !(root_area > 0) || !tan_pixel || cosine == 0) return 0;
  CtDouble width = (-*tan_pixel * g->modI / cosine) * a / root_area;
  return width > 3.141592653589793 ? 3.141592653589793 : width;
}
