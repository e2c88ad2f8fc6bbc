// Read-over-write generation from check to check: while held atoms, the
// equality classes (asserted and backtracked) and the instantiated records
// change at random, every generation gives, in order, the records of a scan
// of every write made from scratch.
#include "tests/support/test_scale.h"
#include "tests/zentrov/theory/arr/arr_testing.h"

#include <set>

namespace {

using namespace arrtesting;
using RoW = Engine::RoWLemma;

// The scan of every write in table order: the records from the reads of
// the base array's class when the nonlinear set holds the base (or is not
// used), then from the reads of the write's own class. A record is new
// when no record made before names the write and an index of its class.
std::vector<RoW> scan_every_write(EngineProbe& engine, zent::euf::Solver& egraph,
                                  const std::vector<RoW>& before, bool nonlinear,
                                  std::uint64_t* skipped) {
    auto rep = [&egraph](const Term* t) {
        const Term* r = egraph.get_representative(t);
        return r ? r : t;
    };
    std::set<std::pair<const Term*, const Term*>> made;
    for (const RoW& l : before) {
        made.insert({l.write, rep(l.index)});
    }
    std::vector<RoW> out;
    *skipped = 0;
    for (const auto& entry : engine.writes_) {
        const Term* w = entry.first;
        auto from = [&](const Term* b) {
            std::vector<const Term*> members;
            egraph.get_congruence_class(b, members);
            if (members.empty()) {
                members.push_back(b);
            }
            for (const Term* x : members) {
                auto reads = engine.reads_map_.find(x);
                if (reads == engine.reads_map_.end()) {
                    continue;
                }
                for (const auto& r : reads->second) {
                    const Term* j = r.first->get_child(1);
                    if (!egraph.has_node(j)) {
                        continue;
                    }
                    const Term* rj = egraph.get_representative(j);
                    if (rj != w->get_child(1) && made.insert({w, rj}).second) {
                        out.push_back({w, rj});
                    }
                }
            }
        };
        const Term* a = w->get_child(0);
        if (!nonlinear || engine.nonlinear_.find(a) != engine.nonlinear_.end()) {
            from(a);
        } else {
            ++*skipped;
        }
        from(w);
    }
    return out;
}

TEST(ArrRowGeneration, EachGenerationGivesTheRecordsOfAScanOfEveryWrite) {
    const unsigned seeds = test_support::sample_size(6u, 40u);
    for (const bool nonlinear : {true, false}) {
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            const std::string run =
                "seed " + std::to_string(seed) + (nonlinear ? "" : " without nonlinear set");
            World w;
            w.config.theory.arr.enable_nonlinear = nonlinear;
            zent::euf::Solver egraph(&w.tm);
            EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
            std::mt19937 rng(seed);
            auto pick = [&rng](const std::vector<const Term*>& v) { return v[rng() % v.size()]; };
            std::vector<const Term*> indices(w.indices.begin(), w.indices.end());
            indices.push_back(w.num(0));
            indices.push_back(w.num(1));
            // Arrays and chains of writes over them; equal writes make the
            // nonlinear set grow.
            std::vector<const Term*> arrays(w.arrays.begin(), w.arrays.begin() + 3);
            // A read of a random array at a random index.
            auto random_read = [&] {
                const Term* array = pick(arrays);
                return w.read(array, pick(indices));
            };
            for (int n = 0; n < 5; ++n) {
                const Term* base = pick(arrays);
                arrays.push_back(w.write(base, pick(indices), w.num(n % 3)));
            }
            std::vector<const Term*> reads;
            std::vector<const Term*> atoms;
            for (int n = 0; n < 10; ++n) {
                reads.push_back(random_read());
                const Term* other = rng() % 2 ? w.num(n % 4) : random_read();
                atoms.push_back(w.eq(reads.back(), other));
            }
            // Equalities the classes follow: of indices, of arrays, of
            // elements, and of elements with indices.
            std::vector<const Term*> equalities;
            for (int n = 0; n < 16; ++n) {
                const std::vector<const Term*>& from = n % 4 == 0   ? indices
                                                       : n % 4 == 1 ? arrays
                                                                    : reads;
                const Term* lhs = pick(from);
                const Term* e = w.eq(lhs, pick(n % 4 == 3 ? indices : from));
                if (e != w.tm.make_true() && e != w.tm.make_false()) {
                    equalities.push_back(e);
                }
            }
            std::multiset<const Term*> held;
            auto hold = [&](const Term* atom) {
                egraph.tell_atom(atom);
                if (engine.hold_atom(atom)) {
                    held.insert(atom);
                }
            };
            int checkpoints = 0;
            const int steps = 200;
            for (int step = 0; step < steps; ++step) {
                const std::string where = run + " step " + std::to_string(step);
                const unsigned choice = static_cast<unsigned>(rng() % 10);
                if (choice < 2) {
                    hold(pick(atoms));
                } else if (choice == 2 && !held.empty()) {
                    auto it = held.begin();
                    std::advance(it, static_cast<long>(rng() % held.size()));
                    engine.release_atom(*it);
                    held.erase(it);
                } else if (choice == 3 && !equalities.empty()) {
                    egraph.push_checkpoint();
                    ++checkpoints;
                    assert_atom(egraph, pick(equalities));
                    if (!egraph.check()) {
                        egraph.backtrack(1);
                        --checkpoints;
                    }
                } else if (choice == 4 && checkpoints > 0) {
                    egraph.backtrack(1);
                    --checkpoints;
                } else if (choice == 5 && engine.row_lemmas_.size() > 0) {
                    auto it = engine.row_lemmas_.begin();
                    std::advance(it, static_cast<long>(rng() % engine.row_lemmas_.size()));
                    engine.remove_row_lemma(*it);
                } else {
                    const std::vector<RoW> before(engine.row_lemmas_.begin(),
                                                  engine.row_lemmas_.end());
                    const std::uint64_t impact = engine.get_stats()->nonlinear_impact;
                    std::vector<RoW> out;
                    const bool made = engine.generate_row_lemmas(out);
                    EXPECT_EQ(made, !out.empty()) << where;
                    std::uint64_t skipped = 0;
                    const std::vector<RoW> expected =
                        scan_every_write(engine, egraph, before, nonlinear, &skipped);
                    ASSERT_EQ(out, expected) << where;
                    EXPECT_EQ(engine.get_stats()->nonlinear_impact - impact,
                              nonlinear ? skipped : 0)
                        << where;
                    EXPECT_EQ(engine.row_lemmas_.size(), before.size() + out.size()) << where;
                    // The search core tells the atoms of the lemmas, whose
                    // reads are new.
                    for (const RoW& l : out) {
                        if (rng() % 3 != 0) {
                            hold(w.eq(w.read(l.write->get_child(0), l.index),
                                      w.read(l.write, l.index)));
                        }
                    }
                }
            }
        }
    }
}

} // namespace
