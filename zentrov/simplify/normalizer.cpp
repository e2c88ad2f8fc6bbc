// The array rules and the contradiction rule of the preprocessing
// normaliser, and their registration.
#include "zentrov/simplify/normalizer.h"

#include "zentrov/simplify/bvrewriterules.h"

#include <memory>
#include <utility>
#include <vector>

namespace zent {

namespace {

using Terms = std::vector<const Term*>;

bool is_write(const TermManager* mgr, const Term* t) {
    return mgr->is_array_write(t->get_symbol(), nullptr, nullptr);
}

bool is_array(const TermManager* mgr, const Term* t) {
    return mgr->is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr);
}

// Base of the array rules: the shortening of write chains, with scratch
// vectors that the const rules reuse from call to call.
class RewriteRule_array : public TermNormalizer::norm_fun {
protected:
    // w with every inner write that a later write at a provably equal index
    // overwrites removed; w itself when nothing is removed.
    const Term* normalize_write_chain(TermManager* mgr, const Term* w) const {
        // w must be a write. Its own index is entered first, as no later write can hide it;
        // walking inward, indices_ then holds the indices of the later writes that stay. For
        // (store (store (store a i u) j v) i w) the write at j is kept, if j is not provably i,
        // and the inner one at i is dropped, giving (store (store a j v) i w).
        indices_.clear();
        kept_.clear();
        indices_.push_back(w->get_child(1));
        const Term* r = w->get_child(0);
        while (is_write(mgr, r)) {
            const Term* j = r->get_child(1);
            bool overwritten = false;
            for (const Term* met : indices_) {
                // Only an equality that folds to the constant true counts as proof. One that stays
                // open keeps the write, since the two indices may differ and the value may still
                // be visible.
                if (mgr->make_equal(met, j) == mgr->make_true()) {
                    overwritten = true;
                    break;
                }
            }
            if (!overwritten) {
                kept_.push_back(r);
                indices_.push_back(j);
            }
            r = r->get_child(0);
        }
        // r is now the array below all the writes, and kept_ lists them from the outside in, so it
        // is replayed backwards to keep their order. When nothing was removed, the rebuilding ends
        // at the pointer w, which the callers compare to detect a change.
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            const Term* k = *it;
            build_args_.assign({r, k->get_child(1), k->get_child(2)});
            r = mgr->do_make_term(k->get_symbol(), build_args_);
        }
        return mgr->make_array_write(r, w->get_child(1), w->get_child(2));
    }

    const Term* normalize_if_write(TermManager* mgr, const Term* t) const {
        return is_write(mgr, t) ? normalize_write_chain(mgr, t) : t;
    }

    // Shared scratch: a running call must not enter the same rule object again, nor may two
    // threads use it at once.
    mutable Terms indices_;
    mutable Terms kept_;
    mutable Terms build_args_;
};

// Three rules report this same text, so the signature does not tell them apart.
const char* const WRITE_CHAIN_TEXT = "(store (store a i v) ...) >> (store a i v)";

class RewriteRule_array_write_eq : public RewriteRule_array {
public:
    SymbolTag::tag get_applicant() const override { return SymbolTag::EQ; }
    std::string get_signature() const override { return WRITE_CHAIN_TEXT; }

    bool operator()(TermManager* mgr, const Term* t, const Term** out) const override {
        const Term* x = t->get_child(0);
        const Term* y = t->get_child(1);
        // Two writes into the same array at the same index differ at most in the value there, so
        // (store a i u) = (store a i v) becomes u = v. Comparing pointers is enough to justify
        // this step.
        if (is_write(mgr, x) && is_write(mgr, y) && x->get_child(0) == y->get_child(0) &&
            x->get_child(1) == y->get_child(1)) {
            *out = mgr->make_equal(x->get_child(2), y->get_child(2));
            return true;
        }
        const Term* x2 = normalize_if_write(mgr, x);
        const Term* y2 = normalize_if_write(mgr, y);
        if (x2 == x && y2 == y) {
            return false;
        }
        *out = mgr->make_equal(x2, y2);
        return true;
    }
};

class RewriteRule_array_write_ite : public RewriteRule_array {
public:
    SymbolTag::tag get_applicant() const override { return SymbolTag::ITE; }
    std::string get_signature() const override { return WRITE_CHAIN_TEXT; }

    bool operator()(TermManager* mgr, const Term* t, const Term** out) const override {
        // Child 0 is the condition and is left alone. Branches that are not writes, such as those
        // of a Boolean or numeric term, come back unchanged.
        const Term* x = t->get_child(1);
        const Term* y = t->get_child(2);
        const Term* x2 = normalize_if_write(mgr, x);
        const Term* y2 = normalize_if_write(mgr, y);
        if (x2 == x && y2 == y) {
            return false;
        }
        *out = mgr->make_term_ite(t->get_child(0), x2, y2);
        return true;
    }
};

class RewriteRule_array_write_uf : public RewriteRule_array {
public:
    // This tag alone does not show that the symbol is an uninterpreted function, so the operator
    // tests that first.
    SymbolTag::tag get_applicant() const override { return SymbolTag::UNKNOWN; }
    std::string get_signature() const override { return WRITE_CHAIN_TEXT; }

    bool operator()(TermManager* mgr, const Term* t, const Term** out) const override {
        const Symbol* s = t->get_symbol();
        if (!mgr->is_uninterpreted_function(s)) {
            return false;
        }
        std::uint64_t arity = t->get_arity();
        bool has_write = false;
        for (std::uint64_t i = 0; i < arity && !has_write; ++i) {
            has_write = is_write(mgr, t->get_child(i));
        }
        if (!has_write) {
            return false;
        }
        bool changed = false;
        // Kept apart from build_args_, which shortening a chain overwrites while the arguments are
        // still being collected.
        uf_args_.clear();
        for (std::uint64_t i = 0; i < arity; ++i) {
            const Term* a = t->get_child(i);
            const Term* r = normalize_if_write(mgr, a);
            changed = changed || r != a;
            uf_args_.push_back(r);
        }
        if (!changed) {
            return false;
        }
        *out = mgr->do_make_term(s, uf_args_);
        return true;
    }

private:
    mutable Terms uf_args_;
};

class RewriteRule_array_read : public RewriteRule_array {
public:
    explicit RewriteRule_array_read(RewriteStack* rewrites) : rewrites_(rewrites) {}

    SymbolTag::tag get_applicant() const override { return SymbolTag::ARRAY_READ; }
    std::string get_signature() const override {
        return "(select (store a i v) ...) >> (select a i)";
    }

    bool operator()(TermManager* mgr, const Term* p, const Term** out) const override {
        const Term* a = p->get_child(0);
        const Term* i = p->get_child(1);
        if (is_write(mgr, a)) {
            // Looks for the write that decides the read. Reading (store (store b 2 v) 1 u) at 2,
            // the equality 1 = 2 folds to false and the outer write is passed; then 2 = 2 folds to
            // true and the result is v.
            const Term* t = normalize_write_chain(mgr, a);
            while (is_write(mgr, t)) {
                const Term* e = mgr->make_equal(t->get_child(1), i);
                if (e == mgr->make_true()) {
                    return rewritten(p, t->get_child(2), out);
                }
                // An undecided index ends the search: passing this write would be right only if
                // the indices were known to differ.
                if (e != mgr->make_false()) {
                    break;
                }
                t = t->get_child(0);
            }
            // Some write was dropped or passed, so the read continues from the shorter array t.
            // Otherwise the read of a itself is expanded below.
            if (t != a) {
                return rewritten(p, eliminate_read(mgr, t, i), out);
            }
        }
        return rewritten(p, eliminate_read(mgr, a, i), out);
    }

private:
    bool rewritten(const Term* p, const Term* result, const Term** out) const {
        // Getting p back means no progress; reporting false avoids both a rewrite of p to itself
        // and a useless record of it.
        if (result == p) {
            return false;
        }
        if (rewrites_) {
            rewrites_->push_rewrite(ArrayReadRewrite(p, result));
        }
        *out = result;
        return true;
    }

    // Whether every write reachable from array through array-sorted terms
    // has a numeral index; memoised per array for one elimination.
    bool expandable(TermManager* mgr, const Term* array) const {
        auto known = expandable_.find(array);
        if (known != expandable_.end()) {
            return known->second;
        }
        // A term gets its verdict after its array-sorted children, without recursion. An array
        // with no such children that is not a write counts as expandable.
        Terms stack{array};
        while (!stack.empty()) {
            const Term* x = stack.back();
            if (expandable_.find(x) != expandable_.end()) {
                stack.pop_back();
                continue;
            }
            bool pushed = false;
            // A write at a symbolic index fails at once, and ok being false also skips the scan of
            // its children.
            bool ok = !is_write(mgr, x) || mgr->is_number(x->get_child(1)->get_symbol(), nullptr);
            for (std::uint64_t k = 0; ok && k < x->get_arity(); ++k) {
                const Term* c = x->get_child(k);
                if (!is_array(mgr, c)) {
                    continue;
                }
                auto found = expandable_.find(c);
                if (found == expandable_.end()) {
                    stack.push_back(c);
                    pushed = true;
                } else {
                    ok = found->second;
                }
            }
            // x stays on the stack below its undecided children and is examined again once they
            // have verdicts.
            if (ok && pushed) {
                continue;
            }
            // If an earlier child was pushed before a later one proved to fail, this removes that
            // pushed child and not x. The verdict for x is stored all the same, and x leaves the
            // stack when it is met again.
            stack.pop_back();
            expandable_[x] = ok;
        }
        return expandable_.find(array)->second;
    }

    const Term* memo(const Term* read) const {
        // Null means not computed yet; eliminate_read uses it as its test for whether the parts of
        // a term are ready.
        auto found = memo_.find(read);
        return found == memo_.end() ? nullptr : found->second;
    }

    // The read of array at i expanded into if-then-else terms over the
    // writes and if-then-else terms below it, as far as every write there
    // has a numeral index.
    const Term* eliminate_read(TermManager* mgr, const Term* array, const Term* i) const {
        memo_.clear();
        expandable_.clear();
        // Borrows indices_ as the work stack, which works because the chain has been shortened by
        // now and expandable keeps a stack of its own.
        Terms& stack = indices_;
        stack.assign(1, array);
        while (!stack.empty()) {
            const Term* x = stack.back();
            stack.pop_back();
            const Term* r = mgr->make_array_read(x, i);
            if (memo(r)) {
                continue;
            }
            // The plain read is the answer for a base array and also for a term that is not
            // expandable, where the expansion stops.
            const Term* value = r;
            if (expandable(mgr, x)) {
                if (is_write(mgr, x)) {
                    const Term* e = mgr->make_equal(i, x->get_child(1));
                    const Term* g = memo(mgr->make_array_read(x->get_child(0), i));
                    if (!g) {
                        // x goes back beneath its inner array, whose read is then ready on the
                        // second visit. Reading (store (store b 1 u) 2 v) at i yields the read of
                        // b, then ite(i = 1, u, select b i), and finally ite(i = 2, v, ...) around
                        // it.
                        stack.push_back(x);
                        stack.push_back(x->get_child(0));
                        continue;
                    }
                    value = mgr->make_term_ite(e, x->get_child(2), g);
                } else if (mgr->is_term_ite(x->get_symbol(), nullptr)) {
                    const Term* g1 = memo(mgr->make_array_read(x->get_child(1), i));
                    const Term* g2 = memo(mgr->make_array_read(x->get_child(2), i));
                    if (!g1 || !g2) {
                        // Both branches must be ready before x can be built. A branch that ends up
                        // on the stack twice is skipped by the memo test the second time.
                        stack.push_back(x);
                        if (!g1) {
                            stack.push_back(x->get_child(1));
                        }
                        if (!g2) {
                            stack.push_back(x->get_child(2));
                        }
                        continue;
                    }
                    value = mgr->make_term_ite(x->get_child(0), g1, g2);
                }
            }
            memo_[r] = value;
        }
        const Term* answer = memo(mgr->make_array_read(array, i));
        memo_.clear();
        expandable_.clear();
        return answer;
    }

    // May be null, in which case replaced reads are not recorded.
    RewriteStack* rewrites_;
    mutable TermManager::TermMap memo_;
    mutable hsh::HashMap<const Term*, bool> expandable_;
};

// A conjunction, nested conjunctions flattened, that holds a literal and
// its negation is false.
class GlobalRewriteRule_contradiction_and : public TermNormalizer::global_norm_fun {
public:
    std::string get_signature() const override { return "(and ... t ... (not t)) >> false"; }

    bool operator()(TermManager* mgr, const Term* f, const Term** out) const override {
        const Symbol* and_symbol = mgr->get_and_symbol();
        const Symbol* not_symbol = mgr->get_not_symbol();
        hsh::HashSet<Literal, Literal_hash> literals;
        // For (and (and a b) (not a)), the right child is popped first and records a as negated;
        // the inner conjunction is then opened, and a arriving unnegated meets its opposite.
        Terms stack{f};
        while (!stack.empty()) {
            const Term* t = stack.back();
            stack.pop_back();
            if (t->get_symbol() == and_symbol) {
                // Entering the conjunction itself in the set means that one shared by several
                // parents is opened once, which keeps the walk from repeating work.
                if (literals.insert(Literal{t, false}).second) {
                    stack.push_back(t->get_child(0));
                    stack.push_back(t->get_child(1));
                }
                continue;
            }
            // Stacked negations are reduced to their parity, so (not (not a)) counts as a.
            bool negated = false;
            while (t->get_symbol() == not_symbol) {
                t = t->get_child(0);
                negated = !negated;
            }
            if (literals.find(Literal{t, !negated}) != literals.end()) {
                *out = mgr->make_false();
                return true;
            }
            literals.insert(Literal{t, negated});
        }
        return false;
    }

private:
    struct Literal {
        const Term* atom;
        bool negated;
        bool operator==(const Literal& o) const { return atom == o.atom && negated == o.negated; }
    };
    struct Literal_hash {
        std::size_t operator()(const Literal& l) const {
            // An atom with id 7 hashes to 14 or, when negated, 15, so a literal and its negation
            // get different values.
            return 2 * l.atom->get_id() + (l.negated ? 1 : 0);
        }
    };
};

template <class Rule, class... Params> void add_rule(TermNormalizer* n, Params... params) {
    // The rule stays owned here until registration returns, so it is freed if that throws; release
    // then leaves it to the normaliser.
    auto rule = std::make_unique<Rule>(params...);
    n->register_rule(rule.get());
    rule.release();
}

} // namespace

// The two flags choose the bit-vector and array groups, while the contradiction rule is registered
// in either case. The read rule keeps the rewrites pointer, so a stack passed here must live as
// long as that rule is used.
void register_preprocessing_normalizations(TermNormalizer* normalizer, bool bv_rules,
                                           bool array_rules, RewriteStack* rewrites) {
    if (bv_rules) {
        register_generated_preprocessing_rules(normalizer);
    }
    if (array_rules) {
        add_rule<RewriteRule_array_write_eq>(normalizer);
        add_rule<RewriteRule_array_write_uf>(normalizer);
        add_rule<RewriteRule_array_write_ite>(normalizer);
        add_rule<RewriteRule_array_read>(normalizer, rewrites);
    }
    auto global = std::make_unique<GlobalRewriteRule_contradiction_and>();
    normalizer->register_global_rule(global.get());
    global.release();
}

} // namespace zent
