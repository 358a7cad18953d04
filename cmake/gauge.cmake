# zanth_add_gauge(<module> SOURCES <records and callbacks...> ART <artwork sources...>
#                 RC <resource script> [TESTS <test sources...>] [OUTPUT_DIR <dir>])
#
# One gauge module: its records object (shared by the module and by its
# artwork generator, so that artwork reads the same tables), the module
# itself (native: <module>.so; Windows: <module>.gau with its resources) and,
# natively, the generated bitmaps under bitmaps/<module>/.
function(zanth_add_gauge module)
  cmake_parse_arguments(G "" "RC;OUTPUT_DIR" "SOURCES;ART;TESTS" ${ARGN})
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
    file(GLOB bitmap_files "${bitmaps}/*.bmp")
    set_target_properties(${module} PROPERTIES SUFFIX ".gau")
    target_sources(${module} PRIVATE ${G_RC})
    set_source_files_properties(${G_RC} PROPERTIES OBJECT_DEPENDS "${bitmap_files}")
    target_include_directories(${module} PRIVATE ${PROJECT_SOURCE_DIR}/frame "${bitmaps}")
    target_link_options(${module} PRIVATE -s)
  else()
    set_target_properties(${module} PROPERTIES SUFFIX ".so")
    target_link_options(${module} PRIVATE -Wl,--no-undefined)
    if(G_ART)
      zanth_add_art_generator(${module} SOURCES ${G_ART} LIBS ${module}_records RC ${G_RC})
      add_dependencies(${module} bitmaps_${module})
    endif()
  endif()
endfunction()
