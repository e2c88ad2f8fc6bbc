#include "expression_api/manager.h"

namespace brannoc {

EnvironmentImpl* Manager::environment_ = nullptr;
BrannocEnv_ptr Manager::brannoc_environment = nullptr;

} // namespace brannoc
