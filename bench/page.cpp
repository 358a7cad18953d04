// The page's entry points: the bench run behind the browser page, called by
// web/page.js. Every front end's path: the layout and scenario files, the
// run, the aircraft, the drawing semantics; the page only shows and clicks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "cli.h"
#include "host.h"
#include "panel.h"
#include "run.h"

#define PAGE_EXPORT(name) extern "C" __attribute__((export_name(#name)))

extern "C" {
// The page's answer to a throw: a JavaScript error with the message, which
// ends the call into the host.
__attribute__((import_module("page"), import_name("thrown"), noreturn)) void page_thrown(const char* what);

// Exceptions are not caught in this build. Every exception the bench
// throws derives from std::exception by single inheritance, so the object
// thrown starts with its std::exception.
void* __cxa_allocate_exception(std::size_t size) noexcept { return std::malloc(size); }
[[noreturn]] void __cxa_throw(void* thrown, std::type_info*, void (*)(void*)) {
    page_thrown(static_cast<std::exception*>(thrown)->what());
}
}

namespace {

struct Page {
    bench::Options options;
    std::unique_ptr<bench::Session> session;
};

Page& page() {
    static Page* the_page = new Page;
    return *the_page;
}

}  // namespace

PAGE_EXPORT(page_start) void page_start(const char* layout, const char* scenario) {
    Page& p = page();
    p.session.reset();
    p.options = {};
    p.options.panel = layout;
    p.options.scenario = scenario ? scenario : "";
    p.options.modules_dir = "modules";
    p.session = std::make_unique<bench::Session>(p.options);
    p.session->run();
}

PAGE_EXPORT(page_frame) void page_frame() { page().session->host().frame(); }

PAGE_EXPORT(page_width) int page_width() { return page().session->panel()->layout().width; }
PAGE_EXPORT(page_height) int page_height() { return page().session->panel()->layout().height; }
