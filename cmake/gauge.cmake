# zanth_lean_module(<module> <compiled target>)
#
# Windows: a module is its records, its callbacks and the frame, and nothing
# of the C runtime: no start-up code (the entry point is the frame's
# module_entry; records are constant-initialised, so nothing needs
# constructing), no import the code does not make, no unwind tables, no
# section nobody reaches; compiled for size, stripped. A dynamic initialiser
# would need the start-up code that is not there: the module checks refuse
# a module with a constructor list, and a pseudo-relocation fails the link.
# Elsewhere nothing changes.
if(WIN32)
  # The compiler's helpers (64-bit division) without their unwind tables.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                  OUTPUT_VARIABLE zanth_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(ZANTH_LEAN_LIBGCC "${CMAKE_BINARY_DIR}/lean_runtime/libgcc.a")
  add_custom_command(OUTPUT "${ZANTH_LEAN_LIBGCC}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/lean_runtime"
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.eh_frame --remove-section=.rdata$zzz
            "${zanth_libgcc}" "${ZANTH_LEAN_LIBGCC}"
    DEPENDS "${zanth_libgcc}"
    COMMENT "libgcc without unwind tables"
    VERBATIM)
  add_custom_target(zanth_lean_runtime DEPENDS "${ZANTH_LEAN_LIBGCC}")
endif()

# zanth_wasm_module(<module> <compiled target>)
#
# wasm32: the records compiled position-independent (code generation for the
# triple whose loader convention the page's loader follows: memory and table
# bases as imported globals; headers stay wasi-libc's), for size and with
# LTO, and linked as a side module that imports nothing but the memory, the
# table, those bases and the stack pointer: an undefined symbol fails the
# link, and LTO keeps every symbol but the two records inside the module.
function(zanth_wasm_objects compiled)
  if(ZANTH_WASM)
    target_compile_options(${compiled} PRIVATE
      -Os -flto -fPIC -mbulk-memory -U__EMSCRIPTEN__ "SHELL:-Xclang -triple -Xclang wasm32-unknown-emscripten")
  endif()
endfunction()

function(zanth_wasm_module module compiled)
  zanth_wasm_objects(${compiled})
  target_link_options(${module} PRIVATE -flto -Wl,-Bsymbolic,--unresolved-symbols=report-all,--strip-debug)
endfunction()

function(zanth_lean_objects compiled)
  if(WIN32)
    target_compile_options(${compiled} PRIVATE
      -Os -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-ident)
  endif()
  zanth_wasm_objects(${compiled})
endfunction()

function(zanth_lean_module module compiled)
  if(NOT WIN32)
    return()
  endif()
  zanth_lean_objects(${compiled})
  target_link_options(${module} PRIVATE
    -nostdlib -Wl,--entry=_module_entry@12 -Wl,--gc-sections
    -Wl,--disable-auto-import -Wl,--disable-runtime-pseudo-reloc -s
    # No time stamp in the file header or the resource directory (nor, with
    # it, in the checksum): two builds of one commit give the same bytes.
    -Wl,--no-insert-timestamp)
  # mingwex for the few functions the compiler calls (floor: the msvcrt
  # import library offers only its import slot); the system libraries
  # bring an import only where the code calls it.
  target_link_libraries(${module} PRIVATE "${ZANTH_LEAN_LIBGCC}" mingwex msvcrt kernel32 user32)
  add_dependencies(${module} zanth_lean_runtime)
  set_property(TARGET ${module} APPEND PROPERTY LINK_DEPENDS "${ZANTH_LEAN_LIBGCC}")
endfunction()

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

  # The frame's module.cpp is the same in every module: compiled once per
  # tree, with the flags of the records it joins.
  if(NOT TARGET zanth_module_frame)
    add_library(zanth_module_frame OBJECT ${PROJECT_SOURCE_DIR}/frame/module.cpp)
    target_link_libraries(zanth_module_frame PUBLIC zanth_frame)
    target_compile_options(zanth_module_frame PRIVATE -fno-exceptions -fno-rtti -fvisibility=hidden)
    set_target_properties(zanth_module_frame PROPERTIES POSITION_INDEPENDENT_CODE ON)
    zanth_lean_objects(zanth_module_frame)
  endif()
  add_library(${module}_records OBJECT ${G_SOURCES})
  target_link_libraries(${module}_records PUBLIC zanth_frame)
  target_include_directories(${module}_records PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${module}_records PRIVATE -fno-exceptions -fno-rtti -fvisibility=hidden)
  set_target_properties(${module}_records PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set(module_objects $<TARGET_OBJECTS:${module}_records> $<TARGET_OBJECTS:zanth_module_frame>)

  add_library(${module} MODULE ${module_objects})
  set_target_properties(${module} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${G_OUTPUT_DIR}")
  zanth_lean_module(${module} ${module}_records)
  set_property(GLOBAL APPEND PROPERTY ZANTH_GAUGE_MODULES ${module})

  # The page's build: the module alone; its bitmaps and tests come from the
  # native build.
  if(ZANTH_WASM)
    zanth_wasm_module(${module} ${module}_records)
    return()
  endif()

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
    # The objects the module links, one a line, for the size and import
    # checks (the frame's module.cpp among them).
    file(GENERATE OUTPUT "${ZANTH_MODULE_OBJECT_LISTS}/${module}.txt"
         CONTENT "$<JOIN:${module_objects},\n>\n")
    target_sources(${module} PRIVATE "${module_rc}")
    set_source_files_properties("${module_rc}" PROPERTIES
      OBJECT_DEPENDS "${bitmaps}/bitmaps.rc;${PROJECT_SOURCE_DIR}/frame/version.rc;${ZANTH_VERSION_DIR}/zanth_version.h;${bitmap_files}")
    target_include_directories(${module} PRIVATE ${PROJECT_SOURCE_DIR}/frame "${bitmaps}" "${ZANTH_VERSION_DIR}")
  else()
    set_target_properties(${module} PROPERTIES SUFFIX ".so")
    # Under clang's sanitizers the runtime lives in the program that loads
    # the module.
    if(NOT (ZANTH_FUZZ OR (ZANTH_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")))
      target_link_options(${module} PRIVATE -Wl,--no-undefined)
    endif()
    zanth_add_art_generator(${module} SOURCES ${G_ART} LIBS ${module}_records zanth_module_frame)
    # Bitmaps kept elsewhere (ZANTH_BITMAP_DIR outside this tree) were drawn
    # by the tree that keeps them; this one builds its generators for the
    # layout tests but draws nothing into another tree's folder.
    if(ZANTH_BITMAP_DIR STREQUAL ZANTH_BITMAP_LINK)
      add_dependencies(${module} bitmaps_${module})
    endif()
  endif()
endfunction()
