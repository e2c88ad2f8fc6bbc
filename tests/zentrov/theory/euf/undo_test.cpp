// Undo of the e-graph: exact reversal, checkpoints, backtracking to a size,
// retraction, reset, and the re-telling of kept atoms.
#include "tests/zentrov/theory/euf/euf_testing.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

using namespace euftesting;
using zent::euf::Solver;

// Everything the graph holds, compared field by field. Forest edges are
// compared without direction: undoing an edge leaves reversed paths as they
// are.
struct Snapshot {
    using NodeState = std::tuple<std::int32_t, std::int32_t, std::uint32_t, const EqNode*,
                                 const EqNode*, const EqNode*, const EqNode*, std::uint32_t,
                                 const EqNode*, const EqNode*, const EqNode*, const EqNode*,
                                 std::intptr_t, std::vector<std::pair<const EqNode*, const Term*>>>;

    // Keyed by address: a node that lives across an undo must be the same object afterwards, not
    // an equal copy.
    std::map<const EqNode*, NodeState> nodes;
    std::set<std::pair<const EqNode*, const EqNode*>> edges;
    std::map<std::pair<std::int32_t, std::int32_t>, const EqNode*> signatures;
    std::map<std::pair<std::int32_t, std::int32_t>, const EqNode*> conses;
    std::map<std::pair<std::uint64_t, std::uint64_t>, const Term*> reasons;
    std::map<std::uint64_t, const EqNode*> terms;
    std::map<std::int64_t, const EqNode*> symbols;
    bool consistent;
    std::uint64_t checkpoints;
    std::uint64_t undo_size;

    // Nodes are gathered from the cons and symbol tables alone; the signature and term tables are
    // stored as pointers only and add no node of their own. The snapshot keeps raw pointers, so it
    // does not keep its nodes alive.
    static Snapshot of(Probe& s) {
        Snapshot snap;
        auto add = [&snap](const EqNode* n) {
            std::vector<std::pair<const EqNode*, const Term*>> ring;
            // The disequalities form a ring entered at the node's head element, and a null head
            // means there are none. The list is built from the head onwards, so an undo that
            // restores the same elements in another order or with another head counts as a
            // difference.
            if (const zent::euf::DiseqElement* e = n->diseqs) {
                do {
                    ring.push_back({e->other, e->atom});
                    // The backward links mirror the forward ones.
                    EXPECT_EQ(e->next->prev, e);
                    e = e->next;
                } while (e != n->diseqs);
            }
            // A node field that is missing here is not compared at all. A new field that undo has
            // to restore must be added both here and to NodeState, in the same position.
            snap.nodes[n] = NodeState(n->class_id, n->id, n->flags, n->root, n->next, n->sig_node,
                                      n->uses, n->use_count, n->car, n->cdr, n->next_car_use,
                                      n->next_cdr_use, n->payload.key, ring);
            if (n->proof_parent) {
                // Ordering the two ends makes a reversed path equal to the original: a to b to c
                // and c to b to a both give {a,b} and {b,c}. The pair made by minmax holds
                // references, one of them to the temporary of the cast, so it must be copied into
                // the set within this same expression.
                snap.edges.insert(std::minmax(n, static_cast<const EqNode*>(n->proof_parent)));
            }
        };
        for (const auto& [key, n] : s.cons_table_) {
            snap.conses[key] = n;
            add(n);
        }
        for (const auto& [key, n] : s.symbol_table_) {
            snap.symbols[key] = n;
            add(n);
        }
        for (const auto& [key, n] : s.signature_table_) {
            snap.signatures[key] = n;
        }
        for (const auto& [key, atom] : s.reasons_) {
            snap.reasons[{key.first->get_id(), key.second->get_id()}] = atom;
        }
        for (std::size_t i = 0; i < s.term_nodes_.size(); ++i) {
            // Empty slots are skipped, so a table that grew and kept its length after the undo
            // still compares equal.
            if (s.term_nodes_[i]) {
                snap.terms[i] = s.term_nodes_[i];
            }
        }
        snap.consistent = s.check();
        snap.checkpoints = s.get_checkpoint_count();
        snap.undo_size = s.get_undo_stack_size();
        return snap;
    }

    // Must be called on the newer snapshot with the older one as argument: the failure messages
    // read n->id from the nodes of this object, and a node found only in the older snapshot may
    // already be gone. The size check catches nodes that exist only in the other snapshot, as the
    // loop walks just this side.
    void expect_equal(const Snapshot& o) const {
        EXPECT_EQ(nodes.size(), o.nodes.size());
        for (const auto& [n, state] : nodes) {
            auto it = o.nodes.find(n);
            // A fatal failure leaves this function only, so the remaining tables go uncompared and
            // the caller has to look at HasFailure itself.
            ASSERT_NE(it, o.nodes.end()) << "node " << n->id << " missing";
            EXPECT_TRUE(state == it->second) << "node " << n->id << " differs";
        }
        EXPECT_EQ(edges, o.edges);
        EXPECT_EQ(signatures, o.signatures);
        EXPECT_EQ(conses, o.conses);
        EXPECT_EQ(reasons, o.reasons);
        EXPECT_EQ(terms, o.terms);
        EXPECT_EQ(symbols, o.symbols);
        EXPECT_EQ(consistent, o.consistent);
        EXPECT_EQ(checkpoints, o.checkpoints);
        EXPECT_EQ(undo_size, o.undo_size);
    }
};

// Random work inside a checkpoint, with nested checkpoints and backtracks,
// undone by one backtrack: the graph is exactly as before.
TEST(EufUndo, BacktrackRestoresEveryField) {
    TermManager tm;
    Vocabulary v(tm);
    Generator gen(v, 7, 5);
    Probe s(&tm);
    // The graph is carried from round to round, so the undo is tried on top of states of different
    // sizes.
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Some lasting state below the checkpoint.
        if (s.check()) {
            const Lit l = gen.literal();
            s.tell_atom(l.atom);
            s.push_constraint(l.atom, l.positive);
        }
        // A conflict in the lasting state is cleared before the snapshot. The reset in rounds 0,
        // 10, 20 and so on comes after that round's literal, so at most nine lasting literals lie
        // below a checkpoint.
        if (!s.check() || round % 10 == 0) {
            s.reset();
        }
        const Snapshot before = Snapshot::of(s);
        s.push_checkpoint();
        const int steps = 1 + gen.pick(8);
        for (int i = 0; i < steps; ++i) {
            switch (gen.pick(5)) {
            case 0:
                s.push_checkpoint();
                break;
            case 1:
                // Only checkpoints opened within this round may be popped. With none open before
                // the round, a count of 1 is the round's own checkpoint and stays, while a count
                // of 2 allows one pop. Without the guard, later steps would work below the round's
                // checkpoint and the final backtrack could not remove them.
                if (s.get_checkpoint_count() > before.checkpoints + 1) {
                    s.backtrack(1);
                }
                break;
            case 2:
                s.tell_atom(gen.term(3));
                break;
            // Draws 3 and 4 both land here. Consistency is not tested between steps, so work may
            // go on after a conflict and the undo has to cope with that as well.
            default: {
                const Lit l = gen.literal();
                s.tell_atom(l.atom);
                s.push_constraint(l.atom, l.positive);
            }
            }
        }
        // Pops the round's own checkpoint and the nested ones still open in a single call: with
        // two nested ones left, this is backtrack(3).
        s.backtrack(s.get_checkpoint_count() - before.checkpoints);
        Snapshot::of(s).expect_equal(before);
        if (HasFailure()) {
            return;
        }
    }
}

// The classes of the e-graph after random asserts, checkpoints,
// backtracks and retractions equal those of a fresh e-graph given the
// assertions that remain.
void random_history(bool keep_told, unsigned seed) {
    TermManager tm;
    Vocabulary v(tm);
    Generator gen(v, seed, 5);
    Probe s(&tm);
    Probe fresh(&tm);
    s.set_backtrack_keep_told(keep_told);
    struct Event {
        // The atom is null for CHECKPOINT, and the sign has a meaning only for ASSERT; the other
        // kinds store true.
        enum Kind { CHECKPOINT, TELL, ASSERT } kind;
        const Term* atom;
        bool positive;
    };
    // Oldest event first. Each change made to s below must be mirrored here, or the replay builds
    // a different graph.
    std::vector<Event> log;
    // Removes events from the end until n checkpoints are gone, those checkpoints included, and
    // collects the removed tells newest first. For the log tell a, checkpoint, tell b, checkpoint,
    // tell c, n = 2 leaves tell a and collects c, then b.
    auto truncate_to_checkpoint = [&log](std::uint64_t n, std::vector<const Term*>& told) {
        while (n > 0 && !log.empty()) {
            const Event e = log.back();
            log.pop_back();
            if (e.kind == Event::TELL) {
                told.push_back(e.atom);
            }
            if (e.kind == Event::CHECKPOINT) {
                --n;
            }
        }
    };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int what = gen.pick(10);
        // A conflict forces an undo whatever was drawn, so each new assertion starts from a
        // consistent graph.
        if (!s.check() || (what == 0 && s.get_checkpoint_count() > 0)) {
            // Zero comes out only when no checkpoint is open, which a drawn backtrack excludes; it
            // therefore means a conflict at the base level, which only a reset can clear.
            const std::uint64_t n =
                s.get_checkpoint_count() == 0 ? 0 : 1 + gen.pick(s.get_checkpoint_count());
            if (n == 0) {
                s.reset();
                log.clear();
                continue;
            }
            std::vector<const Term*> told;
            truncate_to_checkpoint(n, told);
            s.backtrack(n);
            if (keep_told) {
                // Re-told at once, in the order first told.
                for (auto it = told.rbegin(); it != told.rend(); ++it) {
                    // Only the tells return, now at the level reached by the backtrack; the
                    // assertions removed with them stay undone.
                    log.push_back(Event{Event::TELL, *it, true});
                }
            }
        } else if (what <= 2) {
            // A draw of 0 also ends up here when no checkpoint is open to backtrack to.
            s.push_checkpoint();
            log.push_back(Event{Event::CHECKPOINT, nullptr, true});
        } else if (what == 3) {
            // Retract the latest tell of a told atom.
            std::vector<std::size_t> tells;
            for (std::size_t i = 0; i < log.size(); ++i) {
                if (log[i].kind == Event::TELL) {
                    tells.push_back(i);
                }
            }
            if (tells.empty()) {
                continue;
            }
            // Drawing among tells rather than atoms makes an atom told more often more likely. The
            // pointer is copied out because the log is cut below.
            const Term* atom = log[tells[gen.pick(static_cast<int>(tells.size()))]].atom;
            std::size_t last = 0;
            for (std::size_t i : tells) {
                if (log[i].atom == atom) {
                    last = i;
                }
            }
            // Retraction undoes the latest tell and all that followed it. With a told at 0 and 4
            // and b at 2, retracting a keeps events 0 to 3, so a is still told by its first event.
            // Later tells are dropped here whether or not atoms are kept on backtracking.
            log.resize(last);
            s.retract_atom(atom);
        } else {
            const Lit l = gen.literal();
            s.tell_atom(l.atom);
            log.push_back(Event{Event::TELL, l.atom, true});
            s.push_constraint(l.atom, l.positive);
            log.push_back(Event{Event::ASSERT, l.atom, l.positive});
        }
        // An inconsistent graph is not compared; the next step begins by undoing the conflict.
        if (!s.check()) {
            continue;
        }
        // The same history, replayed without undo.
        fresh.reset();
        // Checkpoint events are passed over, so the fresh graph holds all remaining work at its
        // base level.
        for (const Event& e : log) {
            if (e.kind == Event::TELL) {
                fresh.tell_atom(e.atom);
            } else if (e.kind == Event::ASSERT) {
                fresh.push_constraint(e.atom, e.positive);
            }
        }
        ASSERT_TRUE(fresh.check());
        // The same terms have nodes (true and false are made on demand).
        std::set<const Term*> mine;
        std::set<const Term*> theirs;
        for (auto [snap, terms] : {std::make_pair(Snapshot::of(s), &mine),
                                   std::make_pair(Snapshot::of(fresh), &theirs)}) {
            for (const auto& [id, node] : snap.terms) {
                const Term* t = node->get_term();
                if (t != tm.make_true() && t != tm.make_false()) {
                    terms->insert(t);
                }
            }
        }
        ASSERT_EQ(mine, theirs);
        // The two graphs may choose different representatives for the same class, so they are
        // matched through this map. If fresh represents {a, b} by a and s by b, the first term
        // stores a to b and the second must find b again.
        std::map<const Term*, const Term*> rep_of_fresh_rep;
        for (const Term* t : mine) {
            // These names hide the sets of the same name inside the body; the loop itself still
            // walks the outer set.
            const Term* mine = s.get_representative(t);
            const Term* theirs = fresh.get_representative(t);
            auto [it, added] = rep_of_fresh_rep.emplace(theirs, mine);
            EXPECT_EQ(it->second, mine) << "classes differ at " << t->to_str();
        }
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(EufUndo, HistoriesMatchAFreshGraph) {
    for (unsigned seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // HasFailure covers the whole test, so after a failing seed the following ones stop at
        // their first comparison.
        random_history(false, seed);
    }
}

TEST(EufUndo, HistoriesWithKeptAtomsMatchAFreshGraph) {
    for (unsigned seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random_history(true, seed);
    }
}

class EufUndoCases : public ::testing::Test {
protected:
    EufUndoCases() : v(tm), s(&tm) {}
    // Called anew for each lookup, so the tests rely on getting the same term back for the same k.
    const Term* p(int k) { return v.app(v.p, {v.x[k]}); }

    // The declaration order matters: the vocabulary and the solver are built on the term manager,
    // so it must be constructed first and destroyed last.
    TermManager tm;
    Vocabulary v;
    Probe s;
};

TEST_F(EufUndoCases, KeptAtomsComeBackAtOnceWithNewNodes) {
    s.set_backtrack_keep_told(true);
    s.push_checkpoint();
    s.tell_atom(p(0));
    s.tell_atom(p(1));
    // The id is copied because the backtrack removes the node, after which a pointer to it could
    // not be read.
    const std::int32_t old_id = s.find_node(p(0))->id;
    s.backtrack(1);
    ASSERT_TRUE(s.has_node(p(0)));
    ASSERT_TRUE(s.has_node(p(1)));
    EXPECT_GT(s.find_node(p(0))->id, old_id);
    // Re-told in the order first told.
    EXPECT_LT(s.find_node(p(0))->id, s.find_node(p(1))->id);
    EXPECT_EQ(s.get_stats().atoms_retold, 2u);
    EXPECT_TRUE(s.kept_atoms_.empty());
}

TEST_F(EufUndoCases, LimitKeepsDeepAtomsUntilTheirLevelIsReached) {
    s.set_backtrack_keep_told(true);
    s.set_backtrack_keep_told_checkpoint_limit(3);
    for (int level = 1; level <= 5; ++level) {
        s.push_checkpoint();
        s.tell_atom(p(level - 1));
    }
    // Level k told p(k-1), so this leaves levels 1 and 2 and undoes p(2), p(3) and p(4).
    s.backtrack(3);
    EXPECT_EQ(s.get_checkpoint_count(), 2u);
    for (int k = 2; k < 5; ++k) {
        EXPECT_FALSE(s.has_node(p(k))) << k;
    }
    EXPECT_TRUE(s.has_node(p(1)));
    // Reaching level 3, the limit, brings back all three atoms at once, including those first told
    // at levels 4 and 5.
    s.push_checkpoint();
    for (int k = 2; k < 5; ++k) {
        EXPECT_TRUE(s.has_node(p(k))) << k;
    }
    EXPECT_TRUE(s.kept_atoms_.empty());
}

TEST_F(EufUndoCases, LoweringTheLimitForgetsDeeperAtoms) {
    s.set_backtrack_keep_told(true);
    s.set_backtrack_keep_told_checkpoint_limit(5);
    for (int level = 1; level <= 4; ++level) {
        s.push_checkpoint();
        s.tell_atom(p(level - 1));
    }
    s.backtrack(3);
    // Levels 2 to 4 saved; a limit of 2 forgets levels 3 and 4.
    s.set_backtrack_keep_told_checkpoint_limit(2);
    // Three pushes lead from level 1 to level 4, where p(3) was told, so the absence of p(2) and
    // p(3) is not due to their levels being out of reach.
    s.push_checkpoint();
    s.push_checkpoint();
    s.push_checkpoint();
    EXPECT_TRUE(s.has_node(p(1)));
    EXPECT_FALSE(s.has_node(p(2)));
    EXPECT_FALSE(s.has_node(p(3)));
}

TEST_F(EufUndoCases, RetractingAnAtomPopsTheCheckpointsAboveItsTell) {
    s.tell_atom(p(0));
    s.push_checkpoint();
    s.tell_atom(p(1));
    s.push_checkpoint();
    EXPECT_EQ(s.get_checkpoint_count(), 2u);
    // The tell was made with one checkpoint open: the second one lies above it and goes, the first
    // lies below it and stays.
    s.retract_atom(p(1));
    EXPECT_EQ(s.get_checkpoint_count(), 1u);
    EXPECT_FALSE(s.has_node(p(1)));
    EXPECT_TRUE(s.has_node(p(0)));
    s.retract_atom(p(0));
    EXPECT_EQ(s.get_checkpoint_count(), 0u);
    EXPECT_FALSE(s.has_node(p(0)));
    EXPECT_TRUE(s.has_node(tm.make_true()));
}

TEST_F(EufUndoCases, RetractingKeepsTheFlagAndDropsCachedHypotheses) {
    s.set_proof_generation(true);
    const Term* e = v.eq(v.x[0], v.x[1]);
    s.tell_atom(e);
    s.push_constraint(e, true);
    std::vector<const Term*> atoms;
    EqProof* p = s.get_congruence_reason(v.x[0], v.x[1], atoms);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ref_count, 2); // ours and the cache's
    // Only the cache gives up its reference; ours keeps the proof readable until the unref below.
    s.retract_atom(e);
    EXPECT_EQ(p->ref_count, 1);
    p->unref();
    EXPECT_TRUE(s.check());
}

TEST_F(EufUndoCases, ResetRecreatesTrueWithNewIds) {
    s.reset();
    EXPECT_FALSE(s.has_node(tm.make_true()));
    EXPECT_EQ(s.get_undo_stack_size(), 0u);
    // Lookup does not create the node, but this call does. Ids continue across the reset, and the
    // car is made before the cell that holds it, hence 5 and then 6.
    const EqNode* t = s.get_true_node();
    EXPECT_EQ(t->car->id, 5);
    EXPECT_EQ(t->id, 6);
    EXPECT_EQ(s.get_stats().nodes_deleted, 4u);
}

TEST_F(EufUndoCases, BacktrackAtTheCurrentSizeOnlyClearsQueuesAndConflict) {
    s.tell_atom(p(0));
    s.push_constraint(p(0), true);
    s.push_constraint(p(0), false);
    ASSERT_FALSE(s.check());
    // Taken after the conflict, so there is nothing to undo down to this size and only the pending
    // state can change.
    const auto size = s.get_undo_stack_size();
    s.backtrack_at(size);
    EXPECT_EQ(s.get_undo_stack_size(), size);
    EXPECT_TRUE(s.check());
    const Term* atom;
    bool negated;
    EXPECT_FALSE(s.get_next_implied(atom, negated, nullptr));
}

TEST_F(EufUndoCases, BacktrackRestoresConsistency) {
    s.push_checkpoint();
    s.tell_atom(p(0));
    s.push_constraint(p(0), true);
    s.push_constraint(p(0), false);
    ASSERT_FALSE(s.check());
    s.backtrack(1);
    EXPECT_TRUE(s.check());
    EXPECT_EQ(s.get_checkpoint_count(), 0u);
    // Both counters are running totals; they agree because no merge was made below the checkpoint.
    EXPECT_EQ(s.get_stats().merges, s.get_stats().merges_undone);
}

TEST(EufUndoStack, ChunksAreReusedAndCellsIndexed) {
    Solver::UndoStack stack;
    // Two full chunks and five cells of a third, hence the three chunks expected below.
    const unsigned n = 2 * Solver::UndoStack::CHUNK_CELLS + 5;
    // The second round refills the emptied stack; a count of three again shows that no chunk was
    // added.
    for (int round = 0; round < 2; ++round) {
        for (unsigned i = 0; i < n; ++i) {
            Solver::undo_cell c{};
            c.kind = static_cast<std::uint8_t>(i % 8);
            // A made-up address that is never dereferenced: 8 for i = 0, then 16, 24 and so on, so
            // each is distinct, non-null and a multiple of 8.
            c.first.term = reinterpret_cast<const Term*>(static_cast<std::uintptr_t>(8 * i + 8));
            stack.push(c);
        }
        EXPECT_EQ(stack.size(), n);
        EXPECT_EQ(stack.chunk_count(), 3u);
        // The first cell, the two cells on either side of the first chunk border, and the top.
        for (unsigned i :
             {0u, Solver::UndoStack::CHUNK_CELLS - 1, Solver::UndoStack::CHUNK_CELLS, n - 1}) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stack.at(i).first.term), 8 * i + 8);
        }
        // The test comes before the decrement, so the body sees n - 1 down to 0 and the unsigned
        // index is not used after it wraps.
        for (unsigned i = n; i-- > 0;) {
            const Solver::undo_cell c = stack.pop();
            ASSERT_EQ(c.kind, i % 8);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(c.first.term), 8 * i + 8);
        }
        EXPECT_TRUE(stack.empty());
    }
}

} // namespace
