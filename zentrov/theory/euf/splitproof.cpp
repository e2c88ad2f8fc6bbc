// Conflicts over AB-mixed interface equalities: the equality x = y of an
// A-local x and a B-local y is split through a common term m into x = m,
// which A proves, and y = m, which B proves; conflicts that used a split
// equality are derived again from its halves.
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/theory/euf/interpolator.h"

namespace zent {
namespace euf {

using itp::TheoryAtomClassifier;

namespace {

// Drops one reference when the scope ends.
class ProofReleaser {
public:
    // Takes over one reference of the caller; a null proof is accepted and nothing is dropped for
    // it.
    explicit ProofReleaser(EqProof* p) : p_(p) {}
    ~ProofReleaser() {
        if (p_) {
            p_->unref();
        }
    }
    // A copy would drop the same single reference a second time.
    ProofReleaser(const ProofReleaser&) = delete;
    ProofReleaser& operator=(const ProofReleaser&) = delete;

private:
    EqProof* p_;
};

} // namespace

// A hypothesis asserted false enters the set as the negation of its atom, so one set of terms
// carries both polarities; do_split gets atom and sign back through strip_negations. Repeated
// hypotheses collapse into one entry.
void Interpolator::extract_constraints(EqProof* proof, hsh::HashSet<const Term*>& out) {
    for_each_hypothesis(proof, "unexpected proof step in extract_constraints", [&](const EqHyp* h) {
        const auto [atom, positive] = hypothesis(h);
        out.insert(positive ? atom : term_manager_->make_not(atom));
    });
}

// Gathers the hypotheses in constraints_, decides from them and from the atom's class whether
// anything has to be split, and leaves the derivation to do_split.
std::pair<EqProof*, EqProof*> Interpolator::split_mixed_proof(TheoryAtomClassifier* classifier,
                                                              EqProof* proof, itp::EqItpMap& map) {
    set_classifier(classifier);
    constraints_.clear();
    unsimplified_terms_.clear();
    auto neq = dynamic_cast<EqNeq*>(proof);
    auto numeric = dynamic_cast<EqNumericNeq*>(proof);
    const Term* atom = nullptr;
    bool mixed = false;
    if (neq) {
        atom = neq->atom;
        const int s = classify(atom, false);
        if (s == UNKNOWN) {
            throw error("UNKNOWN status returned by the classifier");
        }
        mixed = s == TheoryAtomClassifier::AB_MIXED;
        if (mixed && !term_manager_->is_equality(atom->get_symbol(), nullptr)) {
            throw error("only equalities can be split");
        }
        // An unmixed atom the classifier does not know yet is registered on one side; B is taken
        // whenever its class allows it, A otherwise.
        if (!mixed && classifier_->classify_atom(atom) == UNKNOWN) {
            if (TheoryAtomClassifier::is_B_colorable(s)) {
                classifier_->add_B_atom(atom);
            } else {
                classifier_->add_A_atom(atom);
            }
        }
        extract_constraints(neq->proof, constraints_);
    } else if (numeric) {
        extract_constraints(numeric->proof, constraints_);
    } else {
        throw error("unkown proof step");
    }

    bool needed = mixed;
    for (const Term* c : constraints_) {
        needed = needed || map.find(c) != nullptr;
    }
    // Neither the atom nor a hypothesis is split, so the same proof goes back. The extra reference
    // gives the caller one to drop, as with a newly built proof.
    if (!needed) {
        ++proof->ref_count;
        return {proof, nullptr};
    }
    Solver& s = *private_solver_;
    // The hypotheses are asserted above this checkpoint, and both exits undo it, so the next
    // conflict does not meet them in the private solver.
    s.push_checkpoint();
    try {
        std::pair<EqProof*, EqProof*> result = do_split(neq, numeric, atom, mixed, map);
        s.backtrack(1);
        return result;
    } catch (...) {
        s.backtrack(1);
        throw;
    }
}

std::pair<EqProof*, EqProof*> Interpolator::do_split(EqNeq* neq, EqNumericNeq* numeric,
                                                     const Term* atom, bool mixed,
                                                     itp::EqItpMap& map) {
    Solver& s = *private_solver_;
    auto tell = [&s](const Term* t) {
        if (!s.has_node(t)) {
            s.tell_atom(t);
        }
    };
    // The first pass gives every term a node, the second asserts. A split x = y is replaced by x =
    // m and y = m, taken from its a_part, b_part and c_part.
    for (const Term* c : constraints_) {
        if (const itp::EqItpInfo* info = map.find(c)) {
            tell(info->a_part);
            tell(info->b_part);
            tell(info->c_part);
        } else {
            bool positive;
            tell(strip_negations(c, positive));
        }
    }
    for (const Term* c : constraints_) {
        if (const itp::EqItpInfo* info = map.find(c)) {
            s.push_constraint(info->a_part, info->c_part, true);
            s.push_constraint(info->b_part, info->c_part, true);
        } else {
            bool positive;
            const Term* a = strip_negations(c, positive);
            s.push_constraint(a, positive);
        }
    }
    const bool ok = s.check();
    if (atom) {
        tell(atom);
    }
    explanation_scratch_.clear();
    // A clash during the check is expected for a conflict of numerals, which has no atom; for an
    // EqNeq the hypotheses have to be consistent and merely imply the equality.
    if (!ok) {
        if (!numeric) {
            throw error("unexpected conflict in splitting a proof");
        }
        bool negated;
        return {s.get_conflict(explanation_scratch_, negated), nullptr};
    }
    if (!neq) {
        // The halves imply every split equality: the clash must come back.
        throw error("unexpected conflict in splitting a proof");
    }
    // Two terms count as equal when both have nodes with one representative; the node tests come
    // first so that no representative is asked for an unknown term.
    auto joined = [&s](const Term* l, const Term* r) {
        return s.has_node(l) && s.has_node(r) && s.get_representative(l) == s.get_representative(r);
    };
    if (!mixed) {
        if (!joined(neq->get_left(), neq->get_right())) {
            throw error("unexpected conflict in splitting a proof");
        }
        EqProof* r =
            s.get_congruence_reason(neq->get_left(), neq->get_right(), explanation_scratch_);
        return {new EqNeq(atom, r, neq->other), nullptr};
    }

    // The equality of the atom's two sides, also when the conflict put the
    // atom itself at true.
    const Term* u = atom->get_child(0);
    const Term* w = atom->get_child(1);
    if (!joined(u, w)) {
        throw error("unexpected conflict in splitting a proof");
    }
    EqProof* r = s.get_congruence_reason(u, w, explanation_scratch_);
    // The proof is needed just to build the graph. Declared before the graphs, the releaser runs
    // after their destructors, and it also covers the throws below.
    ProofReleaser release(r);
    EufItpGraph graph;
    make_graph(atom, r, graph);
    EufItpGraph colored;
    make_colored(graph, colored);
    // x becomes the A end and y the B end, whichever way round the atom lists them.
    const Term* x = u;
    const Term* y = w;
    if (is_B_term(u)) {
        x = w;
        y = u;
    }
    // The first B-colorable term from the x end of the path.
    const Term* m = nullptr;
    // The path may start at either end. For x-a, a-m, m-y the targets are read forward, for y-m,
    // m-a, a-x the sources backward; both visit a, then m, and stop at m if a is not B-colorable.
    const EufItpPath& path = *colored.path;
    if (!path.empty() && path.front().source == x) {
        for (auto it = path.begin(); !m && it != path.end(); ++it) {
            m = is_B_term(it->target) ? it->target : nullptr;
        }
    } else {
        for (auto it = path.rbegin(); !m && it != path.rend(); ++it) {
            m = is_B_term(it->source) ? it->source : nullptr;
        }
    }
    // An empty path leaves m null, and m == y means that no earlier term on the path is shared.
    if (!m || m == y) {
        throw error("no common term to split a proof through");
    }
    TermManager* tm = term_manager_;
    const Term* eA = make_interface_equality(tm, x, m);
    const Term* eB = make_interface_equality(tm, y, m);
    itp::EqItpInfo info;
    // Recorded under the atom, so a later conflict with this equality among its hypotheses finds
    // the entry and asserts the two halves instead.
    info.a_part = x;
    info.b_part = y;
    info.c_part = m;
    map.insert(atom, info);
    // m comes from the colored graph, so it gets a node if it lacks one before reasons are asked
    // for it.
    tell(m);
    EqProof* rA = s.get_congruence_reason(x, m, explanation_scratch_);
    EqProof* rB = s.get_congruence_reason(y, m, explanation_scratch_);
    std::pair<EqProof*, EqProof*> result{new EqNeq(eA, rA, nullptr), new EqNeq(eB, rB, nullptr)};
    classifier_->add_A_atom(eA);
    classifier_->add_B_atom(eB);
    return result;
}

} // namespace euf
} // namespace zent
