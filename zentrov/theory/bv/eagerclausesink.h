// The clause sink into the main CDCL engine.
#ifndef ZENTROV_THEORY_BV_EAGERCLAUSESINK_H
#define ZENTROV_THEORY_BV_EAGERCLAUSESINK_H

#include "zentrov/clause/lbool.h"
#include "zentrov/clause/lit.h"
#include "zentrov/theory/bv/clausesink.h"

#include <vector>

namespace zent {

class DpllSolver;

namespace bv {
namespace eager {

// Atom a (a >= 2) is engine variable a - 2; the literal b becomes the engine
// literal 2 * (|b| - 2) + (b < 0).
class EagerClauseSink : public ClauseSink {
public:
    // The engine is not owned.
    explicit EagerClauseSink(DpllSolver* dpll);
    ~EagerClauseSink() override;

    BvLit new_atom() override;
    // With proxies on: the engine's variable of t (made on first request),
    // so that the circuit of an atom defines the engine's own variable.
    bool get_proxy(const Term* t, BvLit* out) override;
    // A clause holding l_true is dropped, l_false literals are left out;
    // an l_undef literal raises zent::Exception.
    void add_clause() override;

    void enable_proxy(bool on) { use_proxy_ = on; }
    // The value of engine variable v: in the stored model when from_model is
    // set or the engine runs with its preprocessor, else in the current
    // assignment.
    lbool value(int v, bool from_model) const;

private:
    DpllSolver* dpll_;
    std::vector<dpll::Lit> scratch_;
    bool use_proxy_;
};

} // namespace eager
} // namespace bv
} // namespace zent

#endif
