// The equality theory solver through the theory-solver interface: which
// atoms it takes, levels and pending literals, equalities of other theories,
// conflicts and explanations (also in any order, against a fresh e-graph),
// models, statistics and log texts.
#include "tests/zentrov/theory/euf/euf_testing.h"

#include "zentrov/dpll/theoryeqpropagator.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace euftesting;
using zent::EufSolverInterface;
using zent::TheoryLit;

// An equality deduced by another theory, with a fixed explanation and,
// when asked, a proof of its own; it counts the copies alive.
class ForeignEq : public zent::TheoryEq {
public:
    ForeignEq(const Term* a, const Term* b, std::vector<TheoryLit> why, int* alive)
        : TheoryEq(a, b), why_(std::move(why)), alive_(alive) {
        // Copies from new_copy run this constructor too, so each raises the count that the
        // destructor lowers.
        ++*alive_;
    }
    ~ForeignEq() override { --*alive_; }
    bool explain(std::vector<TheoryLit>& out, zent::dpll::proof::TheoryProof** proof) override {
        // Appends, so literals already collected by the caller are kept.
        out.insert(out.end(), why_.begin(), why_.end());
        // The proof is optional: a null pointer means that none is wanted, otherwise each call
        // allocates a new one.
        if (proof) {
            *proof = new zent::dpll::proof::TheoryProof();
        }
        return true;
    }
    zent::TheoryEq* new_copy() const override { return new ForeignEq(lhs, rhs, why_, alive_); }

private:
    std::vector<TheoryLit> why_;
    // Points to a counter in the test, which has to outlive every copy, including those held by
    // the solver.
    int* alive_;
};

class EufInterfaceTest : public ::testing::Test {
protected:
    EufInterfaceTest() : v(tm) {}

    // The solver is built from the fixture's configuration, so the tests set their options before
    // calling this.
    std::unique_ptr<EufSolverInterface> make() {
        return std::make_unique<EufSolverInterface>(&config.theory.euf, &tm);
    }
    const Term* f(const Term* a) { return v.app(v.f, {a}); }
    const Term* p(const Term* a) { return v.app(v.p, {a}); }
    TheoryLit pos(const Term* t) { return TheoryLit(t); }
    TheoryLit neg(const Term* t) { return TheoryLit(t, true); }

    zent::Configuration config;
    TermManager tm;
    Vocabulary v;
};

TEST_F(EufInterfaceTest, TakesEqualitiesAndOwnsUninterpretedAtoms) {
    auto s = make();
    const Term* x = v.x[0];
    const Term* y = v.x[1];
    struct Case {
        const char* name;
        const Term* atom;
        bool owned;
        bool receives;
    };
    // An equality is owned as soon as one side is an uninterpreted application, whichever side
    // that is. Between constants, or over an interpreted sum, it is received but not owned.
    const Case cases[] = {
        {"x = y", v.eq(x, y), false, true},
        {"f(x) = y", v.eq(f(x), y), true, true},
        {"y = f(x)", v.eq(y, f(x)), true, true},
        {"x + y = x", v.eq(tm.make_plus(x, y), x), false, true},
        {"p(x)", p(x), true, true},
        {"b0", v.b0, true, true},
        {"x <= y", tm.make_leq(x, y), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->owns_atom(c.atom), c.owned) << c.name;
        EXPECT_EQ(s->tell_atom(c.atom), std::make_pair(c.owned, c.receives)) << c.name;
        // Holds for x <= y as well, which is neither owned nor received: telling an atom gives it
        // a node in any case.
        EXPECT_TRUE(s->get_solver()->has_node(c.atom)) << c.name;
    }
    EXPECT_STREQ(s->get_name(), "euf");
    EXPECT_TRUE(s->is_euf_extension());
}

TEST_F(EufInterfaceTest, AlienTerms) {
    auto s = make();
    const zent::DataType* bv8 = tm.get_bv_type(8);
    const Term* w = v.constant("w", bv8);
    const Term* x = v.x[0];
    struct Case {
        const char* name;
        const Term* t;
        bool alien;
    };
    // The sort matters as well as the shape: a constant or an if-then-else is alien over
    // bit-vectors but not over integers, and an equality takes on the answer of its sides.
    const Case cases[] = {
        {"integer constant", x, false},
        {"bit-vector constant", w, true},
        {"Boolean constant", v.b0, true},
        {"application", f(x), false},
        {"interpreted", tm.make_plus(x, x), true},
        {"equality of constants", v.eq(x, v.x[1]), false},
        {"equality with a bit-vector side", v.eq(w, v.constant("w2", bv8)), true},
        {"integer if-then-else", tm.make_term_ite(v.b0, x, v.x[1]), false},
        {"bit-vector if-then-else", tm.make_term_ite(v.b0, w, v.constant("w3", bv8)), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->is_alien(c.t), c.alien) << c.name;
    }
}

// Literals reach the e-graph at the next check; a backtrack to a level
// above the count changes nothing but drops what is pending.
TEST_F(EufInterfaceTest, PendingLiteralsAndLevels) {
    auto s = make();
    const Term* e = v.eq(v.x[0], v.x[1]);
    const Term* e2 = v.eq(v.x[1], v.x[2]);
    s->tell_atom(e);
    s->tell_atom(e2);
    s->new_decision_level();
    EXPECT_TRUE(s->assume(pos(e)));
    // The literal is merely queued, so the e-graph does not know the equality yet.
    EXPECT_FALSE(s->equal_in_model(v.x[0], v.x[1]));
    // One level is open, so there is none to undo, yet the queued literal is discarded and the
    // following check has nothing to assert.
    s->cancel_until(5);
    EXPECT_TRUE(s->check(true));
    EXPECT_FALSE(s->equal_in_model(v.x[0], v.x[1]));

    // Has to be assumed again, because the first attempt was dropped. The decision level is still
    // 1.
    s->assume(pos(e));
    EXPECT_TRUE(s->check(true));
    EXPECT_TRUE(s->equal_in_model(v.x[0], v.x[1]));
    s->new_decision_level();
    s->assume(pos(e2));
    EXPECT_TRUE(s->check(false));
    EXPECT_TRUE(s->equal_in_model(v.x[0], v.x[2]));
    // Undoes x1 = x2 from level 2 and keeps x0 = x1 from level 1, so x0 = x2 is lost while x0 = x1
    // survives.
    s->cancel_until(1);
    EXPECT_FALSE(s->equal_in_model(v.x[0], v.x[2]));
    EXPECT_TRUE(s->equal_in_model(v.x[0], v.x[1]));
    s->cancel_until(0);
    EXPECT_FALSE(s->equal_in_model(v.x[0], v.x[1]));
    // Each decision level has given back its checkpoint.
    EXPECT_EQ(s->get_solver()->get_checkpoint_count(), 0u);
}

TEST_F(EufInterfaceTest, EqualitiesOfOtherTheories) {
    // Lives outside the block so that it can be read after the solver and the stack objects are
    // destroyed.
    int alive = 0;
    {
        auto s = make();
        const Term* x = v.x[0];
        const Term* y = v.x[1];
        const Term* fx_fy = v.eq(f(x), f(y));
        s->tell_atom(fx_fy);
        const Term* why1 = v.eq(v.x[2], v.x[3]);
        const Term* why2 = v.eq(v.x[3], v.x[4]);

        // A told atom has a node: the equality is not taken.
        const Term* known = v.eq(v.x[2], v.x[4]);
        s->tell_atom(known);
        ForeignEq told(v.x[2], v.x[4], {}, &alive);
        // The call still succeeds, but no deduction is stored for the equality, as the null result
        // below shows.
        EXPECT_TRUE(s->assume(&told));
        EXPECT_EQ(s->get_teq(pos(known)), nullptr);

        // Taken, and replaced by a later deduction of the same equality.
        const Term* xy = v.eq(x, y);
        ForeignEq first(x, y, {pos(why1)}, &alive);
        ForeignEq second(x, y, {pos(why1), pos(why2)}, &alive);
        EXPECT_TRUE(s->assume(&first));
        ASSERT_NE(s->get_teq(pos(xy)), nullptr);
        s->cancel_until(0);
        // Without its node the equality counts as untold, so the next deduction of it can be
        // taken.
        s->retract_atom(xy);
        // Three objects on the stack and the solver's copy of the first deduction; the one named
        // told was not copied.
        EXPECT_EQ(alive, 4);
        EXPECT_TRUE(s->assume(&second));
        // The copy of the second deduction takes the place of the first one, which is released, so
        // the total stays at four.
        EXPECT_EQ(alive, 4);
        ASSERT_NE(s->get_teq(pos(xy)), nullptr);

        // Its own deduction is not reported back as implied.
        EXPECT_TRUE(s->check(true));
        EXPECT_EQ(s->get_next_implied(), zent::tlit_Undef);

        // In a conflict it stands for the other theory's explanation.
        s->new_decision_level();
        // x = y gives f(x) = f(y) by congruence, so denying that equality contradicts the
        // deduction still held at level 0.
        s->assume(neg(fx_fy));
        EXPECT_FALSE(s->check(true));
        std::vector<TheoryLit> conflict;
        s->get_conflict(conflict);
        // The equality x = y does not appear itself; in its place stand why1 and why2. Both must
        // be there, which shows that the second explanation is used and not the first.
        std::vector<TheoryLit> expected = {neg(fx_fy), pos(why1), pos(why2)};
        EXPECT_EQ(conflict, expected);

        // Assumed as a literal, the equality is its own again.
        s->cancel_until(0);
        // The assumed literal displaces the deduction, whose copy is released: the count falls
        // from four to the three stack objects.
        s->assume(pos(xy));
        EXPECT_EQ(s->get_teq(pos(xy)), nullptr);
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

// A deduced equality explains itself while it holds, with a proof whose
// nested parts are released.
TEST_F(EufInterfaceTest, DeducedEqualitiesExplainThemselves) {
    int alive = 0;
    // Set before the solver is made, so that proofs are available when the explanation is
    // requested.
    config.proof_generation = true;
    auto s = make();
    zent::TheoryEqPropagator propagator;
    s->set_eq_propagator(&propagator);
    const Term* x = v.x[0];
    const Term* y = v.x[1];
    const Term* z = v.x[2];
    const Term* xz = v.eq(x, z);
    s->tell_atom(v.eq(f(x), f(y)));
    s->tell_atom(xz);
    // Another theory supplies z = y on level 0. Together with x = z from level 1 it gives x = y,
    // and so f(x) = f(y) by congruence.
    ForeignEq foreign(z, y, {pos(v.eq(v.x[3], v.x[4]))}, &alive);
    s->assume(&foreign);
    s->new_decision_level();
    s->assume(pos(xz));
    ASSERT_TRUE(s->check(true));

    zent::EufEq deduced(f(x), f(y), s.get());
    std::vector<TheoryLit> out;
    zent::dpll::proof::TheoryProof* proof = nullptr;
    ASSERT_TRUE(deduced.explain(out, &proof));
    // The assumed literal appears as it is, and the foreign equality is replaced by its own
    // explanation.
    std::vector<TheoryLit> expected = {pos(xz), pos(v.eq(v.x[3], v.x[4]))};
    // Both lists are sorted by the same key, because the order of the explanation is left open.
    std::sort(out.begin(), out.end(),
              [](TheoryLit a, TheoryLit b) { return a.get_word() < b.get_word(); });
    std::sort(expected.begin(), expected.end(),
              [](TheoryLit a, TheoryLit b) { return a.get_word() < b.get_word(); });
    EXPECT_EQ(out, expected);
    ASSERT_NE(proof, nullptr);
    EXPECT_EQ(proof->origin_solver, s.get());
    EXPECT_NE(dynamic_cast<zent::euf::EqNeq*>(proof->solver_proof), nullptr);
    proof->unref();

    // Takes back x = z, so the deduced equality no longer holds.
    s->cancel_until(0);
    // One literal is put in beforehand to show that a refused explanation leaves the caller's list
    // alone.
    out = {pos(xz)};
    EXPECT_FALSE(deduced.explain(out, nullptr));
    EXPECT_EQ(out.size(), 1u);
    zent::TheoryEq* copy = deduced.new_copy();
    EXPECT_EQ(copy->lhs, deduced.lhs);
    // The copy belongs to the caller, which releases it.
    copy->destroy();
}

// A random search driven by hand: decisions, implications assumed back,
// explanations asked in any order, backjumps. Every explanation names only
// literals assumed before its literal was implied and is a valid reason;
// every conflict is one; and the classes always match a fresh e-graph given
// the literals that stand.
TEST_F(EufInterfaceTest, ExplanationsInAnyOrderKeepTheStateExact) {
    // Shared by all seeds, so it is reset before each use; literals of an earlier comparison would
    // otherwise add to the new ones.
    zent::euf::Solver fresh(&tm);
    for (unsigned seed = 0; seed < 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Every third seed runs with proofs, so both modes are covered by the same search.
        config.proof_generation = seed % 3 == 0;
        auto s = make();
        Generator gen(v, seed, 4);
        std::vector<const Term*> atoms;
        std::vector<Lit> probe;
        // Collects nine distinct atoms and leaves out the constants true and false.
        while (atoms.size() < 9) {
            const Lit l = gen.literal();
            if (l.atom == tm.make_true() || l.atom == tm.make_false() ||
                std::find(atoms.begin(), atoms.end(), l.atom) != atoms.end()) {
                continue;
            }
            probe.push_back(Lit{l.atom, true});
            // Bounds the brute force: an atom that would take the collected atoms past nine free
            // terms is removed again and another is drawn.
            if (BruteForce(tm, probe).free_terms() > 9) {
                probe.pop_back();
                continue;
            }
            atoms.push_back(l.atom);
            s->tell_atom(l.atom);
        }
        struct Implied {
            TheoryLit lit;
            std::size_t level;
            // The literals assigned at the moment of the implication. An explanation may use
            // nothing outside this set, or the reasons could become circular.
            std::set<Lit> before;
        };
        // The test's own copy of the assignment, one list per decision level. Level 0 exists from
        // the start and survives every backjump.
        std::vector<std::vector<TheoryLit>> levels(1);
        std::vector<Implied> implied;
        auto assigned = [&levels]() {
            std::vector<Lit> out;
            for (const auto& level : levels) {
                std::vector<Lit> l = to_lits(level);
                out.insert(out.end(), l.begin(), l.end());
            }
            return out;
        };
        auto is_assigned = [&levels](const Term* atom) {
            for (const auto& level : levels) {
                for (TheoryLit l : level) {
                    if (l.get_term() == atom) {
                        return true;
                    }
                }
            }
            return false;
        };
        // Moves the solver and the test's records back together. A jump to level 1 keeps two
        // lists, 0 and 1, and forgets implications made at level 2 or above, which can no longer
        // be explained.
        auto backjump = [&](std::size_t level) {
            s->cancel_until(static_cast<int>(level));
            levels.resize(level + 1);
            implied.erase(std::remove_if(implied.begin(), implied.end(),
                                         [level](const Implied& i) { return i.level > level; }),
                          implied.end());
        };
        for (int step = 0; step < 40; ++step) {
            // Draws 0 to 4 decide an atom, and 5 to 7 explain an earlier implication. The rest
            // backjump, as do 5 to 7 when nothing is implied, provided a level above 0 is open.
            const int op = gen.pick(10);
            if (op < 5) {
                const Term* atom = atoms[static_cast<std::size_t>(gen.pick(9))];
                if (is_assigned(atom)) {
                    continue;
                }
                s->new_decision_level();
                levels.emplace_back();
                const TheoryLit lit(atom, gen.pick(2) == 0);
                // Recorded before the check, since a conflict may name the decision itself.
                levels.back().push_back(lit);
                s->assume(lit);
                bool ok = s->check(gen.pick(2) == 0);
                // Implications are assumed back, as the search does.
                while (ok) {
                    const TheoryLit l = s->get_next_implied();
                    if (l == zent::tlit_Undef) {
                        break;
                    }
                    // An atom that already has a value is not recorded or assumed a second time;
                    // the loop moves on to the next implication.
                    if (is_assigned(l.get_term())) {
                        continue;
                    }
                    // Taken before the implied literal is added to its level, so the literal
                    // cannot count as its own reason.
                    const std::vector<Lit> now = assigned();
                    implied.push_back(
                        Implied{l, levels.size() - 1, std::set<Lit>(now.begin(), now.end())});
                    levels.back().push_back(l);
                    s->assume(l);
                    ok = s->check(true);
                }
                if (!ok) {
                    std::vector<TheoryLit> conflict;
                    s->get_conflict(conflict);
                    const std::vector<Lit> set = to_lits(conflict);
                    const std::vector<Lit> now = assigned();
                    // Each literal of a conflict has to hold now; one left over from an undone
                    // level would make the conflict useless to the search.
                    for (const Lit& l : set) {
                        EXPECT_NE(std::find(now.begin(), now.end(), l), now.end())
                            << "conflict literal not assigned";
                    }
                    // The conflict must stand on its own: its literals alone contradict each other
                    // in an empty e-graph and by brute force.
                    fresh.reset();
                    EXPECT_FALSE(assert_all(fresh, set)) << lits_text(set);
                    EXPECT_FALSE(brute_force_satisfiable(tm, set)) << lits_text(set);
                    // The target lies below the current level, so the level that failed is undone.
                    // With levels 0 to 2 open the draw is 0 or 1.
                    backjump(
                        static_cast<std::size_t>(gen.pick(static_cast<int>(levels.size()) - 1)));
                }
            } else if (op < 8 && !implied.empty()) {
                // Any implication still standing may be picked, not just the latest, so the solver
                // has to explain literals from the middle of its history.
                const Implied& i =
                    implied[static_cast<std::size_t>(gen.pick(static_cast<int>(implied.size())))];
                std::vector<TheoryLit> out;
                ASSERT_TRUE(s->get_explanation(i.lit, true, out));
                std::vector<Lit> set = to_lits(out);
                for (const Lit& l : set) {
                    EXPECT_TRUE(i.before.count(l))
                        << (l.positive ? "" : "!") << l.atom->to_str() << " explains "
                        << i.lit.get_term()->to_str() << " but was not assumed before it";
                }
                // Adds the opposite of the implied literal: for an implied !p the set receives p.
                // The reason is valid if the result is contradictory.
                set.push_back(Lit{i.lit.get_term(), i.lit.is_negated()});
                fresh.reset();
                EXPECT_FALSE(assert_all(fresh, set)) << lits_text(set);
                EXPECT_FALSE(brute_force_satisfiable(tm, set)) << lits_text(set);
                zent::proof::Proof* proof = s->get_implied_proof(i.lit);
                // A proof is returned exactly when proof generation is on.
                EXPECT_EQ(proof != nullptr, config.proof_generation);
                if (proof) {
                    ProofChecker checker(tm, set);
                    checker.check_conflict(static_cast<zent::euf::EqProof*>(proof));
                    // The first error is read when the expectation fails, and then the list is not
                    // empty.
                    EXPECT_TRUE(checker.errors.empty()) << checker.errors.front();
                    proof->unref();
                }
            } else if (levels.size() > 1) {
                // The draw may give the current level, in which case no decision is undone.
                backjump(static_cast<std::size_t>(gen.pick(static_cast<int>(levels.size()))));
            }
            if (step % 4 == 3) {
                // The state of the literals that stand, after whatever
                // explanations rewound.
                const std::vector<Lit> now = assigned();
                fresh.reset();
                // All atoms are told, assigned or not, because congruence and equality need the
                // nodes of their subterms.
                for (const Term* a : atoms) {
                    fresh.tell_atom(a);
                }
                // Conflicts have been undone by a backjump, so the literals that stand must be
                // consistent.
                ASSERT_TRUE(assert_all(fresh, now));
                for (const Term* a : atoms) {
                    // An equality provides two terms to compare; other atoms are skipped.
                    if (!tm.is_equality(a->get_symbol(), nullptr)) {
                        continue;
                    }
                    const Term* l = a->get_child(0);
                    const Term* r = a->get_child(1);
                    // Identical terms are equal without any node. For others both nodes must exist
                    // before their representatives are read.
                    const bool equal =
                        l == r || (fresh.has_node(l) && fresh.has_node(r) &&
                                   fresh.get_representative(l) == fresh.get_representative(r));
                    EXPECT_EQ(s->equal_in_model(l, r), equal)
                        << a->to_str() << " after step " << step << " from " << lits_text(now);
                }
            }
            // Stops at the first failing step, so the report shows its cause and not the errors
            // that follow from it.
            if (HasFailure()) {
                return;
            }
        }
    }
}

TEST_F(EufInterfaceTest, ModelValues) {
    auto s = make();
    const Term* a = v.x[0];
    const Term* b = v.x[1];
    const Term* c = v.x[2];
    const Term* d = v.x[3];
    const Term* e1 = v.eq(f(a), b);
    const Term* e2 = v.eq(c, f(d));
    const Term* pa = p(a);
    // Builds the classes {f(a), b} and {c, f(d)}, and puts p(a) with true.
    for (const Term* t : {e1, e2, pa}) {
        s->tell_atom(t);
        s->assume(pos(t));
    }
    ASSERT_TRUE(s->check(false));
    zent::hsh::HashSet<const Term*> interface;
    // Makes f(d) the one interface term, so the two classes get their values by different rules.
    interface.insert(f(d));
    s->build_model(interface);
    // No interface term: the constant, for both members.
    EXPECT_EQ(s->get_model_value(f(a)), b);
    EXPECT_EQ(s->get_model_value(b), b);
    // The class is found under its value, whichever member represents it.
    const std::vector<const Term*>* members = s->get_model_congruence_class(b);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(std::set<const Term*>(members->begin(), members->end()),
              (std::set<const Term*>{f(a), b}));
    // An interface term is the value of its class, which is not kept.
    EXPECT_EQ(s->get_model_value(c), f(d));
    EXPECT_EQ(s->get_model_value(f(d)), f(d));
    EXPECT_EQ(s->get_model_congruence_class(f(d)), nullptr);
    EXPECT_EQ(s->get_model_value(pa), tm.make_true());
    // This term was not told to the solver, so it has no value, and the comparison with it below
    // gives false.
    EXPECT_EQ(s->get_model_value(v.x[4]), nullptr);
    EXPECT_TRUE(s->equal_in_model(f(a), b));
    EXPECT_FALSE(s->equal_in_model(f(a), c));
    EXPECT_FALSE(s->equal_in_model(f(a), v.x[4]));
}

TEST_F(EufInterfaceTest, StatisticsNames) {
    const std::vector<std::string> seven = {
        "egraph nodes created",      "egraph nodes deleted", "num asserted equalities",
        "num asserted inequalities", "num merges",           "num merges undone",
        "num atoms retold"};
    // Covers all six combinations, as the optional counters depend on two independent settings.
    for (bool transitivity : {false, true}) {
        for (int dyn_ack : {0, 1, 2}) {
            config.theory.euf.dyn_ack = dyn_ack;
            config.theory.euf.transitivity_lemmas = transitivity;
            auto s = make();
            std::vector<std::string> names;
            for (const auto& entry : s->get_stats()) {
                names.push_back(entry.first);
            }
            std::vector<std::string> expected = seven;
            // Both nonzero settings add the same two names.
            if (dyn_ack != 0) {
                expected.push_back("dynamic ackermann lemmas generated");
                expected.push_back("dynamic ackermann lemmas deleted");
            }
            if (transitivity) {
                expected.push_back("transitivity lemmas generated");
                expected.push_back("transitivity lemmas deleted");
            }
            // The order counts as well: the seven fixed names, then those for ackermann lemmas,
            // then those for transitivity lemmas.
            EXPECT_EQ(names, expected) << dyn_ack << " " << transitivity;
        }
    }
}

TEST_F(EufInterfaceTest, LogTexts) {
    auto s = make();
    zent::Logger logger;
    std::ostringstream text;
    logger.set_stream(text);
    logger.set_verbosity(4);
    logger.enable_all_sections(true);
    // Attached before the first call, so that telling the atom is logged too.
    s->set_logger(&logger);
    const Term* e = v.eq(v.x[0], v.x[1]);
    s->tell_atom(e);
    s->new_decision_level();
    s->assume(neg(e));
    s->check(true);
    s->cancel_until(0);
    const std::string out = text.str();
    for (const char* line :
         {"EUF - tell_atom: ", "EUF - new decision level: ", "EUF - assume lit: !",
          "EUF - assume: !", "EUF - check(0): 1", "EUF - canceling until: 0"}) {
        // Looks for a fragment anywhere in the output, so the printed form of the terms and the
        // order of the lines are left open.
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
}

} // namespace
