/* ha_render.cpp - the harness's render commands: input and control,
 * output modes and views, states (materials) and their components, shader
 * objects (texture spaces, lights, backgrounds, foregrounds), refinements,
 * primitive attributes, control variables and environments. Each reads
 * its arguments in order and calls one old-API function. */
#include <string.h>

#include "core/mm_alloc.h"
#include "core/ss_file.h"
#include "co_vars.h"
#include "ha_commands.h"

namespace {

void print_line(CtString text) {
  ha_print(text);
  ha_newline();
}

// Each name is followed by a blank, the last one too. A null or empty list prints just the
// newline.
void print_names(CtInt32 n, CtString *names) {
  for (CtInt32 k = 0; names && k < n; k++) {
    ha_print_string(names[k]);
    ha_print(" ");
  }
  ha_newline();
}

/* ---- Input and control ---- */

CtInt32 help(char *, CtInt32) {
  ha_print_words(ha_state->root);
  return 0;
}

// Ends the harness alone. exit_harness also sets exit_asked, so that the interpreter which started
// the harness can end as well.
CtInt32 quit(char *, CtInt32) {
  ha_state->running = 0;
  return 0;
}

CtInt32 exit_harness(char *, CtInt32) {
  ha_state->running = 0;
  ha_state->exit_asked = 1;
  return 0;
}

// "#" needs a handler like any command; the rest of the line is left unread.
CtInt32 comment(char *, CtInt32) { return 0; }

/* A file that cannot be read, or one nested too deep, fails the run of
 * the interpreter file that read the harness's, as the shell's own source
 * does. */
CtInt32 source(char *line, CtInt32 at) {
  HaArgs a(line, at);
  char *name = a.file_name("file name? ");
  if (!a.ok) return 0;
  FILE *f = ha_open_commands(name);
  // The test for null comes first, so ha_push_file is never handed a file that did not open.
  // Setting refused does not stop the harness: the commands after this one still run.
  if (!f || !ha_push_file(f)) ha_state->refused = 1;
  return 0;
}

/* The harness draws through the current driver and writes no image file
 * of its own: a file named here is refused before it is touched, and the
 * run of the interpreter file that read the harness's fails. A file driver writes the render into the
 * file its CV_CONTROL_DRIVER_FILE names. "NULL" (no file) is what holds
 * already. */
CtInt32 image(char *line, CtInt32 at) {
  HaArgs a(line, at);
  char *name = a.file_name("file name? ");
  // An unreadable name leaves here without setting refused; that flag is for a real file name,
  // below.
  if (!a.ok || !strcmp(name, "NULL")) return 0;
  ha_print(name);
  ha_print(
      ": not written: the harness writes no image file (a file driver writes its render into "
      "the file of CV_CONTROL_DRIVER_FILE); the file is left as it was\n");
  ha_state->refused = 1;
  return 0;
}

// A function rather than a plain assignment, because set_switch takes its setter as a template
// argument, as it does ha_set_echo and ha_set_script.
void set_trimming(CtInt32 on) { ha_state->trimming = on; }

/* A switch turned on or off by a boolean. */
template <void (*Set)(CtInt32)>
CtInt32 set_switch(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 on = a.boolean("on? ");
  // Set is called only when the boolean could be read, so a mistyped value leaves the switch as it
  // was.
  if (a.ok) Set(on);
  return 0;
}

CtInt32 set_graphics_mode(char *line, CtInt32 at) {
  HaArgs a(line, at);
  char *mode = a.name("mode? ");
  if (a.ok) ha_set_graphics_mode(mode);
  return 0;
}

CtInt32 get_graphics_mode(char *, CtInt32) {
  print_line(ha_graphics_mode());
  return 0;
}

/* ---- Output and view ---- */

/* A mode set by its keyword and printed by its name. */
template <HaKeywords Keywords, CtStatus (*Set)(CtInt32)>
CtInt32 set_mode(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // The values of the keyword table are passed to Set unchanged, so the table has to hold the
  // API's own mode numbers.
  CtInt32 mode = a.keyword(Keywords, "mode? ");
  if (a.ok) Set(mode);
  return 0;
}

template <CtStatus (*Get)(CtInt32 *), CtString (*Name)(CtInt32)>
CtInt32 get_mode(char *, CtInt32) {
  // Starting from 0 gives Name a defined value even if Get stores nothing.
  CtInt32 mode = 0;
  Get(&mode);
  print_line(Name(mode));
  return 0;
}

CtInt32 render_image(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 clear = a.boolean("clear screen? ");
  // The argument is read even with rendering disabled, so a command file is parsed and prompted
  // for in the same way after ha_disable_render.
  if (a.ok && ha_state->render_enabled) CvRenderImage(clear);
  return 0;
}

CtInt32 set_view(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // The arrays are not initialised; they hold values only if the reads succeeded, which is why
  // nothing touches them before a.ok is tested.
  CtFloat from[3], to[3], up[3];
  a.floats("from? ", 3, from);
  a.floats("to? ", 3, to);
  a.floats("up? ", 3, up);
  CtInt32 projection = a.keyword(HA_KEY_PROJECTION, "projection? ");
  CtFloat fov = a.real("field of view? ");
  // projection is 1 or 2, from kProjection, and is cast to CtProj as it stands.
  if (a.ok) CvSetView(from, to, up, (CtProj)projection, fov);
  return 0;
}

CtInt32 get_view(char *, CtInt32) {
  CtFloat from[3], to[3], up[3], fov = 0;
  CtProj projection = 0;
  CvGetView(from, to, up, &projection, &fov);
  ha_print_floats(3, from);
  ha_print_floats(3, to);
  ha_print_floats(3, up);
  ha_print(" ");
  // Any projection other than orthographic is printed as perspective.
  ha_print(projection == CV_PROJ_ORTHOGRAPHIC ? "orthographic" : "perspective");
  ha_print(" ");
  ha_print_float(fov);
  ha_newline();
  return 0;
}

CtInt32 set_clipping(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // The two reads are initialisers of one declaration, which run from left to right, so near is
  // asked for before far. As arguments of the CvSetClipping call their order would be unspecified.
  CtFloat n = a.real("near? "), f = a.real("far? ");
  if (a.ok) CvSetClipping(n, f);
  return 0;
}

CtInt32 get_clipping(char *, CtInt32) {
  CtFloat n = 0, f = 0;
  CvGetClipping(&n, &f);
  ha_print_float(n);
  ha_print(" ");
  ha_print_float(f);
  ha_newline();
  return 0;
}

CtInt32 auto_clipping(char *, CtInt32) {
  CvAutoClipping();
  return 0;
}

CtInt32 set_resolution(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // Separate initialisers again, to fix the order of the prompts: width, height, aspect, scale.
  // get_resolution prints its four values in that order too.
  CtInt32 w = a.integer("width? "), h = a.integer("height? ");
  CtFloat aspect = a.real("pixel aspect ratio? "), scale = a.real("image scale? ");
  if (a.ok) CvSetResolution(w, h, aspect, scale);
  return 0;
}

CtInt32 get_resolution(char *, CtInt32) {
  CtInt32 w = 0, h = 0;
  CtFloat aspect = 0, scale = 0;
  CvGetResolution(&w, &h, &aspect, &scale);
  ha_print_int(w);
  ha_print(" ");
  ha_print_int(h);
  ha_print(" ");
  ha_print_float(aspect);
  ha_print(" ");
  ha_print_float(scale);
  ha_newline();
  return 0;
}

CtInt32 set_subimage(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // The order is left, right, top, bottom, and not corner by corner; get_subimage prints its
  // values in the order CvGetSubImage takes them.
  CtInt32 l = a.integer("left? "), r = a.integer("right? "), t = a.integer("top? "),
          b = a.integer("bottom? ");
  if (a.ok) CvSetSubImage(l, r, t, b);
  return 0;
}

CtInt32 get_subimage(char *, CtInt32) {
  // Zeroed so that the line has four defined numbers even if the call stores nothing.
  CtInt32 v[4] = {0, 0, 0, 0};
  CvGetSubImage(&v[0], &v[1], &v[2], &v[3]);
  for (int k = 0; k < 4; k++) {
    if (k) ha_print(" ");
    ha_print_int(v[k]);
  }
  ha_newline();
  return 0;
}

// The two overloads let project print its result without knowing whether Out is a float or an
// integer type.
void print_list(CtInt32 n, const CtFloat *values) { ha_print_floats(n, values); }
void print_list(CtInt32 n, const CtInt32 *values) { ha_print_ints(n, values); }

/* Reads a point of N floats, projects it and prints the M values the
 * projection answers. */
template <int N, typename Out, int M, CtStatus (*Project)(const CtFloat *, Out *), HaPrompt Prompt>
CtInt32 project(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtFloat p[N];
  // Zeroed because it is printed whatever status Project returns. N and M must fit the function:
  // project<4, CtInt32, 2, ...> reads four floats and prints two integers.
  Out out[M] = {};
  a.floats(Prompt.text, N, p);
  if (!a.ok) return 0;
  Project(p, out);
  print_list(M, out);
  ha_newline();
  return 0;
}

CtInt32 image_to_world(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 px[2];
  // This one cannot use project: it takes integers and answers two triples, which are printed as
  // two bracketed lists with nothing between them.
  CtFloat p[3] = {0, 0, 0}, d[3] = {0, 0, 0};
  a.ints("image? ", 2, px);
  if (!a.ok) return 0;
  CvProjectImageToWorld(px, p, d);
  ha_print_floats(3, p);
  ha_print_floats(3, d);
  ha_newline();
  return 0;
}

/* ---- Shader objects ---- */

struct ShaderKind {
  // One row describes one kind of shader object: the prompts, the handle kind and the functions
  // for it. The four kinds share the type CtShader, so one set of kind_ templates can serve them
  // through these pointers.
  const char *word, *type_prompt, *handle_prompt;
  HaKind kind;
  CtStatus (*type_list)(CtInt32 *, CtString **);
  CtShader (*create)(CtString);
  CtShader (*copy)(CtShader);
  CtStatus (*destroy)(CtShader);
  CtStatus (*get_args)(CtShader, CtString *, CtInt32 *, CtString **, CtInt32 **, void ***);
  CtStatus (*set_arg)(CtShader, CtString, const void *);
};

// The row numbers are used by KIND in kCommands: 0 texture space, 1 light, 2 background, 3
// foreground. Moving a row without changing those uses would make "create light" call another
// kind's function.
const ShaderKind kKinds[] = {
    {"texture space", "texture space type? ", "texture space handle? ", HA_KIND_TEXTURE_SPACE,
     CvGetTextureSpaceTypeList, CvCreateTextureSpace, CvCopyTextureSpace, CvDeleteTextureSpace,
     CvGetTextureSpaceArgs, CvSetTextureSpaceArg},
    {"light", "light type? ", "light handle? ", HA_KIND_LIGHT, CvGetLightTypeList, CvCreateLight,
     CvCopyLight, CvDeleteLight, CvGetLightArgs, CvSetLightArg},
    {"background", "background type? ", "background handle? ", HA_KIND_BACKGROUND,
     CvGetBackgroundTypeList, CvCreateBackground, CvCopyBackground, CvDeleteBackground,
     CvGetBackgroundArgs, CvSetBackgroundArg},
    {"foreground", "foreground type? ", "foreground handle? ", HA_KIND_FOREGROUND,
     CvGetForegroundTypeList, CvCreateForeground, CvCopyForeground, CvDeleteForeground,
     CvGetForegroundArgs, CvSetForegroundArg},
};

/* Prints an object's prototype and its argument table as get answers
 * them. */
template <typename Object>
void print_args(Object object,
                CtStatus (*get)(Object, CtString *, CtInt32 *, CtString **, CtInt32 **, void ***)) {
  // The outputs start as null and zero, so if get stores nothing the result is an empty pair of
  // quotes and the bare heading; ha_print_args tests the arrays before using them.
  CtString prototype = nullptr, *names = nullptr;
  CtInt32 n = 0, *types = nullptr;
  void **values = nullptr;
  get(object, &prototype, &n, &names, &types, &values);
  ha_print_string(prototype);
  ha_newline();
  ha_print_args(n, names, types, values);
}

template <int K>
CtInt32 kind_type_list(char *, CtInt32) {
  // Both start empty, so a call that stores nothing prints an empty line.
  CtInt32 n = 0;
  CtString *names = nullptr;
  kKinds[K].type_list(&n, &names);
  print_names(n, names);
  return 0;
}

template <int K>
CtInt32 kind_create(char *line, CtInt32 at) {
  HaArgs a(line, at);
  char *type = a.string(kKinds[K].type_prompt);
  // Returns the new object's handle, or -1 when the type could not be read; ha_print_handle shows
  // -1 as NULL.
  return a.ok ? ha_handle(kKinds[K].create(type)) : -1;
}

template <int K>
CtInt32 kind_copy(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // The kind is passed along with the type because CtShader alone does not tell a light from a
  // background.
  CtShader s = a.object<struct SiShader>(kKinds[K].handle_prompt, kKinds[K].kind);
  return a.ok ? ha_handle(kKinds[K].copy(s)) : -1;
}

template <int K>
CtInt32 kind_delete(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 h = a.handle(kKinds[K].handle_prompt);
  // Deletion goes by the handle and not by the object: ha_delete_object gets the number together
  // with the destroy function and the kind the handle should have.
  if (a.ok) ha_delete_object(h, kKinds[K].destroy, kKinds[K].kind);
  return 0;
}

template <int K>
CtInt32 kind_get_args(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtShader s = a.object<struct SiShader>(kKinds[K].handle_prompt, kKinds[K].kind);
  if (a.ok) print_args(s, kKinds[K].get_args);
  return 0;
}

/* Reads a name and its value by the argument's type, then sets it: the
 * value's kind comes from the shader's own argument listing. */
template <typename Object>
CtInt32 set_arg(HaArgs &a, Object object,
                CtStatus (*get_args)(Object, CtString *, CtInt32 *, CtString **, CtInt32 **,
                                     void ***),
                CtStatus (*set)(Object, CtString, const void *)) {
  // The name has to be read first: the type found under it in the object's argument listing
  // decides how the value is parsed.
  char *name = a.string("arg name? ");
  if (!a.ok) return 0;
  if (!object) return 0; /* a handle naming nothing: nothing to set */
  CtString prototype = nullptr, *names = nullptr;
  CtInt32 n = 0, *types = nullptr;
  void **values = nullptr;
  get_args(object, &prototype, &n, &names, &types, &values);
  void *value = nullptr;
  // Runs the parser as one more argument of the line, at a.pos, so the value may follow the name
  // on the same line or be prompted for.
  a.step([&](CtInt32 *len) {
    return ha_parse_arg_value(a.line, name, n, names, types, &a.pos, len, &value);
  });
  // value points into a slot of ha_state that the next argument value overwrites, so it is handed
  // to set at once. For a string it points to the characters themselves.
  if (a.ok) set(object, name, value);
  return 0;
}

template <int K>
CtInt32 kind_set_arg(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtShader s = a.object<struct SiShader>(kKinds[K].handle_prompt, kKinds[K].kind);
  if (!a.ok) return 0;
  // The kind's own get_args supplies the types, so arguments of new shader types need no code
  // here.
  return set_arg(a, s, kKinds[K].get_args, kKinds[K].set_arg);
}

/* Resets an object and prints the colour it answers. */
template <auto Reset, HaPrompt Prompt>
CtInt32 reset_colour(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // Passing Reset lets the object's type follow from the function, so this body serves states,
  // whose type is CtMaterial, as well as lights and backgrounds.
  const auto object = ha_first_object(a, Prompt.text, Reset);
  if (!a.ok) return 0;
  // Black is printed if Reset stores no colour.
  CtFloat c[3] = {0, 0, 0};
  Reset(object, c);
  ha_print_floats(3, c);
  ha_newline();
  return 0;
}

// Scratch arrays kept from one command to the next and released by ha_render_arrays_free. What
// object_list returns lies in g_object_list, so it is good only until the next list is read.
HaArray g_handle_list, g_object_list;

/* n objects of a handle list read with prompt, each of the kind of T;
 * null when it cannot be read. */
template <typename T>
T **object_list(HaArgs &a, CtString prompt, CtInt32 n) {
  if (n < 0) n = 0;
  // The extra bytes keep the request above zero for an empty list, so that a null result means
  // failure and not "no objects". The same is done for the objects below.
  CtInt32 *h = (CtInt32 *)ha_array(&g_handle_list, (size_t)n * sizeof(CtInt32) + 4);
  void **objects = (void **)ha_array(&g_object_list, (size_t)n * sizeof(void *) + 8);
  // The comma expression marks the arguments as failed and returns null in one statement.
  if (!h || !objects) return a.ok = false, nullptr;
  a.handles(prompt, n, h);
  // Stops at the first handle that does not name an object of the wanted kind; the whole list is
  // then given up, so Set never sees part of one.
  for (CtInt32 k = 0; a.ok && k < n; k++)
    if (!ha_object_of_kind(h[k], ha_kind_of<T>(), &objects[k])) a.ok = false;
  return a.ok ? (T **)objects : nullptr;
}

template <typename T>
void print_object_list(CtInt32 n, T **objects) {
  ha_print_int(n);
  ha_print(" ");
  // Shares g_handle_list with object_list; by now the handles read from the command line are no
  // longer needed.
  CtInt32 *h = (CtInt32 *)ha_array(&g_handle_list, (size_t)(n > 0 ? n : 0) * sizeof(CtInt32) + 4);
  if (!h) return;
  // Objects are printed by handle, so each pointer is first turned into its number.
  for (CtInt32 k = 0; k < n; k++) h[k] = ha_handle(objects[k]);
  ha_print_handles(n, h);
  ha_newline();
}

// Declared but not defined: it is used only inside decltype, to deduce the element type from a
// setter's signature. The overload before get_list does the same for getters.
template <typename T>
T list_element(CtStatus (*)(CtInt32, T *));

/* A list of objects given by their count and handles, and printed as
 * the count and the handles. */
template <auto Set, HaPrompt CountPrompt, HaPrompt ListPrompt>
CtInt32 set_list(char *line, CtInt32 at) {
  using T = decltype(list_element(Set));
  HaArgs a(line, at);
  CtInt32 n = a.integer(CountPrompt.text);
  // The list is asked for only once its count is known. T is itself a pointer type, so the pointer
  // is taken off to name the object type for object_list.
  T *objects = a.ok ? object_list<std::remove_pointer_t<T>>(a, ListPrompt.text, n) : nullptr;
  if (a.ok) Set(n, objects);
  return 0;
}

// Getters take T ** where setters take T *, which is how the two declarations are told apart.
template <typename T>
T list_element(CtStatus (*)(CtInt32 *, T **));

template <auto Get>
CtInt32 get_list(char *, CtInt32) {
  CtInt32 n = 0;
  // One element type for every getter: for a function that fills a CtShader ** this declares a
  // CtShader *.
  decltype(list_element(Get)) *objects = nullptr;
  Get(&n, &objects);
  print_object_list(n, objects);
  return 0;
}

/* ---- States and components ---- */

struct Component {
  // The same idea as ShaderKind, for the parts of a material. set and set_arg work on one
  // material, while preset takes just a type name and no material.
  const char *word, *type_prompt;
  CtStatus (*list)(CtInt32 *, CtString **);
  CtStatus (*set)(CtMaterial, CtString);
  CtStatus (*preset)(CtString);
  CtStatus (*get)(CtMaterial, CtString *, CtInt32 *, CtString **, CtInt32 **, void ***);
  CtStatus (*set_arg)(CtMaterial, CtString, const void *);
};

// The row numbers are used by COMPONENT in kCommands: 0 colour, 1 transparency, 2 reflectance, 3
// displacement. The order here and the numbers there must change together.
const Component kComponents[] = {
    {"colour", "colour type? ", CvGetColourComponentList, CvSetColourComponent,
     CvDefaultColourComponent, CvGetColourComponent, CvSetColourArg},
    {"transparency", "transparency type? ", CvGetTransparencyComponentList,
     CvSetTransparencyComponent, CvDefaultTransparencyComponent, CvGetTransparencyComponent,
     CvSetTransparencyArg},
    {"reflectance", "reflectance type? ", CvGetReflectanceComponentList, CvSetReflectanceComponent,
     CvDefaultReflectanceComponent, CvGetReflectanceComponent, CvSetReflectanceArg},
    {"displacement", "displacement type? ", CvGetDisplacementComponentList,
     CvSetDisplacementComponent, CvDefaultDisplacementComponent, CvGetDisplacementComponent,
     CvSetDisplacementArg},
};

template <int K>
CtInt32 component_list(char *, CtInt32) {
  CtInt32 n = 0;
  CtString *names = nullptr;
  kComponents[K].list(&n, &names);
  print_names(n, names);
  return 0;
}

template <int K>
CtInt32 component_set(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // The state is read before the type, so the handle comes first on the command line.
  CtMaterial m = a.object<struct SiMaterial>("state handle? ");
  char *type = a.string(kComponents[K].type_prompt);
  if (a.ok) kComponents[K].set(m, type);
  return 0;
}

template <int K>
CtInt32 component_default(char *line, CtInt32 at) {
  HaArgs a(line, at);
  char *type = a.string(kComponents[K].type_prompt);
  // No handle is read here, as preset applies to no particular material.
  if (a.ok) kComponents[K].preset(type);
  return 0;
}

template <int K>
CtInt32 component_get(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtMaterial m = a.object<struct SiMaterial>("state handle? ");
  // print_args is shared with the shader kinds; its template takes either object type.
  if (a.ok) print_args(m, kComponents[K].get);
  return 0;
}

template <int K>
CtInt32 component_set_arg(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtMaterial m = a.object<struct SiMaterial>("state handle? ");
  if (!a.ok) return 0;
  // get lists the current component's arguments, so the names accepted depend on the component set
  // on the material before this command.
  return set_arg(a, m, kComponents[K].get, kComponents[K].set_arg);
}

template <CtStatus (*Set)(CtMaterial)>
CtInt32 set_status(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtMaterial m = a.object<struct SiMaterial>("state handle? ");
  a.boolean("on? ");
  if (a.ok) Set(m);
  return 0;
}

CtInt32 set_line_style(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtMaterial m = a.object<struct SiMaterial>("state handle? ");
  a.integer("line style? ");
  if (a.ok) CvSetLineStyle(m);
  return 0;
}

/* ---- Refinements ---- */

CtInt32 get_criterion(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtFacetRefinement r = a.object<struct FaRefinement>("refinement handle? ");
  CtInt32 c = a.keyword(HA_KEY_CRITERION, "refinement criterion? ");
  if (!a.ok) return 0;
  // Stays null if the criterion has no value to show, and then an empty line is printed.
  void *value = nullptr;
  CvGetRefinementCriterion(r, c, &value);
  if (value) {
    // The type behind value follows from the criterion number: 0, 1, 3, 4 and 5000 are floats,
    // 3000 and 4000 booleans, the rest integers. The grouping must agree with set_criterion, or
    // the bytes would be read as the wrong type.
    switch (c) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5000: ha_print_float(*(CtFloat *)value); break;
    case 3000:
    case 4000: ha_print_boolean(*(CtInt32 *)value); break;
    default: ha_print_int(*(CtInt32 *)value); break;
    }
  }
  ha_newline();
  return 0;
}

CtInt32 set_criterion(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtFacetRefinement r = a.object<struct FaRefinement>("refinement handle? ");
  CtInt32 c = a.keyword(HA_KEY_CRITERION, "refinement criterion? ");
  if (!a.ok) return 0;
  CtFloat f = 0;
  CtInt32 i = 0;
  // value points at the integer unless a float case redirects it to f. For "max_lev 6" the
  // criterion is 8, i becomes 6 and value still points at i; for "world" it is 3 and the comma
  // expression moves value to f.
  const void *value = &i;
  switch (c) {
  case 0: f = a.real("image flatness value? "), value = &f; break;
  case 1: f = a.real("silhouette value? "), value = &f; break;
  case 3: f = a.real("world flatness value? "), value = &f; break;
  case 4: f = a.real("max angle (degrees)? "), value = &f; break;
  case 5000: f = a.real("min image area? "), value = &f; break;
  case 7: i = a.integer("min-level value? "); break;
  case 8: i = a.integer("max-level value? "); break;
  case 1000: i = a.integer("no of u-generators? "); break;
  case 2000: i = a.integer("no of v-generators? "); break;
  case 3000: i = a.boolean("fix generators? "); break;
  case 4000: i = a.boolean("fix facets? "); break;
  // Each value in kCriterion has a case above, so this is reached only by a keyword added without
  // one; the command then sets nothing.
  default: return 0;
  }
  // a.ok is tested a second time because the value was read after the first test.
  if (a.ok) CvSetRefinementCriterion(r, c, value);
  return 0;
}

CtInt32 get_default_refinement(char *, CtInt32) {
  CtFacetRefinement r = nullptr;
  CvGetDefaultRefinement(&r);
  // The handle is printed here, so the row for this command has a 0 and the function returns 0.
  ha_print_handle(ha_handle(r));
  ha_newline();
  return 0;
}

/* ---- Primitive attributes, the scene and picking ---- */

CtInt32 set_bounds(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtFloat v[6];
  // The three minima come before the three maxima, matching the order in which v is passed to
  // CvSetBounds.
  const char *prompts[6] = {"xmin? ", "ymin? ", "zmin? ", "xmax? ", "ymax? ", "zmax? "};
  for (int k = 0; k < 6; k++) v[k] = a.real(prompts[k]);
  if (a.ok) CvSetBounds(v[0], v[1], v[2], v[3], v[4], v[5]);
  return 0;
}

CtInt32 get_bounds(char *, CtInt32) {
  // Six zeros are printed if CvGetBounds stores nothing.
  CtFloat v[6] = {0, 0, 0, 0, 0, 0};
  CvGetBounds(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  for (int k = 0; k < 6; k++) {
    if (k) ha_print(" ");
    ha_print_float(v[k]);
  }
  ha_newline();
  return 0;
}

CtInt32 pick_primitives(char *line, CtInt32 at) {
  HaArgs a(line, at);
  // x is asked for before y, as initialisers run in order.
  CtInt32 x = a.integer("x location? "), y = a.integer("y location? ");
  if (!a.ok) return 0;
  // With nothing picked n stays 0 and the line shows a zero and an empty list.
  CtInt32 n = 0;
  CtPrim *prims = nullptr;
  CvPickPrimitives(x, y, &n, &prims);
  print_object_list(n, prims);
  return 0;
}

/* ---- Control variables ---- */

CtInt32 set_control(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 c = a.keyword(HA_KEY_CONTROL, "name? ");
  if (!a.ok) return 0;
  CtInt32 i = 0;
  CtFloat f = 0;
  // As in set_criterion, the integer is the default and the two float controls, 0x70004 and
  // 0x70005, redirect value to f.
  const void *value = &i;
  switch (c) {
  case 1000: i = a.integer("hidden level? "); break;
  case 2000: i = a.integer("hidden edges? "); break;
  case 3000: i = a.integer("hidden segments? "); break;
  case 4000: i = a.integer("hidden polygons? "); break;
  case 0x70001: i = a.integer("octtree depth? "); break;
  case 0x70002: i = a.integer("octtree occupancy? "); break;
  case 0x70003: i = a.integer("ray trace level? "); break;
  case 0x190001: i = a.integer("hidden input mask? "); break;
  case 0x190002: i = a.integer("hidden output mask? "); break;
  case 0x70004: f = a.real("minimum pixel contribution? "), value = &f; break;
  case 0x70005: f = a.real("pixel threshold? "), value = &f; break;
  // Not reached with the present kControl, whose values each have a case above.
  default: return 0;
  }
  /* A control no module keeps (the old hidden-line levels among them) is
   * refused (104), and the run fails as for any refused command. */
  if (a.ok && CvSetControlVariable((CtControl)c, value) != 0) ha_state->refused = 1;
  return 0;
}

CtInt32 get_control(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 c = a.keyword(HA_KEY_CONTROL, "name? ");
  if (!a.ok) return 0;
  // CvGetControlVariable writes an integer or a float through one untyped pointer; the union gives
  // both the same storage, zeroed beforehand.
  union {
    CtInt32 i;
    CtFloat f;
  } v = {0};
  CvGetControlVariable((CtControl)c, &v);
  // These two must be the controls that set_control reads as floats. A new float control has to be
  // added in both places, or its bits would be printed as an integer.
  if (c == 0x70004 || c == 0x70005)
    ha_print_float(v.f);
  else
    ha_print_int(v.i);
  ha_newline();
  return 0;
}

/* ---- Environments ---- */

CtInt32 render_cube(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 resolution = a.integer("resolution? ");
  // Filled by the read below and used only if a.ok holds.
  CtFloat p[3];
  a.floats("position? ", 3, p);
  // The environment is rendered only after both arguments were read; otherwise -1 is answered.
  return a.ok ? ha_handle(CvRenderCubeEnvironment(resolution, p)) : -1;
}

/* One face of "read environment": its file, size and, once asked for,
 * its pixels. */
struct Face {
  /* Holder rule: the kernel's own (one call). */
  FILE *file;
  // Read from the file before the environment is created; face_pixel takes the size of its buffer
  // from them.
  CtInt32 width, height;
  // Set by the first pixel asked for, whether or not the buffer could be had.
  CtInt32 loaded;
  size_t next; /* the next pixel's byte */
  // Borrowed from the argument reader and printed when the face is loaded, so the text has to last
  // until the environment has been built.
  const char *name;
};

// One buffer for the six faces, holding the face loaded last. The pixels of a face must therefore
// be asked for completely before those of the next one, as loading the next frees them.
CtNat8 *g_face_pixels = nullptr;

// Pixel callback of CvCreateEnvironment. It leaves the two position arguments unnamed and hands
// out the pixels in file order, so it depends on being called once per pixel in that order, and no
// more than width times height times for a face.
void face_pixel(CtNat8 *dest, void *data, CtInt32, CtInt32) {
  Face *f = (Face *)data;
  // Loading waits for the first pixel, so that one face's pixels are in memory at a time and not
  // six.
  if (!f->loaded) {
    mm_free(g_face_pixels);
    // Three bytes per pixel. The cast comes first so that the product is computed in size_t and
    // not in 32 bits.
    g_face_pixels = (CtNat8 *)mm_alloc((size_t)f->width * f->height * 3);
    ha_print("reading ");
    ha_print(f->name);
    ha_print("...\n");
    // The file is still open from read_environment, which has already read the size from it.
    if (g_face_pixels) co_cvi_read_pixels(f->file, 3, f->width, f->height, g_face_pixels);
    // Set after a failed allocation as well, so that it is not tried again for each pixel; the
    // face then comes out black.
    f->loaded = 1;
    f->next = 0;
  }
  if (!g_face_pixels) {
    dest[0] = dest[1] = dest[2] = 0;
    return;
  }
  // For a face of 2 by 2 the buffer has 12 bytes, and four calls copy from 0, 3, 6 and 9.
  memcpy(dest, g_face_pixels + f->next, 3);
  f->next += 3;
}

CtInt32 read_environment(char *line, CtInt32 at) {
  static const char *const prompts[6] = {"posx file name? ", "negx file name? ",
                                         "posy file name? ", "negy file name? ",
                                         "posz file name? ", "negz file name? "};
  HaArgs a(line, at);
  // Zeroed so that the closing loop can tell the files that were opened from those never reached.
  Face faces[6] = {};
  bool all = true;
  for (int k = 0; k < 6 && all; k++) {
    char *name = a.file_name(prompts[k]);
    if (!a.ok) {
      all = false;
      break;
    }
    faces[k].name = name;
    // All six files are opened before any pixel is read, so a missing one is reported before work
    // is done on the others.
    faces[k].file = ss_file_open(name, CV_FILE_READ);
    if (!faces[k].file) {
      ha_print(name);
      ha_print(": cannot open for reading\n");
      all = false;
      break;
    }
    // The sizes are needed before the pixels, because CvCreateEnvironment takes them for all faces
    // at once.
    co_cvi_read_size(faces[k].file, &faces[k].width, &faces[k].height);
  }
  CtEnvironment e = nullptr;
  if (all) {
    void *data[6];
    CtInt32 w[6], h[6];
    // data holds pointers to the local faces, which come back to face_pixel as its data argument;
    // they are valid only while this function runs.
    for (int k = 0; k < 6; k++) data[k] = &faces[k], w[k] = faces[k].width, h[k] = faces[k].height;
    e = CvCreateEnvironment(data, 3, w, h, face_pixel);
  }
  // The files are closed after CvCreateEnvironment, since face_pixel reads from them during that
  // call. The loop also runs after a failure and closes the files opened up to then.
  for (Face &f : faces)
    if (f.file) CvFileClose(f.file);
  mm_free(g_face_pixels);
  // Cleared so that the next "read environment" does not free the same buffer again in face_pixel.
  g_face_pixels = nullptr;
  // Both a failed argument or file and a failed creation end here with -1.
  return e ? ha_handle(e) : -1;
}

// The six commands common to a shader kind. K is the row in kKinds and w the words of the command;
// w must be a string literal, as it is joined to its neighbours at compile time: KIND(1, "light")
// yields "get light type list", "create light" and so on.
#define KIND(K, w)                                                                 \
  {"get " w " type list", 0, kind_type_list<K>}, {"create " w, 1, kind_create<K>}, \
      {"copy " w, 1, kind_copy<K>}, {"delete " w, 0, kind_delete<K>},              \
      {"get " w " args", 0, kind_get_args<K>}, {                                   \
    "set " w " arg", 0, kind_set_arg<K>                                            \
  }
// The five commands of a material component, with K as the row in kComponents. w is joined into
// the command text in the same way as in KIND.
#define COMPONENT(K, w)                                     \
  {"get " w " component list", 0, component_list<K>},       \
      {"set " w " component", 0, component_set<K>},         \
      {"default " w " component", 0, component_default<K>}, \
      {"get " w " component", 0, component_get<K>}, {       \
    "set " w " arg", 0, component_set_arg<K>                \
  }

// The middle number is 1 for commands that answer with a handle and 0 for the others; handlers
// defined here under a 0 return 0. A command that creates an object needs the 1, and its handler
// should return the handle or -1.
const HaCommandRow kCommands[] = {
    {"help", 0, help},
    {"quit", 0, quit},
    {"exit", 0, exit_harness},
    {"#", 0, comment},
    {"source", 0, source},
    {"image", 0, image},
    {"echo", 0, set_switch<ha_set_echo>},
    {"script", 0, set_switch<ha_set_script>},
    {"trimming", 0, set_switch<set_trimming>},
    {"set graphics mode", 0, set_graphics_mode},
    {"get graphics mode", 0, get_graphics_mode},
    {"set render mode", 0, set_mode<HA_KEY_RENDER_MODE, CvSetRenderMode>},
    {"get render mode", 0, get_mode<CvGetRenderMode, ha_render_mode_name>},
    {"set output mode", 0, set_mode<HA_KEY_OUTPUT_MODE, CvSetOutputMode>},
    {"get output mode", 0, get_mode<CvGetOutputMode, ha_output_mode_name>},
    {"render image", 0, render_image},
    {"set view", 0, set_view},
    {"get view", 0, get_view},
    {"set clipping", 0, set_clipping},
    {"get clipping", 0, get_clipping},
    {"auto clipping", 0, auto_clipping},
    {"set resolution", 0, set_resolution},
    {"get resolution", 0, get_resolution},
    {"set subimage", 0, set_subimage},
    {"get subimage", 0, get_subimage},
    {"create state", 1, ha_make<CvCreateState>},
    {"copy state", 1, ha_make<CvCopyState, "state handle? ">},
    {"delete state", 0, ha_delete<CvDeleteState, "state handle? ">},
    {"reset state", 0, reset_colour<CvResetState, "state handle? ">},
    {"set line style", 0, set_line_style},
    {"get line style", 0, ha_show<CvGetLineStyle, ha_print_int, "state handle? ">},
    COMPONENT(0, "colour"),
    COMPONENT(1, "transparency"),
    COMPONENT(2, "reflectance"),
    COMPONENT(3, "displacement"),
    {"get transparency status", 0,
     ha_show<CvGetTransparencyStatus, ha_print_boolean, "state handle? ">},
    {"set transparency status", 0, set_status<CvSetTransparencyStatus>},
    {"get displacement status", 0,
     ha_show<CvGetDisplacementStatus, ha_print_boolean, "state handle? ">},
    {"set displacement status", 0, set_status<CvSetDisplacementStatus>},
    KIND(0, "texture space"),
    KIND(1, "light"),
    {"reset light", 0, reset_colour<CvResetLight, "light handle? ">},
    {"create light shadow", 0, ha_call<CvCreateLightShadow, "light handle? ">},
    {"delete light shadow", 0, ha_call<CvDeleteLightShadow, "light handle? ">},
    {"set light list", 0, set_list<CvSetLightList, "no of lights? ", "light list? ">},
    {"get light list", 0, get_list<CvGetLightList>},
    KIND(2, "background"),
    {"reset background", 0, reset_colour<CvResetBackground, "background handle? ">},
    {"set background", 0, ha_call<CvSetBackground, "background handle? ">},
    {"get background", 1, ha_get_current<CvGetBackground>},
    KIND(3, "foreground"),
    {"set foreground", 0, ha_call<CvSetForeground, "foreground handle? ">},
    {"get foreground", 1, ha_get_current<CvGetForeground>},
    {"create refinement", 1, ha_make<CvCreateRefinement>},
    {"copy refinement", 1, ha_make<CvCopyRefinement, "refinement handle? ">},
    {"delete refinement", 0, ha_delete<CvDeleteRefinement, "refinement handle? ">},
    {"get refinement criterion", 0, get_criterion},
    {"set refinement criterion", 0, set_criterion},
    {"get default refinement", 0, get_default_refinement},
    {"set default refinement", 0, ha_call<CvSetDefaultRefinement, "refinement handle? ">},
    {"set primitive state", 0,
     ha_call<CvSetPrimitiveState, "primitive handle? ", "state handle? ">},
    {"get primitive state", 0,
     ha_show<CvGetPrimitiveState, ha_print_handle_of<struct SiMaterial>, "primitive handle? ">},
    {"set primitive texture space", 0,
     ha_call<CvSetPrimitiveTextureSpace, "primitive handle? ", "texture space handle? ">},
    {"get primitive texture space", 0,
     ha_show<CvGetPrimitiveTextureSpace, ha_print_handle_of<struct SiShader>,
             "primitive handle? ">},
    {"set primitive refinement", 0,
     ha_call<CvSetPrimitiveRefinement, "primitive handle? ", "refinement handle? ">},
    {"get primitive refinement", 0,
     ha_show<CvGetPrimitiveRefinement, ha_print_handle_of<struct FaRefinement>,
             "primitive handle? ">},
    {"set primitive list", 0, set_list<CvSetPrimitiveList, "no of prims? ", "primitive list? ">},
    {"get primitive list", 0, get_list<CvGetPrimitiveList>},
    {"get bounds", 0, get_bounds},
    {"set bounds", 0, set_bounds},
    {"delete primitive", 0, ha_delete<CvDeletePrimitive, "primitive handle? ">},
    {"pick primitives", 0, pick_primitives},
    {"set control variable", 0, set_control},
    {"get control variable", 0, get_control},
    {"render cube environment", 1, render_cube},
    {"get environment", 1, ha_get_current<CvGetEnvironment>},
    {"set environment", 0, ha_call<CvSetEnvironment, "environment handle? ">},
    {"delete environment", 0, ha_delete<CvDeleteEnvironment, "environment handle? ">},
    {"read environment", 1, read_environment},
    {"project world to screen", 0, project<3, CtFloat, 4, CvProjectWorldToScreen, "world? ">},
    {"project screen to image", 0, project<4, CtInt32, 2, CvProjectScreenToImage, "screen? ">},
    {"project world to image", 0, project<3, CtInt32, 2, CvProjectWorldToImage, "world? ">},
    {"project image to world", 0, image_to_world},
};

} // namespace

// Releases the two arrays that the list commands keep between calls; a pointer obtained from
// object_list is invalid afterwards.
void ha_render_arrays_free(void) {
  ha_array_free(&g_handle_list);
  ha_array_free(&g_object_list);
}

void ha_register_render_commands(void) { ha_register_rows(kCommands); }

CtString ha_graphics_mode(void) { return ha_state->graphics_mode; }
void ha_set_graphics_mode(CtString) {}
FILE *ha_image_file(void) { return nullptr; /* "image" names no file (above) */ }
// From here on "render image" still reads its argument but draws nothing.
void ha_disable_render(void) { ha_state->render_enabled = 0; }
