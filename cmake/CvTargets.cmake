# Helpers shared by every folder's CMakeLists.

# cv_kernel_module(<name> SOURCES ...): one kernel folder as an object
# library. Every object library is gathered into libCorvaneBrisa.so; tests
# link the object libraries they need directly.
function(cv_kernel_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC
    "${PROJECT_SOURCE_DIR}/kernel/include"
    "${PROJECT_SOURCE_DIR}/kernel")
  target_compile_options(${name} PRIVATE -fvisibility=hidden)
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY CV_KERNEL_OBJECT_LIBS ${name})
endfunction()

# cv_test(<name> LABEL <label> SOURCES ... LIBS ...): one GoogleTest binary,
# registered with CTest, finding the kernel's data through CV_DIR. Files a
# test writes go under its build folder (tests/support/test_paths.h).
function(cv_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  # One environment variable only: gtest_discover_tests splits a list-valued
  # ENVIRONMENT, so the scratch folder travels as a definition instead.
  target_compile_definitions(${name} PRIVATE CV_TEST_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABEL}"
               ENVIRONMENT "CV_DIR=${CV_DATA_DIR}")
endfunction()

# cv_add_subdirectories(dir...): adds each folder that has a CMakeLists.txt,
# so that a folder joins the build by existing.
macro(cv_add_subdirectories)
  foreach(_cv_dir ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_cv_dir}/CMakeLists.txt")
      add_subdirectory(${_cv_dir})
    endif()
  endforeach()
endmacro()

# A shared library must resolve every symbol it uses. Appended, not set, so
# that the sanitizer link options stay in force. Clang leaves the sanitizer
# runtimes to the program that loads the library, so a clang sanitizer
# build cannot ask for it.
function(cv_no_undefined target)
  if(NOT (CV_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${target} PRIVATE "-Wl,--no-undefined")
  endif()
endfunction()

# The shared library libCorvaneBrisa.so: every kernel and front-end object
# library. Only what the API marks for export is visible outside.
function(cv_make_corvane_brisa)
  get_property(objlibs GLOBAL PROPERTY CV_KERNEL_OBJECT_LIBS)
  if(NOT objlibs)
    return()
  endif()
  add_library(CorvaneBrisa SHARED)
  target_link_libraries(CorvaneBrisa PRIVATE ${objlibs})
  target_include_directories(CorvaneBrisa PUBLIC
    "${PROJECT_SOURCE_DIR}/kernel/include" "${PROJECT_SOURCE_DIR}/renderer")
  # The renderer front end's entries take and answer 3D platform objects.
  if(TARGET qd3d)
    target_link_libraries(CorvaneBrisa PUBLIC qd3d)
  endif()
  cv_no_undefined(CorvaneBrisa)
endfunction()

# cv_filter_module(<name> SOURCES ... [DEPENDS ...]): one filter folder as an
# object library. Every one is gathered into libEmberlineFilter.so; tests link
# the object libraries they need directly. Filter headers are included by
# folder, e.g. "framework/KList.h".
function(cv_filter_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/filter")
  target_compile_options(${name} PRIVATE -fvisibility=hidden)
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY CV_FILTER_OBJECT_LIBS ${name})
endfunction()

# The shared library libEmberlineFilter.so: every filter object library.
function(cv_make_emberline_filter)
  get_property(objlibs GLOBAL PROPERTY CV_FILTER_OBJECT_LIBS)
  if(NOT objlibs)
    return()
  endif()
  add_library(EmberlineFilter SHARED)
  target_link_libraries(EmberlineFilter PRIVATE ${objlibs})
  target_include_directories(EmberlineFilter PUBLIC "${PROJECT_SOURCE_DIR}/filter")
  cv_no_undefined(EmberlineFilter)
  # The filter loads the kernel renderer from its own folder at run time: a
  # filter built without it renders with the 3D stand-in's renderers only.
  if(TARGET CorvaneBrisa)
    add_dependencies(EmberlineFilter CorvaneBrisa)
  endif()
endfunction()

# cv_script_test(<name> SCRIPT <file> [EXPECTED <base>] [EXIT <status>]
#                [ARGS ...] [LABEL <label>]): a CTest test that runs cvshell
# on the script and compares its standard output and error with <base>.out
# and <base>.err (base: the script's path without its extension), pointers
# masked. The messages file is found through CV_DIR.
function(cv_script_test name)
  cmake_parse_arguments(ARG "MODULE_LISTING" "SCRIPT;EXPECTED;EXIT;LABEL" "ARGS" ${ARGN})
  if(NOT ARG_EXPECTED)
    get_filename_component(dir "${ARG_SCRIPT}" DIRECTORY)
    get_filename_component(stem "${ARG_SCRIPT}" NAME_WE)
    set(ARG_EXPECTED "${dir}/${stem}")
  endif()
  if(NOT DEFINED ARG_EXIT)
    set(ARG_EXIT 0)
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL tools)
  endif()
  string(REPLACE ";" "\\;" args "${ARG_ARGS}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} "-DSHELL=$<TARGET_FILE:cvshell>" "-DSCRIPT=${ARG_SCRIPT}"
            "-DEXPECTED=${ARG_EXPECTED}" "-DEXIT=${ARG_EXIT}" "-DARGS=${args}"
            "-DWORK=${CMAKE_CURRENT_BINARY_DIR}" "-DMODULE_LISTING=${ARG_MODULE_LISTING}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CvScriptTest.cmake")
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "CV_DIR=${CV_DATA_DIR}")
endfunction()

# cv_place_font_manager(<target>): puts a copy of the Type 1 font manager
# stand-in beside the target's file, where the filter's binding looks for it
# (the folder of the library or program that holds the binding). The copy is
# made again whenever the stand-in is rebuilt; targets of one folder share it.
function(cv_place_font_manager target)
  if(NOT TARGET ATMLIB)
    return()
  endif()
  get_target_property(dir ${target} BINARY_DIR)
  string(MAKE_C_IDENTIFIER "cv_font_manager_${dir}" copier)
  if(NOT TARGET ${copier})
    set(copy "${dir}/libATMLIB.so")
    add_custom_command(OUTPUT "${copy}"
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ATMLIB> "${copy}"
      DEPENDS ATMLIB
      VERBATIM)
    add_custom_target(${copier} DEPENDS "${copy}")
  endif()
  add_dependencies(${target} ${copier})
endfunction()
