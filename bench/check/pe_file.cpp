/*
 * Parses a Windows module from a byte vector into a PeFile and separately scans raw bytes for
 * build paths. read_pe_bytes walks the headers first, because the section table they lead to is
 * what offset_of needs to turn the addresses in the export, import and resource directories into
 * file offsets. Fixed-size reads go through Reader, which checks bounds and throws with the path,
 * so a damaged file ends in an exception instead of a partial result.
 */
#include "check/pe_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/library.h"

namespace bench::check {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps references to the bytes and the path, so both must outlive the reader.
class Reader {
public:
    Reader(const Bytes& bytes, const std::string& path) : bytes_(bytes), path_(path) {}

    template <class T>
    T at(std::size_t offset) const {
        // The offset is compared with the size first, so the subtraction cannot wrap around. With
        // 10 bytes and offset 8, two remain and a four-byte read fails.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) fail("cut short at offset " + std::to_string(offset));
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }
    // Unlike at, this does not fail at the end of the file: text stops at a NUL, at the last byte
    // or at the longest length, and an offset past the end gives an empty string.
    std::string text_at(std::size_t offset, std::size_t longest = 512) const {
        std::string text;
        while (offset < bytes_.size() && bytes_[offset] != 0 && text.size() < longest) text += static_cast<char>(bytes_[offset++]);
        return text;
    }
    [[noreturn]] void fail(const std::string& what) const { throw std::runtime_error(path_ + ": " + what); }

private:
    const Bytes& bytes_;
    const std::string& path_;
};

struct SectionHeader {
    std::uint32_t virtual_size, virtual_address, raw_size, raw_offset;
};

// The PE checksum: the file's 16-bit words summed with their carries folded
// back in, the checksum field counted as 0, plus the file's length.
std::uint32_t pe_checksum(const Bytes& bytes, std::size_t checksum_offset) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // An odd-length file has its last byte counted as the low half of a word whose high half
        // is zero.
        std::uint32_t word = bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        if (i >= checksum_offset && i < checksum_offset + 4) word = 0;
        sum += word;
        // Folding at each step keeps the sum within 16 bits: 0xFFFF plus 2 is 0x10001, which folds
        // to 2.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint32_t>((sum & 0xFFFF) + bytes.size());
}

std::string lower(std::string s) {
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, which a signed char above 0x7F would give.
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return s;
}

}  // namespace

// The first section of that name wins. A missing section and one with no raw data both give 0.
std::size_t PeFile::raw_size_of(const std::string& name) const {
    for (const PeSection& s : sections)
        if (s.name == name) return s.raw_size;
    return 0;
}

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
    std::ifstream in(loader_path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

PeFile read_pe_file(const std::string& path) { return read_pe_bytes(read_file_bytes(path), path); }

PeFile read_pe_bytes(const Bytes& bytes, const std::string& path) {
    const Reader r(bytes, path);
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') r.fail("not a Windows module (no MZ header)");
    const auto pe = r.at<std::uint32_t>(0x3C);
    if (r.at<std::uint32_t>(pe) != 0x00004550) r.fail("not a PE file");
    PeFile file;
    file.file_size = bytes.size();
    // The file header follows the four signature bytes and is 20 bytes long; the optional header
    // comes straight after it.
    const std::size_t header = pe + 4;
    file.machine = r.at<std::uint16_t>(header);
    const auto section_count = r.at<std::uint16_t>(header + 2);
    file.time_stamp = r.at<std::uint32_t>(header + 4);
    const auto optional_size = r.at<std::uint16_t>(header + 16);
    file.dll = (r.at<std::uint16_t>(header + 18) & 0x2000) != 0;
    const std::size_t optional = header + 20;
    file.pe32 = r.at<std::uint16_t>(optional) == 0x10B;
    file.checksum = r.at<std::uint32_t>(optional + 64);
    file.true_checksum = pe_checksum(bytes, optional + 64);
    // The 64-bit optional header has wider fields, so its directory table begins 16 bytes later.
    // In both forms the directory count is the four bytes just before the table.
    const std::size_t directories = optional + (file.pe32 ? 96 : 112);
    const auto directory_count = r.at<std::uint32_t>(optional + (file.pe32 ? 92 : 108));
    const auto directory = [&](unsigned i) -> std::pair<std::uint32_t, std::uint32_t> {
        // A directory beyond the stated count reads as address 0 and size 0, which the code below
        // takes as absent.
        if (i >= directory_count) return {0, 0};
        return {r.at<std::uint32_t>(directories + 8 * i), r.at<std::uint32_t>(directories + 8 * i + 4)};
    };

    std::vector<SectionHeader> headers;
    // The section table is found by the optional header's recorded size, since the number of
    // directories in it can vary.
    const std::size_t table = optional + optional_size;
    for (unsigned i = 0; i < section_count; ++i) {
        const std::size_t s = table + 40u * i;
        // A name that fills all eight bytes has no NUL in the file; the ninth byte here ends it.
        char name[9] = {};
        for (int k = 0; k < 8; ++k) name[k] = static_cast<char>(r.at<std::uint8_t>(s + k));
        headers.push_back({r.at<std::uint32_t>(s + 8), r.at<std::uint32_t>(s + 12), r.at<std::uint32_t>(s + 16),
                           r.at<std::uint32_t>(s + 20)});
        file.sections.push_back({name, headers.back().raw_size, r.at<std::uint32_t>(s + 36)});
    }
    // Maps a load address to a file offset through the section holding it. For a section at 0x1000
    // with raw offset 0x400, address 0x1234 gives 0x634. The larger of the two sizes bounds the
    // section, so the result may lie past its raw data; a later at call still checks it against
    // the file's end.
    const auto offset_of = [&](std::uint32_t rva) -> std::size_t {
        for (const SectionHeader& h : headers)
            if (rva >= h.virtual_address && rva < h.virtual_address + std::max(h.virtual_size, h.raw_size))
                return rva - h.virtual_address + h.raw_offset;
        r.fail("address 0x" + [&] { char t[16]; std::snprintf(t, sizeof t, "%x", rva); return std::string(t); }() +
               " outside every section");
    };

    if (const auto [rva, size] = directory(0); rva != 0 && size != 0) {
        const std::size_t d = offset_of(rva);
        file.export_time_stamp = r.at<std::uint32_t>(d + 4);
        const auto names = r.at<std::uint32_t>(d + 24);
        const auto name_table = r.at<std::uint32_t>(d + 32);
        // The count comes from the file, so the cap of 4096 bounds the work a damaged header can
        // cause.
        for (std::uint32_t i = 0; i < names && i < 4096; ++i)
            file.exports.push_back(r.text_at(offset_of(r.at<std::uint32_t>(offset_of(name_table) + 4 * i))));
    }
    if (const auto [rva, size] = directory(1); rva != 0 && size != 0) {
        for (std::size_t d = offset_of(rva);; d += 20) {
            const auto name = r.at<std::uint32_t>(d + 12);
            // Import descriptors have no count; one with a zero name address ends the list.
            if (name == 0) break;
            const std::string dll = lower(r.text_at(offset_of(name)));
            file.imported_dlls.insert(dll);
            const auto original = r.at<std::uint32_t>(d);
            // The lookup table is preferred because it keeps the names, whereas the address table
            // may hold bound addresses. Some linkers leave the lookup table out, and then the
            // address table serves.
            const std::uint32_t thunks = original ? original : r.at<std::uint32_t>(d + 16);
            for (std::size_t t = offset_of(thunks);; t += 4) {
                const auto thunk = r.at<std::uint32_t>(t);
                if (thunk == 0) break;
                std::string function = dll + "!";
                // The high bit marks an import by ordinal, held in the low 16 bits: 0x80000011 is
                // recorded as the DLL's name followed by "!#17".
                if (thunk & 0x80000000u) {
                    function += '#';
                    function += std::to_string(thunk & 0xFFFF);
                } else {
                    function += r.text_at(offset_of(thunk) + 2);  // after the hint
                }
                file.imports.insert(function);
            }
        }
    }
    if (const auto [rva, size] = directory(2); rva != 0 && size != 0) {
        const std::size_t base = offset_of(rva);
        file.resource_time_stamp = r.at<std::uint32_t>(base + 4);
        // Every directory's stamp: entries name subdirectories (high bit
        // set) or data, at offsets from the tree's root.
        for (std::vector<std::size_t> pending{0}; !pending.empty();) {
            const std::size_t d = pending.back();
            pending.pop_back();
            // Offsets come from the file, so a directory can point back to one already visited and
            // keep the list from emptying. The number of stamps collected is what stops the walk.
            if (file.resource_stamps.size() > 4096) r.fail("a resource tree that loops");
            file.resource_stamps.push_back(r.at<std::uint32_t>(base + d + 4));
            const unsigned count = r.at<std::uint16_t>(base + d + 12) + r.at<std::uint16_t>(base + d + 14);
            for (unsigned i = 0; i < count; ++i) {
                const auto target = r.at<std::uint32_t>(base + d + 20 + 8 * i);
                if (target & 0x80000000u) pending.push_back(target & 0x7FFFFFFFu);
            }
        }
        // Entries of a directory at `offset` (from the section's start): id and target.
        const auto entries = [&](std::size_t offset) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
            const std::size_t d = base + offset;
            const unsigned count = r.at<std::uint16_t>(d + 12) + r.at<std::uint16_t>(d + 14);
            for (unsigned i = 0; i < count && i < 4096; ++i)
                found.emplace_back(r.at<std::uint32_t>(d + 16 + 8 * i), r.at<std::uint32_t>(d + 20 + 8 * i));
            return found;
        };
        for (const auto& [type, target] : entries(0)) {
            // At the root each entry is a resource type and should lead to a subdirectory; an
            // entry pointing straight at data is passed over.
            if (!(target & 0x80000000u)) continue;
            // Type 2 is a bitmap and type 16 a version block. An id with its high bit set is an
            // offset to a name, so bitmaps known only by name are not collected.
            if (type == 2) {
                for (const auto& [id, unused] : entries(target & 0x7FFFFFFFu))
                    if (!(id & 0x80000000u)) file.bitmap_ids.insert(id);
            } else if (type == 16) {
                file.version_block = true;
                // First name, first language: the data entry, then VS_VERSIONINFO.
                const auto names = entries(target & 0x7FFFFFFFu);
                if (names.empty() || !(names[0].second & 0x80000000u)) continue;
                const auto languages = entries(names[0].second & 0x7FFFFFFFu);
                if (languages.empty() || (languages[0].second & 0x80000000u)) continue;
                // The data entry itself lies at an offset from the tree's root, but its first
                // field is a load address and so has to go through offset_of.
                const std::size_t data = offset_of(r.at<std::uint32_t>(base + languages[0].second));
                // VS_VERSIONINFO: three words, "VS_VERSION_INFO" in UTF-16 with its NUL, padding to 4.
                std::size_t fixed = data + 6 + 32;
                // The padding is counted from the start of the block: 38 rounds up to 40.
                fixed = (fixed - data + 3) / 4 * 4 + data;
                // If the signature does not match, version_os stays empty although version_block
                // is already true.
                if (r.at<std::uint32_t>(fixed) == 0xFEEF04BDu) file.version_os = r.at<std::uint32_t>(fixed + 32);
            }
        }
    }
    if (const auto [rva, size] = directory(6); rva != 0 && size != 0) file.debug_directory = true;
    return file;
}

// Splits the bytes into runs of printable ASCII and judges each run when it ends. A path is
// recognised only at the start of a run, so one with printable text before it is missed, and
// UTF-16 text breaks up at its zero bytes. At most eight paths are returned, in file order, and
// duplicates are kept.
std::vector<std::string> build_paths_in(const Bytes& bytes) {
    std::vector<std::string> found;
    std::string run;
    const auto judge = [&] {
        const bool unix_path = run.size() >= 8 && run[0] == '/' && std::count(run.begin(), run.end(), '/') >= 2 &&
                               (run.rfind("/home/", 0) == 0 || run.rfind("/tmp/", 0) == 0 || run.rfind("/build", 0) == 0 ||
                                run.rfind("/work/", 0) == 0 || run.rfind("/usr/src/", 0) == 0 || run.rfind("/root/", 0) == 0);
        const bool drive_path = run.size() >= 6 && std::isalpha(static_cast<unsigned char>(run[0])) && run[1] == ':' &&
                                (run[2] == '\\' || run[2] == '/') && run.find('.') != std::string::npos;
        if ((unix_path || drive_path) && found.size() < 8) found.push_back(run);
        run.clear();
    };
    for (std::uint8_t b : bytes) {
        if (b >= 0x20 && b < 0x7F)
            run += static_cast<char>(b);
        else
            judge();
    }
    // Text reaching the last byte has no terminator to trigger the judgement, so it is judged
    // here.
    judge();
    return found;
}

}  // namespace bench::check
