// The brannoc program on real and word constants: a real constant is compared with an integer or
// another real by its value, in a property as in a transition, under every engine; what the
// diagrams cannot compare exactly, and a word constant outside its width, is an error naming its
// line, never a verdict.

#include "tests/brannoc/random_models.h"
#include "tests/brannoc/smv_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::ProgramOutcome;

// x counts 0, 1, 2, 3 and again; line 4 holds the given text.
std::string counter(const std::string& line4,
                    const std::string& next = "next(x) := (x + 1) mod 4;") {
    return "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0; " + next + "\n" + line4 + "\n";
}

struct ConstantCase {
    const char* name;
    std::string model;
    // The verdict of every property, or empty when line 4 is refused with the error below.
    const char* verdict;
    const char* error;
};

class BrannocConstants : public brannoc_models::ProgramTest {
protected:
    // Each case under the diagrams and under -bmc, which claims only what it refutes or proves.
    void check(const std::vector<ConstantCase>& cases) {
        for (const ConstantCase& c : cases) {
            for (bool bmc : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (bmc ? " -bmc" : ""));
                const std::string path = write("model.smv", c.model);
                const ProgramOutcome run =
                    bmc ? this->run({"-bmc", path}) : this->run({path});
                if (*c.verdict == '\0') {
                    EXPECT_EQ(1, run.status) << run.err;
                    EXPECT_NE(std::string::npos,
                              run.err.find("file " + path + ": line 4: " + c.error))
                        << run.err;
                    EXPECT_EQ(std::string::npos, run.out.find(" is ")) << run.out;
                    continue;
                }
                EXPECT_EQ(0, run.status) << run.err;
                size_t reported = 0;
                for (const brannoc_reports::Report& report :
                     brannoc_reports::reports_of({}, {}, run.out)) {
                    if (report.line.rfind("-- cannot prove ", 0) != 0) {
                        EXPECT_EQ(c.verdict, report.value) << report.line;
                        ++reported;
                    }
                }
                // Each case has an LTL property or none that bounded checking could claim.
                if (!bmc || std::string(c.verdict) == "false") {
                    EXPECT_LT(0u, reported) << run.out;
                }
            }
        }
    }
};

TEST_F(BrannocConstants, RealConstantsCompareByValue) {
    check({
        {"variable", counter("INVARSPEC x != 1.0\nLTLSPEC G x != 1.0\nSPEC AG x != 1.0"), "false",
         ""},
        {"decimal", counter("INVARSPEC 2.0 = 2\nLTLSPEC G 2.0 = 2"), "true", ""},
        {"exponent", counter("INVARSPEC 1e3 = 1000 & 100e-2 = 1\nSPEC AG 1.5E1 = 15"), "true", ""},
        {"zeros", counter("INVARSPEC 1.5 = 1.50 & 0.0 = 0\nLTLSPEC G 1.5 = 1.50"), "true", ""},
        {"fractions", counter("INVARSPEC f'1/2 = f'2/4 & f'3/2 = 1.5\nLTLSPEC G f'4/2 = 2"), "true",
         ""},
        {"unequal", counter("INVARSPEC 1.5 != 1.50\nLTLSPEC G 2.0 = 3\nSPEC AG f'1/3 = 0.33"),
         "false", ""},
        {"ordered", counter("INVARSPEC x < 4.0\nLTLSPEC G x >= 0.0"), "true", ""},
        {"floor", counter("INVARSPEC floor(1.5) = 1 & floor(f'7/2) = 3.0"), "true", ""},
        {"define",
         counter("DEFINE d := case x = 0 : 1.50; x = 1 : 1.5e0; TRUE : 2.0; esac;\n"
                 "INVARSPEC d = 1.5 | d = 2\nLTLSPEC G (d = f'3/2 | d = 2)"),
         "true", ""},
        {"guard",
         counter("INVARSPEC x != 2\nLTLSPEC G x != 2\nSPEC AG x != 2",
                 "next(x) := case x = 1.0 : 3; TRUE : (x + 1) mod 4; esac;"),
         "true", ""},
        {"constraints",
         "MODULE main\nVAR x : 0..3;\nINIT x = 0.0\nTRANS next(x) = case x = 1.0 : 3.0; TRUE : (x + "
         "1) mod 4; esac\nINVARSPEC x != 2\nSPEC AG x != 2\nLTLSPEC G x != 2\n",
         "true", ""},
        {"constraints reaching a state",
         "MODULE main\nVAR x : 0..3;\nINIT x = 0.0\nTRANS next(x) = case x = 1.0 : 3.0; TRUE : (x + "
         "1) mod 4; esac\nLTLSPEC G x != 3\nSPEC AG x != 3\n",
         "false", ""},
        {"guard of a reached state",
         counter("INVARSPEC x != 3\nLTLSPEC G x != 3\nSPEC AG x != 3",
                 "next(x) := case x = 1.0 : 3; TRUE : (x + 1) mod 4; esac;"),
         "false", ""},
    });
}

TEST_F(BrannocConstants, WhatCannotBeComparedIsRefused) {
    check({
        {"order of a fraction", counter("INVARSPEC x < 1.5"), "",
         "not suitable constants for operator '<' : "},
        {"beyond the exact range", counter("INVARSPEC x = 1e400"), "",
         "real constant 1e400 has no value the encoding compares exactly"},
        {"too precise", counter("INVARSPEC x = 1.0000000000000000000001"), "",
         "real constant 1.0000000000000000000001 has no value the encoding compares exactly"},
        {"no value", counter("LTLSPEC G x != f'1/0"), "",
         "real constant f'1/0 has no value the encoding compares exactly"},
    });
}

TEST_F(BrannocConstants, WordConstantsOutsideTheirWidthAreRefused) {
    const char* const not_representable =
        "value specifier of swconst/uwconst operator is not representable with provided width";
    check({
        {"negative unsigned", counter("INVARSPEC uwconst(-1, 8) = 0ud8_255"), "",
         not_representable},
        {"negative unsigned of 64 bits", counter("INVARSPEC uwconst(-1, 64) != 0ud64_0"), "",
         not_representable},
        {"beyond the width", counter("INVARSPEC uwconst(256, 8) = 0ud8_0"), "", not_representable},
        {"beyond the signed width", counter("INVARSPEC swconst(-129, 8) = -0sd8_1"), "",
         not_representable},
        {"within", counter("INVARSPEC uwconst(255, 8) = 0ud8_255 & swconst(-1, 8) = -0sd8_1"),
         "true", ""},
    });
}

} // namespace
