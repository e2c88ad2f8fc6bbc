/*
 * Checks the proof nodes of linear arithmetic at the level of single objects: the value of a
 * combination whose coefficients are null, and the release of premises and equations through
 * reference counts. The first test evaluates its proof with the oracle, the others count
 * destructions or rely on the sanitizer.
 */
#include "tests/zentrov/theory/la/la_oracle.h"

#include "zentrov/theory/la/laproof.h"

#include <gtest/gtest.h>

#include <map>

namespace zent {
namespace la {
namespace {

// Counts its own destruction.
struct Probe : LaProof {
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

TEST(LaProofTest, MissingCoefficientsMeanOne) {
    // (x <= 1) + (x >= 2), as E >= 0: (1 - x) + (x - 2) = -1.
    std::map<int, laoracle::Constraint> cs = {
        {1, {{{1, QNumber(1L)}}, LinearTerm::LE, QNumber(1L)}},
        {2, {{{1, QNumber(1L)}}, LinearTerm::GE, QNumber(2L)}},
    };
    auto* plain = new LaComb(nullptr, new LaHyp(1, 0), nullptr, new LaHyp(2, 0), 0, 0, 0);
    EXPECT_EQ(plain->get_first_coeff(), QNumber(1L));
    EXPECT_EQ(plain->get_second_coeff(), QNumber(1L));
    laoracle::Form f = laoracle::eval_proof(plain, [&](int id) { return cs.at(id); });
    EXPECT_TRUE(f.a.empty());
    EXPECT_EQ(f.k, QNumber(-1L));
    plain->unref();
}

TEST(LaProofTest, SharedPremisesDieWithTheirLastParent) {
    int deaths = 0;
    auto* shared = new Probe(&deaths);
    // A parent takes over a reference rather than adding one, so the count is raised before each
    // hand-over.
    ++shared->ref_count;
    auto* a = new LaComb(new QNumber(2L), shared, nullptr, new Probe(&deaths), 0, 0, 0);
    ++shared->ref_count;
    auto* b = new LaNeq(3, shared, new LaCombImp(4, 0, new Probe(&deaths)));
    shared->unref();
    a->unref();
    // Only the premise owned by a alone has died; b still holds the shared one.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(shared->ref_count, 1);
    b->unref();
    // The last parent releases the shared node and, through LaCombImp, the third probe.
    EXPECT_EQ(deaths, 3);
}

TEST(LaProofTest, FakeHypothesesOwnTheirEquation) {
    auto* eq = new Equation();
    eq->add_var(QNumber(1L), 1).add_const(QNumber(-3L));
    auto* fake = new LaFakeHyp(-2, 1, eq);
    EXPECT_EQ(fake->equation->to_str(false), "1*x1 + -3 = 0");
    fake->unref(); // the equation goes with it: the sanitizer checks
    auto* hyp = new LaHyp(-1, 0);
    hyp->unref();
}

} // namespace
} // namespace la
} // namespace zent
