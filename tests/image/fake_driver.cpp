// fake_driver.cpp: the fakes' functions, one set per fake index.
#include "fake_driver.h"

#include <cstdio>
#include <cstring>

namespace {

// The four records stay at the same address for the whole run, so a reference from fake() remains
// valid after a reset, which only replaces the contents.
FakeDriver fakes[4];
std::vector<std::string> log_lines;

// Puts the fake's letter in front, A for index 0 to D for index 3, so that calls to several fakes
// can be told apart in the one log.
void note(int n, const std::string &what)
{
    log_lines.push_back(std::string(1, char('A' + n)) + ":" + what);
}

// The driver functions are plain function pointers and receive nothing that says which driver is
// meant. The index is therefore a template argument: each fake gets functions of its own, and
// self() finds the record they answer from.
template <int N> struct Fake {
    static FakeDriver &self() { return fakes[N]; }
    static CtStatus display_begin() { note(N, "DISPLAY_BEGIN"); return self().answer; }
    static CtStatus display_end() { note(N, "DISPLAY_END"); return self().answer; }
    static CtStatus image_window(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1)
    {
        note(N, "IMAGE_BEGIN " + std::to_string(x0) + " " + std::to_string(x1) + " " + std::to_string(y0) + " " +
                    std::to_string(y1));
        return self().answer;
    }
    static CtStatus image_end() { note(N, "IMAGE_END"); return self().answer; }
    static CtStatus set_foreground(const CtNat8 *c)
    {
        note(N, "SET_FOREGROUND " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]));
        return self().answer;
    }
    // Logs only the first pixel of the row, so p must hold at least three bytes.
    static CtStatus write_row(CtInt32 y, const CtNat8 *p)
    {
        note(N, "WRITE_ROW " + std::to_string(y) + " " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                    std::to_string(p[2]));
        return self().answer;
    }
    static CtStatus draw_line(const CtInt32 *a, const CtInt32 *b)
    {
        note(N, "DRAW_LINE " + std::to_string(a[0]) + "," + std::to_string(a[1]) + " " + std::to_string(b[0]) + "," +
                    std::to_string(b[1]));
        return self().answer;
    }
    static CtStatus view_data(CtNat32 kind, CtInt32 count, const CtViewData *data)
    {
        std::string text = "VIEW_DATA " + std::to_string(kind) + " " + std::to_string(count);
        // The points are read only when the kind says they are present; otherwise data is not
        // touched.
        if (kind & CV_VIEW_DATA_IMAGE_POINTS)
            for (int i = 0; i < count; i++)
                text += " " + std::to_string(data->image_points[i][0]) + "," + std::to_string(data->image_points[i][1]);
        note(N, text);
        return self().answer;
    }
    static CtStatus polyline_begin(CtInt32) { note(N, "POLYLINE_BEGIN"); return self().answer; }
    // Has an answer of its own, so a test can report an interrupt while the other functions still
    // succeed.
    static CtStatus check_interrupt() { note(N, "CHECK_INTERRUPT"); return self().interrupt_answer; }
    static CtStatus set_mode(CtInt32 mode) { note(N, "SET_MODE " + std::to_string(mode)); return self().answer; }
    static CtStatus direct_begin() { note(N, "DIRECT_BEGIN"); return self().answer; }
    static CtStatus text_output(const char *text)
    {
        note(N, std::string("TEXT_OUTPUT ") + text);
        if (self().recursion > 0) {
            // Counted down before the nested call, which may come back into this function and must
            // find the smaller number or it would not end. With recursion 2, the text is logged
            // three times if both nested calls get through.
            self().recursion--;
            return CvDriverTextOutput(CvDriverFindFromName(self().name.c_str()), text);
        }
        return self().answer;
    }
    static CtStatus dash_pattern(const float *lengths, CtInt32 count)
    {
        std::string text = "DASH_PATTERN " + std::to_string(count);
        if (lengths == nullptr)
            text += " none";
        else
            for (CtInt32 i = 0; i < 2 * count; i++) {
                // The lengths come in pairs, hence twice count values. %g drops trailing zeros, so
                // one pair of 4.0 and 2.5 is logged as "DASH_PATTERN 1 4 2.5".
                char number[32];
                std::snprintf(number, sizeof number, " %g", lengths[i]);
                text += number;
            }
        note(N, text);
        return self().answer;
    }
    static CtStatus probe_image(CtImage image)
    {
        note(N, "PROBE_IMAGE");
        // The size is stored only with the answer 0; with any other answer the image is left as it
        // was.
        if (self().probe_answer == 0) {
            image->width = self().probe_width;
            image->height = self().probe_height;
        }
        return self().probe_answer;
    }
    static CtStatus read_image(CtImage image)
    {
        note(N, "READ_IMAGE");
        // The prepared bytes must fit the image exactly, for example 12 bytes for 2 by 2 pixels.
        // Otherwise the copy below could run past the pixels, so the call fails with 2 and copies
        // nothing.
        if (self().read_pixels.size() != (size_t)image->width * image->height * 3)
            return 2;
        std::memcpy(image->pixels, self().read_pixels.data(), self().read_pixels.size());
        return self().answer;
    }

    // Knows each function this fake has, whether or not the test lets it be supplied; access does
    // that selection. The cast drops the signature, so the caller must convert the pointer back to
    // the right type before calling it.
    static CtFunction function(CtNat32 code)
    {
        switch (code) {
        case ID_FUNC_DISPLAY_BEGIN: return reinterpret_cast<CtFunction>(&display_begin);
        case ID_FUNC_DISPLAY_END: return reinterpret_cast<CtFunction>(&display_end);
        case ID_FUNC_IMAGE_BEGIN: return reinterpret_cast<CtFunction>(&image_window);
        case ID_FUNC_IMAGE_END: return reinterpret_cast<CtFunction>(&image_end);
        case ID_FUNC_SET_FOREGROUND: return reinterpret_cast<CtFunction>(&set_foreground);
        case ID_FUNC_WRITE_ROW: return reinterpret_cast<CtFunction>(&write_row);
        case ID_FUNC_DRAW_LINE: return reinterpret_cast<CtFunction>(&draw_line);
        case ID_FUNC_VIEW_DATA: return reinterpret_cast<CtFunction>(&view_data);
        case ID_FUNC_POLYLINE_BEGIN: return reinterpret_cast<CtFunction>(&polyline_begin);
        case ID_FUNC_CHECK_INTERRUPT: return reinterpret_cast<CtFunction>(&check_interrupt);
        case ID_FUNC_SET_MODE: return reinterpret_cast<CtFunction>(&set_mode);
        case ID_FUNC_DIRECT_BEGIN: return reinterpret_cast<CtFunction>(&direct_begin);
        case ID_FUNC_TEXT_OUTPUT: return reinterpret_cast<CtFunction>(&text_output);
        case ID_FUNC_PROBE_IMAGE: return reinterpret_cast<CtFunction>(&probe_image);
        case ID_FUNC_DASH_PATTERN: return reinterpret_cast<CtFunction>(&dash_pattern);
        case ID_FUNC_READ_IMAGE: return reinterpret_cast<CtFunction>(&read_image);
        default: return nullptr;
        }
    }
    // Setting a function is refused. Asking for a code outside supplies still succeeds but yields
    // null, which is how the fake leaves that function to the framework.
    static CtStatus access(CtBoolean set, CtNat32 code, CtFunction *fn)
    {
        if (set)
            return 0x20000012u;
        *fn = self().supplies.count(code) ? function(code) : nullptr;
        return 0;
    }
    // The name and the file suffix are answered before anything is logged, so questions about them
    // do not show in the log. Other controls are logged and get 1.5, even when control_answer
    // reports a failure.
    static CtStatus control_get(CtNat32 control, CtData *value)
    {
        if (control == CV_CONTROL_DRIVER_NAME) {
            CvDataSetString(value, self().name.c_str());
            return 0;
        }
        if (control == CV_CONTROL_DRIVER_FILE_SUFFIX) {
            if (self().suffix == nullptr)
                return 18;
            CvDataSetString(value, self().suffix);
            return 0;
        }
        note(N, "CONTROL_GET " + std::to_string(control));
        CvDataSetFloat(value, 1.5f);
        return self().control_answer;
    }
    static CtStatus control_set(CtNat32 control, CtData *)
    {
        note(N, "CONTROL_SET " + std::to_string(control));
        return self().control_answer;
    }
    // The fake's entry point. An empty supplies set withholds the access function itself, which
    // differs from handing it out and answering null for each code. Unknown codes get a null value
    // with status 0.
    static CtStatus query(CtNat32 code, CtData *answer)
    {
        switch (code) {
        case 1: CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&control_set)); break;
        case 2: CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&control_get)); break;
        case 6:
            if (self().answers_name) CvDataSetString(answer, self().name.c_str());
            else CvDataSetNull(answer);
            break;
        case 12:
            if (self().supplies.empty()) CvDataSetNull(answer);
            else CvDataSetFunc(answer, reinterpret_cast<CtFunction>(&access));
            break;
        default: CvDataSetNull(answer); break;
        }
        return 0;
    }
};

} // namespace

FakeDriver &fake(int index) { return fakes[index]; }
std::vector<std::string> &fake_log() { return log_lines; }

void fake_reset_all()
{
    for (int i = 0; i < 4; i++) {
        // Assigning a fresh record brings back the defaults from the header; the names become
        // fakea to faked.
        fakes[i] = FakeDriver{};
        fakes[i].name = std::string("fake") + char('a' + i);
    }
    log_lines.clear();
}

// Turns a run-time index into one of the four instantiations. Any index other than 0, 1 or 2 gives
// the last.
CtEntryQuery fake_entry(int index)
{
    switch (index) {
    case 0: return &Fake<0>::query;
    case 1: return &Fake<1>::query;
    case 2: return &Fake<2>::query;
    default: return &Fake<3>::query;
    }
}
