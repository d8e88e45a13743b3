// Seeds of the command-file and custom-paths targets (seed_commands.h).
#include "seed_commands.h"

#include "app/persist/VKestrelWorkspace.h"
#include "framework/KVector3D.h"
#include "model/pathedit/VCustomPathData.h"
#include "win32/win_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// A binary command file after its signature: the header (byte order, an
// ignored word, word size 4, the result table size, one extension word and
// its end mark), the calls, and the end word.
class CommandFile {
 public:
  explicit CommandFile(std::uint32_t results) {
    for (std::uint32_t w : {0x01020304u, 0u, 4u, results, 7u, 0xFFFFFFFFu}) word(bytes_, w);
  }
  // One call record: identifier, result number, the argument block.
  CommandFile &call(std::uint32_t id, std::uint32_t result,
                    const std::vector<std::uint8_t> &block) {
    word(bytes_, id);
    word(bytes_, result);
    word(bytes_, static_cast<std::uint32_t>(block.size()));
    bytes_.insert(bytes_.end(), block.begin(), block.end());
    return *this;
  }
  // The file ended by the word 0; with `reversed` every word written in
  // the other byte order.
  std::vector<std::uint8_t> bytes(bool reversed) const {
    std::vector<std::uint8_t> out = bytes_;
    word(out, 0);
    if (reversed)
      for (size_t k = 0; k + 4 <= out.size(); k += 4)
        std::reverse(out.begin() + k, out.begin() + k + 4);
    return out;
  }
  static void word(std::vector<std::uint8_t> &to, std::uint32_t w) {
    std::uint8_t b[4];
    std::memcpy(b, &w, 4);
    to.insert(to.end(), b, b + 4);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// An argument block built piece by piece.
struct Block {
  std::vector<std::uint8_t> b;
  Block &word(std::uint32_t w) {
    CommandFile::word(b, w);
    return *this;
  }
  Block &real(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return word(w);
  }
  Block &real(double d) {
    std::uint8_t x[8];
    std::memcpy(x, &d, 8);
    b.insert(b.end(), x, x + 8);
    return *this;
  }
  Block &text(const char *s) {
    const size_t n = std::strlen(s) + 1;
    word(static_cast<std::uint32_t>(n));
    b.insert(b.end(), s, s + n);
    return *this;
  }
};

// Function identifiers (module << 16 | number) of the interpreter's table.
enum : std::uint32_t {
  kCallBackSet = 0x10007,
  kControlSet = 0x10008,
  kFreeListCreate = 0x1000b,
  kFreeListAllocate = 0x1000d,
  kDataDestroy = 0x10021,
  kPrimitiveDestroy = 0x2000b,
  kPrimitiveReferenceCreate = 0x2001d,
  kPrimitiveReferenceDestroy = 0x2001e,
  kPrimitiveReferenceSetPrim = 0x2003c,
  kPrimitiveReferenceGetPrim = 0x2003d,
  kPrimitiveReferenceSetNext = 0x2003e,
  kPrimitiveListSet = 0x20024,
  kDeallocate = 0x110002,
  kReallocate = 0x110003,
  kPrimitiveListCreate = 0x20021,
  kPrimitiveCreatePolygon = 0x30001,
  kShaderCreate = 0x50001,
  kShaderSetArg = 0x50004,
  kViewCreate = 0x90001,
  kViewSet = 0x90004,
  kViewSetResolution = 0x90008,
  kSphere = 0x130001,
  kTextOutput = 0x1a0008,
};

// Handles used after their object went or as another kind, and data read
// as another type, each once a crash (or a hang) of the interpreter or the
// kernel behind it, as binary command files.
struct Named {
  const char *name;
  CommandFile file;
};

std::vector<Named> handle_files() {
  const auto sphere = [] { return Block().real(0.0).real(0.0).real(0.0).real(1.0).b; };
  std::vector<Named> files;
  // A callback taken from data holding a number, then a diagnostic (a
  // control given a value of the wrong type).
  const auto wrong_control = [] { return Block().word(0x10003).word(4).word(3).real(1.0f).b; };
  files.push_back({"callback_from_int", CommandFile(0)});
  files.back()
      .file.call(kCallBackSet, 0, Block().word(0x10000).word(4).word(1).word(5).b)
      .call(kControlSet, 0, wrong_control());
  // Data the file holds inline, destroyed into the kernel's pool.
  files.push_back({"destroy_inline_data", CommandFile(0)});
  files.back()
      .file.call(kDataDestroy, 0, Block().word(4).word(1).word(5).b)
      .call(kControlSet, 0, wrong_control());
  // A destroyed primitive handed out again by its reference.
  files.push_back({"revived", CommandFile(0)});
  files.back()
      .file.call(kSphere, 1, sphere())
      .call(kSphere, 4, sphere())
      .call(kPrimitiveReferenceCreate, 2, Block().word(4).b)
      .call(kPrimitiveReferenceSetPrim, 0, Block().word(2).word(1).b)
      .call(kPrimitiveDestroy, 0, Block().word(1).b)
      .call(kPrimitiveReferenceGetPrim, 3, Block().word(2).b)
      .call(kPrimitiveDestroy, 0, Block().word(3).b);
  // A list holding one primitive twice, destroyed with its items; two
  // lists sharing it, each destroyed with its items.
  files.push_back({"ring_twice", CommandFile(0)});
  files.back()
      .file.call(kSphere, 1, sphere())
      .call(kPrimitiveListCreate, 2, Block().word(2).word(2).word(1).word(1).b)
      .call(kPrimitiveReferenceDestroy, 0, Block().word(2).word(1).b);
  files.push_back({"rings_sharing", CommandFile(0)});
  files.back()
      .file.call(kSphere, 1, sphere())
      .call(kPrimitiveListCreate, 2, Block().word(1).word(1).word(1).b)
      .call(kPrimitiveListCreate, 3, Block().word(1).word(1).word(1).b)
      .call(kPrimitiveReferenceDestroy, 0, Block().word(2).word(1).b)
      .call(kPrimitiveReferenceDestroy, 0, Block().word(3).word(1).b);
  // Free-list memory given to the allocator's free and resize.
  for (std::uint32_t id : {kDeallocate, kReallocate}) {
    files.push_back(
        {id == kDeallocate ? "free_list_deallocated" : "free_list_reallocated", CommandFile(0)});
    Block resize = Block().word(2);
    if (id == kReallocate) resize.word(128);
    files.back()
        .file.call(kFreeListCreate, 1, Block().word(1).word(64).b)
        .call(kFreeListAllocate, 2, Block().word(1).b)
        .call(id, 0, resize.b);
  }
  // Two references to one sphere, one linked into the other's ring, then
  // the ring made the scene list.
  files.push_back({"ring_linked", CommandFile(0)});
  files.back()
      .file.call(kSphere, 1, sphere())
      .call(kPrimitiveReferenceCreate, 2, Block().word(1).b)
      .call(kPrimitiveReferenceCreate, 3, Block().word(1).b)
      .call(kPrimitiveReferenceSetNext, 0, Block().word(2).word(3).b)
      .call(kPrimitiveListSet, 0, Block().word(2).b);
  return files;
}

// The same faults as command scripts, and those only a script can give:
// a variable's storage let go under a data object, a CtData output given
// an array variable, objects destroyed while a scene or light list holds
// them, a handle of another kind.
const char *const torus = "t = CvPrimitiveCreateTorus [ 0 0 0 ] [ 0 0 1 ] 0.3 1\n";
struct Script {
  const char *name;
  std::string text;
};
std::vector<Script> handle_scripts() {
  const std::string t = torus;
  const std::string render = "CvExecute CV_EXECUTE_REN_FLAT\n";
  const std::string light =
      "L = CvShaderCreate CV_SHADER_CLASS_LIGHT \"point\"\nR = CvShaderReferenceCreate L\n"
      "CvLightListSet R\n";
  return {
      {"storage_let_go",
       "CtFloat[1000] v\nD = CvDataCreate\nCvDataSetFloatArray D v\nCtFloat[1] v\n" + t +
           "CvPrimitiveSetProperty t CV_PROP_PRIM_BOUNDS D\n"},
      {"callback_from_int",
       "D = CvDataCreate\nCvDataSetInt32 D 5\nCvCallBackSet CV_CALL_DIAGNOSTIC D\n"
       "CvDataGetFloat D\n"},
      {"revived", t + "s = CvPrimitiveCreateSphere [ 0 0 0 ] 1\npr = CvPrimitiveReferenceCreate s\n"
                      "CvPrimitiveReferenceSetPrim pr t\n"
                      "CvPrimitiveDestroy t\nu = CvPrimitiveReferenceGetPrim pr\n"
                      "CvPrimitiveDestroy u\n"},
      {"ring_twice",
       t + "l = CvPrimitiveListCreate 2 [ t t ]\nCvPrimitiveReferenceDestroy l TRUE\n"},
      {"rings_sharing",
       t + "l = CvPrimitiveListCreate 1 [ t ]\nm = CvPrimitiveListCreate 1 [ t ]\n"
           "CvPrimitiveReferenceDestroy l TRUE\nCvPrimitiveReferenceDestroy m TRUE\n"},
      {"free_list_memory",
       "FL = CvFreeListCreate 1 64\ny = CvFreeListAllocate FL\n"
       "z = CvReallocate y 128\nCvDeallocate y\n"},
      {"primitive_as_file",
       t +
           "D = CvDataCreate\nCvDataSetGenericPtr D t\nCvControlSet CV_CONTROL_GEOMETRY_FILE D\n"
           "CvExecute CV_EXECUTE_GEOMETRY_OUTPUT\nCvControlSet CV_CONTROL_DRIVER_FILE D\n" +
           render},
      {"destroy_interpreter_memory",
       "CtData x\nCvDataDestroy &x\nCtData[2] arr\nCvDataDestroy &arr\nD = CvDataCreate\n"
       "CvDataSetInt32 D 1\n"},
      {"array_output", "CtData[2] arr\nCvDataSetInt32 &arr 5\nb = arr\n" + t +
                           "CvPrimitiveGetProperty t CV_PROP_PRIM_BOUNDS &arr\n"
                           "CvControlGet CV_CONTROL_DIAGNOSTIC_FILTER &arr\nc = arr\n"},
      {"light_destroyed", t + "l = CvPrimitiveListCreate 1 [ t ]\nCvPrimitiveListSet l\n" + light +
                              "CvShaderDestroy L\n" + render},
      {"light_list_destroyed", t + "l = CvPrimitiveListCreate 1 [ t ]\nCvPrimitiveListSet l\n" +
                                   light + "CvShaderReferenceDestroy R FALSE\n" + render},
      {"scene_primitive_destroyed",
       t + "l = CvPrimitiveListCreate 1 [ t ]\nCvPrimitiveListSet l\nCvPrimitiveDestroy t\n" +
           render},
      {"group_primitive_destroyed",
       t +
           "l = CvPrimitiveListCreate 1 [ t ]\ng = CvPrimitiveCreateGroup l\n"
           "m = CvPrimitiveListCreate 1 [ g ]\nCvPrimitiveListSet m\nCvPrimitiveDestroy t\n" +
           render},
      {"material_shader_twice",
       "m = CvMaterialCreate\ns = CvMaterialSetShaderByPrototype m CV_SHADER_CLASS_COLOUR "
       "\"constant\"\ng = CvMaterialGetShader m CV_SHADER_CLASS_COLOUR\nCvShaderDestroy g\n"
       "CvMaterialDestroy m\n"},
      {"view_kinds", "v = CvViewCreate\nCvPrimitiveDestroy v\nCvViewDestroy v\nCvViewDestroy v\n"},
      {"ring_linked",
       "s = CvPrimitiveCreateSphere [ 0 0 0 ] 1\na = CvPrimitiveReferenceCreate s\n"
       "b = CvPrimitiveReferenceCreate s\nCvPrimitiveReferenceSetNext a b\n"
       "CvPrimitiveReferenceDestroy a FALSE\nCvPrimitiveListSet b\n"},
  };
}

bool put(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

} // namespace

int write_binary_command_seeds(const std::string &folder) {
  // A view, a light with a colour argument, a sphere and a polygon in a
  // list, a control and a line of text.
  CommandFile scene(0);
  scene.call(kViewCreate, 1, {})
      .call(kViewSetResolution, 0, Block().word(1).word(64).word(48).real(1.0).b)
      .call(kViewSet, 0, Block().word(1).b)
      .call(kShaderCreate, 2, Block().word(0x50008).text("point").b)
      .call(kShaderSetArg, 0,
            Block().word(2).text("colour").word(12).word(7).real(1.0f).real(0.5f).real(0.25f).b)
      .call(kSphere, 3, Block().real(0.0).real(0.0).real(0.0).real(1.5).b)
      .call(kPrimitiveCreatePolygon, 4,
            Block()
                .word(3)
                .word(1)
                .word(1)
                .word(1025)
                .word(9)
                .real(0.0f)
                .real(0.0f)
                .real(0.0f)
                .real(1.0f)
                .real(0.0f)
                .real(0.0f)
                .real(0.0f)
                .real(1.0f)
                .real(0.0f)
                .b)
      .call(kPrimitiveListCreate, 5, Block().word(2).word(2).word(3).word(4).b)
      .call(kControlSet, 0, Block().word(0x10005).word(4).word(2).word(0).b)
      .call(kTextOutput, 0, Block().word(0).text("seed").b);
  // A result number beyond the table, and an identifier nobody has.
  CommandFile grown(4);
  grown.call(kViewCreate, 60, {})
      .call(0x00ff0001u, 3, Block().word(1).word(2).b)
      .call(kViewSet, 0, Block().word(60).b);
  int failures = 0;
  failures += !put(folder + "/scene.cvb", scene.bytes(false));
  failures += !put(folder + "/scene_reversed.cvb", scene.bytes(true));
  failures += !put(folder + "/grown.cvb", grown.bytes(false));
  for (const Named &f : handle_files())
    failures += !put(folder + "/" + f.name + ".cvb", f.file.bytes(false));
  return failures;
}

int write_handle_script_seeds(const std::string &folder) {
  int failures = 0;
  for (const Script &s : handle_scripts())
    failures += !put(folder + "/" + s.name + ".cv",
                     std::vector<std::uint8_t>(s.text.begin(), s.text.end()));
  return failures;
}

int write_custom_paths_seeds(const std::string &folder) {
  // The workspace writes into the settings folder the platform layer names:
  // this folder, or the user's own settings were it refused.
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(folder, error).string();
  if (error || !W32SetWindowsDirectory(absolute.c_str())) {
    std::fprintf(stderr, "make_seeds: %s cannot be the settings folder of the custom paths seeds\n",
                 folder.c_str());
    return 1;
  }
  VKestrelWorkspace workspace(false);
  // A closed cubic of five points and an open quadratic of three.
  const struct {
    int points, order;
    bool closed;
    const char *name;
  } shapes[] = {{5, 4, true, "loop"}, {3, 3, false, "arc"}};
  for (const auto &s : shapes) {
    auto path = std::make_unique<VCustomPathData>();
    std::vector<KVector3D> points;
    for (int i = 0; i < s.points; ++i)
      points.emplace_back(static_cast<float>(i), static_cast<float>(i * i % 3), 0.0f, 1.0f);
    std::vector<double> knots;
    for (int i = 0; i < s.points + s.order; ++i) knots.push_back(static_cast<double>(i));
    const KVector3D none(0.0f, 0.0f, 0.0f, 1.0f);
    if (!path->Set(s.points, points.data(), static_cast<int32_t>(knots.size()), knots.data(),
                   s.closed, none, none))
      return 1;
    std::snprintf(path->name, sizeof path->name, "%s", s.name);
    workspace.AddCustomPath(path.release());
  }
  if (!workspace.SaveCustomPaths()) {
    std::fprintf(stderr, "make_seeds: the custom paths seeds cannot be written into %s\n",
                 absolute.c_str());
    return 1;
  }
  return 0;
}
