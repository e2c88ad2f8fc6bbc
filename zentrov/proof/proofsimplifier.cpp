/*
 * Shrinks a resolution proof in three passes. First make_bin splits the chains into two-premise
 * BinRes nodes, then do_simplify goes from the root down and cuts premises that a later resolution
 * makes needless, and rebuild_proof goes from the leaves up and makes new chains from what is
 * left. The maps visits and lit_sets change meaning between the last two passes: visit counts
 * become proof sizes, and safe literals become clause literals, which is why rebuild_proof clears
 * both first.
 */
#include "zentrov/proof/proofsimplifier.h"

#include "zentrov/proof/dpllproof.h"
#include "zentrov/utils/exception.h"

#include <iostream>
#include <string>

namespace zent {
namespace proof {

using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_var;
using dpll::proof::BooleanResolutionChain;
using dpll::proof::ClauseHyp;
using dpll::proof::TheoryLemma;

namespace {

ProofSimplifier::BinRes* as_bin(Proof* p) {
    return dynamic_cast<ProofSimplifier::BinRes*>(p);
}

const dpll::Clause* leaf_clause(Proof* p) {
    if (auto* h = dynamic_cast<ClauseHyp*>(p)) {
        return h->hyp_clause;
    }
    if (auto* t = dynamic_cast<TheoryLemma*>(p)) {
        return t->lemma_clause;
    }
    return nullptr;
}

void write_lit(std::ostream& out, dpll::Lit l) {
    // Variables are printed from 1, because 0 could not carry a minus sign: variable 0 negated
    // prints as -1, variable 3 as 4.
    out << ' ' << (lit_sign(l) ? -(lit_var(l) + 1) : lit_var(l) + 1);
}

} // namespace

ProofSimplifier::BinRes::~BinRes() {
    if (left) {
        left->unref();
    }
    if (right) {
        right->unref();
    }
}

ProofSimplifier::ProofSimplifier() : changed(false) {}

ProofSimplifier::~ProofSimplifier() = default;

Proof* ProofSimplifier::simplify(Proof* proof) {
    BinRes* bin = make_bin(proof);
    Proof* result = nullptr;
    // Null means there is no binary step to work on, as when the root is no chain or is a chain
    // without steps over a leaf.
    if (!bin) {
        result = proof;
        ++result->ref_count;
    } else {
        try {
            if (do_simplify(bin)) {
                result = rebuild_proof(bin);
            } else {
                result = proof;
                ++result->ref_count;
            }
        } catch (...) {
            // Chains built before a failure in the rebuild still have their creation references in
            // created, so these must be dropped here.
            release_created();
            bin->unref();
            reset();
            throw;
        }
        bin->unref();
    }
    reset();
    return result;
}

ProofSimplifier::BinRes* ProofSimplifier::new_binres(Proof* left, Lit pivot, Proof* right) {
    auto* n = new BinRes();
    n->pivot = pivot;
    n->left = left;
    n->right = right;
    // Counts links from other BinRes nodes, not references; do_step compares it with visits to
    // learn when a node has heard from each parent.
    n->parents = 0;
    if (BinRes* b = as_bin(left)) {
        ++b->parents;
    }
    if (BinRes* b = as_bin(right)) {
        ++b->parents;
    }
    return n;
}

void ProofSimplifier::release_created() {
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        (*it)->unref();
    }
    created.clear();
}

ProofSimplifier::BinRes* ProofSimplifier::make_bin(Proof* root) {
    if (!dynamic_cast<BooleanResolutionChain*>(root)) {
        return nullptr;
    }
    auto node_of = [this](Proof* p) -> Proof* {
        BinRes* b = bin_of[p];
        return b ? b : p;
    };
    stack.push_back(root);
    while (!stack.empty()) {
        Proof* top = stack.back();
        // Chains that share a premise find the same BinRes here, so the result stays a graph and
        // does not unfold into a tree.
        if (bin_of.find(top) != bin_of.end()) {
            stack.pop_back();
            continue;
        }
        auto* chain = dynamic_cast<BooleanResolutionChain*>(top);
        if (!chain) {
            bin_of[top] = nullptr;
            stack.pop_back();
            continue;
        }
        bool pushed = false;
        if (bin_of.find(chain->first) == bin_of.end()) {
            stack.push_back(chain->first);
            pushed = true;
        }
        for (const BooleanResolutionChain::Step& s : chain->steps) {
            if (bin_of.find(s.premise) == bin_of.end()) {
                stack.push_back(s.premise);
                pushed = true;
            }
        }
        if (pushed) {
            continue;
        }
        stack.pop_back();
        Proof* cur = node_of(chain->first);
        for (const BooleanResolutionChain::Step& s : chain->steps) {
            Proof* prem = node_of(s.premise);
            Proof* left = cur;
            Proof* right = prem;
            Lit pivot = s.pivot;
            // Keeps the pivot positive, with its holder on the right. For a step on not x the
            // premise holds not x, so it goes left, the running result goes right and the pivot
            // becomes x.
            if (lit_sign(s.pivot)) {
                left = prem;
                right = cur;
                pivot = lit_neg(s.pivot);
            }
            ++left->ref_count;
            ++right->ref_count;
            BinRes* n = new_binres(left, pivot, right);
            created.push_back(n);
            cur = n;
        }
        bin_of[chain] = as_bin(cur);
    }
    BinRes* result = bin_of[root];
    if (result) {
        // Taken before release_created, which would otherwise drop the last reference to the root
        // node.
        ++result->ref_count;
    }
    release_created();
    bin_of.clear();
    return result;
}

// Starts at the root, whose safe set is created empty on first lookup. Only the RELEASE state sets
// changed, so a run that cuts nothing returns false and simplify skips the rebuild.
bool ProofSimplifier::do_simplify(BinRes* root) {
    changed = false;
    stack.push_back(root);
    status_stack.push_back(CHECK_LEFT);
    while (!stack.empty()) {
        do_step(stack.back(), status_stack.back());
    }
    return changed;
}

// Performs one state for the top entry. A node goes through CHECK_LEFT, CHECK_RIGHT and PROPAGATE
// in that order; a premise cut on the way is pushed as RELEASE and dealt with before the node goes
// on.
void ProofSimplifier::do_step(Proof* p, SimplStatus status) {
    const std::size_t top = stack.size() - 1;
    auto pop = [this]() {
        stack.pop_back();
        status_stack.pop_back();
    };
    auto push = [this](Proof* q, SimplStatus s) {
        stack.push_back(q);
        status_stack.push_back(s);
    };
    BinRes* n = as_bin(p);
    switch (status) {
    case CHECK_LEFT:
        if (!n) {
            pop();
            return;
        }
        status_stack[top] = CHECK_RIGHT;
        // A safe literal is resolved away on each path from here to the root, so it may stay in
        // the conclusion. If the pivot x is safe, the right premise, which holds x, can stand for
        // the whole step and the left one is cut.
        if (lit_sets[n].find(n->pivot)) {
            push(n->left, RELEASE);
            if (BinRes* l = as_bin(n->left)) {
                // The link's reference passes to the RELEASE entry, but the parent count falls at
                // once, so that the release sees how many users remain.
                --l->parents;
            }
            n->left = nullptr;
        }
        return;
    case CHECK_RIGHT:
        status_stack[top] = PROPAGATE;
        if (lit_sets[n].find(lit_neg(n->pivot))) {
            push(n->right, RELEASE);
            if (BinRes* r = as_bin(n->right)) {
                --r->parents;
            }
            n->right = nullptr;
        }
        return;
    case PROPAGATE: {
        ProofLitSet& safe = lit_sets[n];
        // The pivot is safe exactly when the left premise was cut above, so this test also keeps a
        // null link out of visits.
        if (!safe.find(n->pivot)) {
            std::uint32_t& v = visits[n->left];
            update_recycled(n->left, safe, lit_neg(n->pivot), v != 0);
            ++v;
        }
        if (!safe.find(lit_neg(n->pivot))) {
            std::uint32_t& v = visits[n->right];
            update_recycled(n->right, safe, n->pivot, v != 0);
            ++v;
        }
        pop();
        BinRes* l = n->left ? as_bin(n->left) : nullptr;
        // A premise is entered only after its last parent has handed down its set. With two
        // parents it waits until visits is 2; entering at 1 could make a cut rely on a literal
        // that is not safe on the other path.
        if (l && visits[l] == static_cast<std::uint32_t>(l->parents)) {
            push(l, CHECK_LEFT);
        }
        BinRes* r = n->right ? as_bin(n->right) : nullptr;
        if (r && visits[r] == static_cast<std::uint32_t>(r->parents)) {
            push(r, CHECK_LEFT);
        }
        return;
    }
    case RELEASE:
        changed = true;
        if (!n) {
            pop();
            p->unref();
        } else if (n->parents == 0) {
            // The links are taken off before unref, so the destructor finds nulls and the two
            // references move to the new stack entries.
            Proof* l = n->left;
            Proof* r = n->right;
            n->left = nullptr;
            n->right = nullptr;
            pop();
            if (l) {
                push(l, RELEASE);
                if (BinRes* lb = as_bin(l)) {
                    --lb->parents;
                }
            }
            if (r) {
                push(r, RELEASE);
                if (BinRes* rb = as_bin(r)) {
                    --rb->parents;
                }
            }
            n->unref();
        } else {
            // Losing a parent can be what the node was waiting for: with 3 parents and 2 visits,
            // cutting the unvisited link makes both 2, and this same entry then enters the node.
            if (visits[n] == static_cast<std::uint32_t>(n->parents)) {
                status_stack[top] = CHECK_LEFT;
            } else {
                pop();
            }
            n->unref();
        }
        return;
    }
}

// The first parent's set is copied with l added, and each later parent narrows it. If the first
// leaves {a, b} and the second brings safe set {b, c} and literal d, the result is {b}.
void ProofSimplifier::update_recycled(Proof* p, ProofLitSet& safe, Lit l, bool seen) {
    ProofLitSet& target = lit_sets[p];
    if (!seen) {
        target = safe;
        target.insert(l);
    } else {
        target.intersect(safe, l);
    }
}

void ProofSimplifier::init_lit_set(Proof* leaf) {
    const dpll::Clause* c = leaf_clause(leaf);
    if (!c) {
        throw Exception(std::string("unknown proof node"));
    }
    ProofLitSet& s = lit_sets[leaf];
    for (std::uint32_t i = 0; i < c->size(); ++i) {
        s.insert((*c)[i]);
    }
}

void ProofSimplifier::clear_lit_sets() {
    lit_sets.clear();
}

Proof* ProofSimplifier::rebuild_proof(BinRes* root) {
    clear_lit_sets();
    visits.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        Proof* top = stack.back();
        if (rebuilt.find(top) != rebuilt.end()) {
            stack.pop_back();
            continue;
        }
        BinRes* n = as_bin(top);
        if (!n) {
            stack.pop_back();
            init_lit_set(top);
            rebuilt[top] = top;
            visits[top] = 1;
            continue;
        }
        bool pushed = false;
        if (n->left && rebuilt.find(n->left) == rebuilt.end()) {
            stack.push_back(n->left);
            pushed = true;
        }
        if (n->right && rebuilt.find(n->right) == rebuilt.end()) {
            stack.push_back(n->right);
            pushed = true;
        }
        if (pushed) {
            continue;
        }
        stack.pop_back();
        // Counts the proof as a tree, with a shared premise counted at each use: a step over two
        // leaves gives 3, and a step over that and another leaf gives 5.
        std::uint32_t size = 1;
        if (n->left) {
            size += visits[n->left];
        }
        if (n->right) {
            size += visits[n->right];
        }
        visits[n] = size;
        int mode;
        Proof* replacement;
        // A cut premise leaves the other one as the result. The mode tells update_lit_set whose
        // literals the node gets: -1 the left's, 1 the right's, 0 the resolvent's.
        if (!n->left) {
            replacement = rebuilt[n->right];
            mode = 1;
        } else if (!n->right) {
            replacement = rebuilt[n->left];
            mode = -1;
        } else {
            // Cuts among the premises can change their clauses, so the pivot may be gone from one
            // side. That side then serves without a resolution; if both lack it, the smaller proof
            // is taken, and a tie goes to the right.
            const bool in_left = lit_sets[n->left].find(lit_neg(n->pivot));
            const bool in_right = lit_sets[n->right].find(n->pivot);
            if (in_left && in_right) {
                Proof* l = rebuilt[n->left];
                Proof* r = rebuilt[n->right];
                ++l->ref_count;
                ++r->ref_count;
                auto* chain = new BooleanResolutionChain(l);
                chain->add_to_chain(n->pivot, r);
                created.push_back(chain);
                replacement = chain;
                mode = 0;
            } else if (in_right) {
                replacement = rebuilt[n->left];
                mode = -1;
            } else if (in_left) {
                replacement = rebuilt[n->right];
                mode = 1;
            } else if (visits[n->left] < visits[n->right]) {
                replacement = rebuilt[n->left];
                mode = -1;
            } else {
                replacement = rebuilt[n->right];
                mode = 1;
            }
        }
        rebuilt[n] = replacement;
        update_lit_set(n, mode);
    }
    Proof* result = rebuilt[root];
    ++result->ref_count;
    release_created();
    rebuilt.clear();
    return result;
}

void ProofSimplifier::update_lit_set(BinRes* n, int mode) {
    ProofLitSet& target = lit_sets[n];
    auto hand_over = [&](Proof* premise) -> bool {
        BinRes* b = as_bin(premise);
        // A premise with a single parent is not looked up again, so its set can be swapped out
        // instead of copied.
        if (b && b->parents == 1) {
            target.swap(lit_sets[premise]);
            return true;
        }
        return false;
    };
    if (mode != 0) {
        Proof* premise = mode < 0 ? n->left : n->right;
        if (!hand_over(premise)) {
            target = lit_sets[premise];
        }
        return;
    }
    bool left_done = hand_over(n->left);
    // At most one set may be handed over, since a second swap would move the first one back out of
    // target.
    bool right_done = !left_done && hand_over(n->right);
    if (!left_done) {
        target.insert(lit_sets[n->left]);
    }
    if (!right_done) {
        target.insert(lit_sets[n->right]);
    }
    // Resolving {not x, a} with {x, b} goes through the union {not x, x, a, b} and ends as {a, b}.
    target.erase(n->pivot);
    target.erase(lit_neg(n->pivot));
}

void ProofSimplifier::reset() {
    visits.clear();
    stack.clear();
    status_stack.clear();
    lit_sets.clear();
    rebuilt.clear();
    bin_of.clear();
}

void ProofSimplifier::debug_dump(Proof* p) {
    debug_dump_rec(p, 0);
    std::cout << std::endl;
}

void ProofSimplifier::debug_dump_rec(Proof* p, int indent) {
    std::cout << std::string(static_cast<std::size_t>(indent), ' ');
    if (!p) {
        std::cout << "<NULL>";
    } else if (BinRes* b = as_bin(p)) {
        std::cout << "(res\n";
        debug_dump_rec(b->left, indent + 2);
        write_lit(std::cout, b->pivot);
        std::cout << "\n";
        debug_dump_rec(b->right, indent + 2);
        std::cout << ")";
    } else if (auto* c = dynamic_cast<BooleanResolutionChain*>(p)) {
        std::cout << "(res\n";
        debug_dump_rec(c->first, indent + 2);
        for (const BooleanResolutionChain::Step& s : c->steps) {
            write_lit(std::cout, s.pivot);
            std::cout << "\n";
            debug_dump_rec(s.premise, indent + 2);
        }
        std::cout << ")";
    } else {
        std::cout << "(leaf";
        if (const dpll::Clause* c = leaf_clause(p)) {
            for (std::uint32_t i = 0; i < c->size(); ++i) {
                write_lit(std::cout, (*c)[i]);
            }
        }
        std::cout << ")";
    }
}

} // namespace proof
} // namespace zent
