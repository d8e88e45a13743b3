/* ss_live.h - lists of live records for modules that free, at their
 * terminate, what a program made and never destroyed. A record joins its
 * module's list, newest first, through its live_previous and live_next
 * fields when it is made, and leaves it when it is destroyed. Unlinking a
 * record that is in no list changes nothing. */
#ifndef SS_LIVE_H
#define SS_LIVE_H

template <typename T>
void ss_live_link(T *&newest, T *record) {
  record->live_previous = nullptr;
  record->live_next = newest;
  if (newest) newest->live_previous = record;
  newest = record;
}

template <typename T>
void ss_live_unlink(T *&newest, T *record) {
  if (record->live_previous)
    record->live_previous->live_next = record->live_next;
  else if (newest == record)
    newest = record->live_next;
  else
    return;
  if (record->live_next) record->live_next->live_previous = record->live_previous;
  record->live_previous = record->live_next = nullptr;
}

#endif
