#include "tests/addons/zentrov/enc/zent_enc_env.h"

#include "core/node/node.h"
#include "core/wff/expr_mgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using ZentEncSmtlib = ZentEncEnv;

// A temporary stream with its whole text at hand.
struct TempFile {
    FILE* f = std::tmpfile();
    ~TempFile() {
        if (f != nullptr) {
            std::fclose(f);
        }
    }
    std::string text() {
        std::fflush(f);
        std::rewind(f);
        std::string out;
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            out.push_back((char)c);
        }
        std::rewind(f);
        return out;
    }
    // Replaces the content by the given text, positioned at the start.
    FILE* with(const std::string& content) {
        std::fputs(content.c_str(), f);
        std::rewind(f);
        return f;
    }
};

// Variables of every kind the encoder declares, and names the printers must quote or keep.
void declare_model(ZentEncEnv& t) {
    t.state_var("b", t.boolean());
    t.state_var("x", t.integer());
    t.state_var("y", t.integer());
    t.state_var("u", t.word(8));
    t.state_var("s", t.word(6, true));
    t.state_var("proc1.c", t.integer());
    t.state_array(
        "a", [&] { return t.integer(); }, 1, 2);
}

const char* const PREDICATES[] = {
    "b & !next(b)",
    "x + 2 * y <= 7 | x = next(y)",
    "(x < y) -> (y > 3 xor b)",
    "x - y >= -4 & x != 3000",
    "(b ? x : y) = next(x) * 3",
    "u + 0ud8_3 < next(u) | (u & 0ud8_15) = 0ud8_1",
    "s < 0sd6_0 & s * 0sd6_3 >= 0sd6_2",
    "(u >> 0ud8_2) = u[7:2] :: 0ud2_0",
    "proc1.c = a[2] & a[1] < next(proc1.c)",
};

// An expression and the one read back encode to the same solver term.
void expect_same_term(ZentEncEnv& t, ZentEnc_ptr enc, node_ptr expr, node_ptr back,
                      const std::string& how) {
    ASSERT_NE(nullptr, back) << how;
    zent_term written = ZentEnc_expr_to_term(enc, expr);
    zent_term read = ZentEnc_expr_to_term(enc, back);
    EXPECT_EQ(written.repr, read.repr)
        << how << ": " << t.shown(expr) << " came back as " << t.shown(back);
    // Equal meaning too, should the terms ever differ in shape.
    EXPECT_EQ(0, t.solve_under(enc, ExprMgr_not(t.exprs, ExprMgr_iff(t.exprs, expr, back))))
        << how << ": " << t.shown(expr);
}

TEST_F(ZentEncSmtlib, SingleFormulasRoundTripThroughSmtlib1) {
    declare_model(*this);
    ZentEnc_ptr enc = encoder();
    for (const char* text : PREDICATES) {
        if (std::string(text).find('[') != std::string::npos) {
            continue;
        }
        node_ptr expr = parse(text);
        std::string error = error_of([&] {
            {
                TempFile file;
                ASSERT_EQ(0, ZentEnc_write_smt_formula(enc, expr, "formula one", file.f)) << text;
                std::string written = file.text();
                EXPECT_EQ(0u, written.rfind(";; formula one\n", 0)) << written;
                expect_same_term(*this, enc, expr, ZentEnc_read_smt_formula(enc, file.f, false),
                                 std::string("named, ") + text);
            }
            {
                TempFile file;
                ASSERT_EQ(0, ZentEnc_dump_expr(enc, expr, file.f)) << text;
                std::string written = file.text();
                EXPECT_EQ(std::string::npos, written.find(";;")) << written;
                expect_same_term(*this, enc, expr, ZentEnc_read_smt_formula(enc, file.f, false),
                                 std::string("dumped, ") + text);
            }
        });
        EXPECT_EQ("no error", error) << text;
    }
}

TEST_F(ZentEncSmtlib, FormulaListsRoundTripThroughSmtlib2) {
    declare_model(*this);
    ZentEnc_ptr enc = encoder();
    std::vector<node_ptr> formulas;
    std::vector<std::string> name_texts;
    for (const char* text : PREDICATES) {
        formulas.push_back(parse(text));
        name_texts.push_back("p" + std::to_string(formulas.size()));
    }
    std::vector<const char*> names;
    for (const std::string& n : name_texts) {
        names.push_back(n.c_str());
    }
    TempFile file;
    ASSERT_EQ(0, ZentEnc_write_smt_formulas(enc, (int)formulas.size(), formulas.data(),
                                            names.data(), file.f));
    std::string script = file.text();

    // Each formula comes back under its name, in order.
    zent_env zenv = ZentEnc_get_environment(enc);
    size_t n = 0;
    char** read_names = nullptr;
    zent_term* terms = nullptr;
    ASSERT_EQ(0, zent_named_list_from_smtlib2_file(zenv, file.f, &n, &read_names, &terms));
    ASSERT_EQ(formulas.size(), n) << script;
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(name_texts[i], read_names[i]);
        expect_same_term(*this, enc, formulas[i], ZentEnc_term_to_untimed_expr(enc, terms[i]),
                         "listed " + name_texts[i]);
        free(read_names[i]);
    }
    free(read_names);
    free(terms);

    // The list holds definitions, no assertion: read as one formula it is true.
    std::rewind(file.f);
    EXPECT_EQ(ExprMgr_true(exprs), ZentEnc_read_smt_formula(enc, file.f, true));

    // A script asserting their conjunction reads back as it.
    node_ptr conjunction = ExprMgr_true(exprs);
    for (node_ptr e : formulas) {
        conjunction = ExprMgr_and(exprs, conjunction, e);
    }
    TempFile asserted;
    ASSERT_EQ(0, zent_to_smtlib2_file(zenv, ZentEnc_expr_to_term(enc, conjunction), asserted.f));
    std::rewind(asserted.f);
    expect_same_term(*this, enc, conjunction, ZentEnc_read_smt_formula(enc, asserted.f, true),
                     "whole script");
}

TEST_F(ZentEncSmtlib, FailuresAreLibraryErrorsOrCodes) {
    declare_model(*this);
    ZentEnc_ptr enc = encoder();

    // SMT-LIB 1 has no quoted symbols: an element name is escaped on the way out and is no
    // longer the encoder's variable on the way in.
    TempFile escaped;
    ASSERT_EQ(0, ZentEnc_dump_expr(enc, parse("a[2] = 1"), escaped.f));
    std::rewind(escaped.f);
    std::string refused_name = error_of([&] { ZentEnc_read_smt_formula(enc, escaped.f, false); });
    EXPECT_NE(std::string::npos, refused_name.find("was not declared by the encoder"))
        << refused_name;

    struct Refusal {
        const char* content;
        bool smtlib2;
        const char* message;
    } refusals[] = {
        {"(declare-fun x__AT0 () Int)\n(assert (< x__AT0", true, "ZentEnc_read_smt_formula"},
        {"(benchmark b :formula (and", false, "ZentEnc_read_smt_formula"},
        {"(assert (> q__AT0 0))", true, "ZentEnc_read_smt_formula"},
        // Readable, but over a variable this encoder never declared.
        {"(declare-fun z () Int)\n(assert (> z 0))", true, "was not declared by the encoder"},
        {"(benchmark b :extrafuns ((z Int)) :formula (> z 0))", false,
         "was not declared by the encoder"},
    };
    for (const Refusal& r : refusals) {
        TempFile file;
        std::string error =
            error_of([&] { ZentEnc_read_smt_formula(enc, file.with(r.content), r.smtlib2); });
        EXPECT_NE(std::string::npos, error.find(r.message)) << r.content << ": " << error;
    }

    // A refused expression writes nothing.
    TempFile refused;
    std::string error = error_of(
        [&] { ZentEnc_write_smt_formula(enc, parse("x / (1 - 1) = 2"), "bad", refused.f); });
    EXPECT_NE(std::string::npos, error.find("Division by zero: ")) << error;
    EXPECT_EQ("", refused.text());

    // A stream that cannot be written gives a failure code, not an error.
    FILE* read_only = std::fopen("/dev/null", "r");
    ASSERT_NE(nullptr, read_only);
    node_ptr p = parse("x < y");
    EXPECT_NE(0, ZentEnc_write_smt_formula(enc, p, "p", read_only));
    EXPECT_NE(0, ZentEnc_dump_expr(enc, p, read_only));
    const char* name = "p";
    EXPECT_NE(0, ZentEnc_write_smt_formulas(enc, 1, &p, &name, read_only));
    std::fclose(read_only);

    // The encoder goes on.
    EXPECT_EQ(0, solve_under(enc, parse("x < y & y < x")));
    EXPECT_EQ(1, solve_under(enc, parse("x < y")));
}

} // namespace
