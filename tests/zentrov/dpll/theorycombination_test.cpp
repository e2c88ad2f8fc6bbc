// Theory combination: interface terms found while atoms are told, their
// undo, candidate pairs, the interface equalities made on a complete
// assignment under each policy, and the one builder of interface equalities.
#include "tests/support/test_scale.h"
#include "tests/zentrov/dpll/theory_testing.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/theory/euf/eufsolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace theorytesting;

class CombinationTest : public ::testing::Test {
protected:
    const Term* leq0(const Term* t) { return th.e.tm.make_leq(t, th.e.tm.make_number(0)); }
    std::set<const Term*> interface_terms() {
        return std::set<const Term*>(th->interface_terms_.begin(), th->interface_terms_.end());
    }
    unsigned mask(const Term* t) {
        auto it = th->term_groups_.find(t);
        return it == th->term_groups_.end() ? 0u : it->second.mask;
    }
    bool has_line(const std::string& line) {
        const std::vector<std::string> lines = th.log_lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // x, y, z as interface terms: each is an argument of an order that both
    // groups own.
    std::vector<const Term*> three_interface_terms() {
        std::vector<const Term*> terms;
        for (const char* name : {"x", "y", "z"}) {
            terms.push_back(th.int_constant(name));
            th.var(leq0(terms.back()));
        }
        return terms;
    }

    Theories th;
};

TEST_F(CombinationTest, WithoutASecondGroupNothingIsCollected) {
    for (bool* enabled : {&th.e.config.theory.la.enabled, &th.e.config.theory.bv.enabled,
                          &th.e.config.theory.fp.enabled, &th.e.config.theory.arr.enabled}) {
        *enabled = false;
    }
    th.make(3);
    th.var(leq0(th.int_constant("x")));
    EXPECT_TRUE(th->interface_terms_.empty());
    EXPECT_TRUE(has_line("TMANAGER - theory combination not needed because some theory solvers "
                         "are not enabled, not collecting interface terms"));
    th.calls.clear();
    bool done = true;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_FALSE(done);
    EXPECT_EQ(th.calls, CallLog{"euf:abstract_model"});
    EXPECT_TRUE(has_line("TMANAGER - generated 0 interface equalities"));
}

TEST_F(CombinationTest, ATermOfBothGroupsMakesItsConstantsInterfaceTerms) {
    th.make();
    const Term* x = th.int_constant("x");
    th.var(leq0(x));
    EXPECT_EQ(mask(x), 3u);
    EXPECT_EQ(interface_terms(), std::set<const Term*>{x});
    EXPECT_EQ(th.factory.euf->notified, std::vector<const Term*>{x});
    EXPECT_EQ(th.factory.fp->notified, std::vector<const Term*>{x});
}

// (= x y) over constants is a constant equality: the walk stays out of it,
// and group bits travel across it both ways.
TEST_F(CombinationTest, GroupBitsSpreadAcrossConstantEqualities) {
    th.make();
    zent::TermManager& tm = th.e.tm;
    const auto is_order = [&tm](const Term* t) {
        return tm.get_tag(t->get_symbol()) == zent::SymbolTag::LEQ;
    };
    const auto is_application = [&tm](const Term* t) {
        return tm.is_uninterpreted_function(t->get_symbol());
    };
    const auto everything = [](const Term*) { return true; };
    th.factory.euf->alien = is_order;
    th.factory.la->alien = is_application;
    th.factory.bv->alien = everything;
    th.factory.fp->alien = everything;
    th.factory.arr->alien = everything;
    const Term* x = th.int_constant("x");
    const Term* y = th.int_constant("y");
    const zent::DataType* int_type = tm.get_integer_type();
    const Term* p_y = tm.make_uninterpreted_function(
        tm.make_symbol("p", tm.get_function_type({int_type}, tm.get_bool_type())), {y});

    th.var(leq0(x));
    EXPECT_EQ(mask(x), 2u);
    const Term* xy = tm.make_equal(x, y);
    th.var(xy);
    EXPECT_EQ(mask(y), 2u); // at once, from x
    EXPECT_EQ(th->const_eqs_.size(), 1u);
    EXPECT_TRUE(interface_terms().empty());
    th.var(p_y);
    EXPECT_EQ(mask(y), 3u);
    EXPECT_EQ(mask(x), 3u); // back across the equality
    EXPECT_EQ(interface_terms(), (std::set<const Term*>{x, y}));
    ASSERT_NE(th->arg_positions_.find(y), th->arg_positions_.end());
    EXPECT_TRUE(th->check_same_args(y, y));

    // Retracting the newest atom takes back exactly what it brought.
    th.calls.clear();
    th->retract_atom(p_y, th.e->proxy_for_term(p_y));
    EXPECT_EQ(mask(x), 2u);
    EXPECT_EQ(mask(y), 2u);
    EXPECT_TRUE(interface_terms().empty());
    EXPECT_EQ(th->arg_positions_.find(y), th->arg_positions_.end());
    for (auto* s : std::vector<Scripted<zent::LaSolverInterface>*>{th.factory.la}) {
        EXPECT_EQ(s->unnotified, (std::vector<const Term*>{x, y}));
    }
    EXPECT_EQ(th.factory.euf->unnotified.size(), 2u);
    EXPECT_EQ(th.factory.arr->unnotified.size(), 2u);
    th->retract_atom(xy, th.e->proxy_for_term(xy));
    EXPECT_TRUE(th->const_eqs_.empty());
    EXPECT_TRUE(th->const_eq_occs_.empty());
    EXPECT_EQ(mask(y), 0u);
    EXPECT_EQ(th->term_groups_.find(y), th->term_groups_.end());
    EXPECT_EQ(mask(x), 2u);
}

// An atom told without a walk for interface terms (a lemma's) still gives
// its constants their groups: one that is in both groups then is an
// interface term, told to the solvers.
TEST_F(CombinationTest, AnAtomToldWithoutAWalkSharesTheConstantItGivesASecondGroup) {
    th.make();
    zent::TermManager& tm = th.e.tm;
    th.factory.euf->alien = [&tm](const Term* t) {
        return tm.get_tag(t->get_symbol()) == zent::SymbolTag::LEQ;
    };
    th.factory.la->alien = [&tm](const Term* t) {
        return tm.is_uninterpreted_function(t->get_symbol());
    };
    const auto everything = [](const Term*) { return true; };
    th.factory.bv->alien = everything;
    th.factory.fp->alien = everything;
    th.factory.arr->alien = everything;
    const Term* x = th.int_constant("x");
    const zent::DataType* int_type = tm.get_integer_type();
    const Term* p_x = tm.make_uninterpreted_function(
        tm.make_symbol("p", tm.get_function_type({int_type}, tm.get_bool_type())), {x});

    th.var(p_x);
    EXPECT_EQ(mask(x), 1u);
    EXPECT_TRUE(interface_terms().empty());
    th->scan_suppressed_ = true;
    th.var(leq0(x));
    th->scan_suppressed_ = false;
    EXPECT_EQ(mask(x), 3u);
    EXPECT_EQ(interface_terms(), std::set<const Term*>{x});
    EXPECT_EQ(th.factory.la->notified, std::vector<const Term*>{x});
}

// (= (f a) (g b)) is the equality solver's; the solver of the sort takes it
// too and values both sides as its own variables. Of a finite sort, which the
// cardinality check reads those values for, the sides are interface terms.
TEST_F(CombinationTest, ApplicationSidesOfAnEqualityOfAFiniteSortAreShared) {
    for (const bool bit_vectors : {true, false}) {
        SCOPED_TRACE(bit_vectors ? "bit-vectors" : "integers");
        Theories fresh;
        fresh.make();
        zent::TermManager& tm = fresh.e.tm;
        const zent::DataType* type = bit_vectors ? tm.get_bv_type(3) : tm.get_integer_type();
        const auto foreign_unless = [](const zent::DataType* own) {
            return [own](const Term* t) {
                return t->get_arity() > 0 || t->get_symbol()->get_output_type() != own;
            };
        };
        const auto everything = [](const Term*) { return true; };
        fresh.factory.la->alien = foreign_unless(tm.get_integer_type());
        fresh.factory.bv->alien = foreign_unless(tm.get_bv_type(3));
        fresh.factory.fp->alien = everything;
        fresh.factory.arr->alien = everything;
        const zent::DataType* unary = tm.get_function_type({type}, type);
        const Term* f_a =
            tm.make_uninterpreted_function(tm.make_symbol("f", unary), {fresh.constant("a", type)});
        const Term* g_b =
            tm.make_uninterpreted_function(tm.make_symbol("g", unary), {fresh.constant("b", type)});

        fresh.var(tm.make_equal(f_a, g_b));
        std::set<const Term*> terms(fresh->interface_terms_.begin(), fresh->interface_terms_.end());
        EXPECT_EQ(terms.count(f_a) == 1, bit_vectors);
        EXPECT_EQ(terms.count(g_b) == 1, bit_vectors);
    }
}

TEST_F(CombinationTest, CandidatePairsNeedRelatedTypesAndANonNumeral) {
    th.make(3);
    th->pending_pairs_.reset(new std::vector<std::pair<const Term*, const Term*>>());
    zent::TermManager& tm = th.e.tm;
    th->do_create_interface_equality(tm.make_number(1), tm.make_number(2));
    th->do_create_interface_equality(th.bool_constant("p"), th.int_constant("x"));
    EXPECT_TRUE(th->pending_pairs_->empty());
    const Term* x = th.int_constant("x");
    const Term* r = th.constant("r", tm.get_rational_type());
    th->do_create_interface_equality(x, r); // Int below Real
    ASSERT_EQ(th->pending_pairs_->size(), 1u);
    EXPECT_TRUE(has_line("TMANAGER - creating interface equality: " + tm.to_shallow_str_literal(x) +
                         " <-> " + tm.to_shallow_str_literal(r)));
}

TEST_F(CombinationTest, ModelDisagreementsMakeNecessaryEqualities) {
    th.make();
    const std::vector<const Term*> t = three_interface_terms();
    // The arithmetic model makes x and y equal, the equality model does not.
    th.factory.la->equal = [&t](const Term* a, const Term* b) {
        return (a == t[0] && b == t[1]) || (a == t[1] && b == t[0]);
    };
    // Compared only when they are arguments of one symbol at one position:
    // with no positions recorded, never.
    th->arg_positions_.clear();
    bool done = false;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_FALSE(done);
    EXPECT_EQ(th->pending_pairs_->size(), 3u);

    th.e.config.theory.pairwise_interface_eq = false;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_TRUE(done);
    const Term* e = zent::make_interface_equality(&th.e.tm, t[0], t[1]);
    const int v = th.e->proxy_for_term(e);
    ASSERT_GE(v, 0);
    EXPECT_TRUE(th.e->is_decision_var(v));
    EXPECT_EQ(th.e->get_user_polarity(v), zent::l_True);
    EXPECT_EQ(th->necessary_ieqs_, 1u);
    EXPECT_EQ(th->extra_ieqs_, 0u);
    EXPECT_EQ(th.polarity->operator()(e), zent::POL_BOTH);
    EXPECT_NE(th->no_scan_vars_.find(v), th->no_scan_vars_.end());

    // Already there: nothing new, unless its value never reached the
    // solvers, which asks for a backtrack below it.
    th.e->new_decision_level();
    th.e->new_decision_level();
    th.e->unchecked_enqueue(pos(v), nullptr);
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_FALSE(done);
    th.e.config.theory.la.pure_equality_filtering = true;
    th.polarity.reset(new zent::PolarityChecker(&th.e.tm));
    th->set_polarity_checker(th.polarity.get());
    th.polarity->add_literal(e, true); // only negative, yet true
    EXPECT_EQ(th->generate_interface_equalities(&done), 1);
    EXPECT_EQ(th->necessary_ieqs_, 1u);
}

// The arithmetic model makes x, y and z equal; the equality solver already
// has y = z. One atom joins x to that class; the other pair waits for a
// round that has nothing else to add.
TEST_F(CombinationTest, PairsWithinOneEqualityClassWait) {
    th.make();
    const std::vector<const Term*> t = three_interface_terms();
    th.e.config.theory.pairwise_interface_eq = false;
    zent::euf::Solver& egraph = *th.factory.euf->get_solver();
    const Term* yz = th.e.tm.make_equal(t[1], t[2]);
    egraph.tell_atom(yz);
    egraph.push_constraint(yz, true);
    th.factory.euf->equal = [&t](const Term* a, const Term* b) {
        return (a == t[1] && b == t[2]) || (a == t[2] && b == t[1]);
    };
    const auto all_three = [&t](const Term* a, const Term* b) {
        return std::count(t.begin(), t.end(), a) && std::count(t.begin(), t.end(), b);
    };
    th.factory.la->equal = all_three;
    th.factory.bv->equal = all_three;
    th.factory.fp->equal = all_three;
    auto atoms = [&]() {
        int n = 0;
        for (int k : {1, 2}) {
            n += th.e->proxy_for_term(zent::make_interface_equality(&th.e.tm, t[0], t[k])) >= 0;
        }
        return n;
    };
    bool done = false;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_TRUE(done);
    EXPECT_EQ(atoms(), 1);
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_EQ(atoms(), 2);
}

TEST_F(CombinationTest, PolicyOffMakesNothing) {
    th.e.config.theory.interface_eq_policy = 3;
    th.make(2);
    three_interface_terms();
    th.calls.clear();
    bool done = false;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_FALSE(done);
    EXPECT_TRUE(th.calls.empty());
    EXPECT_TRUE(has_line("TMANAGER - not generating interface equalities because policy is OFF "
                         "in the configuration"));
    th.factory.fp_bv->activates = true;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_TRUE(done);
}

TEST_F(CombinationTest, WithoutTheEqualitySolverNothingIsMade) {
    th.e.config.theory.euf.enabled = false;
    th.make(2);
    bool done = false;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_TRUE(has_line("TMANAGER - not generating interface equalities because the EUF solver"
                         " is not enabled"));
}

TEST_F(CombinationTest, EagerPolicyMakesEveryPairAnAtom) {
    th.e.config.theory.interface_eq_policy = 1;
    th.make(2);
    const std::vector<const Term*> t = three_interface_terms();
    const int vars = th.e->num_vars();
    bool done = true;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_FALSE(done);
    EXPECT_EQ(th->extra_ieqs_, 3u);
    EXPECT_EQ(th.e->num_vars(), vars + 3);
    for (int v = vars; v < vars + 3; ++v) {
        EXPECT_FALSE(th.e->is_decision_var(v));
        EXPECT_EQ(th.e->get_user_polarity(v), zent::l_True);
    }
    const Term* xy = zent::make_interface_equality(&th.e.tm, t[0], t[1]);
    EXPECT_TRUE(
        has_line("TMANAGER - added interface equality: " + th.e.tm.to_shallow_str_literal(xy) +
                 " - " + std::to_string(th.e->proxy_for_term(xy))));
    // Needed by the model as well in a later round: made a decision, not
    // counted again.
    th.factory.la->equal = [](const Term*, const Term*) { return true; };
    th.e.config.theory.eq_propagation = false;
    EXPECT_EQ(th->generate_interface_equalities(&done), -1);
    EXPECT_EQ(th->extra_ieqs_, 3u);
    EXPECT_EQ(th->necessary_ieqs_, 0u);
    EXPECT_TRUE(th.e->is_decision_var(th.e->proxy_for_term(xy)));
}

TEST_F(CombinationTest, HeuristicPolicyWaitsForTheSecondRound) {
    th.make();
    const std::vector<const Term*> t = three_interface_terms();
    th.factory.bv->interesting = [&t](const Term* a, const Term* b) {
        return a == t[0] || b == t[0];
    };
    bool done = false;
    th->generate_interface_equalities(&done);
    EXPECT_EQ(th->extra_ieqs_, 0u);
    th->generate_interface_equalities(&done);
    EXPECT_EQ(th->extra_ieqs_, 2u);
    EXPECT_LT(th.e->proxy_for_term(zent::make_interface_equality(&th.e.tm, t[1], t[2])), 0);
    // A retraction drops the pairs: the next round pairs afresh.
    const int newest = th.e->num_vars() - 1;
    th->retract_atom(th.e->get_var_terms()[newest], newest);
    EXPECT_EQ(th->pending_pairs_, nullptr);
}

// The bookkeeping of theory combination, terms by their texts, so that
// managers over different term managers compare.
struct Bookkeeping {
    std::set<std::string> interface_terms;
    std::map<std::string, unsigned> masks;
    std::map<std::string, std::set<std::pair<std::string, int>>> positions;
    std::set<std::string> const_eqs;

    explicit Bookkeeping(ManagerProbe& m) {
        for (const Term* t : m.interface_terms_) {
            interface_terms.insert(t->to_str());
        }
        for (const auto& e : m.term_groups_) {
            if (e.second.mask != 0) {
                masks[e.first->to_str()] = e.second.mask;
            }
        }
        for (const auto& e : m.arg_positions_) {
            for (const auto& p : e.second) {
                positions[e.first->to_str()].insert({p.symbol->get_name(), p.position});
            }
        }
        for (const Term* t : m.const_eqs_) {
            const_eqs.insert(t->to_str());
        }
    }
    bool operator==(const Bookkeeping& o) const {
        return interface_terms == o.interface_terms && masks == o.masks &&
               positions == o.positions && const_eqs == o.const_eqs;
    }
};

// A manager whose solvers split terms as in the constant-equality test
// above, and atoms over x, y, z and nested applications sharing subterms.
struct SharedTerms {
    explicit SharedTerms(bool model_generation) {
        th.e.config.model_generation = model_generation;
        th.make();
        zent::TermManager& tm = th.e.tm;
        th.factory.euf->alien = [&tm](const Term* t) {
            return tm.get_tag(t->get_symbol()) == zent::SymbolTag::LEQ;
        };
        th.factory.la->alien = [&tm](const Term* t) {
            return tm.is_uninterpreted_function(t->get_symbol());
        };
        const auto everything = [](const Term*) { return true; };
        th.factory.bv->alien = everything;
        th.factory.fp->alien = everything;
        th.factory.arr->alien = everything;
        const zent::DataType* i = tm.get_integer_type();
        const zent::Symbol* f = tm.make_symbol("f", tm.get_function_type({i}, i));
        const zent::Symbol* g = tm.make_symbol("g", tm.get_function_type({i, i}, i));
        const zent::Symbol* p = tm.make_symbol("p", tm.get_function_type({i}, tm.get_bool_type()));
        auto app = [&tm](const zent::Symbol* s, std::vector<const Term*> args) {
            return tm.make_uninterpreted_function(s, args);
        };
        x = th.int_constant("x");
        const Term* y = th.int_constant("y");
        const Term* z = th.int_constant("z");
        fx = app(f, {x});
        const Term* ffx = app(f, {fx});
        const Term* fffx = app(f, {ffx});
        const Term* g1 = app(g, {ffx, y});
        const Term* g2 = app(g, {fffx, g1});
        const Term* zero = tm.make_number(0);
        atoms = {tm.make_leq(fffx, zero), tm.make_leq(g2, zero),
                 app(p, {ffx}),           app(p, {g1}),
                 tm.make_equal(x, y),     tm.make_equal(y, z),
                 tm.make_equal(fx, z),    tm.make_equal(g1, fffx),
                 tm.make_leq(x, zero),    app(p, {z}),
                 tm.make_leq(fx, zero)};
    }

    Theories th;
    const Term* x;
    const Term* fx;
    std::vector<const Term*> atoms;
};

// Atoms told and taken back in stack order, with subterms shared between
// them, leave the bookkeeping of a fresh manager told the atoms still told.
TEST(CombinationWalks, RetractionsLeaveTheBookkeepingOfTheAtomsStillTold) {
    const unsigned seeds = test_support::sample_size(4u, 24u);
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        SharedTerms told(false);
        std::mt19937 rng(seed);
        std::vector<std::size_t> stack;
        for (int step = 0; step < 40; ++step) {
            if (!stack.empty() && rng() % 3 == 0) {
                told.th.e->pop_backtrack_point();
                stack.pop_back();
            } else {
                std::size_t k = rng() % told.atoms.size();
                if (std::find(stack.begin(), stack.end(), k) != stack.end()) {
                    continue;
                }
                told.th.e->push_backtrack_point();
                told.th.var(told.atoms[k]);
                stack.push_back(k);
            }
            SharedTerms fresh(false);
            for (std::size_t k : stack) {
                fresh.th.var(fresh.atoms[k]);
            }
            EXPECT_TRUE(Bookkeeping(*told.th.manager) == Bookkeeping(*fresh.th.manager))
                << "seed " << seed << " step " << step;
        }
    }
}

// The model computer may tell a term known before to one more solver;
// undoing that leaves the term an interface term, as the older atom that
// found it is still told, and a later atom over it changes nothing.
TEST(CombinationWalks, ATermToldAgainByTheModelComputerStaysAfterAPop) {
    SharedTerms s(true);
    Theories& th = s.th;
    // f(x) belongs to both groups, and bit-vectors take integer constants.
    th.factory.la->alien = [](const Term*) { return false; };
    th.factory.bv->alien = [&th](const Term* t) {
        return th.e.tm.is_uninterpreted_function(t->get_symbol());
    };
    const Term* zero = th.e.tm.make_number(0);
    th.var(th.e.tm.make_leq(s.fx, zero));
    auto is_interface_term = [&th](const Term* t) {
        return th->interface_terms_.find(t) != th->interface_terms_.end();
    };
    ASSERT_TRUE(is_interface_term(s.x));
    th.e->push_backtrack_point();
    th.var(th.e.tm.make_leq(th.int_constant("y"), zero));
    ASSERT_NE(th->get_model_computer(), nullptr);
    th->get_model_computer()->notify(s.x);
    th.e->pop_backtrack_point();
    EXPECT_TRUE(is_interface_term(s.x));
    // The solvers told of x when it was found still hold it: they keep
    // their interface terms in sets, and a retraction takes x away.
    for (const std::vector<const Term*>* taken :
         {&th.factory.la->unnotified, &th.factory.bv->unnotified}) {
        EXPECT_EQ(std::count(taken->begin(), taken->end(), s.x), 0);
    }
    th.var(s.atoms[0]);
    EXPECT_TRUE(is_interface_term(s.x));
}

// While candidate pairs exist, a detection pairs its new terms with each
// other, then with the terms known before it in their order then, even
// when the table grows on the way.
TEST(CombinationWalks, NewTermsArePairedWithTheKnownOnesInTheirOrderBefore) {
    SharedTerms s(false);
    Theories& th = s.th;
    zent::TermManager& tm = th.e.tm;
    const zent::DataType* i = tm.get_integer_type();
    const zent::Symbol* f = tm.make_symbol("f", tm.get_function_type({i}, i));
    const Term* zero = tm.make_number(0);
    std::vector<const Term*> applications;
    // Each atom brings c and f(c); the table is full enough to grow at the
    // next insertion, also of a term it has.
    for (int k = 0; !zent::hsh::load_exceeded(th->interface_terms_.size(),
                                              th->interface_terms_.bucket_count());
         ++k) {
        const Term* c = th.int_constant("c" + std::to_string(k));
        applications.push_back(tm.make_uninterpreted_function(f, {c}));
        th.var(tm.make_leq(applications.back(), zero));
    }
    const std::vector<const Term*> known(th->interface_terms_.begin(), th->interface_terms_.end());
    th->pending_pairs_.reset(new std::vector<std::pair<const Term*, const Term*>>());
    const Term* u = th.int_constant("u");
    const Term* fu = tm.make_uninterpreted_function(f, {u});
    // f(c0), known, comes first in the walk.
    th.var(tm.make_leq(applications[0], fu));
    std::vector<std::pair<const Term*, const Term*>> expected{{fu, u}};
    for (const Term* t : {fu, u}) {
        for (const Term* k : known) {
            expected.push_back({t, k});
        }
    }
    EXPECT_EQ(*th->pending_pairs_, expected);
}

TEST(InterfaceEquality, OneTermForEveryPair) {
    zent::TermManager tm;
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_integer_type()));
    const Term* y = tm.make_constant(tm.make_symbol("y", tm.get_integer_type()));
    const Term* three = tm.make_number(3);
    const Term* x_plus_1 = tm.make_plus(x, tm.make_number(1));
    struct Case {
        const Term* a;
        const Term* b;
        const Term* expected;
    };
    const Case cases[] = {
        {x, x, tm.make_true()},
        {three, tm.make_number(3), tm.make_true()},
        {three, tm.make_number(4), tm.make_false()},
        {tm.make_number(5), x,
         tm.do_make_term(tm.get_integer_equality_symbol(), {x, tm.make_number(5)})},
        {y, x, tm.do_make_term(tm.get_integer_equality_symbol(), {x, y})},
        {x, y, tm.do_make_term(tm.get_integer_equality_symbol(), {x, y})},
        // An interpreted side: by id.
        {x_plus_1, three, tm.do_make_term(tm.get_integer_equality_symbol(), {three, x_plus_1})},
    };
    // Whatever simplifier is installed, and it is installed again after.
    zent::StdTermSimplifier standard(&tm);
    for (bool simplifying : {false, true}) {
        tm.set_simplifier(&standard);
        tm.enable_simplifications(simplifying);
        for (const Case& c : cases) {
            EXPECT_EQ(zent::make_interface_equality(&tm, c.a, c.b), c.expected)
                << c.a->to_str() << " " << c.b->to_str();
        }
        EXPECT_EQ(tm.get_simplifier(), &standard);
        EXPECT_EQ(tm.is_simplification_enabled(), simplifying);
    }
}

} // namespace
