// A panel layout or a scenario that cannot be used: what() is one line,
// "FILE:LINE:COLUMN: what is wrong and what was expected".
#pragma once

#include <stdexcept>

namespace bench {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace bench
