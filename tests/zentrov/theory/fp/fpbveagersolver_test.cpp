// The eager solver across push and pop, through the flat interface in every
// bit-blast mode: atoms of a popped frame whose encodings an earlier atom
// (or the same frame) made first, and a float of the outer frame asked for
// its bits inside the popped one, leave the encodings and bits of the outer
// frame alone. Every sat model is checked by the tests' own evaluator, and
// the checks after the pop must see the outer frame's constraints.
#include "tests/zentrov/theory/fp/fp_flatrun.h"
#include "tests/zentrov/theory/fp/fp_scripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fpscripts;

const Format small{3, 4};

ExprP leaf(Expr::Op op, const std::string& name, const Value& value) {
    auto e = std::make_shared<Expr>();
    e->op = op;
    e->name = name;
    e->value = value;
    e->format = value.format;
    return e;
}

ExprP fvar(const std::string& name) {
    Value v;
    v.kind = Value::FLOAT;
    v.format = small;
    return leaf(Expr::VAR, name, v);
}

ExprP bvar(const std::string& name) {
    return leaf(Expr::VAR, name, Value());
}

// A float of the small format by its bit pattern.
ExprP fbits(std::uint64_t bits) {
    Value v;
    v.kind = Value::FLOAT;
    v.format = small;
    v.bits = bits;
    return leaf(Expr::FCONST, "", v);
}

ExprP bvvar(const std::string& name, unsigned width) {
    Value v;
    v.kind = Value::BV;
    v.width = width;
    return leaf(Expr::VAR, name, v);
}

ExprP bvconst(std::uint64_t value, unsigned width) {
    Value v;
    v.kind = Value::BV;
    v.bits = value;
    v.width = width;
    return leaf(Expr::BVCONST, "", v);
}

ExprP rtz() {
    Value v;
    v.kind = Value::RM;
    v.bits = 1;
    return leaf(Expr::RMCONST, "", v);
}

ExprP app(Expr::Op op, std::vector<ExprP> args, Format f = Format{0, 0}) {
    auto e = std::make_shared<Expr>();
    e->op = op;
    e->args = std::move(args);
    e->format = f;
    return e;
}

struct Case {
    const char* name;
    Script script;
    std::vector<std::string> verdicts;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    const Declaration x0{"x0", "fp", small, 0, small.sort()};
    const Declaration x2{"x2", "fp", small, 0, small.sort()};
    const Declaration p0{"p0", "bool", small, 0, "Bool"};
    const Command push{Command::PUSH, nullptr};
    const Command pop{Command::POP, nullptr};
    const Command check{Command::CHECK, nullptr};
    auto assertion = [](ExprP f) { return Command{Command::ASSERT, std::move(f)}; };
    {
        // The popped frame's atoms come from an if-then-else chain; several
        // share an encoding with one told before them (the false term, an
        // equality with the same constant), and the frame is retracted in
        // the reverse order of the tells.
        Script s;
        s.format = small;
        s.declarations = {x0, x2, p0};
        s.commands = {
            assertion(bvar("p0")),
            assertion(app(Expr::IMPLIES,
                          {app(Expr::OR, {app(Expr::FP_LEQ, {fvar("x2"), fbits(0x9a)}), bvar("p0")}),
                           app(Expr::IS_SUBNORMAL, {fvar("x0")})})),
            check,
            push,
            assertion(app(Expr::FP_EQ,
                          {fbits(0x92), app(Expr::NEG, {app(Expr::MIN, {fvar("x2"), fbits(0x78)},
                                                            small)},
                                            small)})),
            check,
            pop,
            check,
            // Subnormal and zero at once: only the bits of the outer frame's
            // atom tell this apart from a fresh x0.
            assertion(app(Expr::IS_ZERO, {fvar("x0")})),
            check,
        };
        all.push_back({"atoms sharing encodings in a popped frame", s,
                       {"sat", "sat", "sat", "unsat"}});
    }
    {
        // x0 is encoded in the outer frame; inside the pushed one, after an
        // atom of that frame, the bit-vector side asks for x0's bits.
        const Declaration b0{"b0", "bv", small, 4, "(_ BitVec 4)"};
        Script s;
        s.format = small;
        s.declarations = {x0, x2, p0, b0};
        const ExprP zero = fbits(0);
        s.commands = {
            assertion(app(Expr::FP_LT, {fvar("x0"), zero})),
            check,
            push,
            assertion(app(Expr::IS_ZERO, {fvar("x2")})),
            // -7 <= x0 <= 7 implies to_sbv(RTZ, x0) = b0, and b0 = -1.
            assertion(app(Expr::TO_SBV_EQ,
                          {fbits(0xdc), fbits(0x5c), rtz(), fvar("x0"), bvvar("b0", 4)})),
            assertion(app(Expr::EQ, {bvvar("b0", 4), bvconst(0xf, 4)})),
            check,
            pop,
            assertion(app(Expr::FP_GT, {fvar("x0"), zero})),
            check,
        };
        all.push_back({"outer float asked for its bits in a popped frame", s,
                       {"sat", "sat", "unsat"}});
    }
    return all;
}

TEST(FpBvEagerSolverFrames, PoppedFramesLeaveTheOuterEncodings) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + "\n" + c.script.text("ALL"));
        for (int mode = 0; mode < 2; ++mode) {
            for (int bit_blast_mode = 0; bit_blast_mode < 3; ++bit_blast_mode) {
                FlatRun run(mode, bit_blast_mode);
                EXPECT_EQ(c.verdicts, run.run(c.script))
                    << "mode " << mode << ", bit-blast mode " << bit_blast_mode;
            }
        }
    }
}

} // namespace
