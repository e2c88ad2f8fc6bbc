// Propagation over long clauses, which resumes its search for a literal that is not false where
// an earlier search left off, against a model of the plain algorithm (the search from position 2
// every time): after every decision, propagation and backjump the trail, the order of every
// clause's literals and every watch list are the model's.
#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace dplltesting;
using zent::l_False;
using zent::l_True;
using zent::l_Undef;
using zent::lbool;

// The plain algorithm on copies of the engine's clauses and watch lists.
struct Model {
    // The clause is held as an index, not a pointer, so entries converted from the engine's lists
    // compare directly with the model's. In a binary watch the blocker is the clause's other
    // literal.
    struct Watch {
        Lit blocker;
        std::size_t clause;
        bool binary;
        bool operator==(const Watch& o) const {
            return blocker == o.blocker && clause == o.clause && binary == o.binary;
        }
    };
    std::vector<std::vector<Lit>> clauses;
    // Indexed by the literal that becomes true: watches[p] holds the clauses that watch the
    // negation of p. In longer clauses the watched literals are at positions 0 and 1.
    std::vector<std::vector<Watch>> watches;
    std::vector<lbool> assigns;
    std::vector<Lit> trail;
    // Holds the trail's size at the moment each level was opened, so entry 0 is where level 1
    // begins.
    std::vector<std::size_t> trail_lim;
    std::size_t qhead = 0;

    lbool value(Lit p) const { return assigns[lit_var(p)] ^ lit_sign(p); }
    // The literal must be unassigned; nothing here checks it. The variable stores the sign, which
    // value() combines with the sign again to read p as true.
    void enqueue(Lit p) {
        assigns[lit_var(p)] = lbool(static_cast<std::uint8_t>(lit_sign(p)));
        trail.push_back(p);
    }
    // True on a conflict.
    bool propagate() {
        bool conflict = false;
        while (qhead < trail.size() && !conflict) {
            const Lit p = trail[qhead++];
            const Lit false_lit = lit_neg(p);
            std::vector<Watch>& ws = watches[p];
            // The list is compacted while it is read: i reads, j writes and never passes i. A
            // watch that is not written back has moved to another list.
            std::size_t j = 0;
            std::size_t i = 0;
            for (; i < ws.size() && !conflict; ++i) {
                Watch w = ws[i];
                std::vector<Lit>& c = clauses[w.clause];
                if (value(w.blocker) == l_True) {
                    ws[j++] = w;
                    continue;
                }
                if (w.binary) {
                    ws[j++] = w;
                    if (value(w.blocker) == l_False) {
                        // Even on a conflict the false literal goes to position 1, because the
                        // test compares the order of literals too.
                        if (c[0] == false_lit) {
                            std::swap(c[0], c[1]);
                        }
                        conflict = true;
                    } else {
                        enqueue(w.blocker);
                    }
                    continue;
                }
                // Afterwards c[0] is the other watched literal and position 1 is the one to
                // replace.
                if (c[0] == false_lit) {
                    c[0] = c[1];
                    c[1] = false_lit;
                }
                if (c[0] != w.blocker && value(c[0]) == l_True) {
                    w.blocker = c[0];
                    ws[j++] = w;
                    continue;
                }
                // For [a, f, x, y] with f just falsified, x false and y not, k stops at 3; the
                // clause becomes [a, y, x, f] and its watch moves to the list of y's negation.
                std::size_t k = 2;
                while (k < c.size() && value(c[k]) == l_False) {
                    ++k;
                }
                if (k < c.size()) {
                    c[1] = c[k];
                    c[k] = false_lit;
                    // The new watch is not false, so its list is never the one being walked and
                    // the reference ws stays valid.
                    watches[lit_neg(c[1])].push_back({c[0], w.clause, false});
                    continue;
                }
                // Every literal from position 2 on is false, so the clause keeps its watch and
                // either forces c[0] or is a conflict.
                ws[j++] = w;
                if (value(c[0]) == l_False) {
                    conflict = true;
                } else {
                    enqueue(c[0]);
                }
            }
            // After a conflict the unread watches are kept, or the list would lose them.
            for (; i < ws.size(); ++i) {
                ws[j++] = ws[i];
            }
            ws.resize(j);
            if (conflict) {
                qhead = trail.size();
            }
        }
        return conflict;
    }
    // A level at or above the current one changes nothing. With trail_lim {0, 3} and five
    // literals, level 1 leaves three literals and one open level.
    void cancel_until(std::size_t level) {
        if (level < trail_lim.size()) {
            while (trail.size() > trail_lim[level]) {
                assigns[lit_var(trail.back())] = l_Undef;
                trail.pop_back();
            }
            qhead = trail.size();
            trail_lim.resize(level);
        }
    }
};

// Clauses of 64 to 200 literals among short ones, random decisions and backjumps.
TEST(Propagation, LongClausesPropagateAsThePlainSearchDoes) {
    std::mt19937 rng(20261231);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int vars = 220;
        Engine e;
        add_vars(*e, vars);
        Cnf cnf;
        for (int i = 0; i < 6; ++i) {
            std::vector<int> order(vars);
            for (int v = 0; v < vars; ++v) {
                order[v] = v;
            }
            std::shuffle(order.begin(), order.end(), rng);
            std::vector<Lit> c;
            // Gives 64 to 200 literals. Taking them from a shuffled order keeps a variable from
            // occurring twice in a clause.
            const int n = 64 + static_cast<int>(rng() % 137);
            for (int k = 0; k < n; ++k) {
                c.push_back(make_lit(order[k], rng() % 3 == 0));
            }
            cnf.push_back(c);
        }
        for (const std::vector<Lit>& c : random_cnf(rng, vars, 300, 3)) {
            // Short clauses that repeat a variable are left out.
            if (lit_var(c[0]) != lit_var(c[1]) && lit_var(c[0]) != lit_var(c[2]) &&
                lit_var(c[1]) != lit_var(c[2])) {
                cnf.push_back(c);
            }
        }
        ASSERT_TRUE(add_cnf(*e, cnf));
        Probe& s = *e;
        ASSERT_EQ(s.trail_lim_.size(), 0u);
        ASSERT_TRUE(s.get_trail().empty());
        // The model starts from the engine's clauses and watch lists as added.
        Model m;
        std::vector<const Clause*> blocks;
        for (const Clause* c : s.clauses_) {
            blocks.push_back(c);
            m.clauses.emplace_back(c->lits(), c->lits() + c->size());
        }
        // A clause's place in blocks is its index in the model's clauses, which are filled in the
        // same loop.
        auto index_of = [&](const Clause* c) {
            return static_cast<std::size_t>(std::find(blocks.begin(), blocks.end(), c) -
                                            blocks.begin());
        };
        auto watches_of = [&](int code) {
            std::vector<Model::Watch> out;
            for (const auto& w : s.watches_[code]) {
                out.push_back({w.blocker, index_of(w.clause()), w.binary()});
            }
            return out;
        };
        for (int code = 0; code < 2 * vars; ++code) {
            m.watches.push_back(watches_of(code));
        }
        m.assigns.assign(vars, l_Undef);
        for (int step = 0; step < 400; ++step) {
            if (rng() % 5 == 0 && s.decision_level() > 0) {
                // The target is strictly below the current level, so every such step undoes at
                // least one decision.
                const unsigned level = static_cast<unsigned>(rng() % s.decision_level());
                s.cancel_until(level);
                m.cancel_until(level);
            } else {
                std::vector<int> open;
                for (int v = 0; v < vars; ++v) {
                    if (s.var_value(v) == l_Undef) {
                        open.push_back(v);
                    }
                }
                // With no variable left to decide, both sides return to the root and the step ends
                // without comparisons.
                if (open.empty()) {
                    s.cancel_until(0);
                    m.cancel_until(0);
                    continue;
                }
                // Three decisions in four are negative while about two thirds of the literals in
                // long clauses are positive, so many of those become false and the search has to
                // move far along.
                const Lit d = make_lit(open[rng() % open.size()], rng() % 4 != 0);
                s.new_decision_level();
                s.unchecked_enqueue(d, nullptr);
                // The trail's size is recorded before the decision is enqueued, so undoing the
                // level removes the decision as well.
                m.trail_lim.push_back(m.trail.size());
                m.enqueue(d);
                Clause* confl = s.propagate();
                const bool conflict = m.propagate();
                ASSERT_EQ(confl != nullptr, conflict) << "step " << step;
                if (confl) {
                    confl->release();
                    // Only the decision that led to the conflict is undone. Both sides need this
                    // before going on, as the model's propagation skips the rest of its queue on a
                    // conflict.
                    const unsigned level = static_cast<unsigned>(s.decision_level() - 1);
                    s.cancel_until(level);
                    m.cancel_until(level);
                }
            }
            ASSERT_EQ(s.get_trail(), m.trail) << "step " << step;
            for (std::size_t k = 0; k < blocks.size(); ++k) {
                ASSERT_EQ(
                    std::vector<Lit>(blocks[k]->lits(), blocks[k]->lits() + blocks[k]->size()),
                    m.clauses[k])
                    << "step " << step << " clause " << k;
            }
            // The 440 lists are compared only at steps divisible by 16; at others the loop ends at
            // once.
            for (int code = 0; step % 16 == 0 && code < 2 * vars; ++code) {
                ASSERT_EQ(watches_of(code), m.watches[code]) << "step " << step;
            }
        }
    }
}

} // namespace
