// emberline: runs the filter on a PNG image as the image editor would and
// writes the result.
#include "host/filter_host.h"
#include "host/plugin_library.h"
#include "host/png_io.h"
#include "win32/win_headless.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#ifndef EMBERLINE_DEFAULT_FILTER
#define EMBERLINE_DEFAULT_FILTER ""
#endif

namespace {

enum Exit {
    kExitApplied = 0,
    kExitCancelled = 1,
    kExitUsage = 2,
    kExitBadInput = 3,
    kExitNoFilter = 4,
    kExitFilterError = 5,
    kExitNotWritable = 6,
};

const char kUsage[] =
    "Usage: emberline [options] INPUT.png -o OUTPUT.png\n"
    "Runs the 3D text filter on a PNG image as an image editor would and writes the result.\n"
    "\n"
    "  -o, --output FILE      where the result goes (PNG, replaced only when complete)\n"
    "  --filter PATH          the filter library (default: the build's libEmberlineFilter.so);\n"
    "                         a relative path is taken from the current folder\n"
    "  --protect-alpha        offer an RGBA image's transparency as protected\n"
    "  --desktop WxH          the desktop the filter sizes its preview for (default 1024x768)\n"
    "  --colour R,G,B         the colour the host's picker answers (0-255 each)\n"
    "  --colour-cancel        the host's colour picker is cancelled\n"
    "  --preview-out FILE     also write the reduced preview the filter asked for\n"
    "  --display-out FILE     also write the last picture the filter showed\n"
    "  -h, --help             this text\n"
    "\n"
    "Exit status: 0 applied; 1 cancelled, nothing written; 2 usage; 3 bad input;\n"
    "4 no loadable filter, property list or entry; 5 the filter failed; 6 output not writable.\n";

struct Options {
    std::string input;
    std::string output;
    std::string filter = EMBERLINE_DEFAULT_FILTER;
    bool protectAlpha = false;
    int desktopWidth = 1024;
    int desktopHeight = 768;
    bool colour = false;
    int rgb[3] = {0, 0, 0};
    bool colourCancel = false;
    std::string previewOut;
    std::string displayOut;
};

void say(const std::string &message) {
    std::fprintf(stderr, "emberline: %s\n", message.c_str());
}

int usage_error(const std::string &message) {
    say(message);
    std::fprintf(stderr, "Try 'emberline --help'.\n");
    return kExitUsage;
}

bool parse_int(const std::string &text, long low, long high, int &value) {
    if (text.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_desktop(const std::string &text, Options &o) {
    auto x = text.find_first_of("xX");
    return x != std::string::npos && parse_int(text.substr(0, x), 1, 32767, o.desktopWidth) &&
           parse_int(text.substr(x + 1), 1, 32767, o.desktopHeight);
}

bool parse_colour(const std::string &text, Options &o) {
    auto a = text.find(',');
    auto b = a == std::string::npos ? a : text.find(',', a + 1);
    return b != std::string::npos && parse_int(text.substr(0, a), 0, 255, o.rgb[0]) &&
           parse_int(text.substr(a + 1, b - a - 1), 0, 255, o.rgb[1]) &&
           parse_int(text.substr(b + 1), 0, 255, o.rgb[2]);
}

// 0 to go on, else the exit status (-1: help was shown).
int parse(int argc, char **argv, Options &o) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            if (!o.input.empty())
                return usage_error("more than one input image ('" + o.input + "' and '" + arg + "')");
            o.input = arg;
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(o.output))
                return usage_error(arg + " needs a file");
        } else if (arg == "--filter") {
            if (!value(o.filter) || o.filter.empty())
                return usage_error("--filter needs a library path");
        } else if (arg == "--protect-alpha") {
            o.protectAlpha = true;
        } else if (arg == "--desktop") {
            if (!value(v) || !parse_desktop(v, o))
                return usage_error("--desktop needs WIDTHxHEIGHT, each 1 to 32767");
        } else if (arg == "--colour") {
            if (!value(v) || !parse_colour(v, o))
                return usage_error("--colour needs R,G,B, each 0 to 255");
            o.colour = true;
        } else if (arg == "--colour-cancel") {
            o.colourCancel = true;
        } else if (arg == "--preview-out") {
            if (!value(o.previewOut))
                return usage_error("--preview-out needs a file");
        } else if (arg == "--display-out") {
            if (!value(o.displayOut))
                return usage_error("--display-out needs a file");
        } else {
            return usage_error("unknown option '" + arg + "'");
        }
    }
    if (o.input.empty())
        return usage_error("no input image");
    if (o.output.empty())
        return usage_error("no output file (-o FILE)");
    if (o.colour && o.colourCancel)
        return usage_error("--colour and --colour-cancel exclude each other");
    if (o.filter.empty())
        return usage_error("no filter library: give --filter PATH");
    return 0;
}

// What a result code means to the user.
std::string meaning(std::int16_t result) {
    switch (result) {
    case kResultMemFullErr: return "not enough memory";
    case kResultUserCanceled: return "cancelled";
    case kResultBadParameters: return "the filter does not know this request";
    case kResultBadMode: return "the image mode or its layout is not supported";
    case kResultException: return "the filter stopped on an internal error";
    case kResultParamErr: return "a request the host could not serve";
    default: return "the filter's own error";
    }
}

const char *selector_name(std::int16_t selector) {
    switch (selector) {
    case kFilterSelectorParameters: return "parameters";
    case kFilterSelectorPrepare: return "prepare";
    case kFilterSelectorStart: return "start";
    case kFilterSelectorContinue: return "continue";
    case kFilterSelectorFinish: return "finish";
    default: return "about";
    }
}

// The filter's alerts: a person at a screen would have seen them.
void report_alerts(size_t from) {
    const auto &boxes = w32::headless::MessageBoxes();
    for (size_t i = from; i < boxes.size(); ++i) {
        const auto &box = boxes[i];
        say("alert" + (box.caption.empty() ? std::string() : " (" + box.caption + ")") + ": " + box.text);
    }
}

void write_extra(const std::string &path, const host::Image *image, const char *what) {
    if (path.empty())
        return;
    if (!image || (image->channels != 3 && image->channels != 4)) {
        say(std::string("note: the filter ") + what + "; " + path + " not written");
        return;
    }
    std::string error;
    if (!host::WritePng(path, *image, error))
        say(path + ": " + error);
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    int parsed = parse(argc, argv, o);
    if (parsed == -1)
        return kExitApplied;
    if (parsed != 0)
        return parsed;

    host::Image image;
    host::PngReadInfo info;
    std::string error;
    if (!host::ReadPng(o.input, image, info, error)) {
        say(o.input + ": " + error);
        return kExitBadInput;
    }
    if (info.reducedFrom16Bits)
        say("note: " + o.input + " has 16-bit channels; the filter works on them reduced to 8 bits");

    host::PluginLibrary library;
    const std::string filterPath = std::filesystem::absolute(o.filter).lexically_normal().string();
    if (!library.Open(filterPath, error)) {
        say(error);
        return kExitNoFilter;
    }
    const host::PropertyList &properties = library.Properties();
    if (!properties.SupportsMode(kImageModeRGB)) {
        say(filterPath + ": the filter does not take RGB images");
        return kExitNoFilter;
    }

    w32::headless::SetDesktopSize(o.desktopWidth, o.desktopHeight);
    const size_t alertsBefore = w32::headless::MessageBoxes().size();
    host::FilterHost host(std::move(image), o.protectAlpha);
    if (!properties.SupportsCase(host.Record().filterCase)) {
        say(filterPath + ": the filter does not take this kind of image (filter case " +
            std::to_string(host.Record().filterCase) + ")");
        return kExitNoFilter;
    }
    if (o.colour)
        host.ScriptColour(static_cast<std::uint8_t>(o.rgb[0]), static_cast<std::uint8_t>(o.rgb[1]),
                          static_cast<std::uint8_t>(o.rgb[2]));
    if (o.colourCancel)
        host.ScriptColourCancel();

    const host::RunOutcome outcome = host.Run(library.Entry());
    report_alerts(alertsBefore);
    for (const std::string &complaint : host.Complaints())
        say("note: the host refused a request: " + complaint);

    write_extra(o.previewOut, host.Preview() ? &*host.Preview() : nullptr, "asked for no image data");
    write_extra(o.displayOut, host.Displays().empty() ? nullptr : &host.Displays().back().picture, "showed no picture");

    if (!outcome.applied) {
        if (outcome.result == kResultReported || outcome.result == kResultUserCanceled) {
            say("the filter stopped at " + std::string(selector_name(outcome.selector)) +
                (outcome.result == kResultReported ? " (cancelled, or refused with the reason shown above)"
                                                   : " (cancelled)") +
                "; " + o.output + " not written");
            return kExitCancelled;
        }
        say("the filter failed at " + std::string(selector_name(outcome.selector)) + ": " +
            std::to_string(outcome.result) + " (" + meaning(outcome.result) + "); " + o.output + " not written");
        return kExitFilterError;
    }
    if (!host::WritePng(o.output, host.Result(), error)) {
        say(o.output + ": " + error);
        return kExitNotWritable;
    }
    return kExitApplied;
}
