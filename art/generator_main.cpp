// artgen_<module>: the bitmaps of the module whose artwork source is linked in.
#include "generator.h"

int main(int argc, char** argv) {
    return art::run_generator({art::module_name, art::module_bitmaps, art::module_bitmap_count}, argc, argv);
}
