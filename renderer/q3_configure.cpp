/* q3_configure.cpp - the renderer's configuration: the 56-byte
 * configuration data block that the 3D system copies between callers and
 * the renderer ('rdgp', 'rdsp'), and the modal configure method ('rdmc'),
 * which shows the splash dialog once per process and then the configure
 * dialog (q3_dialogs.cpp).
 *
 * The block is written and read byte by byte as little-endian words, so
 * its bytes are the same on every machine:
 *   0  magic 'CrVn' (bytes 6E 56 72 43)
 *   4  version 0x00010030
 *   8  0
 *   12 the configure flags (shadows 1, anti-aliasing 2, transparency 4)
 *   16 40 reserved bytes, written as zeros and never read */
#include <cstring>

#include "q3_front.h"

#define Q3_CONFIG_MAGIC 0x4372566Eu /* 'CrVn' */
#define Q3_CONFIG_VERSION 0x00010030u
#define Q3_CONFIG_FLAGS_OFFSET 12u

Q3ConfigureGlobals q3_configure;

static void q3_put_le32(unsigned char *at, CtNat32 value) {
  at[0] = (unsigned char)value;
  at[1] = (unsigned char)(value >> 8);
  at[2] = (unsigned char)(value >> 16);
  at[3] = (unsigned char)(value >> 24);
}

static CtNat32 q3_get_le32(const unsigned char *at) {
  return (CtNat32)at[0] | (CtNat32)at[1] << 8 | (CtNat32)at[2] << 16 | (CtNat32)at[3] << 24;
}

TQ3Status q3_config_data_get(TQ3RendererObject, unsigned char *buffer, TQ3Uns32 size,
                             TQ3Uns32 *size_out, void *instance_data) {
  if (size_out) *size_out = Q3_CONFIG_SIZE;
  if (!buffer) return kQ3Success; /* the size query */
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record || size < Q3_CONFIG_SIZE) return kQ3Failure;
  memset(buffer, 0, Q3_CONFIG_SIZE);
  q3_put_le32(buffer, Q3_CONFIG_MAGIC);
  q3_put_le32(buffer + 4, Q3_CONFIG_VERSION);
  q3_put_le32(buffer + Q3_CONFIG_FLAGS_OFFSET, q3_get_configure_flags(record));
  return kQ3Success;
}

TQ3Status q3_config_data_set(TQ3RendererObject, unsigned char *buffer, TQ3Uns32 size,
                             void *instance_data) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record || !buffer || size != Q3_CONFIG_SIZE) return kQ3Failure;
  if (q3_get_le32(buffer) != Q3_CONFIG_MAGIC) return kQ3Failure;
  /* The whole word: the version and the other words are not looked at. */
  q3_set_configure_flags(record, q3_get_le32(buffer + Q3_CONFIG_FLAGS_OFFSET));
  return kQ3Success;
}

TQ3Status q3_modal_configure(TQ3RendererObject, TQ3DialogAnchor anchor, TQ3Boolean *cancelled,
                             void *instance_data) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record || !cancelled) return kQ3Failure;
  q3_configure.owner = anchor.clientWindow;
  *cancelled = kQ3True;
  if (!q3_configure.splash_shown) {
    q3_show_splash_dialog();
    q3_configure.splash_shown = CV_TRUE;
  }
  CtNat32 flags = q3_get_configure_flags(record);
  q3_configure.shadows = (flags & Q3_CONFIGURE_SHADOWS) != 0;
  q3_configure.anti_alias = (flags & Q3_CONFIGURE_ANTI_ALIAS) != 0;
  q3_configure.transparency = (flags & Q3_CONFIGURE_TRANSPARENCY) != 0;
  q3_configure.cancelled = CV_FALSE;
  /* A dialog that could not be shown changed nothing: it counts as
   * cancelled. */
  CtBoolean shown = q3_show_configure_dialog();
  CtBoolean cancel = q3_configure.cancelled || !shown;
  *cancelled = cancel ? kQ3True : kQ3False;
  if (!cancel) {
    flags &= ~(CtNat32)(Q3_CONFIGURE_SHADOWS | Q3_CONFIGURE_ANTI_ALIAS | Q3_CONFIGURE_TRANSPARENCY);
    if (q3_configure.shadows) flags |= Q3_CONFIGURE_SHADOWS;
    if (q3_configure.anti_alias) flags |= Q3_CONFIGURE_ANTI_ALIAS;
    if (q3_configure.transparency) flags |= Q3_CONFIGURE_TRANSPARENCY;
    q3_set_configure_flags(record, flags);
  }
  return kQ3Success;
}
