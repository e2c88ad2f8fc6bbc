// Craig interpolants of equality conflicts from colored congruence graphs,
// and the split of conflicts over AB-mixed interface equalities.
#ifndef ZENTROV_THEORY_EUF_INTERPOLATOR_H
#define ZENTROV_THEORY_EUF_INTERPOLATOR_H

#include "zentrov/terms/term.h"
#include "zentrov/theory/euf/eqproof.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hash.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class TermManager;
class Symbol;

namespace itp {
class TheoryAtomClassifier;
class EqItpMap;
} // namespace itp

namespace euf {

class Solver;

class Interpolator {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // The classifier's answer for something on neither side.
    static constexpr int UNKNOWN = 4;

    // Unordered: an edge and its reverse are one key.
    struct EufItpEdge {
        const Term* source;
        const Term* target;

        bool operator==(const EufItpEdge& o) const {
            return low() == o.low() && high() == o.high();
        }
        std::size_t hash() const {
            return reinterpret_cast<std::uintptr_t>(source) ^
                   reinterpret_cast<std::uintptr_t>(target);
        }
        const Term* low() const { return source < target ? source : target; }
        const Term* high() const { return source < target ? target : source; }
    };

    // Each edge's target is the next edge's source; empty for a trivial
    // equality. Paths are shared and keyed by address.
    using EufItpPath = std::vector<EufItpEdge>;
    using PathList = std::vector<EufItpPath*>;

    struct EufItpGraph {
        EufItpGraph() = default;
        EufItpGraph(const EufItpGraph&) = delete;
        EufItpGraph& operator=(const EufItpGraph&) = delete;
        // Frees the main path and every argument path, each once.
        ~EufItpGraph();

        // From the left to the right side of the proved equality.
        EufItpPath* path = nullptr;
        // Per congruence edge its argument paths by position, null where
        // both arguments are one term; basic edges have no entry.
        hsh::HashMap<EufItpEdge, PathList, Hasher> parents;
        // true: B-colored.
        hsh::HashMap<EufItpEdge, bool, Hasher> colors;
    };

    // Factors of a path in order with their color (true: B); a path of one
    // color is the single factor (null, color).
    using FactorList = std::vector<std::pair<EufItpPath*, bool>>;

    // Paths in insertion order, each once.
    class PathSet {
    public:
        bool insert(EufItpPath* p) {
            if (members_.find(p) != members_.end()) {
                return false;
            }
            members_.insert(p);
            items_.push_back(p);
            return true;
        }
        std::vector<EufItpPath*>::const_iterator begin() const { return items_.begin(); }
        std::vector<EufItpPath*>::const_iterator end() const { return items_.end(); }
        std::size_t size() const { return items_.size(); }

    private:
        std::vector<EufItpPath*> items_;
        hsh::HashSet<const EufItpPath*> members_;
    };

    Interpolator(TermManager* term_manager, Solver* solver);
    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;
    ~Interpolator();

    void set_classifier(itp::TheoryAtomClassifier* classifier) { classifier_ = classifier; }

    // The interpolant of one conflict: an EqNeq or an EqNumericNeq.
    const Term* get_interpolant(itp::TheoryAtomClassifier* classifier, EqProof* proof);
    // (first, second), one reference each for the caller: the proof itself
    // and null when nothing was split; the re-derived conflict and null when
    // a hypothesis had been split; the A part and the B part when the
    // conflict's atom is an AB-mixed equality (recorded in the map).
    std::pair<EqProof*, EqProof*> split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                                    EqProof* proof, itp::EqItpMap& map);

    // ---- Congruence graphs -------------------------------------------------
    // p: the atom asserted false, null for a clash of numerals.
    void make_graph(const Term* p, EqProof* proof, EufItpGraph& graph);
    bool make_colored(const EufItpGraph& graph, EufItpGraph& colored);
    bool do_make_graph(const Term* p, EqProof* proof, EufItpGraph& graph,
                       const hsh::HashSet<const Term*>* sources);
    // The same equality derived again in the private solver from the
    // hypotheses alone; one reference for the caller.
    EqProof* recompute_proof(const Term* p, EqProof* proof, hsh::HashSet<const Term*>& hyps);
    bool are_compatible(const Term* a, const Term* b);
    // The common term where the path is split; left and right are new paths
    // or null.
    const Term* split_AB_mixed_path(const EufItpPath* path, EufItpPath*& left, EufItpPath*& right);
    const Term* make_term_nosimpl(const Symbol* f, const std::vector<const Term*>& args);

    // ---- Assembling the interpolant -----------------------------------------
    const FactorList& get_factorization(const EufItpGraph& graph, EufItpPath* path);
    const PathSet& get_B_premise_set(const EufItpGraph& graph, EufItpPath* path);
    const Term* get_A_justification(const EufItpGraph& graph, EufItpPath* path);
    const Term* path_to_term(const EufItpPath* path);
    const Term* get_B_interpolant(const EufItpGraph& graph, EufItpPath* path);
    const Term* get_A_interpolant(const EufItpGraph& graph);

    FactorList* find_in_factorization_cache(const EufItpPath* path);
    FactorList* store_in_factorization_cache(const EufItpPath* path);
    void clear_factorization_cache();
    PathSet* find_in_premise_cache(const EufItpPath* path);
    PathSet* store_in_premise_cache(const EufItpPath* path);
    void clear_premise_cache();

    // Adds the atom of every hypothesis of the proof; an atom asserted false
    // is added under its negation.
    void extract_constraints(EqProof* proof, hsh::HashSet<const Term*>& out);

    // ---- Debugging aids -----------------------------------------------------
    void dump_edge(const EufItpEdge& e, std::ostream& out) const;
    void dump_path(const EufItpPath* p, std::ostream& out) const;
    void dump_graph(const EufItpGraph& g, std::ostream& out) const;
    std::string edge_to_str(const EufItpEdge& e) const;
    std::string path_to_str(const EufItpPath* p) const;
    std::string graph_to_str(const EufItpGraph& g) const;
    void do_dump_proof(const EqProof* proof, int depth) const;
    void dump_proof(const EqProof* proof) const;
    // Writes "euf_a_imp_itp.NNN.smt" and "euf_b_and_itp.NNN.smt" in the
    // working directory: both unsatisfiable when the interpolant is right.
    void debug_dump_interpolation_check(EqProof* proof, const Term* interpolant);

private:
    using TermMap = hsh::HashMap<const Term*, const Term*>;

    // The hypothesis of a step: its atom, and whether the step says the
    // atom is false (its sides are the atom and the constant false).
    std::pair<const Term*, bool> hypothesis(const EqHyp* h) const;
    const Term* strip_negations(const Term* t, bool& positive) const;
    int classify(const Term* t, bool all_symbols) const;
    bool is_B_term(const Term* t) const;
    std::pair<EqProof*, EqProof*> do_split(EqNeq* neq, EqNumericNeq* numeric, const Term* atom,
                                           bool mixed, itp::EqItpMap& map);
    const Term* conjoin_premise_equalities(const PathSet& premises);
    // The paths a path's premises and interpolant are made of: its factors
    // when it has several, else the argument paths of its congruence edges.
    void append_parts(const EufItpGraph& graph, const EufItpPath* path, const FactorList& factors,
                      std::vector<EufItpPath*>& out) const;
    // Calls visit on every hypothesis step of the proof, each once; raises
    // the message on a step of another kind.
    void for_each_hypothesis(EqProof* proof, const char* unknown_step,
                             const std::function<void(const EqHyp*)>& visit) const;

    hsh::HashMap<const EufItpPath*, FactorList*> factorization_cache_;
    hsh::HashMap<const EufItpPath*, PathSet*> premise_cache_;
    TermManager* term_manager_;
    Solver* solver_;
    itp::TheoryAtomClassifier* classifier_;
    std::unique_ptr<Solver> private_solver_;
    TermMap unsimplified_terms_;
    std::vector<const Term*> explanation_scratch_;
    hsh::HashSet<const Term*> constraints_;
    // Paths cut out by get_A_interpolant: cache keys until the caches are
    // cleared.
    std::vector<std::unique_ptr<EufItpPath>> scratch_paths_;
};

// path_to_str of the interpolator, under a plain name a debugger can call.
std::string path_to_str_wrap(const Interpolator& interpolator,
                             const Interpolator::EufItpPath* path);

} // namespace euf
} // namespace zent

#endif
