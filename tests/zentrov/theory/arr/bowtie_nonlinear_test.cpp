// The bowtie relation against a union-find over the equality classes and
// the steps from told writes to their base arrays; the nonlinear sets of
// both forms and the sort strata.
#include "tests/zentrov/theory/arr/arr_testing.h"

#include <set>

namespace {

using namespace arrtesting;

class UnionFind {
public:
    const Term* find(const Term* t) {
        auto it = parent_.find(t);
        if (it == parent_.end()) {
            parent_[t] = t;
            return t;
        }
        if (it->second == t) {
            return t;
        }
        const Term* root = find(it->second);
        parent_[t] = root;
        return root;
    }
    void join(const Term* a, const Term* b) { parent_[find(a)] = find(b); }

private:
    std::map<const Term*, const Term*> parent_;
};

void subterms(const Term* t, std::set<const Term*>& out) {
    if (!out.insert(t).second) {
        return;
    }
    for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
        subterms(t->get_child(p), out);
    }
}

TEST(ArrBowtie, ClassesEqualAUnionFindOverEqualitiesAndWriteSteps) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        World w;
        zent::euf::Solver egraph(&w.tm);
        EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
        std::mt19937 rng(seed);
        const std::vector<const Term*>& a = w.arrays;
        const std::vector<const Term*>& i = w.indices;
        // Arrays, and writes over them in chains of up to three.
        std::vector<const Term*> pool(a.begin(), a.end());
        for (int n = 0; n < 6; ++n) {
            const Term* base = pool[rng() % pool.size()];
            pool.push_back(w.write(base, i[rng() % i.size()], w.num(static_cast<long>(n))));
        }
        std::set<const Term*> domain;
        std::vector<const Term*> writes_told;
        const int atoms = static_cast<int>(rng() % 6);
        for (int n = 0; n < atoms; ++n) {
            const Term* x = pool[rng() % pool.size()];
            const Term* y = pool[rng() % pool.size()];
            const Term* atom = w.eq(x, y);
            if (atom == w.tm.make_true() || atom == w.tm.make_false()) {
                continue;
            }
            assert_atom(egraph, atom);
            engine.tell_atom(atom);
            subterms(atom, domain);
        }
        // A read tells its array without any equality.
        const Term* alone = pool[rng() % pool.size()];
        const Term* read_atom = w.eq(w.read(alone, i[0]), w.num(9));
        egraph.tell_atom(read_atom);
        engine.tell_atom(read_atom);
        subterms(read_atom, domain);
        ASSERT_TRUE(egraph.check());

        engine.compute_bowtie_relation();
        UnionFind uf;
        for (const Term* t : domain) {
            if (const Term* r = egraph.get_representative(t)) {
                uf.join(t, r);
            }
        }
        for (const auto& wr : engine.writes_) {
            uf.join(wr.first, wr.first->get_child(0));
        }
        const std::vector<const Term*> terms(domain.begin(), domain.end());
        for (const Term* x : terms) {
            for (const Term* y : terms) {
                const bool together =
                    engine.bowtie_representative(x) == engine.bowtie_representative(y);
                EXPECT_EQ(together, uf.find(x) == uf.find(y))
                    << "seed " << seed << ": " << x->to_str() << " and " << y->to_str();
            }
        }
    }
}

TEST(ArrBowtie, ChainsJoinAndTiesKeepTheBaseArray) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    const Term* a = w.arrays[0];
    const Term* w1 = w.write(a, w.indices[0], w.num(1));
    const Term* w2 = w.write(w1, w.indices[1], w.num(2));
    const Term* atom = w.eq(w.read(w2, w.indices[2]), w.num(0));
    egraph.tell_atom(atom);
    engine.tell_atom(atom);
    engine.compute_bowtie_relation();
    // Every group has one member when it is merged: the base array's
    // representative stays.
    EXPECT_EQ(engine.bowtie_representative(w1), a);
    EXPECT_EQ(engine.bowtie_representative(w2), a);
    EXPECT_EQ(engine.bowtie_representative(a), a);
    // A term of no group stands for itself.
    EXPECT_EQ(engine.bowtie_representative(w.arrays[4]), w.arrays[4]);
}

std::set<const Term*> nonlinear_set(EngineProbe& engine) {
    return std::set<const Term*>(engine.nonlinear_.begin(), engine.nonlinear_.end());
}

// A term inside an element ends the walk below it, never the walk down the
// chain of written arrays.
TEST(ArrNonlinear, TheWalkGoesOnDownTheChainPastArraysInElements) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    const Term* a = w.arrays[0];
    const Term* b = w.arrays[1];
    const Term* c = w.arrays[2];
    const Term* d = w.arrays[3];
    const Term* i = w.indices[0];
    const Term* j = w.indices[1];
    const Term* k = w.indices[2];
    const Term* m = w.indices[3];
    const Term* w1 = w.write(a, i, w.read(b, k));
    const Term* w2 = w.write(c, j, w.read(d, k));
    for (const Term* atom :
         {w.eq(w1, w2), w.eq(w.read(a, m), w.num(5)), w.eq(w.read(c, m), w.num(6))}) {
        assert_atom(egraph, atom);
        engine.tell_atom(atom);
    }
    for (const Term* atom : {w.eq(i, m), w.eq(j, m)}) {
        assert_atom(egraph, atom, false);
        engine.tell_atom(atom);
    }
    ASSERT_TRUE(egraph.check());
    engine.compute_nonlinear();
    EXPECT_EQ(nonlinear_set(engine), (std::set<const Term*>{w1, w2, a, b, c, d}));
    EXPECT_EQ(engine.get_stats()->nonlinear_execs, 1u);
}

TEST(ArrNonlinear, EqualWritesPullTheirChains) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    const Term* a = w.arrays[0];
    const Term* b = w.arrays[1];
    const Term* inner = w.write(a, w.indices[0], w.num(1));
    const Term* w1 = w.write(inner, w.indices[1], w.num(2));
    const Term* w2 = w.write(b, w.indices[2], w.num(3));
    const Term* other = w.write(w.arrays[2], w.indices[0], w.num(4));
    const Term* unrelated = w.eq(w.read(other, w.indices[3]), w.num(0));
    egraph.tell_atom(unrelated);
    engine.tell_atom(unrelated);
    // No two writes equal: nothing.
    engine.compute_nonlinear();
    EXPECT_TRUE(nonlinear_set(engine).empty());

    const Term* atom = w.eq(w1, w2);
    assert_atom(egraph, atom);
    engine.tell_atom(atom);
    engine.compute_nonlinear();
    EXPECT_EQ(nonlinear_set(engine), (std::set<const Term*>{w1, inner, a, w2, b}));
    EXPECT_EQ(engine.get_stats()->nonlinear_execs, 2u);
}

// The element of two equal outer writes is the representative of a class of
// two inner writes: the outer walk meets it first, inside the elements, and
// takes none of its chains; the class is still pulled down to its bases.
TEST(ArrNonlinear, AClassMetInsideAnElementIsPulledToo) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    const Term* a = w.arrays[0];
    const Term* b = w.arrays[1];
    const Term* x = w.arrays[2];
    // The outer writes come first in the engine's table, and x, older than
    // the inner writes, becomes the representative of their class.
    const Term* wz = w.write(w.constant("z", w.nested_type), w.indices[2], x);
    const Term* wy = w.write(w.constant("y", w.nested_type), w.indices[3], x);
    const Term* wa = w.write(a, w.indices[0], w.num(1));
    const Term* wb = w.write(b, w.indices[1], w.num(2));
    egraph.tell_atom(x);
    for (const Term* atom : {w.eq(wz, wy), w.eq(x, wa), w.eq(x, wb)}) {
        assert_atom(egraph, atom);
        engine.tell_atom(atom);
    }
    ASSERT_TRUE(egraph.check());
    ASSERT_EQ(egraph.get_representative(wa), x);
    engine.compute_nonlinear();
    const std::set<const Term*> set = nonlinear_set(engine);
    for (const Term* t : {wz, wy, wa, a, wb, b}) {
        EXPECT_EQ(set.count(t), 1u) << zent::outshallowterm{&w.tm, t};
    }
}

// Array(Int, Int) told before Array(Int, Array(Int, Int)) lies in a lower
// stratum, where the stratified walk from an outer write does not go; told
// after it, both share one stratum.
TEST(ArrNonlinear, StratifiedWalksStopAtLowerStrata) {
    for (const bool inner_first : {true, false}) {
        World w;
        w.config.theory.arr.enable_nonlinear_strat = true;
        zent::euf::Solver egraph(&w.tm);
        EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
        CapturedLog log;
        engine.set_logger(&log.logger);
        const Term* a = w.arrays[0];
        const Term* b = w.arrays[1];
        const Term* z = w.constant("z", w.nested_type);
        const Term* y = w.constant("y", w.nested_type);
        const Term* z1 = w.write(z, w.indices[0], a);
        const Term* z2 = w.write(y, w.indices[1], b);
        const Term* inner_atom = w.eq(w.read(a, w.indices[2]), w.num(0));
        const Term* outer_only = w.eq(z, y);
        const Term* outer_atom = w.eq(z1, z2);
        egraph.tell_atom(inner_atom);
        egraph.tell_atom(outer_only);
        assert_atom(egraph, outer_atom);
        for (const Term* atom :
             inner_first ? std::vector<const Term*>{inner_atom, outer_atom}
                         : std::vector<const Term*>{outer_only, outer_atom, inner_atom}) {
            engine.tell_atom(atom);
        }
        EXPECT_EQ(engine.sorts_[w.arr_type].stratum, 1u);
        EXPECT_EQ(engine.sorts_[w.nested_type].stratum, inner_first ? 2u : 1u);
        EXPECT_EQ(engine.preceq(z1, a), !inner_first);
        EXPECT_TRUE(engine.preceq(a, z1));
        engine.compute_nonlinear_strat();
        std::set<const Term*> expected{z1, z2, z, y};
        if (!inner_first) {
            expected.insert({a, b});
        }
        EXPECT_EQ(nonlinear_set(engine), expected) << "inner first: " << inner_first;
        EXPECT_TRUE(log.has_line("ARRs - a: " + [&] {
            std::ostringstream out;
            out << zent::outshallowterm{&w.tm, z1};
            return out.str();
        }()));
    }
}

TEST(ArrStrata, OneSortIsItsOwnStratumAndRemovalRestoresTheTable) {
    World w;
    w.config.theory.arr.enable_nonlinear_strat = true;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    EXPECT_TRUE(engine.preceq(w.arrays[0], w.arrays[1]));
    EXPECT_FALSE(engine.preceq(w.arrays[0], w.constant("z", w.nested_type)));
    const Term* first = w.eq(w.read(w.arrays[0], w.indices[0]), w.num(0));
    const Term* second = w.eq(w.read(w.arrays[1], w.indices[0]), w.num(0));
    engine.tell_atom(first);
    const auto before = engine.sorts_;
    engine.tell_atom(second);
    EXPECT_EQ(engine.sorts_[w.arr_type].count, 2u);
    engine.remove_atom(second);
    ASSERT_EQ(engine.sorts_.size(), before.size());
    for (const auto& e : before) {
        EXPECT_EQ(engine.sorts_[e.first].count, e.second.count);
        EXPECT_EQ(engine.sorts_[e.first].stratum, e.second.stratum);
    }
    engine.remove_atom(first);
    EXPECT_EQ(engine.sorts_.size(), 0u);
}

// A sort that got its stratum from an outer sort passed nothing on; when
// its last term goes it leaves the entries of its parts to the sorts that
// made them.
TEST(ArrStrata, ASortEnteredByAnOuterSortLowersNoParts) {
    World w;
    w.config.theory.arr.enable_nonlinear_strat = true;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    TermManager& tm = w.tm;
    const DataType* part = w.arr_type;
    const DataType* inner = tm.get_array_type(w.int_type, part);
    const DataType* outer = tm.get_array_type(w.int_type, inner);
    const DataType* other = tm.get_array_type(tm.get_rational_type(), part);
    auto pair_atom = [&w](const char* x, const char* y, const DataType* sort) {
        return w.eq(w.constant(x, sort), w.constant(y, sort));
    };
    const Term* outer_atom = pair_atom("o1", "o2", outer);
    const Term* inner_atom = pair_atom("n1", "n2", inner);
    const Term* other_atom = pair_atom("r1", "r2", other);
    engine.tell_atom(outer_atom);
    engine.tell_atom(inner_atom);
    engine.tell_atom(other_atom);
    engine.remove_atom(outer_atom);
    engine.remove_atom(inner_atom);
    // The other sort still holds its part.
    ASSERT_NE(engine.sorts_.find(part), engine.sorts_.end());
    EXPECT_TRUE(engine.preceq(w.constant("r1", other), w.arrays[0]));
    engine.remove_atom(other_atom);
    EXPECT_EQ(engine.sorts_.size(), 0u);
}

} // namespace
