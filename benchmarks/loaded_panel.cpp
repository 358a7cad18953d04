#include "loaded_panel.h"

#include <algorithm>
#include <filesystem>

#include "host/library.h"

namespace benchmarks {

namespace {

// Climb: engines at climb power, 250 knots through 8000 feet at 2000 feet a
// minute, heading 135, tanks part full, pumps' tokens as the panel reads them.
const std::vector<bench::SetValue> climb = {
    // engines 1 to 3 (tokens 0x23 apart): EPR, N1, EGT, N2, fuel flow
    {0x8E, 14500}, {0x87, 15800}, {0x90, 14000}, {0x88, 16200}, {0x8A, 2600},
    {0xB1, 14500}, {0xAA, 15800}, {0xB3, 14000}, {0xAB, 16200}, {0xAD, 2600},
    {0xD4, 14500}, {0xCD, 15800}, {0xD6, 14000}, {0xCE, 16200}, {0xD0, 2600},
    // oil pressure of the three engines
    {0x94, 20000}, {0xB7, 20000}, {0xDA, 20000},
    // air data: airspeed, Mach x 20480, knots x 128, altitude, vertical speed
    {0x3D, 250}, {0x40, 9011.2}, {0x3F, 44800}, {0x4A, 8000}, {0x41, 3000},
    // headings and bearings
    {0x53, 135}, {0x51, 135}, {0x54, 137}, {0x27, 40}, {0x3B, 300}, {0x19, 120},
    // radio altitude: altitude and ground elevation in metres
    {0x49, 2438}, {0x02, 300},
    // tanks and their capacities
    {0x124, 12000}, {0x130, 6000}, {0x122, 16000}, {0x131, 12000}, {0x12A, 12000}, {0x12F, 3000},
    // gear up, flaps up, TAT, the clock
    {0x14D, 0}, {0x14B, 0}, {0x14A, 0}, {0x15E, -0.05}, {0x01, 1234.5}, {0x03, 14}, {0x04, 22}, {0x05, 37},
};

}  // namespace

std::vector<std::string> built_modules() {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bench::loader_path(ZANTH_MODULE_DIR), error))
        if (entry.path().extension() == ZANTH_MODULE_SUFFIX)
            paths.push_back(ZANTH_MODULE_DIR "/" + entry.path().filename().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string name_of(const std::string& path) { return bench::module_name_of(path); }

std::string panel_layout() { return ZANTH_SOURCE_DIR "/panel/trijet.toml"; }

LoadedPanel::LoadedPanel(std::vector<std::string> paths, unsigned light, int frames) {
    if (paths.empty())
        options->panel = panel_layout();
    else
        options->modules = std::move(paths);
    options->sets = climb;
    options->light = light;
    options->frames = frames;
    session = std::make_unique<bench::Session>(*options);
    session->run();
}

}  // namespace benchmarks
