// The theory-solver interface: deduced equalities, the base's answers and
// texts, the equality propagator and the proof of theory combination.
#include "tests/zentrov/dpll/theory_testing.h"

#include "zentrov/dpll/theoryeqpropagator.h"
#include "zentrov/dpll/theorysolver.h"
#include "zentrov/proof/dpllproof.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace theorytesting;
using zent::TheoryEq;

// Exercises the theory-solver base and its helpers directly, with no search around them. Small
// subclasses change a name or an answer and record what reaches them. The propagator tests follow
// an equality from the solver that deduced it to the other subscribers, first delivered at once
// and then held in a queue until a flush. The last test watches reference counts and destructions
// to settle who releases the parts of a combination proof.
class TheorySolverTest : public ::testing::Test {
protected:
    Theories th;
    // Members are initialised in the order of declaration, so x is created before y; the ordering
    // test relies on x being the older term.
    const Term* x = th.int_constant("x");
    const Term* y = th.int_constant("y");
};

TEST_F(TheorySolverTest, EqualityKeepsTheOlderTermOnTheLeft) {
    const TheoryEq ordered(x, y);
    // Given as (y, x) but stored with x on the left, like the first one.
    const TheoryEq swapped(y, x);
    const TheoryEq same(x, x);
    for (const TheoryEq* eq : {&ordered, &swapped}) {
        EXPECT_EQ(eq->lhs, x);
        EXPECT_EQ(eq->rhs, y);
        TheoryEq* copy = eq->new_copy();
        EXPECT_EQ(copy->lhs, x);
        EXPECT_EQ(copy->rhs, y);
        // Copies are given back through destroy(), not with a plain delete.
        copy->destroy();
    }
    EXPECT_EQ(same.lhs, x);
    EXPECT_EQ(ordered.to_str(), "Teq(= " + x->to_str() + " " + y->to_str() + ")");

    TheoryEq base(x, y);
    // One literal is put in beforehand, so the test can tell that a refused explanation leaves the
    // output as it was.
    std::vector<TheoryLit> out{TheoryLit(x)};
    zent::dpll::proof::TheoryProof* proof = nullptr;
    EXPECT_FALSE(base.explain(out, &proof));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(proof, nullptr);
}

// A solver that keeps every default but its name.
class Named : public TheorySolver {
public:
    Named(zent::TermManager* tm, const char* name) : TheorySolver(tm), name_(name) {}
    const char* get_name() const override { return name_; }
    // The base's logger members are not public; these accessors open them to the ownership test.
    zent::Logger* logger() const { return logger_; }
    bool owns_logger() const { return owns_logger_; }

private:
    const char* name_;
};

TEST_F(TheorySolverTest, DefaultsAnswerOrThrowTheirTexts) {
    Named s(&th.e.tm, "bv");
    // The interpolation message begins with the solver's name, so an empty name must leave a text
    // that starts at the colon.
    Named unnamed(&th.e.tm, "");
    const Term* a = th.e.tm.make_equal(x, y);
    std::vector<TheoryLit> lits;
    // The map is not read before the throw; its class is not defined here.
    alignas(16) unsigned char storage[64] = {};
    zent::itp::EqItpMap& map = reinterpret_cast<zent::itp::EqItpMap&>(storage);
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    // The messages are beginnings of the expected texts. Where a term is part of the text, the
    // full wording is compared further down.
    const Case cases[] = {
        {"can't retract atom: ", [&] { s.retract_atom(a); }},
        {"can't be in conflict", [&] { s.get_conflict(lits); }},
        {"can't produce proofs", [&] { s.get_conflict_proof(); }},
        {"can't explain", [&] { s.get_explanation(TheoryLit(a), true, lits); }},
        {"can't produce proofs", [&] { s.get_implied_proof(TheoryLit(a)); }},
        {"can't generate lemmas", [&] { s.get_lemma(lits); }},
        {"can't produce proofs", [&] { s.get_lemma_proof(nullptr); }},
        {"can't retract lemmas", [&] { s.retract_lemma(nullptr); }},
        {"can't build abstract model", [&] { s.build_abstract_model(); }},
        {"can't check equality of ", [&] { s.equal_in_model(x, y); }},
        {"can't detect alien terms", [&] { s.is_alien(x); }},
        {"bv: interpolation not supported", [&] { s.get_theory_interpolant(nullptr, nullptr); }},
        {": interpolation not supported",
         [&] { unnamed.get_theory_interpolant(nullptr, nullptr); }},
        {"bv: proof splitting not supported", [&] { s.split_mixed_proof(nullptr, nullptr, map); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached when the call returns normally, which counts as a failure too.
            ADD_FAILURE() << c.message << " not thrown";
        } catch (const TheorySolver::error& err) {
            // With position 0, rfind tries no other place, so a result of 0 means that the text
            // starts with the message.
            EXPECT_EQ(std::string(err.what()).rfind(c.message, 0), 0u) << err.what();
        }
    }
    // The table has already shown that this call throws; here the complete text counts, with the
    // atom in its shallow form.
    try {
        s.retract_atom(a);
    } catch (const TheorySolver::error& err) {
        EXPECT_EQ(std::string(err.what()), "can't retract atom: " + a->to_shallow_str());
    }
    try {
        s.equal_in_model(x, y);
    } catch (const TheorySolver::error& err) {
        EXPECT_EQ(std::string(err.what()),
                  "can't check equality of " + x->to_shallow_str() + " and " + y->to_shallow_str());
    }

    // The base can be created by itself, and its name is then the empty string.
    EXPECT_EQ(std::string(TheorySolver(&th.e.tm).get_name()), "");
    EXPECT_FALSE(s.is_euf_extension());
    EXPECT_EQ(s.tell_atom(a), std::make_pair(false, false));
    EXPECT_TRUE(s.assume(TheoryLit(a)));
    EXPECT_TRUE(s.check(true));
    // The undefined literal stands for "nothing implied", so a caller that loops over implied
    // literals stops at once.
    EXPECT_EQ(s.get_next_implied(), zent::tlit_Undef);
    EXPECT_FALSE(s.has_lemmas());
    EXPECT_EQ(s.get_model_value(x), nullptr);
    EXPECT_EQ(s.get_model_value_hint(x), -1);
    EXPECT_FALSE(s.is_interesting_interface_equality(x, y));
    EXPECT_TRUE(s.get_stats().empty());
    EXPECT_EQ(s.get_external_proof(nullptr, nullptr), nullptr);
}

TEST_F(TheorySolverTest, LoggerIsOwnedUntilReplaced) {
    Named s(&th.e.tm, "la");
    EXPECT_TRUE(s.owns_logger());
    // Both loggers live on the stack and are destroyed before s, which is declared earlier. The
    // solver must therefore neither delete them nor touch them at its end.
    zent::Logger first;
    zent::Logger second;
    s.set_logger(&first); // deletes the own one (ASan would see a leak)
    EXPECT_FALSE(s.owns_logger());
    s.set_logger(&second); // deletes nothing
    EXPECT_EQ(s.logger(), &second);
}

// Records the equalities it receives and answers as told.
class Receiver : public TheorySolver {
public:
    Receiver(zent::TermManager* tm, std::string name, std::vector<std::string>* log)
        : TheorySolver(tm), name_(std::move(name)), log_(log) {}
    // Declared together with the other overload, because overriding one of them hides the base's
    // version from calls made on this class.
    bool assume(TheoryLit) override { return true; }
    bool assume(TheoryEq* eq) override {
        log_->push_back(name_ + " " + eq->lhs->to_str() + "=" + eq->rhs->to_str());
        // Runs after the entry is logged and before the answer is given, so whatever the callback
        // sets off is recorded later than this equality.
        if (on_receive) {
            on_receive();
        }
        return answer;
    }
    // False plays the part of a solver that finds a conflict in the equality.
    bool answer = true;
    std::function<void()> on_receive;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST_F(TheorySolverTest, PropagatorTellsOthersInOrderAndStopsAtAConflict) {
    std::vector<std::string> got;
    Receiver s1(&th.e.tm, "s1", &got);
    Receiver s2(&th.e.tm, "s2", &got);
    Receiver s3(&th.e.tm, "s3", &got);
    TheoryEq eq(x, y);
    const std::string xy = x->to_str() + "=" + y->to_str();

    zent::TheoryEqPropagator alone;
    alone.subscribe(&s2);
    // The sender is the sole subscriber and is not told of its own equality, so nothing is logged
    // and the answer is true.
    EXPECT_TRUE(alone.propagate(&s2, &eq));
    EXPECT_TRUE(got.empty());

    zent::TheoryEqPropagator p;
    p.subscribe(&s1);
    p.subscribe(&s2);
    p.subscribe(&s3);
    EXPECT_TRUE(p.propagate(&s2, &eq));
    // s2 is passed over as the sender; the others hear of it in the order of subscription.
    EXPECT_EQ(got, (std::vector<std::string>{"s1 " + xy, "s3 " + xy}));
    got.clear();
    s1.answer = false;
    EXPECT_FALSE(p.propagate(&s2, &eq));
    // s1 refuses, so s3, which comes after it, is not told any more.
    EXPECT_EQ(got, std::vector<std::string>{"s1 " + xy});
    got.clear();

    // Twice subscribed: only the first entry goes.
    p.subscribe(&s1);
    p.unsubscribe(&s1);
    p.unsubscribe(&s1);
    p.unsubscribe(&s1); // absent: ignored
    s1.answer = true;
    // The entries were s1, s2, s3, s1. Two removals leave s2 and s3, and since s3 sends, s2 alone
    // receives.
    EXPECT_TRUE(p.propagate(&s3, &eq));
    EXPECT_EQ(got, std::vector<std::string>{"s2 " + xy});
}

TEST_F(TheorySolverTest, HeldEqualitiesAreFlushedInQueueOrder) {
    std::vector<std::string> got;
    Receiver s1(&th.e.tm, "s1", &got);
    Receiver s2(&th.e.tm, "s2", &got);
    const Term* z = th.int_constant("z");
    TheoryEq xy(x, y);
    TheoryEq yz(y, z);
    TheoryEq xz(x, z);
    zent::TheoryEqPropagator p;
    EXPECT_TRUE(p.flush()); // empty queue
    p.subscribe(&s1);
    p.subscribe(&s2);

    p.hold();
    // While held, propagate queues the equality and answers true, whatever the receivers would
    // have said.
    EXPECT_TRUE(p.propagate(&s1, &xy));
    EXPECT_TRUE(p.propagate(&s2, &yz));
    EXPECT_TRUE(got.empty());
    // s2 propagates while it receives the first: delivered last, same flush.
    bool once = true;
    s2.on_receive = [&] {
        // Keeps the callback from queueing x = z again should s2 receive another equality.
        if (once) {
            once = false;
            p.propagate(&s2, &xz);
        }
    };
    s1.answer = false;
    // A refusal makes the result false but does not end the flush: s1 refuses y = z and is still
    // given x = z afterwards.
    EXPECT_FALSE(p.flush());
    const auto text = [](const Term* a, const Term* b) { return a->to_str() + "=" + b->to_str(); };
    EXPECT_EQ(got, (std::vector<std::string>{"s2 " + text(x, y), "s1 " + text(y, z),
                                             "s1 " + text(x, z)}));
    got.clear();
    // Idle again: delivered at once.
    s1.answer = true;
    s2.on_receive = nullptr;
    EXPECT_TRUE(p.propagate(&s1, &xy));
    EXPECT_EQ(got, std::vector<std::string>{"s2 " + text(x, y)});
    // Copies still queued at destruction are destroyed (ASan checks).
    p.hold();
    p.propagate(&s1, &xy);
}

// Counts the destructions of its copies.
class CountedEq : public TheoryEq {
public:
    CountedEq(const Term* a, const Term* b, int* destroyed)
        : TheoryEq(a, b), destroyed_(destroyed) {}
    ~CountedEq() override { ++*destroyed_; }
    // Passes the counter on, so that the destruction of a copy is counted as well; the base's
    // version would return an uncounted equality.
    TheoryEq* new_copy() const override { return new CountedEq(lhs, rhs, destroyed_); }

private:
    int* destroyed_;
};

TEST_F(TheorySolverTest, ChainReleasesItsRootAndLinks) {
    // Declared before eq, whose own destructor still writes to it at the end of the test. That
    // last count comes after the checks, so the 2 below stands for the copies.
    int destroyed = 0;
    CountedEq eq(x, y, &destroyed);
    auto* root = new zent::dpll::proof::TheoryProof(nullptr, new zent::proof::Proof());
    auto* link = new zent::dpll::proof::TheoryProof(nullptr, new zent::proof::Proof());
    // This reference and the one taken by the chain make 2. When the chain goes, 1 is left, so the
    // link can still be read and is then released here.
    ++link->ref_count; // kept here
    auto* chain = new zent::proof::TheoryCombinationChain(root);
    chain->add_to_chain(eq.new_copy(), link);
    // A step may come without a proof of its own.
    chain->add_to_chain(eq.new_copy(), nullptr);
    EXPECT_EQ(chain->ref_count, 1);
    ASSERT_EQ(chain->chain.size(), 2u);
    EXPECT_EQ(link->ref_count, 2);
    // The chain starts with one reference, so this call destroys it together with its two copied
    // equalities.
    chain->unref();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(link->ref_count, 1);
    link->unref();
}

} // namespace
