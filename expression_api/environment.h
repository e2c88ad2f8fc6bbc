#ifndef EXPRESSION_API_ENVIRONMENT_H
#define EXPRESSION_API_ENVIRONMENT_H

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/fsm/FsmBuilder.h"
#include "core/utils/assoc.h"
#include "core/utils/handles.h"
#include "core/wff/expr_mgr.h"
#include "expression_api/declaration.h"
#include "expression_api/expression.h"
#include "expression_api/type.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace brannoc {

// The one declaration context of a run.
class Environment {
public:
    using DeclarationsMap = std::map<std::string, Declaration*>;
    using DefinitionsMap = std::map<std::string, Definition*>;

    virtual Declaration* declare_variable(const std::string& name, const Type& type) = 0;
    virtual Declaration* declare_input_variable(const std::string& name, const Type& type) = 0;
    virtual Definition* declare_definition(const std::string& name,
                                           const Expression& expression) = 0;
    virtual Declaration* declare_uif(const std::string& name, const Type& result,
                                     const std::vector<Type*>& arguments) = 0;
    virtual Declaration* declaration(const std::string& name) const = 0;
    virtual Definition* definition(const std::string& name) const = 0;
    virtual Declaration* declaration(const Expression& expression) const = 0;
    virtual const DeclarationsMap& declarations_map() const = 0;
    virtual const DefinitionsMap& definitions_map() const = 0;
    virtual Definition* definition(const Expression& expression) const = 0;
    virtual bool is_expression_variable(const Expression& expression) const = 0;
    virtual Type* expression_type(const Expression& expression) const = 0;
    virtual ~Environment() = default;
};

// The environment over a library environment: symbols go into layers of its own, which are
// committed to the encodings when an encoder is next asked for.
class EnvironmentImpl : public Environment {
public:
    explicit EnvironmentImpl(BrannocEnv_ptr env);
    ~EnvironmentImpl() override;
    EnvironmentImpl(const EnvironmentImpl&) = delete;
    EnvironmentImpl& operator=(const EnvironmentImpl&) = delete;

    Declaration* declare_variable(const std::string& name, const Type& type) override;
    Declaration* declare_input_variable(const std::string& name, const Type& type) override;
    Definition* declare_definition(const std::string& name, const Expression& expression) override;
    Declaration* declare_uif(const std::string& name, const Type& result,
                             const std::vector<Type*>& arguments) override;
    Declaration* declaration(const std::string& name) const override;
    Definition* definition(const std::string& name) const override;
    Declaration* declaration(const Expression& expression) const override;
    const DeclarationsMap& declarations_map() const override { return declarations_; }
    const DefinitionsMap& definitions_map() const override { return definitions_; }
    Definition* definition(const Expression& expression) const override;
    bool is_expression_variable(const Expression& expression) const override;
    Type* expression_type(const Expression& expression) const override;

    static EnvironmentImpl& get(Environment& env) { return static_cast<EnvironmentImpl&>(env); }
    static const EnvironmentImpl& get(const Environment& env) {
        return static_cast<const EnvironmentImpl&>(env);
    }

    void encode_variables();
    BoolEnc_ptr boolean_encoder();
    BddEnc_ptr bdd_encoder();
    ZentEnc_ptr global_zentrov_encoder();
    ZentEnc_ptr new_zentrov_encoder(bool for_interpolation);
    void destroy_zentrov_encoder(ZentEnc_ptr encoder);
    void configure_zentrov_encoder_for_general_solving(ZentEnc_ptr encoder);
    void configure_zentrov_encoder_for_interpolants(ZentEnc_ptr encoder);
    // The constant's node, or null when the name does not parse.
    node_ptr declare_constant(std::string name);
    // The parser's status, 0 on success; the tree in *out is the caller's to free, and the
    // parser's global result is left as it was.
    int read_simple_expression_from_string(const char* text, node_ptr* out) const;

    void commit_current_layer();
    std::string current_layer_name() const;
    SymbLayer_ptr current_brannoc_layer() const { return current_layer_; }
    SymbTable_ptr brannoc_symbol_table() const { return symb_table_; }
    TypeChecker_ptr brannoc_type_checker() const;
    BrannocEnv_ptr get_brannoc_environment() const { return env_; }
    hash_ptr get_timing_cache() const { return time_cache_; }

    DDMgr_ptr get_dd_manager() const;
    NodeMgr_ptr get_node_manager() const;
    OptsHandler_ptr get_options() const;
    ExprMgr_ptr get_expr_manager() const;
    FsmBuilder_ptr fsm_builder() const;

    // The solver settings every lent encoder applies after its own, as (key, value) texts
    // ended by a pair whose key is null.
    static std::vector<std::pair<const char*, const char*>> zentrov_option_pairs();

private:
    Declaration* declare_data_variable(const std::string& name, const Type& type, bool input);
    void open_layer();
    // The library node of an expression handle, converting a BDD one.
    node_ptr scalar_node(const Expression& expression) const;

    SymbTable_ptr symb_table_;
    SymbLayer_ptr current_layer_ = nullptr;
    int layer_number_ = 1;
    BrannocEnv_ptr env_;
    DefinitionsMap definitions_;
    DeclarationsMap declarations_;
    std::set<ZentEnc_ptr> all_encoders_;
    std::set<ZentEnc_ptr> interpolation_encoders_;
    std::deque<ZentEnc_ptr> free_plain_encoders_;
    std::deque<ZentEnc_ptr> free_interpolation_encoders_;
    hash_ptr time_cache_;
    bool new_symbols_ = false;
    bool encodings_ready_ = false;
};

} // namespace brannoc

#endif
