// CTL evaluation and COMPUTE against the explicit-state oracle: random formulas over every
// operator, on the fixture models with zero to two justice sets, with the reachable-states
// restriction on and off.

#include "tests/core/fsm/fsm_fixtures.h"
#include "tests/core/mc/ctl_oracle.h"
#include "tests/core/mc/mc_env.h"

#include <random>
#include <sstream>

namespace {

using ctl_test::CtlOracle;
using fsm_test::ExplicitModel;
using fsm_test::StateSet;

// The atoms are the leaves of the random formulas. The justice conditions are added from the
// front, so their order decides which one is used alone.
struct Atoms {
    const char* fixture;
    std::vector<const char*> atoms;
    std::vector<const char*> justice;
};

// Each fixture name must equal one in the fixture table, or the test stops. Each row also needs at
// least two justice conditions, because the test takes prefixes of length 0, 1 and 2.
const Atoms atom_table[] = {
    {"counter with modes", {"c < 3", "m = run", "b", "c = 5", "m = idle"}, {"m = run", "b"}},
    {"stepper with dead ends", {"x < 3", "y", "x = 5", "x > 4"}, {"x > 4", "!y"}},
    {"two processes", {"p = c", "q = t", "turn", "broken", "crit"}, {"p = c", "q = c"}},
    {"word register", {"w = 0ud3_2", "k = 2", "w < 0ud3_4", "k = 3"}, {"w = 0ud3_2", "k = 1"}},
};

// The model text without its justice lines, followed by the given ones.
std::string with_justice(const std::string& model, const std::vector<const char*>& justice) {
    std::istringstream in(model);
    std::string line;
    std::string result;
    while (std::getline(in, line)) {
        // Only lines with JUSTICE in the first column are removed; an indented one would survive
        // and add to the chosen conditions. The new lines go to the end of the text and so belong
        // to its last module.
        if (line.rfind("JUSTICE", 0) != 0) {
            result += line + "\n";
        }
    }
    for (const char* j : justice) {
        result += std::string("JUSTICE ") + j + "\n";
    }
    return result;
}

class CtlEvalOracleTest : public McEnv {
public:
    // A random formula of the given depth over every operator of the evaluator.
    node_ptr random_formula(std::mt19937& rng, const std::vector<node_ptr>& atoms, int depth) {
        // Each operator passes depth - 1 to all its operands, so every leaf lies exactly at the
        // given depth. Depth 0 yields a bare atom.
        std::uniform_int_distribution<int> pick_atom(0, (int)atoms.size() - 1);
        if (depth == 0) {
            return atoms[(size_t)pick_atom(rng)];
        }
        static const int ops[] = {AND, OR, NOT, IMPLIES, IFF, XOR, XNOR, EX, AX, EF, AF, EG, AG,
                                  EU, AU, EBU, ABU, EBF, EBG, ABF, ABG};
        int op = ops[std::uniform_int_distribution<int>(0, (int)(sizeof ops / sizeof *ops) - 1)(
            rng)];
        auto sub = [&]() { return random_formula(rng, atoms, depth - 1); };
        // Bounds are drawn independently from -1 to 3, so negative and reversed ranges such as
        // 3..1 occur on purpose of the draw and exercise the results for empty intervals.
        std::uniform_int_distribution<int> bound(-1, 3);
        switch (op) {
        case AND:
        case OR:
        case IMPLIES:
        case IFF:
        case XOR:
        case XNOR:
        case EU:
        case AU:
            return find(op, sub(), sub());
        case EBU:
        case ABU:
            // The bounded until wraps an ordinary EU or AU node and puts the range beside it, the
            // same shape that the oracle takes apart.
            return find(op, find(op == EBU ? EU : AU, sub(), sub()),
                        find(TWODOTS, num(bound(rng)), num(bound(rng))));
        case EBF:
        case EBG:
        case ABF:
        case ABG:
            return find(op, sub(), find(TWODOTS, num(bound(rng)), num(bound(rng))));
        default:
            return find(op, sub());
        }
    }

    StateSet atom_states(const ExplicitModel& m, node_ptr f) {
        StateSet result;
        for (int s = 0; s < m.state_count(); ++s) {
            // The atoms were expanded when they were collected, so they can be evaluated directly.
            if (eval(f, m.states[(size_t)s]).b) {
                result.insert(s);
            }
        }
        return result;
    }

    // The sets agree on the legal states, or on the reachable ones under the restriction.
    StateSet within(const CtlOracle& oracle, const StateSet& set, bool reachable_only) {
        // Both sides of a comparison pass through here. Under the restriction, a legal but
        // unreachable state is dropped from both, since the evaluator need not be right about it.
        return oracle.meet(set, reachable_only ? oracle.meet(oracle.reachable, oracle.legal)
                                               : oracle.legal);
    }
};

TEST_F(CtlEvalOracleTest, RandomFormulasMatchTheGraphAlgorithms) {
    // The fixed seed lets a failing formula come up again when the same build is rerun.
    std::mt19937 rng(75);
    for (const Atoms& row : atom_table) {
        const fsm_test::Fixture* fixture = nullptr;
        for (const fsm_test::Fixture& f : fsm_test::fixtures) {
            if (std::string(f.name) == row.fixture) {
                fixture = &f;
            }
        }
        ASSERT_NE(nullptr, fixture);
        for (size_t justice_count = 0; justice_count <= 2; ++justice_count) {
            std::vector<const char*> justice(row.justice.begin(),
                                             row.justice.begin() + (long)justice_count);
            ASSERT_NO_FATAL_FAILURE(reload(with_justice(fixture->model, justice)));
            // The explicit machine and the oracle depend on the model and its justice sets but not
            // on the option, so one pair serves both passes below.
            ExplicitModel m = explicit_model();
            std::vector<node_ptr> atoms;
            for (const char* text : row.atoms) {
                atoms.push_back(expanded(text));
            }
            CtlOracle oracle(m, [&](node_ptr f) { return atom_states(m, f); });
            for (bool reachable_only : {true, false}) {
                reachable_only ? set_use_reachable_states(opts) : unset_use_reachable_states(opts);
                build_machine();
                // The pointer is read after the rebuild, because the machine built for the
                // previous setting is no longer the one under test.
                BddFsm_ptr fsm = model_fsm;
                for (int round = 0; round < 14; ++round) {
                    // Depths cycle through 1, 2 and 3. Over four models, three justice counts and
                    // two settings, 14 rounds give 336 formulas.
                    node_ptr f = random_formula(rng, atoms, 1 + round % 3);
                    std::string where = std::string(row.fixture) + ", " +
                                        std::to_string(justice_count) + " justice, " +
                                        (reachable_only ? "reachable: " : "all states: ") +
                                        shown(f);
                    DdHeld result(dd, eval_ctl_spec(fsm, bdd_enc, f, nullptr));
                    EXPECT_EQ(within(oracle, oracle.eval(f), reachable_only),
                              within(oracle, states_of(m, result.get()), reachable_only))
                        << where;
                }
                for (int round = 0; round < 6; ++round) {
                    // Even rounds test MIN and odd ones MAX. The operands stay shallow: in rounds
                    // 0 to 2 both are atoms, in round 3 only the first has an operator, and in
                    // rounds 4 and 5 both do.
                    node_ptr f = find(round % 2 == 0 ? MINU : MAXU,
                                      random_formula(rng, atoms, round / 3),
                                      random_formula(rng, atoms, round / 4));
                    take_errors();
                    // The numbers are compared without any restriction: the oracle measures
                    // between reachable states in both passes, so the option must not change the
                    // result.
                    EXPECT_EQ(oracle.compute(f), eval_compute(fsm, bdd_enc, f, nullptr))
                        << row.fixture << ", " << justice_count << " justice: " << shown(f);
                }
            }
        }
    }
    set_use_reachable_states(opts);
}

} // namespace
