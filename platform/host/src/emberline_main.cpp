// emberline: runs the filter on a PNG image as the image editor would and
// writes the result.
#include "emberline_glyphs.h"
#include "emberline_interactive.h"
#include "emberline_text.h"
#include "emberline_offers.h"
#include "emberline_outputs.h"
#include "emberline_settings.h"
#include "host/ending_signals.h"
#include "host/filter_host.h"
#include "host/plugin_library.h"
#include "host/png_io.h"
#include "win32/win_common_dialogs.h"
#include "win32/win_dialogs.h"
#include "win32/win_display.h"
#include "win32/win_files.h"
#include "win32/win_headless.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// The widest photo the filter takes: the rows of its full-size render hold
// at most 8191 pixels.
constexpr int kWidestPhoto = 8191;

const char kUsage[] =
    "Usage: emberline [options] INPUT.png -o OUTPUT.png\n"
    "Runs the 3D text filter on a PNG image as an image editor would and writes the result.\n"
    "\n"
    "  -o, --output FILE      where the result goes (PNG, replaced only when complete; a\n"
    "                         link's file is replaced, a FIFO or device written into)\n"
    "  --filter PATH          the filter library (default: the build's libEmberlineFilter.so);\n"
    "                         a relative path is taken from the current folder\n"
    "  --protect-alpha        offer an RGBA image's transparency as protected\n"
    "  --desktop WxH          the desktop the filter sizes its preview for (default: the X\n"
    "                         screen on an X server, else 1024x768)\n"
    "  --colour R,G,B         the colour the host's picker answers (0-255 each)\n"
    "  --colour-cancel        the host's colour picker is cancelled\n"
    "  --preview-out FILE     also write the reduced preview the filter asked for\n"
    "  --display-out FILE     also write the last picture the filter showed\n"
    "  --screenshot FILE      write the filter's window as shown (PNG), after the script's\n"
    "                         steps and before the window closes\n"
    "  --interactive          after the script's steps, leave the window to the person at\n"
    "                         the X server DISPLAY names until they press OK (the result is\n"
    "                         written) or Cancel (nothing is); dialogs the command line does\n"
    "                         not answer ask them in windows of their own\n"
    "  -h, --help             this text\n"
    "\n"
    "What a user does in the filter's window, in the order given:\n"
    "  --set text=TEXT        type the text\n"
    "  --set font=NAME        choose the font (its exact name, e.g. \"DejaVu Sans\")\n"
    "  --set surface=NAME     choose the surface (Color, Clouds, Leopard Skin, Neon, Sunflower)\n"
    "  --set renderer=NAME    choose the renderer for the final image\n"
    "  --set face=R,G,B       press the face colour button and pick the colour (0-255 each)\n"
    "  --set side=R,G,B       the same for the sides\n"
    "  --set path=NAME        choose the path (Line, Wave, Helix, ... or a custom path's name)\n"
    "  --set path1=N          the path's first parameter, 0 to 100\n"
    "  --set path2=N          the path's second parameter, 0 to 100\n"
    "  --set view=NAME        choose the camera view (Home, Front, ... or a custom view's name)\n"
    "  --set slide=N, spacing=N, rotate=N, revolve=N, tilt=N, width=N, height=N, depth=N\n"
    "                         type the text value into the numeric controls panel\n"
    "  --key LETTER           press a tool's key (O, M, C, T, L, W, S, D, R or V)\n"
    "  --press OK|Cancel|Preview|Convert\n"
    "                         press the button (Convert: the path into a custom path)\n"
    "  --answer yes|no|cancel answer the next question the filter asks\n"
    "  --name TEXT            answer the next name dialog (New Path..., Set View...,\n"
    "                         Convert) with TEXT; in Delete Path... delete the\n"
    "                         custom path named TEXT\n"
    "  --texture FILE         answer the next open-file dialog (New Texture...) with FILE\n"
    "--answer, --name and --texture answer dialogs opened after them, in the order\n"
    "given. Without --press OK or --press Cancel the script ends with --press OK; a\n"
    "window still open when the script ends is cancelled. The filter's alerts go to\n"
    "stderr.\n"
    "\n"
    "Exit status: 0 applied; 1 cancelled; 2 usage, a name the window\n"
    "does not offer, a value, text or name a field does not take whole, an answer no\n"
    "dialog asked for, a question no --answer answered or nothing to delete;\n"
    "3 bad input (an image or a desktop too small for the filter's preview, an image\n"
    "wider than the 8191 pixels the filter takes, a texture file that is missing, a\n"
    "folder or one it cannot read); 4 no loadable filter, property list or entry;\n"
    "5 the filter failed or applied nothing; 6 output not writable, or the filter's\n"
    "settings not saved (the result is written, the settings files left as they\n"
    "were). SIGINT, SIGTERM or SIGHUP end a run by that\n"
    "signal (130, 143, 129 in a shell) with nothing written and the settings files\n"
    "as they were; one ignored at the start (nohup) stays ignored.\n"
    "The preview, shown picture and screenshot are written only with the result: any\n"
    "exit status but 0 leaves every output as it was, save a 6 for one of those three\n"
    "that could not be written (the result is written).\n";

// The main window's controls a script reaches.
enum Control {
    kTabs = 1000,
    kOkButton = 1017,
    kCancelButton = 1018,
    kPreviewButton = 1021,
    kTextField = 1041,
    kFontCombo = 1043,
    kSurfaceCombo = 1082,
    kFaceButton = 1084,
    kSideButton = 1086,
    kRendererCombo = 1097,
    kViewCombo = 1026,
    kPathCombo = 1051,
    kPathValue1 = 1056,
    kPathValue2 = 1061,
    kConvertButton = 1062,
    kControlsButton = 1023,
    // The edit field of the name dialogs (custom view, custom path).
    kViewNameField = 1200,
    kPathNameField = 1201,
    // The Delete Path dialog's button and list of custom paths.
    kDeleteButton = 1301,
    kDeleteList = 1302,
};
// The dialogs --name answers, by template: the names of a custom view and
// of a custom path, and the custom path to delete.
const char kNameViewDialog[] = "#144";
const char kNamePathDialog[] = "#147";
const char kDeletePathDialog[] = "#149";
enum Tab {
    kTextTab = 0,
    kPathTab = 1,
    kSurfaceTab = 2,
    kSceneTab = 3
};
const char kNumericPanelTitle[] = "Numeric Controls";

// The text values of the numeric controls panel, by setting name.
struct PanelField {
    const char *name;
    int control;
};
constexpr PanelField kPanelFields[] = {
    {"slide", 1109}, {"spacing", 1110}, {"rotate", 1111}, {"revolve", 1112},
    {"tilt", 1113},  {"width", 1114},   {"height", 1115}, {"depth", 1116},
};
const char kMainDialog[] = "KESTREL";

// One user action of the script.
struct Action {
    enum class Kind {
        Text,
        Choose,
        Colour,
        Press,
        Answer,
        Field,
        PanelField,
        Key,
        Name,
        Texture
    } kind;
    std::string option; // as given, for messages
    std::string what;   // "font", "surface", ...
    std::string text;
    int control = 0;
    int tab = -1;
    int value = 0;
    int rgb[3] = {0, 0, 0};
};

struct Options {
    std::string input;
    std::string output;
    std::string filter = EMBERLINE_DEFAULT_FILTER;
    bool protectAlpha = false;
    bool desktopChosen = false;
    int desktopWidth = 1024;
    int desktopHeight = 768;
    bool colour = false;
    int rgb[3] = {0, 0, 0};
    bool colourCancel = false;
    std::string previewOut;
    std::string displayOut;
    std::string screenshot;
    bool interactive = false;
    std::vector<Action> script;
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

bool parse_rgb(const std::string &text, int (&rgb)[3]) {
    Options scratch;
    if (!parse_colour(text, scratch))
        return false;
    for (int c = 0; c < 3; ++c)
        rgb[c] = scratch.rgb[c];
    return true;
}

std::string lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool same_word(std::string a, const char *b) {
    for (char &c : a)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a == b;
}

// An optional sign and digits, of any length.
bool whole_number(const std::string &text) {
    const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// --set NAME=VALUE; an empty string when accepted, else the complaint.
std::string parse_set(const std::string &setting, Options &o) {
    const auto equals = setting.find('=');
    if (equals == std::string::npos)
        return "--set needs NAME=VALUE";
    Action a;
    a.option = "--set " + setting;
    a.what = setting.substr(0, equals);
    a.text = setting.substr(equals + 1);
    if (a.what == "text") {
        a.kind = Action::Kind::Text;
        a.control = kTextField;
        a.tab = kTextTab;
    } else if (a.what == "font" || a.what == "surface" || a.what == "renderer") {
        a.kind = Action::Kind::Choose;
        a.control = a.what == "font" ? kFontCombo : a.what == "surface" ? kSurfaceCombo : kRendererCombo;
        a.tab = a.what == "font" ? kTextTab : a.what == "surface" ? kSurfaceTab : kSceneTab;
        if (a.text.empty())
            return "--set " + a.what + "= needs a name";
    } else if (a.what == "face" || a.what == "side") {
        a.kind = Action::Kind::Colour;
        a.control = a.what == "face" ? kFaceButton : kSideButton;
        a.tab = kSurfaceTab;
        if (!parse_rgb(a.text, a.rgb))
            return "--set " + a.what + "= needs R,G,B, each 0 to 255";
    } else if (a.what == "path" || a.what == "view") {
        a.kind = Action::Kind::Choose;
        a.control = a.what == "path" ? kPathCombo : kViewCombo;
        a.tab = a.what == "path" ? kPathTab : -1;
        if (a.text.empty())
            return "--set " + a.what + "= needs a name";
    } else if (a.what == "path1" || a.what == "path2") {
        a.kind = Action::Kind::Field;
        a.control = a.what == "path1" ? kPathValue1 : kPathValue2;
        a.tab = kPathTab;
        if (!parse_int(a.text, 0, 100, a.value))
            return "--set " + a.what + "= needs a number from 0 to 100";
    } else {
        const PanelField *field = nullptr;
        for (const PanelField &f : kPanelFields)
            if (a.what == f.name)
                field = &f;
        if (!field)
            return "unknown setting '" + a.what +
                   "' (text, font, surface, renderer, face, side, path, path1, path2, view, slide, spacing, "
                   "rotate, revolve, tilt, width, height or depth)";
        a.kind = Action::Kind::PanelField;
        a.control = field->control;
        // Typed as given: the window tells a number it does not take.
        if (!whole_number(a.text))
            return "--set " + a.what + "= needs a whole number";
    }
    o.script.push_back(std::move(a));
    return {};
}

std::string parse_press(const std::string &button, Options &o) {
    Action a;
    a.kind = Action::Kind::Press;
    a.option = "--press " + button;
    if (same_word(button, "ok"))
        a.control = kOkButton;
    else if (same_word(button, "cancel"))
        a.control = kCancelButton;
    else if (same_word(button, "preview"))
        a.control = kPreviewButton;
    else if (same_word(button, "convert")) {
        a.control = kConvertButton;
        a.tab = kPathTab;
    } else
        return "unknown button '" + button + "' (OK, Cancel, Preview or Convert)";
    o.script.push_back(std::move(a));
    return {};
}

std::string parse_answer(const std::string &answer, Options &o) {
    Action a;
    a.kind = Action::Kind::Answer;
    a.option = "--answer " + answer;
    if (same_word(answer, "yes"))
        a.value = IDYES;
    else if (same_word(answer, "no"))
        a.value = IDNO;
    else if (same_word(answer, "cancel"))
        a.value = IDCANCEL;
    else
        return "unknown answer '" + answer + "' (yes, no or cancel)";
    o.script.push_back(std::move(a));
    return {};
}

// --name TEXT and --texture FILE: the answers of the next name dialog and
// of the next open-file dialog. A texture file must be there to be chosen.
std::string parse_dialog_answer(const std::string &option, const std::string &text, Options &o) {
    Action a;
    a.option = option + " " + text;
    a.text = text;
    if (option == "--name") {
        a.kind = Action::Kind::Name;
        if (text.empty())
            return "--name needs a name";
    } else {
        a.kind = Action::Kind::Texture;
        if (text.empty())
            return "--texture needs a file";
        a.text = std::filesystem::absolute(text).lexically_normal().string();
    }
    o.script.push_back(std::move(a));
    return {};
}

// --key LETTER: one of the tools' letters.
std::string parse_key(const std::string &letter, Options &o) {
    Action a;
    a.kind = Action::Kind::Key;
    a.option = "--key " + letter;
    const std::string letters = "OMCTLWSDRV";
    const char key = letter.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0]))) : 0;
    if (key == 0 || letters.find(key) == std::string::npos)
        return "unknown key '" + letter + "' (O, M, C, T, L, W, S, D, R or V)";
    a.value = key;
    o.script.push_back(std::move(a));
    return {};
}

// Types a whole number into a field of the window and leaves the field, as
// a user does: the field's text, then the notification of leaving it.
void enter_value(HWND owner, int control, const std::string &value) {
    HWND field = GetDlgItem(owner, control);
    SetDlgItemTextA(owner, control, value.c_str());
    SendMessageA(owner, WM_COMMAND, MAKEWPARAM(control, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(field));
}

// The files the run writes are PNG files: a name that says another image
// format is refused.
int check_output_names(const Options &o) {
    const std::pair<const char *, const std::string *> names[] = {{"-o", &o.output},
                                                                  {"--preview-out", &o.previewOut},
                                                                  {"--display-out", &o.displayOut},
                                                                  {"--screenshot", &o.screenshot}};
    for (const auto &[option, name] : names) {
        const std::string refused = emberline::RunOutputs::RefusedName(option, *name);
        if (!refused.empty())
            return usage_error(refused);
    }
    return 0;
}

// Leaves a field as a user's Tab does, so that the window takes what was
// typed (the view shows the new text).
void leave_field(HWND dialog, int control) {
    HWND field = GetDlgItem(dialog, control);
    HWND next = GetNextDlgTabItem(dialog, field, FALSE);
    SetFocus(next && next != field ? next : GetDlgItem(dialog, kPreviewButton));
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
            o.desktopChosen = true;
        } else if (arg == "--colour") {
            if (!value(v) || !parse_colour(v, o))
                return usage_error("--colour needs R,G,B, each 0 to 255");
            o.colour = true;
        } else if (arg == "--colour-cancel") {
            o.colourCancel = true;
        } else if (arg == "--interactive") {
            o.interactive = true;
        } else if (arg == "--preview-out") {
            if (!value(o.previewOut))
                return usage_error("--preview-out needs a file");
        } else if (arg == "--display-out") {
            if (!value(o.displayOut))
                return usage_error("--display-out needs a file");
        } else if (arg == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty())
                return usage_error("--screenshot needs a file");
        } else if (arg == "--key") {
            if (!value(v))
                return usage_error("--key needs a letter");
            const std::string complaint = parse_key(v, o);
            if (!complaint.empty())
                return usage_error(complaint);
        } else if (arg == "--name" || arg == "--texture") {
            if (!value(v))
                return usage_error(arg + " needs a value");
            const std::string complaint = parse_dialog_answer(arg, v, o);
            if (!complaint.empty())
                return usage_error(complaint);
        } else if (arg == "--set" || arg == "--press" || arg == "--answer") {
            if (!value(v))
                return usage_error(arg + " needs a value");
            const std::string complaint = arg == "--set"     ? parse_set(v, o)
                                          : arg == "--press" ? parse_press(v, o)
                                                             : parse_answer(v, o);
            if (!complaint.empty())
                return usage_error(complaint);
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
    return check_output_names(o);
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

// A message box with more than an OK button asks the user something.
bool is_question(const w32::headless::MessageBoxRecord &box) {
    return (box.flags & MB_TYPEMASK) != MB_OK;
}

// The text of the last alert (not a question) shown since `from`, or "".
std::string last_alert(size_t from) {
    const auto &boxes = w32::headless::MessageBoxes();
    for (size_t i = boxes.size(); i-- > from;)
        if (!is_question(boxes[i]))
            return boxes[i].text;
    return {};
}

// The filter's alerts and questions: a person at a screen would have seen
// them, and answered the questions.
void report_alerts(size_t from) {
    const auto &boxes = w32::headless::MessageBoxes();
    for (size_t i = from; i < boxes.size(); ++i) {
        const auto &box = boxes[i];
        const bool question = is_question(box);
        const char *answer = box.asked             ? box.answer == IDYES  ? "answered yes in its window"
                                                     : box.answer == IDNO ? "answered no in its window"
                                                                          : "answered cancel in its window"
                             : !box.scripted       ? "nothing answered"
                             : box.answer == IDYES ? "--answer yes"
                             : box.answer == IDNO  ? "--answer no"
                                                   : "--answer cancel";
        say((question ? "question" : "alert") + (box.caption.empty() ? std::string() : " (" + box.caption + ")") +
            ": " + box.text + (question ? std::string(" (") + answer + ")" : std::string()));
    }
}

// What the script saw while it ran: the action under way, the one that
// failed, what the window did not take, and the dialogs its answers met.
struct ScriptState {
    const Action *current = nullptr;
    const Action *failed = nullptr;
    std::string refusal; // empty while the window took every action
    int refusalStatus = kExitUsage;
    int names = 0, namesAsked = 0;
    // The names queued for a dialog so far, in order; the first not asked
    // is the one the next dialog takes.
    std::vector<const Action *> namesQueued;
    int textures = 0;
    int answers = 0;
    size_t fileDialogsBefore = 0;
    size_t boxesBefore = 0;  // the message boxes shown before the run
    size_t boxesChecked = 0; // those looked at for unanswered questions
    // The open-file dialogs and message boxes shown before the current action.
    size_t fileDialogsAtAction = 0, boxesAtAction = 0;
    // The last name a name dialog took, and the action under way then.
    const Action *lastName = nullptr;
    const Action *nameTakenBy = nullptr;
    HWND window = nullptr;   // the main window, while it is open
    std::string nameClashes; // the entry the last name matched, if any
    // The entries of the combo box whose choice failed, or of the list a
    // name was not found in, and what they are ("custom path").
    std::vector<std::string> offered;
    std::string offeredWhat;
    // The name the Delete Path dialog took, if any.
    const Action *deleted = nullptr;
    // How the window came to close unapplied: the script pressed Cancel,
    // or it ended with the window still open.
    bool cancelPressed = false, endedOpen = false;
    // The text and the font the window showed when it was to close.
    std::string textShown, fontShown;
    // The window is left to a person after the script (--interactive).
    bool interactive = false;
};

// The window did not take an action: the reason is kept and the window is
// cancelled, so that nothing is rendered for a script it did not follow.
void refuse(ScriptState &state, HWND dialog, const std::string &why, int status) {
    if (state.refusal.empty()) {
        state.refusal = why;
        state.refusalStatus = status;
    }
    // The quit question that Cancel asks is the script's, not a person's.
    if (state.interactive)
        w32::headless::AnswerMessageBoxes({IDYES});
    w32::headless::PostClick(GetDlgItem(dialog, kCancelButton));
}

std::string combo_text(HWND owner, int control) {
    HWND box = GetDlgItem(owner, control);
    const auto index = SendMessageA(box, CB_GETCURSEL, 0, 0);
    char text[256] = {};
    if (index >= 0)
        SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

bool ends_with(const std::string &text, const char *tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The entries of a combo box, separator lines left out.
std::vector<std::string> combo_entries(HWND owner, int control) {
    HWND box = GetDlgItem(owner, control);
    const auto count = SendMessageA(box, CB_GETCOUNT, 0, 0);
    std::vector<std::string> entries;
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const std::string entry = text;
        if (!entry.empty() && entry.find_first_not_of('-') != std::string::npos)
            entries.push_back(entry);
    }
    return entries;
}

std::string action_name(const ScriptState &state) {
    return state.current ? state.current->option : std::string("the final OK");
}

// The first question asked since the last look that no --answer answered
// (the window then took its default button); empty when none.
std::string unanswered_question(ScriptState &state) {
    const auto &boxes = w32::headless::MessageBoxes();
    std::string question;
    for (; state.boxesChecked < boxes.size(); ++state.boxesChecked) {
        const auto &box = boxes[state.boxesChecked];
        if (question.empty() && !box.scripted && !box.asked && is_question(box))
            question = box.text;
    }
    return question;
}

std::string unanswered_question_reason(const ScriptState &state, const std::string &question) {
    return action_name(state) + ": the filter asked \"" + question +
           "\" and nothing answered it (give --answer yes, no or cancel before it)";
}

// A question that nothing answered ends the run as an unanswered dialog
// does: the window is cancelled, so that what its default answer did is not
// kept. True when it was so.
bool refuse_unanswered_question(ScriptState &state, HWND dialog) {
    const std::string question = unanswered_question(state);
    if (question.empty())
        return false;
    refuse(state, dialog, unanswered_question_reason(state, question), kExitUsage);
    return true;
}

// A name the name field cut: the entry made is the name's beginning.
std::string cut_name(const ScriptState &state, const Action &a, const std::string &made) {
    if (state.nameTakenBy != &a || !state.lastName)
        return {};
    const std::string &name = state.lastName->text;
    if (name.size() <= made.size() || name.compare(0, made.size(), made) != 0)
        return {};
    return state.lastName->option + ": the name field kept " + emberline::part_of(made, name, "the name's", "its") +
           "; it would be cut to '" + made + "'";
}

// A text longer than the Text field takes is refused, not cut.
void check_text_length(HWND dialog, const Action &a, ScriptState &state) {
    const auto limit = static_cast<size_t>(SendMessageA(GetDlgItem(dialog, a.control), EM_GETLIMITTEXT, 0, 0));
    if (limit == 0 || a.text.size() <= limit)
        return;
    // The field types whole characters only: the cut falls between them.
    const std::string rest = a.text.substr(emberline::whole_characters(a.text, limit).size());
    refuse(state, dialog,
           "--set text=" + emberline::shortened(a.text, 20) + ": the Text field takes " + std::to_string(limit) +
               " bytes and the text has " + emberline::bytes_and_characters(a.text) + "; its last " +
               emberline::bytes_and_characters(rest) + " ('" + emberline::shortened(rest, 20) + "') would be cut",
           kExitUsage);
}

// Convert is shown only for a path the window computes (Wave, Helix, ...).
void check_convert_shown(HWND dialog, const Action &a, ScriptState &state) {
    HWND button = GetDlgItem(dialog, a.control);
    if (button && IsWindowVisible(button) && IsWindowEnabled(button))
        return;
    refuse(state, dialog,
           a.option + ": the window shows no Convert button for the custom path '" + combo_text(dialog, kPathCombo) +
               "' (only a path such as Wave or Helix is converted; a custom path is one already)",
           kExitUsage);
}

// After "Delete Path...": the custom path a --name chose is gone from the
// menu. A --name left waiting means the window offered nothing to delete.
void check_deleted(HWND dialog, const Action &a, int combo, ScriptState &state) {
    if (!state.refusal.empty())
        return;
    if (state.deleted) {
        const std::vector<std::string> entries = combo_entries(dialog, combo);
        if (std::find(entries.begin(), entries.end(), state.deleted->text) != entries.end())
            refuse(state, dialog, a.option + ": the window did not delete '" + state.deleted->text + "'", kExitUsage);
        state.deleted = nullptr;
    } else if (state.namesQueued.size() > static_cast<size_t>(state.namesAsked)) {
        const Action &name = *state.namesQueued[static_cast<size_t>(state.namesAsked)];
        refuse(state, dialog, name.option + ": " + emberline::NotOffered("custom path", name.text, {}), kExitUsage);
    } else {
        // No dialog opened (one that did and went unanswered is refused
        // already): the window had nothing to delete.
        refuse(state, dialog, a.option + ": there are no custom paths to delete", kExitUsage);
    }
}

// Why a command entry or Convert made nothing, from what its dialogs met
// since it began: a texture file the filter could not read, a question
// cancelled, or no answer given for its dialog. `status` is the exit status.
std::string nothing_made_reason(const Action &a, int combo, const ScriptState &state, int &status) {
    if (combo == kSurfaceCombo) {
        const auto &dialogs = w32::headless::FileDialogs();
        for (size_t i = state.fileDialogsAtAction; i < dialogs.size(); ++i)
            if (dialogs[i].scripted && dialogs[i].chosen) {
                status = kExitBadInput;
                const std::string &chosen = *dialogs[i].chosen;
                if (chosen.size() >= dialogs[i].bufferSize)
                    return "the path of the texture file " + chosen + " is " + std::to_string(chosen.size()) +
                           " bytes long, and the filter's open-file dialog takes at most " +
                           std::to_string(dialogs[i].bufferSize - 1) + ": give a shorter path to it, such as a link";
                return "the filter could not read the texture file " + chosen + ", as its alert says";
            }
        return "no texture file was taken: give --texture FILE before it";
    }
    const auto &boxes = w32::headless::MessageBoxes();
    for (size_t i = state.boxesAtAction; i < boxes.size(); ++i)
        if (boxes[i].scripted && is_question(boxes[i]) && boxes[i].answer == IDCANCEL)
            return "--answer cancel cancelled the question \"" + boxes[i].text + "\"";
    if (state.nameTakenBy == &a && state.lastName)
        return "the window took the name '" + state.lastName->text + "' and made nothing of it";
    return "no name was given: give --name TEXT before it";
}

// The steps around an action that chooses in combo box `combo`: they note
// the entry shown before and then check what it shows. A name stays chosen;
// a command entry ("New Path...", "Set View...", "New Texture...") or the
// Convert button makes a new entry.
void checked(std::vector<w32::headless::Step> &steps, w32::headless::Step action, const Action &a, int combo,
             ScriptState &state) {
    namespace hl = w32::headless;
    // The entry shown and the number of entries: a new entry may bear the
    // name of the one shown (a texture file chosen again).
    auto before = std::make_shared<std::pair<std::string, LRESULT>>();
    auto alertsBefore = std::make_shared<size_t>();
    steps.push_back(hl::Call([combo, before, alertsBefore](HWND dialog) {
        *before = {combo_text(dialog, combo), SendDlgItemMessageA(dialog, combo, CB_GETCOUNT, 0, 0)};
        *alertsBefore = w32::headless::MessageBoxes().size();
    }));
    steps.push_back(std::move(action));
    const bool command = a.kind == Action::Kind::Press || ends_with(a.text, "...");
    if (command && a.text.rfind("Delete", 0) == 0) {
        steps.push_back(hl::Call([&a, &state, combo](HWND dialog) { check_deleted(dialog, a, combo, state); }));
        return;
    }
    steps.push_back(hl::Call([&a, &state, before, alertsBefore, command, combo](HWND dialog) {
        if (refuse_unanswered_question(state, dialog))
            return;
        const std::string now = combo_text(dialog, combo);
        const bool made =
            now != before->first || SendDlgItemMessageA(dialog, combo, CB_GETCOUNT, 0, 0) > before->second;
        const std::string cut = command && made ? cut_name(state, a, now) : std::string();
        const std::string alert = last_alert(*alertsBefore);
        if (!cut.empty()) {
            refuse(state, dialog, cut, kExitUsage);
        } else if (!command && now != a.text && combo == kPathCombo && !alert.empty()) {
            // The filter refused the path (one that cannot be built) and said why.
            const bool stop = !alert.empty() && alert.back() == '.';
            refuse(state, dialog, a.option + ": the filter refused it: " + alert.substr(0, alert.size() - stop),
                   kExitFilterError);
        } else if (!command && now != a.text) {
            refuse(state, dialog, a.option + ": the window did not take it and shows '" + now + "'", kExitUsage);
        } else if (command && !made) {
            int status = kExitUsage;
            const std::string why = nothing_made_reason(a, combo, state, status);
            refuse(state, dialog, a.option + ": nothing was made (" + why + ")", status);
        }
    }));
}

// Types a value into the numeric controls panel and checks that the field
// kept it; a value outside the field's range is refused by the window.
void enter_panel_value(HWND dialog, const Action &a, ScriptState &state) {
    HWND panel = FindWindowA(nullptr, kNumericPanelTitle);
    if (!panel) {
        refuse(state, dialog, a.option + ": the numeric controls panel did not open", kExitUsage);
        return;
    }
    enter_value(panel, a.control, a.text);
    char kept[64] = {};
    GetDlgItemTextA(panel, a.control, kept, sizeof kept);
    errno = 0;
    const long long typed = std::strtoll(a.text.c_str(), nullptr, 10);
    if (errno == 0 && std::to_string(typed) == kept)
        return;
    // The range the window keeps with the field: low and high signed halves.
    const auto packed = static_cast<std::uint32_t>(GetWindowLongPtrA(GetDlgItem(panel, a.control), GWLP_USERDATA));
    const int minimum = static_cast<std::int16_t>(packed & 0xFFFF);
    const int maximum = static_cast<std::int16_t>(packed >> 16);
    refuse(state, dialog,
           a.option + ": the field takes " + std::to_string(minimum) + " to " + std::to_string(maximum) + " and kept " +
               kept,
           kExitUsage);
}

// Notes the name a name dialog took, for the action under way, and the
// entry of the path or view combo box it already names, if any.
void note_name_taken(const Action &a, ScriptState &state) {
    state.lastName = &a;
    state.nameTakenBy = state.current;
    state.nameClashes.clear();
    if (!state.window)
        return;
    const int combo = state.current && state.current->control == kViewCombo ? kViewCombo : kPathCombo;
    for (const std::string &entry : combo_entries(state.window, combo))
        if (lower(entry) == lower(a.text))
            state.nameClashes = entry;
}

// The custom paths the Delete Path dialog lists.
std::vector<std::string> list_entries(HWND list) {
    std::vector<std::string> entries;
    const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        entries.emplace_back(text.c_str());
    }
    return entries;
}

// The Delete Path dialog answered with the custom path `a` names: it is
// selected, Delete pressed, then OK. A name the dialog does not list is
// refused with what it lists, and the dialog cancelled.
void answer_delete(HWND dialog, HWND list, const Action &a, ScriptState &state) {
    const std::vector<std::string> entries = list_entries(list);
    const auto row = std::find(entries.begin(), entries.end(), a.text);
    if (row == entries.end()) {
        w32::headless::PostClick(GetDlgItem(dialog, IDCANCEL));
        state.offered = entries;
        state.offeredWhat = "custom path";
        refuse(state, state.window, a.option + ": " + emberline::NotOffered("custom path", a.text, entries),
               kExitUsage);
        return;
    }
    state.deleted = &a;
    SendMessageA(list, LB_SETSEL, TRUE, static_cast<LPARAM>(row - entries.begin()));
    w32::headless::PostClick(GetDlgItem(dialog, kDeleteButton));
    w32::headless::PostClick(GetDlgItem(dialog, IDOK));
}

// The answer of the next dialog --name answers: a name dialog's field
// filled, then OK; or the custom path chosen in the Delete Path dialog.
w32::headless::Step queue_name(const Action &a, ScriptState &state) {
    namespace hl = w32::headless;
    ++state.names;
    return hl::Call([&a, &state](HWND) {
        state.namesQueued.push_back(&a);
        hl::ScriptDialog(std::vector<std::string>{kNameViewDialog, kNamePathDialog, kDeletePathDialog},
                         {hl::Call([&a, &state](HWND dialog) {
                             ++state.namesAsked;
                             if (HWND list = GetDlgItem(dialog, kDeleteList)) {
                                 answer_delete(dialog, list, a, state);
                                 return;
                             }
                             HWND field = GetDlgItem(dialog, kPathNameField);
                             if (!field)
                                 field = GetDlgItem(dialog, kViewNameField);
                             SetWindowTextA(field, a.text.c_str());
                             note_name_taken(a, state);
                             hl::PostClick(GetDlgItem(dialog, IDOK));
                         })});
    });
}

// The script as the steps of a user in the main window. Each action is
// preceded by a note of which option it is, so that a failure can be told
// by the option's name. The host's colour picker answers a colour action.
// The window's picture is taken before the press that closes it.
std::vector<w32::headless::Step> script_steps(const std::vector<Action> &script, host::FilterHost &host,
                                              ScriptState &state, const w32::headless::Step &screenshot) {
    namespace hl = w32::headless;
    std::vector<hl::Step> steps;
    bool ends = false;
    // What the window shows as it is to close, for the reasons of a render
    // that drew nothing.
    const hl::Step note = hl::Call([&state](HWND dialog) {
        char text[1024] = {};
        GetDlgItemTextA(dialog, kTextField, text, sizeof text);
        state.textShown = text;
        state.fontShown = combo_text(dialog, kFontCombo);
    });
    for (const Action &a : script) {
        if (!ends && a.kind == Action::Kind::Press && a.control != kPreviewButton) {
            steps.push_back(note);
            steps.push_back(screenshot);
        }
        steps.push_back(hl::Call([&state, &a](HWND dialog) {
            state.current = &a;
            state.window = dialog;
            state.fileDialogsAtAction = hl::FileDialogs().size();
            state.boxesAtAction = hl::MessageBoxes().size();
        }));
        if (a.tab >= 0)
            steps.push_back(hl::Select(kTabs, a.tab));
        switch (a.kind) {
        case Action::Kind::Text:
            steps.push_back(hl::Call([&a, &state](HWND dialog) { check_text_length(dialog, a, state); }));
            steps.push_back(hl::SetText(a.control, a.text));
            steps.push_back(hl::Call([&a](HWND dialog) { leave_field(dialog, a.control); }));
            break;
        case Action::Kind::Choose: checked(steps, hl::Choose(a.control, a.text), a, a.control, state); break;
        case Action::Kind::Colour:
            steps.push_back(hl::Call([&host, &a, &state](HWND) {
                if (state.interactive) // the picker's later prompts are the person's
                    return host.ScriptColourOnce(static_cast<std::uint8_t>(a.rgb[0]),
                                                 static_cast<std::uint8_t>(a.rgb[1]),
                                                 static_cast<std::uint8_t>(a.rgb[2]));
                host.ScriptColour(static_cast<std::uint8_t>(a.rgb[0]), static_cast<std::uint8_t>(a.rgb[1]),
                                  static_cast<std::uint8_t>(a.rgb[2]));
            }));
            steps.push_back(hl::Click(a.control));
            break;
        case Action::Kind::Press:
            if (a.control == kConvertButton) {
                steps.push_back(hl::Call([&a, &state](HWND dialog) { check_convert_shown(dialog, a, state); }));
                checked(steps, hl::Click(a.control), a, kPathCombo, state);
            } else {
                if (a.control == kCancelButton)
                    steps.push_back(hl::Call([&state](HWND) { state.cancelPressed = true; }));
                steps.push_back(hl::Click(a.control));
            }
            ends = ends || (a.control != kPreviewButton && a.control != kConvertButton);
            break;
        case Action::Kind::Answer:
            ++state.answers;
            steps.push_back(hl::Answer(a.value));
            break;
        case Action::Kind::Name: steps.push_back(queue_name(a, state)); break;
        case Action::Kind::Texture:
            ++state.textures;
            steps.push_back(hl::Call([&a](HWND) { hl::AnswerOpenFileName(a.text); }));
            break;
        case Action::Kind::Field:
            steps.push_back(hl::Call([&a](HWND dialog) { enter_value(dialog, a.control, std::to_string(a.value)); }));
            break;
        case Action::Kind::PanelField:
            steps.push_back(hl::Click(kControlsButton));
            steps.push_back(hl::Call([&a, &state](HWND dialog) { enter_panel_value(dialog, a, state); }));
            break;
        case Action::Kind::Key:
            // Away from the text field, whose letters are its own.
            steps.push_back(hl::Call([](HWND dialog) { SetFocus(GetDlgItem(dialog, kPreviewButton)); }));
            steps.push_back(hl::Key(a.value));
            break;
        }
        steps.push_back(hl::Call([&state](HWND dialog) { refuse_unanswered_question(state, dialog); }));
    }
    if (state.interactive) {
        // The person takes over: what follows is theirs.
        if (!ends)
            steps.push_back(screenshot);
        steps.push_back(hl::Call([&state](HWND) { state.current = nullptr; }));
    } else if (!ends) {
        steps.push_back(note);
        steps.push_back(screenshot);
        steps.push_back(hl::Call([&state](HWND) { state.current = nullptr; }));
        steps.push_back(hl::Click(kOkButton));
        steps.push_back(hl::Call([&state](HWND dialog) { refuse_unanswered_question(state, dialog); }));
    }
    return steps;
}

// Why the window asked again for a name it was given: the name is one of
// its own entries, or the user answered No to replacing a custom one.
std::string refused_name_reason(const ScriptState &state) {
    const std::string &entry = state.nameClashes;
    if (entry.empty())
        return "(it asked again)";
    const auto &boxes = w32::headless::MessageBoxes();
    for (size_t i = boxes.size(); i-- > state.boxesBefore;)
        if (boxes[i].scripted && is_question(boxes[i]) && lower(boxes[i].text).find(lower(entry)) != std::string::npos)
            return boxes[i].answer == IDNO ? "(--answer no kept the existing '" + entry + "')"
                                           : "(it names the existing '" + entry + "')";
    return "(it names '" + entry + "', one of the window's own entries, which a custom one never replaces)";
}

// The template a wait's diagnostic names ("#147"), empty when none.
std::string waiting_dialog(const std::string &diagnostic) {
    const size_t start = diagnostic.find("dialog \"");
    if (start == std::string::npos)
        return {};
    const size_t from = start + std::strlen("dialog \"");
    const size_t end = diagnostic.find('"', from);
    return end == std::string::npos ? std::string() : diagnostic.substr(from, end - from);
}

// A dialog the script opened and nothing answered ends the window's wait;
// the action that opened it, and what would have answered it. Empty when
// no such wait ended the run.
std::string unanswered_dialog(const ScriptState &state, size_t diagnosticsBefore) {
    const auto &diagnostics = w32::headless::Diagnostics();
    for (size_t i = diagnosticsBefore; i < diagnostics.size(); ++i) {
        if (diagnostics[i].find("waits for input") == std::string::npos)
            continue;
        const std::string what = action_name(state);
        const std::string dialog = waiting_dialog(diagnostics[i]);
        const bool nameDialog = dialog == kNameViewDialog || dialog == kNamePathDialog;
        if (nameDialog && state.current && state.nameTakenBy == state.current && state.lastName)
            return what + ": the window did not take the name '" + state.lastName->text + "' " +
                   refused_name_reason(state) + " and asked for another name, which nothing answered";
        const char *answer = nameDialog                    ? "a name: give --name TEXT before it"
                             : dialog == kDeletePathDialog ? "the custom path to delete: give --name NAME before it"
                                                           : "give its answer before it";
        return what + ": it opened a dialog that nothing answered (" + answer + ")";
    }
    return {};
}

// The answers the script gave that no dialog asked for; empty when none.
std::string unasked_answers(const ScriptState &state) {
    if (state.namesAsked < state.names)
        return "--name: " + std::to_string(state.names - state.namesAsked) + " of " + std::to_string(state.names) +
               " names went unasked (no name or Delete Path dialog opened after them)";
    int fileAnswers = 0;
    const auto &dialogs = w32::headless::FileDialogs();
    for (size_t i = state.fileDialogsBefore; i < dialogs.size(); ++i)
        fileAnswers += dialogs[i].scripted ? 1 : 0;
    if (fileAnswers < state.textures)
        return "--texture: " + std::to_string(state.textures - fileAnswers) + " of " + std::to_string(state.textures) +
               " files went unasked (no open-file dialog opened after them)";
    int questionsAnswered = 0;
    const auto &boxes = w32::headless::MessageBoxes();
    for (size_t i = state.boxesBefore; i < boxes.size(); ++i)
        questionsAnswered += boxes[i].scripted && is_question(boxes[i]) ? 1 : 0;
    if (questionsAnswered < state.answers)
        return "--answer: " + std::to_string(state.answers - questionsAnswered) + " of " +
               std::to_string(state.answers) + " answers went unasked (no question was asked after them)";
    return {};
}

// What a failed action means to the user.
std::string failed_action(const Action *a, const ScriptState &state) {
    if (!a)
        return "the window did not take the final OK";
    switch (a->kind) {
    case Action::Kind::Choose: return a->option + ": " + emberline::NotOffered(a->what, a->text, state.offered);
    default: return a->option + ": the window did not take it";
    }
}

// Writes a picture the run keeps beside the result; false when it could
// not be written (a picture the filter never made is only noted).
bool write_extra(emberline::RunOutputs &outputs, emberline::RunOutputs::Kind kind, const host::Image *image,
                 const char *what) {
    if (!outputs.Asked(kind))
        return true;
    if (!image || (image->channels != 3 && image->channels != 4)) {
        say(std::string("note: the filter ") + what + "; " + outputs.Named(kind) + " not written");
        return true;
    }
    std::string message;
    if (outputs.Write(kind, *image, message))
        return true;
    say(message);
    return false;
}

// Puts the run's files in place, the changed image with the others; false
// when one could not be.
bool commit_outputs(emberline::RunOutputs &outputs) {
    std::vector<std::string> messages;
    bool committed = outputs.Commit(true, messages);
    for (const std::string &message : messages)
        say(message);
    // The settings files the filter saved go with the changed image, now
    // that no signal can stop the run; without it they stay as they were.
    // A save the filter could not make leaves both as they were, the image
    // written.
    std::string failure;
    std::vector<std::string> placed;
    if (outputs.ResultPlaced() && !w32::PlaceHeldReplacements(failure, placed)) {
        // Put in place one by one: those before the failure stay.
        const std::string kept = placed.empty() ? "the settings files are as they were"
                                                : placed.back() + " was saved, the other is as it was";
        say("the settings were not saved: " + failure + " (" + kept + ")");
        committed = false;
    }
    return committed;
}

// A render the person stopped keeps what they did in the window: the
// settings files the filter saved at OK are put in place as a finished run
// puts them with its outputs, once no signal can stop the run (a signal
// that came first ends it with both files as they were).
void keep_stopped_settings() {
    if (!host::FinishWithoutOutputs())
        return;
    std::string failure;
    std::vector<std::string> placed;
    if (w32::PlaceHeldReplacements(failure, placed)) {
        if (!placed.empty())
            say("the settings and custom paths were saved as they stood at OK");
        return;
    }
    const std::string kept =
        placed.empty() ? "the settings files are as they were" : placed.back() + " was saved, the other is as it was";
    say("the settings were not saved: " + failure + " (" + kept + ")");
}

// Why a render the filter reported as done changed no pixel, where it can
// be told: a font without glyphs for any character of the text.
std::string unchanged_reason(const ScriptState &state) {
    if (emberline::FontCoverage(state.fontShown, state.textShown) == emberline::GlyphCoverage::None)
        return "the font '" + state.fontShown + "' has no glyphs for the text '" + state.textShown +
               "': the filter drew nothing (choose a font that has its characters)";
    return "the filter reported success but changed no pixel of the image";
}

// A texture file answers a dialog only when it is there to be read.
int check_texture_files(const Options &o) {
    for (const Action &a : o.script) {
        if (a.kind != Action::Kind::Texture)
            continue;
        std::error_code error;
        const std::filesystem::file_type type = std::filesystem::status(a.text, error).type();
        std::string why;
        if (type == std::filesystem::file_type::not_found)
            why = "no such file";
        else if (type == std::filesystem::file_type::directory)
            why = "a folder, not a file";
        else if (type == std::filesystem::file_type::none || type == std::filesystem::file_type::unknown)
            why = error ? error.message() : "cannot be looked at";
        else if (type != std::filesystem::file_type::regular)
            why = "not a regular file";
        if (!why.empty()) {
            say(a.text + ": " + why + "; " + o.output + " not written");
            return kExitBadInput;
        }
    }
    return 0;
}

// A digest of an image's pixels, to tell whether a run changed any.
std::uint64_t pixel_digest(const host::Image &image) {
    const std::uint8_t *bytes = image.pixels.data();
    const size_t size = image.pixels.size();
    std::uint64_t digest = 0xCBF29CE484222325u ^ size;
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        digest = (digest ^ word) * 0x100000001B3u;
        digest ^= digest >> 29;
    }
    for (; at < size; ++at)
        digest = (digest ^ bytes[at]) * 0x100000001B3u;
    return digest;
}

// Why Start stopped when its preview would have been too small: the filter
// asked for the whole image once, then set the reduced rectangle it would
// have worked on and ended without asking for it. Empty for other stops.
std::string too_small(host::FilterHost &host, const Options &o) {
    constexpr int kSmallestPreview = 5; // the filter needs more, each way
    const FilterRecord &r = host.Record();
    const auto &calls = host.AdvanceCalls();
    if (calls.size() != 1 || calls[0].result != 0 || r.inputRate < 0x10000)
        return {};
    const int width = r.inRect.right - r.inRect.left, height = r.inRect.bottom - r.inRect.top;
    if (width > kSmallestPreview && height > kSmallestPreview)
        return {};
    const int imageWidth = r.filterRect.right - r.filterRect.left;
    const int imageHeight = r.filterRect.bottom - r.filterRect.top;
    const std::string desktop =
        std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " + std::to_string(GetSystemMetrics(SM_CYSCREEN));
    // A photo large enough each way lost its preview to the reduction that
    // keeps the window on the desktop: the desktop is too small.
    if (imageWidth > kSmallestPreview && imageHeight > kSmallestPreview)
        return "the " + desktop + " desktop" + (o.desktopChosen ? " given by --desktop" : "") +
               " is too small for the filter's window: " + o.input + " (" + std::to_string(imageWidth) + " x " +
               std::to_string(imageHeight) + ") would be reduced by " + std::to_string(r.inputRate >> 16) +
               " to a preview of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, and the filter needs more than " + std::to_string(kSmallestPreview) + " each way";
    return o.input + " (" + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) +
           ") is too small for the filter: on a " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " +
           std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " desktop its preview would be " + std::to_string(width) +
           " x " + std::to_string(height) + " pixels (reduced by " + std::to_string(r.inputRate >> 16) +
           "), and the filter needs more than " + std::to_string(kSmallestPreview) + " each way";
}

// Why the window closed without applying, as far as the run saw it.
std::string cancelled_reason(const ScriptState &state, bool alerted) {
    if (state.cancelPressed)
        return "--press Cancel cancelled it";
    if (state.endedOpen)
        return std::string("the window was still open when the script ended") +
               (alerted ? ", after the alert above," : "") + " so the script cancelled it";
    return alerted ? "refused with the reason shown above" : "cancelled";
}

// The exit status and message of a run the filter did not apply.
int not_applied(const host::RunOutcome &outcome, host::FilterHost &host, const Options &o, const ScriptState &state,
                bool alerted) {
    const std::string where = std::string(selector_name(outcome.selector));
    const std::string small = outcome.result == kResultReported ? too_small(host, o) : std::string();
    if (!small.empty()) {
        say(small + "; " + o.output + " not written");
        return kExitBadInput;
    }
    if (!host.Complaints().empty()) {
        say("the filter stopped at " + where + ": the host could not serve its request (" + host.Complaints().back() +
            "); " + o.output + " not written");
        return kExitFilterError;
    }
    if (outcome.result == kResultUserCanceled && host.Stop().stopped) {
        say(host::DescribeStop(host.Stop()) + "; " + o.output + " not written");
        keep_stopped_settings();
        return kExitCancelled;
    }
    if (outcome.result == kResultReported && state.interactive && !state.current && !state.endedOpen) {
        say("the filter's window was cancelled (Cancel, Escape or its close button); " + o.output + " not written");
        return kExitCancelled;
    }
    if (outcome.result == kResultReported || outcome.result == kResultUserCanceled) {
        say("the filter stopped at " + where + " (" +
            (outcome.result == kResultReported ? cancelled_reason(state, alerted) : std::string("cancelled")) + "); " +
            o.output + " not written");
        return kExitCancelled;
    }
    say("the filter failed at " + where + ": " + std::to_string(outcome.result) + " (" + meaning(outcome.result) +
        "); " + o.output + " not written");
    return kExitFilterError;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    int parsed = parse(argc, argv, o);
    if (parsed == -1)
        return kExitApplied;
    if (parsed != 0)
        return parsed;
    std::string error;
    if (o.interactive) {
        const std::string why = emberline::RefuseWithoutXServer();
        if (!why.empty())
            return usage_error(why);
    }
    if (!host::TakeEndingSignals(error))
        say("note: " + error);
    // The filter's settings files are put in place with the outputs, or
    // not at all: what a run that ends otherwise saved is removed.
    w32::HoldReplacements();
    std::atexit(W32RemoveTemporaryFiles);
    if (const int status = check_texture_files(o))
        return status;
    emberline::RunOutputs outputs;
    if (!outputs.Open({o.output, o.previewOut, o.displayOut, o.screenshot}, error)) {
        say(error + "; nothing written");
        return kExitNotWritable;
    }
    if (const std::string same = outputs.SameFile(); !same.empty()) {
        say(same + "; nothing written");
        return kExitUsage;
    }
    if (const std::string refusal = emberline::SettingsFileRefusal(); !refusal.empty()) {
        say(refusal + "; nothing written");
        return kExitNotWritable;
    }

    host::Image image;
    host::PngReadInfo info;
    if (!host::ReadPng(o.input, image, info, error)) {
        say(o.input + ": " + error);
        return kExitBadInput;
    }
    // The filter refuses a wider image at its start (its full-size render's
    // rows cannot hold it): told here before any window opens.
    if (image.width > kWidestPhoto) {
        say(o.input + " (" + std::to_string(image.width) + " x " + std::to_string(image.height) +
            ") is wider than the filter takes: at most " + std::to_string(kWidestPhoto) + " pixels wide; " + o.output +
            " not written");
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

    const std::uint64_t inputDigest = pixel_digest(image);
    if (o.desktopChosen)
        w32::headless::SetDesktopSize(o.desktopWidth, o.desktopHeight);
    const size_t alertsBefore = w32::headless::MessageBoxes().size();
    host::FilterHost host(std::move(image), o.protectAlpha);
    if (!properties.SupportsCase(host.Record().filterCase)) {
        say(filterPath + ": the filter does not take this kind of image (filter case " +
            std::to_string(host.Record().filterCase) + ")");
        return kExitNoFilter;
    }
    // A person's window asks them once the command line's answer is given.
    if (o.colour)
        host.ScriptColour(static_cast<std::uint8_t>(o.rgb[0]), static_cast<std::uint8_t>(o.rgb[1]),
                          static_cast<std::uint8_t>(o.rgb[2]), o.interactive);
    if (o.colourCancel)
        host.ScriptColourCancel(o.interactive);
    ScriptState state;
    state.interactive = o.interactive;
    emberline::ProgressDisplay progress;
    if (o.interactive)
        emberline::HandToPerson(host, progress);
    state.fileDialogsBefore = w32::headless::FileDialogs().size();
    state.boxesBefore = state.boxesChecked = w32::headless::MessageBoxes().size();
    bool screenshotWritten = false;
    std::string screenshotError;
    const w32::headless::Step screenshot = w32::headless::Call([&](HWND dialog) {
        if (outputs.Asked(emberline::RunOutputs::kScreenshot))
            screenshotWritten = outputs.WriteWindow(dialog, screenshotError);
    });
    std::vector<w32::headless::Step> steps = script_steps(o.script, host, state, screenshot);
    const size_t failuresBefore = w32::headless::ScriptFailures().size();
    const size_t diagnosticsBefore = w32::headless::Diagnostics().size();
    // What the window did not take, the alerts and the dialogs nothing
    // answered are told below in the words of the command line.
    w32::headless::WriteDiagnostics(false);
    // A failed action leaves the window: the fallback notes it and cancels.
    // Without a failure the window is the person's (--interactive), else
    // the script cancels it.
    w32::headless::ScriptModeless(kMainDialog, std::move(steps), {w32::headless::Call([&](HWND dialog) {
                                      if (w32::headless::ScriptFailures().size() > failuresBefore) {
                                          state.failed = state.current;
                                          if (state.failed && state.failed->kind == Action::Kind::Choose)
                                              state.offered = combo_entries(dialog, state.failed->control);
                                      } else if (state.interactive) {
                                          return;
                                      } else {
                                          state.endedOpen = true;
                                      }
                                      if (state.interactive)
                                          w32::headless::AnswerMessageBoxes({IDYES});
                                      w32::headless::PostClick(GetDlgItem(dialog, kCancelButton));
                                  })});

    const host::RunOutcome outcome = host.Run(library.Entry());
    progress.Close();
    report_alerts(alertsBefore);
    if (w32::headless::ScriptFailures().size() > failuresBefore) {
        say(failed_action(state.failed, state) + "; " + o.output + " not written");
        if (state.failed && state.failed->kind == Action::Kind::Choose)
            for (const std::string &line : emberline::WholeList(state.failed->what, state.offered))
                say(line);
        return kExitUsage;
    }
    if (!state.refusal.empty()) {
        say(state.refusal + "; " + o.output + " not written");
        for (const std::string &line : emberline::WholeList(state.offeredWhat, state.offered))
            say(line);
        return state.refusalStatus;
    }
    const std::string question = unanswered_question(state);
    if (!question.empty()) {
        say(unanswered_question_reason(state, question) + "; " + o.output + " not written");
        return kExitUsage;
    }
    const std::string unanswered = unanswered_dialog(state, diagnosticsBefore);
    if (!unanswered.empty()) {
        say(unanswered + "; " + o.output + " not written");
        return kExitUsage;
    }
    for (const std::string &complaint : host.Complaints())
        say("note: the host refused a request: " + complaint);

    // The other files go only with the changed image: a run that does not
    // write it leaves every output as it was.
    if (!outcome.applied)
        return not_applied(outcome, host, o, state, w32::headless::MessageBoxes().size() > alertsBefore);
    const std::string unasked = unasked_answers(state);
    if (!unasked.empty()) {
        say(unasked + "; " + o.output + " not written");
        return kExitUsage;
    }
    if (pixel_digest(host.Result()) == inputDigest) {
        say(unchanged_reason(state) + "; " + o.output + " not written");
        return kExitFilterError;
    }
    using Outputs = emberline::RunOutputs;
    if (!outputs.Write(Outputs::kResult, host.Result(), error)) {
        say(error + "; nothing written");
        return kExitNotWritable;
    }
    bool extrasWritten =
        write_extra(outputs, Outputs::kPreview, host.Preview() ? &*host.Preview() : nullptr, "asked for no image data");
    extrasWritten = write_extra(outputs, Outputs::kDisplay, host.LastDisplay() ? &host.LastDisplay()->picture : nullptr,
                                "showed no picture") &&
                    extrasWritten;
    if (outputs.Asked(Outputs::kScreenshot) && !screenshotWritten) {
        say(screenshotError.empty() ? o.screenshot + ": the window's picture was not taken" : screenshotError);
        extrasWritten = false;
    }
    if (!commit_outputs(outputs))
        return kExitNotWritable;
    return extrasWritten ? kExitApplied : kExitNotWritable;
}
