/* sf_props.h - the surface primitive's properties: declaration at start,
 * and typed reads and writes of their values in place. */
#ifndef SF_PROPS_H
#define SF_PROPS_H

#include "core/pg_services.h"
#include "sf_vars.h"

CtStatus sf_props_declare(void);

/* Reads a property's value (its default when the contents lacks it); a
 * failed read leaves T{} and answers the status. */
template <typename T>
CtStatus sf_read(CtPrim prim, CtProp prop, T *out) {
  CtData d;
  CvDataSetNull(&d);
  d.value.ptr = nullptr;
  CtStatus status = CvPrimitiveGetProperty(prim, prop, &d);
  if (status || !d.value.ptr) {
    *out = T{};
    return status;
  }
  *out = *static_cast<const T *>(d.value.ptr);
  return 0;
}

template <typename T>
CtStatus sf_write(CtPrim prim, CtProp prop, const T &value) {
  CtData d;
  CvDataSetGenericPtr(&d, const_cast<T *>(&value));
  return pg_prim_set_property(prim, prop, &d);
}

/* The parameter rectangle: umin, umax, vmin, vmax. */
struct SfRect {
  CtDouble r[4];
};
struct SfBox {
  CtFloat b[6];
};

/* The box of floats that holds every point of the box lo .. hi of doubles:
 * each bound rounded outward, never to a nearer float inside it. */
SfBox sf_box_holding(const CtDouble lo[3], const CtDouble hi[3]);

/* Releases the instance data through the class's DESTROY (0x20000020 when
 * the class has none) and empties the data property. */
CtStatus sf_release_data(CtPrim prim);

#endif
