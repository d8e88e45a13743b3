/* st_transp.cpp - the transparency shaders of the standard library:
 * "plain" (a constant transmission, 1 - its colour) and "base" (the vertex
 * transparency as the transmission). Each writes the transmission To;
 * alpha stays at the pipeline's 1. The transparency "none" lives with the
 * other "none" shaders in st_none.cpp. */
#include "si_compiled.h"
#include "st_shaders.h"

// Supplies two compiled shaders that fill the global To, one from a parameter and one from another
// global. The plain shader does its arithmetic when its colour changes, so evaluation is a single
// copy out of the instance, while the base shader keeps no values of its own and copies Ti through
// at evaluation time. The globals tables tie the pointer fields of an instance to named globals,
// and evaluation works through those fields. The stored transmission holds good only once
// st_plain_t_changed has run on the instance.
typedef struct StPlainTransparency {
  SiInstanceHead head;
  CtColour colour;
  CtColour transmission; /* derived: 1 - colour */
  CtColour *To;
} StPlainTransparency;

// The default colour 1, 1, 1 yields transmission 0, 0, 0, so an instance left at its defaults lets
// nothing through.
static const SiParam st_plain_t_params[] = {
    SI_PARAM_COLOUR_OF(StPlainTransparency, colour, "colour", 1, 1, 1)};
static const SiGlobalUse st_plain_t_globals[] = {SI_GLOBAL_OF(StPlainTransparency, To, "To")};

// Has to run after a change to colour and before evaluation, which reads only the derived field.
// Components are not clamped: 0.25 gives 0.75, and 1.5 gives -0.5.
static void st_plain_t_changed(void *data) {
  StPlainTransparency *d = (StPlainTransparency *)data;
  d->transmission = {1 - d->colour.red, 1 - d->colour.green, 1 - d->colour.blue};
}

static void st_plain_t_evaluate(void *data) {
  StPlainTransparency *d = (StPlainTransparency *)data;
  *d->To = d->transmission;
}

static const SiCompiledShader st_plain_t = {"cvh_plain_transparency",
                                            "plain",
                                            CV_SHADER_CLASS_TRANSPARENCY,
                                            sizeof(StPlainTransparency),
                                            SI_TABLE(st_plain_t_params),
                                            SI_TABLE(st_plain_t_globals),
                                            CV_FALSE,
                                            st_plain_t_evaluate,
                                            st_plain_t_evaluate,
                                            st_plain_t_changed,
                                            nullptr,
                                            nullptr};

SI_COMPILED_SHADER(cvh_plain_transparency, st_plain_t)

typedef struct StBaseTransparency {
  SiInstanceHead head;
  CtColour **Ti;
  CtColour *To;
} StBaseTransparency;

// Ti is reached through two pointers and To through one, so the field types must agree with the
// way evaluation dereferences them.
static const SiGlobalUse st_base_t_globals[] = {SI_GLOBAL_OF(StBaseTransparency, Ti, "Ti"),
                                                SI_GLOBAL_OF(StBaseTransparency, To, "To")};

static void st_base_t_evaluate(void *data) {
  StBaseTransparency *d = (StBaseTransparency *)data;
  *d->To = **d->Ti;
}

// Without parameters there is nothing to derive, hence the empty table and the null where
// st_plain_t has its changed function.
static const SiCompiledShader st_base_t = {"cvh_base_transparency",
                                           "base",
                                           CV_SHADER_CLASS_TRANSPARENCY,
                                           sizeof(StBaseTransparency),
                                           SI_NO_TABLE,
                                           SI_TABLE(st_base_t_globals),
                                           CV_FALSE,
                                           st_base_t_evaluate,
                                           st_base_t_evaluate,
                                           nullptr,
                                           nullptr,
                                           nullptr};

SI_COMPILED_SHADER(cvh_base_transparency, st_base_t)
