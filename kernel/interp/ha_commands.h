/* ha_commands.h - what the harness's command files share: the rows of a
 * command table, and actions made from one old-API function and the prompts
 * of its arguments, for the many commands that read a few objects by their
 * handles and call one function with them.
 *
 * The prompts are template arguments, so each row of a table names its
 * function and prompts in place and no two commands repeat one body:
 *   {"set background", 0, ha_call<CvSetBackground, "background handle? ">}
 * reads one handle with its prompt, the object's type taken from the
 * function's parameter, and calls the function once every read succeeded. */
#ifndef HA_COMMANDS_H
#define HA_COMMANDS_H

#include <stddef.h>

#include <tuple>
#include <type_traits>

#include "ha_args.h"

/* A prompt given as a template argument. */
template <size_t N>
struct HaPrompt {
  char text[N];
  constexpr HaPrompt(const char (&s)[N]) {
    for (size_t k = 0; k < N; k++) text[k] = s[k];
  }
};

/* One row of a command table. */
struct HaCommandRow {
  const char *text;
  CtInt32 returns_value;
  HaAction action;
};

template <size_t N>
void ha_register_rows(const HaCommandRow (&rows)[N]) {
  for (const HaCommandRow &c : rows) ha_register_command(c.text, c.returns_value, c.action);
}

/* A function's parameters, each read as the object behind a handle: the
 * handles read in order with their prompts. */
template <typename F>
struct HaParams;
template <typename R, typename... Params>
struct HaParams<R (*)(Params...)> {
  template <typename... Prompts>
  static std::tuple<Params...> objects(HaArgs &a, Prompts... prompts) {
    static_assert(sizeof...(Prompts) == sizeof...(Params), "a prompt for each parameter");
    /* A braced list reads its elements in order. */
    return std::tuple<Params...>{a.object<std::remove_pointer_t<Params>>(prompts)...};
  }
};

/* The objects of the prompts' handles, then fn with them. */
template <auto Fn, HaPrompt... Prompts>
CtInt32 ha_call(char *line, CtInt32 at) {
  HaArgs a(line, at);
  const auto objects = HaParams<decltype(Fn)>::objects(a, Prompts.text...);
  if (a.ok) std::apply(Fn, objects);
  return 0;
}

/* The same for a function that makes an object: its handle, or -1 when an
 * argument could not be read. */
template <auto Fn, HaPrompt... Prompts>
CtInt32 ha_make(char *line, CtInt32 at) {
  HaArgs a(line, at);
  const auto objects = HaParams<decltype(Fn)>::objects(a, Prompts.text...);
  return a.ok ? ha_handle(std::apply(Fn, objects)) : -1;
}

/* Deletes the object of h with destroy and clears its handle; a handle of
 * another kind than wanted (by default destroy's parameter's) is refused
 * with 622 and deletes nothing. */
template <typename T>
void ha_delete_object(CtInt32 h, CtStatus (*destroy)(T *), HaKind wanted = ha_kind_of<T>()) {
  void *object = nullptr;
  if (!ha_object_of_kind(h, wanted, &object)) return;
  destroy((T *)object);
  ha_forget_handle(h);
}

/* The same for a handle read with the prompt. */
template <auto Destroy, HaPrompt Prompt>
CtInt32 ha_delete(char *line, CtInt32 at) {
  HaArgs a(line, at);
  const CtInt32 h = a.handle(Prompt.text);
  if (a.ok) ha_delete_object(h, Destroy);
  return 0;
}

template <typename T>
T ha_answer_type(CtStatus (*)(T *));

/* The handle of the object a getter answers, as the command's value. */
template <auto Get>
CtInt32 ha_get_current(char *, CtInt32) {
  decltype(ha_answer_type(Get)) object = nullptr;
  Get(&object);
  return ha_handle(object);
}

/* "handle = " and the handle of an object, or NULL. */
template <typename T>
void ha_print_handle_of(T *object) {
  ha_print("handle = ");
  ha_print_handle(ha_handle(object));
}

/* The object for fn's first parameter, behind a handle read with the
 * prompt. */
template <typename Object, typename... Rest>
Object ha_first_object(HaArgs &a, CtString prompt, CtStatus (*)(Object, Rest...)) {
  return a.object<std::remove_pointer_t<Object>>(prompt);
}

template <typename Object, typename Value>
Value ha_answer_type(CtStatus (*)(Object, Value *));

/* Reads an object, asks get for one of its values and prints the value
 * with print on a line of its own. */
template <auto Get, auto Print, HaPrompt Prompt>
CtInt32 ha_show(char *line, CtInt32 at) {
  HaArgs a(line, at);
  const auto object = ha_first_object(a, Prompt.text, Get);
  if (!a.ok) return 0;
  decltype(ha_answer_type(Get)) value{};
  Get(object, &value);
  Print(value);
  ha_newline();
  return 0;
}

#endif
