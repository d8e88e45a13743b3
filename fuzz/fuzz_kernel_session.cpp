// The kernel of the command-file targets (fuzz_kernel_session.h).
#include "fuzz_kernel_session.h"

#include "cv.h"
#include "cv_interp.h"
#include "cv_module.h"
#include "core/mm_alloc.h"
#include "cv_start.h"
#include "interp/ci_interp.h"
#include "interp/ci_known.h"
#include "interp/ci_lend.h"
#include "core/ss_handle.h"
#include "core/vc_vars.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct SavedVariable {
  std::string name, type;
  CtData value;
  CtInt32 has_value;
};

bool started = false;
FzKernel started_kind = FzKernel::inert;
unsigned inputs = 0;
std::vector<SavedVariable> saved;

// The views as the start left them: the current view (the start's own,
// made again when an input destroyed it) and its values, the template's
// values, and an empty view stack.
CtView start_view = nullptr;
VcView start_values, start_template;

CtStatus swallow(CtStatus, CtInt32, CtInt32, CtInt32, CtData *) { return 0; }

// The files an input opens: in the process's own scratch folder, under the
// name's letters, digits, dots, dashes and underscores (at most 32 of them),
// so that an input reaches no file outside it. Those still open at the
// input's end are closed then.
std::string scratch;
std::vector<FILE *> opened;

void scratch_make() {
  char folder[] = "/tmp/fuzz_interp_kernel_XXXXXX";
  if (!mkdtemp(folder)) {
    fprintf(stderr, "fuzz: no scratch folder\n");
    abort();
  }
  scratch = folder;
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  });
}

void scratch_open(CtData *a, CtData *r) {
  std::string name;
  for (const char *c = a[0].value.str; c && *c && name.size() < 32; c++)
    if (isalnum((unsigned char)*c) || strchr("._-", *c)) name += *c;
  if (name.empty() || name == "." || name == "..") name = "file";
  FILE *file = CvFileOpen((scratch + "/" + name).c_str(), (CtFileType)a[1].value.n32);
  if (file) opened.push_back(file);
  CvDataSetGenericPtr(r, file);
}

void scratch_close_all() {
  for (FILE *file : opened)
    if (ss_handle_kind(file) == SS_KIND_FILE) CvFileClose(file);
  opened.clear();
}

// The objects born while an input runs, in the order of their births.
// Those the input was handed and left alive are destroyed at its end, as
// the input itself could have done with the handles it held (so nothing a
// script makes outlives it, and the kernel's own lazily made objects,
// which no script is handed, stay its own).
struct Birth {
  const void *p;
  SsKind kind;
};
std::vector<Birth> births;

void note_birth(const void *p, SsKind kind) { births.push_back({p, kind}); }

void destroy(const void *object, SsKind kind) {
  void *p = const_cast<void *>(object);
  switch (kind) {
  case SS_KIND_PRIM: CvPrimitiveDestroy(static_cast<CtPrim>(p)); break;
  case SS_KIND_REF: CvGenericReferenceDestroy(static_cast<CtGref>(p), nullptr); break;
  case SS_KIND_DATA: CvDataDestroy(static_cast<CtData *>(p)); break;
  case SS_KIND_SHADER: CvShaderDestroy(static_cast<CtShader>(p)); break;
  case SS_KIND_MATERIAL: CvMaterialDestroy(static_cast<CtMaterial>(p)); break;
  case SS_KIND_TEXTURE: CvTextureDestroy(static_cast<CtTexture>(p)); break;
  case SS_KIND_TRANSFORM: CvTransformDestroy(static_cast<CtTransform>(p)); break;
  case SS_KIND_VIEW: CvViewDestroy(static_cast<CtView>(p)); break;
  case SS_KIND_FREE_LIST: CvFreeListDestroy(static_cast<CtFreeList>(p)); break;
  case SS_KIND_IMAGE: CvImageDestroy(static_cast<CtImage>(p)); break;
  case SS_KIND_REFINEMENT: CvFacetRefinementDestroy(static_cast<CtFacetRefinement>(p)); break;
  default: break; // memory blocks and files go below; callbacks and drivers own nothing
  }
}

// Latest first: what was made from an object goes before it, or with it.
void destroy_births() {
  for (size_t k = births.size(); k-- > 0;) {
    const Birth &b = births[k];
    if (ss_handle_kind(b.p) == b.kind && ci_known_kind(b.p) && !ss_handle_owned(b.p)) {
      destroy(b.p, b.kind);
      ci_known_destroyed(b.p); // as the input's own destroy would have left it
    }
  }
  births.clear();
}

// The literals an input read (its strings and lists) are the last ones
// on the interpreter's list: those before them, the start's, stay.
CiLiteral *literals_before = nullptr;

void free_literals() {
  for (CiLiteral *l = ci_state->literals, *next; l && l != literals_before; l = next) {
    next = l->next;
    mm_free(l->text);
    CvFreeListDeallocate(ci_state->literal_pool, l);
  }
  ci_state->literals = literals_before;
}

// Answers a zero of the function's return type.
void inert_wrapper(CtData *, CtData *) {}

bool pure(const char *name) {
  static const char *const words[] = {"echo", "exit_on", "CvFloatAdd", "CvFloatSubtract"};
  for (const char *w : words)
    if (!strcmp(name, w)) return true;
  return false;
}

void make_inert(CiTreeNode *node, FzKernel kind) {
  for (; node; node = node->right) {
    make_inert(node->left, kind);
    auto *f = static_cast<CiFunction *>(node->payload);
    if (!f) continue;
    bool inert = kind == FzKernel::inert ? !pure(f->name) : fz_kernel_is_kept_out(f->name);
    if (kind == FzKernel::real && !strcmp(f->name, "CvFileOpen")) {
      f->wrapper = scratch_open;
      f->function = nullptr;
    } else if (inert) {
      f->wrapper = inert_wrapper;
      f->function = nullptr;
    }
  }
}

void save_variables(const CiTreeNode *node) {
  for (; node; node = node->right) {
    save_variables(node->left);
    auto *v = static_cast<const CiVariable *>(node->payload);
    if (v) saved.push_back({v->name, v->desc->text, v->value, v->has_value});
  }
}

// Puts the views back: an input may have pushed, popped, set and
// destroyed views in any order (those it made are gone by now).
void restore_views() {
  vc_stack_clear();
  if (ss_handle_kind(start_view) != SS_KIND_VIEW) {
    start_view = CvViewCreate();
    if (!start_view) {
      fprintf(stderr, "fuzz: the start view cannot be made again\n");
      abort();
    }
    vc_state->initial = start_view;
  }
  vc_view_set(start_view);
  vc_state->templ = start_template; // after the set, which unbinds a current template
  vc_record_copy(&vc_state->working, &start_values);
  vc_state->working.dirty = 1;
}

void make_null_driver_current() {
  CtDriver null_driver = CvDriverFindFromName("cvdrvnul");
  if (!null_driver || CvDriverSet(null_driver) != 0) {
    fprintf(stderr, "fuzz: the null driver cannot be made current\n");
    abort();
  }
}

void start(FzKernel kind) {
  // The window driver a script may set opens no window on a display.
  unsetenv("DISPLAY");
  // Diagnostics are swallowed from the open on, the start's own included.
  if (ss_system_open() != 0 ||
      CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&swallow)) != 0 ||
      in_kernel_start() != 0 || !ci_state) {
    fprintf(stderr, "fuzz: the kernel does not start\n");
    abort();
  }
  if (kind == FzKernel::real && scratch.empty()) scratch_make();
  make_inert(ci_state->func_tree, kind);
  // The start makes the window driver current, and painting its console is
  // not what is fuzzed.
  make_null_driver_current();
  if (kind == FzKernel::real) {
    CvViewSetResolution(CvViewGet(), 24, 18, 1.0);
    // The views a script makes copy the template: they render as small a
    // picture as the start view, not the 768 x 576 of the defaults.
    VcView &templ = vc_state->templ;
    templ.xres = 24;
    templ.yres = 18;
    templ.subimage = 0;
    templ.sub[0] = templ.sub[2] = 0;
    templ.sub[1] = 23;
    templ.sub[3] = 17;
    templ.dirty = 1;
  }
  saved.clear();
  save_variables(ci_state->var_tree);
  start_view = CvViewGet();
  start_values = *vc_data(start_view);
  start_template = vc_state->templ;
  started = true;
  started_kind = kind;
}

} // namespace

bool fz_kernel_is_kept_out(const char *name) {
  // Every call runs, those that destroy, free or resize memory, set
  // callbacks and controls among them: the interpreter refuses a handle
  // used after its object went (650), of another kind (623) or its own
  // memory given to a destroying call. Files are opened in the scratch
  // folder only (CvFileOpen is the session's own) and closed, flushed and
  // given to the FILE controls (the journal's and the file drivers' among
  // them) as a script likes; the drivers are set and enabled. Kept out are
  // only the other calls that reach outside the process (files by name,
  // a driver's text input), end it, or change the picture's size.
  static const char *const kept_in[] = {"CvFileOpen", "CvFileClose", "CvFileFlush",
                                        "CvSurfaceSetCallBackJournalFile"};
  for (const char *k : kept_in)
    if (!strcmp(name, k)) return false;
  static const char *const parts[] = {"File",        "Read",       "Write",    "Open",
                                      "Close",       "Harness",    "source",   "Exit",
                                      "Interpreter", "Resolution", "SubImage", "TextInput"};
  for (const char *p : parts)
    if (strstr(name, p)) return true;
  return false;
}

void fz_kernel_begin(FzKernel kind) {
  if (started && started_kind != kind) {
    fprintf(stderr, "fuzz: one kernel kind per process\n");
    abort();
  }
  if (started && kind == FzKernel::real && inputs % FZ_RESTART_INPUTS == 0) {
    in_kernel_stop();
    started = false;
  }
  if (!started) start(kind);
  inputs++;
  literals_before = ci_state->literals;
  births.clear();
  if (kind == FzKernel::real) ss_handle_watch_births(note_birth);
}

void fz_kernel_end() {
  ss_handle_watch_births(nullptr);
  while (ci_state->top) ci_file_pop();
  ci_state->stop = ci_state->quit = ci_state->read_error = ci_state->feedback = CV_FALSE;
  ci_state->nesting_refused = CV_FALSE;
  // An input may have set the diagnostic callback: the next one starts
  // with diagnostics swallowed again, and what is undone below is quiet.
  CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&swallow));
  // Journaling an input turned on, the objects it made and the blocks it
  // allocated end with it: the next input starts as the first did.
  CtData off;
  CvDataSetBitfield(&off, CV_JOURNAL_OFF);
  CvControlSet(CV_CONTROL_JOURNALING, &off);
  destroy_births();
  restore_views();
  mm_free_script_blocks();
  scratch_close_all();
  // The variables as the start left them. They go while the objects the
  // input destroyed are still known as dead: the data objects that held
  // memory of the variables are among them, and the lending reads none of
  // them once it has let them go.
  ci_tree_destroy(ci_state->var_tree, "var_table");
  ci_state->var_tree = nullptr;
  ci_lend_sweep();
  ci_known_forget();
  for (const SavedVariable &v : saved) {
    ci_declare_variable(v.type.c_str(), v.name.c_str());
    if (CiVariable *fresh = ci_find_variable(v.name.c_str())) {
      fresh->value = v.value;
      fresh->has_value = v.has_value;
      ci_known_variable(fresh); // a stream or driver keeps its kind
    }
  }
  // No object the input made is left to hold its lists and strings.
  free_literals();
  make_null_driver_current();
}
