/* q3_register.cpp - the library's entry and exit, and the registration of
 * the renderer class with the 3D system: version check, kernel start, the
 * nickname and splash text, the renderer class and the two attribute
 * classes. Unregistration undoes all of it and stops the kernel. */
#include <cstring>

#include "q3_front.h"

Q3FrontGlobals q3_globals;

CtInt32 CvrQD3D_BR_Register_EntryPoint(void *instance, CtNat32 reason, void *) {
  /* The C++ runtime has started before any constructor of this library
   * runs, so there is no start-up of its own left to do here. */
  if (reason == CVR_ENTRY_PROCESS_ATTACH) q3_globals.instance = instance;
  return 1;
}

CtInt32 CvrQD3D_BR_Register_ExitPoint(void) { return 0; }

/* Runs the entry as the loader would when the library is loaded, with the
 * module handle under which the library's dialogs and bitmaps are found. */
__attribute__((constructor)) static void q3_library_loaded(void) {
  CvrQD3D_BR_Register_EntryPoint(q3_resources_module(), CVR_ENTRY_PROCESS_ATTACH, nullptr);
}

/* Copies at most 1023 characters and a terminator; false for an empty or
 * missing text. */
static bool q3_keep_text(char *buffer, const char *text) {
  if (!text || !text[0]) return false;
  size_t n = strnlen(text, Q3_TEXT_SIZE - 1);
  memcpy(buffer, text, n);
  buffer[n] = '\0';
  return true;
}

CtInt32 q3_register_class(const char *class_name, const char *nickname, const char *splash_text,
                          const char *material_class_name) {
  TQ3Uns32 major = 0, minor = 0;
  if (Q3GetVersion(&major, &minor) != kQ3Success || (major == 0 && minor < 5)) return 0;
  if (q3_kernel_start()) return 0;
  if (!q3_keep_text(q3_globals.nickname, nickname)) return 0;
  if (!q3_keep_text(q3_globals.splash_text, splash_text)) return 0;
  /* A second registration keeps the class of the first: registering
   * another one would leave the first behind, never unregistered. */
  if (!q3_globals.renderer_class) {
    TQ3ObjectType type = 0;
    q3_globals.renderer_class =
        Q3XObjectHierarchy_RegisterClass(kQ3SharedTypeRenderer, &type, class_name, q3_metahandler,
                                         nullptr, 0, (TQ3Uns32)sizeof(void *));
    if (!q3_globals.renderer_class) return 0;
  }
  if (material_class_name && material_class_name[0] &&
      !q3_register_material_class(material_class_name))
    return 0;
  return q3_register_cast_shadows_class();
}

TQ3Status q3_unregister_class(void) {
  q3_unregister_cast_shadows_class();
  q3_unregister_material_class();
  q3_kernel_stop();
  TQ3Status status = Q3XObjectHierarchy_UnregisterClass(q3_globals.renderer_class);
  q3_globals.renderer_class = nullptr;
  return status;
}
