// What the manager fetches from its solvers after a check: conflicts with
// their log line and dump, implied literals and their filters, explanations,
// lemma ids, flags and sources.
#include "tests/zentrov/dpll/theory_testing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace theorytesting;
using zent::tlit_Undef;

// Scripts fake solvers with conflicts, lemmas, implied literals and explanations, then checks what
// the manager hands on to the engine. A test sets the configuration, calls make(), fills the
// solver's queues, and either runs check_approx() or asks has_lemmas() before fetching results one
// at a time. Atoms made by atoms() get engine variables in creation order, which is why the
// expectations can write pos(0) for the first atom. Results depend on the order of fetches, since
// each one consumes scripted input and may use up a lemma id.
class TheoryLemmaTest : public ::testing::Test {
protected:
    // n orders x_i <= 0: variables 0 .. n-1.
    std::vector<const Term*> atoms(int n) {
        std::vector<const Term*> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(fresh_atom());
            th.var(out.back());
        }
        return out;
    }
    // Makes the term only and gives it no engine variable, so a lemma holding it forces the
    // manager to create one. The counter next_ keeps names distinct within a test; a repeated name
    // would bring back an atom that already has a variable.
    const Term* fresh_atom() {
        return th.e.tm.make_leq(th.int_constant("x" + std::to_string(next_++)),
                                th.e.tm.make_number(0));
    }
    void queue_lemma(std::vector<TheoryLit> lits, int flags, const Term* term = nullptr,
                     void* handle = nullptr) {
        th.factory.euf->lemmas.push_back({lits, TheorySolver::LemmaResult{handle, flags, term}});
    }
    // Drops the ghost and permanent answers; a test that cares about them calls get_lemma()
    // itself.
    unsigned next_lemma(std::vector<Lit>& out) {
        bool ghost = false;
        bool permanent = false;
        EXPECT_TRUE(th->has_lemmas());
        return th->get_lemma(out, ghost, permanent);
    }

    Theories th;
    int next_ = 0;
};

TEST_F(TheoryLemmaTest, IdsAreReusedLastInFirstOut) {
    th.make();
    const std::vector<const Term*> a = atoms(1);
    std::vector<Lit> out;
    // Seven copies of one lemma match the seven fetches below, which return 1, 2, 3, 2, 1, 3, 4.
    // Equal lemmas still get separate ids.
    for (int i = 0; i < 7; ++i) {
        queue_lemma({TheoryLit(a[0])}, 0);
    }
    EXPECT_EQ(next_lemma(out), 1u);
    EXPECT_EQ(next_lemma(out), 2u);
    EXPECT_EQ(next_lemma(out), 3u);
    th->retract_lemma(2);
    EXPECT_EQ(next_lemma(out), 2u);
    // Freed in the order 3, 1, so 1 is handed out first and 3 next; only when both are taken again
    // does the new id 4 appear.
    th->retract_lemma(3);
    th->retract_lemma(1);
    EXPECT_EQ(next_lemma(out), 1u);
    EXPECT_EQ(next_lemma(out), 3u);
    EXPECT_EQ(next_lemma(out), 4u);
    EXPECT_EQ(th.factory.euf->retracted_lemmas.size(), 3u);
}

TEST_F(TheoryLemmaTest, FlagsDecideHowTheLemmaIsKept) {
    th.e.config.model_generation = true;
    th.make();
    const std::vector<const Term*> a = atoms(1);
    struct Case {
        int flags;
        bool ghost_tracked;
        bool permanent;
    };
    // Only 15 and 17 expect a ghost, and bit 1 is the one bit they share; of these two, only 15 is
    // permanent.
    const Case cases[] = {{2, false, false},
                          {15, true, true},
                          {17, true, false},
                          {0, false, false},
                          {32, false, false}};
    for (const Case& c : cases) {
        // A new atom each round, because the no-scan mark, the problem-variable mark and the
        // polarity checked below belong to the atom or its variable and would carry over from the
        // previous case.
        const Term* fresh = fresh_atom();
        queue_lemma({TheoryLit(a[0]), TheoryLit(fresh, true)}, c.flags, a[0]);
        std::vector<Lit> out;
        // Both start as the opposite of the expected value, so a get_lemma() that leaves them
        // unwritten fails the test.
        bool ghost = !c.ghost_tracked;
        bool permanent = !c.permanent;
        ASSERT_TRUE(th->has_lemmas());
        th->get_lemma(out, ghost, permanent);
        EXPECT_EQ(ghost, c.ghost_tracked) << c.flags;
        EXPECT_EQ(permanent, c.permanent) << c.flags;
        const int v = th.e->proxy_for_term(fresh);
        EXPECT_EQ(out, (std::vector<Lit>{pos(0), neg(v)})) << c.flags;
        // A new atom of a lemma that asks so is not scanned.
        EXPECT_EQ(th->no_scan_vars_.find(v) != th->no_scan_vars_.end(), (c.flags & 2) != 0);
        EXPECT_EQ(th.e->is_problem_var(v), (c.flags & 32) != 0) << c.flags;
        // The fresh atom occurs only negated in the lemma, so fetching must record the negative
        // polarity alone.
        EXPECT_EQ(th.polarity->operator()(fresh), zent::POL_NEGATIVE);
    }
    // Decision-dependent: the new variable follows the lemma term's flag.
    th.e->set_decision_var(0, false);
    const Term* dependent = fresh_atom();
    // The lemma term a[0] is variable 0. Its decision flag is off at the fetch and on afterwards,
    // and the new variable must follow both times, so copying the flag once would not be enough.
    queue_lemma({TheoryLit(dependent)}, 4, a[0]);
    std::vector<Lit> out;
    next_lemma(out);
    EXPECT_FALSE(th.e->is_decision_var(th.e->proxy_for_term(dependent)));
    th.e->set_decision_var(0, true);
    EXPECT_TRUE(th.e->is_decision_var(th.e->proxy_for_term(dependent)));
}

TEST_F(TheoryLemmaTest, SolversComeBeforeTheCardinalityChecker) {
    th.e.config.model_generation = true;
    th.e.config.proof_generation = true;
    th.make();
    const std::vector<const Term*> a = atoms(2);
    // Queued before the solver's lemma yet fetched after it: the order comes from the source, not
    // from the time of queueing. A null solver in the lemma record marks the checker as the
    // source.
    th.factory.cardinality->queue({TheoryLit(a[1])});
    queue_lemma({TheoryLit(a[0])}, 0, nullptr, &th);
    std::vector<Lit> out;
    const unsigned first = next_lemma(out);
    EXPECT_EQ(out, std::vector<Lit>{pos(0)});
    EXPECT_EQ(th->lemmas_[first].solver, th.factory.euf);
    EXPECT_EQ(th->lemmas_[first].handle, static_cast<void*>(&th));
    const unsigned second = next_lemma(out);
    EXPECT_EQ(out, std::vector<Lit>{pos(1)});
    EXPECT_EQ(th->lemmas_[second].solver, nullptr);
    EXPECT_FALSE(th->has_lemmas());

    zent::dpll::proof::TheoryProof* p = th->get_lemma_proof(second);
    EXPECT_EQ(p->origin_solver, nullptr);
    // The caller holds the only reference and must release it with unref().
    EXPECT_EQ(p->ref_count, 1);
    p->unref();
    p = th->get_lemma_proof(first);
    EXPECT_EQ(p->origin_solver, th.factory.euf);
    p->unref();
    th->retract_lemma(second); // the checker's: nothing to undo
    EXPECT_TRUE(th.factory.euf->retracted_lemmas.empty());
}

TEST_F(TheoryLemmaTest, ImpliedLiteralsAreDrainedSolverBySolver) {
    th.e.config.theory.bv.enabled = false;
    th.make();
    const std::vector<const Term*> a = atoms(4);
    th.e->unchecked_enqueue(pos(1), nullptr); // already true
    th.factory.euf->implied = {TheoryLit(a[0]), TheoryLit(a[1]), TheoryLit(a[2], true)};
    th.factory.la->implied = {TheoryLit(a[3])};
    th.factory.bv->implied = {TheoryLit(a[1], true)}; // disabled: never asked
    th->check_approx();
    EXPECT_EQ(th->get_next_implied(), pos(0));
    EXPECT_EQ(th->get_next_implied(), neg(2)); // a1 dropped, same solver asked again
    EXPECT_EQ(th->get_next_implied(), pos(3));
    EXPECT_EQ(th->get_next_implied(), zent::dpll::lit_Undef);
    // Two, not three: a[1] was already true when drained, so it is neither returned nor counted.
    EXPECT_EQ(th->stats_[0].implications, 2u);
    EXPECT_EQ(th->stats_[1].implications, 1u);
    EXPECT_EQ(th.factory.bv->implied.size(), 1u);
}

TEST_F(TheoryLemmaTest, PureLiteralFilteringDropsImpliedLiteralsAboveLevelZero) {
    th.e.config.theory.pure_literal_filtering = true;
    th.make();
    const std::vector<const Term*> a = atoms(2);
    th.polarity->add_literal(a[0], true); // only negative
    th.polarity->add_literal(a[1], true);
    // Unassigned, last assigned on level 1 and on level 0.
    th.e->level_[0] = 1;
    th.e->level_[1] = 0;
    // Both atoms are recorded as negative only. Positive a[0] goes against that and its variable
    // has level 1, so it is dropped; its negation agrees and stays. Positive a[1] also disagrees
    // but is kept because its level is 0.
    th.factory.euf->implied = {TheoryLit(a[0]), TheoryLit(a[0], true), TheoryLit(a[1])};
    th->check_approx();
    EXPECT_EQ(th->get_next_implied(), neg(0));
    EXPECT_EQ(th->get_next_implied(), pos(1));
}

TEST_F(TheoryLemmaTest, DeclinedExplanationsLeaveTheOutputAlone) {
    th.make();
    const std::vector<const Term*> a = atoms(2);
    th.factory.euf->implied = {TheoryLit(a[0]), TheoryLit(a[1])};
    th.factory.euf->explanations[TheoryLit(a[1]).get_word()] = {TheoryLit(a[0])};
    th->check_approx();
    EXPECT_EQ(th->get_next_implied(), pos(0));
    EXPECT_EQ(th->get_next_implied(), pos(1));
    // A marker value: a declined explanation must leave it in place, while a given one must
    // replace it rather than append to it.
    std::vector<Lit> out{pos(7)};
    EXPECT_FALSE(th->get_explanation(pos(0), false, out));
    EXPECT_EQ(out, std::vector<Lit>{pos(7)});
    EXPECT_EQ(th->stats_[0].explanations, 0u);
    EXPECT_TRUE(th->get_explanation(pos(1), true, out));
    EXPECT_EQ(out, std::vector<Lit>{pos(0)});
    EXPECT_EQ(th->stats_[0].explanations, 1u);
    zent::dpll::proof::TheoryProof* p = th->get_implied_proof(pos(1));
    EXPECT_EQ(p->origin_solver, th.factory.euf);
    p->unref();
    // Never implied: an error, not a guess.
    EXPECT_THROW(th->get_explanation(neg(1), true, out), TheoryManager::error);
}

TEST_F(TheoryLemmaTest, ConflictsAreLoggedInEngineLiterals) {
    th.make(1);
    const std::vector<const Term*> a = atoms(8);
    th.factory.la->conflict = {TheoryLit(a[3]), TheoryLit(a[7], true)};
    th.factory.la->check_answer = false;
    th->check_approx();
    std::vector<Lit> out;
    th->get_conflict(out);
    // The literals come back in the solver's order and with its signs; they are not yet negated
    // into a clause.
    EXPECT_EQ(out, (std::vector<Lit>{pos(3), neg(7)}));
    EXPECT_EQ(th.log_lines(), std::vector<std::string>{"TMANAGER - Conflict: 3 ~7 .."});
    zent::dpll::proof::TheoryProof* p = th->get_conflict_proof();
    EXPECT_EQ(p->origin_solver, th.factory.la);
    p->unref();
}

// A conflict with a literal the solver lost is an error, not a crash.
TEST_F(TheoryLemmaTest, AConflictLiteralWithoutATermIsAnError) {
    th.make(1);
    const std::vector<const Term*> a = atoms(2);
    th.factory.la->conflict = {TheoryLit(a[1]), zent::tlit_Undef};
    th.factory.la->check_answer = false;
    th->check_approx();
    std::vector<Lit> out;
    EXPECT_THROW(th->get_conflict(out), TheoryManager::error);
}

// Runs in a fresh temporary directory, the current one while it lives.
class InTemporaryDirectory {
public:
    InTemporaryDirectory() {
        // A writable array, since mkdtemp() replaces the X characters in place.
        char pattern[] = "/tmp/tlemmaXXXXXX";
        dir_ = mkdtemp(pattern);
        // Must be read before chdir(), or the way back is lost. With a null buffer getcwd()
        // allocates the string, which the destructor frees.
        old_ = getcwd(nullptr, 0);
        EXPECT_EQ(chdir(dir_.c_str()), 0);
    }
    // Leaves the directory first, then empties it, because rmdir() removes only empty directories.
    // A test that dumps a fourth file must add its name here. Names that were never written just
    // make unlink() fail harmlessly.
    ~InTemporaryDirectory() {
        EXPECT_EQ(chdir(old_), 0);
        std::free(old_);
        for (const char* f : {"tlemma_1.smt2", "tlemma_2.smt2", "tlemma_3.smt2"}) {
            unlink((dir_ + "/" + f).c_str());
        }
        rmdir(dir_.c_str());
    }
    // The name is relative, so this works only while the temporary directory is current. A file
    // that cannot be opened reads as an empty string.
    static std::string read(const char* name) {
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string dir_;
    char* old_;
};

TEST_F(TheoryLemmaTest, TheoryLemmasAreDumpedAsQueries) {
    th.e.config.debug.dump_theory_lemmas = true;
    th.make();
    const std::vector<const Term*> a = atoms(2);
    InTemporaryDirectory here;
    th.factory.la->conflict = {TheoryLit(a[0]), TheoryLit(a[1], true)};
    th.factory.la->check_answer = false;
    th->check_approx();
    std::vector<Lit> out;
    th->get_conflict(out);
    // The clause "not a0 or a1" is dumped negated, giving a0 and not a1, while the conflict is
    // dumped as it stands. Conflicts and lemmas share one file counter, so this is number 2.
    queue_lemma({TheoryLit(a[0], true), TheoryLit(a[1])}, 0);
    next_lemma(out);

    const std::string conflict = InTemporaryDirectory::read("tlemma_1.smt2");
    const std::string lemma = InTemporaryDirectory::read("tlemma_2.smt2");
    const std::string tail = "(check-sat)\n";
    for (const std::string& text : {conflict, lemma}) {
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_NE(text.find("(declare-fun x0"), std::string::npos) << text;
    }
    // Both are the conjunction a0 and not a1.
    EXPECT_EQ(conflict, lemma);
    EXPECT_TRUE(InTemporaryDirectory::read("tlemma_3.smt2").empty());

    // A planted link is not followed.
    ASSERT_EQ(symlink("/dev/null", "tlemma_3.smt2"), 0);
    queue_lemma({TheoryLit(a[0])}, 0);
    next_lemma(out);
    char target[32] = {};
    // readlink() succeeds only on a symbolic link, so a positive length shows that the dump has
    // not replaced it with a regular file.
    EXPECT_GT(readlink("tlemma_3.smt2", target, sizeof target - 1), 0);
}

} // namespace
