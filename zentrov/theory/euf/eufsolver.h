// The e-graph: an incremental, backtrackable congruence closure over the
// terms of one term manager, with disequalities, numerals, deduced atoms,
// explanations and proofs.
#ifndef ZENTROV_THEORY_EUF_EUFSOLVER_H
#define ZENTROV_THEORY_EUF_EUFSOLVER_H

#include "zentrov/terms/term.h"
#include "zentrov/theory/euf/eqnode.h"
#include "zentrov/theory/euf/eqproof.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/memorypool.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace zent {

class TermManager;

namespace euf {

// Chooses the representative of a merged class: called with the two
// representatives, it leaves the survivor in the first reference and the
// absorbed one in the second.
class EqRootSelector {
public:
    virtual ~EqRootSelector() = default;
    virtual void operator()(EqNode*& first, EqNode*& second) = 0;
};

// Receives the equalities that the e-graph deduces, with the undo-stack size
// plus one at deduction time.
class EqPropagator {
public:
    virtual ~EqPropagator() = default;
    virtual bool propagate(const Term* a, const Term* b, std::uint64_t level) = 0;
};

class Solver {
public:
    struct pending_eq {
        EqNode* first;
        EqNode* second;
    };

    enum UndoKind : std::uint8_t {
        UNDO_CHECKPOINT = 0,
        UNDO_SYMBOL = 1,
        UNDO_CONS = 2,
        UNDO_TELL = 3,
        UNDO_MERGE = 4,
        UNDO_EQ = 5,
        UNDO_NEQ = 6,
        UNDO_PROOF = 7,
        UNDO_SHORTCUT = 8,
    };

    union undo_operand {
        EqNode* node;
        const Term* term;
        DiseqElement* element;
    };

    // Each cell carries just what its reversal needs.
    struct undo_cell {
        std::uint8_t kind;
        undo_operand first;
        undo_operand second;
        undo_operand third;
        undo_operand fourth;
    };

    // Cells in chunks that stay allocated for reuse until destruction.
    class UndoStack {
    public:
        static constexpr unsigned CHUNK_CELLS = 1622;

        UndoStack();
        UndoStack(const UndoStack&) = delete;
        UndoStack& operator=(const UndoStack&) = delete;
        ~UndoStack();

        void push(const undo_cell& cell);
        // Removes the top cell and returns a copy of it; the stack is not
        // empty.
        undo_cell pop();
        const undo_cell& at(std::uint64_t i) const;
        std::uint64_t size() const { return count; }
        bool empty() const { return count == 0; }
        std::size_t chunk_count() const;

    private:
        struct Chunk {
            Chunk* prev;
            Chunk* next;
            undo_cell cells[CHUNK_CELLS];
        };

        Chunk* first_;
        Chunk* top_chunk_;
        // Cells used in the top chunk.
        unsigned top_;
        std::uint64_t count;
    };

    // An atom saved for re-telling (bit 0 clear; 0 marks an erased entry)
    // or a level marker 2c+3 (bit 0 set) for level c+1.
    using PendingTermInfo = std::uintptr_t;

    struct hasher {
        static std::uint64_t rotl32(std::uint64_t x) { return (x << 32) | (x >> 32); }
        static std::uint64_t widen(std::int32_t x) {
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
        }
        std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& p) const {
            return rotl32(widen(p.first)) | widen(p.second);
        }
        std::size_t operator()(const std::pair<const Term*, const Term*>& p) const {
            return rotl32(p.first->get_id()) | p.second->get_id();
        }
        // Node pairs hash by class ids, which do not change during one
        // explanation request.
        std::size_t operator()(const std::pair<const EqNode*, const EqNode*>& p) const {
            return rotl32(widen(p.first->class_id)) | widen(p.second->class_id);
        }
    };

    struct Stats {
        std::uint64_t nodes_created = 0;
        std::uint64_t nodes_deleted = 0;
        std::uint64_t asserted_equalities = 0;
        std::uint64_t asserted_inequalities = 0;
        std::uint64_t merges = 0;
        std::uint64_t merges_undone = 0;
        std::uint64_t atoms_retold = 0;
    };

    // Why the solver became inconsistent. The representatives and numerals
    // are set only for numeric conflicts.
    struct ConflictRecord {
        EqNode* first = nullptr;
        EqNode* second = nullptr;
        const Term* atom = nullptr;
        bool numeric = false;
        EqNode* first_rep = nullptr;
        EqNode* second_rep = nullptr;
        const Term* first_num = nullptr;
        const Term* second_num = nullptr;
    };

    // Two consecutive steps of an explained chain, left = middle by the
    // equality atom left_atom and middle = right by right_atom.
    struct TransitivityStep {
        const Term* left;
        const Term* middle;
        const Term* right;
        const Term* left_atom;
        const Term* right_atom;
    };

    using IdPairMap = hsh::HashMap<std::pair<std::int32_t, std::int32_t>, EqNode*, hasher>;
    using TermPair = std::pair<const Term*, const Term*>;
    using NodePair = std::pair<const EqNode*, const EqNode*>;
    using ReasonMap = hsh::HashMap<TermPair, const Term*, hasher>;
    using HypProofMap = hsh::HashMap<TermPair, EqProof*, hasher>;
    using ProofCache = hsh::HashMap<NodePair, EqProof*, hasher>;
    using ImpliedQueue = std::deque<std::pair<const Term*, std::uint64_t>>;

    explicit Solver(TermManager* mgr);
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;
    ~Solver();

    TermManager* get_term_manager() const { return mgr_; }
    // The logger is not owned.
    void set_logger(Logger* logger) { logger_ = logger; }
    // Starts a message of section "EUF_SOLVER" with its prefix.
    Logger& log(int level);
    void set_eq_propagator(EqPropagator* p) { eq_propagator_ = p; }
    EqPropagator* get_eq_propagator() const { return eq_propagator_; }
    void set_root_selector(EqRootSelector* s) { root_selector_ = s; }
    void set_deduction_level(int level) { deduction_level_ = level; }
    int get_deduction_level() const { return deduction_level_; }
    void set_proof_generation(bool on) { proof_generation_ = on; }
    bool get_proof_generation() const { return proof_generation_; }
    void set_record_congruences(bool on) { record_congruences_ = on; }
    bool get_record_congruences() const { return record_congruences_; }
    void set_record_transitivity(bool on) { record_transitivity_ = on; }
    bool get_record_transitivity() const { return record_transitivity_; }
    // An equality atom asserted true between terms already equal is kept as
    // a shortcut: conflicts and the reasons of deduced atoms name it in
    // place of the chain it closes. Only the atoms added here are kept.
    void add_shortcut_atom(const Term* atom) { shortcut_atoms_.insert(atom); }

    // ---- Adding and asserting ----------------------------------------------
    EqNode* tell_atom(const Term* atom);
    // A theory literal; the atom and its arguments have been told.
    void push_constraint(const Term* atom, bool positive);
    // An interface equality between two terms that have nodes.
    void push_constraint(const Term* a, const Term* b, bool positive);
    bool assert_eq(EqNode* a, EqNode* b, const Term* reason);
    bool assert_neq(EqNode* a, EqNode* b, const Term* reason);
    bool check() const { return consistent_; }
    // The next deduced atom: negated when it was deduced false. The level is
    // written only when a place is given.
    bool get_next_implied(const Term*& atom, bool& negated, std::uint64_t* level);

    // ---- Undo and checkpoints ----------------------------------------------
    void backtrack_one(bool keep_told);
    void push_checkpoint();
    void backtrack(std::uint64_t n);
    void backtrack_at(std::uint64_t size);
    void retract_atom(const Term* atom);
    // Drops an atom a backtrack keeps to be told again.
    void forget_kept_atom(const Term* atom);
    void reset();
    void set_backtrack_keep_told(bool on) { keep_told_ = on; }
    bool get_backtrack_keep_told() const { return keep_told_; }
    void set_backtrack_keep_told_checkpoint_limit(std::uint64_t limit);
    std::uint64_t get_checkpoint_count() const { return checkpoints_; }
    std::uint64_t get_undo_stack_size() const { return undo_.size(); }

    // ---- Queries -----------------------------------------------------------
    bool has_node(const Term* t) const {
        return t->get_id() < term_nodes_.size() && term_nodes_[t->get_id()] != nullptr;
    }
    const Term* get_representative(const Term* t) const;
    // Grows whenever the node or the representative of a watched term, or
    // the node or the class of an array term, may have changed. Watching
    // can't be undone.
    void watch(const Term* t);
    std::uint64_t get_watched_changes() const { return watched_changes_; }
    void get_congruence_class(const Term* t, std::vector<const Term*>& out) const;
    void get_all_representatives(std::vector<const Term*>& out) const;
    bool unmergeable_terms(const Term* a, const Term* b);
    bool collect_disequalities(const Term* a, const Term* b, std::vector<const Term*>& out) const;
    bool get_node_symbol_id(const Term* t, std::int64_t& id) const;
    bool equivalent_symbol_nodes(const Term* a, const Term* b) const;
    const Stats& get_stats() const { return stats_; }
    const ConflictRecord& get_conflict_record() const { return conflict_; }

    // ---- Explanations and proofs ---------------------------------------------
    // Proofs come with one reference for the caller, and only with proof
    // generation on (get_proof always makes one).
    EqProof* get_conflict(std::vector<const Term*>& atoms, bool& negated);
    EqProof* get_congruence_reason(const Term* a, const Term* b, std::vector<const Term*>& atoms);
    EqProof* get_implied_reason(const Term* atom, bool negated, std::vector<const Term*>& atoms,
                                bool& negated_first);
    EqProof* get_implied_reason(const Term* atom, std::uint64_t size, bool negated,
                                std::vector<const Term*>& atoms, bool& negated_first);
    // Throws zent::Exception when the literals are not contradictory.
    EqProof* get_proof(const std::vector<const Term*>& literals);
    EqProof* get_real_proof(const EqConflict& conflict);
    // The congruences used by the latest explanation, each ordered by
    // ascending term id, while congruences are recorded.
    const std::vector<TermPair>& get_recorded_congruences() const { return congruence_pairs_; }
    bool get_top_level_congruence() const { return top_level_; }
    // The pairs of consecutive equality steps of the latest explanation's
    // chains, in the order used, while transitivity is recorded.
    const std::vector<TransitivityStep>& get_recorded_transitivity() const {
        return transitivity_steps_;
    }

    // Standard output: the undo stack and the classes.
    void debug_dump();

protected:
    EqNode* node_of_term(const Term* t, bool create);
    EqNode* get_symbol_node(const Term* t, bool create);
    EqNode* cons(EqNode* car, EqNode* cdr, const Term* t);
    EqNode* get_true_node();
    EqNode* get_false_node();
    // The node of a term when it has one; never creates.
    EqNode* find_node(const Term* t) const {
        return has_node(t) ? term_nodes_[t->get_id()] : nullptr;
    }
    EqNode* existing_true_node() const;
    EqNode* existing_false_node() const;

    bool merge_loop(EqNode* a, EqNode* b, const Term* reason);
    void merge(EqNode* r1, EqNode* r2);
    bool unmergeable(EqNode* a, EqNode* b);
    void try_deductions(EqNode* x, EqNode* y);
    void add_proof_edge(EqNode* x, EqNode* y);
    EqNode* new_node(std::int32_t* id_out);
    DiseqElement* new_element(EqNode* other, const Term* atom);
    std::int64_t symbol_key(const Term* t) const;
    bool is_numeral(const EqNode* n) const;
    TermPair term_key(const Term* a, const Term* b) const {
        return a->get_id() < b->get_id() ? TermPair(a, b) : TermPair(b, a);
    }
    void push_undo(UndoKind kind, undo_operand first = {nullptr}, undo_operand second = {nullptr},
                   undo_operand third = {nullptr}, undo_operand fourth = {nullptr});
    // Pops the top cell, reverses it and returns it.
    undo_cell pop_and_undo(bool keep_told);
    void clear_implied();
    void retell_kept_atoms();
    void undo_merge(EqNode* s, EqNode* d, EqNode* u);
    // With arrays, a term of an array sort counts as watched.
    bool is_watched(const EqNode* n, bool arrays) const;
    // d's members joined or left the class of another root.
    void note_moved_class(const EqNode* d);
    void undo_cons(EqNode* car, EqNode* cdr);
    static void unlink_element(EqNode* rep, DiseqElement* e);

    // Explanations.
    void explain_clear_helpers();
    EqProof* explain_by_trans(EqNode* a, EqNode* b, hsh::HashSet<const Term*>& set);
    EqProof* explain_by_congr(EqNode* x, EqNode* y, hsh::HashSet<const Term*>& set);
    bool explain_find_in_cache(EqNode* a, EqNode* b, ProofCache& cache, EqProof*& proof) const;
    EqProof* explain_edge(EqNode* n, EqNode* parent, hsh::HashSet<const Term*>& set);
    // The chain a .. b of the explanation forest, through its common
    // ancestor w.
    static void forest_path(EqNode* a, EqNode* b, EqNode* w, std::vector<EqNode*>& path);
    // The equality atom between the two terms, when the step between them
    // is one.
    const Term* equality_step_atom(const Term* a, const Term* b, const Term* atom) const;
    // The chain with every live shortcut that skips part of it taken; false,
    // with nothing done, when none does.
    bool explain_path_with_shortcuts(const std::vector<EqNode*>& path,
                                     hsh::HashSet<const Term*>& set, EqProof*& proof);
    void record_transitivity(const std::vector<const Term*>& terms,
                             const std::vector<const Term*>& atoms);
    void note_shortcut(EqNode* a, EqNode* b, const Term* atom);
    EqProof* make_hyp_proof(const Term* atom) const;
    // The hypothesis of one asserted pair: an equality atom also joins its
    // own node to true or false, and that pair is named as it is.
    EqProof* make_pair_hyp(const Term* a, const Term* b, const Term* atom) const;
    const Term* get_hyp(const Term* a, const Term* b) const;
    // Made from the reason table when the cache has none (proof generation
    // switched on after the assertion).
    EqProof* get_hyp_proof(const Term* a, const Term* b);
    bool is_up(const Term* atom) const;
    bool neq_needs_negation(const Term* atom) const;
    bool is_leq(const Term* atom) const;
    // The nearest common ancestor of two nodes of one forest tree.
    static EqNode* common_ancestor(EqNode* a, EqNode* b);
    EqProof* do_get_proof(const std::vector<const Term*>& literals);
    EqProof* conflict_from_record(std::vector<const Term*>& atoms, bool& negated);
    EqProof* implied_false_predicate(const Term* atom, std::vector<const Term*>& atoms,
                                     bool& negated_first);

    TermManager* mgr_;
    Logger own_logger_;
    Logger* logger_;
    EqPropagator* eq_propagator_;
    ObjectPool<EqNode> node_pool_;
    std::int32_t node_counter_;
    MemoryPool<sizeof(DiseqElement)> element_pool_;
    std::vector<pending_eq> pending_;
    std::vector<EqNode*> term_nodes_;
    IdPairMap signature_table_;
    IdPairMap cons_table_;
    ReasonMap reasons_;
    HypProofMap hyp_proofs_;
    hsh::HashMap<std::int64_t, EqNode*> symbol_table_;
    UndoStack undo_;
    bool consistent_;
    ConflictRecord conflict_;
    int deduction_level_;
    ImpliedQueue implied_true_;
    ImpliedQueue implied_false_;
    EqNode* true_node_;
    EqNode* false_node_;
    // Explanation scratch of the current request.
    hsh::HashSet<const Term*> explain_atoms_;
    ProofCache trans_cache_;
    ProofCache congr_cache_;
    std::vector<TermPair> congruence_pairs_;
    bool top_level_;
    bool record_congruences_;
    std::vector<TransitivityStep> transitivity_steps_;
    bool record_transitivity_;
    // Set while a conflict or the reason of a deduced atom is explained:
    // those may name any atom asserted before them. The reason of an
    // equality handed to another theory may not, as it stands for the state
    // in which the equality was deduced.
    bool use_shortcuts_;
    struct Shortcut {
        EqNode* first;
        EqNode* second;
        const Term* atom;
    };
    // In assertion order; each has its undo cell.
    std::vector<Shortcut> shortcuts_;
    hsh::HashSet<const Term*> shortcut_atoms_;
    bool proof_generation_;
    bool retracting_;
    EqRootSelector* root_selector_;
    std::uint64_t checkpoints_;
    bool keep_told_;
    std::uint64_t keep_told_limit_;
    std::vector<PendingTermInfo> kept_atoms_;
    // The entries of kept_atoms_ that are atoms (neither markers nor dropped).
    std::size_t kept_atom_count_ = 0;
    Stats stats_;
    // By term id.
    std::vector<bool> watched_;
    std::uint64_t watched_changes_ = 0;
};

} // namespace euf
} // namespace zent

#endif
