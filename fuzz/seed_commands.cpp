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
  kControlSet = 0x10008,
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
  return failures;
}

int write_custom_paths_seeds(const std::string &folder) {
  W32SetWindowsDirectory(folder.c_str());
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
  workspace.SaveCustomPaths();
  return 0;
}
