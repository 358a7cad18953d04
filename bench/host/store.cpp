/*
 * Keeps values by token: those below 0x1000 in a preallocated vector, the rest in a map that
 * reading never grows.
 */
#include "host/store.h"

namespace bench {

void SimStore::set(zanth::u32 token, double value) {
    if (token < direct_tokens)
        direct_[token] = value;
    else
        others_[token] = value;
}

double SimStore::get(zanth::u32 token) const {
    if (token < direct_tokens) return direct_[token];
    auto found = others_.find(token);
    return found == others_.end() ? 0.0 : found->second;
}

}  // namespace bench
