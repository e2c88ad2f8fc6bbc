// The receiver of bit-blasted clauses and supplier of fresh atoms.
#ifndef ZENTROV_THEORY_BV_CLAUSESINK_H
#define ZENTROV_THEORY_BV_CLAUSESINK_H

#include "zentrov/terms/term.h"
#include "zentrov/theory/bv/bvlit.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/terminationtest.h"

#include <cstdint>

namespace zent {
namespace bv {

// A word clausifier writes every clause here without knowing where it goes:
// it fills `current_clause` (directly, or through the `clause` shorthands)
// and commits it with add_clause, which leaves it empty.
class ClauseSink {
public:
    ClauseSink();
    ClauseSink(const ClauseSink&) = delete;
    ClauseSink& operator=(const ClauseSink&) = delete;
    virtual ~ClauseSink();

    // The base ignores both.
    virtual void set_logger(Logger* logger);
    virtual void set_termination_test(const TerminationTest* test);
    // A fresh positive atom.
    virtual BvLit new_atom() = 0;
    // Whether the term has a literal in the sink's engine; it is written to
    // out when it has.
    virtual bool get_proxy(const Term* t, BvLit* out) = 0;
    // Consumes the clause under construction.
    virtual void add_clause() = 0;

    // Clear the clause under construction, append the literals in order and
    // commit it: no sorting, no filtering, no deduplication.
    void clause(BvLit a, BvLit b);
    void clause(BvLit a, BvLit b, BvLit c);
    void clause(BvLit a, BvLit b, BvLit c, BvLit d);

    // Different for every sink constructed in the process.
    std::uint64_t serial() const { return serial_; }

    BvLitList current_clause;

private:
    std::uint64_t serial_;
};

} // namespace bv
} // namespace zent

#endif
