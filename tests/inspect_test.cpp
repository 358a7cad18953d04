// The inspector: a module's records as text, read without running it.
#include <sstream>

#include "inspect/inspect.h"
#include "host/library.h"
#include "support.h"
#include "inspect/symbols.h"

namespace {

using namespace test;

// What the inspector prints for a function: natively its name from the
// module's symbol table; the Windows modules are stripped.
std::string fn(const std::string& name) {
#if defined(_WIN32)
    (void)name;
    // In the Windows build the expected text has the same word for each function, so these tests
    // show there only that a slot is filled, not which function fills it. fn("sticker_click")
    // gives "set" there and "sticker_click" natively.
    return "set";
#else
    return name;
#endif
}

// getline drops the line breaks, and a final one adds no empty line: "a\nb\n" gives {"a", "b"}.
// The last entry is therefore the last line printed, which the tests that call back() rely on.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The block of lines that starts with `first` and runs up to the next line
// indented no deeper than `first`.
std::vector<std::string> block(const std::string& text, const std::string& first) {
    const std::vector<std::string> lines = lines_of(text);
    // The whole line must match, indentation included, and the first match wins. "mouse list" does
    // not match the line "mouse list: none".
    auto start = std::find(lines.begin(), lines.end(), first);
    // The result is never empty: a line that is not found comes back as a message, so a failed
    // comparison shows what was looked for and back() stays valid.
    if (start == lines.end()) return {"<no line \"" + first + "\">"};
    // The indentation of `first` sets the depth of the block. For "  2 needle, parent 1" it is 2,
    // so lines indented by 4 or 6 belong to the block and the next element's line, again at 2,
    // ends it. An empty line gives npos, which is larger than any indentation, and so does not end
    // a block.
    const std::size_t indent = first.find_first_not_of(' ');
    auto end = start + 1;
    while (end != lines.end() && end->find_first_not_of(' ') > indent) ++end;
    return {start, end};
}

// Compares whole lines, not parts of them, so the indentation in `line` counts too.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The name loses its return type, its namespaces, its parameter list and any clone suffixes, but
// keeps its template arguments. A "::" or "(" inside angle brackets or parentheses must not split
// it: the pick case holds both within its arguments. For a lambda's _FUN the lambda itself is the
// name.
TEST(InspectNames, UnqualifiedNameOfADemangledSymbol) {
    struct Case {
        const char* demangled;
        const char* name;
    } cases[] = {
        {"zanth::engine::(anonymous namespace)::epr_needle_value(zanth::ModuleVar*)", "epr_needle_value"},
        {"zanth::frame_query()", "frame_query"},
        {"zanth::(anonymous namespace)::module_init()", "module_init"},
        {"double zanth::asi::(anonymous namespace)::digit<3u>(zanth::ModuleVar*)", "digit<3u>"},
        {"double zanth::(anonymous namespace)::pick<zanth::(anonymous namespace)::lit_value, 2>(zanth::ModuleVar*)",
         "pick<zanth::(anonymous namespace)::lit_value, 2>"},
        {"unsigned int zanth::(anonymous namespace)::click<7u>(unsigned int, unsigned int)", "click<7u>"},
        {"zanth::(anonymous namespace)::{lambda(zanth::ModuleVar*)#1}::_FUN(zanth::ModuleVar*)",
         "{lambda(zanth::ModuleVar*)#1}"},
        {"zanth::(anonymous namespace)::show(double (*)(zanth::ModuleVar*), int)", "show"},
        {"zanth::(anonymous namespace)::knots(double) [clone .constprop.0] [clone .cold]", "knots"},
        {"module_entry", "module_entry"},
    };
    for (const Case& c : cases) EXPECT_EQ(bench::unqualified_name(c.demangled), c.name) << c.demangled;
}

// A mangled symbol goes through both steps: the first one here demangles to zanth::(anonymous
// namespace)::airspeed(zanth::ModuleVar*), which is then cut to "airspeed". A symbol that is not
// mangled comes back unchanged.
TEST(InspectNames, MangledSymbolsAreDemangledPlainOnesKept) {
    EXPECT_EQ(bench::display_name("_ZN5zanth12_GLOBAL__N_18airspeedEPNS_9ModuleVarE"), "airspeed");
    EXPECT_EQ(bench::display_name("_ZN5zanth11frame_queryEv"), "frame_query");
    EXPECT_EQ(bench::display_name("Linkage"), "Linkage");
}

// A mouse list is recognised by its frame rows wherever it lies in a region,
// and only when all of it lies there.
TEST(InspectMouseLists, FoundByTheirFrameRows) {
    const MouseRect parent = {.kind = MouseKind::parent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xA50E};
    const MouseRect child = {.kind = MouseKind::child, .box = {1, 2, 3, 4}, .cursor = 5, .flags = 0x20000000,
                             .event_id = 0x10000};
    const MouseRect end = {.kind = MouseKind::end_of_parent, .box = {0, 0, 0, 0}, .cursor = -1};
    const MouseRect last = {.kind = MouseKind::end_of_list, .box = {0, 0, 0, 0}, .cursor = -1};
    // By index, records 3 to 7 form a whole list with two children, and records 8 to 10 form one
    // with none. The parent at 1 meets another parent at 3 before any end record, and the parent
    // at 11 has only a child after it, so neither starts a list. Moving a record changes the
    // indices used in the checks below.
    const MouseRect records[] = {
        child, parent, child, parent, child, child, end, last, parent, end, last, parent, child,
    };
    // A region points into `records` and copies nothing, which is why the results can be compared
    // with the addresses of the records. Its size is in bytes, not in records.
    auto region = [&](std::size_t from, std::size_t count) {
        return bench::DataRegion{reinterpret_cast<const unsigned char*>(&records[from]), count * sizeof(MouseRect)};
    };
    using Found = std::vector<const MouseRect*>;
    EXPECT_EQ(bench::find_mouse_lists({region(0, 13)}), (Found{&records[3], &records[8]}))
        << "a parent without its end records is no list";
    // Records 0 to 6 include the end of the parent at 6 but not the end of the list at 7, so the
    // list that starts at 3 is incomplete.
    EXPECT_EQ(bench::find_mouse_lists({region(0, 7)}), Found{}) << "a list cut by the region's end";
    // The two regions are passed with the later one first, yet the lists are expected in order of
    // address: the result does not follow the order of the regions.
    EXPECT_EQ(bench::find_mouse_lists({region(8, 3), region(3, 5)}), (Found{&records[3], &records[8]}));
}

// Reading the records runs nothing of the module: no routine, no service
// call, no host storage written.
TEST(Inspect, RunsNothingOfTheModule) {
    Bench bench{{"zanth_sticker"}};
    const std::string text = bench::inspect(bench[0]);
    EXPECT_TRUE(bench[0].calls.empty());
    EXPECT_FALSE(bench[0].installed);
    // The image handle lies in the record itself and would be set once the host had loaded the
    // image. The cast relies on the sticker's root being a static image.
    EXPECT_EQ(reinterpret_cast<StaticImage*>(bench[0].root())->image_handle, nullptr);
    EXPECT_TRUE(bench.host.element_states().empty());
    // A second reading must give the same text, which would fail if the first had changed anything
    // that is printed.
    EXPECT_EQ(bench::inspect(bench[0]), text);
}

TEST(Inspect, GaugeHeaderMouseListAndBitmaps) {
    Bench bench{{"zanth_sticker"}};
    const std::string text = bench::inspect(bench[0]);
    const std::vector<std::string> lines = lines_of(text);
    // This has to stop the test when it fails, because the next line would otherwise step past the
    // end of `lines`.
    ASSERT_GE(lines.size(), 7u);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "module zanth_sticker",
                        "linkage: module id 0x13, init " + fn("module_init") + ", deinit " + fn("module_deinit"),
                        "gauge \"zanth_sticker\": version 610, size value 40",
                        "  root: element 1",
                        "  query " + fn("frame_query") + ", install " + fn("sticker_install") + ", initialize " +
                            fn("sticker_initialize") + ", update " + fn("sticker_update"),
                        "  generate " + fn("frame_generate") + ", draw " + fn("frame_draw") + ", kill " +
                            fn("sticker_kill"),
                        "elements",
                    }));
    // The end records are printed as rows of their own, so a list of one parent and one child
    // takes four rows below its heading.
    EXPECT_EQ(block(text, "mouse list"),
              (std::vector<std::string>{
                  "mouse list",
                  "  parent (0, 0, 0, 0), cursor -1, help 0x0, flags 0x0, event 0x0, function none",
                  "  child (1, 1, 97, 56), cursor 5, help 0x0, flags 0x20000000, event 0x0, function " +
                      fn("sticker_click"),
                  "  end of parent (0, 0, 0, 0), cursor -1, help 0x0, flags 0x0, event 0x0, function none",
                  "  end of list (0, 0, 0, 0), cursor -1, help 0x0, flags 0x0, event 0x0, function none",
              }));
    EXPECT_EQ(block(text, "bitmaps"), (std::vector<std::string>{
                                          "bitmaps",
                                          "  0x1000 100 x 59, 8 bits",
                                          "  0x1100 104 x 59, 8 bits",
                                          "  0x1103 113 x 59, 8 bits",
                                      }));
}

// Every element type, numbered in drawing order with its parent's number.
TEST(Inspect, EveryElementTypeWithItsOwnFields) {
    Bench bench{{"zanth_fixture_all_types"}};
    const std::string text = bench::inspect(bench[0]);
    using Lines = std::vector<std::string>;
    // Elements are printed flat, each heading at the same indentation whatever its depth in the
    // tree. The root's block therefore holds only its own fields, although the other elements are
    // below it.
    EXPECT_EQ(block(text, "  1 static image, parent none"),
              (Lines{"  1 static image, parent none",
                     "    bitmap 0x1000, position (0, 0), pivot (0, 0), flags 0x1, failures none"}));
    // The table's rows are indented further than the fields, so they are still part of the block.
    // Their number agrees with the count in the line above them.
    EXPECT_EQ(block(text, "  2 needle, parent 1"),
              (Lines{"  2 needle, parent 1",
                     "    bitmap 0x1100, position (40, 40), pivot (4, 2), flags 0x2, failures none",
                     "    source 0x1, callback none",
                     "    tip (29, 2), max turn 0, entries 4",
                     "      (20, 25) 0",
                     "      (40, 15) 10",
                     "      (64, 47) 20",
                     "      (33, 64) 30"}));
    // With a count of 0 the line ends in "no table" and no rows follow.
    EXPECT_EQ(block(text, "  4 needle, parent 1"),
              (Lines{"  4 needle, parent 1",
                     "    bitmap 0x1100, position (180, 40), pivot (4, 2), flags 0x2, failures 7:1 8:3 9:2",
                     "    source 0x3, callback none",
                     "    tip (29, 2), max turn 0, entries 0, no table"}));
    // A range is printed as the record gives it: both ends may be equal, as in 5 to 5, and a
    // falling range such as 20 to 0 is not turned round.
    EXPECT_EQ(block(text, "  7 moving image, parent 1"),
              (Lines{"  7 moving image, parent 1",
                     "    bitmap 0x1200, position (70, 80), pivot (0, 0), flags 0x2, failures none",
                     "    x: source 0x7, callback none, range 5 to 5",
                     "    y: source 0x8, callback none, range 20 to 0"}));
    EXPECT_EQ(block(text, "  8 sprite, parent 1"),
              (Lines{"  8 sprite, parent 1",
                     "    bitmap 0x1400, position (200, 90), pivot (250, 140), flags 0x0, failures none",
                     "    x: source 0x9, callback none, scale 0",
                     "    y: source 0xa, callback none, scale 0",
                     "    rotation: source 0xb, callback none, scale 1",
                     "    texture scale 1.5, 1.5, offset (165, 55)"}));
    EXPECT_EQ(block(text, "  9 icon, parent 1"),
              (Lines{"  9 icon, parent 1",
                     "    bitmap 0x1700, position (10, 140), pivot (0, 0), flags 0x2, failures none",
                     "    source 0xc, callback none, images 3"}));
    // The parent is 12 and not the root, so this checks that a nested element names its direct
    // parent.
    EXPECT_EQ(block(text, "  13 icon, parent 12"),
              (Lines{"  13 icon, parent 12",
                     "    bitmap 0x1600, position (75, 145), pivot (0, 0), flags 0x2, failures none",
                     "    source 0x0, callback none, images 1"}));
    // A string has no bitmap: its id is printed as the decimal -1, where real ids are in
    // hexadecimal.
    EXPECT_EQ(block(text, "  22 string, parent 1"),
              (Lines{"  22 string, parent 1",
                     "    bitmap -1, position (110, 200), pivot (0, 0), flags 0x6, failures none",
                     "    sources 0x0 0x0 0x0, callback " + fn("five_text"),
                     "    box 40 x 16, text 0xe3e3e3 on 0x402010, highlight 0x5c5c5c",
                     "    font \"Arial Bold\", weight 400, charset 1, format 0x25, characters 5"}));
    // The bitmaps come last in the text, so its last line is the row of the last bitmap.
    EXPECT_EQ(lines_of(text).back(), "  0x1900 10 x 10, 8 bits") << "no bitmap missing, none unused";
    EXPECT_NE(text.find("mouse list: none\n"), std::string::npos);
}

// A record that authors a host-storage word or a spare is pointed out.
TEST(Inspect, HostStorageAndSparesSetInTheRecordsArePointedOut) {
    Bench bench{{"zanth_fixture_all_types"}};
    // The list counts from 0 and the printed numbers from 1, so at(1) is element 2. The pointer
    // leads to the module's own record, not to a copy.
    auto* needle = reinterpret_cast<Needle*>(elements_of(bench[0]).at(1));
    needle->host_words_b[3] = 1;
    needle->source.value = 2.0;
    needle->header.spare = 5;
    const std::string text = bench::inspect(bench[0]);
    // The text is already taken, so the fields are put back to zero before the checks: the changes
    // were made in the loaded module's records.
    needle->host_words_b[3] = 0;
    needle->source.value = 0.0;
    needle->header.spare = 0;
    const std::vector<std::string> lines = block(text, "  2 needle, parent 1");
    // Both spares are printed as soon as one of them is set, here with the flags still 0x0.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    spare flags 0x0, spare 0x5"), lines.end()) << text;
    // One line names the groups that are not zero, without saying which word it was:
    // host_words_b[3] is reported as "host words".
    EXPECT_EQ(lines.back(), "    host storage not zero: source, host words");
}

// A child list that leads back into the tree is followed once: each element
// is listed at its first place, and where it comes again is said.
TEST(Inspect, AnElementReachedTwiceIsListedOnce) {
    Bench bench{{"zanth_fixture_all_types"}};
    const std::vector<ElementHeader*> elements = elements_of(bench[0]);
    ElementHeader* parent = elements.at(11);  // element 12, whose one child is element 13
    ElementHeader** children = parent->children;
    // This makes a cycle, since element 12 becomes one of its own children. A walk that did not
    // remember the elements it had met would not end.
    parent->children = elements.at(0)->children;  // the root's list: element 12 among them
    const std::string text = bench::inspect(bench[0]);
    // The list is restored before the checks, so that the module's tree is whole again whatever
    // they find.
    parent->children = children;
    const std::vector<std::string> lines = lines_of(text);
    // ", parent " stands in the heading of an element, so this counts the elements listed. Element
    // 13 hung only from the list that was replaced and drops out: 22 less one leaves 21.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(", parent ") != std::string::npos; }),
              21) << text;
    EXPECT_TRUE(has(lines, "  element 2 is reached again from element 12")) << text;
    EXPECT_TRUE(has(lines, "  element 12 is reached again from element 12")) << text;
}

// Natively the bitmaps are the files of the module's bitmap directory: a
// bitmap the records use and the directory lacks is missing.
TEST(Inspect, BitmapsTheRecordsUseAndTheModuleLacksAreMissing) {
    bench::HostOptions options;
    // With no directory to read, each bitmap the sticker's records use has to be reported as
    // missing instead of with its size.
    options.bitmap_root = "/nonexistent";
    Bench elsewhere{{"zanth_sticker"}, options};
    // Where the module carries its bitmaps as resources, the directory plays no part and nothing
    // would be missing.
    if (elsewhere[0].library->has_resources()) GTEST_SKIP() << "the Windows build reads the module's resources";
    EXPECT_EQ(block(bench::inspect(elsewhere[0]), "bitmaps"),
              (std::vector<std::string>{"bitmaps", "  0x1000 missing", "  0x1100 missing", "  0x1103 missing"}));
}

}  // namespace
