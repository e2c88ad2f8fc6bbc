// The incremental constraint checker: are theory constraints, assumed in
// order, consistent with background formulas? Runs on a private environment
// over the term manager of an existing one.
#ifndef ZENTROV_API_TCCENVIRONMENT_H
#define ZENTROV_API_TCCENVIRONMENT_H

#include "zentrov/api/environment.h"
#include "zentrov/clause/lbool.h"
#include "zentrov/clause/lit.h"
#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/terminationtest.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zent {

class TCCEnvironment {
public:
    // The parent must outlive the checker: its term manager is the checker's, and the checker's
    // searches poll the parent's termination test, as it stands at each poll. A search stopped
    // by it leaves the checker unusable: every later check and solve is refused with an error.
    explicit TCCEnvironment(const Environment& parent);
    TCCEnvironment(const TCCEnvironment&) = delete;
    TCCEnvironment& operator=(const TCCEnvironment&) = delete;

    void add_constraint(const Term* t);
    void assert_formula(const Term* f);
    // Refuses an atom that has no engine variable; nothing changes then.
    void assume(const Term* t, bool value);
    void undo(const Term* t);
    void undo_all();
    // Propagation only: 1 consistent, 0 inconsistent (out may receive the
    // blamed constraint).
    int check(const Term*& out);
    // Complete search under the assumptions.
    bool solve(const Term*& out);
    lbool get_value(const Term* t) const;
    void enable_dpll_branching(bool on);

private:
    // t without the negations at its top; nots counts them.
    static const Term* atom_of(const TermManager* mgr, const Term* t, int* nots);
    const Term* blame(int var) const;
    // Asserts a background formula and checks it.
    void assert_background(const Term* f);

    // Forwards to the parent's termination test.
    class ParentTermination : public TerminationTest {
    public:
        explicit ParentTermination(const Environment& parent) : parent_(parent) {}
        void operator()() const override;

    private:
        const Environment& parent_;
    };

    // The engine's search under the assumptions; an interruption marks the checker broken.
    template <class Search> auto guarded(Search search);

    Configuration config;
    ParentTermination termination;
    bool broken = false;
    // The background formulas are unsatisfiable by themselves: every check is inconsistent,
    // without a blamed constraint.
    bool background_refuted = false;
    std::unique_ptr<Environment> env;
    // The defining constraints of the operators in added constraints.
    std::unique_ptr<ConstraintEncoder> encoder;
    std::vector<dpll::Lit> assumptions;
    hsh::HashMap<const Term*, const Term*> constraints;
    std::size_t num_consistent;
};

} // namespace zent

#endif
