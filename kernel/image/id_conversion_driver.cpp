// id_conversion_driver.cpp: colour reduction on a driver: begin hooks the
// conversion into the driver's WRITE_ROW slot, so that every RGB row
// written to the driver is converted and handed to its WRITE_PIXELS slot;
// end puts the slot back. The conversion acts on the driver in call (the
// current driver's own record when the call came through the working
// copy), reads that driver's own controls, and keeps its record in the
// driver record's conversion fields.
//
// The random dither methods draw from the kernel's table of pseudo-random
// reals, refilled at set-up and read from a random place at each row.
#include "id_conversion.h"
#include "id_vars.h"

#include "core/ss_rand.h"

#include <cstring>

CtStatus id_conversion_row(CtInt32 y, const CtNat8 *rgb);

namespace {

// The random methods draw from the kernel's table of pseudo-random reals,
// so that two runs from one seed give the same bytes.
uint32_t id_random_fill(void *, int32_t n) { return ss_rand_table_fill(n); }
void id_random_restart(void *) { ss_rand_table_restart(); }
double id_random_next(void *) { return ss_rand_table_next(); }

// The driver the conversion acts on.
CtDriver conversion_driver() {
  IdState *s = id_state;
  if (!s || !s->in_call) return nullptr;
  return s->in_call == s->working ? s->current : s->in_call;
}

IdConversion *record_of(CtDriver d) {
  return d ? static_cast<IdConversion *>(d->conversion_record) : nullptr;
}

CtFunction &slot(CtDriver d, CtNat32 code) { return d->slots[code - ID_FUNC_FIRST]; }

// The working copy follows the driver's table, unless output is fanned out.
void refresh_working(CtDriver d) {
  IdState *s = id_state;
  if (s->enabled_head == nullptr && s->current == d && s->working) {
    s->working_record = *d;
    ss_modules_update();
  }
}

void read_control(CtDriver d, CtNat32 control, bool *has, CtData *value) {
  CvDataSetNull(value);
  *has =
      d->control_get && d->control_get(control, value) == 0 && CvDataGetType(value) != CV_TYPE_NULL;
}

int64_t integer_of(const CtData *v) {
  switch (CvDataGetType(v)) {
  case CV_TYPE_INT32: return CvDataGetInt32(v);
  case CV_TYPE_NAT32: return CvDataGetNat32(v);
  case CV_TYPE_ENUM: return CvDataGetEnum(v);
  case CV_TYPE_BOOLEAN: return CvDataGetBoolean(v);
  case CV_TYPE_BITFIELD: return CvDataGetBitfield(v);
  case CV_TYPE_FLOAT: return int64_t(CvDataGetFloat(v));
  case CV_TYPE_DOUBLE: return int64_t(CvDataGetDouble(v));
  default: return 0;
  }
}

double real_of(const CtData *v) {
  switch (CvDataGetType(v)) {
  case CV_TYPE_FLOAT: return CvDataGetFloat(v);
  case CV_TYPE_DOUBLE: return CvDataGetDouble(v);
  default: return double(integer_of(v));
  }
}

} // namespace

CtStatus id_conversion_begin(CtInt32 kind) {
  CtDriver d = conversion_driver();
  if (!d) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (d->conversion_record) {
    id_diag(0x20000000u, 464, nullptr, nullptr);
    return CV_STATUS_BAD_ARGUMENT;
  }
  IdConversionControls k{};
  k.driver_name = d->name;
  CtData v;
  read_control(d, CV_CONTROL_DRIVER_RGB_SIZE, &k.has_size, &v);
  k.size = int32_t(integer_of(&v));
  read_control(d, CV_CONTROL_DRIVER_RGB_R_MULT, &k.has_r, &v);
  k.r_mult = uint32_t(integer_of(&v));
  read_control(d, CV_CONTROL_DRIVER_RGB_G_MULT, &k.has_g, &v);
  k.g_mult = uint32_t(integer_of(&v));
  read_control(d, CV_CONTROL_DRIVER_RGB_B_MULT, &k.has_b, &v);
  k.b_mult = uint32_t(integer_of(&v));
  read_control(d, CV_CONTROL_DRIVER_RGB_BASE, &k.has_base, &v);
  k.base = int32_t(integer_of(&v));
  read_control(d, CV_CONTROL_DRIVER_GAMMA, &k.has_gamma, &v);
  k.gamma = real_of(&v);
  read_control(d, CV_CONTROL_DRIVER_CONVERSION, &k.has_method, &v);
  k.method = int32_t(integer_of(&v));
  read_control(d, CV_CONTROL_DRIVER_DITHER_AMP, &k.has_amplitude, &v);
  k.amplitude = float(real_of(&v));

  IdConversion *c = static_cast<IdConversion *>(fd_alloc(sizeof(IdConversion)));
  if (!c) return CV_STATUS_WARNING_MEMORY;
  const IdRandom random{nullptr, id_random_fill, id_random_restart, id_random_next};
  const CtStatus st = id_conversion_setup(c, kind, &k, &random);
  if (st) {
    fd_free(c);
    return st;
  }
  d->conversion_record = c;
  d->conversion = reinterpret_cast<void *>(slot(d, ID_FUNC_WRITE_ROW));
  slot(d, ID_FUNC_WRITE_ROW) = reinterpret_cast<CtFunction>(&id_conversion_row);
  refresh_working(d);
  return 0;
}

CtStatus id_conversion_set_width(CtNat32 width, CtInt32 y) {
  CtDriver d = conversion_driver();
  IdConversion *c = record_of(d);
  if (!c) {
    id_diag(0x20000000u, 467, d ? d->name : nullptr, nullptr);
    return CV_STATUS_BAD_ARGUMENT;
  }
  c->y = y;
  return id_conversion_width(c, width);
}

CtStatus id_conversion_row(CtInt32 y, const CtNat8 *rgb) {
  CtDriver d = conversion_driver();
  IdConversion *c = record_of(d);
  if (!c || !rgb) {
    id_diag(0x20000000u, 467, d ? d->name : nullptr, nullptr);
    return CV_STATUS_BAD_ARGUMENT;
  }
  if (!c->out) {
    id_diag(0x20000000u, 473, d->name, nullptr);
    return CV_STATUS_BAD_ARGUMENT;
  }
  id_conversion_convert(c, y, rgb);
  const auto pixels = reinterpret_cast<CtDriverPixelsFunc>(slot(d, ID_FUNC_WRITE_PIXELS));
  return pixels ? pixels(y, c->out) : CtStatus(CV_STATUS_NOT_PROVIDED);
}

CtStatus id_conversion_colour(const CtNat8 *rgb, CtNat32 *value) {
  CtDriver d = conversion_driver();
  IdConversion *c = record_of(d);
  if (!c || !rgb || !value) {
    id_diag(0x20000000u, 467, d ? d->name : nullptr, nullptr);
    return CV_STATUS_BAD_ARGUMENT;
  }
  *value = id_conversion_value(c, rgb);
  return 0;
}

CtStatus id_conversion_end(void) {
  CtDriver d = conversion_driver();
  IdConversion *c = record_of(d);
  if (!c) {
    id_diag(0x20000000u, 465, nullptr, nullptr);
    return CV_STATUS_BAD_ARGUMENT;
  }
  slot(d, ID_FUNC_WRITE_ROW) = reinterpret_cast<CtFunction>(d->conversion);
  d->conversion = nullptr;
  d->conversion_record = nullptr;
  id_conversion_release(c);
  fd_free(c);
  refresh_working(d);
  return 0;
}
