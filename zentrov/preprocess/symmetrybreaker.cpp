/*
 * Finds constants that the assertions treat alike and returns clauses that rule out models
 * differing merely by a renaming of them. Candidates come from conjuncts of the form t = c_1 or
 * ... or t = c_n, grouped by their set of constants. Canon gives the conjuncts ids that ignore
 * argument order where it has no meaning, so a permutation is a symmetry when the sorted ids stay
 * the same. The clauses preserve satisfiability but need not follow from the assertions.
 */
#include "zentrov/preprocess/symmetrybreaker.h"

#include "zentrov/utils/hashmap.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace zent {

namespace {

// Canonical ids of terms modulo the commutativity (and, for and and or, the
// associativity) of and, or and =, under a permutation of constants. Equal
// ids mean equivalent terms.
class Canon {
public:
    // The table ids_ lives as long as the object, so ids from calls with different permutations
    // can be compared. A memo, in contrast, is valid for one permutation alone.
    Canon(TermManager* mgr, std::size_t max_terms) : mgr_(mgr), max_terms_(max_terms) {}

    // 0 when the budget runs out. Walks with a stack of its own: terms may
    // nest deeply.
    std::uint64_t id(const Term* root, const std::unordered_map<const Term*, const Term*>& perm,
                     std::unordered_map<const Term*, std::uint64_t>& memo) {
        std::vector<std::pair<const Term*, bool>> todo(1, {root, false});
        while (!todo.empty()) {
            auto [t, children_done] = todo.back();
            todo.pop_back();
            if (memo.count(t) != 0) {
                continue;
            }
            // The budget counts the terms in the caller's memo, so it covers all calls that share
            // that memo.
            if (memo.size() > max_terms_) {
                return 0;
            }
            const Symbol* s = t->get_symbol();
            const bool ac = s == mgr_->get_and_symbol() || s == mgr_->get_or_symbol();
            // The arguments, with nested applications of an and or or taken
            // as one level.
            std::vector<const Term*> args;
            // The arguments of a plain application are collected from last to first. Nested terms
            // with the same and or or symbol are opened up, so or(or(a, b), c) has the arguments
            // a, b and c in some order.
            if (t->get_arity() > 0) {
                std::vector<const Term*> stack(1, t);
                while (!stack.empty()) {
                    const Term* u = stack.back();
                    stack.pop_back();
                    for (std::uint64_t i = u->get_arity(); i-- > 0;) {
                        const Term* c = u->get_child(i);
                        if (ac && c->get_symbol() == s) {
                            stack.push_back(c);
                        } else {
                            args.push_back(c);
                        }
                    }
                }
            }
            // The first visit puts the term back below its arguments; the second finds their ids
            // in memo.
            if (!children_done) {
                todo.emplace_back(t, true);
                for (const Term* c : args) {
                    if (memo.count(c) == 0) {
                        todo.emplace_back(c, false);
                    }
                }
                continue;
            }
            std::vector<std::uint64_t> key;
            if (t->get_arity() == 0) {
                auto p = perm.find(t);
                const Term* image = p == perm.end() ? t : p->second;
                // The permutation acts here, on the leaves. A leaf's key has one entry and that of
                // an application at least two, so the two kinds cannot collide.
                key.push_back(reinterpret_cast<std::uintptr_t>(image->get_symbol()));
            } else {
                key.push_back(reinterpret_cast<std::uintptr_t>(s));
                const bool comm = ac || (t->get_arity() == 2 && mgr_->is_equality(s, nullptr));
                std::vector<std::uint64_t> ids;
                for (const Term* c : args) {
                    ids.push_back(memo.at(c));
                }
                if (comm) {
                    std::sort(ids.begin(), ids.end());
                } else {
                    // Undoes the backward collection, so that f(a, b) and f(b, a) get different
                    // keys.
                    std::reverse(ids.begin(), ids.end());
                }
                key.insert(key.end(), ids.begin(), ids.end());
            }
            auto known = ids_.find(key);
            // Ids are handed out from 1 upwards, which leaves 0 free to mean that the budget ran
            // out.
            const std::uint64_t result = known != ids_.end()
                                             ? known->second
                                             : ids_.emplace(key, ids_.size() + 1).first->second;
            memo.emplace(t, result);
        }
        return memo.at(root);
    }

private:
    TermManager* mgr_;
    std::size_t max_terms_;
    std::map<std::vector<std::uint64_t>, std::uint64_t> ids_;
};

bool is_uninterpreted_constant(TermManager* mgr, const Term* t) {
    return t->get_arity() == 0 && mgr->is_constant(t->get_symbol()) &&
           t->get_symbol()->get_output_type() != mgr->get_bool_type();
}

void flatten(const Term* root, const Symbol* op, std::vector<const Term*>& out) {
    std::vector<const Term*> stack(1, root);
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (t->get_symbol() == op) {
            // Children are pushed last to first, so out lists the operands from left to right.
            // Repeated operands are kept.
            for (std::uint64_t i = t->get_arity(); i-- > 0;) {
                stack.push_back(t->get_child(i));
            }
        } else {
            out.push_back(t);
        }
    }
}

// Whether t mentions a member of c.
bool mentions(const Term* root, const std::vector<const Term*>& c) {
    hsh::HashSet<const Term*> seen;
    std::vector<const Term*> stack(1, root);
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (!seen.insert(t).second) {
            continue;
        }
        // A member is recognised as a leaf, so c is expected to hold constants.
        if (t->get_arity() == 0 && std::find(c.begin(), c.end(), t) != c.end()) {
            return true;
        }
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            stack.push_back(t->get_child(i));
        }
    }
    return false;
}

} // namespace

std::vector<const Term*> symmetry_breaking_clauses(TermManager* mgr,
                                                   const std::vector<const Term*>& assertions,
                                                   std::size_t max_terms) {
    std::vector<const Term*> conjuncts;
    for (const Term* a : assertions) {
        flatten(a, mgr->get_and_symbol(), conjuncts);
    }
    // Clauses t = c_1 or ... or t = c_n over constants: the sets, each with
    // its terms in the order of the clauses.
    std::map<std::vector<const Term*>, std::vector<const Term*>> candidates;
    for (const Term* clause : conjuncts) {
        std::vector<const Term*> disjuncts;
        flatten(clause, mgr->get_or_symbol(), disjuncts);
        if (disjuncts.size() < 2) {
            continue;
        }
        const Term* term = nullptr;
        std::vector<const Term*> constants;
        bool fits = true;
        for (const Term* d : disjuncts) {
            if (d->get_arity() != 2 || !mgr->is_equality(d->get_symbol(), nullptr)) {
                fits = false;
                break;
            }
            const Term* a = d->get_child(0);
            const Term* b = d->get_child(1);
            // The first disjunct fixes the term that all the others must share. If both sides are
            // constants, the left one is taken, so c1 = x or c2 = x does not fit: c1 is missing
            // from the second disjunct.
            if (term == nullptr) {
                // The side that is not a constant, or the first one.
                term =
                    is_uninterpreted_constant(mgr, a) && !is_uninterpreted_constant(mgr, b) ? b : a;
                if (term == a && !is_uninterpreted_constant(mgr, b)) {
                    fits = false;
                    break;
                }
            }
            const Term* c = a == term ? b : b == term ? a : nullptr;
            if (c == nullptr || !is_uninterpreted_constant(mgr, c)) {
                fits = false;
                break;
            }
            constants.push_back(c);
        }
        if (!fits) {
            continue;
        }
        // Sorting by id gives clauses over the same constants one common key, whatever the order
        // of their disjuncts.
        std::sort(constants.begin(), constants.end(),
                  [](const Term* x, const Term* y) { return x->get_id() < y->get_id(); });
        // A repeated constant would make the set look larger than it is, and the permutations
        // below need distinct members.
        if (std::adjacent_find(constants.begin(), constants.end()) != constants.end()) {
            continue;
        }
        candidates[constants].push_back(term);
    }
    if (candidates.empty()) {
        return {};
    }
    Canon canon(mgr, max_terms);
    std::unordered_map<const Term*, std::uint64_t> plain_memo;
    std::vector<std::uint64_t> plain;
    for (const Term* c : conjuncts) {
        // The empty permutation gives the ids of the conjuncts as they stand, the reference for
        // the comparisons below.
        const std::uint64_t i = canon.id(c, {}, plain_memo);
        if (i == 0) {
            return {};
        }
        plain.push_back(i);
    }
    std::sort(plain.begin(), plain.end());
    // The permutation maps every conjunct onto one of the others.
    auto invariant = [&](const std::unordered_map<const Term*, const Term*>& perm) {
        // A fresh memo, since the ids in plain_memo belong to the unpermuted terms.
        std::unordered_map<const Term*, std::uint64_t> memo;
        std::vector<std::uint64_t> moved;
        for (const Term* c : conjuncts) {
            const std::uint64_t i = canon.id(c, perm, memo);
            if (i == 0) {
                return false;
            }
            moved.push_back(i);
        }
        std::sort(moved.begin(), moved.end());
        // Both lists are sorted and keep duplicates, so equality means that the conjuncts are
        // merely reordered. For a = b or p(a) and a = b or p(b), swapping a and b exchanges the
        // two conjuncts.
        return moved == plain;
    };
    const std::vector<const Term*>* best = nullptr;
    std::vector<const Term*> best_terms;
    for (const auto& [set, terms] : candidates) {
        // A larger set allows more clauses. Among sets of equal size, the first one found stays.
        if (best && best->size() >= set.size()) {
            continue;
        }
        const DataType* sort = set[0]->get_symbol()->get_output_type();
        bool same_sort = true;
        for (const Term* c : set) {
            same_sort = same_sort && c->get_symbol()->get_output_type() == sort;
        }
        if (!same_sort) {
            continue;
        }
        std::vector<const Term*> free_terms;
        for (const Term* t : terms) {
            // Renaming the constants must not change the value of t, or the argument for the
            // clauses breaks down; hence t may not mention any of them. A term listed twice would
            // use up a second position for nothing.
            if (!mentions(t, set) &&
                std::find(free_terms.begin(), free_terms.end(), t) == free_terms.end()) {
                free_terms.push_back(t);
            }
        }
        if (free_terms.empty()) {
            continue;
        }
        // A transposition and a cycle generate every permutation.
        std::unordered_map<const Term*, const Term*> swap{{set[0], set[1]}, {set[1], set[0]}};
        if (!invariant(swap)) {
            continue;
        }
        // With two constants the cycle is the swap itself, already checked.
        if (set.size() > 2) {
            std::unordered_map<const Term*, const Term*> cycle;
            for (std::size_t i = 0; i < set.size(); ++i) {
                cycle[set[i]] = set[(i + 1) % set.size()];
            }
            if (!invariant(cycle)) {
                continue;
            }
        }
        // The pointer into the map's key stays valid because candidates is no longer changed.
        best = &set;
        best_terms = free_terms;
    }
    std::vector<const Term*> out;
    if (!best) {
        return out;
    }
    const std::vector<const Term*>& set = *best;
    // The first term can be renamed to equal set[0], the next to equal set[0] or set[1], and so
    // on. With the constants a, b, c and three terms the result is t1 = a and (t2 = a or t2 = b);
    // a clause for t3 would list all three constants, which the assertions already say.
    for (std::size_t i = 0; i < best_terms.size() && i + 2 <= set.size(); ++i) {
        const Term* clause = mgr->make_equal(best_terms[i], set[0]);
        for (std::size_t j = 1; j <= i; ++j) {
            clause = mgr->make_or(clause, mgr->make_equal(best_terms[i], set[j]));
        }
        out.push_back(clause);
    }
    return out;
}

} // namespace zent
