/*
 * Abstracts formulas and transition images onto a set of predicates and returns the result as a
 * BDD over the predicate variables. An image goes through post_image, which builds the step
 * formula, hands it to an engine's own abstraction as a callback and renames the answer back to
 * current-state variables. The Cartesian engine settles each predicate with solver checks, while
 * the Boolean engines conjoin the predicate equivalences and eliminate every other variable. Each
 * elimination runs inside a QeLanguageScope, which has to be alive during the library call because
 * it holds the kept set and the layer registration.
 */
#include "expression_api/abstractor.h"

#include "addons/src/addons/qe/hybrid/qe_hybrid.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "addons/src/addons/qe/structural/qe_structural.h"
#include "addons/src/addons/qe/zent/qe_zent.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/utils/array.h"
#include "core/utils/entry_points.h"
#include "expression_api/constraint.h"
#include "expression_api/equivalences.h"
#include "expression_api/expression_builder.h"
#include "expression_api/options.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace brannoc {

namespace {

using ExpressionPtr = std::unique_ptr<Expression>;

const ExpressionBuilder& builder() {
    return ExpressionBuilder::get_instance();
}

bool option(const char* name) {
    return Options::get_instance().get_bool_option(name);
}

// BDD true, or BDD false when the formula is proved unsatisfiable: the abstraction over no
// predicate. An undecided check keeps the over-approximation.
Expression* empty_abstraction(Environment& env, const Expression& formula) {
    // Without predicates no two states can be told apart, so the only question left is whether the
    // formula has a model at all.
    return Constraint::is_unsatisfiable(env, formula) ? builder().bdd_expression_false(env)
                                                      : builder().bdd_expression_true(env);
}

// The kept set in library form, with the engines' layers in the elimination layer class, for the
// length of one elimination.
class QeLanguageScope {
public:
    // The kept set is built in the initialiser list, before the layers are registered in the body.
    // The two members follow their declaration order, env_ and then important_.
    QeLanguageScope(Environment& env, const VariableSet& keep)
        : env_(EnvironmentImpl::get(env)), important_(exprset_to_qe(env, keep)) {
        register_qe_language(env_);
    }
    // Running this in a destructor takes the layers out of the class and frees the set even when
    // the elimination throws. The set belongs to the scope, so what important() returns must not
    // be released by a caller or used after the scope ends.
    ~QeLanguageScope() {
        unregister_qe_language(env_);
        Set_ReleaseSet(important_);
    }
    QeLanguageScope(const QeLanguageScope&) = delete;
    QeLanguageScope& operator=(const QeLanguageScope&) = delete;

    Set_t important() const { return important_; }

private:
    EnvironmentImpl& env_;
    Set_t important_;
};

// The abstract post shared by both families: region and transition with the source
// equivalences, abstracted onto the next-state form of the target predicate variables, then
// moved back to current-state variables.
template <typename Abstraction>
Expression* post_image(Environment& env, const Expression& region, const PredicateMap& source,
                       const Expression& transition, const PredicateMap& target,
                       bool shift_predicates, Abstraction abstraction) {
    // With shift_predicates, a target entry p -> (x > 0) becomes next(p) -> (next(x) > 0). Without
    // it the predicate is taken as it stands, already over post-state variables, and just p is
    // shifted. The abstraction therefore yields a BDD over next(p), and the last step renames
    // next(p) to p.
    const ExpressionBuilder& b = builder();
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    ExpressionPtr step(b.expression_and(env, region, transition));
    ExpressionPtr equivalences(
        b.new_ScalarExpressionImpl(brannoc_internal::conjoin_equivalences(impl, source)));
    ExpressionPtr conjunction(b.expression_and(env, *step, *equivalences));

    // The map below holds bare pointers, so this vector keeps the shifted expressions alive until
    // the abstraction returns. Growth of the vector moves the smart pointers but not the
    // expressions they point to, which keeps earlier map entries valid.
    std::vector<ExpressionPtr> owned;
    PredicateMap next_predicates;
    for (const auto& entry : target) {
        owned.emplace_back(b.expression_shift(env, *entry.first));
        const Expression* key = owned.back().get();
        // The unshifted predicate is cloned so that owned can delete all its entries alike. The
        // caller's predicate stays with the caller.
        owned.emplace_back(shift_predicates ? b.expression_shift(env, *entry.second)
                                            : entry.second->clone());
        next_predicates.emplace(key, owned.back().get());
    }
    // An empty target gives an empty map here, and the engine then answers with a constant: false
    // if the step is proved impossible, otherwise true.
    ExpressionPtr abstraction_result(abstraction(env, *conjunction, next_predicates));
    bdd_ptr current = BddEnc_next_state_var_to_state_var(
        impl.bdd_encoder(), BddExpressionImpl::get(*abstraction_result).body());
    return b.new_BddExpressionImpl(current);
}

// Returns a new array that the caller deletes with delete[]. The extra byte in the size and in the
// copy carries the terminating null. Each call also prints one line, so asking for the letters has
// a visible effect on standard output.
char* copy_letters(const std::string& letters) {
    char* text = new char[letters.size() + 1];
    std::memcpy(text, letters.c_str(), letters.size() + 1);
    std::fputs("Options:", stdout);
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return text;
}

// The letters come out in the order of the table, whatever the values of the bits, and bits that
// the table does not list are ignored. With bits 0x05 the general table gives "AB".
void append_letters(std::string& letters, int32_t bits,
                    const std::vector<std::pair<int32_t, char>>& table) {
    for (const auto& entry : table) {
        if ((bits & entry.first) != 0) {
            letters += entry.second;
        }
    }
}

} // namespace

// Free functions of the elimination language.

void register_qe_language(EnvironmentImpl& env) {
    // The names are read from the encoding at the time of the call, so registering and
    // unregistering match as long as the committed layers stay the same in between.
    BaseEnc_ptr encoder = BASE_ENC(env.bdd_encoder());
    array_t* names = BaseEnc_get_committed_layer_names(encoder);
    for (int i = 0; i < array_n(names); ++i) {
        SymbTable_layer_add_to_class(env.brannoc_symbol_table(), array_fetch(const char*, names, i),
                                     QE_LAYERS_CLASS);
    }
}

// Undoes register_qe_language by walking the committed layers again. No list of what was added is
// kept.
void unregister_qe_language(EnvironmentImpl& env) {
    BaseEnc_ptr encoder = BASE_ENC(env.bdd_encoder());
    array_t* names = BaseEnc_get_committed_layer_names(encoder);
    for (int i = 0; i < array_n(names); ++i) {
        SymbTable_layer_remove_from_class(env.brannoc_symbol_table(),
                                          array_fetch(const char*, names, i), QE_LAYERS_CLASS);
    }
}

// A BDD operand is first turned into a scalar node by operand_node, then the environment's
// normaliser gives the node the library works on. Formula and kept variables both take this route,
// so a variable in the kept set is represented the same way as in the formula.
node_ptr expr_to_qe(Environment& env, const Expression& expression) {
    BrannocEnv_ptr library = EnvironmentImpl::get(env).get_brannoc_environment();
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(library, ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, operand_node(env, expression));
}

Set_t exprset_to_qe(Environment& env, VariableSet expressions) {
    Set_t result = Set_MakeEmpty();
    for (const Expression* expression : expressions) {
        // The set is taken back from each insertion, since the library hands the updated set over
        // as the return value.
        result = Set_AddMember(result, (Set_Element_t)expr_to_qe(env, *expression));
    }
    return result;
}

// Abstractor.

Expression* Abstractor::eq_m(Environment& env, const PredicateMap& predicates) const {
    // The result is a scalar expression, not a BDD, so conjoining it with a formula gives a scalar
    // expression as well.
    return builder().new_ScalarExpressionImpl(
        brannoc_internal::conjoin_equivalences(EnvironmentImpl::get(env), predicates));
}

Expression* Abstractor::abstract_and_expression(Environment& env, const Expression& first,
                                                const Expression& second,
                                                const PredicateMap& predicates) {
    // The conjunction is a temporary that lives until the virtual call returns. It is a BDD if
    // both parts are BDDs and a scalar expression otherwise, and the engines take either form.
    ExpressionPtr conjunction(builder().expression_and(env, first, second));
    return abstract_expression(env, *conjunction, predicates);
}

Expression* Abstractor::abstract_and_post(Environment& env, const Expression& first,
                                          const Expression& second, const PredicateMap& source,
                                          const Expression& transition,
                                          const PredicateMap& target) {
    ExpressionPtr conjunction(builder().expression_and(env, first, second));
    return abstract_post(env, *conjunction, source, transition, target);
}

Expression* Abstractor::abstract_and_post2(Environment& env, const Expression& first,
                                           const Expression& second, const PredicateMap& source,
                                           const Expression& transition,
                                           const PredicateMap& target) {
    ExpressionPtr conjunction(builder().expression_and(env, first, second));
    return abstract_post2(env, *conjunction, source, transition, target);
}

// Cartesian engine.

Expression* CartesianAbstractor::abstract_expression(Environment& env, const Expression& formula,
                                                     const PredicateMap& predicates) {
    return cartesian_abstraction(env, formula, predicates);
}

Expression* CartesianAbstractor::abstract_post(Environment& env, const Expression& region,
                                               const PredicateMap& source,
                                               const Expression& transition,
                                               const PredicateMap& target) {
    // The flag true asks post_image to shift the target predicates, because abstract_post receives
    // them over current-state variables. abstract_post2 passes false.
    return post_image(env, region, source, transition, target, true,
                      [this](Environment& e, const Expression& f, const PredicateMap& m) {
                          return cartesian_abstraction(e, f, m);
                      });
}

Expression* CartesianAbstractor::abstract_post2(Environment& env, const Expression& region,
                                                const PredicateMap& source,
                                                const Expression& transition,
                                                const PredicateMap& target) {
    return post_image(env, region, source, transition, target, false,
                      [this](Environment& e, const Expression& f, const PredicateMap& m) {
                          return cartesian_abstraction(e, f, m);
                      });
}

// Asks two questions per predicate: does the formula imply it, and does the formula rule it out?
// For the formula x > 5, the predicate x > 3 is implied and adds its variable, x < 2 is refuted
// and adds the negated variable, and x > 10 is neither and adds nothing. Relations between
// predicates are lost, since each one is looked at alone.
Expression* CartesianAbstractor::cartesian_abstraction(Environment& env, const Expression& formula,
                                                       const PredicateMap& predicates) {
    const ExpressionBuilder& b = builder();
    if (predicates.empty()) {
        return empty_abstraction(env, formula);
    }
    // True is the neutral start of the conjunction, and it remains the answer if no predicate can
    // be decided.
    ExpressionPtr result(b.bdd_expression_true(env));
    ConstraintImpl constraint(env, false);
    constraint.assert_expression(formula);
    // The formula is asserted below this level, so every pop in the loop drops just the predicate
    // under test and keeps the formula. Each pop is followed by a push, so one fresh level is open
    // whenever the next assertion arrives.
    constraint.push();
    for (const auto& entry : predicates) {
        ExpressionPtr negation(b.expression_not(env, *entry.second));
        ExpressionPtr converted;
        const Expression* key = entry.first;
        // The key must be a BDD before it is conjoined: expression_and falls back to a scalar
        // result when one operand is scalar, and the callers need a BDD. The converted handle
        // lives for this iteration, which is as long as key points to it.
        if (!BddExpression::is_expression_bdd(*key)) {
            converted.reset(ScalarExpressionImpl::get(*key).to_bdd(env));
            key = converted.get();
        }
        // Only a proof counts: an undecided check leaves the predicate unconstrained.
        constraint.assert_expression(*negation);
        bool implied = constraint.is_unsatisfiable();
        constraint.pop();
        constraint.push();
        constraint.assert_expression(*entry.second);
        bool refuted = constraint.is_unsatisfiable();
        constraint.pop();
        constraint.push();
        // A formula that implies both a predicate and its negation has no model, so the
        // abstraction is false and the remaining predicates need no checks.
        if (implied && refuted) {
            result.reset(b.bdd_expression_false(env));
            break;
        }
        if (implied) {
            result.reset(b.expression_and(env, *result, *key));
        } else if (refuted) {
            ExpressionPtr negated_key(b.expression_not(env, *key));
            result.reset(b.expression_and(env, *result, *negated_key));
        }
    }
    return result.release();
}

// Boolean engines.

Expression* BooleanAbstractor::abstract_expression(Environment& env, const Expression& formula,
                                                   const PredicateMap& predicates) {
    return boolean_abstraction(env, formula, predicates);
}

Expression* BooleanAbstractor::abstract_post(Environment& env, const Expression& region,
                                             const PredicateMap& source,
                                             const Expression& transition,
                                             const PredicateMap& target) {
    return post_image(env, region, source, transition, target, true,
                      [this](Environment& e, const Expression& f, const PredicateMap& m) {
                          return boolean_abstraction(e, f, m);
                      });
}

Expression* BooleanAbstractor::abstract_post2(Environment& env, const Expression& region,
                                              const PredicateMap& source,
                                              const Expression& transition,
                                              const PredicateMap& target) {
    return post_image(env, region, source, transition, target, false,
                      [this](Environment& e, const Expression& f, const PredicateMap& m) {
                          return boolean_abstraction(e, f, m);
                      });
}

// Keeps the relations between predicates. With the formula x = 1 | x = 7 and the predicates p for
// x > 2 and q for x > 5, eliminating x leaves (!p & !q) | (p & q), where the Cartesian engine
// would return true.
Expression* BooleanAbstractor::boolean_abstraction(Environment& env, const Expression& formula,
                                                   const PredicateMap& predicates) {
    ExpressionPtr equivalences(eq_m(env, predicates));
    ExpressionPtr conjunction(builder().expression_and(env, formula, *equivalences));
    VariableSet keys;
    for (const auto& entry : predicates) {
        keys.insert(entry.first);
    }
    // With nothing to keep, a satisfiability check answers the question and no elimination is
    // started.
    if (keys.empty()) {
        return empty_abstraction(env, *conjunction);
    }
    return existential_quantification(env, *conjunction, keys);
}

Expression* AllSmtBooleanAbstractor::existential_quantification(Environment& env,
                                                                const Expression& formula,
                                                                VariableSet keep) {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    // Must be declared before the engine call: it supplies the kept set and puts the layers in the
    // class where the engine looks for variables.
    QeLanguageScope scope(env, keep);
    QeZentOpts options = Qe_Zent_get_default(impl.get_options());
    options.engine = QE_ZENT_ALLSMT;
    bdd_ptr result = Qe_Zent_allsmt(options, impl.get_brannoc_environment(), scope.important(),
                                    expr_to_qe(env, formula));
    return builder().new_BddExpressionImpl(result);
}

Expression* HybridAbstractor::existential_quantification(Environment& env,
                                                         const Expression& formula,
                                                         VariableSet keep) {
    // The settings are local to the call, so a changed option takes effect at the next
    // elimination. The structural engines differ: their bits are fixed when the object is built or
    // through the setters.
    QeHybridOpts options = Qe_Hybrid_get_default();
    options.partitioning_enabled = true;
    options.backjumping_enabled = option("hybrid_backjumping");
    options.dagostino_enabled = option("hybrid_cs_opt");
    options.threshold_enabled = option("hybrid_use_threshold");
    options.threshold_value = Options::get_instance().get_int_option("hybrid_threshold");
    QeLanguageScope scope(env, keep);
    bdd_ptr result = ENTRY_POINT(EntryPoints_qe(), Qe_Hybrid_allsmt)(
        &options, EnvironmentImpl::get(env).get_brannoc_environment(), scope.important(),
        expr_to_qe(env, formula));
    return builder().new_BddExpressionImpl(result);
}

// Structural engines.

StructuralAbstractor::StructuralAbstractor() {
    // Runs before the constructor of the concrete engine, which then adds its own bits in a
    // separate field. The separation matters because the values overlap: 0x08 is
    // USE_HYBRID_QUANTIFICATION here and GENERATE_DNF in the low-level engine.
    const std::vector<std::pair<const char*, int32_t>> bits = {
        {"structural_analysis_conjunct_analysis", CONJUNCT_ANALYSIS},
        {"structural_analysis_inlining", INLINING},
        {"structural_analysis_generate_bdds", GENERATE_BDDS},
        {"structural_analysis_use_hybrid_quantification", USE_HYBRID_QUANTIFICATION},
        {"hybrid_backjumping", HYBRID_BACKJUMPING},
        {"hybrid_use_threshold", HYBRID_USE_THRESHOLD},
    };
    for (const auto& bit : bits) {
        if (option(bit.first)) {
            general_options_ |= bit.second;
        }
    }
}

// General letters come first and the engine's own letters after them. General bits 0x05 with the
// own letter "P" give "ABP".
char* StructuralAbstractor::generate_opt_str_with(const char* own_letters) const {
    std::string letters;
    append_letters(letters, general_options_,
                   {{CONJUNCT_ANALYSIS, 'A'},
                    {INLINING, 'L'},
                    {GENERATE_BDDS, 'B'},
                    {USE_HYBRID_QUANTIFICATION, 'H'},
                    {HYBRID_BACKJUMPING, 'J'},
                    {HYBRID_USE_THRESHOLD, 'T'}});
    return copy_letters(letters + own_letters);
}

Expression* StructuralAbstractor::structural_quantification(Environment& env,
                                                            const Expression& formula,
                                                            const VariableSet& keep,
                                                            const char* letters, bool low_level) {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    QeStructuralOpts options = Qe_Structural_get_default(impl.get_options());
    Qe_Structural_read_opts(&options, letters);
    // These fields are assigned after the letters have been read, so they hold whatever the
    // letters say. The threshold is looked up at every call, unlike the option bits.
    options.low_level_enabled = low_level;
    options.hybrid.partitioning_enabled = true;
    options.hybrid.threshold_value = Options::get_instance().get_int_option("hybrid_threshold");
    options.inlining_value = 0;
    QeLanguageScope scope(env, keep);
    bdd_ptr result = ENTRY_POINT(EntryPoints_qe(), Qe_Structural_allsmt)(
        &options, impl.get_brannoc_environment(), scope.important(), expr_to_qe(env, formula));
    return builder().new_BddExpressionImpl(result);
}

SimpleStructuralAbstractor::SimpleStructuralAbstractor() {
    if (option("simple_structural_analysis_preassert_conjuncts")) {
        simple_options_ |= PREASSERT_CONJUNCTS;
    }
    if (option("simple_structural_analysis_enable_incrementality")) {
        simple_options_ |= ENABLE_INCREMENTALITY;
    }
}

// Letters are rebuilt from the current bits at each call, so a value given to the setters shows up
// in the next elimination.
char* SimpleStructuralAbstractor::generate_opt_str() const {
    std::string own;
    append_letters(own, simple_options_,
                   {{PREASSERT_CONJUNCTS, 'P'}, {ENABLE_INCREMENTALITY, 'I'}});
    return generate_opt_str_with(own.c_str());
}

Expression* SimpleStructuralAbstractor::existential_quantification(Environment& env,
                                                                   const Expression& formula,
                                                                   VariableSet keep) {
    // The array comes from new[], hence the array form of unique_ptr. It stays alive until the
    // elimination has returned.
    std::unique_ptr<char[]> letters(generate_opt_str());
    return structural_quantification(env, formula, keep, letters.get(), false);
}

LowLevelStructuralAbstractor::LowLevelStructuralAbstractor() {
    if (option("low_level_structural_analysis_generate_dnf")) {
        ll_options_ |= GENERATE_DNF;
    }
    if (option("low_level_structural_analysis_enable_dagostino_optimization")) {
        ll_options_ |= DAGOSTINO_OPTIMIZATION;
    }
    if (option("low_level_structural_analysis_left_conjunct_before_right")) {
        ll_options_ |= LEFT_CONJUNCT_BEFORE_RIGHT;
    }
}

char* LowLevelStructuralAbstractor::generate_opt_str() const {
    std::string own;
    // The order is that of this table: own bits 0x28 give "DC", and with the general bit INLINING
    // the full string is "LDC".
    append_letters(
        own, ll_options_,
        {{GENERATE_DNF, 'D'}, {DAGOSTINO_OPTIMIZATION, 'G'}, {LEFT_CONJUNCT_BEFORE_RIGHT, 'C'}});
    return generate_opt_str_with(own.c_str());
}

Expression* LowLevelStructuralAbstractor::existential_quantification(Environment& env,
                                                                     const Expression& formula,
                                                                     VariableSet keep) {
    std::unique_ptr<char[]> letters(generate_opt_str());
    return structural_quantification(env, formula, keep, letters.get(), true);
}

} // namespace brannoc
