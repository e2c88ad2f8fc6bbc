// Mode 2 (the interval solver) through the flat interface on random
// incremental scripts: Float16 and Float32 scripts agree with mode 1 and
// with z3 and cvc5 where they are installed; scripts mixing bit-vectors end
// with the verdict of mode 1 or in an error, never with another verdict.
#include "tests/zentrov/theory/fp/fp_flatrun.h"
#include "tests/zentrov/theory/fp/fp_scripts.h"
#include "tests/zentrov/theory/fp/fpbv_peers.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace fpscripts;

// Not yet run to the end: the interval search may not end on some scripts.

const std::vector<std::pair<std::string, std::string>> kMode2Options{
    {"theory.fp.acdcl_conflict_generalization", "2"}};

void compare_with_peers(unsigned seed, const Format& format, const Format& other, int scripts,
                        int steps) {
    const std::vector<Peer> peers = installed_peers();
    Generator generator(seed, false, false);
    ScriptFile file;
    int answers[2] = {0, 0};
    for (int n = 0; n < scripts; ++n) {
        const Script script = generator.script(format, other, steps);
        const std::string text = script.text("QF_FP");
        const std::vector<std::string> ours = FlatRun(2, 0, kMode2Options).run(script);
        const std::vector<std::string> eager = FlatRun(1, 0).run(script);
        EXPECT_EQ(eager, ours) << "script " << n << "\n" << text;
        for (const std::string& v : ours) {
            answers[v == "sat" ? 1 : 0] += 1;
        }
        for (const Peer& peer : peers) {
            const std::vector<std::string> theirs = run_peer(peer, file, text);
            ASSERT_LE(theirs.size(), ours.size()) << peer.name << ", script " << n << "\n" << text;
            for (std::size_t k = 0; k < theirs.size(); ++k) {
                if (is_verdict(theirs[k])) {
                    EXPECT_EQ(theirs[k], ours[k])
                        << peer.name << ", script " << n << ", check " << k << "\n"
                        << text;
                }
            }
        }
    }
    EXPECT_GT(answers[0], 0) << "no unsat answer";
    EXPECT_GT(answers[1], 0) << "no sat answer";
    if (peers.empty()) {
        std::cout << "neither z3 nor cvc5 is installed: verdicts checked against mode 1\n";
    }
}

TEST(AcdclDifferential, DISABLED_Float16Scripts) {
    compare_with_peers(16u, Format{5, 10}, Format{3, 4}, 10, 10);
}

TEST(AcdclDifferential, DISABLED_Float32Scripts) {
    compare_with_peers(32u, Format{8, 23}, Format{5, 10}, 4, 6);
}

TEST(AcdclDifferential, DISABLED_MixedBitVectorScriptsAreNeverWrong) {
    Generator generator(77u, true, false);
    int decided = 0;
    for (int n = 0; n < 10; ++n) {
        const Script script = generator.script(Format{3, 4}, Format{2, 3}, 8);
        const std::vector<std::string> ours = FlatRun(2, 0, kMode2Options, true).run(script);
        const std::vector<std::string> eager = FlatRun(1, 0).run(script);
        // After an error the environment's later answers are not compared.
        for (std::size_t k = 0; k < ours.size() && ours[k] != "unknown"; ++k) {
            EXPECT_EQ(eager[k], ours[k]) << "script " << n << ", check " << k << "\n"
                                         << script.text("QF_BVFP");
            ++decided;
        }
    }
    EXPECT_GT(decided, 0);
}

} // namespace
