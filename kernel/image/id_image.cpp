/* id_image.cpp: image records (CtImage), reading image files, and sending
 * an image to a driver.
 *
 * Each record sits first in a list node that also carries the list links
 * and the buffer the module allocated for it, out of the caller's view; a
 * handle is checked against the list before it is touched. Pixels that a
 * caller points an image at are never freed here. Reading picks a reader
 * among the registered file drivers by the name's three-letter suffix,
 * then by probing the file's contents.
 */
#include "id_vars.h"
#include "core/ss_handle.h"
#include "interp/ss_journ.h"

#include <ctype.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct IdImageNode {
  CtImageRecord image; /* first: the handle points here */
  IdImageNode *prev;
  IdImageNode *next;
  CtNat8 *owned;   /* the buffer the module allocated, or null */
  char *name_copy; /* the module's copy of the file name */
};

static IdImageNode *id_image_node(CtImage image) {
  if (id_state == nullptr || image == nullptr) return nullptr;
  for (IdImageNode *node = (IdImageNode *)id_state->image_head; node != nullptr; node = node->next)
    if (&node->image == image) return node;
  return nullptr;
}

CtImage CvImageCreate(void) {
  IdState *s = id_state;
  if (s == nullptr) return nullptr;
  IdImageNode *node = (IdImageNode *)mm_alloc(sizeof(IdImageNode));
  if (node == nullptr) return nullptr;
  memset(node, 0, sizeof *node);
  node->image.bits_per_pixel = 24;
  node->prev = (IdImageNode *)s->image_tail;
  if (node->prev != nullptr)
    node->prev->next = node;
  else
    s->image_head = node;
  s->image_tail = node;
  ss_handle_born(&node->image, SS_KIND_IMAGE);
  return &node->image;
}

CtStatus CvImageDestroy(CtImage image) {
  /* A destroyed image, or another kind of object, is refused as ever
   * (CV_STATUS_BAD_ARGUMENT), now with 484. */
  if (ss_handle_check_foreign(image, SS_KIND_IMAGE, "CvImageDestroy"))
    return CV_STATUS_BAD_ARGUMENT;
  /* The image a frame draws into (the memory driver's target) and one a
   * holder names (a shader's) stay. */
  if (ss_frame_running() && ((id_state && image == id_state->target) || ss_handle_held(image)))
    return ss_frame_refuse("CvImageDestroy");
  IdState *s = id_state;
  IdImageNode *node = id_image_node(image);
  if (node == nullptr) return CV_STATUS_BAD_ARGUMENT;
  ss_handle_died(image);
  if (node->prev != nullptr)
    node->prev->next = node->next;
  else
    s->image_head = node->next;
  if (node->next != nullptr)
    node->next->prev = node->prev;
  else
    s->image_tail = node->prev;
  if (node->image.pixels != nullptr && node->image.pixels != node->owned)
    id_diag(CV_SEVERITY_DEBUG, ID_MSG_PIXELS_NOT_OWNED, nullptr, nullptr);
  if (s->target == image) s->target = nullptr;
  mm_free(node->owned);
  mm_free(node->name_copy);
  mm_free(node);
  return 0;
}

CtStatus id_image_alloc_pixels(CtImage image) {
  IdImageNode *node = id_image_node(image);
  if (node == nullptr) return CV_STATUS_FAILED_ARGUMENT;
  if (image->pixels != nullptr) {
    if (image->pixels == node->owned) {
      mm_free(node->owned);
      node->owned = nullptr;
    } else {
      id_diag(CV_SEVERITY_DEBUG, ID_MSG_PIXELS_NOT_OWNED_REALLOC, nullptr, nullptr);
    }
    image->pixels = nullptr;
  }
  if (image->width == 0 || image->height == 0 || image->bits_per_pixel <= 0)
    return CV_STATUS_FAILED_ARGUMENT;
  size_t row_bytes = (size_t)image->width * (size_t)(((CtInt64)image->bits_per_pixel + 7) / 8);
  size_t total = row_bytes * (size_t)image->height;
  if (row_bytes > 0x7fffffffu || total / image->height != row_bytes) {
    image->stride = 0;
    return CV_STATUS_FAILED_MEMORY;
  }
  /* Zeroed: pixels a reader or renderer never writes read as black,
   * never as what the heap held before. */
  CtNat8 *block = (CtNat8 *)mm_alloc_zeroed(total);
  if (block == nullptr) {
    image->stride = 0;
    return CV_STATUS_FAILED_MEMORY;
  }
  node->owned = block;
  image->pixels = block;
  image->x0 = 0;
  image->x1 = (CtInt32)image->width - 1;
  image->y0 = 0;
  image->y1 = (CtInt32)image->height - 1;
  image->stride = (CtInt32)row_bytes;
  return 0;
}

CtStatus id_image_free_pixels(CtImage image) {
  IdImageNode *node = id_image_node(image);
  if (node == nullptr || image->pixels == nullptr) return CV_STATUS_FAILED_ARGUMENT;
  if (image->pixels != node->owned) {
    id_diag(CV_SEVERITY_DEBUG, ID_MSG_PIXELS_NOT_OWNED, nullptr, nullptr);
    return CV_STATUS_FAILED_ARGUMENT;
  }
  mm_free(node->owned);
  node->owned = nullptr;
  image->pixels = nullptr;
  return 0;
}

void id_destroy_all_images(void) {
  while (id_state != nullptr && id_state->image_head != nullptr)
    CvImageDestroy(&((IdImageNode *)id_state->image_head)->image);
}

void id_lowercase_copy(const char *text, char *buffer) {
  if (text == nullptr || buffer == nullptr) return;
  do {
    *buffer++ = (char)tolower((unsigned char)*text);
  } while (*text++ != '\0');
}

/* The driver's file suffix, without a leading '.', lower-cased; 0 when it
 * answers one. */
static CtInt32 id_driver_suffix(CtDriver driver, char out[8]) {
  CtData answer;
  CvDataSetNull(&answer);
  if (driver->control_get(CV_CONTROL_DRIVER_FILE_SUFFIX, &answer) != 0) return 0;
  if (CvDataGetType(&answer) != CV_TYPE_STRING || CvDataGetString(&answer) == nullptr) return 0;
  const char *suffix = CvDataGetString(&answer);
  if (*suffix == '.') suffix++;
  if (strlen(suffix) >= 8) return 0;
  id_lowercase_copy(suffix, out);
  return 1;
}

/* The driver whose probe takes the file; null when none does, or when a
 * probe was interrupted (*interrupted, and no other driver is asked). */
static CtDriver id_choose_reader(CtImage image, const char *file_name, bool *interrupted) {
  *interrupted = false;
  const auto takes = [&](CtDriver d) {
    const CtStatus status = CvDriverProbeImage(d, image);
    if (status == CV_STATUS_INTERRUPTED) *interrupted = true;
    return status == 0;
  };
  size_t length = strlen(file_name);
  if (length >= 4 && file_name[length - 4] == '.') {
    char suffix[4];
    id_lowercase_copy(file_name + length - 3, suffix);
    for (CtDriver d = id_state->registry; d != nullptr && !*interrupted; d = d->next) {
      char driver_suffix[8];
      if (id_is_builtin_name(d->name) || !id_driver_suffix(d, driver_suffix)) continue;
      if (strcmp(driver_suffix, suffix) == 0 && takes(d)) return d;
    }
  }
  for (CtDriver d = id_state->registry; d != nullptr && !*interrupted; d = d->next) {
    if (id_is_builtin_name(d->name)) continue;
    if (takes(d)) return d;
  }
  return nullptr;
}

/* Opens a regular file for reading; null for anything else. A device
 * never ends (/dev/zero) and a pipe blocks, so neither is read: the open
 * itself does not wait for a pipe's writer. */
static FILE *id_open_regular(const char *file_name) {
  int fd = open(file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE *file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

/* Journalled as the one call, so that the driver controls the reader sets
 * inside stay out of the journal and the replay reads the file again. */
SS_JOURNALLED(CtImage, CvImageRead, (const char *file_name), file_name) {
  if (id_state == nullptr || file_name == nullptr) return nullptr;
  FILE *file = id_open_regular(file_name);
  if (file == nullptr) {
    id_diag(CV_SEVERITY_WARNING, ID_MSG_IMAGE_OPEN_FAILED, file_name, nullptr);
    return nullptr;
  }
  CtImage image = CvImageCreate();
  if (image == nullptr) {
    fclose(file);
    return nullptr;
  }
  IdImageNode *node = id_image_node(image);
  size_t name_length = strlen(file_name) + 1;
  node->name_copy = (char *)mm_alloc(name_length);
  if (node->name_copy == nullptr) {
    fclose(file);
    CvImageDestroy(image);
    return nullptr;
  }
  memcpy(node->name_copy, file_name, name_length);
  image->file = file;
  image->file_name = node->name_copy;

  bool interrupted = false;
  CtDriver reader = id_choose_reader(image, file_name, &interrupted);
  if (reader == nullptr) {
    if (!interrupted) id_diag(CV_SEVERITY_WARNING, ID_MSG_IMAGE_READ_FAILED, file_name, nullptr);
    fclose(file);
    CvImageDestroy(image);
    return nullptr;
  }
  if (id_image_alloc_pixels(image) != 0) {
    fclose(file);
    CvImageDestroy(image);
    return nullptr;
  }
  CtStatus status = CvDriverReadImage(reader, image);
  fclose(file);
  image->file = nullptr;
  if (status != 0) {
    /* An interrupted read was told by the interrupt's own notice. */
    if (!(status & CV_STATUS_INTERRUPTED))
      id_diag(CV_SEVERITY_WARNING, ID_MSG_IMAGE_READ_FAILED, file_name, nullptr);
    CvImageDestroy(image);
    return nullptr;
  }
  return image;
}

static CtInt32 id_at_least_zero(CtInt32 v) { return v < 0 ? 0 : v; }

CtStatus CvDriverCopyImage(CtDriver driver, CtImage image) {
  if (ss_handle_check(driver, SS_KIND_DRIVER, "CvDriverCopyImage"))
    return CV_STATUS_WARNING_ARGUMENT;
  if (ss_handle_check_foreign(image, SS_KIND_IMAGE, "CvDriverCopyImage"))
    return CV_STATUS_FAILED_ARGUMENT;
  if (id_state == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (image == nullptr || image->bits_per_pixel != 24 || image->pixels == nullptr)
    return CV_STATUS_FAILED_ARGUMENT;
  if (driver != nullptr) {
    CtStatus status = CvDriverEnable(driver);
    if (status != 0) return status;
  }
  CtDriver target = driver;
  CtStatus status = CvDriverSetMode(target, 2);
  if (status != 0) return status;
  CtInt32 x0 = image->x0, x1 = image->x1, y0 = image->y0, y1 = image->y1;
  if (x1 == 0) x1 = (CtInt32)image->width - 1;
  if (y1 == 0) y1 = (CtInt32)image->height - 1;
  /* Only rows and columns inside the image are sent. */
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > (CtInt32)image->width - 1) x1 = (CtInt32)image->width - 1;
  if (y1 > (CtInt32)image->height - 1) y1 = (CtInt32)image->height - 1;
  /* The offsets move the window on the driver's side; a window they push
   * past the largest coordinate cannot be sent. */
  if ((CtInt64)image->x_offset + x1 > INT32_MAX || (CtInt64)image->y_offset + y1 > INT32_MAX)
    return CV_STATUS_FAILED_ARGUMENT;
  status = CvDriverImageBegin(
      target, id_at_least_zero(image->x_offset + x0), id_at_least_zero(image->x_offset + x1),
      id_at_least_zero(image->y_offset + y0), id_at_least_zero(image->y_offset + y1));
  if (status != 0) return status;
  CtStatus rows = 0;
  for (CtInt32 y = y0; y <= y1 && rows == 0; y++)
    rows |= CvDriverWriteRow(target, image->y_offset + y,
                             image->pixels + (size_t)y * (size_t)image->stride + (size_t)x0 * 3u);
  rows |= CvDriverImageEnd(target);
  return rows;
}
