/* ss_versn.cpp - module versions: reading them, checking that all modules
 * are of one release, reporting them, and their text.
 *
 * A module answers its version word to query 13; an answer of 210 or less
 * is an old decimal version (201 is 2.0). Flag bits 0x40, 0x80 and 0xC0
 * mark a missing, incompatible or invalid version. */
#include <string.h>
#include <time.h>

#include "ss_diagn.h"
#include "ss_module.h"
#include "ss_msgs.h"

// Asks modules for their version words, compares them and turns them into diagnostics and text.
// ss_version_of reads one module and ss_version_all walks the registration list;
// CvModuleGetVersion chooses between them, and the diagnostics build on its result. A word holds
// major, minor and patch in its three upper bytes, with flags, stage and revision below, so a
// flagged word is a failure and not a version. CvModuleGetVersion answers invalid until the first
// initialise pass has run.
static CtVersion ss_version_of(const SsModule *m) {
  if (!m->registered) return CV_VERSION_UNKNOWN;
  CtData answer;
  memset(&answer, 0, sizeof answer);
  m->query(CV_QUERY_VERSION, &answer);
  if (answer.type != CV_TYPE_NAT32) return CV_VERSION_UNKNOWN;
  CtNat32 a = answer.value.n32;
  if (a > 210) return a;
  // The units digit is dropped: 210 becomes 0x02010000 (2.1) and 201 becomes 0x02000000 (2.0).
  return ((a / 100) << 24) | (((a % 100) / 10) << 16);
}

// Needs ss_table, which CvModuleGetVersion checks first. ss_modules_initialise ignores the result,
// so there the mismatch diagnostic is the only effect.
static CtVersion ss_version_all(void) {
  const SsModule *m = ss_table->first;
  while (m && !m->registered) m = m->next;
  if (!m) return CV_VERSION_UNKNOWN;
  CtVersion highest = ss_version_of(m);
  if (highest & CV_VERSION_FLAG_MASK) return highest;
  const SsModule *holder = m;
  for (m = m->next; m; m = m->next) {
    if (!m->registered) continue;
    CtVersion a = ss_version_of(m);
    if (a & CV_VERSION_FLAG_MASK) break;
    // Only major and minor must agree: 0x05010100 and 0x05010200 pass together as 5.1.1 and 5.1.2,
    // while 0x05020000 differs from both.
    if ((a >> 16) != (highest >> 16)) {
      ss_diag_begin(CV_SEVERITY_WARNING, SS_MSG_RELEASES_DIFFER, CV_MODULE_SYSTEM);
      ss_diag_arg_string(holder->name ? holder->name : "?");
      ss_diag_arg_int((CtInt32)holder->id);
      ss_diag_arg_pointer((const void *)(CtWord)highest);
      ss_diag_arg_string(m->name ? m->name : "?");
      ss_diag_arg_int((CtInt32)m->id);
      ss_diag_arg_pointer((const void *)(CtWord)a);
      ss_diag_post();
      return CV_VERSION_INCOMPATIBLE;
    }
    // The upper halves are equal here, so the patch decides, then the lowest byte. holder moves
    // with highest so that a later mismatch names the module that gave that version.
    if (a > highest) {
      highest = a;
      holder = m;
    }
  }
  return highest;
}

CtVersion CvModuleGetVersion(CtNat32 id) {
  if (!ss_table || !ss_table->initialised) return CV_VERSION_INVALID;
  if (id == 0) return ss_version_all();
  // The range is checked before the slot is read; an empty slot counts as an invalid id too.
  if (id >= (CtNat32)ss_table->capacity || !ss_table->slots[id]) return CV_VERSION_INVALID;
  return ss_version_of(ss_table->slots[id]);
}

CtStatus CvModuleVersionDiagnostic(CtNat32 id) {
  if (!ss_table || !ss_table->initialised) return CV_STATUS_ERROR_NOT_INITIALISED;
  CtVersion v = CvModuleGetVersion(id);
  switch (v & CV_VERSION_FLAG_MASK) {
    case CV_VERSION_UNKNOWN:
      ss_diag_begin(CV_SEVERITY_WARNING, SS_MSG_NO_VERSION, CV_MODULE_SYSTEM);
      ss_diag_arg_int((CtInt32)id);
      ss_diag_post();
      return CV_SEVERITY_WARNING;
    case CV_VERSION_INVALID:
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_BAD_MODULE_ID, CV_MODULE_SYSTEM);
      ss_diag_arg_int((CtInt32)id);
      ss_diag_post();
      return CV_STATUS_WARNING_ARGUMENT;
    // When ss_version_all finds two differing releases it posts them itself, so no second
    // diagnostic follows here.
    case CV_VERSION_INCOMPATIBLE: return CV_SEVERITY_WARNING;
    default: break;
  }
  CtString name = CV_RELEASE_TAG;
  if (id != 0) {
    // An id outside the array was answered as invalid and has returned above, so the index is in
    // range.
    const SsModule *m = ss_table->slots[id];
    name = m && m->name ? m->name : "?";
  }
  ss_diag_begin(CV_SEVERITY_INFORMATION, SS_MSG_MODULE_VERSION, CV_MODULE_SYSTEM);
  ss_diag_arg_string(name);
  ss_diag_arg_pointer((const void *)(CtWord)v);
  ss_diag_post();
  return 0;
}

CtString CvVersionString(CtVersion v) {
  // One buffer serves every call: a text built here lasts only until the next one is built, so it
  // must be used or copied before that.
  static char text[64];
  CtNat32 flags = v & CV_VERSION_FLAG_MASK;
  // Zero carries no flag but still counts as unknown.
  if (v == 0 || flags) {
    return flags == CV_VERSION_INVALID        ? "invalid"
           : flags == CV_VERSION_INCOMPATIBLE ? "incompatible"
                                              : "unknown";
  }
  int n = snprintf(text, sizeof text, "%s %d.%d", CV_RELEASE_TAG, (int)(v >> 24),
                   (int)((v >> 16) & 0xFF));
  CtNat32 patch = (v >> 8) & 0xFF;
  // A zero patch is left out: 0x05010000 reads 5.1 and 0x05010200 reads 5.1.2.
  if (patch) n += snprintf(text + n, sizeof text - n, ".%d", (int)patch);
  CtNat32 stage = v & CV_VERSION_STAGE_MASK, r = v & CV_VERSION_REVISION_MASK;
  const char *name = nullptr;
  char number[4] = "";
  switch (stage) {
    case CV_VERSION_STAGE_ALPHA:
    case CV_VERSION_STAGE_BETA:
      name = stage == CV_VERSION_STAGE_ALPHA ? "alpha" : "beta";
      if (r != 0 && r <= 9) snprintf(number, sizeof number, "%d", (int)r);
      // Writes a 1 and then the last digit, so revision 12 gives 12. Revision 0 leaves the stage
      // name bare.
      if (r > 9) snprintf(number, sizeof number, "1%d", (int)(r % 10));
      break;
    case CV_VERSION_STAGE_DEV: name = "dev"; break;
    default:
      if (r != 0) {
        name = "rev";
        // 64 is the code just before 'A', so revision 1 gives (revA) and 3 gives (revC).
        number[0] = (char)(64 + r);
        number[1] = '\0';
      }
      break;
  }
  if (name) snprintf(text + n, sizeof text - n, " (%s%s)", name, number);
  return text;
}

void ss_module_info(const SsModule *m) {
  CtData tag, when, release;
  // Cleared so that an answer the query does not write is not read as stray stack contents.
  memset(&tag, 0, sizeof tag);
  memset(&when, 0, sizeof when);
  memset(&release, 0, sizeof release);
  m->query(CV_QUERY_BUILD_TAG, &tag);
  m->query(CV_QUERY_BUILD_TIME, &when);
  m->query(CV_QUERY_RELEASE, &release);
  CtVersion version = CvModuleGetVersion(m->id);
  char time_text[64] = "???";
  if (when.type == CV_TYPE_NAT32) {
    time_t seconds = (time_t)when.value.n32;
    char buffer[64];
    if (ctime_r(&seconds, buffer)) {
      snprintf(time_text, sizeof time_text, "%s", buffer);
      // ctime_r ends its text with a newline, which would split the diagnostic.
      if (char *nl = strchr(time_text, '\n')) *nl = '\0';
    }
  }
  ss_diag_begin(CV_SEVERITY_DEBUG, SS_MSG_MODULE_INFO, CV_MODULE_SYSTEM);
  ss_diag_arg_string(m->name ? m->name : "?");
  ss_diag_arg_int((CtInt32)m->id);
  ss_diag_arg_nat(version);
  ss_diag_arg_string(tag.type == CV_TYPE_STRING && tag.value.str ? tag.value.str : "???");
  ss_diag_arg_string(time_text);
  // A missing or empty release falls back to the version text, which reads "invalid" until the
  // first initialise pass has finished.
  bool has_release = release.type == CV_TYPE_STRING && release.value.str && release.value.str[0];
  ss_diag_arg_string(has_release ? release.value.str : CvVersionString(version));
  ss_diag_post();
}
