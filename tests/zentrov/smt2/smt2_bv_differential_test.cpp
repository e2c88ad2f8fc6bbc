// The SMT-LIB 2 driver on random QF_BV scripts at widths 8 to 64 against z3
// and cvc5, run as peer programs where they are installed: every check-sat
// is answered sat or unsat, and each answer is the one of every peer that
// decides the same check.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace bv_differential {

// Writes random bit-vector scripts from a fixed seed, runs each through the driver and then
// through the installed peers, and compares the answers by position, the k-th output line standing
// for the k-th check. The generator builds terms and formulas by mutual recursion and keeps every
// term at the declared width. A single temporary file carries the script to each program in turn,
// so a run must end before the next write. A second test needs no peers: it holds small
// mixed-theory scripts against fixed answers.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline gives no extra empty entry for a final newline, so "sat\nunsat\n" becomes two lines
    // and the count matches the checks.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// An exact match: "unknown", "timeout" and error lines are no verdicts.
bool is_verdict(const std::string& line) {
    return line == "sat" || line == "unsat";
}

// A script file in /tmp, removed with the object.
class ScriptFile {
public:
    ScriptFile() {
        // mkstemp writes the real name over the X's, so this must be a writable array, and path_
        // is taken from it only afterwards.
        char name[] = "/tmp/zentrov_smt2_bv_XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    ~ScriptFile() { unlink(path_.c_str()); }
    // A copy would share the path, and the first destructor to run would remove the file under the
    // other object.
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before a program is started on it. The returned reference lasts as long as this object;
    // a later write keeps the path but replaces the text.
    const std::string& write(const std::string& text) {
        std::ofstream(path_, std::ios::trunc) << text;
        return path_;
    }

private:
    std::string path_;
};

// Random scripts: variables of one width, terms over every operator of the
// logic with the width changed and restored inside (extraction,
// extension, concatenation), push, pop and checks under assumptions.
class BvScriptGenerator {
public:
    explicit BvScriptGenerator(unsigned seed) : rng_(seed), width_(8) {}

    // The width must be at least 2, because term() draws from below(width - 1) and a modulus of 0
    // is undefined.
    std::string script(unsigned width, int steps) {
        width_ = width;
        std::string s = "(set-logic QF_BV)\n";
        for (int k = 0; k < 3; ++k) {
            s += "(declare-fun x" + std::to_string(k) + " () (_ BitVec " + std::to_string(width) +
                 "))\n";
        }
        s += "(declare-fun p0 () Bool)\n(declare-fun p1 () Bool)\n";
        int depth = 0;
        for (int i = 0; i < steps; ++i) {
            const unsigned choice = below(12);
            if (choice < 6) {
                s += "(assert " + formula(2) + ")\n";
            } else if (choice < 8) {
                ++depth;
                s += "(push 1)\n";
            } else if (choice < 9 && depth > 0) {
                --depth;
                s += "(pop 1)\n";
            } else if (choice < 10) {
                s += std::string("(check-sat-assumptions (") + (below(2) ? "p0" : "(not p0)") +
                     " " + (below(2) ? "p1" : "(not p1)") + "))\n";
            } else {
                s += "(check-sat)\n";
            }
        }
        // The closing check gives every script at least one answer to compare.
        return s + "(check-sat)\n";
    }

private:
    // Gives 0 to n - 1; n must not be 0.
    unsigned below(unsigned n) { return rng_() % n; }
    std::string w(unsigned n) const { return std::to_string(n); }

    // Three draws in five give the edge values 0, 1 and all ones, the others random bits. At width
    // 8 all ones is masked to 255 and printed as (_ bv255 8).
    std::string constant(unsigned width) {
        std::uint64_t v = 0;
        switch (below(5)) {
        case 0:
            v = 0;
            break;
        case 1:
            v = 1;
            break;
        case 2:
            v = ~std::uint64_t(0);
            break;
        default:
            v = (std::uint64_t(rng_()) << 32) | rng_();
        }
        // Width 64 skips the mask, since shifting a 64-bit value by 64 is undefined.
        if (width < 64) {
            v &= (std::uint64_t(1) << width) - 1;
        }
        return "(_ bv" + std::to_string(v) + " " + w(width) + ")";
    }

    // The names x0 to x2 must match the three declarations in script().
    std::string leaf() { return below(3) == 0 ? constant(width_) : "x" + std::to_string(below(3)); }

    // A term of the scripts' width.
    std::string term(int depth) {
        // Each nested call passes depth - 1, also through formula() in the ite case, so the
        // recursion ends here at the latest.
        if (depth == 0 || below(5) == 0) {
            return leaf();
        }
        static const char* const cheap[] = {"bvadd", "bvsub",  "bvand", "bvor",   "bvxor", "bvnand",
                                            "bvnor", "bvxnor", "bvshl", "bvlshr", "bvashr"};
        static const char* const costly[] = {"bvmul",  "bvudiv", "bvurem",
                                             "bvsdiv", "bvsrem", "bvsmod"};
        const unsigned k = width_;
        switch (below(9)) {
        case 0:
        case 1:
        case 2:
            // The bound 11 is the length of cheap, as 6 is that of costly below; a changed table
            // needs its bound changed too.
            return std::string("(") + cheap[below(11)] + " " + term(depth - 1) + " " +
                   term(depth - 1) + ")";
        case 3: {
            // Products and quotients of two unknowns only on narrow words,
            // else by a constant: the peers too stay fast.
            const std::string divisor = k <= 16 ? term(depth - 1) : constant(k);
            return std::string("(") + costly[below(6)] + " " + term(depth - 1) + " " + divisor +
                   ")";
        }
        case 4:
            return std::string(below(2) ? "(bvnot " : "(bvneg ") + term(depth - 1) + ")";
        case 5:
            // Amounts run from 0 to k + 1, so full turns and more occur: at width 8 a rotation by
            // 9 equals one by 1.
            return std::string(below(2) ? "((_ rotate_left " : "((_ rotate_right ") +
                   w(below(k + 2)) + ") " + term(depth - 1) + ")";
        case 6:
            return "(ite " + formula(depth - 1) + " " + term(depth - 1) + " " + term(depth - 1) +
                   ")";
        case 7: {
            // The low part, extended back to the width.
            const unsigned low = 1 + below(k - 1);
            return std::string(below(2) ? "((_ zero_extend " : "((_ sign_extend ") + w(k - low) +
                   ") ((_ extract " + w(low - 1) + " 0) " + term(depth - 1) + "))";
        }
        default: {
            // bvcomp yields a single bit, which k - 1 zeros bring back to the width.
            if (below(3) == 0) {
                return "((_ zero_extend " + w(k - 1) + ") (bvcomp " + term(depth - 1) + " " +
                       term(depth - 1) + "))";
            }
            // Both halves are non-empty and add up to k: with k = 8 and cut = 3, bits 7 to 3 give
            // 5 and bits 2 to 0 give 3.
            const unsigned cut = 1 + below(k - 1);
            return "(concat ((_ extract " + w(k - 1) + " " + w(cut) + ") " + term(depth - 1) +
                   ") ((_ extract " + w(cut - 1) + " 0) " + term(depth - 1) + "))";
        }
        }
    }

    std::string atom(int depth) {
        static const char* const comparisons[] = {"bvult", "bvule", "bvugt", "bvuge", "bvslt",
                                                  "bvsle", "bvsgt", "bvsge", "=",     "distinct"};
        if (below(8) == 0) {
            return below(2) ? "p0" : "p1";
        }
        return std::string("(") + comparisons[below(10)] + " " + term(depth) + " " + term(depth) +
               ")";
    }

    std::string formula(int depth) {
        // An early stop hands the remaining depth on to the atom's terms, so a shallow formula may
        // still hold deep terms.
        if (depth == 0 || below(3) == 0) {
            return atom(depth);
        }
        switch (below(5)) {
        case 0:
            return "(not " + formula(depth - 1) + ")";
        case 1:
            return "(and " + formula(depth - 1) + " " + formula(depth - 1) + ")";
        case 2:
            return "(or " + formula(depth - 1) + " " + formula(depth - 1) + ")";
        case 3:
            return "(xor " + formula(depth - 1) + " " + formula(depth - 1) + ")";
        default:
            return "(=> " + formula(depth - 1) + " " + formula(depth - 1) + ")";
        }
    }

    std::mt19937 rng_;
    unsigned width_;
};

struct Peer {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
};

// The peers installed; the standard's name of the check under assumptions.
std::vector<Peer> installed_peers() {
    std::vector<Peer> peers;
    const std::string z3 = test_support::find_on_path("z3");
    if (!z3.empty()) {
        // z3 counts this limit in seconds and for the whole run, so it may stop partway through
        // the checks.
        peers.push_back({"z3", z3, {"-T:60"}});
    }
    const std::string cvc5 = test_support::find_on_path("cvc5");
    if (!cvc5.empty()) {
        // cvc5 counts this limit in milliseconds and for each check; push, pop and repeated checks
        // need its incremental mode.
        peers.push_back({"cvc5", cvc5, {"--lang=smt2", "--incremental", "--tlimit-per=60000"}});
    }
    return peers;
}

std::string for_peers(std::string script) {
    // The opening parenthesis and the final blank keep a plain (check-sat) from matching. The
    // replacement does not contain the searched text, so searching again from the same place
    // cannot loop.
    const std::string ours = "(check-sat-assumptions ";
    for (std::size_t at = script.find(ours); at != std::string::npos; at = script.find(ours, at)) {
        script.replace(at, ours.size(), "(check-sat-assuming ");
    }
    return script;
}

// Failures here are recorded without stopping, and the lines still go back to the caller to be
// judged.
std::vector<std::string> run_ours(ScriptFile& file, const std::string& script) {
    const test_support::ProgramOutcome o =
        test_support::run_program(ZENTROV_SMT2_PATH, "zentrov_smt2", {file.write(script)});
    EXPECT_EQ(0, o.status) << script << o.out << o.err;
    EXPECT_EQ("", o.err) << script;
    return lines_of(o.out);
}

TEST(ZentrovSmt2BvDifferential, RandomScriptsAnswerAsThePeers) {
    const std::vector<Peer> peers = installed_peers();
    if (peers.empty()) {
        GTEST_SKIP() << "neither z3 nor cvc5 is installed";
    }
    BvScriptGenerator generator(20261217u);
    ScriptFile file;
    int compared = 0;
    int sat = 0;
    int unsat = 0;
    for (int n = 0; n < 24; ++n) {
        static const unsigned widths[] = {8, 12, 16, 24, 32, 48, 64};
        const std::string script = generator.script(widths[n % 7], 14);
        const std::vector<std::string> ours = run_ours(file, script);
        for (const std::string& answer : ours) {
            // The driver has to decide each check; "unknown" or an error line ends the test and
            // prints the script.
            ASSERT_TRUE(is_verdict(answer)) << "script " << n << ": " << answer << "\n" << script;
            (answer == "sat" ? sat : unsat) += 1;
        }
        for (const Peer& peer : peers) {
            std::vector<std::string> arguments = peer.arguments;
            arguments.push_back(file.write(for_peers(script)));
            const test_support::ProgramOutcome o =
                test_support::run_program(peer.path, peer.name, arguments);
            std::vector<std::string> theirs = lines_of(o.out);
            // z3 ends with a line of its own when its time runs out, after the answers it gave.
            if (!theirs.empty() && theirs.back() == "timeout") {
                theirs.pop_back();
            }
            // A peer may stop early, and then only its leading answers are compared. More lines
            // than ours would make ours[k] below read past the end, so that ends the test.
            ASSERT_LE(theirs.size(), ours.size()) << peer.name << ", script " << n << "\n"
                                                  << script << o.out << o.err;
            for (std::size_t k = 0; k < theirs.size(); ++k) {
                // A line without a verdict is passed over but keeps its index, so later answers
                // still meet the right check.
                if (is_verdict(theirs[k])) {
                    EXPECT_EQ(theirs[k], ours[k])
                        << peer.name << ", script " << n << ", check " << k << "\n"
                        << script;
                    ++compared;
                }
            }
        }
    }
    // These floors fail a run that proves little, with hardly any check decided by a peer or
    // nearly all answers alike. compared counts per peer, so two peers can count one check twice.
    EXPECT_GT(compared, 100);
    EXPECT_GT(sat, 20);
    EXPECT_GT(unsat, 20);
}

// Bit-vectors are decided, also beside floating point and arrays.
TEST(ZentrovSmt2BvDifferential, BesideFloatingPointAndArrays) {
    ScriptFile file;
    const std::string declarations = "(set-logic ALL)\n(declare-fun b () (_ BitVec 8))\n"
                                     "(declare-fun f () (_ FloatingPoint 8 24))\n"
                                     "(declare-fun a () (Array (_ BitVec 8) (_ BitVec 8)))\n";
    // The unsat rows follow by hand: b below 2 makes b + 1 at most 2, NaN is fp.eq to nothing, and
    // reading back the stored index gives 1, not 2.
    const struct {
        const char* assertion;
        const char* answer;
    } cases[] = {
        {"(bvult (bvmul b b) #x02)", "sat"},
        {"(and (bvult b #x02) (bvugt (bvadd b #x01) #x02))", "unsat"},
        {"(fp.isNaN f)", "sat"},
        {"(and (fp.eq ((_ to_fp 8 24) RTZ b) f) (fp.isNaN f))", "unsat"},
        {"(= (select a b) b)", "sat"},
        {"(= (select (store a b #x01) b) #x02)", "unsat"},
    };
    for (const auto& c : cases) {
        const std::string script = declarations + "(assert " + c.assertion + ")\n(check-sat)\n";
        // Comparing whole vectors also rejects any output line besides the one answer.
        EXPECT_EQ(std::vector<std::string>{c.answer}, run_ours(file, script)) << c.assertion;
    }
}

} // namespace bv_differential
