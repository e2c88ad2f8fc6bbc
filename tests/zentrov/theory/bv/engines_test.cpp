// The bit-vector front and its two engines driven as the theory manager
// drives them: names, statistics, refusals, lemmas and conflicts of
// constant atoms, interface equalities and their proxies, conflicts and
// their proofs, the bits shared with floating point through a scripted
// combination, and the lazy engine's atom map.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/theory/bv/atommap.h"
#include "zentrov/theory/bv/bvsolverinterface.h"
#include "zentrov/theory/bv/eagerbvsolverinterface.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace bvtesting;
using zent::BVSolverInterface;
using zent::TheoryLit;
using zent::bv::eager::EagerBVSolverInterface;
using zent::bv::lazy::AtomMap;
using zent::bv::lazy::BvProof;
using zent::bv::lazy::LazyBVSolverInterface;

// An equality of another theory with a fixed explanation; it counts the
// copies alive.
class ScriptedEq : public zent::TheoryEq {
public:
    // The count goes up here and down in the destructor through a borrowed pointer, so the counter
    // must outlive every copy an engine makes. The tests pass the fixture's alive member for that
    // reason.
    ScriptedEq(const Term* a, const Term* b, std::vector<TheoryLit> why, int* alive)
        : TheoryEq(a, b), why_(std::move(why)), alive_(alive) {
        ++*alive_;
    }
    ~ScriptedEq() override { --*alive_; }
    // Appends to out without clearing it, so a caller can gather several explanations in one list.
    // A proof object is allocated only when asked for, and nothing here keeps a pointer to it.
    bool explain(std::vector<TheoryLit>& out, zent::dpll::proof::TheoryProof** proof) override {
        out.insert(out.end(), why_.begin(), why_.end());
        if (proof) {
            *proof = new zent::dpll::proof::TheoryProof();
        }
        return true;
    }
    // The copy gets the same counter, so copies held by an engine show up in alive beside the
    // originals on a test's stack.
    zent::TheoryEq* new_copy() const override { return new ScriptedEq(lhs, rhs, why_, alive_); }

private:
    std::vector<TheoryLit> why_;
    int* alive_;
};

// A strict order on the packed word of a literal, enough for std::set; the order itself carries no
// meaning for the tests.
struct LitOrder {
    bool operator()(TheoryLit a, TheoryLit b) const { return a.get_word() < b.get_word(); }
};
using LitSet = std::set<TheoryLit, LitOrder>;

// Used where a conflict may come back in any order: comparing two such sets ignores order and
// repeated literals.
LitSet lit_set(const std::vector<TheoryLit>& lits) {
    return LitSet(lits.begin(), lits.end());
}

// Shared bits of its own: a Boolean constant per bit, with a variable in
// the main engine when it has one, and values set by the test.
class ScriptedCombination : public zent::FpBvCombination {
public:
    // With a null dpll the bits are plain Boolean constants and have no variable in the main
    // engine; the lazy test runs that way.
    ScriptedCombination(TermManager& tm, zent::DpllSolver* dpll) : tm_(tm), dpll_(dpll) {}

    // Safe to repeat for one term: the loop starts at the number of bits already made, so a second
    // call adds none, though the term is recorded in told again. A 4-bit term told first gets bits
    // 0 to 3, least significant first.
    void tell_term(const Term* t) override {
        std::vector<const Term*>& bits = bits_[t];
        unsigned long w = 0;
        tm_.is_bv_type(t->get_symbol()->get_output_type(), &w);
        for (unsigned long i = bits.size(); i < w; ++i) {
            const Term* b = tm_.make_constant(tm_.make_unique_symbol(
                "." + std::to_string(t->get_id()) + "[" + std::to_string(i) + "]",
                tm_.get_bool_type()));
            // The variable number is dropped here; a test gets it back by asking make_proxy for
            // the same bit again, through lit().
            if (dpll_) {
                int v = -1;
                dpll_->make_proxy(b, v);
            }
            bits.push_back(b);
        }
        told.push_back(t);
    }
    // Forgets the bits altogether, so telling the term again would build new constants rather than
    // bring the old ones back.
    void retract_term(const Term* t) override { bits_.erase(t); }
    bool debug_has_bit(const Term*) override { return false; }
    // Reading through operator[] means that a term without scripted values yields an empty vector,
    // not a vector of undefined values.
    void get_bits_value(const Term* t, std::vector<zent::lbool>& out) override { out = values[t]; }
    void get_bits(const Term* t, std::vector<const Term*>& out) override { out = bits_[t]; }
    // An index past the width, or a term never told, gives nullptr instead of reading out of
    // range.
    const Term* get_bit(const Term* t, std::size_t i) override {
        const std::vector<const Term*>& bits = bits_[t];
        return i < bits.size() ? bits[i] : nullptr;
    }

    // Written directly by a test before a check, to play the part of what the floating-point side
    // currently believes, bit 0 first.
    std::map<const Term*, std::vector<zent::lbool>> values;
    std::vector<const Term*> told;

private:
    TermManager& tm_;
    zent::DpllSolver* dpll_;
    std::map<const Term*, std::vector<const Term*>> bits_;
};

// Gives each test its own term manager, main engine and two 4-bit words, so values run from 0 to
// 15. The factories below only choose options and build an engine; the tests then make the calls
// in the order the theory manager would.
class BvEngines : public ::testing::Test {
protected:
    BvEngines() : dpll(&config.dpll, &tm) {
        x = word("x", 4);
        y = word("y", 4);
    }

    const Term* word(const char* name, unsigned long w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    const Term* num(std::uint64_t v, unsigned long w = 4) { return bv_number(tm, v, w); }
    const Term* boolean(const char* name) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bool_type()));
    }
    // An atom whose circuit is the constant false in every mode.
    const Term* false_atom() { return tm.make_equal(tm.make_bv_and(x, num(3)), num(12)); }
    // The options are set before construction because the engine reads them from the shared config
    // by pointer. That sharing also lets a test change an option, such as delay_propagated_eqs,
    // while an engine is alive.
    std::unique_ptr<BVSolverInterface> front(bool eager, int mode = 0) {
        config.theory.bv.eager = eager;
        config.theory.bv.bit_blast_mode = mode;
        return std::make_unique<BVSolverInterface>(&config.theory.bv, &tm, &dpll);
    }
    std::unique_ptr<LazyBVSolverInterface> lazy(int mode = 0) {
        config.theory.bv.bit_blast_mode = mode;
        return std::make_unique<LazyBVSolverInterface>(&config.theory.bv, &tm);
    }
    // Unlike the lazy engine this one takes the main engine as well, since its clauses go there;
    // several engines built in one test therefore write into the same dpll.
    std::unique_ptr<EagerBVSolverInterface> eager(int mode = 0) {
        config.theory.bv.bit_blast_mode = mode;
        return std::make_unique<EagerBVSolverInterface>(&config.theory.bv, &tm, &dpll);
    }
    // The main engine's literal of a theory literal.
    zent::dpll::Lit lit(TheoryLit l) {
        // The tests call this repeatedly for one atom and rely on make_proxy giving the same
        // variable each time; the sign of the theory literal carries over to the result.
        int v = -1;
        dpll.make_proxy(l.get_term(), v);
        return zent::dpll::make_lit(v, l.is_negated());
    }

    // The order of these members matters: dpll is constructed with the addresses of config.dpll
    // and tm, so both must come before it, and destruction in reverse order removes dpll first.
    zent::Configuration config;
    TermManager tm;
    zent::DpllSolver dpll;
    const Term* x;
    const Term* y;
    int alive = 0;
};

// ---- Exact cases -------------------------------------------------------------------

TEST_F(BvEngines, NamesStatisticsAndProofRefusals) {
    // The same front is run with either engine behind it; the casts below check that the option
    // really selected the engine's class.
    for (bool eager : {true, false}) {
        std::unique_ptr<BVSolverInterface> f = front(eager);
        EXPECT_STREQ(f->get_name(), "bv");
        EXPECT_EQ(f->get_engine()->get_name(), std::string("bv"));
        const zent::TheorySolver::Stats stats = f->get_stats();
        if (eager) {
            EXPECT_TRUE(stats.empty());
            EXPECT_NE(dynamic_cast<EagerBVSolverInterface*>(f->get_engine()), nullptr);
            // Written out as a try block because EXPECT_THROW cannot look at the message.
            // ADD_FAILURE is reached only if the call returns without throwing.
            try {
                f->get_lemma_proof(nullptr);
                ADD_FAILURE() << "a lemma proof";
            } catch (const zent::Exception& e) {
                EXPECT_STREQ(e.what(), "EagerBVSolverInterface does not support proof generation");
            }
            EXPECT_THROW(f->get_conflict_proof(), zent::TheorySolver::error);
            continue;
        }
        EXPECT_NE(dynamic_cast<LazyBVSolverInterface*>(f->get_engine()), nullptr);
        const char* names[] = {"num sat vars",   "num sat clauses",   "dpll restarts",
                               "dpll decisions", "dpll propagations", "dpll conflicts"};
        // An assertion rather than an expectation, because the loop indexes six entries and would
        // read past the end of a shorter list. Names are compared by position, so their order is
        // part of what is fixed here.
        ASSERT_EQ(stats.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(stats[i].first, names[i]);
            EXPECT_EQ(stats[i].second, "0");
        }
        // Before interpolation is built, the base refusals stand.
        EXPECT_THROW(f->get_lemma_proof(nullptr), zent::TheorySolver::error);
        std::vector<TheoryLit> out;
        EXPECT_THROW(f->get_explanation(TheoryLit(x), true, out), zent::TheorySolver::error);
    }
}

TEST_F(BvEngines, AtomsOutsideTheTheoryAreRefused) {
    // These give one atom of each kind to be refused: an equality and an inequality over integers,
    // and a conjunction of Booleans.
    const Term* p = boolean("p");
    const Term* i = tm.make_constant(tm.make_symbol("i", tm.get_integer_type()));
    for (bool eager : {true, false}) {
        // The stream and the logger are declared before the front that is given their address, so
        // they are destroyed after it.
        std::ostringstream log;
        zent::Logger logger;
        std::unique_ptr<BVSolverInterface> f = front(eager);
        logger.set_stream(log);
        logger.set_verbosity(4);
        logger.enable_all_sections(true);
        f->set_logger(&logger);
        // An equality is judged by the type of its sides: i = 3 over the integers is refused here,
        // while x = y over 4-bit words is accepted further down.
        for (const Term* atom : {tm.make_equal(i, tm.make_number(3)), tm.make_and(p, boolean("q")),
                                 tm.make_leq(i, tm.make_number(2))}) {
            EXPECT_EQ(f->tell_atom(atom), std::make_pair(false, false)) << atom->to_str();
        }
        EXPECT_NE(log.str().find("don't have to handle this!: "), std::string::npos);
        for (const Term* atom : {tm.make_equal(x, y), tm.make_bv_ult(x, y), tm.make_bv_sle(y, x)}) {
            EXPECT_EQ(f->tell_atom(atom), std::make_pair(true, true)) << atom->to_str();
        }
        EXPECT_FALSE(f->is_alien(tm.make_equal(x, y)));
        EXPECT_FALSE(f->is_alien(tm.make_bv_add(x, y)));
        EXPECT_FALSE(f->is_alien(x));
        EXPECT_TRUE(f->is_alien(i));
        // The result of g is a 4-bit word, so g(x) has a bit-vector type, yet it must count as
        // alien: its top symbol is an uninterpreted function, not an operation of this theory.
        const zent::Symbol* g =
            tm.make_symbol("g", tm.get_function_type({tm.get_bv_type(4)}, tm.get_bv_type(4)));
        EXPECT_TRUE(f->is_alien(tm.make_uninterpreted_function(g, {x})));
    }
}

// The AIG folds the circuit to false: the atom comes back as a lemma. The
// direct clausifier writes the circuit onto the atom's own variable, which
// its clauses make false.
TEST_F(BvEngines, EagerConstantAtomsBecomeUnitLemmasOnce) {
    // The mask 3 = 0011 clears bits 2 and 3 of x, while 12 = 1100 needs both set, so no value of x
    // satisfies the atom.
    const Term* atom = false_atom();
    {
        std::unique_ptr<EagerBVSolverInterface> e = eager(0);
        EXPECT_EQ(e->tell_atom(atom), std::make_pair(true, true));
        EXPECT_FALSE(e->has_lemmas());
        // No lemma is queued in this mode, so the falsity has to be seen by solving: assuming the
        // atom fails. The next query, with the atom negated, succeeds, which shows that the
        // clauses themselves are consistent.
        EXPECT_FALSE(dpll.solve({lit(TheoryLit(atom))}));
        EXPECT_TRUE(dpll.solve({lit(TheoryLit(atom, true))}));
    }
    for (int mode : {1, 2}) {
        std::unique_ptr<EagerBVSolverInterface> e = eager(mode);
        EXPECT_EQ(e->tell_atom(atom), std::make_pair(true, true));
        ASSERT_TRUE(e->has_lemmas()) << mode;
        std::vector<TheoryLit> out;
        // Taking the lemma also removes it from the queue, as the has_lemmas call below confirms.
        // The unit clause is the negated atom, and the handle is the atom's own address.
        const zent::TheorySolver::LemmaResult r = e->get_lemma(out);
        EXPECT_EQ(out, std::vector<TheoryLit>{TheoryLit(atom, true)});
        EXPECT_EQ(r.handle, static_cast<const void*>(atom));
        EXPECT_EQ(r.flags, 1);
        EXPECT_EQ(r.term, nullptr);
        EXPECT_FALSE(e->has_lemmas());
        // A second telling is accepted like the first but must not queue the lemma again, or the
        // caller would be handed the same unit clause repeatedly.
        EXPECT_EQ(e->tell_atom(atom), std::make_pair(true, true));
        EXPECT_FALSE(e->has_lemmas());
        e->retract_atom(atom);
    }
}

// A satisfiable atom, x < y, is assumed beside the constant one, so the conflict has something
// irrelevant to leave out. The counters then show that no search was needed to find it.
TEST_F(BvEngines, LazyConstantFalseAtomIsAConflictWithoutASolve) {
    std::unique_ptr<LazyBVSolverInterface> l = lazy();
    EXPECT_TRUE(l->check(false)); // nothing told
    const Term* ult = tm.make_bv_ult(x, y);
    const Term* atom = false_atom();
    l->tell_atom(ult);
    l->tell_atom(atom);
    l->new_decision_level();
    EXPECT_TRUE(l->assume(TheoryLit(ult)));
    EXPECT_TRUE(l->assume(TheoryLit(atom)));
    // Passing true lets the constant go unnoticed; the conflict is reported by the check with
    // false that follows.
    EXPECT_TRUE(l->check(true));
    EXPECT_FALSE(l->check(false));
    std::vector<TheoryLit> out;
    l->get_conflict(out);
    EXPECT_EQ(out, std::vector<TheoryLit>{TheoryLit(atom)});
    // Zero decisions and propagations are the evidence that the conflict came from the constant
    // circuit and not from running the inner solver.
    for (const auto& item : l->get_stats()) {
        if (item.first == "dpll decisions" || item.first == "dpll propagations") {
            EXPECT_EQ(item.second, "0") << item.first;
        }
    }
    // The conflict outlives the backtrack that follows it.
    l->cancel_until(0);
    EXPECT_TRUE(l->check(false));
}

// ---- Interface equalities --------------------------------------------------------

TEST_F(BvEngines, EagerInterfaceEqualitiesGetOneFrozenProxyEach) {
    // Follows one equality through its life in the engine: ignored, turned into a proxy,
    // explained, and finally in conflict with a proxy already false. Each stage depends on the
    // state left in e and dpll by the one before.
    std::unique_ptr<EagerBVSolverInterface> e = eager();
    const Term* p = boolean("p");
    const Term* ult = tm.make_bv_ult(x, y);
    e->tell_atom(ult);
    ScriptedEq eq(x, y, {TheoryLit(p)}, &alive);
    // Without interface terms it is not this engine's business.
    EXPECT_TRUE(e->assume(&eq));
    EXPECT_EQ(e->get_next_implied(), zent::tlit_Undef);
    e->notify_interface_term(x);
    e->notify_interface_term(y);
    // A symbol of the proxy's name exists already: the proxy gets a suffix.
    const Term* ie = zent::make_interface_equality(&tm, x, y);
    // The name is built from the id of the interface equality. If that id were 42, the symbol
    // .bvteq42 is taken on purpose below, and the proxy's name has to start with .bvteq42_
    // instead.
    const std::string name = ".bvteq" + std::to_string(ie->get_id());
    tm.make_symbol(name, tm.get_bool_type());
    EXPECT_TRUE(e->assume(&eq));
    const TheoryLit proxy = e->get_next_implied();
    ASSERT_NE(proxy, zent::tlit_Undef);
    EXPECT_FALSE(proxy.is_negated());
    const std::string proxy_name = proxy.get_term()->get_symbol()->get_name();
    // Comparing one character more than the length of name includes the underscore, so the plain
    // name without a suffix would fail the test.
    EXPECT_EQ(proxy_name.compare(0, name.size() + 1, name + "_"), 0) << proxy_name;
    const int v = dpll.proxy_for_term(proxy.get_term());
    ASSERT_GE(v, 0);
    // The main engine must not branch on the proxy; its value is meant to follow from the words or
    // from an implied literal.
    EXPECT_FALSE(dpll.is_decision_var(v));
    // Delayed: the explanation waits for a request that needs it.
    std::vector<TheoryLit> why;
    EXPECT_FALSE(e->get_explanation(proxy, false, why));
    EXPECT_TRUE(e->get_explanation(proxy, true, why));
    EXPECT_EQ(why, std::vector<TheoryLit>{TheoryLit(p)});
    // The proxy holds exactly when the two words are equal.
    EXPECT_FALSE(dpll.solve({lit(proxy), lit(TheoryLit(ult))}));
    // With x < y false there is a model that keeps the proxy true, for instance both words 0.
    EXPECT_TRUE(dpll.solve({lit(proxy), lit(TheoryLit(ult, true))}));
    // Assumed again: the same proxy.
    EXPECT_TRUE(e->assume(&eq));
    EXPECT_EQ(e->get_next_implied(), proxy);
    // Not delayed: the explanation is handed out at once.
    config.theory.bv.delay_propagated_eqs = false;
    why.clear();
    EXPECT_TRUE(e->get_explanation(proxy, false, why));
    EXPECT_EQ(why, std::vector<TheoryLit>{TheoryLit(p)});
    config.theory.bv.delay_propagated_eqs = true;
    // A proxy already false: a conflict for the next check, gone after a
    // backtrack.
    std::vector<zent::dpll::Lit> unit{zent::dpll::make_lit(v, true)};
    // The unit clause fixes the proxy false in the main engine, so the next propagation of x = y
    // meets a value that contradicts it.
    dpll.add_clause_inplace(unit, false, true);
    ASSERT_EQ(dpll.var_value(v), zent::l_False);
    EXPECT_TRUE(e->assume(&eq));
    EXPECT_FALSE(e->check(false));
    // The backtrack drops the pending conflict before anyone collected it, so the equality has to
    // be assumed again to raise it a second time.
    e->cancel_until(0);
    EXPECT_TRUE(e->check(false));
    EXPECT_TRUE(e->assume(&eq));
    EXPECT_FALSE(e->check(true));
    std::vector<TheoryLit> conflict;
    e->get_conflict(conflict);
    // The conflict lists literals that hold together and cannot: p explains x = y, which would
    // make the proxy true, while ~proxy is what the main engine has.
    EXPECT_EQ(conflict, (std::vector<TheoryLit>{TheoryLit(p), ~proxy}));
    // Collecting the conflict clears it, so the following check passes although the equality was
    // not taken back.
    EXPECT_TRUE(e->check(false));
    // Equal numerals: a lemma; distinct ones: a conflict by itself.
    const Term* five = num(5);
    e->notify_interface_term(five);
    ScriptedEq same(five, tm.make_bv_add(num(2), num(3)), {TheoryLit(p)}, &alive);
    ScriptedEq distinct(five, num(6), {TheoryLit(p)}, &alive);
    // Numerals 5 and 6 can be told apart without a circuit, so assume itself returns false, and
    // the explanation p is the whole conflict with no proxy in it.
    EXPECT_FALSE(e->assume(&distinct));
    conflict.clear();
    e->get_conflict(conflict);
    EXPECT_EQ(conflict, std::vector<TheoryLit>{TheoryLit(p)});
    e.reset();
    // The three left are eq, same and distinct on this stack. A higher count would mean that the
    // engine leaked a copy, a lower one that it deleted an object it did not own.
    EXPECT_EQ(alive, 3);
}

// Runs the same script with delay_propagated_eqs on and off. The answers of the checks agree; the
// difference allowed is whether an equality may be blamed when the bit-vector literals already
// contradict each other.
TEST_F(BvEngines, LazyInterfaceEqualitiesJoinAfterTheBitVectorLiterals) {
    const Term* p = boolean("p");
    const Term* q = boolean("q");
    const Term* ult = tm.make_bv_ult(x, y);
    const Term* gt = tm.make_bv_ult(y, x);
    for (bool delay : {true, false}) {
        config.theory.bv.delay_propagated_eqs = delay;
        std::unique_ptr<LazyBVSolverInterface> l = lazy();
        l->tell_atom(ult);
        l->tell_atom(gt);
        l->notify_interface_term(x);
        l->notify_interface_term(y);
        ScriptedEq eq(x, y, {TheoryLit(p), TheoryLit(q)}, &alive);
        l->new_decision_level();
        EXPECT_TRUE(l->assume(&eq));
        EXPECT_TRUE(l->check(false));
        l->new_decision_level();
        EXPECT_TRUE(l->assume(TheoryLit(ult)));
        EXPECT_FALSE(l->check(false));
        std::vector<TheoryLit> conflict;
        l->get_conflict(conflict);
        // The equality has no literal of its own in the conflict; its explanation, p and q, stands
        // in for it.
        EXPECT_EQ(lit_set(conflict), lit_set({TheoryLit(ult), TheoryLit(p), TheoryLit(q)}))
            << delay;
        // Going back to level 1 removes x < y but keeps x = y, which was assumed at that level.
        l->cancel_until(1);
        // A conflict of the bit-vector literals alone names no equality when
        // they join late.
        EXPECT_TRUE(l->assume(TheoryLit(gt, true)));
        EXPECT_TRUE(l->assume(TheoryLit(ult, true)));
        // Neither x < y nor y < x holds, which is just what x = y requires, so all three
        // assumptions fit together.
        EXPECT_TRUE(l->check(false));
        l->cancel_until(0);
        l->new_decision_level();
        EXPECT_TRUE(l->assume(&eq));
        EXPECT_TRUE(l->assume(TheoryLit(ult)));
        EXPECT_TRUE(l->assume(TheoryLit(gt)));
        // The literals x < y and y < x are contradictory alone, so x = y is not needed for this
        // conflict.
        EXPECT_FALSE(l->check(false));
        conflict.clear();
        l->get_conflict(conflict);
        if (delay) {
            EXPECT_EQ(lit_set(conflict), lit_set({TheoryLit(ult), TheoryLit(gt)}));
        } else {
            // The equality may take part, as its explanation.
            for (TheoryLit l : conflict) {
                EXPECT_TRUE(l == TheoryLit(ult) || l == TheoryLit(gt) || l == TheoryLit(p) ||
                            l == TheoryLit(q));
            }
        }
        l->cancel_until(0);
    }
    // In each round eq goes out of scope first and the engine takes its copies with it afterwards,
    // so nothing may be left once the loop ends.
    EXPECT_EQ(alive, 0);
}

// The equality x = y is told first as a propagated equality, then again by
// a variable of the main engine made after a push, and retracted at the pop
// while w = x, told after it, stays: a later atom over w must share the bits
// that circuit was built over.
TEST_F(BvEngines, LazyAtomRetractedOutOfOrderKeepsTheBitsOfLaterAtoms) {
    const Term* p = boolean("p");
    const Term* w = word("w", 4);
    const Term* xy = zent::make_interface_equality(&tm, x, y);
    const Term* wx = tm.make_equal(w, x);
    const Term* w3 = tm.make_equal(w, num(3));
    const Term* x5 = tm.make_equal(x, num(5));
    for (int mode : {0, 1, 2}) {
        for (bool delay : {true, false}) {
            config.theory.bv.delay_propagated_eqs = delay;
            std::unique_ptr<LazyBVSolverInterface> l = lazy(mode);
            l->tell_atom(x5);
            l->notify_interface_term(x);
            l->notify_interface_term(y);
            ScriptedEq eq(x, y, {TheoryLit(p)}, &alive);
            l->new_decision_level();
            // Assuming the equality makes the engine tell its atom for the first time; the
            // backtrack on the next line withdraws the assumption, not the atom.
            EXPECT_TRUE(l->assume(&eq));
            l->cancel_until(0);
            l->tell_atom(wx);
            // The order is the point of the test: w = x is told before the push and must survive,
            // while x = y is told again and retracted inside the point, although its first telling
            // is older than w = x.
            l->push_backtrack_point();
            l->tell_atom(xy);
            l->retract_atom(xy);
            l->pop_backtrack_point();
            l->tell_atom(w3);
            l->new_decision_level();
            EXPECT_TRUE(l->assume(TheoryLit(wx)));
            EXPECT_TRUE(l->assume(TheoryLit(x5)));
            EXPECT_TRUE(l->check(false)) << mode << delay;
            EXPECT_TRUE(l->assume(TheoryLit(w3)));
            // Since w = x and x = 5 = 0101 force w to 0101, w = 3 = 0011 clashes in bits 1 and 2.
            // If w = 3 had been built over new bits for w, the check would wrongly pass.
            EXPECT_FALSE(l->check(false)) << "w = x = 5 and w = 3, mode " << mode << delay;
            std::vector<TheoryLit> conflict;
            l->get_conflict(conflict);
            // The explanation p must not appear, because the equality it belongs to was withdrawn
            // by the first backtrack.
            EXPECT_EQ(lit_set(conflict), lit_set({TheoryLit(wx), TheoryLit(x5), TheoryLit(w3)}))
                << mode << delay;
            l->cancel_until(0);
        }
    }
    EXPECT_EQ(alive, 0);
}

// The same retraction while the equality stays assumed (it was propagated at
// level 0): the next check still holds x = y.
TEST_F(BvEngines, LazyEqualityAssumedAtLevelZeroOutlivesTheRetractionOfItsAtom) {
    const Term* p = boolean("p");
    const Term* xy = zent::make_interface_equality(&tm, x, y);
    const Term* x5 = tm.make_equal(x, num(5));
    const Term* y6 = tm.make_equal(y, num(6));
    for (int mode : {0, 1, 2}) {
        for (bool delay : {true, false}) {
            config.theory.bv.delay_propagated_eqs = delay;
            std::unique_ptr<LazyBVSolverInterface> l = lazy(mode);
            l->tell_atom(x5);
            l->tell_atom(y6);
            l->notify_interface_term(x);
            l->notify_interface_term(y);
            ScriptedEq eq(x, y, {TheoryLit(p)}, &alive);
            // No decision level is open here, so no later backtrack removes this assumption, not
            // even cancel_until(0).
            EXPECT_TRUE(l->assume(&eq));
            l->push_backtrack_point();
            l->tell_atom(xy);
            l->retract_atom(xy);
            l->pop_backtrack_point();
            EXPECT_TRUE(l->check(false)) << mode << delay;
            l->new_decision_level();
            EXPECT_TRUE(l->assume(TheoryLit(x5)));
            EXPECT_TRUE(l->assume(TheoryLit(y6)));
            // Without the equality, x = 5 and y = 6 are satisfiable together, so a conflict here
            // proves that x = y is still enforced after its atom was retracted.
            EXPECT_FALSE(l->check(false)) << "x = y, x = 5 and y = 6, mode " << mode << delay;
            l->cancel_until(0);
        }
    }
    EXPECT_EQ(alive, 0);
}

// Covers both origins of a conflict: an equality that is false by itself, whose proof comes from
// its explanation, and a contradiction the engine finds, whose proof is a BvProof holding the
// literals.
TEST_F(BvEngines, LazyEqualityFalseByItselfAndConflictProofs) {
    config.proof_generation = true;
    const Term* p = boolean("p");
    std::unique_ptr<LazyBVSolverInterface> l = lazy();
    l->tell_atom(tm.make_bv_ult(x, y));
    l->notify_interface_term(x);
    ScriptedEq distinct(num(5), num(6), {TheoryLit(p)}, &alive);
    EXPECT_FALSE(l->assume(&distinct));
    // The refusal by assume is kept, but a check with true does not report it; the one with false
    // does.
    EXPECT_TRUE(l->check(true));
    EXPECT_FALSE(l->check(false));
    std::vector<TheoryLit> conflict;
    l->get_conflict(conflict);
    EXPECT_EQ(conflict, std::vector<TheoryLit>{TheoryLit(p)});
    zent::proof::Proof* pr = l->get_conflict_proof();
    ASSERT_NE(pr, nullptr);
    // The caller receives a reference of its own and has to give it back. The proof is handed out
    // once: asking again yields null.
    pr->unref();
    EXPECT_EQ(l->get_conflict_proof(), nullptr);
    // A conflict of the engine's own: its literals.
    const Term* ult = tm.make_bv_ult(x, y);
    // The atom y <= x is the exact negation of x < y, so assuming both leaves no model.
    const Term* ule = tm.make_bv_ule(y, x);
    l->tell_atom(ule);
    l->new_decision_level();
    l->assume(TheoryLit(ult));
    l->assume(TheoryLit(ule));
    EXPECT_FALSE(l->check(false));
    conflict.clear();
    l->get_conflict(conflict);
    zent::proof::Proof* own = l->get_conflict_proof();
    const BvProof* bp = dynamic_cast<const BvProof*>(own);
    ASSERT_NE(bp, nullptr);
    // Compared as vectors, so the proof must keep the literals in the same order as the conflict.
    // bp points into own, which is why the reference is released only after this.
    EXPECT_EQ(bp->lits, conflict);
    EXPECT_EQ(l->get_conflict_proof(), nullptr);
    own->unref();
    config.proof_generation = false;
}

// ---- Bits shared with floating point ---------------------------------------------------

TEST_F(BvEngines, EagerSharedBitsFollowTheCombination) {
    for (int mode : {0, 1, 2}) {
        std::unique_ptr<BVSolverInterface> f = front(true, mode);
        // The combination gets the same main engine as the front, so the shared bits are variables
        // there and can be assumed in the queries below.
        ScriptedCombination comb(tm, &dpll);
        zent::FpBvCombListener* view = f.get();
        view->set_fp_bv_combination(&comb);
        const Term* atom = tm.make_equal(x, num(5));
        f->tell_atom(atom);
        // The combination must create the bits before the front is notified, since the
        // notification makes the front look them up. The atom over x was told earlier, so its
        // circuit has to be tied to bits that arrive later.
        comb.tell_term(x);
        view->fp_bv_comb_notify_tell(x);
        std::vector<const Term*> bits;
        comb.get_bits(x, bits);
        ASSERT_EQ(bits.size(), 4u);
        // The shared bits spell 5 or not.
        std::vector<zent::dpll::Lit> five;
        for (unsigned i = 0; i < 4; ++i) {
            // Bit i is negated where 5 has a 0: from 5 = 0101, bits 0 and 2 are plain and bits 1
            // and 3 negated.
            five.push_back(lit(TheoryLit(bits[i], ((5 >> i) & 1) == 0)));
        }
        std::vector<zent::dpll::Lit> assumed = five;
        assumed.push_back(lit(TheoryLit(atom, true)));
        EXPECT_FALSE(dpll.solve(assumed)) << mode;
        // Flipping bit 1 turns 0101 into 0111, which is 7, so the atom x = 5 must now be false:
        // assuming it fails, and assuming its negation succeeds.
        five[1] = zent::dpll::lit_neg(five[1]);
        assumed = five;
        assumed.push_back(lit(TheoryLit(atom)));
        EXPECT_FALSE(dpll.solve(assumed)) << mode;
        assumed.back() = zent::dpll::lit_neg(assumed.back());
        EXPECT_TRUE(dpll.solve(assumed)) << mode;
        std::vector<zent::lbool> through_view;
        std::vector<zent::lbool> through_front;
        // The same request is made through the listener base and through the front itself; both
        // must reach one implementation and agree bit by bit.
        view->fp_bv_comb_get_bits_value(x, through_view);
        f->fp_bv_comb_get_bits_value(x, through_front);
        EXPECT_EQ(through_view.size(), 4u);
        for (std::size_t i = 0; i < through_view.size(); ++i) {
            EXPECT_EQ(through_view[i].raw(), through_front[i].raw());
        }
    }
}

// Here the shared bits have no variables in the main engine; the lazy engine reads their values
// from the combination at a check and has to blame them in a conflict when they contradict an
// atom.
TEST_F(BvEngines, LazySharedBitsAreForcedAndBlamed) {
    for (bool delay : {true, false}) {
        config.theory.bv.delay_propagated_eqs = delay;
        config.theory.bv.eager = false;
        std::unique_ptr<BVSolverInterface> f = front(false);
        ScriptedCombination comb(tm, nullptr);
        zent::FpBvCombListener* view = f.get();
        view->set_fp_bv_combination(&comb);
        // The cast is unchecked and is valid only because front(false) selects the lazy engine.
        auto* engine = static_cast<LazyBVSolverInterface*>(f->get_engine());
        EXPECT_FALSE(engine->has_bv_comb_terms());
        const Term* atom = tm.make_equal(x, num(5));
        f->tell_atom(atom);
        comb.tell_term(x);
        view->fp_bv_comb_notify_tell(x);
        EXPECT_TRUE(engine->has_bv_comb_terms());
        std::vector<const Term*> bits;
        comb.get_bits(x, bits);
        // The floating-point side reads 6 = 0110, bit 3 undecided.
        comb.values[x] = {zent::l_False, zent::l_True, zent::l_True, zent::l_Undef};
        f->new_decision_level();
        f->assume(TheoryLit(atom));
        EXPECT_FALSE(f->check(false)) << delay;
        std::vector<TheoryLit> conflict;
        f->get_conflict(conflict);
        // The atom and the shared bits 0 and 1, where 5 and 6 differ.
        EXPECT_NE(std::find(conflict.begin(), conflict.end(), TheoryLit(atom)), conflict.end());
        for (TheoryLit l : conflict) {
            if (l != TheoryLit(atom)) {
                const auto at = std::find(bits.begin(), bits.end(), l.get_term());
                ASSERT_NE(at, bits.end()) << delay;
                const std::size_t i = static_cast<std::size_t>(at - bits.begin());
                // Bit 3 has no value on the floating-point side, so it cannot be a reason; only
                // bits 0 to 2 may be named.
                EXPECT_LT(i, 3u);
                // A conflict holds literals that are true at present. Bit 0 of 6 = 0110 is 0 and
                // so appears negated, while bits 1 and 2 are 1 and appear plain.
                EXPECT_EQ(l.is_negated(), i == 0);
            }
        }
        f->cancel_until(0);
        // The three decided bits now read 101, which agrees with the low bits of 5 = 0101, so the
        // check can succeed.
        comb.values[x] = {zent::l_True, zent::l_False, zent::l_True, zent::l_Undef};
        f->new_decision_level();
        f->assume(TheoryLit(atom));
        EXPECT_TRUE(f->check(false));
        std::vector<zent::lbool> values;
        // Read while the successful check still stands, before the backtrack. Bit 3 was undecided
        // in the combination and gets its 0 from x = 5.
        view->fp_bv_comb_get_bits_value(x, values);
        ASSERT_EQ(values.size(), 4u);
        for (unsigned i = 0; i < 4; ++i) {
            EXPECT_EQ(values[i], ((5 >> i) & 1) ? zent::l_True : zent::l_False) << i;
        }
        const Term* value = f->get_model_value(x);
        // Both sides are pointers, so this relies on the term manager giving one term for equal
        // numerals of the same width.
        EXPECT_EQ(value, num(5));
        f->cancel_until(0);
    }
    config.theory.bv.delay_propagated_eqs = true;
}

// ---- Backtrack points ----------------------------------------------------------------

// The direct clausifier forgets, at a pop, the bits it gave since the push:
// their clauses and variables leave the engine with the point.
TEST(BvBacktrackPoints, DirectBitsLeaveWithTheirPoint) {
    TermManager tm;
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(4)));
    const Term* y = tm.make_constant(tm.make_symbol("y", tm.get_bv_type(4)));
    zent::bv::WordClausifier c(&tm);
    RecordingSink sink;
    const Term* sum = tm.make_bv_add(x, y);
    // Translated before any point is pushed, so x, y and this atom must survive every pop below.
    c.bit_blast(tm.make_bv_ult(x, y), sink);
    c.push_backtrack_point();
    c.notify_interface_term(sum, sink);
    EXPECT_TRUE(c.is_cached(sum));
    // An empty point nested in the first: popping it must not take away the sum, which belongs to
    // the outer point.
    c.push_backtrack_point();
    c.pop_backtrack_point();
    EXPECT_TRUE(c.is_cached(sum));
    c.pop_backtrack_point();
    EXPECT_FALSE(c.is_cached(sum));
    EXPECT_TRUE(c.is_cached(x));
    EXPECT_TRUE(c.is_cached(tm.make_bv_ult(x, y)));
    // A pop without a point changes nothing.
    c.pop_backtrack_point();
    EXPECT_TRUE(c.is_cached(x));
}

TEST(BvAtomMap, TranslationsAndTheirInverse) {
    TermManager tm;
    const Term* a = tm.make_constant(tm.make_symbol("a", tm.get_bool_type()));
    const Term* b = tm.make_constant(tm.make_symbol("b", tm.get_bool_type()));
    {
        AtomMap m;
        m.add_atom(a, 5);
        EXPECT_TRUE(m.is_mapped(a));
        EXPECT_EQ(m.theory_lit_to_satlit(TheoryLit(a)), 5);
        // Solver literals are signed integers, the sign standing for negation, so the negated atom
        // maps to the negated number.
        EXPECT_EQ(m.theory_lit_to_satlit(TheoryLit(a, true)), -5);
        EXPECT_EQ(m.satlit_to_theorylit(5), TheoryLit(a));
        EXPECT_EQ(m.satlit_to_theorylit(-5), TheoryLit(a, true));
        m.remove_atom(a);
        EXPECT_FALSE(m.is_mapped(a));
        // Variable 3 is free again.
        m.add_atom(b, 5);
        EXPECT_EQ(m.satlit_to_theorylit(5), TheoryLit(b));
        // Atom a is no longer mapped, and removing it again must not disturb b, which now uses the
        // variable a once had.
        m.remove_atom(a);
        EXPECT_TRUE(m.is_mapped(b));
    }
    {
        AtomMap m;
        // An atom may be mapped to a negative literal: with a at -5, variable 5 being true means
        // that a is false, and both directions have to apply the sign.
        m.add_atom(a, -5);
        EXPECT_EQ(m.satlit_to_theorylit(5), TheoryLit(a, true));
        EXPECT_EQ(m.satlit_to_theorylit(-5), TheoryLit(a));
        EXPECT_EQ(m.theory_lit_to_satlit(TheoryLit(a)), -5);
        EXPECT_EQ(m.theory_lit_to_satlit(TheoryLit(a, true)), 5);
    }
}

// The map's complaints go to its logger, never to standard output; a
// variable that stands for another atom is an error.
TEST(BvAtomMap, ConflictingLiteralsAreLoggedAndSharedVariablesRaise) {
    TermManager tm;
    const Term* a = tm.make_constant(tm.make_symbol("a", tm.get_bool_type()));
    const Term* b = tm.make_constant(tm.make_symbol("b", tm.get_bool_type()));
    AtomMap m;
    std::ostringstream log;
    zent::Logger logger;
    logger.set_stream(log);
    logger.set_verbosity(1);
    logger.enable_section("BV");
    m.set_logger(&logger);
    // Capture has to start before the first add_atom, so that anything the map prints by mistake
    // is caught.
    testing::internal::CaptureStdout();
    m.add_atom(a, 5);
    // Repeating the same pair is harmless and silent; only a different literal for the same atom
    // is worth a message.
    m.add_atom(a, 5);
    EXPECT_EQ(log.str(), "");
    m.add_atom(a, 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.str(), "Atom : a: already seen with a different clausification\n");
    // The first mapping wins: the attempt with 6 is logged and otherwise ignored.
    EXPECT_EQ(m.theory_lit_to_satlit(TheoryLit(a)), 5);
    // The sign does not matter: -5 uses the variable that already stands for a. The throw must
    // leave the map as it was, with b unmapped and 5 still leading to a.
    EXPECT_THROW(m.add_atom(b, -5), zent::Exception);
    EXPECT_FALSE(m.is_mapped(b));
    EXPECT_EQ(m.satlit_to_theorylit(5), TheoryLit(a));
}

} // namespace
