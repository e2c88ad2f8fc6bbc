/*
 * Hands out variable ids, trying freed ones before asking the mapper.
 */
#include "zentrov/theory/la/freshvar.h"

#include "zentrov/theory/la/linearterm.h"

namespace zent {
namespace laz {

FreshVarProvider::~FreshVarProvider() = default;

int TermMapperFreshVarProvider::new_var() {
    while (!freed_.empty()) {
        const int v = freed_.back();
        freed_.pop_back();
        // With 8 as next id, a freed 9 is dropped and 7 reused.
        if (v <= mapper_.get_next_var() - 1) {
            return v;
        }
    }
    const int v = mapper_.new_var();
    mapper_.keep_vars_upto(v);
    return v;
}

} // namespace laz
} // namespace zent
