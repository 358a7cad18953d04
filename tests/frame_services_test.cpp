// How a module reaches the host: through ImportTable entry 1, read afresh at
// every call.
#include "support.h"

namespace {

using namespace test;

std::vector<std::pair<u32, u32>> spied_events;

void ZANTH_CALL spy_send_key_event(u32 id, u32 value) { spied_events.emplace_back(id, value); }

TEST(ServiceTable, EveryCallReadsEntryOneAfresh) {
    Bench bench{{"zanth_sticker"}};
    Module& m = bench[0];
    bench.host.start();

    // The host moves its table after install; the next call must follow it.
    auto* original = static_cast<void**>(m.import_table->entries[0].table);
    std::vector<void*> moved(original, original + service::table_slots);
    moved[service::send_key_event] = reinterpret_cast<void*>(spy_send_key_event);
    m.import_table->entries[0].table = moved.data();
    spied_events.clear();
    bench.host.click(m, 50, 30);
    m.import_table->entries[0].table = original;

    EXPECT_EQ(spied_events, (std::vector<std::pair<u32, u32>>{{0x10000, 0}}));
    EXPECT_TRUE(bench.host.key_events().empty());
}

TEST(ServiceTable, LoaderFindsOneGaugeAndStopsAtTheTerminator) {
    Bench bench{{"zanth_sticker"}};
    const LinkageRecord* linkage = bench[0].linkage;
    EXPECT_EQ(linkage->module_id, 0x13u);
    EXPECT_NE(linkage->module_init, nullptr);
    EXPECT_NE(linkage->module_deinit, nullptr);
    EXPECT_EQ(linkage->gauges[0], bench[0].gauge);
    EXPECT_EQ(linkage->gauges[1], nullptr);
    // Module init and deinit have no effect: calling them changes no record.
    linkage->module_init();
    linkage->module_deinit();
    EXPECT_TRUE(bench[0].calls.empty());
    EXPECT_EQ(bench[0].import_table->entries[1].import_id, 0u);
    EXPECT_EQ(bench[0].import_table->entries[1].table, nullptr);
}

}  // namespace

namespace {

using namespace test;

// A routine called behind the host's back reaches the service table with no
// module call under way: the bench reports it and does nothing else.
TEST(ServiceTable, CallsOutsideAModuleCallAreReportedNotFollowed) {
    Bench bench{{"zanth_sticker"}};
    bench.expect_problem("called outside any module call");
    bench.host.start();
    std::size_t before = bench[0].calls.size();
    bench[0].gauge->update();
    bench[0].gauge->kill();
    EXPECT_EQ(bench[0].calls.size(), before);
    ASSERT_FALSE(bench.host.problems().empty());
    EXPECT_NE(bench.host.problems()[0].find("outside any module call"), std::string::npos);
    EXPECT_NE(bench.host.mouse(bench[0]), nullptr) << "the kill was not carried out";
}

}  // namespace
