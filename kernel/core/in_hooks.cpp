/* in_hooks.cpp - the application hooks: the supplied ones do nothing and
 * the interrupt query answers 0, so a kernel driven through the
 * compatibility layer runs until the application asks it to stop. */
#include "in_hooks.h"

namespace {

// Keeps one table of application callbacks and forwards the kernel's calls through it. Setting
// hooks replaces the whole table, with a do-nothing function standing in for each one left null,
// so the forwarding functions can call through it without testing pointers.
void no_write_block(CtInt32, CtInt32, CtInt32, CtInt32, CtInt32, CtInt32, CtInt32) {}
void no_draw_line(CtInt32, CtInt32, CtInt32, CtInt32, CtInt32) {}
void no_pair(CtInt32, CtInt32) {}
void no_flush(CtInt32) {}
CtInt32 no_query(void) { return 0; }
void no_hook(void) {}

constexpr CtApplicationHooks kSupplied = {
    no_write_block, no_draw_line, no_pair,
    no_flush,       no_query,     {no_hook, no_hook, no_hook, no_hook, no_hook},
};

// Starts out filled, so the forwarders work before the application has set anything.
CtApplicationHooks in_hooks = kSupplied;

template <typename Hook>
Hook or_supplied(Hook given, Hook supplied) {
  return given ? given : supplied;
}

} // namespace

CtStatus CvApplicationHooksSet(const CtApplicationHooks *hooks) {
  // A null table restores all the supplied hooks.
  if (!hooks) {
    in_hooks = kSupplied;
    return 0;
  }
  // A null member resets that hook rather than keeping the one set earlier. To change a single
  // hook, get the table, edit it and set it again.
  in_hooks.write_block = or_supplied(hooks->write_block, kSupplied.write_block);
  in_hooks.draw_line = or_supplied(hooks->draw_line, kSupplied.draw_line);
  in_hooks.pair = or_supplied(hooks->pair, kSupplied.pair);
  in_hooks.flush = or_supplied(hooks->flush, kSupplied.flush);
  in_hooks.query = or_supplied(hooks->query, kSupplied.query);
  for (int k = 0; k < CV_APPL_SPARE_HOOKS; k++)
    in_hooks.spare[k] = or_supplied(hooks->spare[k], kSupplied.spare[k]);
  return 0;
}

CtStatus CvApplicationHooksGet(CtApplicationHooks *out) {
  // The copy handed out may contain supplied functions, and can be given back later to restore
  // this state.
  if (!out) return CV_STATUS_WARNING_ARGUMENT;
  *out = in_hooks;
  return 0;
}

void in_appl_write_block(CtInt32 display, CtInt32 x0, CtInt32 y0, CtInt32 width, CtInt32 height,
                         CtInt32 scale, CtInt32 clear) {
  in_hooks.write_block(display, x0, y0, width, height, scale, clear);
}

void in_appl_draw_line(CtInt32 x1, CtInt32 y1, CtInt32 x2, CtInt32 y2, CtInt32 edge_kind) {
  in_hooks.draw_line(x1, y1, x2, y2, edge_kind);
}

void in_appl_hook_pair(CtInt32 first, CtInt32 second) { in_hooks.pair(first, second); }

void in_appl_flush(CtInt32 display) { in_hooks.flush(display); }

CtInt32 in_appl_query_flag(void) { return in_hooks.query(); }

void in_appl_spare(CtInt32 index) {
  // An index outside the spare array is ignored.
  if (index >= 0 && index < CV_APPL_SPARE_HOOKS) in_hooks.spare[index]();
}
