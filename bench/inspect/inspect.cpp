/*
 * Writes a loaded gauge module out as text: its header, elements, mouse lists and bitmaps.
 * inspect() numbers the element tree first, because the header, the element rows and the notes
 * refer to elements by those numbers. Printer appends each row to one string, and HostStorage
 * gathers the names of non-zero host fields while an element is printed, to be reported after its
 * other rows. Mouse lists are found by scanning the image's data regions for their record pattern.
 * Last, the bitmap ids the tree uses are compared with those the module carries.
 */
#include "inspect/inspect.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "host/host.h"
#include "host/library.h"
#include "host/message_text.h"

namespace bench {

using namespace zanth;

namespace {

// ---- Text -------------------------------------------------------------------

// The shortest text that reads back as the same double (or float): equal
// records print equal, different ones differ.
template <class Number>
std::string num(Number value) {
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // 32 are enough. to_chars writes no terminator, hence the string is built from its end
    // pointer.
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

std::string hex(u32 value) { return hex_text(value, Hex::field); }

std::string colour(u32 value) { return hex_text(value, Hex::field, 6); }

std::string point(Point p) {
    // Two ints of up to 11 characters, 4 of punctuation and the terminator need 27.
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", static_cast<int>(p.x), static_cast<int>(p.y));
    return text;
}

std::string box(const Box& b) {
    // Four ints of up to 11 characters, 8 of punctuation and the terminator need 53.
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", static_cast<int>(b.x), static_cast<int>(b.y),
                  static_cast<int>(b.width), static_cast<int>(b.height));
    return text;
}

const char* type_name(ElementType type) { return element_type_name(type); }

const char* kind_name(MouseKind kind) {
    switch (kind) {
    case MouseKind::parent: return "parent";
    case MouseKind::child: return "child";
    case MouseKind::end_of_parent: return "end of parent";
    case MouseKind::end_of_list: return "end of list";
    }
    // Reached when the record holds a number that is none of the enumerators; it is printed like
    // any other kind.
    return "kind ?";
}

// Tests the bytes, not the value: padding counts, and a floating-point -0.0 is not zero because
// its sign bit is set. Copying the bytes out first lets one test serve handles, arrays and numbers
// alike.
template <class T>
bool zero(const T& storage) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &storage, sizeof bytes);
    return std::all_of(std::begin(bytes), std::end(bytes), [](unsigned char b) { return b == 0; });
}

// The token is left out of the test: it is the record's own content, printed as the source.
bool host_storage_zero(const ModuleVar& var) {
    return var.pointer == nullptr && var.type == 0 && zero(var.value) && zero(var.previous);
}

// Collects the names of host-storage fields that are not zero, as records
// leave them before install.
struct HostStorage {
    // Names in the order they were checked. One name can come twice, since several fields of a
    // record are checked as "host words".
    std::vector<std::string> set;
    template <class T>
    void check(const char* field, const T& storage) {
        if (!zero(storage)) set.push_back(field);
    }
    void check_var(const char* field, const ModuleVar& var) {
        if (!host_storage_zero(var)) set.push_back(field);
    }
};

// ---- The element tree -------------------------------------------------------

struct Numbered {
    const ElementHeader* element;
    int number;
    int parent;  // 0 for the root
};

// The tree in drawing order. An element reached a second time (a shared
// element or a cycle) is listed once; where it comes again is noted.
struct Tree {
    // Element number n is at index n - 1, and a parent comes before its children.
    std::vector<Numbered> elements;
    std::vector<std::string> notes;
};

// Depth first: an element takes the next number, then its children are walked in list order.
// `numbers` remembers what has been met, across all branches.
void walk(const ElementHeader* element, int parent, Tree& tree, std::map<const ElementHeader*, int>& numbers) {
    if (auto seen = numbers.find(element); seen != numbers.end()) {
        tree.notes.push_back("element " + num(seen->second) + " is reached again from element " + num(parent));
        return;
    }
    const int number = static_cast<int>(tree.elements.size()) + 1;
    // Entered before the children are walked, which is what ends a cycle: if 1 holds 2 and 2 holds
    // 1, the second visit to 1 finds it here and adds a note instead of recursing without end.
    numbers[element] = number;
    tree.elements.push_back({element, number, parent});
    if (element->children == nullptr) return;
    // The child array ends at a null pointer; it carries no count.
    for (ElementHeader* const* child = element->children; *child != nullptr; ++child)
        walk(*child, number, tree, numbers);
}

Tree tree_of(const ElementHeader* root) {
    Tree tree;
    std::map<const ElementHeader*, int> numbers;
    // Numbers start at 1, so 0 is free to mean "no parent". A null root leaves the tree empty.
    if (root != nullptr) walk(root, 0, tree, numbers);
    return tree;
}

// ---- Printing ---------------------------------------------------------------

class Printer {
public:
    // Both are kept by reference and must outlive the printer.
    Printer(const Module& module, const ModuleImage& image) : module_(module), image_(image) {}

    std::string text() const { return out_; }

    void line(const std::string& text, int indent = 0) { out_ += std::string(indent, ' ') + text + "\n"; }

    template <class F>
    std::string fn(F function) const {
        // Callbacks of different signatures are all reduced to an address here, so one name lookup
        // serves them.
        return image_.function_name(reinterpret_cast<const void*>(function));
    }

    void gauge_header(const GaugeHeader& gauge, const Tree& tree) {
        const LinkageRecord& linkage = *module_.linkage;
        line("module " + module_.name);
        line("linkage: module id " + hex(linkage.module_id) + ", init " + fn(linkage.module_init) + ", deinit " +
             fn(linkage.module_deinit));
        if (!zero(linkage.reserved)) line("reserved words not zero", 2);
        // The slot after the first gauge is read without a check, so the list needs at least two
        // slots; null in the second means there is one gauge.
        if (linkage.gauges[1] != nullptr) line("a second gauge header follows the first", 2);

        line("gauge \"" + std::string(gauge.name != nullptr ? gauge.name : "") + "\": version " + num(gauge.version) +
             ", size value " + num(gauge.size_value));
        if (gauge.name == nullptr) line("no name", 2);
        // gauge.root is the address of a pointer variable, not of the element. The address may be
        // null, or the variable it leads to may be; the two cases print differently. A root that
        // exists is element 1, because walk() numbers it first.
        if (gauge.root == nullptr)
            line("root pointer variable: none", 2);
        else
            line(std::string("root: ") + (tree.elements.empty() ? "none" : "element 1"), 2);
        line("query " + fn(gauge.query) + ", install " + fn(gauge.install) + ", initialize " + fn(gauge.initialize) +
                 ", update " + fn(gauge.update),
             2);
        line("generate " + fn(gauge.generate) + ", draw " + fn(gauge.draw) + ", kill " + fn(gauge.kill), 2);
        if (gauge.spare != 0) line("spare " + hex(gauge.spare), 2);
        if (!zero(gauge.host_words)) line("host storage not zero: host words", 2);
    }

    void element(const Numbered& entry) {
        const ElementHeader& e = *entry.element;
        const char* type = type_name(e.type);
        // A type without a name is printed by its number, and its header fields still follow.
        line(num(entry.number) + " " + (type != nullptr ? type : "type " + num(static_cast<u32>(e.type))) +
                 ", parent " + (entry.parent == 0 ? std::string("none") : num(entry.parent)),
             2);
        // A negative id stands for no bitmap, so it is shown in decimal as -1 would be, not as a
        // large hex number.
        line("bitmap " + (e.bitmap_id < 0 ? num(e.bitmap_id) : hex(static_cast<u32>(e.bitmap_id))) + ", position " +
                 point(e.position) + ", pivot " + point(e.pivot) + ", flags " + hex(e.image_flags) + ", failures " +
                 failures(e.failures),
             4);
        // Filled from the common fields here and from the type's own fields in the switch, then
        // reported in one line after it.
        HostStorage host;
        host.check("drawn position", e.drawn_position);
        host.check("host link", e.host_link);
        if (e.owner != module_.gauge) line("owner: not the module's gauge header", 4);
        if (e.spare_flags != 0 || e.spare != 0) line("spare flags " + hex(e.spare_flags) + ", spare " + hex(e.spare), 4);

        // The type tag decides which larger record is taken to start at this header. The casts
        // hold only while those records begin with their ElementHeader and the tag matches the
        // record; an unknown type adds nothing to the header fields.
        switch (e.type) {
        case ElementType::static_image: {
            const auto& image = reinterpret_cast<const StaticImage&>(e);
            host.check("image handle", image.image_handle);
            host.check("host words", image.host_words);
            break;
        }
        case ElementType::needle: print_needle(reinterpret_cast<const Needle&>(e), host); break;
        case ElementType::string: print_string(reinterpret_cast<const StringElement&>(e), host); break;
        case ElementType::icon: {
            const auto& icon = reinterpret_cast<const Icon&>(e);
            line("source " + hex(icon.source.token) + ", callback " + fn(icon.callback) + ", images " +
                     num(icon.image_count),
                 4);
            host.check_var("source", icon.source);
            host.check("host words", icon.host_words_a);
            host.check("host words", icon.host_words_b);
            break;
        }
        case ElementType::moving_image: {
            const auto& moving = reinterpret_cast<const MovingImage&>(e);
            // Pairs of pointers let both axes share one body while check_var() still looks at the
            // record itself.
            for (const auto& [axis, name] : {std::pair{&moving.x, "x"}, std::pair{&moving.y, "y"}}) {
                line(std::string(name) + ": source " + hex(axis->source.token) + ", callback " + fn(axis->callback) +
                         ", range " + num(axis->range_start) + " to " + num(axis->range_end),
                     4);
                host.check_var(name, axis->source);
            }
            if (moving.spare != 0) line("spare " + hex(moving.spare), 4);
            host.check("host words", moving.host_words);
            break;
        }
        case ElementType::sprite: {
            const auto& sprite = reinterpret_cast<const Sprite&>(e);
            for (const auto& [source, name] : {std::pair{&sprite.x, "x"}, std::pair{&sprite.y, "y"},
                                               std::pair{&sprite.rotation, "rotation"}}) {
                line(std::string(name) + ": source " + hex(source->source.token) + ", callback " +
                         fn(source->callback) + ", scale " + num(source->scale),
                     4);
                host.check_var(name, source->source);
            }
            line("texture scale " + num(sprite.texture_scale[0]) + ", " + num(sprite.texture_scale[1]) + ", offset " +
                     point(sprite.offset),
                 4);
            host.check("host words", sprite.host_words);
            break;
        }
        default:
            break;
        }
        if (!host.set.empty()) {
            std::string fields;
            for (const std::string& f : host.set) fields += (fields.empty() ? "" : ", ") + f;
            line("host storage not zero: " + fields, 4);
        }
    }

    // Has no bound of its own: the list must reach an end_of_list record, which find_mouse_lists()
    // has checked before it returns one.
    void mouse_list(const MouseRect* list) {
        line("mouse list");
        for (const MouseRect* r = list;; ++r) {
            std::string row = std::string(kind_name(r->kind)) + " " + box(r->box) + ", cursor " + num(r->cursor) +
                              ", help " + hex(r->help_id) + ", flags " + hex(r->flags) + ", event " +
                              hex(r->event_id) + ", function " + fn(r->function);
            if (r->spare != 0) row += ", spare " + hex(r->spare);
            line(row, 2);
            // Tested after the row is written, so the end record is shown too.
            if (r->kind == MouseKind::end_of_list) break;
        }
    }

private:
    static std::string failures(const FailureRecord* list) {
        // "none" means there is no list; "empty" below means a list whose first key is already 0.
        if (list == nullptr) return "none";
        std::string text;
        // Failure lists are short; the bound only stops a list that lost
        // its terminator.
        int count = 0;
        for (const FailureRecord* f = list; f->key != 0; ++f) {
            if (++count > 64) return text + " ... (no terminator in 64 records)";
            if (!text.empty()) text += ' ';
            // Records print as key:action with spaces between, so keys 3 and 5 with actions 1 and
            // 0 give "3:1 5:0".
            text += num(f->key);
            text += ':';
            text += num(f->action);
            if (f->spare != 0) text += " (spare " + hex(f->spare) + ")";
        }
        return text.empty() ? "empty" : text;
    }

    void print_needle(const Needle& needle, HostStorage& host) {
        line("source " + hex(needle.source.token) + ", callback " + fn(needle.callback), 4);
        line("tip " + point(needle.tip) + ", max turn " + num(needle.max_turn) + ", entries " +
                 num(needle.entry_count) + (needle.table == nullptr ? ", no table" : ""),
             4);
        host.check_var("source", needle.source);
        host.check("host words", needle.host_words_a);
        host.check("host words", needle.host_words_b);
        // Without a table there are no rows to follow, even if the count, already printed, is not
        // 0.
        if (needle.table == nullptr) return;
        // No table has more than 25 entries; a larger count is not followed
        // past them.
        constexpr u32 most = 25;
        // A count of 30 gives 25 rows and then the line about the rest; a count of 3 gives 3 rows
        // and no such line.
        const u32 shown = std::min(needle.entry_count, most);
        for (u32 i = 0; i < shown; ++i) {
            const NonlinearityEntry& row = needle.table[i];
            line(point(row.point) + " " + num(row.value), 6);
            // Entries are numbered from 1 here, though indexed from 0.
            if (!zero(row.host_angle)) host.set.push_back("host angle of entry " + num(i + 1));
        }
        if (shown < needle.entry_count) line("(entries past " + num(most) + " not shown)", 6);
    }

    void print_string(const StringElement& string, HostStorage& host) {
        line("sources " + hex(string.sources[0].token) + " " + hex(string.sources[1].token) + " " +
                 hex(string.sources[2].token) + ", callback " + fn(string.callback),
             4);
        line("box " + num(string.box.width) + " x " + num(string.box.height) + ", text " +
                 colour(string.text_colour) + " on " + colour(string.background_colour) + ", highlight " +
                 colour(string.highlight_colour),
             4);
        // A name that fills the array has no terminator, so the length is bounded by the array's
        // size and reaching it is reported.
        const std::size_t length = strnlen(string.font_name, sizeof string.font_name);
        line("font \"" + std::string(string.font_name, length) + "\"" +
                 (length == sizeof string.font_name ? " (no terminator)" : "") + ", weight " +
                 num(string.font_weight) + ", charset " + num(string.charset) + ", format " +
                 hex(string.format_flags) + ", characters " + num(string.char_count),
             4);
        for (const ModuleVar& source : string.sources) host.check_var("sources", source);
        host.check("text buffer", string.text);
        host.check("host words", string.host_words_a);
        host.check("host words", string.host_word_b);
        host.check("host words", string.host_words_c);
        host.check("host words", string.host_words_d);
        host.check("host words", string.host_words_e);
    }

    const Module& module_;
    const ModuleImage& image_;
    std::string out_;
};

// ---- Bitmaps ----------------------------------------------------------------

// The bitmap ids the records use: an icon's image k at id + 3k, a moving
// image's window and a sprite's mask at id + 3.
std::set<u32> bitmaps_used(const Tree& tree) {
    std::set<u32> used;
    for (const Numbered& entry : tree.elements) {
        const ElementHeader& e = *entry.element;
        // Negative ids name no bitmap, and converting one to u32 would put a huge id in the set,
        // later listed as missing.
        if (e.bitmap_id < 0) continue;
        const u32 id = static_cast<u32>(e.bitmap_id);
        switch (e.type) {
        case ElementType::static_image:
        case ElementType::needle: used.insert(id); break;
        case ElementType::icon: {
            const u32 count = reinterpret_cast<const Icon&>(e).image_count;
            // With id 0x10 and 3 images this adds 0x10, 0x13 and 0x16. A count of 0 still adds the
            // first id, and the limit of 64 keeps a wild count from flooding the set.
            for (u32 k = 0; k < std::max(count, 1u) && k < 64; ++k) used.insert(id + 3 * k);
            break;
        }
        case ElementType::moving_image:
        case ElementType::sprite:
            used.insert(id);
            used.insert(id + 3);
            break;
        // Strings and unknown types add no id.
        default: break;
        }
    }
    return used;
}

// The ids the module carries: its bitmap resources, or natively the files
// of its bitmap directory (named by id in hex).
std::set<u32> bitmaps_carried(const Module& module) {
    std::set<u32> ids;
    if (module.library->has_resources()) {
        for (std::uint32_t id : module.library->bitmap_ids()) ids.insert(id);
        return ids;
    }
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty range instead of an
    // exception, and so no ids.
    for (const auto& file : std::filesystem::directory_iterator(module.bitmap_dir, error)) {
        const std::string name = file.path().filename().string();
        unsigned id = 0;
        auto [end, parsed] = std::from_chars(name.data(), name.data() + name.size(), id, 16);
        // from_chars stops at the first character that is not a hex digit, so "add.txt" would
        // parse as 0xadd. Building the file name from the id again and comparing keeps such names
        // out.
        if (parsed == std::errc() && art::bitmap_file_name(id) == name) ids.insert(id);
    }
    return ids;
}

}  // namespace

#if defined(__GNUC__)
// A candidate is read field by field wherever a parent record might start,
// which may be inside another object's padding.
__attribute__((no_sanitize("address")))
#endif
std::vector<const MouseRect*> find_mouse_lists(const std::vector<DataRegion>& regions) {
    std::vector<const MouseRect*> lists;
    constexpr std::size_t step = alignof(MouseRect);
    for (const DataRegion& region : regions) {
        const auto start = reinterpret_cast<std::uintptr_t>(region.start);
        // Rounds up to the record's alignment: with a step of 4, a region starting at 0x1003 is
        // scanned from 0x1004.
        const std::uintptr_t first = (start + step - 1) / step * step;
        const std::uintptr_t limit = start + region.size;
        for (std::uintptr_t at = first; at + sizeof(MouseRect) <= limit; at += step) {
            const auto* parent = reinterpret_cast<const MouseRect*>(at);
            // A list is recognised by its opening record: a parent with no cursor and an all-zero
            // box. Most positions fail here, before anything after them is read.
            if (parent->kind != MouseKind::parent || parent->cursor != cursor_none || parent->box.x != 0 ||
                parent->box.y != 0 || parent->box.width != 0 || parent->box.height != 0)
                continue;
            // The rest must be zero or more children, one end of parent and one end of list, in
            // that order; anything else drops the candidate.
            const MouseRect* r = parent + 1;
            // Tests the end of a record, not its start, and has to come before each read of
            // `kind`, so that a list cut off by the region's end is not followed past it.
            auto inside = [&](const MouseRect* p) { return reinterpret_cast<std::uintptr_t>(p + 1) <= limit; };
            while (inside(r) && r->kind == MouseKind::child) ++r;
            if (!inside(r) || r->kind != MouseKind::end_of_parent) continue;
            ++r;
            if (!inside(r) || r->kind != MouseKind::end_of_list) continue;
            lists.push_back(parent);
            // The loop adds one step, so the scan resumes just after the end record and does not
            // search inside a list already found.
            at = reinterpret_cast<std::uintptr_t>(r + 1) - step;
        }
    }
    // Symbols that alias one object give it twice.
    std::sort(lists.begin(), lists.end());
    // unique() removes neighbours only, hence the sort before it.
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    return lists;
}

// The module must already be loaded: its library, gauge and linkage are dereferenced without a
// check.
std::string inspect(Module& module) {
    const ModuleImage image(*module.library, module.path);
    Printer out(module, image);
    const GaugeHeader& gauge = *module.gauge;
    const Tree tree = tree_of(gauge.root != nullptr ? *gauge.root : nullptr);

    out.gauge_header(gauge, tree);
    out.line("elements");
    for (const Numbered& entry : tree.elements) out.element(entry);
    for (const std::string& note : tree.notes) out.line(note, 2);

    const std::vector<const MouseRect*> lists = find_mouse_lists(image.data_regions());
    if (lists.empty()) out.line("mouse list: none");
    for (const MouseRect* list : lists) out.mouse_list(list);

    const std::set<u32> used = bitmaps_used(tree);
    const std::set<u32> carried = bitmaps_carried(module);
    out.line("bitmaps");
    // Both sets are ordered, so rows come out by rising id: first what is carried, then what is
    // missing. A carried bitmap that gives no decoded image is "unreadable", not missing.
    for (u32 id : carried) {
        const art::DecodedBitmap* bitmap = module.bitmap(id);
        std::string row = hex(id) + " ";
        row += bitmap != nullptr ? num(bitmap->width) + " x " + num(bitmap->height) + ", " + num(bitmap->depth) + " bits"
                                 : std::string("unreadable");
        if (used.count(id) == 0) row += ", used by no element";
        out.line(row, 2);
    }
    // The other direction of the comparison: ids an element uses that the module does not carry.
    for (u32 id : used)
        if (carried.count(id) == 0) out.line(hex(id) + " missing", 2);
    return out.text();
}

}  // namespace bench
