// The window driver's text console on the Win32 stand-in's headless user:
// 100 000 characters written as lines of 80, one line of a million
// characters (which the console wraps at its window's width), and short
// lines written one call each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "cv.h"
#include "cv_driver.h"

#include <win32/win32.h>
#include <win32/win_headless.h>

namespace {

// The kernel with the window driver current, its console open.
struct Console {
  CtDriver driver = nullptr;
  Console() {
    ss_system_open();
    ss_module_register(&mm_module_query);
    ss_module_register(&id_module_query);
    ss_modules_initialise();
    w32::headless::SetScreenFormat(32, 0, 0);
    CtData mode;
    CvDataSetBitfield(&mode, 0);
    CvControlSet(CV_CONTROL_DRIVER_MODE, &mode);
    ss_module_register(&wn_module_query);
    ss_modules_initialise();
    driver = CvDriverFindFromName("cvdrvwin");
    if (driver) CvDriverSet(driver);
  }
  ~Console() { ss_system_close(); }
};

void write(benchmark::State &state, const std::string &text) {
  Console console;
  if (!console.driver) {
    state.SkipWithError("no window driver");
    return;
  }
  for (auto _ : state)
    if (CvDriverTextOutput(console.driver, text.c_str())) state.SkipWithError("output failed");
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ConsoleLinesOf80(benchmark::State &state) {
  std::string text;
  for (int line = 0; text.size() < 100000; line++)
    text += std::string(79, char('a' + line % 26)) + "\n";
  text.resize(100000);
  write(state, text);
}
BENCHMARK(BM_ConsoleLinesOf80)->Unit(benchmark::kMillisecond);

void BM_ConsoleOneLineOfAMillion(benchmark::State &state) {
  std::string text(1000000, 'x');
  for (size_t k = 0; k < text.size(); k += 7) text[k] = char('A' + k % 26);
  write(state, text);
}
BENCHMARK(BM_ConsoleOneLineOfAMillion)->Unit(benchmark::kMillisecond)->Iterations(1);

// A program printing line by line: "line\n" written one call at a time,
// 200 000 times.
void BM_ConsoleLineByLine(benchmark::State &state) {
  Console console;
  if (!console.driver) {
    state.SkipWithError("no window driver");
    return;
  }
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    // The stand-in's clock follows the real one, as on a display, and the
    // loop runs once at the end so that the last lines are drawn too.
    const auto start = std::chrono::steady_clock::now();
    int64_t advanced = 0;
    for (int64_t k = 0; k < lines; k++) {
      if (CvDriverTextOutput(console.driver, "line\n")) state.SkipWithError("output failed");
      const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
      if (ms > advanced) {
        w32::headless::AdvanceClock(uint32_t(ms - advanced));
        advanced = ms;
      }
    }
    w32::headless::AdvanceClock(1000);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * lines);
}
BENCHMARK(BM_ConsoleLineByLine)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
