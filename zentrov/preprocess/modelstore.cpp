/*
 * Builds a concrete model after a satisfiable search and answers value queries from it. Truths
 * from the engine and values from the theories enter a congruence-closure solver as constraints,
 * beside a map that holds the truths of Boolean constants. Definitions of eliminated terms are
 * then replayed, and classes still without a value get invented ones. Normalisation is the shared
 * step: it rebuilds a term over the representatives of its arguments, lets the simplifier fold it
 * and feeds the result back into the classes. Because it can merge classes, representatives and
 * normal forms must be asked for again after constraints are added. Later queries and the
 * iteration can still add values to the same state.
 */
#include "zentrov/preprocess/modelstore.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/preprocess/adhoccalculators.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/simplify/termsimplifications.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termsimplifier.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/qnumber.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace zent {

namespace {

// Abstract values are recognised by name alone: a leading '@', as in the "@0", "@1" made by
// set_abstract_model_value. Two of them with different symbols count as different values.
bool abstract_name(const Symbol* s) {
    return s->get_name()[0] == '@';
}

// Sorting by id makes the order in which classes are valued independent of the order the solver
// lists them in, so equal runs invent equal values.
struct Model_lt {
    bool operator()(const Term* a, const Term* b) const { return a->get_id() < b->get_id(); }
};

// A measure of t folded over its subterms bottom-up, each once and without
// recursion: a term's measure is `step` applied over its arguments' measures,
// starting from `leaf`.
template <class Step>
std::uint64_t fold_terms(const Term* t, hsh::HashMap<const Term*, std::uint64_t>& known,
                         std::vector<const Term*>& stack, std::uint64_t leaf, Step step) {
    // The stack is the caller's scratch space and is cleared here, so step must not use it. The
    // table outlives the call, which makes later folds over shared subterms cheap.
    auto found = known.find(t);
    if (found != known.end()) {
        return found->second;
    }
    stack.clear();
    stack.push_back(t);
    while (!stack.empty()) {
        const Term* u = stack.back();
        // A shared subterm can be pushed several times before it is measured; the later copies are
        // dropped here.
        if (known.find(u) != known.end()) {
            stack.pop_back();
            continue;
        }
        std::uint64_t value = leaf;
        // When an argument is still unmeasured, the partial value is thrown away and u stays on
        // the stack below its arguments. It is folded from the start when it surfaces again. With
        // leaf 1 and addition, f(a, b) gives 1 + 1 + 1 = 3.
        bool ready = true;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            auto c = known.find(u->get_child(i));
            if (c == known.end()) {
                stack.push_back(u->get_child(i));
                ready = false;
            } else if (ready) {
                value = step(value, c->second);
            }
        }
        if (ready) {
            known[u] = value;
            stack.pop_back();
        }
    }
    return known[t];
}

// Folds an equality of two abstract values, of two rounding-mode values or
// of two array values, whose indices of a declared sort are as many as
// needed, and a read of an array value at an index value; hands everything
// else on.
// The canonical form of an array value, once per value and model: nested
// values share their parts, which are canonicalised again at every level.
const Term* cached_canonical(TermManager* mgr, hsh::HashMap<const Term*, const Term*>* cache,
                             const Term* value) {
    auto known = cache->find(value);
    if (known != cache->end()) {
        return known->second;
    }
    // A null result, for a value without a canonical form, is stored as well, so the attempt is
    // not repeated. Callers must test for null and then keep the value they had.
    const Term* c = termsimpl::canonical_array_value(mgr, value);
    cache->insert({value, c});
    return c;
}

// Installs itself in the term manager for its own lifetime and puts the previous simplifier back
// on destruction. Instances must therefore end in the reverse order of their creation, which
// scoping gives. A copy would restore the simplifier a second time, so copying is disabled.
class ModelTermSimplifier : public TermSimplifier {
public:
    ModelTermSimplifier(TermManager* mgr, hsh::HashMap<const Term*, const Term*>* canonical)
        : mgr_(mgr), previous_(mgr->get_simplifier()), canonical_(canonical) {
        mgr_->set_simplifier(this);
    }
    ~ModelTermSimplifier() override { mgr_->set_simplifier(previous_); }
    ModelTermSimplifier(const ModelTermSimplifier&) = delete;
    ModelTermSimplifier& operator=(const ModelTermSimplifier&) = delete;

    const Term* operator()(const Symbol* s, const std::vector<const Term*>& args) override {
        const SymbolTag::tag tag = mgr_->get_tag(s);
        // The equality of @0 and @1 folds to false, and that of @0 with itself to true. Only the
        // symbols are compared.
        if (tag == SymbolTag::EQ && args.size() == 2 && abstract_name(args[0]->get_symbol()) &&
            abstract_name(args[1]->get_symbol())) {
            return args[0]->get_symbol() == args[1]->get_symbol() ? mgr_->make_true()
                                                                  : mgr_->make_false();
        }
        if (tag == SymbolTag::EQ && args.size() == 2 && is_rounding_value(args[0]) &&
            is_rounding_value(args[1])) {
            return args[0] == args[1] ? mgr_->make_true() : mgr_->make_false();
        }
        if (tag == SymbolTag::EQ && args.size() == 2 && is_array_value(args[0]) &&
            is_array_value(args[1])) {
            const Term* x = cached_canonical(mgr_, canonical_, args[0]);
            const Term* y = cached_canonical(mgr_, canonical_, args[1]);
            // When either canonical form is missing, nothing is concluded and the equality goes on
            // to the previous simplifier. Comparing pointers is enough, since equal array values
            // share one canonical term.
            if (x && y) {
                return x == y ? mgr_->make_true() : mgr_->make_false();
            }
        }
        if (tag == SymbolTag::ARRAY_READ && args.size() == 2) {
            if (const Term* element = read_value(args[0], args[1])) {
                return element;
            }
        }
        return previous_ ? (*previous_)(s, args) : nullptr;
    }

private:
    bool is_rounding_value(const Term* t) const {
        return mgr_->is_fprounding_type(t->get_symbol()->get_output_type()) &&
               termsimpl::is_value(mgr_, t, true);
    }
    bool is_array_value(const Term* t) const {
        return mgr_->is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr) &&
               termsimpl::is_value(mgr_, t, true);
    }
    // The element of an array value at an index value; null when either is
    // no value. Scalar values are equal exactly when they are one term.
    const Term* read_value(const Term* array, const Term* index) const {
        // An index of array type is refused because two equal arrays may be different terms, and
        // the pointer comparison below would then miss a match.
        if (mgr_->is_array_type(index->get_symbol()->get_output_type(), nullptr, nullptr) ||
            !termsimpl::is_value(mgr_, index, true) || !termsimpl::is_value(mgr_, array, true)) {
            return nullptr;
        }
        const Term* t = array;
        // The outermost write is the newest, so the first matching index wins: reading index 1 of
        // write(write(const(0), 1, 5), 1, 7) gives 7. Without a match the walk ends at the
        // constant array, whose only argument is the element for the remaining indices.
        while (mgr_->is_array_write(t->get_symbol(), nullptr, nullptr)) {
            if (t->get_child(1) == index) {
                return t->get_child(2);
            }
            t = t->get_child(0);
        }
        return t->get_child(0);
    }

private:
    TermManager* mgr_;
    TermSimplifier* previous_;
    hsh::HashMap<const Term*, const Term*>* canonical_;
};

// Reports the terminal candidates of a walk by mode (see find_terminals).
class TerminalCallback {
public:
    // Mode 0 takes each candidate, 1 the Boolean ones, 2 the others, and any further mode only
    // constants and uninterpreted applications. With preorder false a term is reported after its
    // subterms, which the callers that assign values innermost first depend on.
    TerminalCallback(TermManager* mgr, std::vector<const Term*>* out, int mode, bool preorder)
        : mgr_(mgr), out_(out), mode_(mode), preorder_(preorder) {}

    VisitAnswer visit(const Term* t, bool previsit) {
        // The visitor calls this on the way down and on the way up; the comparison lets just one
        // of the two calls report.
        if (previsit == preorder_) {
            report(t);
        }
        return VISIT_CHILDREN;
    }

private:
    void report(const Term* t) {
        const Symbol* s = t->get_symbol();
        const SymbolTag::tag tag = mgr_->get_tag(s);
        bool uf = tag == SymbolTag::UNKNOWN &&
                  (mgr_->is_constant(s) || mgr_->is_uninterpreted_function(s));
        bool special =
            tag == SymbolTag::ITE || tag == SymbolTag::ARRAY_READ || tag == SymbolTag::ARRAY_WRITE;
        if (!uf && !special) {
            return;
        }
        const bool boolean = s->get_output_type() == mgr_->get_bool_type();
        bool take = false;
        switch (mode_) {
        case 0:
            take = true;
            break;
        case 1:
            take = boolean;
            break;
        case 2:
            take = !boolean;
            break;
        default:
            take = uf;
            break;
        }
        if (take) {
            out_->push_back(t);
        }
    }

    TermManager* mgr_;
    std::vector<const Term*>* out_;
    int mode_;
    bool preorder_;
};

} // namespace

// Chooses the representative of a merged class in the model solver: values
// first, then abstract values, then terms that cannot define themselves.
class ModelRootSelector : public euf::EqRootSelector {
public:
    ModelRootSelector(TermManager* mgr, euf::Solver* solver) : mgr_(mgr), solver_(solver) {}

    // Leaves the preferred node in a. Putting the lower id first makes the outcome independent of
    // the order in which the solver passes the pair.
    void operator()(euf::EqNode*& a, euf::EqNode*& b) override {
        if (a->id > b->id) {
            std::swap(a, b);
        }
        // Nodes that are not both terms have no term order, so the larger class is kept in a.
        if (a->get_kind() != euf::EqNode::TERM || b->get_kind() != euf::EqNode::TERM) {
            if (a->get_size() < b->get_size()) {
                std::swap(a, b);
            }
            return;
        }
        if (is_smaller(b->get_term(), a->get_term())) {
            std::swap(a, b);
        }
    }

    // Whether p is the better representative than q. The steps run from strongest to weakest
    // reason, and a later one is reached only when the earlier ones do not decide. Preferring
    // values lets a class with a value be read directly. Avoiding terms that contain their own
    // class keeps normalisation from going round in a circle.
    bool is_smaller(const Term* p, const Term* q) {
        const Symbol* sp = p->get_symbol();
        const Symbol* sq = q->get_symbol();
        // 1. Equalities of one symbol compare by their arguments.
        while (sp == sq && mgr_->is_equality(sp, nullptr) && p != q) {
            // Goes down to the first differing side. Two different equalities with the same left
            // side must differ on the right, so the pair stays unequal.
            if (p->get_child(0) != q->get_child(0)) {
                p = p->get_child(0);
                q = q->get_child(0);
            } else {
                p = p->get_child(1);
                q = q->get_child(1);
            }
            sp = p->get_symbol();
            sq = q->get_symbol();
        }
        // 2. Values; an array value over abstract values is one too, or its
        // class would lose it.
        const bool vp = is_value(p);
        const bool vq = is_value(q);
        if (vp != vq) {
            return vp;
        }
        // Two values in one class are ordered by id merely to have a fixed answer.
        if (vp) {
            return p->get_id() < q->get_id();
        }
        // 3. Abstract values.
        const bool ap = abstract_name(sp);
        const bool aq = abstract_name(sq);
        if (ap != aq) {
            return ap;
        }
        if (ap) {
            return sp->get_id() < sq->get_id();
        }
        // 4. Interpreted against uninterpreted.
        lbool p_in_q = l_Undef;
        // The two caches belong to the pair p, q as it stands here, so that steps 4 to 6 search at
        // most once in each direction. They would be wrong after p or q changes, which happens
        // again only in step 8, where they are no longer used.
        lbool q_in_p = l_Undef;
        const bool ip = is_interpreted(sp);
        const bool iq = is_interpreted(sq);
        // For x and y + 1 the sum is preferred, as x does not occur in it and can be computed from
        // it. For x and x + 1 this step does not decide, and step 6 picks x, the contained term.
        if (ip && !iq) {
            if (!occurs(q, p, q_in_p)) {
                return true;
            }
        } else if (iq && !ip) {
            if (!occurs(p, q, p_in_q)) {
                return false;
            }
        }
        // 5. Term if-then-else.
        const bool tp = mgr_->is_term_ite(sp, nullptr);
        const bool tq = mgr_->is_term_ite(sq, nullptr);
        if (!tp && tq) {
            if (!occurs(q, p, q_in_p)) {
                return true;
            }
            return occurs(p, q, p_in_q);
        }
        // An if-then-else wins over another kind of term only when it occurs inside that term.
        if (tp && !tq) {
            return occurs(p, q, p_in_q);
        }
        // 6. Containment.
        if (occurs(p, q, p_in_q)) {
            return true;
        }
        if (occurs(q, p, q_in_p)) {
            return false;
        }
        // 7. Weight.
        const std::uint64_t wp = weight(p);
        const std::uint64_t wq = weight(q);
        if (wp != wq) {
            return wp < wq;
        }
        // 8. Structure.
        while (p->get_symbol() == q->get_symbol()) {
            // Moves to the first pair of differing arguments and repeats while the symbols agree.
            // For f(a, b) and f(a, c) the comparison ends at b and c. Finding no difference means
            // the terms are the same, and then neither is smaller.
            const std::uint64_t n = p->get_arity();
            std::uint64_t i = 0;
            while (i < n && p->get_child(i) == q->get_child(i)) {
                ++i;
            }
            if (i == n) {
                return false;
            }
            p = p->get_child(i);
            q = q->get_child(i);
        }
        sp = p->get_symbol();
        sq = q->get_symbol();
        // At the differing position numbers come first, then abstract values, then interpreted
        // symbols; symbol ids settle the rest.
        const bool np = mgr_->is_number(sp, nullptr);
        const bool nq = mgr_->is_number(sq, nullptr);
        if (np != nq) {
            return np;
        }
        if (np) {
            return sp->get_id() < sq->get_id();
        }
        if (abstract_name(sp) != abstract_name(sq)) {
            return abstract_name(sp);
        }
        if (abstract_name(sp)) {
            return sp->get_id() < sq->get_id();
        }
        if (is_interpreted(sp) != is_interpreted(sq)) {
            return is_interpreted(sp);
        }
        return sp->get_id() < sq->get_id();
    }

    bool is_value(const Term* t) const {
        // The first test leaves out abstract scalars, which step 3 ranks after real values. For
        // arrays the wider test is used, which accepts abstract values as elements.
        return termsimpl::is_value(mgr_, t, false) ||
               (mgr_->is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr) &&
                termsimpl::is_value(mgr_, t, true));
    }

    bool is_interpreted(const Symbol* s) const {
        const SymbolTag::tag tag = mgr_->get_tag(s);
        // These three have tags of their own but are treated like uninterpreted symbols in the
        // ranking. A number, on the other hand, can carry the UNKNOWN tag and is still
        // interpreted, hence the last test.
        if (tag == SymbolTag::ITE || tag == SymbolTag::ARRAY_READ ||
            tag == SymbolTag::ARRAY_WRITE) {
            return false;
        }
        if (tag != SymbolTag::UNKNOWN) {
            return true;
        }
        return mgr_->is_number(s, nullptr);
    }

    // Whether p occurs in q, looking through representatives.
    bool occurs(const Term* p, const Term* q, lbool& cache) {
        if (!cache.is_undef()) {
            return cache == l_True;
        }
        bool answer = false;
        if (p->get_symbol() == mgr_->get_true_symbol() ||
            p->get_symbol() == mgr_->get_false_symbol()) {
            // The truth constants are looked for only at the top, not inside q.
            answer = p == q;
        } else if (p->get_id() > q->get_id()) {
            answer = false;
        } else {
            visited_.clear();
            stack_.clear();
            stack_.push_back(q);
            while (!stack_.empty()) {
                const Term* t = stack_.back();
                stack_.pop_back();
                if (t == p) {
                    answer = true;
                    break;
                }
                // The search relies on arguments having lower ids than the terms built over them,
                // so a term with an id below p's is not opened. The visited set is needed for
                // termination as well: following representatives can lead back to a term already
                // seen.
                if (t->get_id() > p->get_id() && visited_.insert(t).second) {
                    for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                        const Term* c = t->get_child(i);
                        if (solver_->has_node(c)) {
                            const Term* r = solver_->get_representative(c);
                            if (r) {
                                c = r;
                            }
                        }
                        stack_.push_back(c);
                    }
                }
            }
            stack_.clear();
        }
        cache = answer ? l_True : l_False;
        return answer;
    }

    // Size counted as a tree: a constant weighs 1 and a subterm that occurs twice counts twice, so
    // f(a, a) weighs 3. The scratch stack is shared with occurs, and the two do not overlap.
    std::uint64_t weight(const Term* t) {
        return fold_terms(t, weights_, stack_, 1,
                          [](std::uint64_t sum, std::uint64_t w) { return sum + w; });
    }

private:
    TermManager* mgr_;
    euf::Solver* solver_;
    std::vector<const Term*> stack_;
    hsh::HashMap<const Term*, std::uint64_t> weights_;
    hsh::HashSet<const Term*> visited_;
};

// ---- Store ------------------------------------------------------------------

bool ModelStore::ModelIter_lt::operator()(const Term* a, const Term* b) const {
    // Ordering by symbol first keeps the applications of one function next to each other in the
    // iteration. Equal terms become neighbours too, which the removal of duplicates needs.
    const std::uint64_t sa = a->get_symbol()->get_id();
    const std::uint64_t sb = b->get_symbol()->get_id();
    return sa != sb ? sa < sb : a->get_id() < b->get_id();
}

// The value is computed on dereference, not when the iterator is made, so reading an entry can
// still extend the model.
std::pair<const Term*, const Term*> ModelStore::ModelIterator::operator*() {
    term_ = *pos_;
    value_ = store_->get_value(term_);
    return std::make_pair(term_, value_);
}

ModelStore::ModelStore(TermManager* mgr, RewriteStack* rewrite_stack, FreeCoder* free_coder,
                       DpllSolver* dpll, TheoryManager* theory_manager, PolarityChecker* polarity)
    : mgr_(mgr), free_coder_(free_coder), rewrite_stack_(rewrite_stack), dpll_(dpll),
      theory_manager_(theory_manager), polarity_(polarity), termination_test_(nullptr),
      logger_(new Logger()), owns_logger_(true), model_solver_(nullptr), root_selector_(nullptr),
      computed_(false), value_simplifier_(mgr), iter_ready_(false), counter_(0) {
    // The smart pointer owns the solver until the raw member takes over. The selector keeps a
    // pointer to the solver to look up representatives, and the solver one to the selector, so
    // both must live equally long.
    std::unique_ptr<euf::Solver> solver(new euf::Solver(mgr));
    solver->set_deduction_level(0);
    root_selector_ = new ModelRootSelector(mgr, solver.get());
    solver->set_root_selector(root_selector_);
    model_solver_ = solver.release();
    try {
        register_ad_hoc_rules();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was
        // allocated so far is released here before the exception goes on.
        for (auto& entry : calculators_) {
            delete entry.second;
        }
        delete model_solver_;
        delete root_selector_;
        delete logger_;
        throw;
    }
}

ModelStore::~ModelStore() {
    if (owns_logger_) {
        delete logger_;
    }
    delete model_solver_;
    delete root_selector_;
    for (auto& entry : calculators_) {
        delete entry.second;
    }
}

// A logger set here stays the caller's and must outlive the store; only the one made by the
// constructor is deleted. The value simplifier is redirected too, so that both write to the same
// place.
void ModelStore::set_logger(Logger* logger) {
    if (owns_logger_) {
        delete logger_;
    }
    owns_logger_ = false;
    logger_ = logger;
    value_simplifier_.set_logger(logger);
}

Logger& ModelStore::log(int level) {
    Logger& l = (*logger_)("MODELSTORE");
    l << loglevel(level);
    // The prefix is written only if the section is enabled and the level lies between 0 and the
    // verbosity.
    if (logger_->section_enabled("MODELSTORE") && level >= 0 && level <= logger_->get_verbosity()) {
        l << "MODELSTORE - ";
    }
    return l;
}

std::string ModelStore::shallow(const Term* t) const {
    return t->to_shallow_str();
}

bool ModelStore::is_bool(const Term* t) const {
    return t->get_symbol()->get_output_type() == mgr_->get_bool_type();
}

bool ModelStore::is_array(const Term* t) const {
    return mgr_->is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr);
}

void ModelStore::register_ad_hoc_rule(SymbolTag::tag tag, adhoccalculator::AdHocCalculator* calc) {
    // Ownership of the calculator passes to the store on call, even when the registration fails: a
    // second one for the same tag is deleted before the exception is thrown.
    if (calculators_.find(tag) != calculators_.end()) {
        delete calc;
        throw Exception("AdHoc calculations for " + SymbolTag::to_str(tag) + " already registered");
    }
    calculators_[tag] = calc;
}

const Term* ModelStore::model_map_entry(const Term* t) const {
    auto it = model_map_.find(t);
    return it == model_map_.end() ? nullptr : it->second;
}

void ModelStore::tell(const Term* t) {
    if (!model_solver_->has_node(t)) {
        model_solver_->tell_atom(t);
    }
}

// Registers t if needed and returns the representative of its class, or t itself when the solver
// names none. The answer holds until the next merge.
const Term* ModelStore::represent(const Term* t) {
    tell(t);
    const Term* r = model_solver_->get_representative(t);
    return r ? r : t;
}

// Adds t with the given truth for good, unless the caller has set a checkpoint to return to. A
// contradiction throws, so a normal return means the classes are still consistent; the result is
// true in that case.
bool ModelStore::add_model_constraint(const Term* t, bool polarity) {
    tell(t);
    model_solver_->push_constraint(t, polarity);
    if (!model_solver_->check()) {
        throw error("Invalid model");
    }
    return true;
}

bool ModelStore::unmergeable_terms(const Term* a, const Term* b) {
    const Term* e = make_interface_equality(mgr_, a, b);
    // The equality is tried between a checkpoint and its backtrack, so the constraint does not
    // outlast the call whatever the answer.
    model_solver_->push_checkpoint();
    tell(e);
    model_solver_->push_constraint(e, true);
    const bool ok = model_solver_->check();
    model_solver_->backtrack(1);
    return !ok;
}

// Decides which terms live in classes. Connectives are evaluated from their arguments, and Boolean
// constants take their truth from the value map; the rest, including atoms and predicate
// applications, go to the model solver. The range test depends on the order of the tags from TRUE
// to IFF.
bool ModelStore::should_tell_to_model_solver(const Term* t) const {
    const SymbolTag::tag tag = mgr_->get_tag(t->get_symbol());
    if (tag >= SymbolTag::TRUE && tag <= SymbolTag::IFF) {
        return false;
    }
    if (!mgr_->is_constant(t->get_symbol())) {
        return true;
    }
    return !is_bool(t);
}

// Abstract values count as values here. The answer depends on the term alone and not on the
// classes, so it stays valid when classes merge or are undone.
bool ModelStore::is_good_model_value(const Term* t) {
    // Array values are walked whole: each is walked once per model.
    if (t->get_arity() == 0) {
        return termsimpl::is_value(mgr_, t, true);
    }
    auto known = good_values_.find(t);
    if (known != good_values_.end()) {
        return known->second;
    }
    const bool good = termsimpl::is_value(mgr_, t, true);
    good_values_.insert({t, good});
    return good;
}

const Term* ModelStore::get_normalized(const Term* t) {
    // The second attempt throws where the first returns null, so callers get a normal form or an
    // exception and need no null test.
    const Term* n = normalize(t, false);
    // A representative that holds a member of its own class (x + t with
    // t = x + t) has no normal form of its own: the classes are then read
    // through their lowest members, whose arguments lie in classes of lower
    // members still.
    return n ? n : normalize(t, true);
}

// The member of the class of r through which the normalisation reads it.
const Term* ModelStore::normalization_member(const Term* r, bool lowest) {
    if (!lowest || !model_solver_->has_node(r)) {
        return r;
    }
    model_solver_->get_congruence_class(r, members_);
    const Term* best = r;
    std::uint64_t best_height = height(r);
    // Takes the member of least height. On equal height r itself is kept, and among other members
    // the lowest id wins. In a class of x + t (height 1) and t (height 0), t is chosen, which ends
    // the circle.
    for (const Term* m : members_) {
        if (!m || m == r) {
            continue;
        }
        const std::uint64_t h = height(m);
        if (h < best_height || (h == best_height && best != r && m->get_id() < best->get_id())) {
            best = m;
            best_height = h;
        }
    }
    return best;
}

// The depth above the constants: a constant has height 0, f(a) has 1 and f(f(a)) has 2. An
// argument is thus lower than the term over it.
std::uint64_t ModelStore::height(const Term* t) {
    return fold_terms(t, heights_, height_stack_, 0,
                      [](std::uint64_t h, std::uint64_t c) { return std::max(h, c + 1); });
}

// The normal form of t, or null when a class is met again below itself.
const Term* ModelStore::normalize(const Term* t, bool lowest_members) {
    ModelTermSimplifier simplifier(mgr_, &canonical_values_);
    // The cache lasts for one call only, because a merge between calls can give an argument
    // another representative. Canonical array forms do not depend on classes and are kept.
    norm_cache_.clear();
    norm_stack_.clear();
    norm_cache_[mgr_->make_true()] = mgr_->make_true();
    norm_cache_[mgr_->make_false()] = mgr_->make_false();
    log(4) << "get normalized: " << t->get_id() << endlog;
    const Term* root = should_tell_to_model_solver(t) ? represent(t) : t;
    norm_stack_.push_back(root);
    // The classes waiting for their arguments.
    hsh::HashSet<const Term*> waiting;
    while (!norm_stack_.empty()) {
        const Term* u = norm_stack_.back();
        // A class reached through several parents can be on the stack more than once; after the
        // first has been worked out, the others are dropped.
        if (norm_cache_.find(u) != norm_cache_.end()) {
            norm_stack_.pop_back();
            continue;
        }
        // The entry is stored under u, the representative, while the arguments are read from m,
        // which may be another member of the same class.
        const Term* m = normalization_member(u, lowest_members);
        norm_args_.clear();
        bool pushed = false;
        for (std::uint64_t i = 0; i < m->get_arity(); ++i) {
            const Term* c = m->get_child(i);
            if (should_tell_to_model_solver(c)) {
                c = represent(c);
            }
            auto cached = norm_cache_.find(c);
            if (cached != norm_cache_.end()) {
                // Arguments gathered in a round that also pushes new work are incomplete. They are
                // discarded, and u is scanned again when its arguments are done.
                norm_args_.push_back(cached->second);
            } else if (waiting.find(c) != waiting.end()) {
                // Meeting a waiting class means that its value depends on itself. For a
                // representative x + t whose argument t lies in the same class, the first round
                // pushes the class again and the second finds it waiting.
                if (lowest_members) {
                    throw error("Invalid model");
                }
                return nullptr;
            } else {
                norm_stack_.push_back(c);
                pushed = true;
            }
        }
        if (pushed) {
            waiting.insert(u);
            continue;
        }
        waiting.erase(u);
        log(4) << "normalizing: " << u->get_id() << endlog;
        norm_stack_.pop_back();
        const Term* result;
        // Boolean constants are not read from classes. Without an entry in the map the constant is
        // its own normal form, which callers recognise as having no value yet.
        if (mgr_->is_constant(m->get_symbol()) && is_bool(m)) {
            const Term* v = model_map_entry(m);
            result = v ? v : m;
        } else {
            std::vector<const Term*> args(norm_args_);
            result = mgr_->make_term(m->get_symbol(), args);
            // Equal array values are one term, so that functions applied
            // to them are congruent.
            if (is_array(result) && is_good_model_value(result)) {
                if (const Term* c = cached_canonical(mgr_, &canonical_values_, result)) {
                    result = c;
                }
            }
            // The folded term joins the classes, and its representative becomes the result. A sum
            // that folds to 3 thereby meets the other terms equal to 3.
            if (should_tell_to_model_solver(result)) {
                result = represent(result);
            }
            // Records that the class equals its normal form, so later calls start from the simpler
            // term. This is why a call that looks like a query can merge classes, or throw when
            // the folded value contradicts them. Boolean results are left out.
            if (result != u && !is_bool(result)) {
                add_model_constraint(make_interface_equality(mgr_, u, result), true);
            }
        }
        norm_cache_[u] = result;
    }
    return norm_cache_[root];
}

void ModelStore::find_terminals() {
    terminals_.clear();
    {
        // With theories, only constants and uninterpreted applications are listed for the model.
        // Without them, only the Boolean candidates are.
        TerminalCallback cb(mgr_, &terminals_, theory_manager_ ? 3 : 1, true);
        TermVisitor<TerminalCallback> visitor(&cb, true);
        for (const Term* f : formulas_) {
            visitor.visit(f, false);
        }
    }
    TerminalCallback cb(mgr_, &theory_terms_, 2, true);
    TermVisitor<TerminalCallback> visitor(&cb, true);
    const std::vector<const Term*>& atoms = dpll_->get_var_terms();
    for (int i = 0; i < dpll_->num_vars(); ++i) {
        // Variables outside the problem, and those without a term, contribute nothing to the
        // model.
        if (!dpll_->is_problem_var(i) || static_cast<std::size_t>(i) >= atoms.size() || !atoms[i]) {
            continue;
        }
        const Term* a = atoms[i];
        const SymbolTag::tag tag = mgr_->get_tag(a->get_symbol());
        // Connectives are skipped because their truth follows from their parts; what remains are
        // Boolean constants and theory atoms.
        if (!is_bool(a) || (tag >= SymbolTag::TRUE && tag <= SymbolTag::IFF)) {
            continue;
        }
        dpll_vars_.push_back(i);
        if (theory_manager_) {
            visitor.visit(a, false);
        }
    }
}

// The phases depend on one another: facts from the search come first, then the open arrays, then
// the removed terms. Values are invented last, when what is already fixed can no longer be
// contradicted unnoticed. Each phase adds constraints that the next sees through normalisation. A
// contradiction throws and leaves the model unfinished.
void ModelStore::compute() {
    computed_ = true;
    model_map_.clear();
    find_terminals();
    const std::vector<const Term*>& atoms = dpll_->get_var_terms();

    // Boolean values of the engine.
    for (int var : dpll_vars_) {
        const lbool value = dpll_->get_model_value(var);
        // A variable that the search left open puts no constraint on the model and may get its
        // truth later.
        if (value.is_undef()) {
            continue;
        }
        const Term* a = atoms[var];
        const bool truth = value == l_True;
        const Term* v = truth ? mgr_->make_true() : mgr_->make_false();
        const bool constant = mgr_->is_constant(a->get_symbol());
        if (constant) {
            model_map_[a] = v;
        }
        log(4) << "DPLL MODEL: " << mgr_->to_shallow_str_literal(a) << " " << v->to_shallow_str()
               << endlog;
        if (!theory_manager_) {
            continue;
        }
        if (constant || !polarity_) {
            add_model_constraint(a, truth);
            continue;
        }
        // An atom that occurs only positively and is false in the search is not imposed: should
        // the classes make it true, the formulas stay satisfied. The same holds for a negative
        // atom that is true. Passing it over leaves more freedom for the values.
        const Polarity p = (*polarity_)(a);
        if ((p == POL_POSITIVE && !truth) || (p == POL_NEGATIVE && truth)) {
            continue;
        }
        add_model_constraint(a, truth);
    }

    // Theory values. An array value over elements or indices that no
    // theory has valued is settled once the rest is known.
    std::vector<std::pair<const Term*, const Term*>> open_arrays;
    if (theory_manager_) {
        for (const Term* t : theory_terms_) {
            const Term* v = theory_manager_->get_model_value(t);
            // No value, or the term itself, means the theory leaves t open. Telling it still gives
            // it a class, so that a later phase can value it.
            if (!v || v == t) {
                if (!model_solver_->has_node(t)) {
                    log(4) << "Unassigned: " << shallow(t) << endlog;
                    tell(t);
                }
                continue;
            }
            if (is_array(t)) {
                if (!is_good_model_value(v)) {
                    open_arrays.emplace_back(t, v);
                } else if (const Term* c = cached_canonical(mgr_, &canonical_values_, v)) {
                    v = c;
                }
            }
            const Term* e = make_interface_equality(mgr_, t, v);
            log(4) << "THEORY MODEL: " << shallow(e) << endlog;
            add_model_constraint(e, true);
        }
    }

    std::vector<const Term*> reps;
    model_solver_->get_all_representatives(reps);
    std::sort(reps.begin(), reps.end(), Model_lt());
    // Folds each class over the values known so far, so that terms such as f(x + 1) meet f(3)
    // before anything is invented.
    for (const Term* r : reps) {
        get_normalized(r);
    }

    // A running counter for invented values.
    if (!open_arrays.empty()) {
        // Inventing a value looks up the terms above a class, so the index must exist before the
        // arrays are settled.
        index_parents();
    }
    int counter = settle_array_values(open_arrays, 0);

    // Definitions of removed terms, newest first.
    if (rewrite_stack_) {
        // The active steps are copied so that they can be walked backwards. An older definition
        // may mention a term that a newer step removed, and that term needs its value first.
        std::vector<ModelDefinition> defs;
        for (RewriteStep* step : *rewrite_stack_) {
            if (step->is_active()) {
                defs.push_back(ModelDefinition{step->src(), step->dst(), step->is_adhoc()});
            }
        }
        for (auto it = defs.rbegin(); it != defs.rend(); ++it) {
            const Term* s = it->src;
            const Term* d = it->dst;
            if (!theory_manager_ && !is_bool(s)) {
                continue;
            }
            if (it->adhoc) {
                // Here the value flows the other way: s already has one, and the calculator
                // chooses values for the inputs of d such that d evaluates to it. The calculator
                // is picked by the top symbol of d, and nothing is done when both sides agree
                // already.
                const Term* x = get_normalized(s);
                if (!is_good_model_value(x)) {
                    // This counter is local, so valuing s does not advance the one shared by the
                    // other invented values.
                    int own = 0;
                    assign_free_constants(s, &own);
                    x = get_normalized(s);
                }
                if (x == get_normalized(d)) {
                    continue;
                }
                auto calc = calculators_.find(mgr_->get_tag(d->get_symbol()));
                if (calc == calculators_.end()) {
                    throw error("Invalid model");
                }
                (*calc->second)(d, x);
                continue;
            }
            log(4) << "Working reversing top: " << shallow(s) << " <== " << shallow(d) << endlog;
            const Term* y = get_normalized(d);
            if (!is_good_model_value(y)) {
                // Its terms take their values first, innermost first: a
                // fresh value for the whole (an if-then-else, say) could
                // differ from what they make it.
                counter_ = counter;
                value_terms_of(d);
                counter = counter_;
                y = get_normalized(d);
            }
            if (is_bool(s)) {
                // A Boolean constant gets its truth in the map, where normalisation looks for it.
                // Another Boolean term becomes a constraint, and if its definition has no truth
                // yet it is only told and decided further down.
                if (mgr_->is_constant(s->get_symbol())) {
                    model_map_[s] = is_good_model_value(y) ? y : assign_free_constants(y, &counter);
                } else if (theory_manager_) {
                    log(4) << "REWRITE: " << shallow(s) << " --> " << shallow(y) << endlog;
                    tell(s);
                    if (y == mgr_->make_true()) {
                        add_model_constraint(s, true);
                    } else if (y == mgr_->make_false()) {
                        add_model_constraint(s, false);
                    }
                }
                continue;
            }
            const Term* y2 = is_good_model_value(y) ? y : assign_free_constants(y, &counter);
            const Term* e = make_interface_equality(mgr_, s, y2);
            log(4) << "REWRITE: " << shallow(e) << endlog;
            add_model_constraint(e, true);
        }
    }

    // Terminals.
    model_solver_->check();
    std::sort(terminals_.begin(), terminals_.end(), Model_lt());
    for (const Term* t : terminals_) {
        const Term* x = get_normalized(t);
        const SymbolTag::tag tag = mgr_->get_tag(t->get_symbol());
        const bool constant = mgr_->is_constant(t->get_symbol());
        if ((tag >= SymbolTag::TRUE && tag <= SymbolTag::IFF) || (constant && is_bool(t))) {
            if (constant && !model_map_entry(t) && !is_good_model_value(x)) {
                model_map_[t] = assign_free_constants(x, &counter);
            }
        } else {
            // Once told, the terminal has a class of its own and is reached by the loops over
            // representatives below.
            tell(t);
        }
    }

    // Invented values for unconstrained classes. An atom over the values
    // takes its truth from them: made true, it could contradict the classes
    // that keep it false.
    auto unvalued = [this](const Term* x) {
        return !is_good_model_value(x) && !(is_bool(x) && !mgr_->is_constant(x->get_symbol()));
    };
    // An application of a predicate that no class decides takes a truth of
    // its own, once its arguments have their values: true where the classes
    // allow it.
    auto undecided = [this](const Term* x) {
        return !is_good_model_value(x) && is_bool(x) &&
               mgr_->is_uninterpreted_function(x->get_symbol());
    };
    // Innermost first: a term over classes without a value yet (an
    // if-then-else whose condition they decide) takes its value from theirs
    // once they have one; a fresh value could differ from it.
    index_parents();
    model_solver_->get_all_representatives(reps);
    std::sort(reps.begin(), reps.end(), Model_lt());
    // Each round values the classes whose arguments have values and keeps the others for the next,
    // until a round achieves nothing. As ids ascend, f(a) normally sees the value that a got in
    // the same round; it waits only if its argument's class comes later.
    for (bool valued = true; valued && !reps.empty();) {
        valued = false;
        std::vector<const Term*> waiting;
        for (const Term* r : reps) {
            const Term* x = get_normalized(r);
            if (!unvalued(x) && !undecided(x)) {
                continue;
            }
            if (!over_values(x)) {
                waiting.push_back(r);
            } else if (unvalued(x)) {
                counter = invent_value(x, counter);
                valued = true;
            } else {
                decide_application(x);
                valued = true;
            }
        }
        reps.swap(waiting);
    }
    // The representatives are fetched again since the rounds merged classes and added terms. What
    // is still open, such as classes that wait for each other, now gets a value without regard to
    // its arguments.
    model_solver_->get_all_representatives(reps);
    std::sort(reps.begin(), reps.end(), Model_lt());
    for (const Term* r : reps) {
        const Term* x = get_normalized(r);
        if (unvalued(x)) {
            counter = invent_value(x, counter);
        }
    }
    model_solver_->get_all_representatives(reps);
    std::sort(reps.begin(), reps.end(), Model_lt());
    for (const Term* r : reps) {
        const Term* x = get_normalized(r);
        if (undecided(x)) {
            decide_application(x);
        }
    }
    // Keeps the counter for queries made after the model is built, which continue from it.
    counter_ = counter;
}

// Maps each argument to the interpreted terms directly above it. Uninterpreted applications are
// left out, as a value does not fold them and congruence alone treats them. The keys are terms and
// not classes, so the index survives merges; terms told later are missing until it is rebuilt.
void ModelStore::index_parents() {
    parents_.clear();
    std::vector<const Term*> reps;
    model_solver_->get_all_representatives(reps);
    for (const Term* r : reps) {
        model_solver_->get_congruence_class(r, members_);
        for (const Term* m : members_) {
            if (!m || mgr_->get_tag(m->get_symbol()) == SymbolTag::UNKNOWN) {
                continue;
            }
            for (std::uint64_t i = 0; i < m->get_arity(); ++i) {
                const Term* c = m->get_child(i);
                if (should_tell_to_model_solver(c)) {
                    parents_[c].push_back(m);
                }
            }
        }
    }
}

bool ModelStore::is_numeric(const DataType* type) const {
    return type == mgr_->get_integer_type() || type == mgr_->get_rational_type() ||
           mgr_->is_bv_type(type, nullptr) || mgr_->is_fp_type(type, nullptr, nullptr);
}

// Gives x, a normal form without a value, a value of its own and returns the counter to go on
// with. Other sorts than numbers go straight to set_abstract_model_value, as do numbers
// themselves.
int ModelStore::invent_value(const Term* x, int counter) {
    const DataType* type = x->get_symbol()->get_output_type();
    if (!is_numeric(type) || mgr_->is_number(x->get_symbol(), nullptr)) {
        return set_abstract_model_value(x, counter, true);
    }
    // A number that no class has yet, whose consequences over the terms
    // above x contradict nothing; a folded sum may meet a value that a
    // predicate keeps apart.
    QNumber count;
    const bool finite = mgr_->is_finite_domain_type(type, &count);
    const int tries = 64;
    // Upwards from the counter, then, for an infinite type, below 0.
    for (int i = 0; i < 2 * tries; ++i) {
        // With counter 5 the candidates are 5 to 68 and then -1 to -64. For a finite type those
        // below 0 or not below the count are skipped, so for 2-bit vectors none of these is left
        // and the fallback at the end decides.
        const int k = i < tries ? counter + i : tries - 1 - i;
        if (finite && (k < 0 || !(QNumber(static_cast<long>(k)) < count))) {
            continue;
        }
        const Term* n = make_number(k, type);
        // A number that is already in a class is passed over, because taking it would merge x with
        // that class.
        if (model_solver_->has_node(n)) {
            continue;
        }
        const Term* e = make_interface_equality(mgr_, x, n);
        // The equality and its consequences are tried inside a checkpoint and withdrawn in either
        // case. Only a candidate that fits is then added for good, together with what follows from
        // it.
        model_solver_->push_checkpoint();
        tell(e);
        model_solver_->push_constraint(e, true);
        const bool fits = model_solver_->check() && value_parents(x, true);
        model_solver_->backtrack(1);
        if (fits) {
            add_model_constraint(e, true);
            value_parents(x, false);
            // A negative candidate must not pull the counter down. The candidate itself is
            // returned and not its successor: it has a node now, so the next search skips it.
            return std::max(k, counter);
        }
    }
    const int next = set_abstract_model_value(x, counter, true);
    value_parents(x, false);
    return next;
}

// Carries the value of x upwards: each interpreted term above its class whose arguments all have
// values is folded, and a folded number is carried on from there. In a trial the facts are pushed
// and a conflict returns false, so the caller must hold a checkpoint. Otherwise equalities are
// added permanently and a conflict throws.
bool ModelStore::value_parents(const Term* x, bool trial) {
    ModelTermSimplifier simplifier(mgr_, &canonical_values_);
    std::vector<const Term*> work{x};
    hsh::HashSet<const Term*> done;
    std::vector<const Term*> members;
    std::vector<const Term*> args;
    while (!work.empty()) {
        const Term* t = work.back();
        work.pop_back();
        const Term* r = represent(t);
        // One visit per class is enough and also ends the walk when terms lie above each other in
        // a circle.
        if (!done.insert(r).second) {
            continue;
        }
        model_solver_->get_congruence_class(r, members);
        std::vector<const Term*> above;
        // Parents are collected over all members, since after merges the index may hold them under
        // any term of the class.
        for (const Term* m : members) {
            auto found = m ? parents_.find(m) : parents_.end();
            if (found != parents_.end()) {
                above.insert(above.end(), found->second.begin(), found->second.end());
            }
        }
        for (const Term* p : above) {
            args.clear();
            for (std::uint64_t i = 0; i < p->get_arity(); ++i) {
                const Term* c = p->get_child(i);
                if (should_tell_to_model_solver(c)) {
                    c = represent(c);
                }
                if (!is_good_model_value(c)) {
                    break;
                }
                args.push_back(c);
            }
            // A shorter list means that the loop stopped at an argument without a value, so the
            // term cannot be folded yet.
            if (args.size() != p->get_arity()) {
                continue;
            }
            std::vector<const Term*> built(args);
            const Term* v = mgr_->make_term(p->get_symbol(), built);
            if (!is_good_model_value(v)) {
                continue;
            }
            const Term* fact = p;
            bool truth = v == mgr_->make_true();
            // A non-Boolean parent becomes an equality with its value and is queued, as the terms
            // above it may now fold too. An atom is used directly with the truth it folded to, and
            // one that folded to neither truth is passed over.
            if (!is_bool(p)) {
                fact = make_interface_equality(mgr_, p, v);
                truth = true;
                work.push_back(p);
            } else if (v != mgr_->make_false() && !truth) {
                continue;
            }
            if (fact == mgr_->make_true()) {
                continue;
            }
            if (!trial) {
                // An atom keeps the truth the model solver gives it.
                if (fact != p) {
                    add_model_constraint(fact, truth);
                }
                continue;
            }
            tell(fact);
            model_solver_->push_constraint(fact, truth);
            if (!model_solver_->check()) {
                return false;
            }
        }
    }
    return true;
}

// The classes of the elements and indices of the open array values get
// their values, a theory's or fresh ones, then each array its value over
// them, in the one term that equal values share. A read of an open array
// among them is the element that array's value has at the read's index;
// only a read met again while its own element is valued takes a fresh value.
int ModelStore::settle_reading_array_values(
    const std::vector<std::pair<const Term*, const Term*>>& open_arrays, int counter) {
    // Lets a read find the value term of the open array it refers to. Positions are stored, and
    // the pointers handed out below point into the caller's vector, which does not change here.
    hsh::HashMap<const Term*, std::size_t> open_index;
    for (std::size_t n = 0; n < open_arrays.size(); ++n) {
        open_index[open_arrays[n].first] = n;
    }
    std::vector<const Term*> arrays;
    // The open array whose class holds the array that x reads, or none.
    auto read_of_open = [&](const Term* x) -> const std::pair<const Term*, const Term*>* {
        if (is_array(x) || !mgr_->is_array_read(x->get_symbol(), nullptr, nullptr)) {
            return nullptr;
        }
        const Term* a = x->get_child(0);
        arrays.clear();
        // The array read may be another term than the open array and yet equal to it, so its whole
        // class is searched.
        if (model_solver_->has_node(a)) {
            model_solver_->get_congruence_class(represent(a), arrays);
        } else {
            arrays.push_back(a);
        }
        for (const Term* b : arrays) {
            auto found = b ? open_index.find(b) : open_index.end();
            if (found != open_index.end()) {
                return &open_arrays[found->second];
            }
        }
        return nullptr;
    };
    // Lists candidates innermost first, which means an inner term has its value before a term
    // around it is looked at.
    auto leaves_of = [this](const Term* t) {
        std::vector<const Term*> leaves;
        TerminalCallback cb(mgr_, &leaves, 0, false);
        TermVisitor<TerminalCallback> visitor(&cb, true);
        visitor.visit(t, true);
        return leaves;
    };
    // The leaves other than reads of open arrays first: they hold the
    // indices and the elements that the reads resolve to.
    std::vector<const Term*> reads;
    for (const auto& open : open_arrays) {
        for (const Term* x : leaves_of(open.second)) {
            if (is_array(x)) {
                continue;
            }
            if (read_of_open(x)) {
                reads.push_back(x);
            } else {
                counter = value_class(x, counter);
            }
        }
    }
    hsh::HashSet<const Term*> resolving;
    // The two functions call each other: a read values the leaves of its index and element, and
    // these can contain further reads. Both are declared before they are filled in so that each
    // can capture the other.
    std::function<void(const Term*)> value_leaves;
    std::function<void(const Term*)> value_read = [&](const Term* x) {
        if (is_good_model_value(get_normalized(x))) {
            return;
        }
        const auto* open = read_of_open(x);
        // The set holds the reads in progress. If an array's element at i is itself the read of
        // that array at i, the second meeting finds the read in the set and gives it a fresh
        // value, which ends the recursion.
        if (!open || !resolving.insert(x).second) {
            counter = value_class(x, counter);
            return;
        }
        // The read's index and the indices of the writes need values first, because element_at can
        // only compare valued indices. For write(const(c), 3, d) a read at 3 gives d and one at 4
        // gives c.
        value_leaves(x->get_child(1));
        for (const Term* t = open->second; mgr_->is_array_write(t->get_symbol(), nullptr, nullptr);
             t = t->get_child(0)) {
            value_leaves(t->get_child(1));
        }
        const Term* element = element_at(open->second, get_normalized(x->get_child(1)));
        // An element with a value is the read's value: valuing its leaves
        // could meet the read itself and give it a fresh one.
        if (element && !is_array(element) && !is_good_model_value(get_normalized(element))) {
            value_leaves(element);
        }
        const Term* value = element ? get_normalized(element) : nullptr;
        // Asked again because valuing the leaves may have given the read a value in passing.
        // Testing the merge beforehand avoids the exception that a contradicting constraint would
        // throw.
        if (!is_good_model_value(get_normalized(x))) {
            if (value && is_good_model_value(value) && !unmergeable_terms(x, value)) {
                add_model_constraint(make_interface_equality(mgr_, x, value), true);
            } else {
                counter = value_class(x, counter);
            }
        }
        // Only reads in progress may stay in the set, or a later meeting by another path would be
        // mistaken for a circle.
        resolving.erase(x);
    };
    value_leaves = [&](const Term* t) {
        for (const Term* x : leaves_of(t)) {
            if (is_array(x)) {
                continue;
            }
            if (read_of_open(x)) {
                value_read(x);
            } else {
                counter = value_class(x, counter);
            }
        }
    };
    for (const Term* x : reads) {
        value_read(x);
    }
    for (const auto& open : open_arrays) {
        // The leaves have their values by now, so the array must come out as a value; anything
        // else ends the attempt.
        const Term* v = array_value_of(open.second);
        if (!is_good_model_value(v)) {
            throw error("Invalid model");
        }
        if (const Term* c = cached_canonical(mgr_, &canonical_values_, v)) {
            v = c;
        }
        const Term* e = make_interface_equality(mgr_, open.first, v);
        log(4) << "ARRAY MODEL: " << shallow(e) << endlog;
        add_model_constraint(e, true);
    }
    return counter;
}

// Where the reads resolved to elements make the values contradict the
// classes, each array is settled over fresh values of its leaves instead.
int ModelStore::settle_array_values(
    const std::vector<std::pair<const Term*, const Term*>>& open_arrays, int counter) {
    // Returns before the checkpoint is set, so a model without open arrays leaves the solver's
    // stack as it was.
    if (open_arrays.empty()) {
        return counter;
    }
    // The checkpoint covers the model solver only. The value map and the counter are changed by
    // the attempt as well and are saved by hand.
    const hsh::HashMap<const Term*, const Term*> map = model_map_;
    const int own_counter = counter_;
    model_solver_->push_checkpoint();
    try {
        const int next = settle_reading_array_values(open_arrays, counter);
        if (reads_and_writes_agree()) {
            // On success the checkpoint is left in place and the constraints above it remain in
            // force.
            return next;
        }
    } catch (const error&) {
        // Settled over fresh leaves below.
    }
    // Reached by disagreement and by a contradiction alike. Other kinds of exception are not
    // caught above and pass through.
    model_solver_->backtrack(1);
    model_map_ = map;
    counter_ = own_counter;
    for (const auto& open : open_arrays) {
        std::vector<const Term*> leaves;
        {
            TerminalCallback cb(mgr_, &leaves, 0, false);
            TermVisitor<TerminalCallback> visitor(&cb, true);
            visitor.visit(open.second, true);
        }
        for (const Term* x : leaves) {
            // Unlike the first attempt, reads of open arrays are not resolved to elements here but
            // valued like the other leaves.
            if (!is_array(x)) {
                counter = value_class(x, counter);
            }
        }
        const Term* v = array_value_of(open.second);
        if (!is_good_model_value(v)) {
            throw error("Invalid model");
        }
        if (const Term* c = cached_canonical(mgr_, &canonical_values_, v)) {
            v = c;
        }
        const Term* e = make_interface_equality(mgr_, open.first, v);
        log(4) << "ARRAY MODEL: " << shallow(e) << endlog;
        add_model_constraint(e, true);
    }
    return counter;
}

// Whether every read and write of an array has the value of its class,
// evaluated over the values of its arguments. Terms over the solver's own
// fresh constants ("._" names) are left out: no formula holds them.
bool ModelStore::reads_and_writes_agree() {
    hsh::HashMap<const Term*, bool> internal;
    std::function<bool(const Term*)> over_fresh = [&](const Term* t) {
        // Results are kept per term, so shared subterms are looked through once for the whole
        // check.
        auto known = internal.find(t);
        if (known != internal.end()) {
            return known->second;
        }
        bool fresh =
            t->get_arity() == 0 && std::string(t->get_symbol()->get_name()).rfind("._", 0) == 0;
        for (std::uint64_t i = 0; !fresh && i < t->get_arity(); ++i) {
            fresh = over_fresh(t->get_child(i));
        }
        internal[t] = fresh;
        return fresh;
    };
    std::vector<const Term*> reps;
    std::vector<const Term*> members;
    model_solver_->get_all_representatives(reps);
    for (const Term* r : reps) {
        members.clear();
        model_solver_->get_congruence_class(r, members);
        const Term* value = nullptr;
        for (const Term* m : members) {
            if (!m ||
                (!mgr_->is_array_read(m->get_symbol(), nullptr, nullptr) &&
                 !mgr_->is_array_write(m->get_symbol(), nullptr, nullptr)) ||
                over_fresh(m)) {
                continue;
            }
            std::vector<const Term*> args;
            for (std::uint64_t i = 0; i < m->get_arity(); ++i) {
                args.push_back(get_normalized(m->get_child(i)));
            }
            const Term* v;
            {
                // The simplifier is active just while the read or write is evaluated, which makes
                // a read of an array value fold to its element. The arguments were normalised
                // before, under their own simplifier.
                ModelTermSimplifier simplifier(mgr_, &canonical_values_);
                v = mgr_->make_term(m->get_symbol(), args);
            }
            if (!is_good_model_value(v)) {
                continue;
            }
            if (!value) {
                // Computed at the first member that needs it, since most work is wasted on classes
                // without reads or writes that evaluate. A class without a value offers nothing to
                // compare with and is left.
                value = get_normalized(r);
                if (const Term* c = cached_canonical(mgr_, &canonical_values_, value)) {
                    value = c;
                }
            }
            if (!is_good_model_value(value)) {
                break;
            }
            // Both sides are brought to canonical form where there is one, so the pointer
            // comparison does not report two spellings of the same array.
            if (const Term* c = cached_canonical(mgr_, &canonical_values_, v)) {
                v = c;
            }
            if (v != value) {
                log(4) << "ARRAY MODEL: " << shallow(m) << " is not " << shallow(value) << endlog;
                return false;
            }
        }
    }
    return true;
}

// The element of the array value term v at the index value i: null where
// an index of v has no value yet or v's base is no constant array.
const Term* ModelStore::element_at(const Term* v, const Term* i) {
    if (!is_good_model_value(i)) {
        return nullptr;
    }
    const Term* t = v;
    while (mgr_->is_array_write(t->get_symbol(), nullptr, nullptr)) {
        const Term* w = get_normalized(t->get_child(1));
        if (w == i) {
            return t->get_child(2);
        }
        // A write whose index has no value might be at i, so the writes below it cannot be trusted
        // to decide. For write(write(const(c), 2, d), j, e) read at 2 with j unvalued, the answer
        // is null although the inner index matches. The element is returned as it stands, without
        // normalising.
        if (!is_good_model_value(w)) {
            return nullptr;
        }
        t = t->get_child(0);
    }
    return mgr_->is_array_const(t->get_symbol(), nullptr, nullptr) ? t->get_child(0) : nullptr;
}

// A term that the model has not met, or whose parts it has not valued:
// the classes of its parts get fresh values, innermost first, so that every
// later evaluation sees them. The parts of its normal form come first: the
// applications that folding made (the unspecified result of a conversion,
// say) are valued before the if-then-else whose condition they decide.
void ModelStore::value_free_terms(const Term* t) {
    // The list is built before the loop starts, so the normal form is the one from before any part
    // was valued.
    for (const Term* root : {get_normalized(t), t}) {
        std::vector<const Term*> parts;
        {
            TerminalCallback cb(mgr_, &parts, 0, false);
            TermVisitor<TerminalCallback> visitor(&cb, true);
            visitor.visit(root, true);
        }
        for (const Term* x : parts) {
            if (should_tell_to_model_solver(x)) {
                counter_ = value_class(x, counter_);
            }
        }
    }
}

// Gives the class of x a value when it has none: the value a theory has for
// x (a term that a lemma brought, say, which is no terminal of an atom of
// the problem), else a fresh one. Returns the counter to use next.
int ModelStore::value_class(const Term* x, int counter) {
    const Term* n = get_normalized(x);
    if (is_good_model_value(n)) {
        return counter;
    }
    if (is_bool(x)) {
        // A Boolean constant has its truth in the value map; an atom takes
        // its truth from the values of its arguments.
        if (mgr_->is_constant(x->get_symbol()) && !model_map_entry(x)) {
            model_map_[x] = assign_free_constants(n, &counter);
        }
        return counter;
    }
    if (mgr_->get_tag(x->get_symbol()) == SymbolTag::ITE) {
        // An if-then-else is the branch its condition picks, not a fresh
        // value: the condition's terms without a value take theirs first.
        value_terms_of(x->get_child(0));
        // Valuing the condition may already have picked a branch with a value, and then no further
        // value is needed.
        if (is_good_model_value(get_normalized(x))) {
            return counter;
        }
    }
    if (theory_manager_ && !is_array(x)) {
        const Term* v = theory_manager_->get_model_value(x);
        // A theory's value is taken only if it is a full value and not the term itself. Its
        // consequences are passed on at once, as for an invented value.
        if (v && v != x && is_good_model_value(v)) {
            add_model_constraint(make_interface_equality(mgr_, x, v), true);
            value_parents(x, false);
            return counter;
        }
    }
    // The terms folded over the value enter the model solver at once, so
    // that a value invented later for another class does not meet them.
    return invent_value(n, counter);
}

// Values the terms of t that have no value yet, innermost first (a
// conversion whose result is an unspecified point, say): a term its value,
// a Boolean constant and a predicate applied to values their truth.
void ModelStore::value_terms_of(const Term* t) {
    // The terms are collected before any is valued, because valuing creates new terms and adds
    // constraints while the list must stay fixed.
    struct PostOrder {
        std::vector<const Term*>* out;
        VisitAnswer visit(const Term* u, bool previsit) {
            if (!previsit) {
                out->push_back(u);
            }
            return VISIT_CHILDREN;
        }
    };
    std::vector<const Term*> terms;
    PostOrder order{&terms};
    TermVisitor<PostOrder>(&order, true).visit(t, true);
    for (const Term* u : terms) {
        // Arrays are not valued here, but the terms inside them are visited and take their values.
        if (is_array(u)) {
            continue;
        }
        const Term* n = get_normalized(u);
        if (is_good_model_value(n)) {
            continue;
        }
        if (!is_bool(u)) {
            get_value(u);
        } else if (mgr_->is_constant(u->get_symbol())) {
            counter_ = value_class(u, counter_);
        } else if (mgr_->is_uninterpreted_function(n->get_symbol()) && over_values(n)) {
            // A predicate is decided only when its arguments are values; otherwise another
            // application could later turn out to be the same one with the other truth.
            decide_application(n);
        }
    }
}

// True for a term without arguments, so constants can be valued in the first round.
bool ModelStore::over_values(const Term* x) {
    for (std::uint64_t i = 0; i < x->get_arity(); ++i) {
        if (!is_good_model_value(x->get_child(i))) {
            return false;
        }
    }
    return true;
}

// An application of a predicate that no class decides: true where the
// classes allow it.
void ModelStore::decide_application(const Term* x) {
    tell(x);
    // The trial with true is withdrawn before the answer is added for good. If false is impossible
    // too, the final constraint throws.
    model_solver_->push_checkpoint();
    model_solver_->push_constraint(x, true);
    const bool can_be_true = model_solver_->check();
    model_solver_->backtrack(1);
    add_model_constraint(x, can_be_true);
}

// The array value term with the normal forms of its indices and elements;
// the term itself stands for the class of the array, so it is rebuilt
// rather than normalised.
const Term* ModelStore::array_value_of(const Term* v) {
    std::vector<const Term*> writes;
    const Term* t = v;
    // Writes are gathered from the outside in and replayed in reverse, so the newest ends up
    // outermost again and keeps hiding older ones at the same index. Elements that are arrays are
    // rebuilt the same way.
    while (mgr_->is_array_write(t->get_symbol(), nullptr, nullptr)) {
        writes.push_back(t);
        t = t->get_child(0);
    }
    auto element = [this](const Term* x) {
        return is_array(x) ? array_value_of(x) : get_normalized(x);
    };
    const Term* out =
        mgr_->is_array_const(t->get_symbol(), nullptr, nullptr)
            ? mgr_->make_array_const(t->get_symbol()->get_output_type(), element(t->get_child(0)))
            : get_normalized(t);
    for (auto w = writes.rbegin(); w != writes.rend(); ++w) {
        out = mgr_->make_array_write(out, get_normalized((*w)->get_child(1)),
                                     element((*w)->get_child(2)));
    }
    return out;
}

const Term* ModelStore::get_value(const Term* t) {
    // Restores the manager's simplifier and its switch on each way out, exceptions included. The
    // simplifier set here is also the one that normalisation falls back on during the call.
    struct Restore {
        TermManager* mgr;
        TermSimplifier* simplifier;
        bool on;
        ~Restore() {
            mgr->set_simplifier(simplifier);
            mgr->enable_simplifications(on);
        }
    } restore{mgr_, mgr_->get_simplifier(), mgr_->is_simplification_enabled()};
    mgr_->set_simplifier(&value_simplifier_);
    mgr_->enable_simplifications(true);

    // Answers are remembered, so asking for the same term twice gives the same value even if
    // constraints were added in between.
    if (const Term* known = model_map_entry(t)) {
        return known;
    }
    const Term* v = get_normalized(t);
    // The attempts go from the least to the most arbitrary: the normal form alone, then values for
    // its free parts, then for the terms of its arguments, then free constants. A default value of
    // the type comes last and is tied to the term by a constraint.
    if (!is_good_model_value(v)) {
        value_free_terms(t);
        v = get_normalized(t);
    }
    if (!is_good_model_value(v)) {
        // The arguments take their values first, innermost first: a
        // conversion of a conversion whose result is an unspecified point
        // then follows the value of that point instead of a fresh one.
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            value_terms_of(t->get_child(i));
        }
        v = get_normalized(t);
    }
    if (!is_good_model_value(v)) {
        v = assign_free_constants(v, nullptr);
        if (!is_good_model_value(v)) {
            const Term* w = get_abstract_model_value(v);
            const Term* e = make_interface_equality(mgr_, w, v);
            if (e != mgr_->make_true()) {
                add_model_constraint(e, true);
            }
            v = w;
        }
    }
    model_map_[t] = v;
    return v;
}

// Gives values to the free parts of t and returns a value for t, recording it in the map. With a
// counter, classes get numbers not yet in use and the counter is advanced. With null they are set
// from 0 and may share a value.
const Term* ModelStore::assign_free_constants(const Term* t, int* counter) {
    std::vector<const Term*> found;
    {
        TerminalCallback cb(mgr_, &found, 0, false);
        TermVisitor<TerminalCallback> visitor(&cb, true);
        visitor.visit(t, true);
    }
    for (const Term* x : found) {
        if (model_solver_->has_node(x)) {
            const Term* n = get_normalized(represent(x));
            if (!is_good_model_value(n)) {
                const int next =
                    set_abstract_model_value(n, counter ? *counter : 0, counter != nullptr);
                if (counter) {
                    *counter = next;
                }
            }
        } else {
            const Term* n = get_normalized(x);
            if (is_good_model_value(n)) {
                model_map_[x] = n;
            } else if (!model_map_entry(n)) {
                // A part unknown to the classes needs no constraint. It gets the zero of its type
                // in the map, and so does its normal form, so that both lookups agree.
                const Term* zero = get_zero_value(x->get_symbol()->get_output_type());
                model_map_[x] = zero;
                model_map_[n] = zero;
            }
        }
    }
    const Term* base = model_solver_->has_node(t) ? represent(t) : t;
    const Term* n = get_normalized(base);
    if (!is_good_model_value(n) && model_solver_->has_node(base) && !is_bool(base)) {
        // A class without a value (a conversion whose result is an
        // unspecified point of a function) takes one, or a later evaluation
        // through the class could give another.
        const int next = set_abstract_model_value(n, counter ? *counter : 0, true);
        if (counter) {
            *counter = next;
        }
        n = get_normalized(base);
    }
    if (is_good_model_value(n)) {
        model_map_[t] = n;
        return n;
    }
    // Last resort when neither the parts nor the class led to a value, for instance for a Boolean
    // term that does not fold.
    const Term* zero = get_zero_value(t->get_symbol()->get_output_type());
    model_map_[t] = zero;
    model_map_[n] = zero;
    return zero;
}

// Adds the constraint that gives t a value and returns the counter that was reached. With fresh
// set, numbers and abstract values already in a class are avoided where possible. Booleans become
// true, and arrays and rounding modes have rules of their own that ignore the flag.
int ModelStore::set_abstract_model_value(const Term* t, int counter, bool fresh) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (type == mgr_->get_bool_type()) {
        if (t != mgr_->make_true() && t != mgr_->make_false()) {
            add_model_constraint(t, true);
        }
        return counter;
    }
    if (is_numeric(type)) {
        if (mgr_->is_number(t->get_symbol(), nullptr)) {
            return counter;
        }
        // Without fresh the number is the counter itself, even if another class has it.
        if (!fresh) {
            add_model_constraint(make_interface_equality(mgr_, t, make_number(counter, type)),
                                 true);
            return counter;
        }
        QNumber count;
        int k = counter;
        const Term* chosen = nullptr;
        // A finite type can run out of unused numbers, so the search goes from the counter up,
        // then below it, then over numbers in use that t can still be equal to. For 2-bit vectors
        // with counter 3 and 3 taken, 0 to 2 are tried next. The returned number can thus be lower
        // than the counter passed in.
        if (mgr_->is_finite_domain_type(type, &count)) {
            for (; QNumber(static_cast<long>(k)) < count; ++k) {
                const Term* n = make_number(k, type);
                if (!model_solver_->has_node(n)) {
                    chosen = n;
                    break;
                }
            }
            // A number that no class has yet, below the counter too, comes
            // before one that t's class could merge with.
            if (!chosen) {
                for (k = 0; k < counter && QNumber(static_cast<long>(k)) < count; ++k) {
                    const Term* n = make_number(k, type);
                    if (!model_solver_->has_node(n)) {
                        chosen = n;
                        break;
                    }
                }
            }
            if (!chosen) {
                for (k = 0; QNumber(static_cast<long>(k)) < count; ++k) {
                    const Term* n = make_number(k, type);
                    if (!model_solver_->has_node(n) || !unmergeable_terms(t, n)) {
                        chosen = n;
                        break;
                    }
                }
            }
            if (!chosen) {
                throw Exception("Impossible to assign a concrete model value to " + t->to_str());
            }
        } else {
            // Ends because the solver holds finitely many numbers while the type has infinitely
            // many.
            for (;; ++k) {
                const Term* n = make_number(k, type);
                if (!model_solver_->has_node(n)) {
                    chosen = n;
                    break;
                }
            }
        }
        add_model_constraint(make_interface_equality(mgr_, t, chosen), true);
        return k;
    }
    if (mgr_->is_fprounding_type(type)) {
        // One of the four named modes: a model names no other.
        const Term* modes[] = {mgr_->make_fprounding_even(), mgr_->make_fprounding_zero(),
                               mgr_->make_fprounding_plus_inf(), mgr_->make_fprounding_minus_inf()};
        const Term* chosen = nullptr;
        for (const Term* m : modes) {
            if (t == m) {
                return counter;
            }
            // The loop goes on after a mode has been chosen, so that t being one of the later
            // modes is still noticed and left alone.
            if (!chosen && (!model_solver_->has_node(m) || !unmergeable_terms(t, m))) {
                chosen = m;
            }
        }
        if (!chosen) {
            throw Exception("Impossible to assign a concrete model value to " + t->to_str());
        }
        add_model_constraint(make_interface_equality(mgr_, t, chosen), true);
        return counter;
    }
    const DataType* element = nullptr;
    if (mgr_->is_array_type(type, nullptr, &element)) {
        // The element is a constant whose name depends on the array type, so arrays of one type
        // that reach this point get the same constant array. Its value is set on first use and
        // found again afterwards.
        const std::string name = std::string(".") + ".model-arr-const-elem." + type->to_str();
        const Term* e = mgr_->make_constant(mgr_->make_symbol(name, element));
        const Term* z = get_normalized(e);
        if (!is_good_model_value(z)) {
            counter = set_abstract_model_value(e, counter, false);
            z = get_normalized(e);
        }
        add_model_constraint(make_interface_equality(mgr_, t, mgr_->make_array_const(type, z)),
                             true);
        return counter;
    }
    const Signature* sig = mgr_->get_signature();
    // A name belongs to one type: if @0 exists with another type, @1 is tried, and so on. A symbol
    // of the right type is reused.
    for (;;) {
        const Symbol* s = sig->get_symbol(("@" + std::to_string(counter)).c_str());
        if (!s || s->get_type() == type) {
            break;
        }
        ++counter;
    }
    const Term* c = mgr_->make_constant(mgr_->make_symbol("@" + std::to_string(counter), type));
    while (fresh && model_solver_->has_node(c)) {
        ++counter;
        const Symbol* s = sig->get_symbol(("@" + std::to_string(counter)).c_str());
        // Skipping a name of another type leaves c unchanged, so the loop condition still holds
        // and the next number is tried.
        if (s && s->get_type() != type) {
            continue;
        }
        c = mgr_->make_constant(mgr_->make_symbol("@" + std::to_string(counter), type));
    }
    add_model_constraint(make_interface_equality(mgr_, t, c), true);
    return counter;
}

// A default value per type, found without touching the classes; the caller must add a constraint
// if it matters. Booleans give true here, unlike in get_zero_value. For the remaining types,
// arrays included, one abstract constant is made and kept.
const Term* ModelStore::get_abstract_model_value(const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (type == mgr_->get_bool_type()) {
        return mgr_->make_true();
    }
    if (type == mgr_->get_integer_type() || type == mgr_->get_rational_type() ||
        mgr_->is_bv_type(type, nullptr) || mgr_->is_fp_type(type, nullptr, nullptr)) {
        return make_number(0, type);
    }
    if (mgr_->is_fprounding_type(type)) {
        return mgr_->make_fprounding_even();
    }
    const Term*& v = abstract_values_[type];
    if (!v) {
        const Signature* sig = mgr_->get_signature();
        for (int i = 0;; ++i) {
            const std::string name = "@" + std::to_string(i);
            const Symbol* s = sig->get_symbol(name.c_str());
            if (!s || s->get_type() == type) {
                v = mgr_->make_constant(mgr_->make_symbol(name, type));
                break;
            }
        }
    }
    return v;
}

const Term* ModelStore::make_number(int n, const DataType* type) {
    unsigned long width = 0;
    unsigned long e = 0;
    unsigned long s = 0;
    if (type == mgr_->get_integer_type() || type == mgr_->get_rational_type()) {
        return mgr_->make_number(n);
    }
    if (mgr_->is_bv_type(type, &width)) {
        return mgr_->make_bv_number(n, width);
    }
    // The number is read as a bit pattern with s fraction bits below e exponent bits. With e = 3
    // and s = 4, 113 has exponent 7 and fraction 1 and becomes NaN, while 112 has fraction 0 and
    // stays as it is. Different numbers can therefore give the same term.
    if (mgr_->is_fp_type(type, &e, &s)) {
        // A NaN pattern is the one NaN.
        const QNumber bits(static_cast<long>(n));
        QNumber exponent = BVNumber::bit_right_shift(bits, s);
        BVNumber::trim(exponent, e);
        QNumber fraction = bits;
        BVNumber::trim(fraction, s);
        if (exponent == BVNumber::pow2(e) - QNumber(1) && sgn(fraction) != 0) {
            return mgr_->make_fp_nan(e, s);
        }
        return mgr_->make_fp_bits_number(bits, e, s);
    }
    // The fresh variable serves only to carry the type into the lookup of the default value.
    return get_abstract_model_value(mgr_->make_fresh_variable(type));
}

const Term* ModelStore::get_zero_value(const DataType* type) {
    if (type == mgr_->get_bool_type()) {
        return mgr_->make_false();
    }
    if (mgr_->is_fprounding_type(type)) {
        return mgr_->make_fprounding_even();
    }
    if (type == mgr_->get_integer_type() || type == mgr_->get_rational_type() ||
        mgr_->is_bv_type(type, nullptr) || mgr_->is_fp_type(type, nullptr, nullptr)) {
        return make_number(0, type);
    }
    return get_abstract_model_value(mgr_->make_fresh_variable(type));
}

void ModelStore::init_iter_terminals() {
    // Runs once, so the vector does not move afterwards and the pointers held by iterators stay
    // valid.
    if (iter_ready_) {
        return;
    }
    iter_ready_ = true;
    for (const Term* t : terminals_) {
        iter_args_.clear();
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            iter_args_.push_back(get_value(t->get_child(i)));
        }
        std::vector<const Term*> args(iter_args_);
        // Arguments are replaced by their values: if a and b are both 0, then f(a) and f(b) both
        // become f(0), and the duplicate is removed after sorting.
        iter_terminals_.push_back(t->get_arity() == 0 ? t : mgr_->make_term(t->get_symbol(), args));
    }
    std::sort(iter_terminals_.begin(), iter_terminals_.end(), ModelIter_lt());
    iter_terminals_.erase(std::unique(iter_terminals_.begin(), iter_terminals_.end()),
                          iter_terminals_.end());
}

ModelStore::ModelIterator ModelStore::begin() {
    init_iter_terminals();
    return ModelIterator(this, iter_terminals_.data());
}

ModelStore::ModelIterator ModelStore::end() {
    init_iter_terminals();
    return ModelIterator(this, iter_terminals_.data() + iter_terminals_.size());
}

// Returns true if each conjunct of each formula normalises to true. Conjunctions are split so that
// the log names the part that fails, and arguments are pushed in reverse so that they are checked
// from left to right.
bool ModelStore::debug_check(void*) {
    std::vector<const Term*> work;
    for (const Term* f : formulas_) {
        work.push_back(f);
        while (!work.empty()) {
            const Term* p = work.back();
            work.pop_back();
            if (p->get_symbol() == mgr_->get_and_symbol()) {
                for (std::uint64_t i = p->get_arity(); i > 0; --i) {
                    work.push_back(p->get_child(i - 1));
                }
                continue;
            }
            const Term* n = get_normalized(p);
            if (n != mgr_->make_true()) {
                if (logger_->get_verbosity() > 1 && logger_->section_enabled("MODELSTORE")) {
                    log(2) << flushlog;
                }
                log(2) << "Not satsfied: " << n->to_str() << endlog;
                return false;
            }
        }
    }
    return true;
}

} // namespace zent
