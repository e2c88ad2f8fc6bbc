// The SMT-LIB 2 driver on random floating-point scripts over small formats,
// alone, mixed with bit-vectors and with a function over floats, against z3
// and cvc5 where they are installed: every check-sat is answered sat or
// unsat, as every peer that decides the same check answers it.
#include "tests/support/run_program.h"
#include "tests/zentrov/theory/fp/fp_scripts.h"
#include "tests/zentrov/theory/fp/fpbv_peers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fpscripts;

TEST(ZentrovSmt2FpDifferential, RandomScriptsAnswerAsThePeers) {
    const std::vector<Peer> peers = installed_peers();
    ScriptFile file;
    int compared = 0;
    int answers[2] = {0, 0};
    const struct {
        bool mixed;
        bool uf;
    } families[] = {{false, false}, {true, false}, {false, true}};
    for (int k = 0; k < 3; ++k) {
        Generator generator(1000u + static_cast<unsigned>(k), families[k].mixed, families[k].uf);
        for (int n = 0; n < 4; ++n) {
            const Format format = n % 2 ? Format{5, 10} : Format{3, 4};
            const Format other = n % 2 ? Format{3, 4} : Format{2, 3};
            const std::string script = generator.script(format, other, 10).text("ALL");
            const test_support::ProgramOutcome o =
                test_support::run_program(ZENTROV_SMT2_PATH, "zentrov_smt2", {file.write(script)});
            EXPECT_EQ(0, o.status) << script << o.out << o.err;
            const std::vector<std::string> ours = lines_of(o.out);
            for (const std::string& answer : ours) {
                ASSERT_TRUE(is_verdict(answer)) << answer << "\n" << script;
                answers[answer == "sat" ? 1 : 0] += 1;
            }
            for (const Peer& peer : peers) {
                const std::vector<std::string> theirs = run_peer(peer, file, script);
                // A peer that stops early decides the checks it answered.
                ASSERT_LE(theirs.size(), ours.size()) << peer.name << "\n" << script;
                for (std::size_t i = 0; i < theirs.size(); ++i) {
                    if (is_verdict(theirs[i])) {
                        EXPECT_EQ(theirs[i], ours[i]) << peer.name << ", check " << i << "\n"
                                                      << script;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(answers[0], 0);
    EXPECT_GT(answers[1], 0);
    if (!peers.empty()) {
        EXPECT_GT(compared, 20);
    }
}

} // namespace
