/*
 * Keeps the names declared through the API in layers of the library's symbol table and lends out
 * SMT encoders from two pools. A declaration goes into the open layer and raises new_symbols_. The
 * next encode_variables() commits that layer to the encoders and opens a fresh one, and the
 * encoder getters call it first so that what they return knows the symbols declared so far. The
 * maps hold the master declarations and definitions, while callers receive clones of them.
 */
#include "expression_api/environment.h"

#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "core/utils/error_mgr.h"
#include "expression_api/expression_builder.h"
#include "expression_api/internal.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace brannoc {

namespace {

// The layer number is appended to this prefix, so number 3 gives "brannocapi_layer_3".
const char* const kLayerPrefix = "brannocapi_layer_";
const char* const kLayerClass = "BrannocAPI_Class";

} // namespace

EnvironmentImpl::EnvironmentImpl(BrannocEnv_ptr env)
    : symb_table_((SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE)), env_(env),
      time_cache_(new_assoc()) {
    // The default class is named before the first layer is opened, and open_layer() then adds each
    // layer to that same class.
    SymbTable_set_default_layers_class_name(symb_table_, kLayerClass);
    open_layer();
}

EnvironmentImpl::~EnvironmentImpl() {
    // The builder is shared and outlives this environment, so it must drop the variables it
    // remembers before the declarations go.
    ExpressionBuilder::get_instance().forget_uif_variables();
    for (auto& entry : definitions_) {
        delete entry.second;
    }
    for (auto& entry : declarations_) {
        delete entry.second;
    }
    // all_encoders_ holds lent encoders as well as idle ones, so constraints must be destroyed
    // before their environment.
    for (ZentEnc_ptr encoder : all_encoders_) {
        ZentEnc_destroy(encoder);
    }
    free_assoc(time_cache_);
}

std::string EnvironmentImpl::current_layer_name() const {
    return SymbLayer_get_name(current_layer_);
}

// Layer names must be unique, so encode_variables() raises layer_number_ before it calls this
// again.
void EnvironmentImpl::open_layer() {
    std::string name = kLayerPrefix + std::to_string(layer_number_);
    current_layer_ = SymbTable_create_layer(symb_table_, name.c_str(), SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(symb_table_, name.c_str(), kLayerClass);
}

// Layers and encodings.

void EnvironmentImpl::commit_current_layer() {
    // The encodings are created once, on the first commit, and must exist before a layer can be
    // committed to them.
    if (!encodings_ready_) {
        Enc_init_bool_encoding(env_);
        Enc_init_bdd_encoding(env_, get_input_order_file(get_options()));
        Zent_init_zent_encoding(env_);
        encodings_ready_ = true;
    }
    std::string name = current_layer_name();
    BaseEnc_commit_layer(BASE_ENC(BrannocEnv_get_value(env_, ENV_BOOL_ENCODER)), name.c_str());
    BaseEnc_commit_layer(BASE_ENC(BrannocEnv_get_value(env_, ENV_BDD_ENCODER)), name.c_str());
    BaseEnc_commit_layer(BASE_ENC(Zent_get_zent_encoding(env_)), name.c_str());
    // Idle and lent encoders both receive the layer. A constraint already in use can thus take
    // expressions over new symbols, and a pooled encoder is up to date when it is lent again.
    for (ZentEnc_ptr encoder : all_encoders_) {
        BaseEnc_commit_layer(BASE_ENC(encoder), name.c_str());
    }
}

// Closes the open layer when there is something to encode. If x is declared while layer 0 is open,
// the call commits layer 0 and opens layer 1, and a second call does nothing. The first call
// commits even an empty layer, because the encodings do not exist yet.
void EnvironmentImpl::encode_variables() {
    if (new_symbols_ || !encodings_ready_) {
        commit_current_layer();
        ++layer_number_;
        open_layer();
    }
    new_symbols_ = false;
}

BoolEnc_ptr EnvironmentImpl::boolean_encoder() {
    encode_variables();
    return (BoolEnc_ptr)BrannocEnv_get_value(env_, ENV_BOOL_ENCODER);
}

// Encoding comes first; before the first commit the environment would have no BDD encoder set up
// by this class to return.
BddEnc_ptr EnvironmentImpl::bdd_encoder() {
    encode_variables();
    return (BddEnc_ptr)BrannocEnv_get_value(env_, ENV_BDD_ENCODER);
}

ZentEnc_ptr EnvironmentImpl::global_zentrov_encoder() {
    encode_variables();
    return Zent_get_zent_encoding(env_);
}

// SMT encoder pools.

std::vector<std::pair<const char*, const char*>> EnvironmentImpl::zentrov_option_pairs() {
    std::vector<std::pair<const char*, const char*>> pairs = {
        {"theory.la.split_rat_eq", "false"},  {"theory.bv.theory_propagation", "false"},
        {"preprocessor.simplification", "3"}, {"preprocessor.free_input_propagation", "false"},
        {"theory.bv.eager", "true"},
    };
    // The interpolation mode is passed on only when the variable is set in the process
    // environment; otherwise the library keeps its own default.
    const char* interpolation_mode = std::getenv("ZENT_BV_INTERPOLATION");
    if (interpolation_mode != nullptr) {
        pairs.emplace_back("theory.bv.interpolation_mode", interpolation_mode);
    }
    // The null pair marks the end of the list for the library, which gets no length, so further
    // options must be added above it.
    pairs.emplace_back(nullptr, nullptr);
    return pairs;
}

ZentEnc_ptr EnvironmentImpl::new_zentrov_encoder(bool for_interpolation) {
    // Encoders made for interpolation are pooled apart from plain ones, because that choice is
    // fixed when an encoder is created.
    std::deque<ZentEnc_ptr>& free_list =
        for_interpolation ? free_interpolation_encoders_ : free_plain_encoders_;
    ZentEnc_ptr encoder;
    if (free_list.empty()) {
        std::vector<std::pair<const char*, const char*>> options = zentrov_option_pairs();
        // The library expects rows of two pointers, so the pairs are copied into that layout. The
        // array lives only until the end of this block.
        std::unique_ptr<const char*[][2]> pairs(new const char*[options.size()][2]);
        for (size_t i = 0; i < options.size(); ++i) {
            pairs[i][0] = options[i].first;
            pairs[i][1] = options[i].second;
        }
        // bdd_encoder() encodes pending symbols as a side effect, so the encodings exist by the
        // time the new encoder is built on them.
        encoder = zent_bmc_new_encoder_ext(bdd_encoder(), for_interpolation, pairs.get());
        // Registering the encoder here is what gets later layers committed to it and has it
        // destroyed with the environment.
        all_encoders_.insert(encoder);
        if (for_interpolation) {
            interpolation_encoders_.insert(encoder);
        }
    } else {
        encoder = free_list.front();
        free_list.pop_front();
    }
    // A reused encoder has not been through the encoding step above, so symbols that are still
    // pending are committed to it here.
    encode_variables();
    return encoder;
}

void EnvironmentImpl::destroy_zentrov_encoder(ZentEnc_ptr encoder) {
    // Assertions are cleared before the encoder goes back, so the next borrower starts with an
    // empty context.
    ZentEnc_reset_assertions(encoder);
    // The pool is chosen from the record made at creation, so callers need not say which kind they
    // borrowed.
    if (interpolation_encoders_.count(encoder) != 0) {
        free_interpolation_encoders_.push_back(encoder);
    } else {
        free_plain_encoders_.push_back(encoder);
    }
}

void EnvironmentImpl::configure_zentrov_encoder_for_general_solving(ZentEnc_ptr encoder) {
    zent_env solver = ZentEnc_get_environment(encoder);
    // The reset comes first, so the theories are added to a clean solver environment and do not
    // pile up when an encoder is reused.
    zent_reset_env(solver);
    zent_add_theory(solver, 4);
    zent_add_theory(solver, 0);
}

void EnvironmentImpl::configure_zentrov_encoder_for_interpolants(ZentEnc_ptr encoder) {
    // Only resets the solver environment; unlike the general configuration, it adds no theories.
    zent_reset_env(ZentEnc_get_environment(encoder));
}

// Declarations.

namespace {

// The parser leaves its result in the global parsed_tree, which the flattener reads as the
// model's module list at start-up. The tree read here belongs to the caller, who frees it, so
// the global gets back its former value, also when a library error leaves the parse.
class ParsedTreeScope {
public:
    ParsedTreeScope() : saved_(parsed_tree) {}
    ~ParsedTreeScope() { parsed_tree = saved_; }
    ParsedTreeScope(const ParsedTreeScope&) = delete;
    ParsedTreeScope& operator=(const ParsedTreeScope&) = delete;

private:
    node_ptr saved_;
};

} // namespace

int EnvironmentImpl::read_simple_expression_from_string(const char* text, node_ptr* out) const {
    // Must be constructed before the parser runs, because it saves the value that parsed_tree
    // holds at that moment.
    ParsedTreeScope scope;
    return Parser_ReadSimpExprFromString(env_, text, out);
}

Declaration* EnvironmentImpl::declare_data_variable(const std::string& name, const Type& type,
                                                    bool input) {
    // The first declaration of a name wins. If x exists as a boolean, asking for an integer x
    // returns a clone of the boolean one and ignores the type and the input flag. Variables and
    // functions share this map, so the result can also be a function declaration.
    auto found = declarations_.find(name);
    if (found != declarations_.end()) {
        return found->second->clone();
    }
    // The name is resolved before the declaration is stored, so that a name the library
    // rejects leaves no declaration behind.
    std::unique_ptr<VariableDeclarationImpl> owned(new VariableDeclarationImpl(name, type.clone()));
    node_ptr identifier = owned->brannoc_identifier();
    VariableDeclarationImpl* declaration = owned.release();
    declarations_.emplace(name, declaration);
    // The layer is given a copy of the type, because the declaration deletes its own Type object.
    SymbType_ptr symbol_type =
        SymbType_copy(static_cast<const TypeImpl*>(declaration->type())->get_brannoc_type());
    if (input) {
        SymbLayer_declare_input_var(current_layer_, identifier, symbol_type);
    } else {
        SymbLayer_declare_state_var(current_layer_, identifier, symbol_type);
    }
    // Without this flag the next encode_variables() would leave the layer uncommitted, and the
    // encoders would not know the variable.
    new_symbols_ = true;
    return declaration->clone();
}

Declaration* EnvironmentImpl::declare_variable(const std::string& name, const Type& type) {
    return declare_data_variable(name, type, false);
}

Declaration* EnvironmentImpl::declare_input_variable(const std::string& name, const Type& type) {
    return declare_data_variable(name, type, true);
}

Declaration* EnvironmentImpl::declare_uif(const std::string& name, const Type& result,
                                          const std::vector<Type*>& arguments) {
    // As with variables, a known name returns the existing declaration, whatever signature is
    // asked for.
    auto found = declarations_.find(name);
    if (found != declarations_.end()) {
        return found->second->clone();
    }
    std::unique_ptr<UIFDeclarationImpl> owned(new UIFDeclarationImpl(name, result.clone()));
    // The argument types are cloned, so the caller keeps ownership of the vector's elements.
    for (const Type* argument : arguments) {
        owned->add_argument_type(argument->clone());
    }
    node_ptr identifier = owned->brannoc_identifier();
    UIFDeclarationImpl* declaration = owned.release();
    declarations_.emplace(name, declaration);
    std::vector<SymbType_ptr> argument_types;
    for (auto it = declaration->arg_type_begin(); it != declaration->arg_type_end(); ++it) {
        argument_types.push_back(static_cast<const TypeImpl*>(*it)->get_brannoc_type());
    }
    // The signature is built from the stored declaration, so its arity counts only the arguments
    // that add_argument_type() kept.
    NFunction_ptr signature = NFunction_create_uninterpreted(
        static_cast<int>(argument_types.size()), argument_types.data(),
        static_cast<const TypeImpl*>(declaration->type())->get_brannoc_type());
    SymbType_ptr function_type = SymbType_create_nfunction(env_, signature);
    SymbLayer_declare_function(current_layer_, identifier, nullptr, function_type);
    new_symbols_ = true;
    return declaration->clone();
}

node_ptr EnvironmentImpl::declare_constant(std::string name) {
    // The quotes make the parser read the name as a string literal, so red is parsed as "red" and
    // not as an identifier.
    std::string quoted = "\"" + name + "\"";
    node_ptr parsed = nullptr;
    if (read_simple_expression_from_string(quoted.c_str(), &parsed) != 0) {
        return nullptr;
    }
    node_ptr constant = parsed;
    // The wrappers are peeled from the outside in. A SIMPWFF around a CONTEXT around a DOT with an
    // empty left side loses one layer at each of the three steps, leaving the bare constant.
    if (constant != nullptr &&
        (node_get_type(constant) == SIMPWFF || node_get_type(constant) == NEXTWFF)) {
        constant = car(constant);
    }
    if (constant != nullptr && node_get_type(constant) == CONTEXT) {
        constant = cdr(constant);
    }
    // Only a DOT with an empty left side is removed; one with a left side is a qualified name and
    // stays whole.
    if (constant != nullptr && node_get_type(constant) == DOT && car(constant) == nullptr) {
        constant = cdr(constant);
    }
    // Until this call constant may point into the parsed tree, so the tree is freed only after
    // normalization.
    constant = MasterNormalizer_normalize_node(
        (MasterNormalizer_ptr)BrannocEnv_get_value(env_, ENV_NODE_NORMALIZER), constant);
    brannoc_internal::free_parse_tree(get_node_manager(), parsed);
    // A constant that is already known is returned without a new declaration, and new_symbols_
    // stays as it is, so no extra layer is committed for it.
    if (!SymbTable_is_symbol_constant(symb_table_, constant)) {
        if (!SymbLayer_can_declare_constant(current_layer_, constant)) {
            ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env_, ENV_ERROR_MANAGER),
                                    "Reached impossible state, this is a bug!");
        }
        SymbLayer_declare_constant(current_layer_, constant);
        new_symbols_ = true;
    }
    return constant;
}

Definition* EnvironmentImpl::declare_definition(const std::string& name,
                                                const Expression& expression) {
    // Definitions have a map of their own. A second definition of the same name returns the first
    // one, and its new expression is ignored.
    auto found = definitions_.find(name);
    if (found != definitions_.end()) {
        return found->second->clone();
    }
    std::unique_ptr<DefinitionImpl> owned(new DefinitionImpl(name, expression));
    // The name is resolved while the definition is still locally owned, so a rejected name leaves
    // nothing in the map.
    node_ptr identifier = owned->brannoc_identifier();
    DefinitionImpl* definition = owned.release();
    definitions_.emplace(name, definition);
    SymbLayer_declare_define(current_layer_, identifier, nullptr,
                             scalar_node(*definition->expression()));
    return definition->clone();
}

// Lookups.

Declaration* EnvironmentImpl::declaration(const std::string& name) const {
    // Returns a clone that the caller must delete, or null when the name is unknown.
    auto found = declarations_.find(name);
    return found != declarations_.end() ? found->second->clone() : nullptr;
}

Definition* EnvironmentImpl::definition(const std::string& name) const {
    auto found = definitions_.find(name);
    return found != definitions_.end() ? found->second->clone() : nullptr;
}

Declaration* EnvironmentImpl::declaration(const Expression& expression) const {
    // The lookup goes by printed text, so it succeeds only when the expression prints exactly as
    // the name was declared.
    return declaration(expression.to_string());
}

Definition* EnvironmentImpl::definition(const Expression& expression) const {
    // This search compares the defining expressions, not the names. With d defined as "a and b",
    // passing "a and b" finds d. If several definitions share an expression, the first in map
    // order is returned.
    for (const auto& entry : definitions_) {
        if (entry.second->expression()->equals(expression)) {
            return entry.second->clone();
        }
    }
    return nullptr;
}

node_ptr EnvironmentImpl::scalar_node(const Expression& expression) const {
    if (ScalarExpression::is_expression_scalar(expression)) {
        return ScalarExpressionImpl::get(expression).body();
    }
    // A BDD is converted to a scalar handle that is needed only to reach the node; the shared node
    // remains valid once the handle is deleted.
    ScalarExpression* scalar = BddExpressionImpl::get(expression).to_scalar(*this);
    node_ptr body = ScalarExpressionImpl::get(scalar)->body();
    delete scalar;
    return body;
}

bool EnvironmentImpl::is_expression_variable(const Expression& expression) const {
    // The name is resolved first because the symbol table knows variables by their resolved names.
    ResolveSymbol_ptr resolved =
        SymbTable_resolve_symbol(symb_table_, scalar_node(expression), nullptr);
    return SymbTable_is_symbol_var(symb_table_, ResolveSymbol_get_resolved_name(resolved));
}

Type* EnvironmentImpl::expression_type(const Expression& expression) const {
    SymbType_ptr type =
        TypeChecker_get_expression_type(brannoc_type_checker(), scalar_node(expression), nullptr);
    // A function type belongs to the symbol table without being shared: hand out a copy.
    if (type != nullptr && !SymbType_is_memory_shared(type)) {
        type = SymbType_copy(type);
    }
    return new TypeImpl(type);
}

// Library values.

TypeChecker_ptr EnvironmentImpl::brannoc_type_checker() const {
    return SymbTable_get_type_checker(symb_table_);
}

DDMgr_ptr EnvironmentImpl::get_dd_manager() const {
    // Read from the library environment on each call and not cached, as in the getters below, so a
    // value replaced there is picked up.
    return (DDMgr_ptr)BrannocEnv_get_value(env_, ENV_DD_MGR);
}

NodeMgr_ptr EnvironmentImpl::get_node_manager() const {
    return (NodeMgr_ptr)BrannocEnv_get_value(env_, ENV_NODE_MGR);
}

OptsHandler_ptr EnvironmentImpl::get_options() const {
    return (OptsHandler_ptr)BrannocEnv_get_value(env_, ENV_OPTS_HANDLER);
}

ExprMgr_ptr EnvironmentImpl::get_expr_manager() const {
    return (ExprMgr_ptr)BrannocEnv_get_value(env_, ENV_EXPR_MANAGER);
}

FsmBuilder_ptr EnvironmentImpl::fsm_builder() const {
    return (FsmBuilder_ptr)BrannocEnv_get_value(env_, ENV_FSM_BUILDER);
}

} // namespace brannoc
