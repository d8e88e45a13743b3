/*
 * Lists the kernel's calls from two sources, the text of the public headers and the interpreter's
 * function tree, and makes registered calls with invented arguments. The header side is plain text
 * matching: header_calls cuts out declarations, param_shape takes one parameter apart, and
 * float_types follows typedefs. On the interpreter side, registered flattens the tree held by
 * ci_state, and call builds an argument array by type and shape before it enters a function's
 * wrapper. in_child isolates a body that may crash.
 */
#include "api_sweep.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "interp/ci_args_fit.h"

namespace sweep {

namespace {

// Visits in order: recursion takes the left branch and the loop the right, so the output follows
// the tree's own ordering. A node without a payload adds nothing, but its children are still
// visited.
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

// A file that cannot be opened yields an empty text, so header_calls then returns an empty list.
std::string api_text() {
  std::ifstream in(CV_API_TEXT);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

} // namespace

std::vector<HeaderCall> header_calls() {
  const std::string text = api_text();
  const std::string marker = "__attribute__((visibility(\"default\")))";
  std::vector<HeaderCall> calls;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    at += marker.size();
    size_t end = at;
    // The declaration ends at the first ';' or '{' outside parentheses, so the body of an inline
    // function is not taken in.
    for (int depth = 0; end < text.size(); end++) {
      const char c = text[end];
      if (c == '(') depth++;
      if (c == ')') depth--;
      if ((c == ';' || c == '{') && depth == 0) break;
    }
    const std::string decl = text.substr(at, end - at);
    const size_t open = decl.find('('), close = decl.rfind(')');
    std::smatch m;
    const std::string head = decl.substr(0, open);
    // A declaration without parentheses, such as a variable, is skipped; otherwise the name is the
    // last word before the first '('.
    if (open == std::string::npos || !std::regex_search(head, m, std::regex(R"((\w+)\s*$)")))
      continue;
    HeaderCall call{m[1], {}};
    std::vector<std::string> params(1);
    int depth = 0;
    for (char c : decl.substr(open + 1, close - open - 1)) {
      // Only a comma at depth 0 separates parameters: "void (*f)(int, int), int n" gives two
      // pieces, not three.
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (c == ',' && depth == 0)
        params.emplace_back();
      else
        params.back() += c;
    }
    // Both "()" and "(void)" arrive here as a single piece, which is dropped so that the call has
    // no parameters.
    for (const std::string &p : params)
      if (!std::regex_match(p, std::regex(R"(\s*(void)?\s*)"))) call.params.push_back(p);
    calls.push_back(call);
  }
  return calls;
}

// For "const CtFloat p1[3]" the type is CtFloat, stars 0 and extent "[3]"; "char *const *name" has
// 2 stars. When the text does not match, shape is left as it was.
bool param_shape(const std::string &param, ParamShape &shape) {
  static const std::regex form(
      R"(^\s*(const\s+)?(\w+)\s*((?:\*\s*(?:const\s*)?)*)\s*\w*\s*(\[[^\]]*\])?\s*$)");
  std::smatch m;
  if (!std::regex_match(param, m, form)) return false;
  shape.is_const = m[1].matched;
  shape.type = m[2];
  const std::string stars = m[3];
  shape.stars = (int)std::count(stars.begin(), stars.end(), '*');
  shape.array = m[4].matched;
  shape.extent = m[4].matched ? m[4].str() : "";
  return true;
}

std::vector<std::string> float_types() {
  const std::string text = api_text();
  std::set<std::string> found = {"float", "double"};
  std::vector<std::pair<std::string, std::string>> records; // name, members
  static const std::regex record(R"(typedef\s+struct\s*\w*\s*\{([^}]*)\}\s*(\w+)\s*;)");
  for (std::sregex_iterator it(text.begin(), text.end(), record), end; it != end; ++it)
    records.emplace_back((*it)[2], (*it)[1]);
  static const std::regex alias(R"(typedef\s+(\w+)\s+(\w+)\s*(\[[^\]]*\])?\s*;)");
  std::vector<std::pair<std::string, std::string>> aliases; // name, of
  for (std::sregex_iterator it(text.begin(), text.end(), alias), end; it != end; ++it)
    aliases.emplace_back((*it)[2], (*it)[1]);
  // Repeats until a pass adds no name, because one find can enable another: an alias of float
  // makes a record count, and that record makes its own alias count.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto &[name, of] : aliases)
      if (found.count(of) && found.insert(name).second) grew = true;
    for (const auto &[name, members] : records) {
      if (found.count(name)) continue;
      // Word boundaries make a type match only as a whole word, so CtFloat is not found inside a
      // longer name.
      for (const std::string &t : std::vector<std::string>(found.begin(), found.end()))
        if (std::regex_search(members, std::regex("\\b" + t + "\\b"))) {
          found.insert(name);
          grew = true;
          break;
        }
    }
  }
  return {found.begin(), found.end()};
}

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
  // A plain argument passes as input or output, a pointer only as input, and arrays never do.
  if (shape->kind != CI_PLAIN && (arg->is_output || shape->kind != CI_POINTER)) return SS_KIND_NONE;
  for (const auto &k : kKinds)
    if (!strcmp(k.type, arg->type->name)) return k.kind;
  return SS_KIND_NONE;
}

bool call(CiFunction *f, const std::function<void *(int k, SsKind kind)> &handle, double scalar,
          const Fill &fill) {
  const std::vector<const CiArg *> list = arguments(f);
  // The spare element keeps args.data() pointing at a real element when f takes no arguments.
  std::vector<CtData> args(list.size() + 1);
  // Owns the buffers until the function returns, so the pointers stored in args stay valid while
  // the wrapper runs.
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
    // The type is already set and the value zeroed when fill is asked, so fill need only write the
    // value.
    if (fill && fill(a, d)) continue;
    // Handles are tested before shapes, since a handle passed as an input pointer would otherwise
    // be given a plain buffer.
    if (const SsKind kind = handle_kind(a)) {
      d.value.ptr = handle((int)k, kind);
    } else if (shape->kind == CI_POINTER) {
      d.value.ptr = buffer();
    } else if (shape->kind == CI_SIZED || shape->kind == CI_UNSIZED) {
      // An unsized array reports 0 elements, yet its pointer still leads to a zeroed buffer.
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
  // The check must precede the wrapper: on false, f has not run at all.
  if (!ci_arguments_fit(f, args.data(), &result)) return false;
  f->wrapper(args.data(), &result);
  return true;
}

bool kept_out(const char *name) {
  static const char *const parts[] = {"exit",        "Exit",    "quit",    "source",    "TextInput",
                                      "Interpreter", "Harness", "Journal", "MouseWait", "input"};
  // A part matches anywhere in the name and case counts, which is why both "exit" and "Exit" are
  // listed.
  for (const char *p : parts)
    if (strstr(name, p)) return true;
  return false;
}

int in_child(const std::function<int()> &body) {
  // Output still buffered at the fork would be copied into the child and could be written twice.
  fflush(nullptr);
  const pid_t pid = fork();
  // _exit skips the exit handlers and static destructors inherited from the parent. Only the low 8
  // bits of the result survive, so a body returning 256 reads as 0.
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by signal 11 gives 139, the same number as a body that returns 139; -1 means
  // that fork or waitpid failed, or that the status was neither kind.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace sweep
