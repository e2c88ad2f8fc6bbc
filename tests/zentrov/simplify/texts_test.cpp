// The texts that are part of the interface, in one table.
#include "zentrov/simplify/normalizer.h"
#include "zentrov/simplify/termaig.h"
#include "zentrov/simplify/termsimplifications.h"

#include "tests/zentrov/simplify/simplifytesting.h"

namespace {

using namespace simplifytesting;

// Pins the exact wording of messages, log lines and rule signatures by setting each produced text
// beside its expected one and comparing the pairs. The test first gathers what needs some setup,
// an exception's message and two simplifiers, and then builds the table, where one row runs a
// whole rewrite through rewrite_log. A reworded text in the simplifier shows up here as a failed
// row.
class Texts : public Simplifying {};

// The log of one rewrite of bvand(x, x) by a rule with the given text.
std::string rewrite_log(TermManager& tm, const Term* t, const Term* result) {
    struct Rule : zent::TermNormalizer::norm_fun {
        explicit Rule(const Term* result) : result(result) {}
        zent::SymbolTag::tag get_applicant() const override { return zent::SymbolTag::BV_AND; }
        // Ignores the term it is handed and gives back the stored result, so the caller of
        // rewrite_log decides what the rewrite yields.
        bool operator()(TermManager*, const Term*, const Term** out) const override {
            *out = result;
            return true;
        }
        // The log line repeats this text, so the expected row in the table must match it character
        // for character.
        std::string get_signature() const override { return "rewrite(bvand(t, t_0), ) >> t"; }
        const Term* result;
    };
    zent::TermNormalizer norm(&tm);
    CapturedLog log(3);
    norm.set_logger(&log.logger);
    norm.register_rule(new Rule(result));
    norm.normalize(t);
    return log.out.str();
}

TEST_F(Texts, Table) {
    std::string refusal;
    try {
        zent::termsimpl::NotSimpl second;
        // If nothing is thrown, refusal stays empty and the first row fails.
        simplifier->register_simplification(zent::SymbolTag::EQ, &second);
    } catch (const zent::Exception& e) {
        refusal = e.get_msg();
    }
    const Term* x = bv_var("x", 4);
    const Term* t = raw([&] { return tm.make_bv_and(x, x); });
    zent::TermNormalizer pre(&tm);
    zent::register_preprocessing_normalizations(&pre, false, true, nullptr);
    zent::TermAigSimplifier aig(&tm, nullptr);
    const std::pair<std::string, std::string> rows[] = {
        {refusal, "simplification for SymbolTag::EQ already registered"},
        {rewrite_log(tm, t, x),
         "TermNormalizer - normalizing with rewrite(bvand(t, t_0), ) >> t\n" +
             tm.to_shallow_str_literal(t) + " ===> " + tm.to_shallow_str_literal(x) + "\n"},
        {pre.get_rules(zent::SymbolTag::EQ)[0]->get_signature(),
         "(store (store a i v) ...) >> (store a i v)"},
        {pre.get_rules(zent::SymbolTag::ARRAY_READ)[0]->get_signature(),
         "(select (store a i v) ...) >> (select a i)"},
        {pre.get_global_rules()[0]->get_signature(), "(and ... t ... (not t)) >> false"},
        {aig.aig2str(aig.get_aig_manager()->aig_true()), "v0\n"},
    };
    // EXPECT_EQ lets the loop go on, so one changed text does not hide the rows after it.
    for (const auto& row : rows) {
        EXPECT_EQ(row.first, row.second);
    }
}

} // namespace
