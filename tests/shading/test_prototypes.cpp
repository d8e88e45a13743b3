// Prototypes: registration by class and name, sorted enumeration, names
// cut at 31 characters as keys, refusals with their diagnostics.
#include <cstring>
#include <functional>

#include "shading_fixture.h"
#include "si_compiled.h"

using namespace shtest;

namespace {

// Sends back copies of the names in the order the enumeration gives them, so a comparison checks
// both sorting and content. With a count of zero the range is empty and so is the result.
std::vector<std::string> names_of(CtShaderClass cls) {
  CtNat32 n = 0;
  CtString *names = nullptr;
  EXPECT_EQ(CvShaderGetPrototypes(cls, &n, &names), 0u);
  return std::vector<std::string>(names, names + n);
}

// Registers a two-entry string table, then builds the prototype from it. Entry 0 is the user name
// and entry 1 names the single argument, which is why the index list holds 1. A compiled name can
// be registered only once, so callers pass a new one even when the user name repeats.
CtStatus make_prototype(CtShaderClass cls, const char *compiled, const char *user) {
  CtString strings[] = {user, "alpha"};
  si_shader_strings_register(compiled, 2, strings);
  CtNat32 indices[] = {1};
  return CvShaderPrototypeCreate(cls, compiled, 0, 1, indices);
}

} // namespace

TEST_F(ShadingTest, LibrariesRegisterTheirShadersByClassAndName) {
  // The comparison is exact, so adding, renaming or removing a library shader of this class means
  // editing the list here.
  EXPECT_EQ(names_of(CV_SHADER_CLASS_COLOUR),
            (std::vector<std::string>{
                "base", "blue marble", "chrome", "cubes", "marble", "plain", "probe", "simple wood",
                "solid clouds", "solid polka", "wrapped brick", "wrapped checker",
                "wrapped diagonal", "wrapped grid", "wrapped image", "wrapped polka",
                "wrapped s stripe", "wrapped t stripe", "wrapped textured brick"}));
  EXPECT_EQ(names_of(CV_SHADER_CLASS_BACKGROUND),
            (std::vector<std::string>{"clouds", "environment", "graduated", "image", "none",
                                      "plain", "probe"}));
  // "none" appears twice because equal user names within a class are each listed rather than
  // merged.
  EXPECT_EQ(names_of(CV_SHADER_CLASS_TRANSPARENCY),
            (std::vector<std::string>{"alpha_plain", "base", "eroded", "none", "none", "plain",
                                      "probe", "wrapped grid", "wrapped image"}));
  // Reflectance-use lists the reflectance prototypes.
  EXPECT_EQ(names_of(CV_SHADER_CLASS_REFLECTANCE_USE), names_of(CV_SHADER_CLASS_REFLECTANCE));

  // "plain" and "none" of different classes are different prototypes.
  CtShader plain = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "plain");
  ASSERT_NE(plain, nullptr);
  CtShaderClass cls = 0;
  CtString user = nullptr;
  CtNat32 count = 0;
  CtString *args = nullptr;
  EXPECT_EQ(CvShaderEnquire(plain, &cls, &user, &count, &args), 0u);
  EXPECT_EQ(cls, CV_SHADER_CLASS_COLOUR);
  EXPECT_STREQ(user, "plain");
  // Asserted rather than expected, since the next line reads args[0].
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(args[0], "colour");
  // The foreground class has no "plain", so creation yields null and posts 242. The list must hold
  // that number alone, which also shows that the successful calls before it posted no shader
  // diagnostic.
  EXPECT_EQ(CvShaderCreate(CV_SHADER_CLASS_FOREGROUND, "plain"), nullptr);
  EXPECT_EQ(shader_numbers(), std::vector<CtInt32>{242});
  CvShaderDestroy(plain);
}

TEST_F(ShadingTest, NewPrototypeAppearsInSortedPositionAndEqualNamesKeepOrder) {
  // The three names go in out of order, so they land in the middle, at the front and at the end of
  // the existing list.
  EXPECT_EQ(make_prototype(CV_SHADER_CLASS_FOREGROUND, "cvh_mist_foreground", "mist"), 0u);
  EXPECT_EQ(make_prototype(CV_SHADER_CLASS_FOREGROUND, "cvh_aaa_foreground", "aaa"), 0u);
  EXPECT_EQ(make_prototype(CV_SHADER_CLASS_FOREGROUND, "cvh_zzz_foreground", "zzz"), 0u);
  EXPECT_EQ(names_of(CV_SHADER_CLASS_FOREGROUND),
            (std::vector<std::string>{"aaa", "depth cue", "fog", "mist", "none", "probe", "snow",
                                      "zzz"}));
  // A second "mist" comes after the first: the first is the one found.
  CtString first_args = nullptr;
  EXPECT_EQ(make_prototype(CV_SHADER_CLASS_FOREGROUND, "cvh_mist2_foreground", "mist"), 0u);
  EXPECT_EQ(names_of(CV_SHADER_CLASS_FOREGROUND),
            (std::vector<std::string>{"aaa", "depth cue", "fog", "mist", "mist", "none", "probe",
                                      "snow", "zzz"}));
  SiPrototype *found = si_prototype_find(CV_SHADER_CLASS_FOREGROUND, "mist");
  ASSERT_NE(found, nullptr);
  // Compares addresses, not text: both entries read "mist", and only the pointer into the second
  // table tells them apart. The find above must stop at the first for its successor to be this
  // one.
  EXPECT_EQ(found->next->user_name, si_shader_strings_find("cvh_mist2_foreground")[0]);
  (void)first_args;
}

TEST_F(ShadingTest, CompiledNamesAreCutAt31CharactersAndTheCutNameIsTheKey) {
  // This name has 37 characters. The key keeps the first 31, which end in "displa".
  const char *full = "cvh_wrapped_zigzag_plate_displacement";
  CtString strings[] = {"wrapped zigzag plate"};
  EXPECT_EQ(si_shader_strings_register(full, 1, strings), 0u);
  char **by_cut = si_shader_strings_find("cvh_wrapped_zigzag_plate_displa");
  ASSERT_NE(by_cut, nullptr);
  EXPECT_STREQ(by_cut[0], "wrapped zigzag plate");
  // The same table pointer comes back for the long name, so lookup cuts its argument just as
  // registration does.
  EXPECT_EQ(si_shader_strings_find(full), by_cut);
  // Registering the cut name again is a second registration.
  EXPECT_EQ(si_shader_strings_register("cvh_wrapped_zigzag_plate_displa", 1, strings), 0x20000012u);
  EXPECT_EQ(shader_numbers(), std::vector<CtInt32>{249});
  EXPECT_EQ(si_shader_strings_find(full), by_cut); // the first stays
  // Creation is given the full name and still finds the strings, so it goes through the cut key
  // too.
  EXPECT_EQ(CvShaderPrototypeCreate(CV_SHADER_CLASS_DISPLACEMENT, full, 0, 0, nullptr), 0u);
  EXPECT_NE(si_prototype_find(CV_SHADER_CLASS_DISPLACEMENT, "wrapped zigzag plate"), nullptr);
  // The library's own long names are registered under their cut form.
  char **tread = si_shader_strings_find("cvh_wrapped_tread_plate_displacement");
  ASSERT_NE(tread, nullptr);
  EXPECT_EQ(tread, si_shader_strings_find("cvh_wrapped_tread_plate_displac"));
  EXPECT_STREQ(tread[0], "wrapped tread plate");
}

TEST_F(ShadingTest, RegistrationRefusalsPostTheirDiagnostics) {
  struct Case {
    const char *what;
    // Holding the call in a function delays it until the loop below has cleared the diagnostics,
    // so each row is matched with its own number only.
    std::function<CtStatus()> call;
    CtStatus status;
    CtInt32 number;
  };
  CtString strings[] = {"x"};
  // With strings present for this name, the two class rows can be refused only for their class and
  // not for missing strings, which is the separate 247 row.
  si_shader_strings_register("cvh_x_colour", 1, strings);
  const Case cases[] = {
      {"class of another module",
       [] { return CvShaderPrototypeCreate(0x60001u, "cvh_x_colour", 0, 0, nullptr); },
       0x20000012u, 226},
      {"reflectance-use has no list",
       [] {
         return CvShaderPrototypeCreate(CV_SHADER_CLASS_REFLECTANCE_USE, "cvh_x_colour", 0, 0,
                                        nullptr);
       },
       0x20000012u, 226},
      {"no registered strings",
       [] { return CvShaderPrototypeCreate(CV_SHADER_CLASS_COLOUR, "cvh_y_colour", 0, 0, nullptr); },
       0x20000012u, 247},
      {"slot outside 1-10",
       [] {
         CtData f;
         CvDataSetFunc(&f, nullptr);
         return si_prototype_set_callback(11, &f);
       },
       0x20000012u, 228},
      {"unknown global", [] { return si_prototype_use_global("nothing"); }, 0x20000012u, 453},
      {"names of an unknown class",
       [] { return CvShaderGetPrototypes(0x50000u, nullptr, nullptr); }, 0x20000012u, 230},
  };
  for (const Case &c : cases) {
    diags().clear();
    EXPECT_EQ(c.call(), c.status) << c.what;
    EXPECT_EQ(shader_numbers(), std::vector<CtInt32>{c.number}) << c.what;
  }
}

TEST_F(ShadingTest, GlobalsDeclaredSetTheFlagsOfThePrototype) {
  CtString strings[] = {"flags"};
  si_shader_strings_register("cvh_flags_colour", 1, strings);
  ASSERT_EQ(CvShaderPrototypeCreate(CV_SHADER_CLASS_COLOUR, "cvh_flags_colour", 0, 0, nullptr), 0u);
  // The call takes no prototype: it applies to the one created just before, so no other creation
  // may come between.
  EXPECT_EQ(si_prototype_use_global("Co"), 0u);
  EXPECT_EQ(si_prototype_use_global("raytrace"), 0u); // no descriptor, still accepted
  SiPrototype *p = si_prototype_find(CV_SHADER_CLASS_COLOUR, "flags");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->needs_raytrace, 1);
  EXPECT_EQ(p->uses_parameterisation, 0);
  EXPECT_EQ(p->global_count, 37);
  // p still points at the live record, so the flag read as 0 above is seen to change to 1 once
  // dPdt is declared.
  EXPECT_EQ(si_prototype_use_global("dPdt"), 0u);
  EXPECT_EQ(p->uses_parameterisation, 1);
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "flags");
  EXPECT_EQ(s, nullptr); // no create_instance: an instance cannot be made
  // The front-end colour shader reads s and t: its prototype uses parameterisation.
  EXPECT_EQ(si_prototype_find(CV_SHADER_CLASS_COLOUR, "wrapped image")->uses_parameterisation, 1);
  EXPECT_EQ(si_prototype_find(CV_SHADER_CLASS_COLOUR, "plain")->uses_parameterisation, 0);
  CtShader plain = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "plain");
  EXPECT_EQ(si_shader_uses_global(plain, "Co"), 1);
  EXPECT_EQ(si_shader_uses_global(plain, "Cb"), 0);
  CtData fn;
  // The callback comes back wrapped in a CtData, so both its type tag and the function pointer are
  // checked.
  EXPECT_EQ(si_shader_get_callback(plain, CV_SHADER_SLOT_EVALUATE, &fn), 0u);
  EXPECT_EQ(fn.type, CV_TYPE_FUNCTION);
  EXPECT_NE(fn.value.fn, nullptr);
  CvShaderDestroy(plain);
}

TEST_F(ShadingTest, AFailedPrototypeLeavesThePreviousPrototypesCallbacksAlone) {
  // The probe colour's evaluate is still its own after a failed registration.
  static const SiCompiledShader orphan = {
      "cvh_orphan_colour", "orphan", 0x60001u, sizeof(SiInstanceHead), SI_NO_TABLE, SI_NO_TABLE,
      CV_FALSE, nullptr, nullptr, nullptr, nullptr, nullptr};
  SiPrototype *before = si_prototype_find(CV_SHADER_CLASS_TEXTURE_SPACE, "quarter");
  // Saved before the registration so that the slot can be compared afterwards.
  CtFunction create = before->slot[CV_SHADER_SLOT_CREATE_INSTANCE];
  // The class 0x60001 is refused, so no prototype is made for orphan. Callbacks are set without
  // naming a prototype, so carrying on after the refusal could overwrite the slots of an earlier
  // one. orphan is static because its address is a template argument, which needs static storage.
  si_compiled_register(&orphan, si_compiled_create_for<&orphan>);
  EXPECT_EQ(before->slot[CV_SHADER_SLOT_CREATE_INSTANCE], create);
}
