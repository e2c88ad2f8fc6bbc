/*
 * Checks the conversion of circuits to CNF in three ways: against exact clause sets for small
 * formulas, by exhaustive satisfiability on random circuits, and by size alone on a very long
 * chain. A test picks an algorithm, builds a circuit in the fixture's manager and converts it; the
 * clauses then go to Satisfiability together with the CNF values of the inputs and of the formula
 * literal. The manager remembers the CNF numbers it has given out, so the expected numbers depend
 * on which variables were created and converted earlier in the same test. The last test exercises
 * the clause graphs directly, without a circuit.
 */
#include "tests/core/rbc/circuit_oracle.h"

#include "core/rbc/clg.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using circuit_oracle::Clause;
using circuit_oracle::clause_set;
using circuit_oracle::clauses_of;
using circuit_oracle::evaluate;
using circuit_oracle::free_clause_list;
using circuit_oracle::RandomCircuits;
using circuit_oracle::RbcEnv;
using circuit_oracle::Satisfiability;

// One conversion's output.
struct Cnf {
    std::vector<Clause> clauses;
    std::vector<int> vars;
    // The literal standing for the whole formula: negative when the circuit is a negated vertex,
    // INT_MAX for a constant, which has no variable.
    int literal = 0;
    int maxVar = 0;
};

class RbcCnfTest : public RbcEnv {
public:
    // Copies both output lists into vectors and releases them, so the result stays valid after
    // later conversions. Polarity 1 asks for the clauses used when the formula is true, -1 for
    // those used when it is false, 0 for both.
    Cnf convert(Rbc_ptr f, int polarity) {
        Slist_ptr clauses = Slist_create();
        Slist_ptr vars = Slist_create();
        Cnf cnf;
        cnf.maxVar = Rbc_Convert2Cnf(rbcm, f, polarity, clauses, vars, &cnf.literal);
        cnf.clauses = clauses_of(clauses);
        for (Siter it = Slist_first(vars); !Siter_is_end(it); it = Siter_next(it)) {
            // The list elements are the variable numbers themselves, stored in the pointer value,
            // so they are cast and not dereferenced.
            cnf.vars.push_back((int)(intptr_t)Siter_element(it));
        }
        // Each clause is an allocated array and is freed with its list; the elements of vars are
        // plain numbers, so there only the list goes.
        free_clause_list(clauses);
        Slist_destroy(vars);
        return cnf;
    }

    // The model variables' CNF values of an assignment (index -> value).
    std::map<int, bool> inputs(const std::vector<bool>& values) {
        std::map<int, bool> fixed;
        for (size_t i = 0; i < values.size(); ++i) {
            // The capacity test must come first, as it guards the read of varTable; an index
            // without a vertex has no variable to look up.
            if ((int)i < Rbc_ManagerCapacity(rbcm) && rbcm->varTable[i] != nullptr) {
                const int v = Rbc_RbcIndex2CnfVar(rbcm, (int)i);
                // Number 0 means the variable has not been converted yet. Called before the
                // conversion, this function would leave such inputs out and the search would be
                // free to choose them.
                if (v != 0) {
                    fixed[v] = values[i];
                }
            }
        }
        return fixed;
    }
};

// Spreads the bits over variables 1 to count, the range the random circuits use; slot 0 stays
// false. For bits 5 and count 3 the result is false, true, false, true.
std::vector<bool> assignment(unsigned bits, int count) {
    std::vector<bool> values((size_t)count + 1, false);
    for (int i = 0; i < count; ++i) {
        values[(size_t)i + 1] = ((bits >> i) & 1) != 0;
    }
    return values;
}

// Fixes a literal; false when its variable is fixed already to the other value (the formula
// literal of a variable is the variable's own).
bool fix(std::map<int, bool>& fixed, int literal, bool value) {
    // A negative literal inverts the value: literal -6 fixed to true makes variable 6 false.
    const bool variable = (literal > 0) == value;
    // emplace leaves an existing entry alone, so the earlier value survives and is the one
    // compared.
    auto [it, added] = fixed.emplace(std::abs(literal), variable);
    return added || it->second == variable;
}

// The map is taken by value, so the caller's inputs stay unchanged for the next literal. A
// contradiction with them counts as unsatisfiable without a search.
bool satisfiable_with(Satisfiability& sat, std::map<int, bool> fixed, int literal, bool value) {
    return fix(fixed, literal, value) && sat.satisfiable(fixed);
}

// With the literal fixed to a value: satisfiable exactly when the circuit has that value.
void expect_literal_means_circuit(Satisfiability& sat, const std::map<int, bool>& fixed,
                                  int literal, bool value, bool circuit) {
    // This tests both directions: if the circuit has the value, a model must exist; if it has not,
    // the clauses must rule one out.
    EXPECT_EQ(circuit == value, satisfiable_with(sat, fixed, literal, value));
}

TEST_F(RbcCnfTest, TseitinNumbersModelVariablesByTheirIndexAndInnerVerticesAfterThem) {
    use_algorithm("tseitin");
    // All five variables are created although the formula uses two: the inner vertex is expected
    // at 6, just past the highest index.
    for (int i = 1; i <= 5; ++i) {
        var(i);
    }
    Rbc_ptr f = And(var(3), var(5));
    Cnf cnf = convert(f, 1);
    EXPECT_EQ(6, cnf.literal);
    EXPECT_EQ(6, cnf.maxVar);
    // The first two clauses say that 6 implies 3 and 5, the third that 3 and 5 together imply 6.
    // clause_set makes the comparison independent of clause and literal order.
    const std::vector<Clause> expected = {{-6, 3}, {-6, 5}, {-3, -5, 6}};
    EXPECT_EQ(clause_set(expected), clause_set(cnf.clauses));
    EXPECT_EQ((std::multiset<int>{3, 5}), std::multiset<int>(cnf.vars.begin(), cnf.vars.end()));
    // The negation reuses the numbers.
    Cnf negated = convert(neg(f), 1);
    // A negation is a sign on the same vertex, so the clauses are unchanged and only the formula
    // literal flips.
    EXPECT_EQ(-6, negated.literal);
    EXPECT_EQ(6, negated.maxVar);
    EXPECT_EQ(clause_set(expected), clause_set(negated.clauses));
    EXPECT_EQ(3, Rbc_CnfVar2RbcIndex(rbcm, 3));
    // -1 reports a number with no model variable behind it: 6 belongs to the inner vertex, 99 was
    // never given out.
    EXPECT_EQ(-1, Rbc_CnfVar2RbcIndex(rbcm, 6));
    EXPECT_EQ(-1, Rbc_CnfVar2RbcIndex(rbcm, 99));
    EXPECT_EQ(5, Rbc_RbcIndex2CnfVar(rbcm, 5));
    EXPECT_EQ(0, Rbc_RbcIndex2CnfVar(rbcm, 1)); // not converted yet
}

TEST_F(RbcCnfTest, ConstantsGiveNoClauseOrTheEmptyClause) {
    // Both rounds share one manager. Constants use up no number, so maxVar is still 0 in the
    // second round.
    for (const char* algorithm : {"tseitin", "sheridan"}) {
        use_algorithm(algorithm);
        Cnf top = convert(one(), 1);
        EXPECT_TRUE(top.clauses.empty());
        EXPECT_EQ(INT_MAX, top.literal);
        EXPECT_EQ(0, top.maxVar);
        Cnf bottom = convert(zero(), -1);
        // An empty clause is false under every assignment, which makes the false circuit
        // unsatisfiable; the true circuit needs no clause at all.
        ASSERT_EQ(1u, bottom.clauses.size());
        EXPECT_TRUE(bottom.clauses[0].empty());
        EXPECT_EQ(INT_MAX, bottom.literal);
        EXPECT_EQ(0, bottom.maxVar);
        EXPECT_TRUE(bottom.vars.empty());
    }
}

TEST_F(RbcCnfTest, VariablesOutsideTheIdentityRangeGetFreshNumbers) {
    use_algorithm("tseitin");
    var(1);
    var(2);
    Cnf first = convert(And(var(0), And(var(1), var(2))), 0);
    const int zeroVar = Rbc_RbcIndex2CnfVar(rbcm, 0);
    // Zero ends a clause and cannot carry a sign, so it is unusable as a variable number.
    EXPECT_GT(zeroVar, 2); // variable 0 is never numbered 0
    EXPECT_EQ(0, Rbc_CnfVar2RbcIndex(rbcm, zeroVar));
    // Once an auxiliary variable exists, a new model variable is numbered like an inner vertex.
    Rbc_ptr late = var(3);
    Cnf second = convert(Or(late, var(1)), 0);
    const int lateVar = Rbc_RbcIndex2CnfVar(rbcm, 3);
    EXPECT_GT(lateVar, first.maxVar);
    EXPECT_EQ(3, Rbc_CnfVar2RbcIndex(rbcm, lateVar));
    EXPECT_EQ(1, Rbc_RbcIndex2CnfVar(rbcm, 1));
    // Forgetting the inner vertices' numbers keeps the model variables' and never reuses one.
    Rbc_ManagerReset(rbcm);
    Cnf third = convert(Or(late, var(1)), 0);
    EXPECT_EQ(1, Rbc_RbcIndex2CnfVar(rbcm, 1));
    // The same formula as before the reset is converted again, yet its vertex must get a number
    // above all earlier ones. The absolute value is taken because the formula literal may be
    // negative.
    EXPECT_GT(std::abs(third.literal), second.maxVar);
}

TEST_F(RbcCnfTest, AlgorithmNames) {
    EXPECT_EQ(RBC_TSEITIN_CONVERSION, Rbc_CnfConversionAlgorithmFromStr("tseitin"));
    EXPECT_EQ(RBC_SHERIDAN_CONVERSION, Rbc_CnfConversionAlgorithmFromStr("sheridan"));
    // Names are matched with case: a capital letter makes a known name invalid.
    EXPECT_EQ(RBC_INVALID_CONVERSION, Rbc_CnfConversionAlgorithmFromStr("Tseitin"));
    EXPECT_EQ(RBC_INVALID_CONVERSION, Rbc_CnfConversionAlgorithmFromStr(""));
    EXPECT_STREQ("tseitin", Rbc_CnfConversionAlgorithm2Str(1));
    EXPECT_STREQ("sheridan", Rbc_CnfConversionAlgorithm2Str(2));
    EXPECT_STREQ("invalid", Rbc_CnfConversionAlgorithm2Str(0));
    EXPECT_STREQ("tseitin, sheridan", Rbc_CnfGetValidRbc2CnfAlgorithms());
}

TEST_F(RbcCnfTest, TheCompactConversionStatesOnlyThePolaritiesAsked) {
    use_algorithm("sheridan");
    var(1);
    var(2);
    Rbc_ptr f = And(var(1), var(2));
    Cnf positive = convert(f, 1);
    const int c = positive.literal;
    EXPECT_EQ(3, c); // an AND used once gets no variable of its own
    // Polarity 1 gives only the direction from the literal to the circuit: c implies 1 and 2, but
    // 1 and 2 do not force c.
    EXPECT_EQ(clause_set({{-c, 1}, {-c, 2}}), clause_set(positive.clauses));
    Cnf both = convert(f, 0);
    // The later literals are read from the results, so the test does not depend on whether a
    // repeated conversion reuses a number.
    const int d = both.literal;
    EXPECT_EQ(clause_set({{-d, 1}, {-d, 2}, {d, -1, -2}}), clause_set(both.clauses));
    Cnf negative = convert(f, -1);
    const int e = negative.literal;
    // Polarity -1 gives the opposite direction alone: with e false, 1 or 2 must be false.
    EXPECT_EQ(clause_set({{e, -1, -2}}), clause_set(negative.clauses));
}

TEST_F(RbcCnfTest, TheCompactConversionNamesADisjunctionOperandOnlyWhenTheProductWouldGrow) {
    use_algorithm("sheridan");
    for (int i = 1; i <= 6; ++i) {
        var(i);
    }
    // Two clauses by two: four clauses of three literals, no naming.
    Rbc_ptr two = Or(And(var(1), var(2)), And(var(3), var(4)));
    Cnf small = convert(two, 1);
    EXPECT_EQ(7, small.literal);
    EXPECT_EQ(7, small.maxVar);
    ASSERT_EQ(4u, small.clauses.size());
    for (const Clause& clause : small.clauses) {
        EXPECT_EQ(3u, clause.size());
        EXPECT_EQ(1, std::count(clause.begin(), clause.end(), -small.literal));
    }
    // Three by three: one operand is named, then three clauses define it.
    Rbc_ptr three = Or(And(var(1), And(var(2), var(5))), And(var(3), And(var(4), var(6))));
    Cnf large = convert(three, 1);
    // Two new numbers are expected, the formula's and the named operand's. Multiplying out would
    // take 3 * 3 = 9 clauses; with a name n it takes 3 clauses containing n and 3 defining it, 6
    // in all.
    EXPECT_EQ(small.maxVar + 2, large.maxVar);
    ASSERT_EQ(6u, large.clauses.size());
    int binary = 0;
    for (const Clause& clause : large.clauses) {
        binary += clause.size() == 2 ? 1 : 0;
    }
    // The defining clauses have the form -n | x and are the ones with two literals; the others
    // have three.
    EXPECT_EQ(3, binary);
}

TEST_F(RbcCnfTest, ASharedVertexGetsItsOwnVariableAndTautologiesAreDropped) {
    use_algorithm("sheridan");
    for (int i = 1; i <= 4; ++i) {
        var(i);
    }
    Rbc_ptr g = And(var(1), var(2));
    Rbc_ptr f = And(Or(g, var(3)), Or(g, var(4)));
    Cnf cnf = convert(f, 1);
    EXPECT_EQ(6, cnf.maxVar); // g's variable and the formula's
    for (const Clause& clause : cnf.clauses) {
        const std::set<int> literals(clause.begin(), clause.end());
        // A set drops duplicates, so equal sizes mean that no literal is repeated within the
        // clause.
        EXPECT_EQ(literals.size(), clause.size());
        for (int literal : clause) {
            EXPECT_EQ(0u, literals.count(-literal));
        }
    }
    // A variable occurring twice in the same polarity names nothing: its naming clause would be
    // a tautology.
    Cnf twice = convert(And(Or(var(1), var(2)), Or(var(1), var(3))), 1);
    // Only the formula itself takes a new number, although variable 1 is an operand of both
    // disjunctions.
    EXPECT_EQ(cnf.maxVar + 1, twice.maxVar);
    EXPECT_EQ(clause_set({{-twice.literal, 1, 2}, {-twice.literal, 1, 3}}),
              clause_set(twice.clauses));
}

// Every assignment of the model variables: with the formula literal true the clauses are
// satisfiable exactly when the circuit is true (polarity >= 0), with it false exactly when the
// circuit is false (polarity <= 0).
TEST_F(RbcCnfTest, TheClausesMeanTheCircuitUnderBothAlgorithmsAndEveryPolarity) {
    for (unsigned seed = 0; seed < 40; ++seed) {
        // The old manager is freed before its replacement is stored in rbcm, so TearDown frees
        // just the last one.
        Rbc_ManagerFree(rbcm);
        rbcm = Rbc_ManagerAlloc(env, 0);
        // One to ten variables, hence at most 1024 assignments for each conversion.
        const int count = 1 + (int)(seed % 10);
        RandomCircuits random(rbcm, seed, 1, count);
        Rbc_ptr f = random.circuit(2 + (int)(seed % 9));
        // A constant's literal is INT_MAX, which lies outside the variables Satisfiability knows,
        // so fixing it would have no effect and the check would mean nothing.
        if (Rbc_IsConstant(rbcm, f)) {
            continue;
        }
        for (const char* algorithm : {"tseitin", "sheridan"}) {
            use_algorithm(algorithm);
            for (int polarity : {1, -1, 0}) {
                SCOPED_TRACE(std::string(algorithm) + " seed " + std::to_string(seed) +
                             " polarity " + std::to_string(polarity));
                Cnf cnf = convert(f, polarity);
                // Satisfiability keeps a reference to the clauses, so cnf has to outlive it.
                Satisfiability sat(cnf.clauses);
                for (unsigned bits = 0; bits < (1u << count); ++bits) {
                    const std::vector<bool> values = assignment(bits, count);
                    const bool circuit = evaluate(f, values);
                    const std::map<int, bool> fixed = inputs(values);
                    if (polarity >= 0) {
                        expect_literal_means_circuit(sat, fixed, cnf.literal, true, circuit);
                    }
                    if (polarity <= 0) {
                        expect_literal_means_circuit(sat, fixed, cnf.literal, false, circuit);
                    }
                }
            }
        }
    }
}

// Several formulas over shared vertices converted into one manager, some after a reset: jointly
// the literals fixed to the circuits' values are satisfiable, and any one literal fixed to the
// wrong value (where its polarity states that value) is not.
TEST_F(RbcCnfTest, SeveralConversionsInOneManagerMeanTheirCircuitsJointly) {
    for (unsigned seed = 100; seed < 130; ++seed) {
        Rbc_ManagerFree(rbcm);
        rbcm = Rbc_ManagerAlloc(env, 0);
        use_algorithm(seed % 2 == 0 ? "sheridan" : "tseitin");
        const int count = 2 + (int)(seed % 7);
        // The generator keeps its pool across the three formulas, which is how they come to share
        // vertices.
        RandomCircuits random(rbcm, seed, 1, count);
        std::vector<Rbc_ptr> formulas;
        std::vector<int> polarities;
        std::vector<int> literals;
        std::vector<Clause> clauses;
        for (int k = 0; k < 3; ++k) {
            Rbc_ptr f = random.circuit(3);
            if (Rbc_IsConstant(rbcm, f)) {
                continue;
            }
            if (random.coin()) {
                // A reset forgets the inner vertices' numbers, so a vertex shared with an earlier
                // formula may be defined again under a new number; the joint clauses must still
                // agree.
                Rbc_ManagerReset(rbcm);
            }
            if (random.coin()) {
                use_algorithm(random.coin() ? "sheridan" : "tseitin");
            }
            // Gives -1, 0 or 1.
            const int polarity = (int)random.pick(3) - 1;
            Cnf cnf = convert(f, polarity);
            formulas.push_back(f);
            polarities.push_back(polarity);
            literals.push_back(cnf.literal);
            clauses.insert(clauses.end(), cnf.clauses.begin(), cnf.clauses.end());
        }
        // Built after the loop, since it indexes the clauses by position and refers to the vector,
        // which must not change afterwards.
        Satisfiability sat(clauses);
        for (unsigned bits = 0; bits < (1u << count); ++bits) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " assignment " + std::to_string(bits));
            const std::vector<bool> values = assignment(bits, count);
            const std::map<int, bool> fixed = inputs(values);
            // joint collects the literals of all formulas, while fixed keeps the inputs alone, so
            // that each wrong value is tested by itself.
            std::map<int, bool> joint = fixed;
            bool consistent = true;
            for (size_t i = 0; i < formulas.size(); ++i) {
                const bool value = evaluate(formulas[i], values);
                if ((value && polarities[i] >= 0) || (!value && polarities[i] <= 0)) {
                    // fix stands first so that it runs even after an earlier contradiction. Two
                    // formulas may share a literal, and then their values have to agree.
                    consistent = fix(joint, literals[i], value) && consistent;
                }
                const bool wrong = !value;
                if ((wrong && polarities[i] >= 0) || (!wrong && polarities[i] <= 0)) {
                    EXPECT_FALSE(satisfiable_with(sat, fixed, literals[i], wrong))
                        << "formula " << i;
                }
            }
            EXPECT_TRUE(consistent);
            EXPECT_TRUE(sat.satisfiable(joint));
        }
    }
}

// Numbers of clauses and literals of a conversion, for circuits too large to look at.
struct CnfSize {
    size_t clauses = 0;
    // Literals in the longest clause, not counting the terminating zero.
    size_t longest = 0;
    size_t vars = 0;
};

// Measures the lists in place instead of copying them into vectors as convert does.
CnfSize convert_size(Rbc_Manager_ptr rbcm, Rbc_ptr f, int polarity) {
    Slist_ptr clauses = Slist_create();
    Slist_ptr vars = Slist_create();
    int literal = 0;
    Rbc_Convert2Cnf(rbcm, f, polarity, clauses, vars, &literal);
    CnfSize size;
    size.clauses = Slist_get_size(clauses);
    size.vars = Slist_get_size(vars);
    for (Siter it = Slist_first(clauses); !Siter_is_end(it); it = Siter_next(it)) {
        const int* clause = (const int*)Siter_element(it);
        size_t length = 0;
        while (clause[length] != 0) {
            ++length;
        }
        size.longest = std::max(size.longest, length);
    }
    free_clause_list(clauses);
    Slist_destroy(vars);
    return size;
}

TEST_F(RbcCnfTest, ChainsLongerThanTheMachineStackAreConverted) {
    const int length = 100000;
    Rbc_ptr conjunction = var(length);
    // Builds from the innermost conjunction outwards, giving a chain of 99999 nested vertices; a
    // walk that recursed along it would need a stack frame for each.
    for (int i = length - 1; i >= 1; --i) {
        conjunction = And(var(i), conjunction);
    }
    use_algorithm("tseitin");
    CnfSize tseitin = convert_size(rbcm, conjunction, 1);
    // Each of the 99999 conjunctions contributes three clauses, as in the small Tseitin test,
    // 299997 in all.
    EXPECT_EQ((size_t)3 * (length - 1), tseitin.clauses);
    EXPECT_EQ((size_t)length, tseitin.vars);
    use_algorithm("sheridan");
    CnfSize negative = convert_size(rbcm, conjunction, -1);
    // Nothing in the chain is shared, so it collapses into one clause: the formula literal or one
    // of the 100000 variables negated, 100001 literals.
    EXPECT_EQ(1u, negative.clauses);
    EXPECT_EQ((size_t)length + 1, negative.longest);
    Slist_ptr deps = RbcUtils_get_dependencies(rbcm, neg(conjunction), true);
    EXPECT_EQ((unsigned)length, Slist_get_size(deps));
    Slist_destroy(deps);
}

struct Collected {
    std::vector<Clause> clauses;
};

// Callback for Clg_Extract; data is the Collected passed to that call. The literals come with a
// count and are copied at once.
void collect(void* data, int* literals, int count) {
    ((Collected*)data)->clauses.emplace_back(literals, literals + count);
}

TEST_F(RbcCnfTest, ClauseGraphsEnumerateTheirClausesWithoutRepeatsOrTautologies) {
    ClgManager_ptr mgr = ClgManager_create();
    Clg_ptr a = Clg_Lit(mgr, 1);
    Clg_ptr b = Clg_Lit(mgr, -2);
    Clg_ptr c = Clg_Lit(mgr, 3);
    Clg_ptr notA = Clg_Lit(mgr, -1);
    // A null operand is neutral: the other graph comes back as the same pointer.
    EXPECT_EQ(a, Clg_Conj(mgr, nullptr, a));
    EXPECT_EQ(b, Clg_Disj(mgr, b, nullptr));
    Clg_ptr conj = Clg_Conj(mgr, a, b);
    Clg_ptr disj = Clg_Disj(mgr, conj, Clg_Conj(mgr, c, a));
    EXPECT_EQ(2, Clg_Size(conj));
    // The size counts clauses before simplification: 1 + 1 for a conjunction of two literals, 2 *
    // 2 for the disjunction of two such.
    EXPECT_EQ(4, Clg_Size(disj));
    Collected out;
    Clg_Extract(env, disj, CLG_NATIVE, collect, &out);
    // (1 & -2) | (3 & 1): 1 | 3, 1 | 1, -2 | 3, -2 | 1.
    EXPECT_EQ(clause_set({{1, 3}, {1}, {-2, 3}, {-2, 1}}), clause_set(out.clauses));
    Collected tautology;
    Clg_Extract(env, Clg_Disj(mgr, a, Clg_Conj(mgr, notA, c)), CLG_DIMACS, collect, &tautology);
    // 1 | (-1 & 3) multiplies out to 1 | -1, a tautology that is dropped, and 1 | 3.
    EXPECT_EQ(clause_set({{1, 3}}), clause_set(tautology.clauses));
    Collected coded;
    Clg_Extract(env, Clg_Disj(mgr, a, b), CLG_CODED, collect, &coded);
    // In the coded form literal 1 becomes 2 and -2 becomes 5: twice the variable, plus one when
    // negated.
    EXPECT_EQ(clause_set({{2, 5}}), clause_set(coded.clauses));
    bool thrown = false;
    // 23 stands for an unknown format, which must raise an error with this message; error_output
    // captures both.
    const std::string message =
        error_output([&] { Clg_Extract(env, a, 23, collect, &coded); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, message.find("Clg_Extract: Bad extract type\n"));
    // No graph is released singly; the manager is destroyed once the last extraction is done.
    ClgManager_destroy(mgr);
}

} // namespace
