/* st_none.cpp - the "none" shaders of the standard library for the
 * transparency, displacement, background and foreground classes. The
 * transparency and displacement "none" are the default material's, so
 * every material holds them; the transparency "none" is opaque (being bound,
 * it leaves the vertex transparency that Ti points at alone); the
 * background "none" paints black. */
#include "si_compiled.h"
#include "st_shaders.h"

// Supplies shaders that do nothing for three classes and a constant one for the background. The
// transparency, displacement and foreground tables share one record type and one empty callback
// and list no parameters or globals, so evaluating them changes nothing. The background works the
// other way round: it has no evaluate callback and writes its colour through a bound global when
// its parameters-changed callback runs.
typedef struct StNone {
  SiInstanceHead head;
} StNone;

// The record is ignored, so one function can serve three classes; it fills both evaluate slots in
// each of their tables.
static void st_none_evaluate(void *) {}

// The short name "none" recurs in all four tables here; the class and the cvh_ name tell the
// shaders apart.
static const SiCompiledShader st_none_transparency = {"cvh_none_transparency",
                                                      "none",
                                                      CV_SHADER_CLASS_TRANSPARENCY,
                                                      sizeof(StNone),
                                                      SI_NO_TABLE,
                                                      SI_NO_TABLE,
                                                      CV_FALSE,
                                                      st_none_evaluate,
                                                      st_none_evaluate,
                                                      nullptr,
                                                      nullptr,
                                                      nullptr};

SI_COMPILED_SHADER(cvh_none_transparency, st_none_transparency)

static const SiCompiledShader st_none_displacement = {"cvh_none_displacement",
                                                      "none",
                                                      CV_SHADER_CLASS_DISPLACEMENT,
                                                      sizeof(StNone),
                                                      SI_NO_TABLE,
                                                      SI_NO_TABLE,
                                                      CV_FALSE,
                                                      st_none_evaluate,
                                                      st_none_evaluate,
                                                      nullptr,
                                                      nullptr,
                                                      nullptr};

SI_COMPILED_SHADER(cvh_none_displacement, st_none_displacement)

typedef struct StNoneBackground {
  SiInstanceHead head;
  // Points at the colour to paint and is bound through st_none_bg_globals. It has to be set before
  // st_none_bg_changed runs, since that function writes through it.
  CtColour *Cb;
} StNoneBackground;

// Ties the Cb member to the global of the same name; without this row the callback would have no
// bound place to write to.
static const SiGlobalUse st_none_bg_globals[] = {SI_GLOBAL_OF(StNoneBackground, Cb, "Cb")};

// The member access binds tighter than the leading *, so black goes into the colour that Cb points
// at and the pointer itself stays as it was.
static void st_none_bg_changed(void *data) { *((StNoneBackground *)data)->Cb = CtColour{0, 0, 0}; }

// With both evaluate slots null, the parameters-changed callback is the one place where this
// shader sets Cb; dropping it would leave the background colour unwritten here.
static const SiCompiledShader st_none_background = {"cvh_none_background",
                                                    "none",
                                                    CV_SHADER_CLASS_BACKGROUND,
                                                    sizeof(StNoneBackground),
                                                    SI_NO_TABLE,
                                                    SI_TABLE(st_none_bg_globals),
                                                    CV_FALSE,
                                                    nullptr,
                                                    nullptr,
                                                    st_none_bg_changed,
                                                    nullptr,
                                                    nullptr};

SI_COMPILED_SHADER(cvh_none_background, st_none_background)

static const SiCompiledShader st_none_foreground = {"cvh_none_foreground",
                                                    "none",
                                                    CV_SHADER_CLASS_FOREGROUND,
                                                    sizeof(StNone),
                                                    SI_NO_TABLE,
                                                    SI_NO_TABLE,
                                                    CV_FALSE,
                                                    st_none_evaluate,
                                                    st_none_evaluate,
                                                    nullptr,
                                                    nullptr,
                                                    nullptr};

SI_COMPILED_SHADER(cvh_none_foreground, st_none_foreground)
