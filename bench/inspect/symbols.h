// What the inspector reads of a loaded module beyond its two exports: the
// names of its functions and the places in its data where records lie.
//
// Natively the shared library's own symbol table is read from its file (the
// modules are not stripped, but their functions are hidden and mostly in
// anonymous namespaces, so the dynamic loader cannot name them). The Windows
// modules are stripped: a function is then only "set".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class Library;

// A stretch of a module's data, read in place.
struct DataRegion {
    const unsigned char* start = nullptr;
    std::size_t size = 0;
};

class ModuleImage {
public:
    // Reads the symbol table of the file at `path`, which `library` loaded.
    // A file without one (or one that cannot be read) names nothing.
    ModuleImage(const Library& library, const std::string& path);

    // The unqualified name of the function at `address`; "set" when no
    // symbol covers it (and always under Windows); "none" for NULL. Where
    // several functions share one address, their names joined by " = ".
    std::string function_name(const void* address) const;

    // Natively: every data object of the symbol table. Under Windows: every
    // writable section of the loaded image.
    const std::vector<DataRegion>& data_regions() const { return data_; }

private:
    struct Symbol {
        std::uintptr_t address;
        std::size_t size;
        std::string name;
    };
    std::vector<Symbol> functions_;  // by address
    std::vector<DataRegion> data_;
};

// The unqualified name in a demangled C++ name: namespaces, return type,
// parameter list and clone suffixes dropped, template arguments kept.
// "double zanth::(anonymous namespace)::digit<3>(zanth::ModuleVar*)" gives
// "digit<3>"; a lambda's invoker gives the lambda ("{lambda(double)#1}").
std::string unqualified_name(const std::string& demangled);

// A symbol as the inspector prints it: demangled when it is a mangled C++
// name, then unqualified.
std::string display_name(const std::string& symbol);

}  // namespace bench
