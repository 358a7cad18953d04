# page: the panel in a browser. The page's program: the host, the layout, the aircraft and the scenario
# player, the drawing semantics and the page's entry points (page.cpp),
# built as a WASI reactor. It exports its function table (growable, so that
# the page's loader can add each module's functions) and the allocator the
# loader places modules' data with. Exceptions are not caught in this
# build: a throw reaches the page as an error naming what failed
# (page_throw in page.cpp), which ends the call into the host.
add_executable(zanth_page page/page.cpp
  host/host.cpp host/library.cpp host/needle.cpp host/store.cpp aircraft/aircraft.cpp scene/scene.cpp
  session/run.cpp session/flight.cpp session/flight_keys.cpp session/toml_file.cpp session/layout.cpp
  session/panel.cpp session/scenario.cpp session/controls.cpp)
target_include_directories(zanth_page PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
target_link_libraries(zanth_page PRIVATE zanth_frame zanth_bmp)
set(toml_headers "${CMAKE_BINARY_DIR}/toml_headers")
file(MAKE_DIRECTORY "${toml_headers}")
file(CREATE_LINK /usr/include/toml++ "${toml_headers}/toml++" SYMBOLIC)
target_include_directories(zanth_page SYSTEM PRIVATE "${toml_headers}")
target_compile_definitions(zanth_page PRIVATE TOML_HEADER_ONLY=1 ZANTH_BENCH_MODULE_DIR="modules")
target_compile_options(zanth_page PRIVATE -Os)
target_link_options(zanth_page PRIVATE -mexec-model=reactor
  -Wl,--export-table,--growable-table,--export=malloc,--export=free,--export=__stack_pointer
  -Wl,--stack-first,-z,stack-size=1048576,--strip-debug)
set_target_properties(zanth_page PROPERTIES OUTPUT_NAME bench RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web")
