/*
 * Traces an unsatisfiable result back to the asserted formulas behind it. Formulas and their
 * clauses sit in two parallel stacks, with null formulas marking backtrack points, while a hash
 * map gives each recorded clause its current formula and holds the counted reference. Asking for
 * begin or end computes the core on demand, either by walking the resolution proof down to its
 * hypothesis clauses or by handing the clauses to an extractor as grouped integer lists. A core
 * computed this way goes stale on a pop or a new search, whereas a trivial core lasts until its
 * formula is popped.
 */
#include "zentrov/proof/unsatcorestore.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/sortimpl.h"

#include <cstddef>
#include <cstdint>

namespace zent {

using dpll::Clause;
using dpll::proof::BooleanResolutionChain;
using dpll::proof::ClauseHyp;

namespace {

const char* const NO_PROOF = "no unsatisfiability proof, impossible to compute unsat core";
const char* const EXTRACTOR_FAILED = "failure in computing unsat core with external extractor";

// Counting references changes the clause, while the stores keep const pointers; hence the cast.
void acquire(const Clause* c) {
    const_cast<Clause*>(c)->acquire();
}

void release(const Clause* c) {
    const_cast<Clause*>(c)->release();
}

// Clauses of the search by their number; clauses made outside it (numbered
// 0 or below) by length, then literal by literal. Clauses with one number
// are ordered the same way, so the order does not depend on the sort.
struct DimacsClause_lt {
    bool operator()(const Clause* a, const Clause* b) const {
        if (a->id() != b->id()) {
            return a->id() < b->id();
        }
        if (a->size() != b->size()) {
            return a->size() < b->size();
        }
        for (std::uint32_t i = 0; i < a->size(); ++i) {
            if ((*a)[i] != (*b)[i]) {
                return (*a)[i] < (*b)[i];
            }
        }
        return false;
    }
};

} // namespace

BooleanUnsatCoreExtractor::~BooleanUnsatCoreExtractor() = default;

// ---- Hypotheses of a proof ------------------------------------------------------

CNFUnsatCoreStore::CNFUnsatCoreStore(BooleanResolutionChain* root)
    : root_chain(root), computed(false) {
    // Given back in the destructor, so the chain stays alive until the walk, which is put off to
    // the first begin or end.
    ++root_chain->ref_count;
}

CNFUnsatCoreStore::~CNFUnsatCoreStore() {
    // Two hypothesis nodes may carry the same clause; it is then listed, acquired and released
    // twice.
    for (std::size_t i = hyp_clauses.size(); i-- > 0;) {
        release(hyp_clauses[i]);
    }
    root_chain->unref();
}

CNFUnsatCoreStore::iterator CNFUnsatCoreStore::begin() {
    if (!computed) {
        compute();
    }
    return hyp_clauses.begin();
}

CNFUnsatCoreStore::iterator CNFUnsatCoreStore::end() {
    if (!computed) {
        compute();
    }
    return hyp_clauses.end();
}

void CNFUnsatCoreStore::compute() {
    computed = true;
    // An explicit stack keeps a deep proof from exhausting the call stack.
    std::vector<const zent::proof::Proof*> stack{root_chain};
    hsh::HashSet<const zent::proof::Proof*> visited;
    while (!stack.empty()) {
        const zent::proof::Proof* p = stack.back();
        stack.pop_back();
        // Subproofs can be shared, so a node reached along several paths is expanded once. Null is
        // dropped here too, before the casts.
        if (!visited.insert(p).second || !p) {
            continue;
        }
        // Only chains lead further and only hypotheses yield clauses; a node of another kind ends
        // its branch and adds nothing.
        if (auto chain = dynamic_cast<const BooleanResolutionChain*>(p)) {
            stack.push_back(chain->first);
            for (const BooleanResolutionChain::Step& s : chain->steps) {
                stack.push_back(s.premise);
            }
        } else if (auto hyp = dynamic_cast<const ClauseHyp*>(p)) {
            // Room is made before the reference is taken: push_back then cannot throw and leave an
            // acquired clause that no entry releases.
            hyp_clauses.reserve(hyp_clauses.size() + 1);
            acquire(hyp->hyp_clause);
            hyp_clauses.push_back(hyp->hyp_clause);
        }
    }
}

// ---- The store ------------------------------------------------------------------

UnsatCoreStore::UnsatCoreStore(DpllSolver* dpll)
    : dpll_solver(dpll), trivial_index(-1), core_computed(false), extractor(nullptr) {}

UnsatCoreStore::~UnsatCoreStore() {
    // The map stands for one reference per clause. The lists in formula_clauses may name a clause
    // more than once without counting it.
    for (const auto& entry : clause_origin) {
        release(entry.first);
    }
}

// f must not be null, since null marks a backtrack point. Both vectors grow together, so a
// position means the same formula in each.
void UnsatCoreStore::add_formula(const Term* f) {
    formulas.push_back(f);
    formula_clauses.emplace_back();
    if (!core_computed && f->get_symbol() == dpll_solver->get_term_manager()->get_false_symbol()) {
        set_trivial_unsat_core();
    }
}

void UnsatCoreStore::add_clause(const Clause* c) {
    if (formulas.empty() || !formulas.back()) {
        return;
    }
    const Term* f = formulas.back();
    auto found = clause_origin.find(c);
    // A known clause passes to the newest formula without a second reference. The older formula's
    // list still names it, which is why a pop asks the map before releasing.
    if (found != clause_origin.end()) {
        if (found->second == f) {
            return;
        }
        found->second = f;
    } else {
        // With room reserved first, the final push_back cannot throw for a new clause; and if the
        // insertion throws, no reference has been taken yet.
        formula_clauses.back().reserve(formula_clauses.back().size() + 1);
        clause_origin.insert(std::make_pair(c, f));
        acquire(c);
    }
    formula_clauses.back().push_back(c);
}

void UnsatCoreStore::set_trivial_unsat_core() {
    if (trivial_index != -1) {
        return;
    }
    // Skips the marks on top: with formulas {f, g, null} the index becomes 1, that of g. With
    // nothing but marks there is no formula to blame and nothing changes.
    std::size_t i = formulas.size();
    while (i > 0 && !formulas[i - 1]) {
        --i;
    }
    if (i == 0) {
        return;
    }
    trivial_index = static_cast<int>(i - 1);
    core.clear();
    core.insert(formulas[i - 1]);
    core_computed = true;
}

void UnsatCoreStore::push_backtrack_point() {
    formulas.push_back(nullptr);
    formula_clauses.emplace_back();
}

void UnsatCoreStore::clear_core() {
    core_computed = false;
    core.clear();
}

void UnsatCoreStore::pop_backtrack_point() {
    if (trivial_index == -1) {
        clear_core();
    }
    // From {f, null, g, h} this removes h and g, and the mark goes after the loop, leaving {f}. A
    // trivial core at index 0 survives, as its position is not reached.
    while (!formulas.empty() && formulas.back()) {
        for (const Clause* c : formula_clauses.back()) {
            // A clause taken over by a later formula was released with it.
            if (clause_origin.erase(c)) {
                release(c);
            }
        }
        if (static_cast<int>(formulas.size()) - 1 == trivial_index) {
            trivial_index = -1;
            clear_core();
        }
        formulas.pop_back();
        formula_clauses.pop_back();
    }
    if (!formulas.empty()) {
        formulas.pop_back();
        formula_clauses.pop_back();
    }
}

void UnsatCoreStore::set_external_core_extractor(BooleanUnsatCoreExtractor* x) {
    extractor = x;
}

void UnsatCoreStore::new_search() {
    if (trivial_index == -1) {
        clear_core();
    }
}

UnsatCoreStore::iterator UnsatCoreStore::begin() {
    compute();
    // The cast selects the const overload, which returns the declared iterator type. The iterators
    // point into core, so they must not be used after it is cleared.
    return static_cast<const hsh::HashSet<const Term*>&>(core).begin();
}

UnsatCoreStore::iterator UnsatCoreStore::end() {
    compute();
    return static_cast<const hsh::HashSet<const Term*>&>(core).end();
}

// A computation that fails leaves the core marked stale, so that the next
// request computes again instead of handing out what is there.
void UnsatCoreStore::compute() {
    if (core_computed) {
        return;
    }
    if (extractor) {
        compute_external();
    } else {
        compute_from_proof();
    }
    core_computed = true;
}

void UnsatCoreStore::compute_from_proof() {
    zent::proof::Proof* p = dpll_solver->get_unsat_proof();
    if (!p) {
        throw error(NO_PROOF);
    }
    auto chain = dynamic_cast<BooleanResolutionChain*>(p);
    if (!chain) {
        // A refutation by a single node: a chain without steps over it.
        ++p->ref_count;
        chain = new BooleanResolutionChain(p);
    } else {
        ++chain->ref_count;
    }
    // Declared before hyps and so destroyed after it; the local reference is also given back when
    // something below throws.
    struct Holder {
        BooleanResolutionChain* chain;
        ~Holder() { chain->unref(); }
    } holder{chain};
    hsh::HashSet<const Term*> found;
    CNFUnsatCoreStore hyps(chain);
    for (const Clause* c : hyps) {
        // Hypotheses that were not recorded under a formula add nothing to the core.
        auto origin = clause_origin.find(c);
        if (origin != clause_origin.end()) {
            found.insert(origin->second);
        }
    }
    core = found;
}

void UnsatCoreStore::clause_to_dimacs(const Clause* c, const hsh::HashSet<int>& skip,
                                      std::vector<int>& out) {
    // With variable 5 skipped, a clause over 2, 5 and a sign-set 0 gives 3 and -1, sorted to {-1,
    // 3}. The shift by one is needed because 0 cannot carry a sign.
    out.clear();
    for (std::uint32_t i = 0; i < c->size(); ++i) {
        const dpll::Lit l = (*c)[i];
        const int v = dpll::lit_var(l);
        if (skip.find(v) != skip.end()) {
            continue;
        }
        out.push_back(dpll::lit_sign(l) ? -(v + 1) : v + 1);
    }
    sortimpl::sort(out.data(), out.size(), [](int a, int b) { return a < b; });
}

void UnsatCoreStore::compute_external() {
    std::vector<int> points;
    dpll_solver->get_backtrack_points(points);
    hsh::HashSet<int> skip;
    for (int v : points) {
        skip.insert(v);
    }

    std::vector<const Clause*> recorded;
    recorded.reserve(clause_origin.size());
    for (const auto& entry : clause_origin) {
        recorded.push_back(entry.first);
    }
    // The order of a hash map over pointers may vary; sorting settles the clause order and,
    // through it, the group numbers.
    sortimpl::sort(recorded.data(), recorded.size(), DimacsClause_lt());

    std::vector<std::vector<int>> clauses;
    std::vector<int> groups;
    std::vector<const Term*> group_formula;
    hsh::HashMap<const Term*, int> group_of;
    std::vector<int> lits;
    for (const Clause* c : recorded) {
        const Term* f = clause_origin.find(c)->second;
        // A new entry starts at 0, which no formula is given, so 0 means not yet numbered. Clauses
        // from f, g, f get groups 1, 2, 1.
        int& g = group_of[f];
        if (g == 0) {
            group_formula.push_back(f);
            g = static_cast<int>(group_formula.size());
        }
        clause_to_dimacs(c, skip, lits);
        clauses.push_back(lits);
        groups.push_back(g);
    }
    // Lemmas go in as group 0, so the extractor can use them without blaming a formula.
    for (const Clause* c : dpll_solver->get_stored_tlemmas()) {
        clause_to_dimacs(c, skip, lits);
        clauses.push_back(lits);
        groups.push_back(0);
    }

    std::vector<int> result;
    if (!(*extractor)(clauses, groups, result)) {
        throw error(EXTRACTOR_FAILED);
    }
    // A group the problem does not have names no formula: the answer is
    // not trusted.
    const int num_groups = static_cast<int>(group_formula.size());
    for (int g : result) {
        if (g < 1 || g > num_groups) {
            throw error(EXTRACTOR_FAILED);
        }
    }
    hsh::HashSet<const Term*> found;
    for (int g : result) {
        found.insert(group_formula[static_cast<std::size_t>(g - 1)]);
    }
    core = found;
}

} // namespace zent
