// The filter on a large photograph, as a user runs it: makes a 4000 x 3000
// photo with emberline_sample, then runs `emberline photo.png -o out.png
// --press OK` with a fresh settings folder (the default settings) several
// times. Prints each run's wall-clock time and peak resident memory (the
// child's, from wait4) and the medians, against the targets of 5 s and
// 250 MB. Exit status 0 when every run applied the filter.
//
// Usage: emberline_large_photo [--runs N] [--size WxH] [--keep DIR]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  int status = -1;
  double seconds = 0;
  double peakMegabytes = 0;
};

Run Spawn(const std::vector<std::string> &args, const std::string &configHome) {
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
  env.push_back("XDG_CONFIG_HOME=" + configHome);
  std::vector<char *> envp, argv;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = args;
  for (std::string &a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakMegabytes = usage.ru_maxrss / 1024.0; // kilobytes on Linux
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv) {
  int runs = 3;
  std::string size = "4000x3000";
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--size" && i + 1 < argc) {
      size = argv[++i];
    } else if (arg == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else {
      std::fprintf(arg == "-h" || arg == "--help" ? stdout : stderr,
                   "Usage: emberline_large_photo [--runs N] [--size WxH] [--keep DIR]\n"
                   "Times emberline with the default settings on a generated photo (default "
                   "4000x3000, 3 runs).\n");
      return arg == "-h" || arg == "--help" ? 0 : 2;
    }
  }
  const fs::path work =
      keep.empty() ? fs::temp_directory_path() / ("emberline-bench-" + std::to_string(getpid()))
                   : fs::path(keep);
  fs::create_directories(work);
  const std::string photo = (work / "photo.png").string();
  const std::string out = (work / "photo-emberline.png").string();
  const Run made = Spawn({EMBERLINE_SAMPLE, "--size", size, photo}, (work / "config").string());
  if (made.status != 0) {
    std::fprintf(stderr, "emberline_large_photo: emberline_sample failed (%d)\n", made.status);
    return 1;
  }

  std::vector<double> seconds, megabytes;
  bool applied = true;
  for (int r = 0; r < runs; ++r) {
    const fs::path config = work / ("config-" + std::to_string(r));
    fs::remove_all(config);
    fs::create_directories(config);
    const Run run = Spawn({EMBERLINE_COMMAND, photo, "-o", out, "--press", "OK"}, config.string());
    std::printf("run %d: exit %d, %.3f s, peak %.1f MB\n", r + 1, run.status, run.seconds,
                run.peakMegabytes);
    applied = applied && run.status == 0;
    seconds.push_back(run.seconds);
    megabytes.push_back(run.peakMegabytes);
  }
  const double s = Median(seconds), mb = Median(megabytes);
  std::printf(
      "%s photo, default settings: median %.3f s (target at most 5 s), peak %.1f MB (target under "
      "250 MB)\n",
      size.c_str(), s, mb);
  if (keep.empty()) fs::remove_all(work);
  return applied ? 0 : 1;
}
