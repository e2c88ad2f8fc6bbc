#include "zentrov/theory/bv/bvlit.h"

#include <ostream>

namespace zent {
namespace bv {

std::ostream& operator<<(std::ostream& out, const outbits& b) {
    out << "[";
    for (std::size_t i = b.bits.size(); i > 0; --i) {
        out << " " << b.bits[i - 1];
        if (i > 1) {
            out << ",";
        }
    }
    return out << " ]";
}

} // namespace bv
} // namespace zent
