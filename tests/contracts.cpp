/*
 * Checks one gauge module against values its caller supplies, through Google Test assertions. The
 * header and element table checks read a Module the caller already has, while the mouse list and
 * lighting checks take a module name and build benches of their own. Those start the host first,
 * then change its state, run a frame where the result depends on an update, and read the outcome.
 * An ASSERT ends just the function it stands in, so a caller carries on after a helper has stopped
 * early.
 */
#include "contracts.h"

#include <optional>
#include <string>

namespace test {

// ---- Gauge header -----------------------------------------------------------

void expect_gauge_header(const Module& m, const HeaderContract& expected) {
    SCOPED_TRACE(m.name);
    // Fatal, like the other pointer checks here, because the lines after it read through the
    // pointer.
    ASSERT_NE(m.linkage, nullptr);
    EXPECT_EQ(m.linkage->module_id, 0x13u);
    ASSERT_NE(m.linkage->module_init, nullptr);
    ASSERT_NE(m.linkage->module_deinit, nullptr);
    m.linkage->module_init();
    m.linkage->module_deinit();
    // Read after both routines have run, so a routine that wrote to these words would show up
    // here.
    for (u32 word : m.linkage->reserved) EXPECT_EQ(word, 0u);
    EXPECT_EQ(m.linkage->gauges[0], m.gauge);
    EXPECT_EQ(m.linkage->gauges[1], nullptr) << "a second gauge header";

    ASSERT_NE(m.import_table, nullptr);
    EXPECT_EQ(m.import_table->entries[0].import_id, 0x0Fu);
    EXPECT_NE(m.import_table->entries[0].table, nullptr);
    EXPECT_EQ(m.import_table->entries[1].import_id, 0u);
    EXPECT_EQ(m.import_table->entries[1].table, nullptr);

    const GaugeHeader& g = *m.gauge;
    EXPECT_EQ(g.version, 610u);
    EXPECT_STREQ(g.name, expected.name);
    EXPECT_EQ(g.size_value, expected.size_value);
    EXPECT_EQ(g.spare, 0u);
    for (u32 word : g.host_words) EXPECT_EQ(word, 0u);
    // The chain collapses seven pointers into one bool, so a failure tells that a routine is
    // missing but not which one.
    EXPECT_TRUE(g.query && g.install && g.initialize && g.update && g.generate && g.draw && g.kill)
        << "every routine is set";

    // The header points to a variable that in turn points to the element, so both levels are
    // checked before the element is read.
    ASSERT_NE(g.root, nullptr);
    const ElementHeader* root = *g.root;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, ElementType::static_image);
    EXPECT_EQ(root->bitmap_id, 0x1000);
    EXPECT_EQ(root->position.x, 0);
    EXPECT_EQ(root->position.y, 0);
    EXPECT_EQ(root->image_flags, expected.background_flags);
    EXPECT_EQ(root->failures, nullptr);
    EXPECT_EQ(root->owner, m.gauge);
}

// The index counts from 0 and must lie inside the vector, or at() throws. With three elements,
// element 0 must list element 1 and then null, and element 2 must have no list at all.
void expect_chain_link(const std::vector<ElementHeader*>& elements, std::size_t i) {
    const ElementHeader* e = elements.at(i);
    if (i + 1 < elements.size()) {
        ASSERT_NE(e->children, nullptr);
        EXPECT_EQ(e->children[0], elements[i + 1]);
        EXPECT_EQ(e->children[1], nullptr);
    } else {
        EXPECT_EQ(e->children, nullptr);
    }
}

// ---- Element table --------------------------------------------------------------

void expect_element_table(const Module& m, const ElementTableContract& contract) {
    const std::vector<ElementHeader*> elements = elements_of(m);
    // Fatal because the loop uses one index for both vectors; with fewer rows than elements it
    // would read past the rows.
    ASSERT_EQ(elements.size(), contract.rows.size());
    // The mask is applied to the element's flags alone. With the hidden bit ignored, a row must
    // therefore leave that bit out of its own flags, or the comparison cannot succeed.
    const u32 compared = contract.ignore_hidden_bit ? ~hidden_bit : ~0u;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ElementRow& row = contract.rows[i];
        SCOPED_TRACE("element " + std::to_string(i + 1) + (row.name.empty() ? "" : ": " + row.name));
        const ElementHeader* e = elements[i];
        EXPECT_EQ(e->type, row.type);
        EXPECT_EQ(e->bitmap_id, row.bitmap);
        EXPECT_EQ(e->position.x, row.at.x);
        EXPECT_EQ(e->position.y, row.at.y);
        EXPECT_EQ(e->image_flags & compared, row.flags);
        // Compares addresses, not contents: an equal list stored elsewhere fails.
        EXPECT_EQ(e->failures, row.failure_list ? contract.failure_list : nullptr);
        EXPECT_EQ(e->owner, m.gauge);
        expect_chain_link(elements, i);
        // An empty std::function would throw if called, hence the test. The index passed on counts
        // from 0, although the trace above counts from 1.
        if (contract.also) contract.also(i, *e);
    }
}

// ---- Mouse list ---------------------------------------------------------------

namespace {

// The right and bottom edges are outside: x 10 with width 5 covers 10 to 14. Boxes that touch
// share no point, and a box of zero width or height holds none.
bool inside(const Box& b, int x, int y) { return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height; }

// A point of the child's box that no earlier child takes, if there is one.
std::optional<std::pair<int, int>> own_point(const MouseRect* list, int row) {
    // The row is an index into the whole list, where 0 is the parent, so the first child is row 1.
    const Box& box = list[row].box;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            bool taken = false;
            // Starts at 1 to skip the parent. If child 1 covers x 0 to 9 and child 2 covers x 0 to
            // 19 over the same y range, child 2 gets x 10 on its top line.
            for (int earlier = 1; earlier < row && !taken; ++earlier) taken = inside(list[earlier].box, x, y);
            if (!taken) return std::make_pair(x, y);
        }
    // Reached when earlier children cover the whole box, and also when the box is empty.
    return std::nullopt;
}

void expect_frame_row(const MouseRect& r, MouseKind kind, u32 help_id) {
    EXPECT_EQ(r.kind, kind);
    // The OR is zero only if all four numbers are, negative ones included.
    EXPECT_EQ(r.box.x | r.box.y | r.box.width | r.box.height, 0);
    EXPECT_EQ(r.cursor, -1);
    EXPECT_EQ(r.help_id, help_id);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.event_id, 0u);
    EXPECT_EQ(r.function, nullptr);
    EXPECT_EQ(r.spare, 0u);
}

}  // namespace

void expect_mouse_list(const char* module, u32 help_id, std::initializer_list<AreaContract> children) {
    SCOPED_TRACE(module);
    const std::vector<AreaContract> rows(children);
    {
        Bench bench{{module}};
        bench.host.start();
        const MouseRect* list = mouse_list(bench.host, bench[0]);
        ASSERT_NE(list, nullptr) << "no registered mouse list";
        expect_frame_row(list[0], MouseKind::parent, help_id);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("child " + std::to_string(i + 1));
            const MouseRect& r = list[i + 1];
            const AreaContract& want = rows[i];
            // Fatal so that a list with too few children stops the walk at its closing row instead
            // of being read beyond its end.
            ASSERT_EQ(r.kind, MouseKind::child);
            EXPECT_EQ(r.box.x, want.box.x);
            EXPECT_EQ(r.box.y, want.box.y);
            EXPECT_EQ(r.box.width, want.box.width);
            EXPECT_EQ(r.box.height, want.box.height);
            EXPECT_EQ(r.cursor, want.cursor);
            EXPECT_EQ(r.help_id, 0u);
            EXPECT_EQ(r.flags, want.flags);
            EXPECT_EQ(r.event_id, want.event_id);
            // Compares two conditions: a row without an event id must have a function, and a row
            // with one must not.
            EXPECT_EQ(r.function == nullptr, want.event_id != 0) << "an event id or a function, never both";
            EXPECT_EQ(r.spare, 0u);
        }
        // The parent takes index 0, so three children put the end of the parent at 4 and the
        // terminator at 5.
        expect_frame_row(list[rows.size() + 1], MouseKind::end_of_parent, 0);
        expect_frame_row(list[rows.size() + 2], MouseKind::end_of_list, 0);

        // The parent's area is the background's size, 4 bytes into the host's image record.
        const auto* size = static_cast<const s32*>(bench.host.mouse(bench[0])->size);
        const art::DecodedBitmap* background = bench[0].bitmap(0x1000);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(size[0], background->width);
        EXPECT_EQ(size[1], background->height);
    }

    // Each area takes a click of its own: a function returns what its row
    // says, an event id goes out with value 0.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("click on child " + std::to_string(i + 1));
        Bench bench{{module}, {}, without_aircraft};
        bench.host.start();
        bench.host.frame();
        const MouseRect* list = mouse_list(bench.host, bench[0]);
        ASSERT_NE(list, nullptr);
        const auto point = own_point(list, static_cast<int>(i + 1));
        ASSERT_TRUE(point) << "every point of the area is taken by an earlier one";
        // Drops whatever starting and the first frame sent, so the single event expected below can
        // only come from the click.
        bench.host.clear_key_events();
        const bench::ClickResult result = bench.host.click(bench[0], point->first, point->second);
        // The record is the index in the list, parent included, so the first child answers 1.
        EXPECT_EQ(result.record, static_cast<int>(i + 1));
        if (rows[i].event_id != 0) {
            ASSERT_EQ(bench.host.key_events().size(), 1u);
            EXPECT_EQ(bench.host.key_events()[0].id, rows[i].event_id);
            EXPECT_EQ(bench.host.key_events()[0].value, 0u);
        } else {
            EXPECT_TRUE(result.called_function);
            EXPECT_EQ(result.function_result, rows[i].returns);
        }
    }
}

// ---- Lighting -------------------------------------------------------------------

namespace {

struct LightCase {
    bool registered;
    u32 value;
};

std::string describe(const LightCase& c) {
    return c.registered ? "\"Light\" " + std::to_string(c.value) : std::string("\"Light\" unregistered");
}

// The rules part at 2 and at unregistered. For 2 a reader is lit and the other two rules are dark;
// for unregistered a reader is lit and exactly_one is dark.
bool shows_lit(LightRule rule, const LightCase& c) {
    switch (rule) {
    case LightRule::reader: return !c.registered || c.value != 0;
    case LightRule::exactly_one: return c.registered && c.value == 1;
    case LightRule::owner: return c.value == 1;
    }
    return false;
}

// A bench with the module started and "Light" as the case says: storage of
// the test's own for a reader, the module's own storage for the owner.
struct LitBench {
    // The host is given this member's address, so it is declared before the bench: it is set first
    // and destroyed last.
    u32 storage;
    Bench bench;
    LitBench(const LightingContract& contract, const LightCase& c) : storage(c.value), bench{{contract.module}} {
        // A reader's variable is registered before the start. The owner's value has to wait until
        // after it, when the module's own variable can be looked up by name.
        if (contract.rule != LightRule::owner && c.registered) bench.host.register_named("Light", &storage);
        bench.host.start();
        if (contract.rule == LightRule::owner) write(c.value);
        if (contract.setup) contract.setup(bench.host);
    }
    // Finds the variable by name, so one call serves both kinds of storage. Without a registered
    // "Light" it does nothing.
    void write(u32 value) {
        if (const bench::NamedVariable* light = bench.host.named("Light")) *static_cast<u32*>(light->storage) = value;
    }
    std::vector<ElementHeader*> elements() { return elements_of(bench[0]); }
};

// Turns a number counted from 1 into an index. Number 0 wraps to a huge index, and at() throws.
bool hidden_at(const std::vector<ElementHeader*>& elements, int number) {
    return is_hidden(*elements.at(static_cast<std::size_t>(number - 1)));
}

}  // namespace

void expect_lighting(const LightingContract& contract) {
    SCOPED_TRACE(contract.module);
    // The values 2 and 0xFFFFFFFF tell a rule of "not zero" from a rule of "exactly 1", which 0
    // and 1 alone cannot.
    std::vector<LightCase> cases = {{true, 0}, {true, 1}, {true, 2}, {true, 0xFFFFFFFFu}};
    if (contract.rule != LightRule::owner) cases.push_back({false, 0});

    auto switched = [&](int number) {
        for (const std::vector<int>* set : {&contract.normal_set, &contract.lit_set})
            for (int n : *set)
                if (n == number) return true;
        for (const LitPair& pair : contract.decided_by_state)
            if (pair.normal == number || pair.lit == number) return true;
        return false;
    };

    std::optional<std::vector<bool>> unswitched;  // every other element, from the first case
    for (const LightCase& c : cases) {
        SCOPED_TRACE(describe(c));
        const bool lit = shows_lit(contract.rule, c);
        LitBench lb(contract, c);
        {
            const std::vector<ElementHeader*> before = lb.elements();
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_FALSE(is_hidden(*before[i])) << "element " << i + 1 << " hidden before the first update";
        }
        lb.bench.host.frame();
        const std::vector<ElementHeader*> elements = lb.elements();
        // The two sets are opposites. For a reader at 2, lit is true, so the normal set must be
        // hidden and the lit set visible.
        for (int n : contract.normal_set) EXPECT_EQ(hidden_at(elements, n), lit) << "normal-set element " << n;
        for (int n : contract.lit_set) EXPECT_EQ(hidden_at(elements, n), !lit) << "lit-set element " << n;

        std::vector<bool> others;
        for (int n = 1; n <= static_cast<int>(elements.size()); ++n)
            if (!switched(n)) others.push_back(hidden_at(elements, n));
        // The first case sets the standard for the rest, so an element hidden in every case passes
        // as well as one that is always visible.
        if (!unswitched)
            unswitched = others;
        else
            EXPECT_EQ(others, *unswitched) << "an element outside both sets changed with the lighting";

        // With pairs given, both callbacks must be set, since an empty one throws. This comes
        // after the comparison above, so the changed state cannot affect it.
        if (!contract.decided_by_state.empty()) {
            contract.shows_pairs(lb.bench.host);
            lb.bench.host.frame();
            for (const LitPair& pair : contract.decided_by_state) {
                EXPECT_EQ(hidden_at(lb.elements(), pair.normal), lit) << "shown pair, normal copy " << pair.normal;
                EXPECT_EQ(hidden_at(lb.elements(), pair.lit), !lit) << "shown pair, lit copy " << pair.lit;
            }
            contract.hides_pairs(lb.bench.host);
            lb.bench.host.frame();
            for (const LitPair& pair : contract.decided_by_state) {
                EXPECT_TRUE(hidden_at(lb.elements(), pair.normal)) << "hidden pair, normal copy " << pair.normal;
                EXPECT_TRUE(hidden_at(lb.elements(), pair.lit)) << "hidden pair, lit copy " << pair.lit;
            }
        }
    }

    // One binding, read afresh on every update.
    SCOPED_TRACE("\"Light\" changing between updates");
    // One bench lasts through all six values, unlike the cases above, so a gauge that kept its
    // first reading would fail at the second value.
    LitBench lb(contract, {true, 0});
    // A reader goes dark, lit, dark, lit, dark, lit; the other rules stay dark at 2 and light up
    // only at each 1.
    for (u32 value : {0u, 1u, 0u, 2u, 0u, 1u}) {
        lb.write(value);
        lb.bench.host.frame();
        const bool lit = shows_lit(contract.rule, {true, value});
        const std::vector<ElementHeader*> elements = lb.elements();
        for (int n : contract.normal_set) EXPECT_EQ(hidden_at(elements, n), lit) << value << ": element " << n;
        for (int n : contract.lit_set) EXPECT_EQ(hidden_at(elements, n), !lit) << value << ": element " << n;
    }
}

}  // namespace test
