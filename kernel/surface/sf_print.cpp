/* sf_print.cpp - diagnostic printers of the surface module. */
#include "sf_print.h"

#include "core/ss_diagn.h"
#include "sf_msgs.h"

// Posts debug messages that show callback slots, discontinuity lists and surface flags. Each
// message is built in the same strict order: begin with its number, add the arguments in the order
// its text expects, then post. Flag words are broken into fields, each printed through
// sf_print_flag.
void sf_print_slots(const CtFunction slots[], const char *const labels[], int n) {
  for (int k = 0; k < n; k++) {
    ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_SLOT, CV_MODULE_SURFACE);
    ss_diag_arg_string(labels[k]);
    ss_diag_arg_int(slots[k] ? SF_SLOT_SET : 0);
    ss_diag_post();
  }
}

void sf_print_discontinuities(const char *label, CtNat32 count, const CtDouble values[]) {
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_DISC_COUNT, CV_MODULE_SURFACE);
  ss_diag_arg_string(label);
  ss_diag_arg_int((CtInt32)count);
  ss_diag_post();
  // The count has already been printed, so a missing array with a nonzero count still shows up in
  // the output.
  if (!values) return;
  CtNat32 k = 0;
  // Whole groups of three only, labelled with the first and last index, counted from 0. With count
  // = 7 this prints 0 to 2 and 3 to 5, and leaves rest = 1, printed below as 6 to 6.
  for (; k + 3 <= count; k += 3) {
    ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_DISC_THREE, CV_MODULE_SURFACE);
    ss_diag_arg_int((CtInt32)k);
    ss_diag_arg_int((CtInt32)(k + 2));
    for (int j = 0; j < 3; j++) ss_diag_arg_double(values[k + j]);
    ss_diag_post();
  }
  CtNat32 rest = count - k;
  if (rest == 0) return;
  // One or two values remain here, and the message number must match how many doubles are added.
  ss_diag_begin(CV_SEVERITY_DEBUG, rest == 1 ? SF_MSG_DISC_ONE : SF_MSG_DISC_TWO,
                CV_MODULE_SURFACE);
  ss_diag_arg_int((CtInt32)k);
  ss_diag_arg_int((CtInt32)(count - 1));
  for (; k < count; k++) ss_diag_arg_double(values[k]);
  ss_diag_post();
}

void sf_print_flag(const char *label, CtInt32 value) {
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_FLAG, CV_MODULE_SURFACE);
  ss_diag_arg_string(label);
  ss_diag_arg_int(value);
  ss_diag_post();
}

void sf_print_flags(CtSurfFlag flags) {
  // A zero word would match no field and print nothing, so it gets a line of its own.
  if (flags == 0) {
    sf_print_flag("All-Flags:", 0);
    return;
  }
  // Each shift has to be the position of its mask's lowest bit, so that a field prints as a small
  // number. With flags 0x8800, Bit-11 and Bit-15 both print 1.
  static const struct {
    const char *label;
    CtSurfFlag mask;
    int shift;
  } kFields[] = {
      {"U-Min Pole:", CV_SURF_FLAG_U_MIN_SINGULARITY, 3},
      {"U-Max Pole:", CV_SURF_FLAG_U_MAX_SINGULARITY, 1},
      {"V-Min Pole:", CV_SURF_FLAG_V_MIN_SINGULARITY, 0},
      {"V-Max Pole:", CV_SURF_FLAG_V_MAX_SINGULARITY, 2},
      {"U-Closed:", CV_SURF_FLAG_U_CLOSED, 4},
      {"V-Closed:", CV_SURF_FLAG_V_CLOSED, 5},
      {"U-Linear:", CV_SURF_FLAG_U_LINEAR, 6},
      {"V-Linear:", CV_SURF_FLAG_V_LINEAR, 7},
      {"Planar:", CV_SURF_FLAG_PLANAR, 8},
      {"UV-Planar:", CV_SURF_FLAG_UV_PLANAR, 9},
      {"Reversed:", CV_SURF_FLAG_REVERSED, 10},
      {"Bit-11:", 0x800, 11},
      {"Facet-Mode:", CV_FACET_MODE_MASK, 12},
      {"Bit-15:", 0x8000, 15},
      {"Share-Vmin:", CV_FACET_SHARE_V_MIN, 16},
      {"Share-Umax:", CV_FACET_SHARE_U_MAX, 17},
      {"Share-Vmax:", CV_FACET_SHARE_V_MAX, 18},
      {"Share-Umin:", CV_FACET_SHARE_U_MIN, 19},
      {"Share-Useam:", CV_FACET_SHARE_U_SEAM, 20},
      {"Share-Vseam:", CV_FACET_SHARE_V_SEAM, 21},
      {"Bit-22:", 0x400000, 22},
      {"Bit-23:", 0x800000, 23},
      {"Application:", CV_SURF_FLAG_APPLICATION_MASK, 24},
  };
  // Fields that are zero are left out.
  for (const auto &f : kFields)
    if (flags & f.mask) sf_print_flag(f.label, (CtInt32)((flags & f.mask) >> f.shift));
}
