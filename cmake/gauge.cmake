# zanth_add_gauge(<module> SOURCES <records and callbacks...> ART <artwork sources...>
#                 [TESTS <test sources...>] [OUTPUT_DIR <dir>])
#
# One gauge module: its records object (shared by the module and by its
# artwork generator, so that artwork reads the same tables), the module
# itself (native: <module>.so; Windows: <module>.gau with its resources) and,
# natively, the generated bitmaps under bitmaps/<module>/. The artwork's
# table is the module's one list of bitmaps: the Windows resources come from
# what the native build's generator wrote for it (frame/module.rc includes
# its bitmaps.rc), so the native build goes first.
function(zanth_add_gauge module)
  cmake_parse_arguments(G "" "OUTPUT_DIR" "SOURCES;ART;TESTS" ${ARGN})
  if(G_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zanth_add_gauge(${module}): unexpected ${G_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT G_SOURCES OR NOT G_ART)
    message(FATAL_ERROR "zanth_add_gauge(${module}): SOURCES and ART are needed")
  endif()
  get_property(other DIRECTORY PROPERTY ZANTH_GAUGE)
  if(other)
    message(FATAL_ERROR "zanth_add_gauge(${module}): ${other} is already here; one module per directory")
  endif()
  set_property(DIRECTORY PROPERTY ZANTH_GAUGE ${module})
  if(NOT G_OUTPUT_DIR)
    set(G_OUTPUT_DIR "${ZANTH_MODULE_DIR}")
  endif()

  add_library(${module}_records OBJECT ${G_SOURCES} ${PROJECT_SOURCE_DIR}/frame/module.cpp)
  target_link_libraries(${module}_records PUBLIC zanth_frame)
  target_include_directories(${module}_records PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${module}_records PRIVATE -fno-exceptions -fno-rtti -fvisibility=hidden)
  set_target_properties(${module}_records PROPERTIES POSITION_INDEPENDENT_CODE ON)

  add_library(${module} MODULE $<TARGET_OBJECTS:${module}_records>)
  set_target_properties(${module} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${G_OUTPUT_DIR}")

  # The one test suite collects every gauge's tests and needs its module built.
  list(TRANSFORM G_TESTS PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  set_property(GLOBAL APPEND PROPERTY ZANTH_TEST_SOURCES ${G_TESTS})
  set_property(GLOBAL APPEND PROPERTY ZANTH_TEST_MODULES ${module})

  if(WIN32)
    set(bitmaps "${ZANTH_BITMAP_DIR}/${module}")
    if(NOT EXISTS "${bitmaps}/bitmaps.rc")
      message(FATAL_ERROR "${module}: no ${bitmaps}/bitmaps.rc; build the native tree first "
                          "and point ZANTH_BITMAP_DIR at its bitmaps (tools/build does both)")
    endif()
    # A bitmap added or dropped changes the glob and configures again; one
    # redrawn, or the list rewritten, compiles the resources again. The
    # property is per directory, hence one module per directory.
    file(GLOB bitmap_files CONFIGURE_DEPENDS "${bitmaps}/*.bmp")
    set(module_rc "${PROJECT_SOURCE_DIR}/frame/module.rc")
    set_target_properties(${module} PROPERTIES SUFFIX ".gau")
    target_sources(${module} PRIVATE "${module_rc}")
    set_source_files_properties("${module_rc}" PROPERTIES
      OBJECT_DEPENDS "${bitmaps}/bitmaps.rc;${PROJECT_SOURCE_DIR}/frame/version.rc;${bitmap_files}")
    target_include_directories(${module} PRIVATE ${PROJECT_SOURCE_DIR}/frame "${bitmaps}")
    target_link_options(${module} PRIVATE -s)
  else()
    set_target_properties(${module} PROPERTIES SUFFIX ".so")
    # The fuzz build's sanitizer runtime lives in the program that loads the module.
    if(NOT ZANTH_FUZZ)
      target_link_options(${module} PRIVATE -Wl,--no-undefined)
    endif()
    zanth_add_art_generator(${module} SOURCES ${G_ART} LIBS ${module}_records)
    add_dependencies(${module} bitmaps_${module})
  endif()
endfunction()
