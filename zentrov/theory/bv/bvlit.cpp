/*
 * Prints words for the log; the template body lives here, so each element type needs an
 * instantiation below.
 */
#include "zentrov/theory/bv/bvlit.h"

#include <ostream>

namespace zent {
namespace bv {

template <class T> std::ostream& operator<<(std::ostream& out, const outword<T>& b) {
    out << "[";
    // The unsigned i stops at 1 and reads i - 1, so it never wraps; an empty word prints "[ ]".
    for (std::size_t i = b.bits.size(); i > 0; --i) {
        out << " " << b.bits[i - 1];
        if (i > 1) {
            out << ",";
        }
    }
    return out << " ]";
}

template std::ostream& operator<<(std::ostream& out, const outword<BvLit>& b);
template std::ostream& operator<<(std::ostream& out, const outword<unsigned long>& b);

} // namespace bv
} // namespace zent
