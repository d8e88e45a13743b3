/* q3_texture.cpp - textures from the 3D system's pixmap texture shaders:
 * one kernel texture per texture shader and frame, built from the
 * pixmap's 32-bit pixels, shown through a "wrapped image" colour shader
 * with the shader's clamp boundaries.
 *
 * The kernel copies the pixels into a texture of its own, so the cache's
 * textures are freed whole when the frame ends. A pixmap larger than a
 * texture takes is reduced to fit first, keeping its aspect, and the
 * reduction is noted (diagnostic 690). A pixmap of another pixel size gives
 * the shader no texture: "wrapped image" then shows black. */
#include <cstdlib>
#include <cstring>

#include "core/ss_diagn.h"
#include "q3_front.h"
#include "shading/si_internal.h"

#define Q3_MSG_TEXTURE_REDUCED 690 /* width, height, reduced width and height, largest side */

/* 32-bit pixmap pixels are native words A|X<<24 | R<<16 | G<<8 | B. */
static void q3_fetch_native_word(CtNat8 *texel, const void *source, CtNat32 x, CtNat32 y,
                                 CtInt32 stride) {
  CtNat32 word;
  memcpy(&word, (const CtNat8 *)source + (size_t)y * stride + (size_t)x * 4, 4);
  texel[0] = (CtNat8)(word >> 16);
  texel[1] = (CtNat8)(word >> 8);
  texel[2] = (CtNat8)word;
}

/* A texture of the pixmap, reduced first when it is larger than a texture
 * takes; null without memory. */
static CtTexture q3_build_fitting(const TQ3StoragePixmap &pixmap, const unsigned char *pixels) {
  CtNat32 width, height;
  q3_texture_fit(pixmap.width, pixmap.height, SI_TEXTURE_MAX, &width, &height);
  if (width == pixmap.width && height == pixmap.height)
    return si_texture_build(0, 0, pixels, 4, pixmap.width, pixmap.height, (CtInt32)pixmap.rowBytes,
                            q3_fetch_native_word);
  CtNat32 *reduced =
      q3_texture_reduce(pixels, pixmap.width, pixmap.height, pixmap.rowBytes, width, height);
  if (!reduced) return nullptr;
  ss_diag_begin(CV_SEVERITY_WARNING, Q3_MSG_TEXTURE_REDUCED, CV_MODULE_SHADER);
  ss_diag_arg_nat(pixmap.width);
  ss_diag_arg_nat(pixmap.height);
  ss_diag_arg_nat(width);
  ss_diag_arg_nat(height);
  ss_diag_arg_nat(SI_TEXTURE_MAX);
  ss_diag_post();
  CtTexture texture =
      si_texture_build(0, 0, reduced, 4, width, height, (CtInt32)(width * 4), q3_fetch_native_word);
  free(reduced);
  return texture;
}

/* The frame's texture for the shader, built on first use; null when the
 * pixmap cannot give one. */
static CtTexture q3_cached_texture(Q3MaterialState *materials, TQ3ShaderObject shader,
                                   const TQ3StoragePixmap &pixmap, const unsigned char *pixels,
                                   TQ3Uns32 valid_size) {
  for (CtNat32 k = 0; k < materials->texture_count; k++)
    if (materials->textures[k].key == shader) return materials->textures[k].texture;
  if (pixmap.pixelSize != 32 || !pixels || pixmap.rowBytes < pixmap.width * 4 ||
      (size_t)pixmap.rowBytes * pixmap.height > valid_size || pixmap.rowBytes > 0x7fffffffu)
    return nullptr;
  CtTexture texture = q3_build_fitting(pixmap, pixels);
  if (!texture) return nullptr;
  Q3CachedTexture *grown = (Q3CachedTexture *)realloc(
      materials->textures, (materials->texture_count + 1) * sizeof *materials->textures);
  if (!grown) {
    si_texture_release(texture, CV_TRUE);
    return nullptr;
  }
  materials->textures = grown;
  materials->textures[materials->texture_count++] = {texture, shader};
  return texture;
}

void q3_apply_texture(Q3MaterialState *materials, TQ3ShaderObject shader, CtMaterial material) {
  TQ3TextureObject texture = nullptr;
  TQ3StoragePixmap pixmap = {};
  TQ3ShaderUVBoundary u = kQ3ShaderUVBoundaryWrap, v = kQ3ShaderUVBoundaryWrap;
  unsigned char *pixels = nullptr;
  TQ3Uns32 valid_size = 0, buffer_size = 0;
  bool usable =
      Q3TextureShader_GetTexture(shader, &texture) == kQ3Success && texture &&
      Q3Texture_GetType(texture) == kQ3TextureTypePixmap &&
      Q3Shader_GetUBoundary(shader, &u) == kQ3Success &&
      Q3Shader_GetVBoundary(shader, &v) == kQ3Success &&
      Q3PixmapTexture_GetPixmap(texture, &pixmap) == kQ3Success && pixmap.image &&
      Q3MemoryStorage_GetBuffer(pixmap.image, &pixels, &valid_size, &buffer_size) == kQ3Success;
  CtTexture built =
      usable ? q3_cached_texture(materials, shader, pixmap, pixels, valid_size) : nullptr;
  if (pixmap.image) Q3Object_Dispose(pixmap.image);
  if (texture) Q3Object_Dispose(texture);
  if (!usable) return;
  CtShader wrapped = CvShaderCreate(CV_SHADER_CLASS_COLOUR, (CtString) "wrapped image");
  if (!wrapped) return;
  CtData value;
  CvDataSetGenericPtr(&value, built);
  CvShaderSetArg(wrapped, (CtString) "texture", &value);
  CvDataSetBoolean(&value, u == kQ3ShaderUVBoundaryClamp);
  CvShaderSetArg(wrapped, (CtString) "clamp_s", &value);
  CvDataSetBoolean(&value, v == kQ3ShaderUVBoundaryClamp);
  CvShaderSetArg(wrapped, (CtString) "clamp_t", &value);
  CvMaterialSetShader(material, wrapped);
  CvShaderDestroy(wrapped);
}

void q3_texture_cache_release(Q3MaterialState *materials) {
  for (CtNat32 k = 0; k < materials->texture_count; k++)
    si_texture_release(materials->textures[k].texture, CV_TRUE);
  free(materials->textures);
  materials->textures = nullptr;
  materials->texture_count = 0;
}
