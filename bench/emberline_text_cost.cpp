// The cost of a letter in the filter's render, as a user runs it: emberline
// on an 800 x 600 white photo, `--press OK`, over
//   - a short line of text ("Fox jumps over") set 1, 2, 4 and 8
//     times, one line under another, in "DejaVu Sans";
//   - "xCCx" in fonts the benchmark makes, whose C is one simple contour of
//     about 500, 2 000 and 8 000 points (a comb on a trunk, no crossing).
// Each case runs --runs times, each time beside a run of the text "x" in the
// same font. The cost per letter is the median of the time above that run,
// divided by the letters added (spaces and line breaks left out): it should
// stay flat as the lines grow, and grow as the points of the C do. The "ab"
// case sets 42 lines of "ab" beside 8 of them, the cost per letter being
// that of the 68 letters between.
// --against PATH runs another build's emberline in turns with this one and
// prints its figures and the ratio beside; --core N runs both on that
// processor alone.
//
// Usage: emberline_text_cost [--runs N] [--keep DIR] [--only lines|glyphs|ab]
//                            [--emberline PATH] [--against PATH] [--core N]
#include <png.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filter/model/glyphs/made_font.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using made_font::Contour;
using made_font::Glyph;

// A run of emberline with the settings folder and font configuration given
// (empty: the machine's); the processor seconds it took (user and system,
// which a busy machine moves less than the wall clock), or a negative
// number when it failed.
double Run(const std::vector<std::string> &args, const std::string &configHome,
           const std::string &fontConfig) {
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    const std::string var(*e);
    if (var.rfind("XDG_CONFIG_HOME=", 0) != 0 && var.rfind("FONTCONFIG_FILE=", 0) != 0)
      env.push_back(var);
  }
  env.push_back("XDG_CONFIG_HOME=" + configHome);
  if (!fontConfig.empty()) env.push_back("FONTCONFIG_FILE=" + fontConfig);
  std::vector<char *> envp, argv;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = args;
  for (std::string &a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool WhitePhoto(const std::string &path, int width, int height) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(width) * 3, 255);
  for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// A comb of about `points` points inside 0..600 x 0..700: a trunk on the
// left, and branches to the right, each with teeth up and down. Walked
// round once, it never crosses itself.
Contour Comb(int points) {
  const int trunk = 20, end = 600, gap = 4, spine = 4;
  const int rows = std::max(1, (points + 8 * 280 - 1) / (8 * 280));
  const int teeth = std::max(1, points / (8 * rows));
  const int pitch = std::max(2, (end - trunk - 2 * gap) / teeth), width = pitch / 2;
  const int band = 700 / rows, length = band / 2 - spine - gap;
  Contour c = {{0, 0}, {0, 700}, {trunk, 700}};
  for (int r = 0; r < rows; ++r) {
    const int middle = 700 - band * r - band / 2, top = middle + spine, bottom = middle - spine;
    c.push_back({trunk, top});
    for (int i = 0; i < teeth; ++i) {
      const int x = trunk + gap + pitch * i;
      for (const made_font::Point &p :
           {made_font::Point{x, top}, made_font::Point{x, top + length},
            made_font::Point{x + width, top + length}, made_font::Point{x + width, top}})
        c.push_back(p);
    }
    c.push_back({end, top});
    c.push_back({end, bottom});
    for (int i = teeth - 1; i >= 0; --i) {
      const int x = trunk + gap + pitch * i;
      for (const made_font::Point &p :
           {made_font::Point{x + width, bottom}, made_font::Point{x + width, bottom - length},
            made_font::Point{x, bottom - length}, made_font::Point{x, bottom}})
        c.push_back(p);
    }
    c.push_back({trunk, bottom});
  }
  c.push_back({trunk, 0});
  // Drawn clockwise for TrueType: the walk above goes round the other way.
  std::reverse(c.begin(), c.end());
  return c;
}

struct Case {
  std::string label, font, text, fontConfig;
  int letters;            // letters beyond those of the base text
  std::string base = "x"; // the text of the run beside
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

int Letters(const std::string &text) {
  return int(std::count_if(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\n'; }));
}

} // namespace

int main(int argc, char **argv) {
  int runs = 3;
  std::string keep, only, emberline = EMBERLINE_COMMAND, against;
  int core = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--emberline" && i + 1 < argc) {
      emberline = argv[++i];
    } else if (arg == "--against" && i + 1 < argc) {
      against = argv[++i];
    } else if (arg == "--core" && i + 1 < argc) {
      core = std::atoi(argv[++i]);
    } else {
      std::fprintf(arg == "-h" || arg == "--help" ? stdout : stderr,
                   "Usage: emberline_text_cost [--runs N] [--keep DIR] [--only lines|glyphs|ab] "
                   "[--emberline PATH] [--against PATH] [--core N]\n"
                   "Times emberline's render of 1 to 8 lines of text, of glyphs of 500 to "
                   "8000 points (fonts made here) and of 8 and 42 lines of \"ab\", and prints "
                   "the cost per letter; --emberline times another build's, --against times "
                   "another build's in turns beside it, --core N pins both to processor N.\n"
                   "Build it in Release (cmake --build build-release --target emberline_text_cost "
                   "emberline) and run it on a quiet machine; --keep DIR leaves the photo and the "
                   "fonts (DIR/combN/Comb.ttf, with DIR/combN.conf naming it to fontconfig) for "
                   "timing emberline by hand.\n");
      return arg == "-h" || arg == "--help" ? 0 : 2;
    }
  }
  if (core >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
      std::fprintf(stderr, "emberline_text_cost: cannot run on processor %d\n", core);
      return 1;
    }
  }
  const fs::path work =
      keep.empty() ? fs::temp_directory_path() / ("emberline-text-cost-" + std::to_string(getpid()))
                   : fs::path(keep);
  std::error_code error;
  fs::create_directories(work / "config", error);
  const std::string photo = (work / "white.png").string(), out = (work / "out.png").string();
  if (error || !WhitePhoto(photo, 800, 600)) {
    std::fprintf(stderr, "emberline_text_cost: cannot write %s\n", photo.c_str());
    return 1;
  }

  std::vector<Case> cases;
  if (only.empty() || only == "lines") {
    const std::string line = "Fox jumps over"; // eight of them fit the text field
    std::string text;
    for (int lines = 1; lines <= 8; lines *= 2) {
      while (Letters(text) < lines * Letters(line)) text += (text.empty() ? "" : "\n") + line;
      cases.push_back(
          {std::to_string(lines) + " line(s)", "DejaVu Sans", text, "", Letters(text) - 1});
    }
  }
  if (only.empty() || only == "ab") {
    std::string eight, more;
    for (int line = 0; line < 42; ++line) {
      if (line == 8) eight = more;
      more += (more.empty() ? "" : "\n") + std::string("ab");
    }
    cases.push_back(
        {"42 lines of ab over 8", "DejaVu Sans", more, "", Letters(more) - Letters(eight), eight});
  }
  if (only.empty() || only == "glyphs") {
    for (const int points : {500, 2000, 8000}) {
      const Contour comb = Comb(points);
      const std::string family = "Comb " + std::to_string(points);
      const fs::path folder = work / ("comb" + std::to_string(points));
      fs::create_directories(folder, error);
      const Contour square = {{100, 0}, {100, 400}, {500, 400}, {500, 0}};
      if (!made_font::Write((folder / "Comb.ttf").string(), family,
                            {{'x', 600, {square}}, {'C', 700, {comb}}})) {
        std::fprintf(stderr, "emberline_text_cost: cannot write a font in %s\n", folder.c_str());
        return 1;
      }
      const std::string conf = folder.string() + ".conf";
      std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                             "\"fonts.dtd\">\n<fontconfig><dir>"
                          << folder.string() << "</dir><cachedir>" << folder.string()
                          << ".cache</cachedir></fontconfig>\n";
      cases.push_back({"xCCx, C of " + std::to_string(comb.size()) + " points", family + " Regular",
                       "xCCx", conf, 3});
    }
  }

  std::printf("%-28s %10s %10s %16s", "case", "cpu s", "base s", "ms per letter");
  if (!against.empty()) std::printf(" %10s %10s %16s %7s", "old s", "old base", "old ms", "ratio");
  std::printf("\n");
  std::vector<std::string> builds = {emberline};
  if (!against.empty()) builds.push_back(against);
  for (const Case &c : cases) {
    std::vector<std::vector<double>> times(builds.size()), bases(builds.size()),
        added(builds.size());
    for (int r = 0; r < runs; ++r)
      for (std::size_t b = 0; b < builds.size(); ++b) {
        const auto args = [&](const std::string &text) {
          return std::vector<std::string>{
              builds[b],        photo,   "-o",           out,       "--set",
              "font=" + c.font, "--set", "text=" + text, "--press", "OK"};
        };
        const double base = Run(args(c.base), (work / "config").string(), c.fontConfig);
        const double t = Run(args(c.text), (work / "config").string(), c.fontConfig);
        if (base < 0 || t < 0) {
          std::fprintf(stderr, "emberline_text_cost: %s failed on %s\n", builds[b].c_str(),
                       c.label.c_str());
          return 1;
        }
        bases[b].push_back(base);
        times[b].push_back(t);
        added[b].push_back(t - base);
      }
    // The median of each run's difference from the base run beside it, which
    // a change of the machine's load between runs moves less than the
    // difference of the two medians.
    std::printf("%-28s %10.3f %10.3f %16.2f", c.label.c_str(), Median(times[0]), Median(bases[0]),
                1000 * Median(added[0]) / c.letters);
    if (builds.size() > 1)
      std::printf(" %10.3f %10.3f %16.2f %7.2f", Median(times[1]), Median(bases[1]),
                  1000 * Median(added[1]) / c.letters, Median(added[0]) / Median(added[1]));
    std::printf("\n");
    std::fflush(stdout);
  }
  if (keep.empty()) fs::remove_all(work, error);
  return 0;
}
