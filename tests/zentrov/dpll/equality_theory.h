// A small exact theory of the tests' own: equalities and disequalities
// between a few constants of one sort, decided by enumerating the partitions
// of the constants, as a solver in the equality solver's place. It reports
// conflicts, implications that it explains lazily (declining when it may)
// and lemmas, and keeps what it gave for the tests to check.
#ifndef TESTS_ZENTROV_DPLL_EQUALITY_THEORY_H
#define TESTS_ZENTROV_DPLL_EQUALITY_THEORY_H

#include "tests/zentrov/dpll/theory_testing.h"

#include "zentrov/proof/proof.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace theorytesting {

// The constants, the equality atoms between them and every partition of the
// constants (an interpretation of the theory up to renaming).
struct Universe {
    // Makes n constants, one atom for each pair i < j and all partitions of the constants; n has
    // to be at least 1. For n = 3 that is 3 atoms and 5 partitions. The number of partitions grows
    // very fast, and each consistency query may walk through all of them, so n should stay small.
    Universe(zent::TermManager& tm, int n) {
        const zent::DataType* u = tm.get_simple_type("U", false);
        for (int i = 0; i < n; ++i) {
            constants.push_back(tm.make_constant(tm.make_symbol("c" + std::to_string(i), u)));
        }
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                const Term* e = tm.make_equal(constants[i], constants[j]);
                atoms.push_back(e);
                sides[e] = std::make_pair(i, j);
                // Keys of `atom_of` have the smaller index first, so a lookup has to order its
                // pair before asking.
                atom_of[std::make_pair(i, j)] = e;
            }
        }
        // Constant 0 is fixed in class 0 and the recursion starts at constant 1.
        std::vector<int> p(static_cast<std::size_t>(n), 0);
        grow(p, 1, 0);
    }
    // Restricted growth strings: element k joins a class up to max + 1.
    void grow(std::vector<int>& p, int k, int max) {
        if (k == static_cast<int>(p.size())) {
            partitions.push_back(p);
            return;
        }
        // Classes are numbered in order of first use, so each partition comes up exactly once. For
        // three constants the strings are 000, 001, 010, 011 and 012: after 00 the last element
        // may take 0 or 1, after 01 it may take 0, 1 or 2.
        for (int c = 0; c <= max + 1; ++c) {
            p[k] = c;
            grow(p, k + 1, std::max(max, c));
        }
    }

    // Evaluates a literal in one partition. In 010 the atom c0 = c2 holds and c0 = c1 does not. A
    // term that is no atom of this universe makes the lookup throw.
    bool holds(TheoryLit l, const std::vector<int>& p) const {
        const std::pair<int, int> s = sides.at(l.get_term());
        return (p[s.first] == p[s.second]) != l.is_negated();
    }
    // Looks for one partition in which all literals hold. The empty list is consistent, as the
    // first partition already satisfies it.
    bool consistent(const std::vector<TheoryLit>& lits) const {
        for (const std::vector<int>& p : partitions) {
            bool all = true;
            for (TheoryLit l : lits) {
                all = all && holds(l, p);
            }
            if (all) {
                return true;
            }
        }
        return false;
    }
    // A clause is valid when no partition makes all its literals false, as with c0 != c1 or c1 !=
    // c2 or c0 = c2.
    bool valid(const std::vector<TheoryLit>& clause) const {
        std::vector<TheoryLit> negation;
        for (TheoryLit l : clause) {
            negation.push_back(~l);
        }
        return !consistent(negation);
    }
    bool is_atom(const Term* t) const { return sides.count(t) != 0; }

    std::vector<const Term*> constants;
    std::vector<const Term*> atoms;
    std::map<const Term*, std::pair<int, int>> sides;
    std::map<std::pair<int, int>, const Term*> atom_of;
    std::vector<std::vector<int>> partitions;
};

// Removes literals while the rest keeps `bad` true.
inline std::vector<TheoryLit>
minimise(std::vector<TheoryLit> lits,
         const std::function<bool(const std::vector<TheoryLit>&)>& bad) {
    // The index moves on only when the literal is needed; after a removal the next literal has
    // slid into the same place. The input itself has to be bad. From {c0 = c1, c2 = c3, c1 = c2,
    // c0 != c2} with "inconsistent" as the test, just c2 = c3 is dropped. One pass is enough
    // there, because a literal needed in a larger set is still needed in a smaller one.
    for (std::size_t i = 0; i < lits.size();) {
        std::vector<TheoryLit> rest = lits;
        rest.erase(rest.begin() + static_cast<long>(i));
        if (bad(rest)) {
            lits = rest;
        } else {
            ++i;
        }
    }
    return lits;
}

// The theory as a solver in the equality solver's place. Assertions carry
// their level and the number of open backtrack points, so that a backtrack
// drops the younger ones and a pop whatever came since its push.
class EqualityTheory : public zent::EufSolverInterface {
public:
    struct Entry {
        TheoryLit lit;
        int level;
        int depth;
    };

    EqualityTheory(zent::Configuration::Theory::Euf* c, zent::TermManager* tm, const Universe* u,
                   std::mt19937* rng)
        : EufSolverInterface(c, tm), u_(u), rng_(rng) {}

    // Chances, in percent.
    int eager_conflicts = 50;
    // Applies to explanations the caller does not require; a required one is given regardless.
    int declines = 50;
    int lemmas = 30;

    // Each conflict and each explanation is recorded as a set that must be inconsistent, each
    // lemma as a clause that must be valid, so Universe can judge them all.
    std::vector<std::vector<TheoryLit>> conflicts_given;
    std::vector<std::vector<TheoryLit>> explanations_given;
    std::vector<std::vector<TheoryLit>> lemmas_given;

    // Remembers the atom as well, since find_implications reports values just for atoms that were
    // told and not retracted.
    std::pair<bool, bool> tell_atom(const Term* atom) override {
        const bool mine = u_->is_atom(atom);
        if (mine) {
            told_.insert(atom);
        }
        return {mine, mine};
    }
    void retract_atom(const Term* atom) override { told_.erase(atom); }
    // Its constants are shared with no other solver.
    bool is_alien(const Term*) override { return false; }
    void build_abstract_model() override {}
    bool equal_in_model(const Term*, const Term*) override { return false; }
    void new_decision_level() override { ++level_; }
    void cancel_until(int level) override {
        level_ = level;
        // Going back from level 3 to level 1 drops the entries made at 2 and 3 and keeps those of
        // 1.
        keep([level](const Entry& e) { return e.level <= level; });
    }
    void push_backtrack_point() override { ++depth_; }
    void pop_backtrack_point() override {
        // Takes the depth before the decrement. With two points open, entries of depth 2 came
        // after the second push and go, while those of depth 0 and 1 stay.
        const int depth = depth_--;
        keep([depth](const Entry& e) { return e.depth < depth; });
    }
    bool assume(TheoryLit lit) override {
        // The entry is stored before the check, so a conflict reported from here can contain the
        // new literal. When the check is skipped, true does not promise consistency and check()
        // finds the conflict later.
        entries_.push_back(Entry{lit, level_, depth_});
        return chance(eager_conflicts) ? consistent_now() : true;
    }
    bool check(bool approximate) override {
        // Implications are derived from a consistent set only; an inconsistent one would imply
        // both signs of every open atom.
        if (!consistent_now()) {
            return false;
        }
        find_implications();
        if (!approximate && chance(lemmas)) {
            make_lemma();
        }
        return true;
    }
    void get_conflict(std::vector<TheoryLit>& out) override {
        // Expects the assertions to be inconsistent, as they are after assume() or check()
        // returned false. Otherwise minimise would have nothing bad to start from.
        out = minimise(asserted(),
                       [this](const std::vector<TheoryLit>& s) { return !u_->consistent(s); });
        conflicts_given.push_back(out);
    }
    zent::proof::Proof* get_conflict_proof() override { return new zent::proof::Proof(); }
    TheoryLit get_next_implied() override {
        if (implied_.empty()) {
            return zent::tlit_Undef;
        }
        const TheoryLit l = implied_.front();
        implied_.erase(implied_.begin());
        return l;
    }
    bool get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) override {
        if (!required && chance(declines)) {
            return false;
        }
        // The reason was fixed when the literal was found to be implied, so it does not pick up
        // assertions made since. Asking about a literal that was never implied throws.
        out = reasons_.at(lit.get_word());
        std::vector<TheoryLit> check = out;
        // The reason together with the negated literal is an inconsistent set, the form in which
        // the tests check explanations.
        check.push_back(~lit);
        explanations_given.push_back(check);
        return true;
    }
    zent::proof::Proof* get_implied_proof(TheoryLit) override { return new zent::proof::Proof(); }
    bool has_lemmas() override { return !queued_.empty(); }
    LemmaResult get_lemma(std::vector<TheoryLit>& out) override {
        // The queue must not be empty, so has_lemmas() has to be asked first.
        out = queued_.front().first;
        const int flags = queued_.front().second;
        queued_.erase(queued_.begin());
        lemmas_given.push_back(out);
        // The handle is a running number dressed as a pointer, not an address to follow. Counting
        // starts at 1, so the first handle is not null.
        return LemmaResult{reinterpret_cast<void*>(static_cast<std::uintptr_t>(++handles_)), flags,
                           nullptr};
    }
    zent::proof::Proof* get_lemma_proof(void*) override { return new zent::proof::Proof(); }
    void retract_lemma(void*) override {}

    std::vector<TheoryLit> asserted() const {
        std::vector<TheoryLit> out;
        for (const Entry& e : entries_) {
            out.push_back(e.lit);
        }
        return out;
    }

private:
    // 0 percent never happens and 100 always does, which lets a test switch a behaviour off or on.
    // A number is drawn in either case.
    bool chance(int percent) { return static_cast<int>((*rng_)() % 100) < percent; }
    template <class Keep> void keep(Keep k) {
        std::vector<Entry> kept;
        for (const Entry& e : entries_) {
            if (k(e)) {
                kept.push_back(e);
            }
        }
        entries_ = kept;
        // Pending implications may rest on dropped entries, so they are discarded. Queued lemmas
        // are valid in themselves and stay.
        implied_.clear();
    }
    bool consistent_now() const { return u_->consistent(asserted()); }

    // Implied values of the atoms without one, each explained now by the
    // assertions made before it.
    void find_implications() {
        implied_.clear();
        const std::vector<TheoryLit> now = asserted();
        for (const Term* atom : u_->atoms) {
            bool known = told_.count(atom) == 0;
            for (TheoryLit l : now) {
                known = known || l.get_term() == atom;
            }
            if (known) {
                continue;
            }
            for (bool negated : {false, true}) {
                const TheoryLit l(atom, negated);
                std::vector<TheoryLit> with = now;
                with.push_back(~l);
                // The literal is implied when its negation does not fit the assertions. As these
                // are consistent, at most one of the two signs gets past this test.
                if (u_->consistent(with)) {
                    continue;
                }
                // With c0 = c1, c1 = c2 and an unrelated c3 != c4 asserted, the reason for c0 = c2
                // keeps just the two equalities.
                reasons_[l.get_word()] = minimise(now, [this, l](const std::vector<TheoryLit>& s) {
                    std::vector<TheoryLit> w = s;
                    w.push_back(~l);
                    return !u_->consistent(w);
                });
                implied_.push_back(l);
            }
        }
    }

    // A transitivity clause, at most once each, with scripted flags.
    void make_lemma() {
        const int n = static_cast<int>(u_->constants.size());
        const int i = static_cast<int>((*rng_)() % n);
        const int j = static_cast<int>((*rng_)() % n);
        const int k = static_cast<int>((*rng_)() % n);
        // The triple is recorded last, so one with repeated constants is turned away without being
        // stored.
        if (i == j || j == k || i == k || !made_.insert(std::make_tuple(i, j, k)).second) {
            return;
        }
        auto atom = [this](int a, int b) {
            return u_->atom_of.at(std::make_pair(std::min(a, b), std::max(a, b)));
        };
        static const int flag_choices[] = {0, 1, 2, 3, 16, 17};
        queued_.emplace_back(std::vector<TheoryLit>{TheoryLit(atom(i, j), true),
                                                    TheoryLit(atom(j, k), true),
                                                    TheoryLit(atom(i, k))},
                             flag_choices[(*rng_)() % 6]);
    }
    // Both pointers are borrowed and have to outlive the theory.
    const Universe* u_;
    std::mt19937* rng_;
    int level_ = 0;
    int depth_ = 0;
    std::set<const Term*> told_;
    std::vector<Entry> entries_;
    std::vector<TheoryLit> implied_;
    std::map<std::uintptr_t, std::vector<TheoryLit>> reasons_;
    std::vector<std::pair<std::vector<TheoryLit>, int>> queued_;
    // Not cleared on a backtrack or a pop, so no ordered triple yields a second lemma.
    std::set<std::tuple<int, int, int>> made_;
    unsigned handles_ = 0;
};

// Hands the theory to its caller and keeps a plain pointer to it for the tests. That pointer is
// null until make_euf has run and is good only as long as the new owner keeps the theory alive.
struct EqualityFactory : zent::TheorySolverFactory {
    EqualityFactory(const Universe* u, std::mt19937* rng) : u(u), rng(rng) {}
    std::unique_ptr<zent::EufSolverInterface> make_euf(zent::Configuration::Theory::Euf* c,
                                                       zent::TermManager* tm) override {
        auto s = std::make_unique<EqualityTheory>(c, tm, u, rng);
        theory = s.get();
        return s;
    }
    const Universe* u;
    std::mt19937* rng;
    EqualityTheory* theory = nullptr;
};

} // namespace theorytesting

#endif
