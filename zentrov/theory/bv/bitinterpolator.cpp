/*
 * Computes an interpolant for a bit-vector conflict by refuting it again over single bits. The
 * conflict's literals are split into two sides and asserted as unit clauses in a temporary engine,
 * after the bits of the variables that both may share. The refutation is folded bottom-up into a
 * one-bit term, whose conjuncts are simplified through an and-inverter graph and returned as
 * equations with 1. The classifier and the table from engine variables to term bits are members
 * that must be filled before the proof is walked.
 */
#include "zentrov/theory/bv/bitinterpolator.h"

#include "zentrov/aig/aigmanager.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/simplify/termaig.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/interpolator.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"
#include "zentrov/theory/bv/wordclausifier.h"
#include "zentrov/utils/configuration.h"

#include <cstdlib>
#include <string>

namespace zent {
namespace bv {
namespace lazy {

namespace {

// The terms that the bit-blaster takes as variables, each once, in the
// order of a depth-first walk that explores the last argument first:
// uninterpreted constants and applications, array reads and writes. The
// other terms, if-then-else included, are walked into, so that the groups
// share only the bits of variables.
class BvVarsExtractor {
public:
    explicit BvVarsExtractor(const TermManager& tm) : tm_(tm) {}

    // Appends to out without clearing it. seen_ outlives the call, so a variable that occurs in
    // several literals of a conflict is listed once, at its first occurrence.
    void walk(const Term* atom, std::vector<const Term*>& out) {
        stack_.assign(1, atom);
        while (!stack_.empty()) {
            const Term* t = stack_.back();
            stack_.pop_back();
            if (!seen_.insert(t).second) {
                continue;
            }
            const Symbol* s = t->get_symbol();
            if (tm_.is_number(s, nullptr)) {
                continue;
            }
            switch (tm_.get_tag(s)) {
            case SymbolTag::UNKNOWN:
            case SymbolTag::ARRAY_READ:
            case SymbolTag::ARRAY_WRITE:
                out.push_back(t);
                // This continues the while loop, so the arguments of a variable are not entered:
                // an uninterpreted f(x) adds f(x) but not x.
                continue;
            default:
                break;
            }
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                stack_.push_back(t->get_child(i));
            }
        }
    }

private:
    const TermManager& tm_;
    hsh::HashSet<const Term*> seen_;
    std::vector<const Term*> stack_;
};

} // namespace

// The classifier starts out null, and make_global and get_bit_interpolant dereference it. A caller
// that uses them directly has to call set_atom_classifier first, and set_bit for the shared
// variables.
BitInterpolator::BitInterpolator(TermManager* term_manager, AtomMap* /*atom_map*/,
                                 bool proof_simplification)
    : term_manager_(term_manager), classifier_(nullptr),
      proof_simplification_(proof_simplification), logger_(nullptr) {}

BitInterpolator::~BitInterpolator() = default;

// The index is ignored for a Boolean t. Both branches give a term of width 1, so make_global can
// join them with the same one-bit operators.
const Term* BitInterpolator::bit_term(const Term* t, std::size_t i) const {
    if (t->get_symbol()->get_output_type() == term_manager_->get_bool_type()) {
        return term_manager_->make_term_ite(t, term_manager_->make_bv_number(1, 1),
                                            term_manager_->make_bv_number(0, 1));
    }
    return term_manager_->make_bv_extract(i, i, t);
}

const Term* BitInterpolator::get_interpolant(itp::TheoryAtomClassifier* classifier,
                                             const BvProof* proof) {
    Configuration config;
    config.proof_generation = true;
    config.interpolation = true;
    config.dpll.proof_simplification = proof_simplification_;
    DpllSolver engine(&config.dpll, term_manager_);
    itp::AtomClassifier groups;
    groups.set_dpll_solver(&engine);
    // The request's classifier is only lent to this call.
    struct Reset {
        BitInterpolator* self;
        ~Reset() { self->classifier_ = nullptr; }
    } reset{this};
    // groups lives in this stack frame. reset is declared after it and so destroyed before it,
    // which nulls the member on a return and on an exception alike.
    classifier_ = &groups;

    std::vector<const Term*> vars;
    std::vector<TheoryLit> a;
    std::vector<TheoryLit> b;
    BvVarsExtractor extractor(*term_manager_);
    for (TheoryLit l : proof->lits) {
        extractor.walk(l.get_term(), vars);
        const int status = classifier->classify_atom(l.get_term());
        // B is tested first, so a literal that either side could hold goes to B; only a literal
        // with neither colour raises the exception.
        const bool to_b = itp::TheoryAtomClassifier::is_B_colorable(status);
        if (logger_) {
            (*logger_)("BV") << loglevel(4) << "TLIT: " << outtlit{term_manager_, l}
                             << (to_b ? " B" : " A") << endlog;
        }
        if (!to_b && !itp::TheoryAtomClassifier::is_A_colorable(status)) {
            throw Exception("Bad classification for lit ")
                << outtlit{term_manager_, l} << ": " << itp::TheoryAtomClassifier::to_str(status);
        }
        (to_b ? b : a).push_back(l);
    }

    DpllResSink sink(&engine, &groups);
    WordClausifier clausifier(term_manager_);
    if (logger_) {
        engine.set_logger(logger_, "BVITP", "BVITP: ");
    }
    // The variables' bits come first: the only atoms both groups share. A
    // variable's own word has no clauses, so no group is needed yet.
    const int group_a = groups.new_group_index();
    const int group_b = groups.new_group_index();
    groups.set_current_group(group_a);
    bits_.clear();
    BvLitList word;
    for (const Term* v : vars) {
        clausifier.bit_blast(v, sink);
        word.clear();
        clausifier.get_bits(v, word);
        for (std::size_t i = 0; i < word.size(); ++i) {
            // Constant bits have no variable of their own to record. The others are keyed by
            // |literal| - 2, so literal 7 is entered under variable 5, the number that make_global
            // looks up.
            if (word[i] != l_true && word[i] != l_false) {
                bits_[std::abs(word[i]) - 2] = {v, i};
            }
        }
    }
    // Blasts the literals of one side and asserts each as a unit clause, so the group of that side
    // has to be current before the call. A negated literal whose atom blasts to 9 is asserted as
    // -9.
    auto add_side = [&](const std::vector<TheoryLit>& side, const char* name) {
        for (TheoryLit l : side) {
            BvLit x = clausifier.bit_blast(l.get_term(), sink);
            if (l.is_negated()) {
                x = -x;
            }
            if (logger_) {
                (*logger_)("BV") << loglevel(4) << "TLIT: " << outtlit{term_manager_, l}
                                 << " BvLit: " << x << name << endlog;
            }
            sink.current_clause.assign(1, x);
            sink.add_clause();
        }
    };
    add_side(a, " A");
    // When A is contradictory by itself, false follows from A and is inconsistent with B, so B
    // need not be blasted.
    if (!sink.ok()) {
        return term_manager_->make_false();
    }
    // front() needs a nonempty side, and without A literals there are no A circuits to forget.
    if (!a.empty()) {
        // B's circuits get gates of their own.
        clausifier.retract_upto(a.front().get_term());
    }
    groups.set_current_group(group_b);
    add_side(b, " B");
    if (!sink.ok()) {
        return term_manager_->make_true();
    }
    // A satisfiable outcome gives a null proof, which the walk answers with an error, not with a
    // term.
    proof::Proof* refutation = engine.solve() ? nullptr : engine.get_unsat_proof();
    // The walk asks the classifier on which side clauses and variables lie, so the frontier has to
    // be set before it starts.
    groups.set_frontier(group_a);
    return get_bit_interpolant(refutation);
}

// Gives the leaf value of an A clause: each literal whose variable B knows becomes a one-bit term,
// complemented for a negative literal, and these are joined by or. A clause over x[0], not x[1]
// and a gate local to A yields x[0] | ~x[1].
const Term* BitInterpolator::make_global(const dpll::proof::ClauseHyp* hypothesis) {
    const Term* r = nullptr;
    const dpll::Clause& c = *hypothesis->hyp_clause;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const int v = dpll::lit_var(c[i]);
        // An interpolant may speak only of what both sides share, so literals local to A are left
        // out.
        if (!classifier_->atom_is_of_B(v)) {
            continue;
        }
        // A shared variable must be a recorded bit of some term, as there is no other way to
        // express it outside the private engine.
        auto bit = bits_.find(v);
        if (bit == bits_.end()) {
            throw Interpolator::error("Unknown bit variable in hypothesis: " + std::to_string(v));
        }
        const Term* t = bit_term(bit->second.first, bit->second.second);
        if (dpll::lit_sign(c[i])) {
            t = term_manager_->make_bv_not(t);
        }
        r = r ? term_manager_->make_bv_or(r, t) : t;
    }
    return r ? r : term_manager_->make_bv_number(0, 1);
}

const Term* BitInterpolator::find_in_cache(const proof::Proof* node) const {
    auto found = cache_.find(node);
    return found == cache_.end() ? nullptr : found->second;
}

// Folds the refutation into one term, premises before the chain that uses them, and computes a
// shared node once. Say A has the clauses (a or s) and (not a), with a local to A, and B has (not
// s). The leaves give s, 0 and 1. Resolving on a gives s | 0, then resolving on s gives (s | 0) &
// 1, so the result amounts to s = 1.
const Term* BitInterpolator::get_bit_interpolant(proof::Proof* root) {
    if (root) {
        ++root->ref_count;
    }
    // The reference is given back however the walk ends.
    struct Release {
        proof::Proof* p;
        ~Release() {
            if (p) {
                p->unref();
            }
        }
    } release{root};
    const Term* one = term_manager_->make_bv_number(1, 1);
    std::vector<proof::Proof*> stack{root};
    while (!stack.empty()) {
        proof::Proof* p = stack.back();
        // Several chains may push the same node before it is computed; the later copies are
        // dropped here. A null root passes this test, fails both casts and ends in the error for
        // unknown steps.
        if (p && find_in_cache(p)) {
            stack.pop_back();
            continue;
        }
        if (auto hyp = dynamic_cast<const dpll::proof::ClauseHyp*>(p)) {
            stack.pop_back();
            if (classifier_->is_of_A(hyp->hyp_clause)) {
                cache_[p] = make_global(hyp);
            } else if (classifier_->is_of_B(hyp->hyp_clause)) {
                // A B clause adds no demand on the interpolant, and 1 is neutral for the and used
                // at pivots known to B.
                cache_[p] = one;
            } else {
                throw Interpolator::error("Hypothesis belongs neither to A nor to B");
            }
            continue;
        }
        auto chain = dynamic_cast<const dpll::proof::BooleanResolutionChain*>(p);
        if (!chain) {
            cache_.clear();
            throw Interpolator::error("Unknown proof step in resolution");
        }
        bool ready = true;
        // A chain with a missing premise stays on the stack below that premise and is examined
        // again once it is cached.
        auto need = [&](proof::Proof* premise) {
            if (!premise || !find_in_cache(premise)) {
                stack.push_back(premise);
                ready = false;
            }
        };
        // Pushing in reverse, with the first clause last, makes the stack deliver the premises in
        // chain order.
        for (auto it = chain->steps.rbegin(); it != chain->steps.rend(); ++it) {
            need(it->premise);
        }
        need(chain->first);
        if (!ready) {
            continue;
        }
        stack.pop_back();
        const Term* acc = find_in_cache(chain->first);
        for (const auto& step : chain->steps) {
            const int v = dpll::lit_var(step.pivot);
            const Term* premise = find_in_cache(step.premise);
            // Pivots known to B join by and, pivots local to A by or. Asking about B first makes a
            // shared pivot count as B's, in step with make_global, which keeps exactly those
            // variables in the leaves.
            if (classifier_->atom_is_of_B(v)) {
                acc = term_manager_->make_bv_and(acc, premise);
            } else if (!classifier_->has_atom(v)) {
                cache_.clear();
                throw Interpolator::error("Unclassified pivot variable");
            } else {
                acc = term_manager_->make_bv_or(acc, premise);
            }
        }
        cache_[p] = acc;
    }
    const Term* result = find_in_cache(root);
    // The keys are addresses of proof nodes, which a later proof may reuse, so the results are
    // dropped once the root's term has been read.
    cache_.clear();
    std::vector<const Term*> conjuncts;
    extract_toplevel_conjuncts(result, conjuncts);
    const Term* itp = term_manager_->make_true();
    for (const Term* c : conjuncts) {
        // A one-bit and is 1 exactly when both operands are, so x & y turns into x = 1 and y = 1.
        itp = term_manager_->make_and(itp, term_manager_->make_equal(c, one));
    }
    return itp;
}

// Works in two passes: nested ands are first split into distinct conjuncts, then each conjunct is
// converted to a graph edge and back to a term, which lets the graph simplify it.
void BitInterpolator::extract_toplevel_conjuncts(const Term* t, std::vector<const Term*>& out) {
    TermManager& tm = *term_manager_;
    hsh::HashSet<const Term*> visited;
    std::vector<const Term*> stack{t};
    const std::size_t first = out.size();
    while (!stack.empty()) {
        const Term* u = stack.back();
        stack.pop_back();
        // Repeating an operand does not change an and, so a conjunct met twice is kept once.
        if (!visited.insert(u).second) {
            continue;
        }
        if (tm.is_bv_and(u->get_symbol(), nullptr)) {
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                stack.push_back(u->get_child(i));
            }
        } else {
            out.push_back(u);
        }
    }

    TermAigSimplifier simplifier(term_manager_, nullptr);
    AigManager& aig = *simplifier.get_aig_manager();
    const Term* one = tm.make_bv_number(1, 1);
    const Term* zero = tm.make_bv_number(0, 1);
    using edge = AigManager::edge;
    hsh::HashMap<const Term*, edge> to_aig;
    // Seeding both tables lets 1 and 0 enter the graph as its constants, not as opaque variables,
    // and gives the constant edges a term on the way back.
    to_aig[one] = aig.aig_true();
    to_aig[zero] = aig.aig_false();
    hsh::HashMap<edge, const Term*> to_term;
    to_term[aig.aig_true()] = one;
    to_term[aig.aig_false()] = zero;

    // Whether t is a gate of the graph: its arguments are converted first.
    auto is_gate = [&](const Term* u) {
        const Symbol* s = u->get_symbol();
        if (tm.is_bv_not(s, nullptr) || tm.is_bv_and(s, nullptr) || tm.is_bv_or(s, nullptr)) {
            return true;
        }
        const DataType* type = nullptr;
        unsigned long w = 0;
        // The width is read only after is_bv_type has succeeded. Over one-bit words equality is
        // the iff of two bits, the last case of term_to_aig.
        return tm.is_equality(s, &type) && tm.is_bv_type(type, &w) && w == 1;
    };
    // A gate stays on the work stack until its arguments have edges. Other terms, such as bit
    // extractions, become graph variables and are not entered.
    auto term_to_aig = [&](const Term* root) {
        std::vector<const Term*> work{root};
        while (!work.empty()) {
            const Term* u = work.back();
            if (to_aig.find(u) != to_aig.end()) {
                work.pop_back();
                continue;
            }
            if (!is_gate(u)) {
                to_aig[u] = simplifier.aig_var(u);
                work.pop_back();
                continue;
            }
            bool ready = true;
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                if (to_aig.find(u->get_child(i)) == to_aig.end()) {
                    work.push_back(u->get_child(i));
                    ready = false;
                }
            }
            if (!ready) {
                continue;
            }
            work.pop_back();
            const Symbol* s = u->get_symbol();
            const edge x = to_aig[u->get_child(0)];
            if (tm.is_bv_not(s, nullptr)) {
                to_aig[u] = AigManager::aig_not(x);
                continue;
            }
            const edge y = to_aig[u->get_child(1)];
            if (tm.is_bv_and(s, nullptr)) {
                to_aig[u] = aig.aig_and(x, y);
            } else if (tm.is_bv_or(s, nullptr)) {
                // By De Morgan x | y is ~(~x & ~y), which needs only an and node and negated
                // edges.
                to_aig[u] = AigManager::aig_not(
                    aig.aig_and(AigManager::aig_not(x), AigManager::aig_not(y)));
            } else {
                to_aig[u] = aig.aig_iff(x, y);
            }
        }
        return to_aig[root];
    };
    auto aig_to_term = [&](edge root) {
        std::vector<edge> work{root};
        while (!work.empty()) {
            const edge e = work.back();
            if (to_term.find(e) != to_term.end()) {
                work.pop_back();
                continue;
            }
            const edge plain = AigManager::aig_node_ref(e);
            // A node and its negation are separate keys of to_term, so a negated edge first waits
            // for the term of the plain node.
            if (AigManager::aig_sign(e)) {
                auto found = to_term.find(plain);
                if (found == to_term.end()) {
                    work.push_back(plain);
                    continue;
                }
                work.pop_back();
                const Term* inner = found->second;
                // not (not x and not y) is x or y.
                if (tm.is_bv_and(inner->get_symbol(), nullptr) &&
                    tm.is_bv_not(inner->get_child(0)->get_symbol(), nullptr) &&
                    tm.is_bv_not(inner->get_child(1)->get_symbol(), nullptr)) {
                    // Taking the grandchildren removes both inner negations. Without this case an
                    // or that entered the graph would come back as ~(~x & ~y).
                    to_term[e] = tm.make_bv_or(inner->get_child(0)->get_child(0),
                                               inner->get_child(1)->get_child(0));
                } else {
                    to_term[e] = tm.make_bv_not(inner);
                }
                continue;
            }
            if (!AigManager::aig_is_and(e)) {
                work.pop_back();
                to_term[e] = simplifier.aig_term(AigManager::aig_var_number(e));
                continue;
            }
            const edge l = AigManager::aig_first(e);
            const edge r = AigManager::aig_second(e);
            bool ready = true;
            for (edge c : {l, r}) {
                if (to_term.find(c) == to_term.end()) {
                    work.push_back(c);
                    ready = false;
                }
            }
            if (!ready) {
                continue;
            }
            work.pop_back();
            to_term[e] = tm.make_bv_and(to_term[l], to_term[r]);
        }
        return to_term[root];
    };
    // Rewrites only what this call appended; entries that the caller already had in out lie before
    // first and stay as they are.
    for (std::size_t i = first; i < out.size(); ++i) {
        out[i] = aig_to_term(term_to_aig(out[i]));
    }
}

} // namespace lazy
} // namespace bv
} // namespace zent
