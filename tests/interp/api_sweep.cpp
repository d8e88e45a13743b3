#include "api_sweep.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "interp/ci_args_fit.h"

namespace sweep {

namespace {

void walk(const CiTreeNode *node, std::vector<CiFunction *> &out) {
  for (; node; node = node->right) {
    walk(node->left, out);
    if (node->payload) out.push_back(static_cast<CiFunction *>(node->payload));
  }
}

// The handle types of the kernel's records (as the shell's checks name
// them).
const struct {
  const char *type;
  SsKind kind;
} kKinds[] = {
    {"CtPrim", SS_KIND_PRIM},
    {"CtPref", SS_KIND_REF},
    {"CtVref", SS_KIND_REF},
    {"CtSref", SS_KIND_REF},
    {"CtGref", SS_KIND_REF},
    {"CtShader", SS_KIND_SHADER},
    {"CtMaterial", SS_KIND_MATERIAL},
    {"CtTexture", SS_KIND_TEXTURE},
    {"CtTransform", SS_KIND_TRANSFORM},
    {"CtView", SS_KIND_VIEW},
    {"CtFreeList", SS_KIND_FREE_LIST},
    {"CtImage", SS_KIND_IMAGE},
    {"FILE", SS_KIND_FILE},
    {"CtFacetRefinement", SS_KIND_REFINEMENT},
    {"CtDriver", SS_KIND_DRIVER},
};

constexpr size_t kBufferBytes = 4096;

} // namespace

std::vector<CiFunction *> registered() {
  std::vector<CiFunction *> out;
  if (ci_state) walk(ci_state->func_tree, out);
  return out;
}

std::vector<const CiArg *> arguments(const CiFunction *f) {
  std::vector<const CiArg *> list;
  for (const CiArg *a = f->args; a; a = a->next) list.push_back(a);
  return list;
}

SsKind handle_kind(const CiArg *arg) {
  if (arg->type->code != CV_TYPE_POINTER) return SS_KIND_NONE;
  // An output handle itself (">CtTransform") is an object the call changes
  // in place; an output through a pointer is written, not read.
  const CiTypeDesc *shape = ci_effective_desc(arg->type, arg->desc);
  if (shape->kind != CI_PLAIN && (arg->is_output || shape->kind != CI_POINTER)) return SS_KIND_NONE;
  for (const auto &k : kKinds)
    if (!strcmp(k.type, arg->type->name)) return k.kind;
  return SS_KIND_NONE;
}

bool call(CiFunction *f, const std::function<void *(int k, SsKind kind)> &handle, double scalar,
          const Fill &fill) {
  const std::vector<const CiArg *> list = arguments(f);
  std::vector<CtData> args(list.size() + 1);
  std::vector<std::unique_ptr<unsigned char[]>> buffers;
  auto buffer = [&] {
    buffers.push_back(std::make_unique<unsigned char[]>(kBufferBytes));
    std::memset(buffers.back().get(), 0, kBufferBytes);
    return buffers.back().get();
  };
  static char empty[1] = "";
  for (size_t k = 0; k < list.size(); k++) {
    const CiArg *a = list[k];
    const CiTypeDesc *shape = ci_effective_desc(a->type, a->desc);
    CtData &d = args[k];
    std::memset(&d, 0, sizeof d);
    d.type = (CtDataType)a->type->code;
    if (fill && fill(a, d)) continue;
    if (const SsKind kind = handle_kind(a)) {
      d.value.ptr = handle((int)k, kind);
    } else if (shape->kind == CI_POINTER) {
      d.value.ptr = buffer();
    } else if (shape->kind == CI_SIZED || shape->kind == CI_UNSIZED) {
      d.value.array.count = shape->kind == CI_SIZED ? shape->count : 0;
      d.value.array.elements = buffer();
    } else if (shape->kind == CI_PLAIN && !a->is_output && a->type->code == CV_TYPE_FLOAT) {
      d.value.f32 = (CtFloat)scalar;
    } else if (shape->kind == CI_PLAIN && !a->is_output && a->type->code == CV_TYPE_DOUBLE) {
      d.value.f64 = scalar;
    } else if (a->type->code == CV_TYPE_STRING) {
      d.value.str = a->is_output ? reinterpret_cast<char *>(buffer()) : empty;
    }
  }
  CtData result;
  std::memset(&result, 0, sizeof result);
  if (!ci_arguments_fit(f, args.data(), &result)) return false;
  f->wrapper(args.data(), &result);
  return true;
}

bool kept_out(const char *name) {
  static const char *const parts[] = {"exit",        "Exit",    "quit",    "source",    "TextInput",
                                      "Interpreter", "Harness", "Journal", "MouseWait", "input"};
  for (const char *p : parts)
    if (strstr(name, p)) return true;
  return false;
}

int in_child(const std::function<int()> &body) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace sweep
