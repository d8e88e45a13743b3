/* si_sref.cpp - shader reference lists: rings of generic reference nodes
 * whose items are shaders. The lists do not count references; destroying
 * a list may destroy its shaders when asked. */
#include "si_internal.h"
#include "core/ss_handle.h"
#include "interp/ss_journ.h"

SS_JOURNALLED(CtSref, CvShaderReferenceCreate, (CtShader shader), shader) {
  if (ss_handle_check(shader, SS_KIND_SHADER, "CvShaderReferenceCreate")) return nullptr;
  return CvGenericReferenceCreate(shader);
}

static void si_sref_destroy_item(void *item) { CvShaderDestroy((CtShader)item); }

CtStatus CvShaderReferenceDestroy(CtSref list, CtBoolean destroy_shaders) {
  if (!list) return 0;
  return CvGenericReferenceDestroy(list, destroy_shaders ? si_sref_destroy_item : nullptr);
}

SS_JOURNALLED(CtSref, CvShaderListCreate, (CtNat32 n, CtShader shaders[]), n, shaders) {
  return CvGenericReferenceFromArray(n, (void **)shaders);
}

/* Splices two rings into one by exchanging the next links of a and b. */
CtSref si_sref_list_join(CtSref a, CtSref b) {
  if (!b) return a;
  if (a) {
    CtSref t = a->next;
    a->next = b->next;
    b->next = t;
  }
  return b;
}
