// cvshell run on command files whose data objects outlive what they point
// at or hold what a reader does not expect: storage a data object points
// into let go by its variable, a callback taken from data of another type,
// interpreter memory given to a destroying call, and a CtData output given
// an array variable. Each file once ended cvshell with SIGSEGV or abort.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell_run.h"

namespace {

// A handle kept where the kernel holds it (the scene's background and
// foreground, a primitive's material and texture space, the FILE of a
// control or driver, a callback slot) and the object destroyed or closed
// under it: the holder is emptied, and a new object made at the same
// address is not taken for the old one.
//
// A binary command file: the signature, the header (byte order, an ignored
// word, word size 4, a result table of 8, one extension word and its end
// mark), the calls and the end word.
struct Binary {
  std::string bytes = std::string(
      "\xFE"
      "CVB",
      4);
  Binary() {
    for (std::uint32_t w : {0x01020304u, 0u, 4u, 8u, 7u, 0xFFFFFFFFu}) word(w);
  }
  Binary &word(std::uint32_t w) {
    bytes.append(reinterpret_cast<const char *>(&w), 4);
    return *this;
  }
  // One call: identifier, result number, then its argument block.
  Binary &call(std::uint32_t id, std::uint32_t result, const std::string &block) {
    word(id).word(result).word(static_cast<std::uint32_t>(block.size()));
    bytes += block;
    return *this;
  }
  std::string end() {
    word(0);
    return bytes;
  }
};

std::string word(std::uint32_t w) { return std::string(reinterpret_cast<const char *>(&w), 4); }
std::string real64(double d) { return std::string(reinterpret_cast<const char *>(&d), 8); }
std::string real(float f) {
  std::uint32_t w;
  std::memcpy(&w, &f, 4);
  return word(w);
}
// A data argument held inline: its length, its tag, its bytes.
std::string data(std::uint32_t tag, const std::string &value) {
  return word(static_cast<std::uint32_t>(value.size())) + word(tag) + value;
}

constexpr std::uint32_t kCallBackSet = 0x10007, kControlSet = 0x10008, kDataCreate = 0x10020,
                        kDataDestroy = 0x10021, kDiagnostic = 0x10000, kFilter = 0x10003;
constexpr std::uint32_t kInt32 = 1, kFloat = 3;
// Handles: results 1.. of the file's table name the objects made.
constexpr std::uint32_t kFreeListCreate = 0x1000b, kFreeListAllocate = 0x1000d, kExecute = 0x1000a,
                        kPrimitiveDestroy = 0x2000b, kReferenceCreate = 0x2001d,
                        kReferenceDestroy = 0x2001e, kListCreate = 0x20021, kListSet = 0x20024,
                        kReferenceSetPrim = 0x2003c, kReferenceGetPrim = 0x2003d,
                        kReferenceSetNext = 0x2003e, kShaderCreate = 0x50001,
                        kShaderDestroy = 0x50002, kShaderListCreate = 0x5000b,
                        kLightListSet = 0x5000d, kViewCreate = 0x90001, kViewDestroy = 0x90003,
                        kDeallocate = 0x110002, kReallocate = 0x110003, kSphere = 0x130001,
                        kMaterialCreate = 0x50006, kMaterialDestroy = 0x50007,
                        kSetMaterial = 0x5000f, kGetMaterial = 0x50010, kBackgroundSet = 0x50018,
                        kForegroundSet = 0x5001a;
constexpr std::uint32_t kCallBackGet = 0x10006, kFileOpen = 0x10059, kFileClose = 0x1005a,
                        kDriverFind = 0x1a000b, kDriverSet = 0x1a000c, kDriverGet = 0x1a000d,
                        kPropertySetCallBack = 0x2004b, kSetTextureSpace = 0x50011,
                        kGetTextureSpace = 0x50012;
constexpr std::uint32_t kPointer = 11, kFunction = 22;
std::string sphere() { return real64(0) + real64(0) + real64(0) + real64(1); }
// A string argument: its length with the NUL, then its bytes.
std::string text(const std::string &s) {
  return word(static_cast<std::uint32_t>(s.size() + 1)) + s + std::string(1, '\0');
}
std::string words(std::initializer_list<std::uint32_t> ws) {
  std::string s;
  for (std::uint32_t w : ws) s += word(w);
  return s;
}

// A control set with a value of the wrong type: the kernel posts a
// diagnostic, which calls the diagnostic callback.
std::string wrong_control() { return word(kFilter) + data(kFloat, real(1.0f)); }

struct Case {
  const char *name;
  std::string file;             // a command file (text) or a binary command file
  const char *refusal;          // a diagnostic the run must post, or ""
  const char *shown = "";       // what the run must print before its end
  const char *unposted = "";    // a diagnostic the run must not post, or ""
  const char *empty = "";       // a file of the run's folder that must be there and empty
  bool same_then_other = false; // of its last three lines printed, the first two are
                                // equal and the third differs from them
  bool render_fails = false;    // a render through a driver whose file is gone fails, and
                                // the run with it (exit 1) once it has run to its end
};

// A scene the shell renders: a view, a sphere in the scene list.
const char *const scene_set =
    "v = CvViewCreate\nCvViewSet v\nCvViewSetResolution v 16 12 1\n"
    "CvViewSetPinhole v [ 0 0 10 ] [ 0 0 0 ] [ 0 1 0 ] CV_PROJ_PERSPECTIVE 40\n"
    "CvViewSetClipping v 1 30\nball = CvPrimitiveCreateSphere [ 0 0 0 ] 1\n"
    "scene = CvPrimitiveListCreate 1 [ ball ]\nCvPrimitiveListSet scene\n";

// Every pointer of another kind a FILE control may be given: each is
// refused by the messages and the diagnostic FILE controls, and a
// diagnostic is posted after each.
std::string file_controls_given(const char *what, const char *made) {
  return std::string(made) + "F = CvDataCreate\nCvDataSetGenericPtr F " + what +
         "\nCvControlSet CV_CONTROL_MESSAGES_FILE F\nCvControlSet CV_CONTROL_DIAGNOSTIC_FILE F\n"
         "CvControlSet CV_CONTROL_JOURNAL_FILE F\nCvDataGetFloat F\n";
}

// A FILE set in a control (or a driver's), closed, and a new file opened,
// which glibc gives the same address; then what the control drives runs.
std::string closed_under(const std::string &set, const std::string &run) {
  return std::string(scene_set) + "old = CvFileOpen \"old.out\" CV_FILE_WRITE\n" +
         "F = CvDataCreate\nCvDataSetGenericPtr F old\n" + set + "CvFileClose old\n" +
         "new = CvFileOpen \"unrelated.txt\" CV_FILE_WRITE\n" + run + "CvFileClose new\n";
}

const char *const torus = "t = CvPrimitiveCreateTorus [ 0 0 0 ] [ 0 0 1 ] 0.3 1\n";

std::vector<Case> cases() {
  const std::string bounds = std::string(torus) + "CvPrimitiveSetProperty t CV_PROP_PRIM_BOUNDS ";
  const std::string render = "CvExecute CV_EXECUTE_REN_FULL\n";
  std::vector<Case> rows = {
      // The scene's background and foreground slots hold their shaders.
      {"background_destroyed_while_set",
       std::string(scene_set) +
           "bg = CvShaderCreate CV_SHADER_CLASS_BACKGROUND \"plain\"\nCvBackgroundSet bg\n"
           "fg = CvShaderCreate CV_SHADER_CLASS_FOREGROUND \"fog\"\nCvForegroundSet fg\n"
           "CvShaderDestroy bg\nCvShaderDestroy fg\n" +
           render +
           "bg = CvShaderCreate CV_SHADER_CLASS_BACKGROUND \"graduated\"\n"
           "fg = CvShaderCreate CV_SHADER_CLASS_FOREGROUND \"fog\"\n" +
           render + "b = CvBackgroundGet\nprint b\nf = CvForegroundGet\nprint f\n",
       "", "0x00000000\n0x00000000\n"},
      {"background_destroyed_while_set.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kListCreate, 2, words({1, 1, 1}))
           .call(kListSet, 0, word(2))
           .call(kShaderCreate, 3, word(0x50007) + word(6) + std::string("plain\0\0\0", 8))
           .call(kBackgroundSet, 0, word(3))
           .call(kShaderCreate, 4, word(0x50006) + word(4) + std::string("fog\0", 4))
           .call(kForegroundSet, 0, word(4))
           .call(kShaderDestroy, 0, word(3))
           .call(kShaderDestroy, 0, word(4))
           .call(kExecute, 0, word(0x200002))
           .call(kShaderCreate, 5, word(0x50007) + word(10) + std::string("graduated\0\0\0", 12))
           .call(kExecute, 0, word(0x200002))
           .end(),
       ""},
      // A primitive's material and texture space: destroyed under it, the
      // link reads the default, not the next object made at that address.
      {"material_destroyed_in_use",
       std::string(scene_set) +
           "m = CvMaterialCreate\nCvPrimitiveSetMaterial ball m\nprint m\nCvMaterialDestroy m\n" +
           render + "n = CvMaterialCreate\nprint n\ng = CvPrimitiveGetMaterial ball\nprint g\n" +
           render,
       "", "", "is no live material", "", true},
      {"material_destroyed_in_use.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kListCreate, 2, words({1, 1, 1}))
           .call(kListSet, 0, word(2))
           .call(kMaterialCreate, 3, "")
           .call(kSetMaterial, 0, words({1, 3}))
           .call(kMaterialDestroy, 0, word(3))
           .call(kMaterialCreate, 4, "")
           .call(kExecute, 0, word(0x200002))
           .call(kGetMaterial, 5, word(1))
           .call(kMaterialDestroy, 0, word(4))
           .call(kMaterialDestroy, 0, word(5))
           .end(),
       "", "", "CvMaterialDestroy: "},
      {"texture_space_destroyed_in_use",
       std::string(scene_set) +
           "ts = CvShaderCreate CV_SHADER_CLASS_TEXTURE_SPACE \"spherical\"\n"
           "CvPrimitiveSetTextureSpace ball ts\nprint ts\nCvShaderDestroy ts\n" +
           render +
           "n = CvShaderCreate CV_SHADER_CLASS_TEXTURE_SPACE \"cylindrical\"\nprint n\n"
           "g = CvPrimitiveGetTextureSpace ball\nprint g\n",
       "", "", "", "", true},
      {"texture_space_destroyed_in_use.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kListCreate, 2, words({1, 1, 1}))
           .call(kListSet, 0, word(2))
           .call(kShaderCreate, 3, word(0x50005) + text("spherical"))
           .call(kSetTextureSpace, 0, words({1, 3}))
           .call(kShaderDestroy, 0, word(3))
           .call(kExecute, 0, word(0x200002))
           .call(kShaderCreate, 4, word(0x50005) + text("cylindrical"))
           .call(kGetTextureSpace, 5, word(1))
           .call(kShaderDestroy, 0, word(4))
           .call(kShaderDestroy, 0, word(5))
           .end(),
       "", "", "CvShaderDestroy: "},
      // The FILE controls take only a live file.
      {"file_control_given_data", file_controls_given("E", "E = CvDataCreate\n"),
       "is no live file"},
      {"file_control_given_free_list_element",
       file_controls_given("y", "FL = CvFreeListCreate 262300 16\ny = CvFreeListAllocate FL\n"),
       "is no live file"},
      {"file_control_given_primitive", file_controls_given("t", torus), "is no live file"},
      {"file_control_given_view", file_controls_given("w", "w = CvViewCreate\n"),
       "is no live file"},
      {"file_control_given_memory",
       file_controls_given("m", "m = CvAllocate 64\n") + "CvDeallocate m\n", "is no live file"},
      {"file_control_given_closed_file",
       file_controls_given("f", "f = CvFileOpen \"closed.txt\" CV_FILE_WRITE\nCvFileClose f\n"),
       "0650: \"f\" names no object"},
      // The memory driver draws only into a live image (its control,
      // CV_CONTROL_DRIVER_IMAGE, is given by number: the shell has no name
      // for it).
      {"driver_image_given_primitive",
       std::string(torus) + "D = CvDataCreate\nCvDataSetGenericPtr D t\n"
                            "CvControlSet 1703950 D\nCvDataGetFloat D\n",
       "CV_CONTROL_DRIVER_IMAGE: "},
      // A FILE closed while a control holds it empties the control: the new
      // file at its address gets nothing.
      {"diagnostic_file_closed",
       closed_under("CvControlSet CV_CONTROL_DIAGNOSTIC_FILE F\n", "CvDataGetFloat F\n"), "", "",
       "", "unrelated.txt"},
      {"messages_file_closed",
       closed_under("CvControlSet CV_CONTROL_MESSAGES_FILE F\n", "CvDataGetFloat F\n"), "", "", "",
       "unrelated.txt"},
      {"geometry_file_closed",
       closed_under("CvControlSet CV_CONTROL_GEOMETRY_FILE F\n",
                    "CvExecute CV_EXECUTE_GEOMETRY_OUTPUT\n"),
       "", "", "", "unrelated.txt"},
      // A binary file passes no pointer, so no FILE reaches a control: each
      // is refused at the file (654), and the file closed and the new one
      // at its address get nothing from the drivers, the geometry output
      // or the diagnostics.
      {"file_controls_closed.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kListCreate, 2, words({1, 1, 1}))
           .call(kListSet, 0, word(2))
           .call(kFileOpen, 3, text("old.out") + word(2))
           .call(kControlSet, 0, word(0x10001) + data(kPointer, std::string(8, '\0')))
           .call(kControlSet, 0, word(0x10002) + data(kPointer, std::string(8, '\0')))
           .call(kControlSet, 0, word(0x10005) + data(kPointer, std::string(8, '\0')))
           .call(kControlSet, 0, word(0x380001) + data(kPointer, std::string(8, '\0')))
           .call(kDriverGet, 4, "")
           .call(kDriverFind, 5, text("cvdrvtif"))
           .call(kDriverSet, 0, word(5))
           .call(kControlSet, 0, word(0x1a000d) + data(kPointer, std::string(8, '\0')))
           .call(kFileClose, 0, word(3))
           .call(kFileOpen, 6, text("unrelated.txt") + word(2))
           .call(kExecute, 0, word(0x200002))
           .call(kExecute, 0, word(0x380001))
           .call(kDriverSet, 0, word(4))
           .call(kControlSet, 0, wrong_control())
           .call(kFileClose, 0, word(6))
           .end(),
       "0654: CvControlSet: argument 2 of a binary command file holds a pointer", "", "",
       "unrelated.txt", false, true},
      // A callback slot takes only a function of its own signature.
      {"callback_of_another_slot",
       "f = CvCallBackGet CV_CALL_JOURNAL_TEXT\nD = CvDataCreate\nCvDataSetFunc D f\n"
       "CvCallBackSet CV_CALL_DIAGNOSTIC D\nCvDataGetFloat D\n",
       "CvCallBackSet: "},
      {"callback_of_another_slot.cvb",
       Binary()
           .call(kCallBackGet, 1, word(0x10001))
           .call(kCallBackSet, 0, word(kDiagnostic) + data(kFunction, std::string(8, '\0')))
           .call(kControlSet, 0, wrong_control())
           .end(),
       "0654: CvCallBackSet: argument 2 of a binary command file holds a pointer"},
      // A property's callback slot: the shell has no function of its
      // signature, so it takes only null (the default back). A binary
      // file's function result names nothing, so it passes null.
      {"property_callback_of_another_slot",
       "f = CvCallBackGet CV_CALL_DIAGNOSTIC\n"
       "CvPropertySetCallBack CV_PROP_PRIM_MATERIAL CV_PROP_CALL_PRIM_DESTROY f\n"
       "t = CvPrimitiveCreateSphere [ 0 0 0 ] 1\nm = CvMaterialCreate\n"
       "CvPrimitiveSetMaterial t m\nCvPrimitiveDestroy t\n"
       "CvPropertySetCallBack CV_PROP_PRIM_MATERIAL CV_PROP_CALL_PRIM_DESTROY NULL\n",
       "CvPropertySetCallBack: ", "", "Message without text"},
      {"property_callback_of_another_slot.cvb",
       Binary()
           .call(kCallBackGet, 1, word(kDiagnostic))
           .call(kPropertySetCallBack, 0, words({0x10f, 5, 1}))
           .call(kSphere, 2, sphere())
           .call(kMaterialCreate, 3, "")
           .call(kSetMaterial, 0, words({2, 3}))
           .call(kPrimitiveDestroy, 0, word(2))
           .end(),
       "", "", "Message without text"},
  };
  for (const char *driver : {"cvdrvtif", "cvdrvbmp", "cvdrvtga", "cvdrvcvi", "cvdrvps"})
    rows.push_back({driver,
                    closed_under(std::string("console = CvDriverGet\nCvDriverSet ") + driver +
                                     "\nCvControlSet CV_CONTROL_DRIVER_FILE F\n",
                                 render + "CvDriverSet console\n"),
                    "", "", "", "unrelated.txt", false, true});
  std::vector<Case> older = {
      // Storage a data object points into, let go by its variable in every
      // way a variable lets go of its storage, then read through the data.
      {"redeclared",
       "CtFloat[10000000] v\nD = CvDataCreate\nCvDataSetFloatArray D v\nCtFloat[1] v\n" + bounds +
           "D\n",
       ""},
      {"list_assigned",
       "CtFloat[6] v\nD = CvDataCreate\nCvDataSetFloatArray D v\nv = [ 1 2 3 4 5 6 ]\n" + bounds +
           "D\n",
       ""},
      {"data_variable_holds",
       "CtFloat[10000000] v\nCtData x\nCvDataSetFloatArray &x v\nCtInt32 v\n" + bounds + "&x\n",
       ""},
      {"copied_data_holds",
       "CtFloat[10000000] v\nCtData x\nCtData y\nCvDataSetFloatArray &x v\ny = x\n"
       "CvDataSetInt32 &x 1\nCtInt32 v\n" +
           bounds + "&y\n",
       ""},
      {"array_element_holds",
       "CtFloat[10000000] v\nCtData[2] arr\nCvDataSetFloatArray &arr v\nCtInt32 v\n" + bounds +
           "&arr\n",
       ""},
      {"holder_redeclared_first",
       "CtFloat[6] v\nCtData x\nCvDataSetFloatArray &x v\nCtInt32 x\nCtInt32 v\n" + bounds +
           "NULL\n",
       ""},
      {"value_pointed_at",
       "CtFloat f\nD = CvDataCreate\nCvDataSetFloatPtr D &f\nCtInt32 f\nCtFloat g\n"
       "p = CvDataGetFloatPtr D\n" +
           bounds + "D\n",
       ""},
      // An image argument given memory that went back to the heap: the
      // shell makes no images of its own, so only a live one is taken.
      {"image_from_freed_memory",
       "bg = CvShaderCreate CV_SHADER_CLASS_BACKGROUND \"image\"\nm = CvAllocate 8\n"
       "D = CvDataCreate\nCvDataSetGenericPtr D m\nCvDeallocate m\n"
       "s = CvShaderSetArg bg \"image\" D\nCvBackgroundSet bg\n",
       "is no live image: nothing was done"},
      // A callback from data of another type: refused, never called.
      {"callback_from_int",
       "D = CvDataCreate\nCvDataSetInt32 D 5\nCvCallBackSet CV_CALL_DIAGNOSTIC D\n"
       "CvDataGetFloat D\n",
       "0653: CvCallBackSet: the data holds a value of type 1, not 22"},
      {"callback_from_string",
       "D = CvDataCreate\nCvDataSetString D \"x\"\nCvCallBackSet CV_CALL_DIAGNOSTIC D\n"
       "CvDataGetFloat D\n",
       "0653: CvCallBackSet: the data holds a value of type 10, not 22"},
      {"callback_from_int.cvb",
       Binary()
           .call(kCallBackSet, 0, word(kDiagnostic) + data(kInt32, word(5)))
           .call(kControlSet, 0, wrong_control())
           .end(),
       "0653: CvCallBackSet: the data holds a value of type 1, not 22"},
      // Memory of the interpreter's own given to a destroying call:
      // refused, and data made afterwards is the kernel's own.
      {"destroy_inline.cvb",
       Binary()
           .call(kDataDestroy, 0, data(kInt32, word(5)))
           .call(kDataCreate, 1, "")
           .call(kDataCreate, 2, "")
           .call(kControlSet, 0, wrong_control())
           .end(),
       "0650: \"CvDataDestroy argument 1"},
      // Handles used after their object went or as another kind.
      {"revived.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kSphere, 4, sphere())
           .call(kReferenceCreate, 2, word(4))
           .call(kReferenceSetPrim, 0, words({2, 1}))
           .call(kPrimitiveDestroy, 0, word(1))
           .call(kReferenceGetPrim, 3, word(2))
           .call(kPrimitiveDestroy, 0, word(3))
           .end(),
       ""},
      {"ring_twice.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kListCreate, 2, words({2, 2, 1, 1}))
           .call(kReferenceDestroy, 0, words({2, 1}))
           .end(),
       ""},
      {"rings_sharing.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kListCreate, 2, words({1, 1, 1}))
           .call(kListCreate, 3, words({1, 1, 1}))
           .call(kReferenceDestroy, 0, words({2, 1}))
           .call(kReferenceDestroy, 0, words({3, 1}))
           .end(),
       ""},
      {"free_list_memory.cvb",
       Binary()
           .call(kFreeListCreate, 1, words({1, 64}))
           .call(kFreeListAllocate, 2, word(1))
           .call(kDeallocate, 0, word(2))
           .call(kReallocate, 0, words({2, 128}))
           .end(),
       "0623: CvReallocate: argument 1 is a free-list element"},
      {"light_destroyed_listed.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kListCreate, 2, words({1, 1, 1}))
           .call(kListSet, 0, word(2))
           .call(kShaderCreate, 3, word(0x50008) + word(6) + std::string("point\0\0\0", 8))
           .call(kShaderListCreate, 4, words({1, 1, 3}))
           .call(kLightListSet, 0, word(4))
           .call(kShaderDestroy, 0, word(3))
           .call(kExecute, 0, word(0x200002))
           .end(),
       ""},
      {"scene_primitive_destroyed.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kListCreate, 2, words({1, 1, 1}))
           .call(kListSet, 0, word(2))
           .call(kPrimitiveDestroy, 0, word(1))
           .call(kExecute, 0, word(0x200002))
           .end(),
       ""},
      {"view_kinds.cvb",
       Binary()
           .call(kViewCreate, 1, "")
           .call(kPrimitiveDestroy, 0, word(1))
           .call(kViewDestroy, 0, word(1))
           .call(kViewDestroy, 0, word(1))
           .end(),
       "0623: CvPrimitiveDestroy: argument 1 is a CtView"},
      {"ring_linked.cvb",
       Binary()
           .call(kSphere, 1, sphere())
           .call(kReferenceCreate, 2, word(1))
           .call(kReferenceCreate, 3, word(1))
           .call(kReferenceSetNext, 0, words({2, 3}))
           .call(kListSet, 0, word(2))
           .call(kReferenceDestroy, 0, words({2, 0}))
           .end(),
       "0486: CvPrimitiveListSet: reference ring"},
      {"destroy_variable",
       "CtData x\nCvDataDestroy &x\nD = CvDataCreate\nE = CvDataCreate\nCvDataSetInt32 D 1\n"
       "CvDataSetInt32 E 2\nCvDataSetInt32 &x 3\nprint x\n",
       "0650: \"&x\""},
      {"destroy_array",
       "CtData[2] arr\nCvDataDestroy &arr\nD = CvDataCreate\nCtInt32 arr\nCvDataSetInt32 D 1\n",
       "0650: \"&arr\""},
      // A CtData output given an array variable, directly or through a
      // pointer variable: the first element gets the value, and the array
      // keeps its elements.
      {"array_output",
       "CtData[2] arr\nCvDataSetInt32 &arr 5\nb = arr\nc = CvDataGetInt32 &b\nprint c\n", "",
       "5\n"},
      {"pointer_variable_outputs",
       "CtData x\nCtData* p\np = &x\nCvDataSetInt32 p 5\nc = CvDataGetInt32 &x\nprint c\n"
       "CtData[2] arr\nCtData* q\nq = &arr\nCvDataSetInt32 q 7\nb = arr\n"
       "d = CvDataGetInt32 &b\nprint d\n",
       "", "5\n7\n"},
      {"array_property_output",
       std::string("CtData[2] arr\n") + torus +
           "CvPrimitiveGetProperty t CV_PROP_PRIM_BOUNDS &arr\nb = arr\n",
       ""},
      {"array_control_output",
       "CtData[2] arr\nCvControlGet CV_CONTROL_DIAGNOSTIC_FILTER &arr\nb = arr\n"
       "c = CvDataGetNat32 &arr\nprint c\n",
       ""},
  };
  rows.insert(rows.begin(), older.begin(), older.end());
  return rows;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Every file runs to its end: the run exits 0 (1 when a render of it
// failed) after printing what its case shows and echoing "end", with the
// refusal its case names.
TEST(ShellDataLifetimes, DataOutlivingOrMisreadIsAnsweredNotFollowed) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    const bool binary = c.file[0] == '\xFE';
    const std::string first = binary ? "data.cvb" : "data.cv";
    // A binary run is followed by a text file that echoes the end.
    const std::string main =
        binary ? "source \"data.cvb\"\necho \"end\"\n" : c.file + "echo \"end\"\n";
    const ShellRun r = binary ? run_shell_with("shell_data_lifetimes",
                                               {{"main.cv", main}, {"data.cvb", c.file}}, "main.cv")
                              : run_shell("shell_data_lifetimes", {{first.c_str(), main}});
    EXPECT_EQ(r.status, c.render_fails ? 1 : 0) << r.err;
    // A diagnostic FILE emptied sends later diagnostics (the modules'
    // stops) to the console's standard output, after the end.
    const std::string ending = std::string(c.shown) + "end\n";
    EXPECT_TRUE(*c.empty ? r.out.find(ending) != std::string::npos : r.out.ends_with(ending))
        << r.out << r.err;
    if (*c.refusal) {
      EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    if (*c.unposted) {
      EXPECT_EQ(r.err.find(c.unposted), std::string::npos) << r.err;
    }
    if (*c.empty) {
      const std::filesystem::path made =
          std::filesystem::path(CV_TEST_BUILD_DIR) / "shell_data_lifetimes" / c.empty;
      EXPECT_TRUE(std::filesystem::exists(made));
      EXPECT_EQ(read_text(made), "");
    }
    if (c.same_then_other) {
      const std::vector<std::string> lines = lines_of(r.out);
      ASSERT_GE(lines.size(), 4u) << r.out;
      const std::string &made = lines[lines.size() - 4], &again = lines[lines.size() - 3],
                        &linked = lines[lines.size() - 2];
      EXPECT_EQ(made, again) << "the new object was not made at the old address: " << r.out;
      EXPECT_NE(linked, again) << r.out;
    }
  }
}

} // namespace

namespace {

// The eye light's list is the kernel's own: handed out by CvLightListGet
// while no other list is set, but never the script's to destroy, with its
// light or without. The destroy is refused (480), the list stays the
// active one and the kernel's stop succeeds; lists the script makes
// afterwards never take the kernel list's address.
TEST(ShellDataLifetimes, TheKernelsOwnLightListIsNotTheScriptsToDestroy) {
  const struct {
    const char *name, *attempt;
  } rows[] = {
      {"the list destroyed with its light", "CvShaderReferenceDestroy k TRUE\n"},
      {"the list destroyed", "CvShaderReferenceDestroy k FALSE\n"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const std::string file = std::string(
                                 "k = CvLightListGet\nl = CvShaderCreate CV_SHADER_CLASS_LIGHT "
                                 "\"point\"\n") +
                             row.attempt +
                             "m = CvShaderReferenceCreate l\n"
                             "n = CvShaderReferenceCreate l\n"
                             "j = CvLightListGet\n"
                             "echo \"begin\"\nprint k\nprint m\nprint n\nprint j\n"
                             "CvShaderReferenceDestroy m FALSE\nCvShaderReferenceDestroy n FALSE\n"
                             "CvShaderDestroy l\necho \"end\"\n";
    const ShellRun r = run_shell("shell_kernel_own", {{"own.cv", file}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("0480: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("failed to terminate"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    const size_t begin = r.out.find("begin\n");
    ASSERT_NE(begin, std::string::npos) << r.out;
    const std::vector<std::string> shown = lines_of(r.out.substr(begin + 6));
    ASSERT_GE(shown.size(), 5u) << r.out;
    const std::string &k = shown[0], &m = shown[1], &n = shown[2], &j = shown[3];
    EXPECT_NE(k, "NULL");
    EXPECT_EQ(j, k) << "the kernel's list is still the active one";
    EXPECT_NE(m, k);
    EXPECT_NE(n, k);
    EXPECT_EQ(shown[4], "end");
  }
}

} // namespace
