// The interpolant of an equality conflict, assembled from the colored
// congruence graph: A-factors contribute what A justifies given their
// B-premises, B-factors the interpolants of their argument paths.
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/interpolator.h"
#include "zentrov/utils/textfile.h"

#include <cstdio>
#include <sstream>

namespace zent {
namespace euf {

using itp::TheoryAtomClassifier;

namespace {

// Empties both caches when the request ends, also by an error.
class CacheClearer {
public:
    explicit CacheClearer(Interpolator& itp) : itp_(itp) {}
    ~CacheClearer() {
        // The premise sets point to factor paths that the factorization cache owns, so the sets go
        // before those paths are freed.
        itp_.clear_premise_cache();
        itp_.clear_factorization_cache();
    }
    CacheClearer(const CacheClearer&) = delete;
    CacheClearer& operator=(const CacheClearer&) = delete;

private:
    Interpolator& itp_;
};

} // namespace

// The classifier is set first because both the graph and its coloring ask it for sides. Then the
// disequality is given a side, the proof of the equality becomes a congruence graph, the graph is
// colored, and the interpolant is read off the top path.
const Term* Interpolator::get_interpolant(TheoryAtomClassifier* classifier, EqProof* proof) {
    set_classifier(classifier);
    // A request that ended by an error may have left entries here, as the regular clearing comes
    // after the substitution at the end.
    unsimplified_terms_.clear();
    EufItpGraph graph;
    const Term* p = nullptr;
    EqProof* equality = nullptr;
    bool side_B;
    if (auto n = dynamic_cast<EqNeq*>(proof)) {
        p = n->atom;
        equality = n->proof;
        // The side of the disequality decides between the two constructions below. An atom that is
        // B-colorable counts as B, even if A could have it too.
        const int s = classifier_->classify_atom(p);
        if (s == TheoryAtomClassifier::AB_MIXED || s == UNKNOWN) {
            throw error("AB-mixed term in get_interpolant");
        }
        side_B = TheoryAtomClassifier::is_B_colorable(s);
    } else if (auto n = dynamic_cast<EqNumericNeq*>(proof)) {
        // There is no atom here, so the two unequal terms are classified instead, and p stays
        // null. The conflict counts as B's when both terms are B-colorable.
        equality = n->proof;
        side_B = is_B_term(n->get_left()) && is_B_term(n->get_right());
    } else if (dynamic_cast<EqNumericRel*>(proof)) {
        throw error("EqNumericRel unsupported");
    } else {
        throw error("unrecognized proof");
    }

    make_graph(p, equality, graph);
    EufItpGraph colored;
    make_colored(graph, colored);
    const Term* result;
    {
        // The caches are keyed by the address of a path. A new graph may reuse an address of an
        // old one, so a leftover entry would answer for the wrong path.
        clear_premise_cache();
        clear_factorization_cache();
        // The inner block ends the clearer's life before colored frees the paths that serve as
        // keys.
        CacheClearer clearer(*this);
        if (colored.path->empty()) {
            // l = l proved: the side of the conflict is inconsistent alone.
            result = side_B ? term_manager_->make_true() : term_manager_->make_false();
        } else {
            // With the disequality in B, it is enough to state what A adds to the equality: for
            // one A-edge x -- y the result is x = y. With the disequality in A, its negation has
            // to enter the interpolant: for one B-edge x -- y the result is not x = y.
            result = side_B ? get_B_interpolant(colored, colored.path) : get_A_interpolant(colored);
        }
    }
    // Coloring may have put terms built without simplification into the edges. They are replaced
    // here, once the result is complete, by their simplified forms.
    if (!unsimplified_terms_.empty()) {
        std::vector<const Term*> keys;
        std::vector<const Term*> values;
        for (const auto& entry : unsimplified_terms_) {
            keys.push_back(entry.first);
            values.push_back(entry.second);
        }
        result = term_manager_->substitute(result, keys, values, unsimplified_terms_, true);
        unsimplified_terms_.clear();
    }
    return result;
}

// ---- Caches -------------------------------------------------------------------

Interpolator::FactorList* Interpolator::find_in_factorization_cache(const EufItpPath* path) {
    auto it = factorization_cache_.find(path);
    return it == factorization_cache_.end() ? nullptr : it->second;
}

// The caller fills the list. It lives on the heap, so references to it stay valid when the map
// grows.
Interpolator::FactorList* Interpolator::store_in_factorization_cache(const EufItpPath* path) {
    FactorList* list = new FactorList();
    factorization_cache_[path] = list;
    return list;
}

// Frees the lists and the paths cut for them. A null factor stands for the key itself, which
// belongs to someone else, and deleting null does nothing.
void Interpolator::clear_factorization_cache() {
    for (const auto& entry : factorization_cache_) {
        for (const auto& factor : *entry.second) {
            delete factor.first;
        }
        delete entry.second;
    }
    factorization_cache_.clear();
    scratch_paths_.clear();
}

// Null means that the set was not computed yet. This differs from an empty set, which is the
// answer for an A-path that needs no B-premise.
Interpolator::PathSet* Interpolator::find_in_premise_cache(const EufItpPath* path) {
    auto it = premise_cache_.find(path);
    return it == premise_cache_.end() ? nullptr : it->second;
}

Interpolator::PathSet* Interpolator::store_in_premise_cache(const EufItpPath* path) {
    PathSet* set = new PathSet();
    premise_cache_[path] = set;
    return set;
}

// Deletes the sets but not the paths in them, which belong to the graph, the factorization cache
// or scratch_paths_.
void Interpolator::clear_premise_cache() {
    for (const auto& entry : premise_cache_) {
        delete entry.second;
    }
    premise_cache_.clear();
}

// ---- Factors, premises and interpolants ----------------------------------------

const Interpolator::FactorList& Interpolator::get_factorization(const EufItpGraph& graph,
                                                                EufItpPath* path) {
    // Cuts the path into its longest runs of one color: A A B A gives the factors A A, B and A. A
    // path of one color gives a single factor whose path is null, meaning the path itself, so no
    // copy is made.
    if (FactorList* cached = find_in_factorization_cache(path)) {
        return *cached;
    }
    FactorList& list = *store_in_factorization_cache(path);
    auto color = [&graph](const EufItpEdge& e) {
        auto it = graph.colors.find(e);
        return it != graph.colors.end() && it->second;
    };
    // An empty path counts as one B-factor. It then becomes its own premise, and path_to_term
    // turns it into true.
    if (path->empty()) {
        list.emplace_back(nullptr, true);
        return list;
    }
    std::size_t start = 0;
    for (std::size_t k = 1; k <= path->size(); ++k) {
        // The test for the end comes first, so that no edge behind the last one is read. For A A B
        // A, runs are closed at k = 2, 3 and 4.
        if (k == path->size() || color((*path)[k]) != color((*path)[start])) {
            if (start == 0 && k == path->size()) {
                list.emplace_back(nullptr, color((*path)[0]));
            } else {
                list.emplace_back(new EufItpPath(path->begin() + static_cast<long>(start),
                                                 path->begin() + static_cast<long>(k)),
                                  color((*path)[start]));
            }
            start = k;
        }
    }
    return list;
}

// Goes one level down: to the factors if there are several, otherwise to the argument paths of the
// edges. Several factors always have paths of their own, as null is used just for a single one. A
// null argument path is an argument equal to itself and adds nothing.
void Interpolator::append_parts(const EufItpGraph& graph, const EufItpPath* path,
                                const FactorList& factors, std::vector<EufItpPath*>& out) const {
    if (factors.size() > 1) {
        for (const auto& factor : factors) {
            out.push_back(factor.first);
        }
        return;
    }
    for (const EufItpEdge& e : *path) {
        auto it = graph.parents.find(e);
        if (it == graph.parents.end()) {
            continue;
        }
        for (EufItpPath* a : it->second) {
            if (a) {
                out.push_back(a);
            }
        }
    }
}

const Interpolator::PathSet& Interpolator::get_B_premise_set(const EufItpGraph& graph,
                                                             EufItpPath* path) {
    // Finds the B-paths on which A's part of the path rests. The stack replaces recursion: a path
    // stays on it until the sets of its parts are cached, and is then visited again to unite them.
    std::vector<EufItpPath*> stack{path};
    std::vector<EufItpPath*> parts;
    while (!stack.empty()) {
        EufItpPath* x = stack.back();
        // A path reached through two parents may be stacked twice; the second copy is dropped
        // here.
        if (find_in_premise_cache(x)) {
            stack.pop_back();
            continue;
        }
        const FactorList& factors = get_factorization(graph, x);
        parts.clear();
        // The descent stops at a path that is all B. It is its own premise, and its arguments are
        // not looked at.
        if (factors.size() == 1 && factors[0].second) {
            stack.pop_back();
            store_in_premise_cache(x)->insert(x);
            continue;
        }
        append_parts(graph, x, factors, parts);
        bool pushed = false;
        for (EufItpPath* part : parts) {
            if (!find_in_premise_cache(part)) {
                stack.push_back(part);
                pushed = true;
            }
        }
        if (pushed) {
            continue;
        }
        stack.pop_back();
        PathSet* set = store_in_premise_cache(x);
        for (EufItpPath* part : parts) {
            for (EufItpPath* b : *find_in_premise_cache(part)) {
                set->insert(b);
            }
        }
    }
    return *find_in_premise_cache(path);
}

// Only the two ends matter, as the steps between are implied by the chain. Boolean ends are joined
// by an equivalence instead of an equality.
const Term* Interpolator::path_to_term(const EufItpPath* path) {
    if (path->empty()) {
        return term_manager_->make_true();
    }
    const Term* x = path->front().source;
    const Term* y = path->back().target;
    if (x->get_symbol()->get_output_type() == term_manager_->get_bool_type()) {
        return term_manager_->make_iff(x, y);
    }
    return make_interface_equality(term_manager_, x, y);
}

const Term* Interpolator::conjoin_premise_equalities(const PathSet& premises) {
    const Term* c = term_manager_->make_true();
    for (const EufItpPath* b : premises) {
        c = term_manager_->make_and(c, path_to_term(b));
    }
    return c;
}

// States that the B-premises imply the equality of the ends. If A derives f(x) = f(y) from B's x =
// y, this is not x = y or f(x) = f(y).
const Term* Interpolator::get_A_justification(const EufItpGraph& graph, EufItpPath* path) {
    const Term* c = conjoin_premise_equalities(get_B_premise_set(graph, path));
    return term_manager_->make_or(term_manager_->make_not(c), path_to_term(path));
}

// Builds the conjunction of what A has to supply for B to derive the equality of the ends. An
// A-path gives its justification and the interpolants of its B-premises; a mixed path gives those
// of its factors; a B-path gives those of its argument paths. Each distinct path is computed once
// per call.
const Term* Interpolator::get_B_interpolant(const EufItpGraph& graph, EufItpPath* path) {
    TermManager& tm = *term_manager_;
    hsh::HashMap<const EufItpPath*, const Term*> done;
    std::vector<EufItpPath*> stack{path};
    std::vector<EufItpPath*> parts;
    while (!stack.empty()) {
        EufItpPath* x = stack.back();
        if (done.find(x) != done.end()) {
            stack.pop_back();
            continue;
        }
        // This reference is still good after get_B_premise_set has added entries to the cache,
        // since the lists do not move.
        const FactorList& factors = get_factorization(graph, x);
        const bool single_A = factors.size() == 1 && !factors[0].second;
        parts.clear();
        if (single_A) {
            for (EufItpPath* b : get_B_premise_set(graph, x)) {
                parts.push_back(b);
            }
        } else {
            append_parts(graph, x, factors, parts);
        }
        bool pushed = false;
        for (EufItpPath* part : parts) {
            if (done.find(part) == done.end()) {
                stack.push_back(part);
                pushed = true;
            }
        }
        if (pushed) {
            continue;
        }
        stack.pop_back();
        const Term* t = single_A ? get_A_justification(graph, x) : tm.make_true();
        for (EufItpPath* part : parts) {
            // Each part is in done by now: a missing one would have been pushed above and this
            // path put off.
            t = tm.make_and(t, done[part]);
        }
        done[x] = t;
    }
    return done[path];
}

// For a disequality that belongs to A. The path must not be empty; get_interpolant handles that
// case itself.
const Term* Interpolator::get_A_interpolant(const EufItpGraph& graph) {
    TermManager& tm = *term_manager_;
    EufItpPath* path = graph.path;
    const long n = static_cast<long>(path->size());
    long first = n;
    long last = -1;
    for (long k = 0; k < n; ++k) {
        auto it = graph.colors.find((*path)[static_cast<std::size_t>(k)]);
        if (it != graph.colors.end() && it->second) {
            first = std::min(first, k);
            last = k;
        }
    }
    // B-edges at both ends mean that the ends are B's terms as well, so the whole equality can be
    // denied directly.
    if (first == 0 && last == n - 1) {
        return tm.make_and(get_B_interpolant(graph, path), tm.make_not(path_to_term(path)));
    }
    // A1 before the first B-edge, the B-middle, A2 after the last B-edge.
    auto a1 = std::make_unique<EufItpPath>();
    auto middle = std::make_unique<EufItpPath>();
    auto a2 = std::make_unique<EufItpPath>();
    if (last < 0) {
        *a1 = *path;
    } else {
        // With the colors A B A B A, first is 1 and last is 3: a1 gets edge 0, the middle edges 1
        // to 3 and a2 edge 4. The middle may thus contain A-edges.
        a1->assign(path->begin(), path->begin() + first);
        middle->assign(path->begin() + first, path->begin() + last + 1);
        a2->assign(path->begin() + last + 1, path->end());
    }
    const Term* u = middle->empty() ? tm.make_true() : get_B_interpolant(graph, middle.get());
    const Term* premise_itps = tm.make_true();
    const Term* premise_eqs = tm.make_true();
    for (EufItpPath* part : {a1.get(), a2.get()}) {
        if (part->empty()) {
            continue;
        }
        // The outer parts are A's own reasoning, so of them just the B-premises enter the result,
        // by interpolant and by equality.
        for (EufItpPath* b : get_B_premise_set(graph, part)) {
            premise_itps = tm.make_and(premise_itps, get_B_interpolant(graph, b));
            premise_eqs = tm.make_and(premise_eqs, path_to_term(b));
        }
    }
    // The cut paths are cache keys until the caches are cleared: they stay
    // alive as long as the graph.
    scratch_paths_.push_back(std::move(a1));
    scratch_paths_.push_back(std::move(middle));
    scratch_paths_.push_back(std::move(a2));
    // The middle was pushed second of three, hence the index. If it is empty its equality is true,
    // and the last clause shrinks to the denial of the premises.
    const Term* middle_eq = path_to_term(scratch_paths_[scratch_paths_.size() - 2].get());
    return tm.make_and(
        u, tm.make_and(premise_itps, tm.make_or(tm.make_not(premise_eqs), tm.make_not(middle_eq))));
}

// ---- Checking by hand ----------------------------------------------------------

void Interpolator::debug_dump_interpolation_check(EqProof* proof, const Term* interpolant) {
    // Numbers the file pairs of one run from 000, so that later checks do not overwrite earlier
    // ones.
    static unsigned counter = 0;
    const unsigned k = counter++;
    TermManager& tm = *term_manager_;
    hsh::HashSet<const Term*> constraints;
    if (auto n = dynamic_cast<EqNeq*>(proof)) {
        extract_constraints(n->proof, constraints);
        constraints.insert(tm.make_not(n->atom));
    } else if (auto n = dynamic_cast<EqNumericNeq*>(proof)) {
        extract_constraints(n->proof, constraints);
    }
    const Term* a = tm.make_true();
    const Term* b = tm.make_true();
    for (const Term* c : constraints) {
        bool positive;
        const int s = classifier_->classify_atom(strip_negations(c, positive));
        // B is tested first, so a constraint both sides could have goes to B, as in the edge
        // colors of do_make_graph.
        if (TheoryAtomClassifier::is_B_colorable(s)) {
            b = tm.make_and(b, c);
        } else if (TheoryAtomClassifier::is_A_colorable(s)) {
            a = tm.make_and(a, c);
        }
    }
    char name[64];
    SmtLib1TermPrinter printer(&tm, nullptr, "QF_UF", "unknown");
    std::snprintf(name, sizeof name, "euf_a_imp_itp.%03u.smt", k);
    std::ostringstream a_text;
    // The interpolant is right on these two counts if a solver finds both files unsatisfiable: A
    // must imply it, and B must contradict it.
    printer.print_formula(a_text, tm.make_and(a, tm.make_not(interpolant)));
    write_text_file(name, a_text.str(), 0666);
    std::snprintf(name, sizeof name, "euf_b_and_itp.%03u.smt", k);
    std::ostringstream b_text;
    printer.print_formula(b_text, tm.make_and(b, interpolant));
    write_text_file(name, b_text.str(), 0666);
}

} // namespace euf
} // namespace zent
