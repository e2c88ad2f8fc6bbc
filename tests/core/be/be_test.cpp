/*
 * Tests the BE layer against the circuit layer beneath it: Boolean operations, shifting and
 * substitution of variables, inlining, conversion to CNF, and the dumps. The fixture keeps both
 * views of one manager, so that a formula built through one interface can be compared with the
 * circuit built through the other. Those comparisons are of pointers and hold because the circuit
 * manager returns one node for equal structures. A test owns the CNF that a conversion returns and
 * deletes it before the fixture deletes the manager.
 */
#include "core/be/be.h"

#include "core/rbc/rbc.h"
#include "tests/core/rbc/circuit_oracle.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using circuit_oracle::clause_set;
using circuit_oracle::clauses_of;
using circuit_oracle::RandomCircuits;
using circuit_oracle::truth_table;

class BeTest : public circuit_oracle::RbcEnv {
protected:
    void SetUp() override {
        RbcEnv::SetUp();
        // Room for 4 variables only, so that a test asking for index 9 makes the manager grow.
        be = Be_RbcManager_Create(env, 4);
        rbc = (Rbc_Manager_ptr)Be_Manager_GetSpecManager(be);
    }
    void TearDown() override {
        // The manager was made on env, so it goes before the base class takes the environment
        // down.
        Be_RbcManager_Delete(be);
        RbcEnv::TearDown();
    }

public:
    be_ptr v(int i) { return Be_Index2Var(be, i); }
    Rbc_ptr r(be_ptr f) { return (Rbc_ptr)Be_Manager_Be2Spec(be, f); }

    Be_Manager_ptr be = nullptr;
    Rbc_Manager_ptr rbc = nullptr;
};

TEST_F(BeTest, OperationsAreThoseOfTheCircuits) {
    EXPECT_EQ(nullptr, Be_Manager_GetData(be));
    int datum = 0;
    Be_Manager_SetData(be, &datum);
    EXPECT_EQ(&datum, Be_Manager_GetData(be));
    EXPECT_EQ(env, Be_Manager_GetEnvironment(be));
    be_ptr a = v(0);
    be_ptr b = v(9);
    EXPECT_EQ(9, Be_Var2Index(be, b));
    // Index 9 raised the capacity from 4 to exactly 9 + 1.
    EXPECT_EQ(10, Rbc_ManagerCapacity(rbc));
    EXPECT_EQ(-1, Be_Var2Index(be, Be_And(be, a, b)));
    EXPECT_EQ(r(Be_And(be, a, b)), Rbc_MakeAnd(rbc, r(a), r(b), 0));
    EXPECT_EQ(r(Be_Or(be, a, b)), Rbc_MakeOr(rbc, r(a), r(b), 0));
    EXPECT_EQ(r(Be_Xor(be, a, b)), Rbc_MakeXor(rbc, r(a), r(b), 0));
    EXPECT_EQ(r(Be_Iff(be, a, b)), Rbc_MakeIff(rbc, r(a), r(b), 0));
    EXPECT_EQ(r(Be_Ite(be, a, b, v(2))), Rbc_MakeIte(rbc, r(a), r(b), r(v(2)), 0));
    EXPECT_EQ(r(Be_Implies(be, a, b)), Rbc_MakeOr(rbc, Rbc_MakeNot(rbc, r(a)), r(b), 0));
    EXPECT_EQ(r(Be_Not(be, a)), Rbc_MakeNot(rbc, r(a)));
    be_ptr f = Be_Xor(be, a, Be_And(be, b, v(3)));
    // f implies f collapses to the constant as it is built, though f itself is no constant.
    EXPECT_TRUE(Be_IsTrue(be, Be_Implies(be, f, f)));
    EXPECT_TRUE(Be_IsFalse(be, Be_Not(be, Be_Truth(be))));
    EXPECT_TRUE(Be_IsConstant(be, Be_Falsity(be)));
    EXPECT_FALSE(Be_IsConstant(be, f));
    Be_RbcManager_Reserve(be, 50);
    EXPECT_EQ(50, Rbc_ManagerCapacity(rbc));
}

TEST_F(BeTest, ShiftingAConstantTouchesNoMap) {
    // The null maps show that a constant comes back before either map is read.
    EXPECT_EQ(Be_Truth(be), Be_LogicalShiftVar(be, Be_Truth(be), 5, nullptr, nullptr));
    EXPECT_EQ(Be_Falsity(be), Be_LogicalShiftVar(be, Be_Falsity(be), 5, nullptr, nullptr));
    const int log2phy[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int phy2log[] = {0, 1, 2, 3};
    be_ptr f = Be_And(be, v(1), Be_Not(be, v(2)));
    // Each variable goes from physical to logical, is shifted, and goes back: 1 becomes
    // log2phy[phy2log[1] + 2] = 3, and 2 becomes 4.
    EXPECT_EQ(Be_And(be, v(3), Be_Not(be, v(4))), Be_LogicalShiftVar(be, f, 2, log2phy, phy2log));
    // Indexed by logical variable: 1 goes to 0 and 2 goes to 1. The replacement is simultaneous,
    // so the 1 that came from 2 is not replaced again by 0.
    const int subst[] = {3, 0, 1, 2};
    EXPECT_EQ(Be_And(be, v(0), Be_Not(be, v(1))),
              Be_LogicalVarSubst(be, f, subst, log2phy, phy2log));
}

TEST_F(BeTest, ConstantsConvertToNoClauseOrTheEmptyClause) {
    Be_Cnf_ptr truth = Be_ConvertToCnf(be, Be_Truth(be), 1);
    // True demands nothing, hence no clause; no literal stands for the formula, which reads as
    // INT_MAX.
    EXPECT_EQ(0u, Be_Cnf_GetClausesNumber(truth));
    EXPECT_EQ(0u, Be_Cnf_GetVarsNumber(truth));
    EXPECT_EQ(INT_MAX, Be_Cnf_GetFormulaLiteral(truth));
    EXPECT_EQ(Be_Truth(be), Be_Cnf_GetOriginalProblem(truth));
    Be_Cnf_Delete(truth);
    Be_Cnf_ptr falsity = Be_ConvertToCnf(be, Be_Falsity(be), -1);
    ASSERT_EQ(1u, Be_Cnf_GetClausesNumber(falsity));
    // The empty clause is an array with just its terminating 0. No assignment satisfies it, which
    // is how false is expressed.
    EXPECT_EQ(0, *(int*)Slist_top(Be_Cnf_GetClausesList(falsity)));
    EXPECT_EQ(0u, Be_Cnf_GetVarsNumber(falsity));
    EXPECT_EQ(INT_MAX, Be_Cnf_GetFormulaLiteral(falsity));
    EXPECT_EQ(0, Be_Cnf_GetMaxVarIndex(falsity));
    Be_Cnf_Delete(falsity);
}

// Makes a clause in the form the CNF lists hold, literals followed by a 0: {3, -5} takes three
// ints. The tests hand the array to a list and do not free it themselves.
int* clause(std::initializer_list<int> literals) {
    int* c = (int*)MMalloc(sizeof(int) * (literals.size() + 1));
    int n = 0;
    for (int l : literals) {
        c[n++] = l;
    }
    c[n] = 0;
    return c;
}

TEST_F(BeTest, RepeatedLiteralsOfAClauseGo) {
    Be_Cnf_ptr cnf = Be_Cnf_Create(Be_Truth(be));
    Slist_push(Be_Cnf_GetClausesList(cnf), clause({3, -5, 3, 7, -5}));
    // These 22 literals repeat 1, 2 and 17 and come down to 19. -2 stays beside 2: opposite signs
    // make different literals, and the clause is not dropped as a tautology.
    Slist_push(Be_Cnf_GetClausesList(cnf), clause({1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11,
                                                   12, 13, 14, 15, 16, 17, 1, -2, 2, 18, 17}));
    Slist_push(Be_Cnf_GetClausesList(cnf), clause({}));
    Be_Cnf_RemoveDuplicateLiterals(cnf);
    EXPECT_EQ(
        clause_set(
            {{3, -5, 7}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, -2, 18}, {}}),
        clause_set(clauses_of(Be_Cnf_GetClausesList(cnf))));
    std::vector<std::vector<int>> inOrder = clauses_of(Be_Cnf_GetClausesList(cnf));
    // Slist_push adds at the front, so the clause pushed first is last here. Its literals keep the
    // order of their first occurrences.
    EXPECT_EQ((std::vector<int>{3, -5, 7}), inOrder[2]);
    Be_Cnf_SetFormulaLiteral(cnf, 4);
    Be_Cnf_SetMaxVarIndex(cnf, 18);
    EXPECT_EQ(4, Be_Cnf_GetFormulaLiteral(cnf));
    EXPECT_EQ(18, Be_Cnf_GetMaxVarIndex(cnf));
    Be_Cnf_Delete(cnf);
}

TEST_F(BeTest, StatisticsOfACnf) {
    use_algorithm("tseitin");
    be_ptr f = Be_And(be, v(1), v(2));
    Be_Cnf_ptr cnf = Be_ConvertToCnf(be, f, 1);
    EXPECT_EQ(3, Be_Cnf_GetFormulaLiteral(cnf)); // variables 1 and 2 exist, so the AND is 3
    // The clauses are (-3 1), (-3 2) and (3 -1 -2): 7 literals over 3 clauses give 2.33. Variable
    // 3, made for the AND, counts in the maximum index but not in the number of variables.
    EXPECT_EQ("pre Clause number: 3\npre Var number: 2\npre Max var index: 3\n"
              "pre Average clause size: 2.33\npre Max clause size: 3\n",
              written([&](FILE* file) { Be_Cnf_PrintStat(cnf, file, "pre"); }));
    Be_Cnf_Delete(cnf);
    Be_Cnf_ptr empty = Be_ConvertToCnf(be, Be_Truth(be), 1);
    EXPECT_EQ(" Clause number: 0\n Var number: 0\n Max var index: 0\n"
              " Average clause size: 0.00\n Max clause size: 0\n",
              written([&](FILE* file) { Be_Cnf_PrintStat(empty, file, ""); }));
    Be_Cnf_Delete(empty);
}

TEST_F(BeTest, ConversionLogsUnderVerbosity) {
    be_ptr f = Be_Or(be, v(1), v(2));
    Be_Cnf_ptr cnf = nullptr;
    EXPECT_EQ("", logged([&] { cnf = Be_ConvertToCnf(be, f, 0); }));
    Be_Cnf_Delete(cnf);
    set_verbosity(1);
    EXPECT_EQ("\nConverting the BE problem into CNF problem...\n",
              logged([&] { cnf = Be_ConvertToCnf(be, f, 0); }));
    Be_Cnf_Delete(cnf);
    set_verbosity(2);
    // The log is taken before the expected text is put together, because that text reads the cnf
    // which this call assigns.
    const std::string text = logged([&] { cnf = Be_ConvertToCnf(be, f, 0); });
    EXPECT_EQ("\nConverting the BE problem into CNF problem...\n"
              " Conversion returned maximum variable index = " +
                  std::to_string(Be_Cnf_GetMaxVarIndex(cnf)) +
                  "\n Length of list of clauses = " + std::to_string(Be_Cnf_GetClausesNumber(cnf)) +
                  "\n Length of list of variables = 2\n",
              text);
    Be_Cnf_Delete(cnf);
}

TEST_F(BeTest, LiteralsConvertBetweenBeAndCnf) {
    use_algorithm("sheridan");
    be_ptr f = Be_And(be, v(1), Be_Not(be, v(3)));
    EXPECT_EQ(0, Be_BeLiteral2CnfLiteral(be, 2)); // not converted yet
    Be_Cnf_ptr cnf = Be_ConvertToCnf(be, f, 1);
    // The literal of the AND itself, a variable made by the conversion: no BE variable corresponds
    // to it, hence the 0 below.
    const int aux = Be_Cnf_GetFormulaLiteral(cnf);
    EXPECT_EQ(0, Be_CnfLiteral2BeLiteral(be, aux));
    EXPECT_EQ(1, Be_BeIndex2CnfLiteral(be, 1));
    // A BE literal is the index plus one, with a sign, since index 0 could carry none: index 1 is
    // literal 2, and literal -4 is index 3 negated.
    EXPECT_EQ(1, Be_BeLiteral2CnfLiteral(be, 2));
    EXPECT_EQ(-3, Be_BeLiteral2CnfLiteral(be, -4));
    EXPECT_EQ(-4, Be_CnfLiteral2BeLiteral(be, -3));
    EXPECT_EQ(2, Be_CnfLiteral2BeLiteral(be, 1));
    EXPECT_EQ(3, Be_BeLiteral2BeIndex(be, -4));
    EXPECT_EQ(4, Be_BeIndex2BeLiteral(be, 3));
    EXPECT_TRUE(Be_BeLiteral_IsSignPositive(be, 4));
    EXPECT_FALSE(Be_CnfLiteral_IsSignPositive(be, -1));
    EXPECT_EQ(-7, Be_BeLiteral_Negate(be, 7));
    EXPECT_EQ(5, Be_CnfLiteral_Negate(be, -5));
    Slist_ptr model = Slist_create();
    for (int literal : {1, -3, aux}) {
        Slist_push(model, (void*)(intptr_t)literal);
    }
    // The model list holds aux, -3, 1: reversed and without aux, 2 then -4.
    Slist_ptr beModel = Be_CnfModelToBeModel(be, model);
    std::vector<int> literals;
    for (Siter it = Slist_first(beModel); !Siter_is_end(it); it = Siter_next(it)) {
        literals.push_back((int)(intptr_t)Siter_element(it));
    }
    EXPECT_EQ((std::vector<int>{2, -4}), literals);
    Slist_destroy(model);
    Slist_destroy(beModel);
    Be_Cnf_Delete(cnf);
}

TEST_F(BeTest, InliningKeepsTheMeaningOrTheSatisfiability) {
    RandomCircuits random(rbc, 5, 0, 8);
    for (int k = 0; k < 30; ++k) {
        // The conjunct that equates a variable with a random circuit gives the inlining something
        // to replace.
        be_ptr f = Be_And(be, Be_Iff(be, v((int)random.pick(8)), (be_ptr)random.circuit(2)),
                          (be_ptr)random.circuit(3));
        // With true the truth table must be kept. With false only the existence of a solution
        // must: replacing x by y in (x <-> y) & x leaves y, which also holds for x = 0, y = 1.
        be_ptr withConjuncts = Be_apply_inlining(be, f, true);
        be_ptr alone = Be_apply_inlining(be, f, false);
        EXPECT_EQ(truth_table(r(f)), truth_table(r(withConjuncts)));
        EXPECT_EQ(truth_table(r(f)).any(), truth_table(r(alone)).any());
    }
    EXPECT_EQ(Be_Falsity(be), Be_apply_inlining(be, Be_Falsity(be), true));
}

TEST_F(BeTest, DumpsAndStatisticsGoToTheCircuitWriters) {
    be_ptr f = Be_Ite(be, v(1), v(2), v(3));
    EXPECT_EQ("(ITE X1 X2 X3)", written([&](FILE* file) { Be_DumpSexpr(be, f, file); }));
    // A find result of 0 means that the output starts with this text; the rest of the graph is not
    // compared.
    EXPECT_EQ(0u, written([&](FILE* file) { Be_DumpGdl(be, f, file); }).find("graph: {\n"));
    EXPECT_EQ(0u, written([&](FILE* file) { Be_DumpDavinci(be, f, file); }).find("[ l(\"root\""));
    EXPECT_NE(std::string::npos,
              written([&](FILE* file) { Be_PrintStats(be, 0, file); }).find("Total"));
}

} // namespace
