// The axiom-instantiation array engine. It decides no equality itself: the
// equality solver keeps the congruence classes, and the engine records the
// array terms, writes, reads, constant arrays and applications over arrays
// of the told atoms, from which instances of the array axioms are made as
// lemma records for the array front.
#ifndef ZENTROV_THEORY_ARR_ARRSOLVER_H
#define ZENTROV_THEORY_ARR_ARRSOLVER_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/theory/arr/arrsolverbase.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class DataType;
class TermManager;
class TerminationTest;

namespace euf {
class Solver;
}

namespace arr {

class ModelComputer;
class ModelBuilder;

// Whether the writes of the chains of x and y (two arrays over constant
// bases) may cover every value of their index sort, so that the two may be
// equal although their bases differ.
bool writes_may_cover(const TermManager& tm, const Term* x, const Term* y);
// The array under every write of the chain t (t itself when it is no write).
const Term* chain_bottom(const TermManager& tm, const Term* t);

class Solver : public ArrSolverBase {
public:
    // ---- Lemma records ---------------------------------------------------------
    // A record is identified by its first two fields; the others ride along.

    // write(a, i, e) and its own index i: write[i] = e.
    struct WriteLemma {
        const Term* write;
        const Term* index;
        bool operator==(const WriteLemma& o) const { return write == o.write && index == o.index; }
    };
    // write(a, i, e) and an index j: i = j or a[j] = write[j].
    struct RoWLemma {
        const Term* write;
        const Term* index;
        bool operator==(const RoWLemma& o) const { return write == o.write && index == o.index; }
    };
    // Two arrays, the smaller id first: equal, or different at a fresh index.
    // diseqs: disequality atoms between the two classes, when asked for.
    struct ExtLemma {
        const Term* first;
        const Term* second;
        std::vector<const Term*> diseqs;
        bool operator==(const ExtLemma& o) const { return first == o.first && second == o.second; }
    };
    // Two arrays, the smaller id first, and the term tied to each: if the
    // arrays are equal, so are the terms.
    struct ConstLemma {
        const Term* first;
        const Term* second;
        const Term* first_value;
        const Term* second_value;
        // All four fields: two reads of one array equal to a constant
        // array are two lemmas.
        bool operator==(const ConstLemma& o) const {
            return first == o.first && second == o.second && first_value == o.first_value &&
                   second_value == o.second_value;
        }
    };

    struct ArrLemma_hasher {
        static std::size_t of(const Term* a, const Term* b) {
            return (a->get_id() << 32) + b->get_id();
        }
        std::size_t operator()(const WriteLemma& l) const { return of(l.write, l.index); }
        std::size_t operator()(const RoWLemma& l) const { return of(l.write, l.index); }
        std::size_t operator()(const ExtLemma& l) const { return of(l.first, l.second); }
        std::size_t operator()(const ConstLemma& l) const { return of(l.first, l.second); }
    };

    // The added and removed counters are kept by the front.
    struct ArrayStats {
        std::uint64_t wr_added = 0;
        std::uint64_t wr_removed = 0;
        std::uint64_t row_added = 0;
        std::uint64_t row_removed = 0;
        std::uint64_t ext_added = 0;
        std::uint64_t ext_removed = 0;
        std::uint64_t wit_execs = 0;
        std::uint64_t wit_impact = 0;
        std::uint64_t nonlinear_execs = 0;
        std::uint64_t nonlinear_impact = 0;
        std::uint64_t ext_arg_execs = 0;
        std::uint64_t ext_arg_impact = 0;
        std::uint64_t foreign_execs = 0;
        std::uint64_t foreign_impact = 0;
        std::uint64_t row_type1_added = 0;
        std::uint64_t row_type2_added = 0;
        std::uint64_t const_added = 0;
        std::uint64_t const_removed = 0;
    };

    // The stratum of an array sort, and of the index and element sorts it
    // passed its stratum on to, with the number of told terms and sorts
    // behind it.
    struct ArrSort {
        std::uint64_t count = 0;
        std::uint64_t stratum = 0;
        // Whether this entry counts among those of its index and element
        // sorts; an entry made by passing a stratum on does not.
        bool holds_parts = false;
    };

    using TermCount = hsh::HashMap<const Term*, std::uint64_t>;
    using TermSet = hsh::HashSet<const Term*>;
    // Application -> position of the array among its arguments.
    using ArgPositions = hsh::HashMap<const Term*, std::uint64_t>;

    // Nothing is owned but a logger of its own.
    Solver(Configuration::Theory::Arr* config, TermManager* mgr, euf::Solver* euf);
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;
    ~Solver() override;

    // ---- Settings --------------------------------------------------------------
    // Not owned; the engine's own logger is deleted.
    void set_logger(Logger* logger);
    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }
    // Not owned.
    void set_model_computer(ModelComputer* computer) { model_computer_ = computer; }

    // ---- Atoms -----------------------------------------------------------------
    // True when some subterm of the atom concerns arrays.
    bool tell_atom(const Term* atom);
    // Takes back what tell_atom of the atom recorded.
    bool remove_atom(const Term* atom);
    // Removes every recorded write and read.
    void remove_atoms();
    bool do_tell_atom(const Term* t);
    bool do_remove_atom(const Term* t);
    // Like tell_atom and remove_atom, but the tables count a subterm once
    // however many held atoms share it, so that an atom costs the walk of
    // what no held atom has yet. Not mixed with tell_atom and remove_atom
    // on one engine.
    bool hold_atom(const Term* atom);
    bool release_atom(const Term* atom);

    // ---- Counting ----------------------------------------------------------------
    bool add_inst(TermCount& table, const Term* t, bool create);
    // True when t is new.
    bool add_inst(TermCount& table, const Term* t);
    // True when the last instance went.
    bool remove_inst(TermCount& table, const Term* t);
    bool add_read(const Term* array, const Term* read, bool create);
    bool remove_read(const Term* array, const Term* read);

    // ---- Checks and models ---------------------------------------------------------
    // The engine finds no conflict of its own.
    bool check() const { return consistent_; }
    bool equal_in_model(const Term* a, const Term* b) const;
    // Unless `checked` is false, a model that breaks an axiom is an error.
    void build_model(bool checked = true);
    // Whether an array term is told.
    bool has_arrays() const { return arrays_.size() != 0; }
    void build_abstract_model() {}
    const Term* get_model_value(const Term* t);

    // ---- Lemmas --------------------------------------------------------------------
    // Each clears out, appends the new records and answers whether it made
    // any. Stopped by the termination test, a generator takes back the
    // records it put into its instantiated set.
    bool generate_write_lemmas(std::vector<WriteLemma>& out);
    bool generate_const_lemmas(std::vector<ConstLemma>& out);
    bool generate_row_lemmas(std::vector<RoWLemma>& out);
    // A record that `ignored` rejects is still handed out, but makes no
    // pass count as having made records, so that the next pass still runs.
    // `loose` tells the disequality atoms that the model may leave out: a
    // witness that rests on one keeps no two arrays apart.
    bool generate_ext_lemmas(std::vector<ExtLemma>& out,
                             const std::function<bool(const ExtLemma&)>& ignored = {},
                             const std::function<bool(const Term*)>& loose = {});
    // The records of write w from the reads of b's class; budget 0 is none.
    std::uint64_t generate_row_lemmas(const Term* w, const Term* b, std::vector<RoWLemma>& out,
                                      hsh::HashSet<RoWLemma, ArrLemma_hasher>& seen,
                                      std::uint64_t budget);
    bool do_generate_ext_lemmas(std::vector<ExtLemma>& out,
                                hsh::HashSet<ExtLemma, ArrLemma_hasher>& seen, bool cross,
                                const std::function<bool(const ExtLemma&)>& ignored = {},
                                const std::function<bool(const Term*)>& loose = {});
    // Whether a member of the class of rep is an argument of an application
    // of an uninterpreted function.
    bool is_function_argument(const Term* rep) const;
    // Records {y, c, chain, chain over c} for the write chains over a base
    // y that is equal to a constant array c in the current classes; with
    // `across_chains` also where the chain's class holds another write
    // chain whose base is, or is under a chain equal to, a constant array.
    void collect_rebased_chains(std::vector<ConstLemma>& out, bool across_chains);
    // Records {t, c, y, y as c written at t's indices} for the write chains
    // t over a base y that are equal to a constant array c, where another
    // chain over y's class is equal to a constant array over another value.
    void collect_unwritten_bases(std::vector<ConstLemma>& out);
    // The write chain t with its base array replaced by base.
    const Term* rebase_chain(const Term* t, const Term* base);
    const Term* constant_chain_of(const Term* y, hsh::HashSet<const Term*>& visited);
    bool reaches_class(const Term* t, const Term* ry, hsh::HashSet<const Term*>& visited);
    bool check_ext_arg_condition(const Term* a, const Term* b);
    bool check_foreign(const Term* a, const Term* b);
    bool find_witness(const Term* a, const Term* b,
                      const std::function<bool(const Term*)>& loose = {});
    // Whether a read of each set has equal indices and an unmergeable value;
    // the last such pair goes to the result places that are given. With
    // `loose`, two values count only when they are distinct numerals or kept
    // apart by a disequality atom that is not loose.
    bool unmergeable_indicies(const TermSet& reads_a, const TermSet& reads_b, const Term** out_a,
                              const Term** out_b,
                              const std::function<bool(const Term*)>& loose = {});
    // Whether two arrays over different constant bases, equal in the
    // equality solver, were left without a lemma by the last constant-array
    // generation because their writes may cover the index sort.
    bool has_undecided_pair() const;
    // For each undecided pair whose write has none yet, a read-over-write
    // record of the write at a fresh index.
    bool generate_probe_lemmas(std::vector<RoWLemma>& out);
    // The rebased chains that compare two write chains of one class over
    // bases equal to constant arrays: asked only when no other record is
    // due, since their chains add terms to the search.
    bool generate_chain_lemmas(std::vector<ConstLemma>& out);
    // Forget an instance, so that it may be made again.
    void remove_write_lemma(const WriteLemma& rec) {
        write_lemmas_.erase(rec);
        write_scan_valid_ = false;
    }
    void remove_row_lemma(const RoWLemma& rec) {
        row_lemmas_.erase(rec);
        note_row_change(row_scan_.dropped, rec.write);
    }
    void remove_ext_lemma(const ExtLemma& rec) { ext_lemmas_.erase(rec); }
    void remove_const_lemma(const ConstLemma& rec) { const_lemmas_.erase(rec); }
    ArrayStats* get_stats() { return &stats_; }

    // ---- Bowtie relation, nonlinear sets and sort strata ------------------------------
    // Groups the terms of the equality classes, joined along every told
    // write and its base array.
    void compute_bowtie_relation();
    // A term of no group stands for itself.
    const Term* bowtie_representative(const Term* t) const;
    void compute_nonlinear();
    void compute_nonlinear_strat();
    void pull_nonlinear(const Term* t);
    void pull_nonlinear_strat(const Term* t);
    // Whether y's sort lies in x's stratum or above it.
    bool preceq(const Term* x, const Term* y) const;
    bool remove_sort(const Term* t);

    // ---- Messages and dumps --------------------------------------------------------
    // Starts a message of the section with its name and " - ".
    Logger& log(int level, const char* section) {
        return (*logger_)(section) << loglevel(level) << section << " - ";
    }
    // The tables, with theory.arr.debug_data.
    Logger& log_data_structures();
    // With theory.arr.debug_lemmas.
    Logger& log_lemma_structures();
    // The tables into a file, created or truncated.
    void show_structures(std::string filename);

protected:
    enum ArrVisitMode { TELL = 0, REMOVE = 1 };

    // The atom walk: every subterm once, after its arguments, and the
    // arguments of an if-then-else left alone.
    class ArrTermVisitor {
    public:
        ArrTermVisitor(Solver* solver, ArrVisitMode mode)
            : solver_(solver), mode_(mode), taken(false) {}
        VisitAnswer visit(const Term* t, bool previsit);

    private:
        Solver* solver_;
        ArrVisitMode mode_;

    public:
        bool taken;
    };

    // The walk of hold_atom over the subterms not held yet: each is told
    // after its arguments and then held.
    class ArrHoldVisitor {
    public:
        explicit ArrHoldVisitor(Solver* solver) : solver_(solver) {}
        VisitAnswer visit(const Term* t, bool previsit);

        // The terms held by this walk, in the order told.
        std::vector<const Term*> fresh;

    private:
        Solver* solver_;
    };

    // The walk of release_atom over the subterms that lost their last
    // holder.
    class ArrReleaseVisitor {
    public:
        explicit ArrReleaseVisitor(Solver* solver) : solver_(solver) {}
        VisitAnswer visit(const Term* t, bool previsit);

    private:
        Solver* solver_;
    };

    // What the last read-over-write generation that ran to its end without
    // a limit left: every candidate of every write had its record then.
    // Until the arrays, their classes or the indices in use change, the
    // next generation looks only at the writes that new reads or dropped
    // records concern.
    struct RowScan {
        bool valid = false;
        bool nonlinear = false;
        std::uint64_t array_changes = 0;
        std::uint64_t euf_changes = 0;
        // Writes whose first step the nonlinear set skips.
        std::uint64_t outside_nonlinear = 0;
        // Base array -> the writes over it whose first step runs.
        hsh::HashMap<const Term*, std::vector<const Term*>> lifting;
        // Write -> the indices of its records; some may have gone since.
        hsh::HashMap<const Term*, std::vector<const Term*>> indices;
        // Since the last generation.
        std::vector<const Term*> new_read_arrays;
        std::vector<const Term*> dropped;
    };

    // A held term: the held atoms and the arguments of held terms that it
    // is (once per position), and whether a subterm of it concerns arrays.
    struct Holders {
        std::uint64_t count;
        bool taken;
    };

    // The walk from a member of a class of equal writes: the chain of
    // written arrays down to its first non-write array, and the arrays met
    // in indices and elements.
    class ArrNonlinearVisitor {
    public:
        ArrNonlinearVisitor(Solver* solver, const Term* root) : solver_(solver), root_(root) {
            chain_.insert(root);
        }
        VisitAnswer visit(const Term* t, bool previsit);

    private:
        Solver* solver_;
        const Term* root_;
        // The root and the writes below it along their base arrays.
        TermSet chain_;
    };

    // The same walk over the sort strata: it enters no array of a lower
    // stratum than the write it is under.
    class ArrNonlinearStratVisitor {
    public:
        ArrNonlinearStratVisitor(Solver* solver, const Term* root)
            : solver_(solver), path_{root} {
            chain_.insert(root);
        }
        VisitAnswer visit(const Term* t, bool previsit);

    private:
        Solver* solver_;
        // The writes taken on the way down, the current one last.
        std::vector<const Term*> path_;
        TermSet chain_;
    };

    // tell_atom or remove_atom, as the mode says.
    bool walk_atom(const Term* atom, ArrVisitMode mode);
    void log_atom(const Term* atom, ArrVisitMode mode, bool taken);
    void set_const_base(const Term* t, const Term* c);
    // Takes one holder from the atom; the terms left without one are
    // removed from the tables.
    void drop_holder(const Term* atom);
    // The nonlinear set from the writes, or from every array term in the
    // stratified form.
    void compute_nonlinear_from(const TermCount& table, bool stratified);
    // Walks every member of t's class with a fresh visitor of the kind.
    template <class Visitor> void pull_class(const Term* t);
    void follow_chain(const Term* t, TermSet& chain);
    bool is_array(const Term* t, const DataType** index = nullptr,
                  const DataType** element = nullptr) const;
    void record_sort(const DataType* sort, const DataType* index, const DataType* element);
    void lower_sort(const DataType* sort);
    // The read of a write at its own index, or null when the term manager
    // folds it into something else.
    const Term* own_read(const Term* write);
    void poll() const;
    // The equality representative, null for a term the solver does not know.
    const Term* rep(const Term* t) const;
    // The limit of a generator under theory.arr.lazy_lemmas, 0 for none.
    std::uint64_t limit_of(int max) const;
    template <class Inserted>
    std::uint64_t row_lemmas_of(const Term* w, const Term* b, std::vector<RoWLemma>& out,
                                hsh::HashSet<RoWLemma, ArrLemma_hasher>& seen, Inserted& inserted,
                                std::uint64_t budget);
    // Whether the next read-over-write generation may look only at the
    // writes of writes_to_rescan().
    bool row_scan_reusable() const;
    // In table order.
    std::vector<const Term*> writes_to_rescan();
    // The records of w, as the generation's seen set holds them.
    void add_seen_records(const Term* w, hsh::HashSet<RoWLemma, ArrLemma_hasher>& seen);
    // Keeps what a generation that ran to its end leaves for the next; full
    // when it looked at every write.
    void keep_row_scan(bool full, std::uint64_t outside_nonlinear);
    // Notes a term of the changes since the last generation; when they
    // grow as large as the tables, the next generation scans them all.
    void note_row_change(std::vector<const Term*>& changes, const Term* t);
    // Gives the model builder the reads of base arrays that reach writes.
    void add_lifted_reads();
    // The dump as message parts, each ended by endlog when the flag is set.
    std::vector<std::pair<std::string, bool>> data_structure_parts() const;

    ArrayStats stats_;
    TermManager* mgr_;
    euf::Solver* euf_;
    Logger* logger_;
    bool owns_logger_;
    const TerminationTest* termination_test_;
    bool consistent_;
    ModelComputer* model_computer_;
    std::unique_ptr<ModelBuilder> model_builder_;
    TermCount arrays_;
    std::uint64_t next_sort_id_;
    hsh::HashMap<const DataType*, ArrSort> sorts_;
    TermCount writes_;
    // Array -> its reads; a write's read at its own index is kept under it.
    hsh::HashMap<const Term*, TermCount> reads_map_;
    // Array -> the applications it is an argument of. An application's
    // entries go with its last told instance (uf_apps_).
    hsh::HashMap<const Term*, ArgPositions> uf_args_;
    TermCount uf_apps_;
    // Equality representative -> applications; rebuilt by the
    // extensionality instances.
    hsh::HashMap<const Term*, ArgPositions> ext_args_;
    hsh::HashMap<const Term*, const Term*> bowtie_rep_;
    TermSet nonlinear_;
    // The base arrays that ended the chains of the last walk.
    std::vector<const Term*> nonlinear_bases_;
    // The classes walked by the pulls of one computation of the set: a walk
    // from the same class again finds nothing new.
    TermSet pulled_classes_;
    TermCount consts_;
    // A constant array maps to itself, a write to the constant array at the
    // bottom of its chain, when there is one.
    hsh::HashMap<const Term*, const Term*> const_base_;
    hsh::HashSet<WriteLemma, ArrLemma_hasher> write_lemmas_;
    hsh::HashSet<RoWLemma, ArrLemma_hasher> row_lemmas_;
    hsh::HashSet<ExtLemma, ArrLemma_hasher> ext_lemmas_;
    hsh::HashSet<ConstLemma, ArrLemma_hasher> const_lemmas_;
    // Pairs of the last constant-array generation left without a lemma.
    std::vector<std::pair<const Term*, const Term*>> undecided_pairs_;
    // The writes of undecided pairs that were given a read at a fresh index.
    TermSet probed_;
    // Write -> its own read (or null), made once: every atom over a write
    // tells the write again.
    hsh::HashMap<const Term*, const Term*> own_reads_;
    // The subterms of the held atoms (hold_atom).
    hsh::HashMap<const Term*, Holders> held_;
    // Grows with every array term that enters or leaves the tables.
    std::uint64_t array_changes_ = 0;
    // Whether every write had its write lemma at the end of the last write
    // generation, and array_changes_ then.
    bool write_scan_valid_ = false;
    std::uint64_t write_scan_array_changes_ = 0;
    RowScan row_scan_;
};

} // namespace arr
} // namespace zent

#endif
