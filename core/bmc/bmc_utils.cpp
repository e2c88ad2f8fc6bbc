#include "core/bmc/bmc_utils.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/logger.h"
#include "core/wff/lr/master_logic_recognizer.h"

#include <string>

node_ptr Bmc_CheckFairnessListForPropositionalFormulae(BrannocEnv_ptr env, node_ptr wffList) {
    auto recognizer =
        (MasterLogicRecognizer_ptr)BrannocEnv_get_value(env, ENV_MASTER_LOGIC_RECOGNIZER);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    node_ptr kept = nullptr;
    std::string offending;
    int offending_count = 0;
    int index = 0;
    for (node_ptr list = wffList; list != nullptr; list = cdr(list), ++index) {
        node_ptr formula = car(list);
        if (MasterLogicRecognizer_recognize(recognizer, formula, nullptr) == LOGIC_PROPOSITIONAL) {
            kept = NodeMgr_cons(nodes, formula, kept);
            continue;
        }
        offending += (offending_count > 0 ? ", " : "") + std::to_string(index);
        ++offending_count;
    }
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    if (offending_count > 0 && opt_verbose_level_gt(opts, 0)) {
        auto logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
        if (offending_count == 1) {
            Logger_log(logger,
                       "Warning!\n  One offending fairness formula contains one or more temporal "
                       "operators.\n  The offending formula has been found at index [%s] into "
                       "the fairness list.\n  (The first formula is located at index zero.)\n  "
                       "The invalid formula will be ignored.\n",
                       offending.c_str());
        } else {
            Logger_log(logger,
                       "Warning!\n  %d offending fairness formulae contain one or more temporal "
                       "operators.\n  The offending formulae have been found at indexes [%s] "
                       "into the fairness list.\n  (The first formula is located at index "
                       "zero.)\n  All invalid formulae will be ignored.\n",
                       offending_count, offending.c_str());
        }
    }
    return reverse(kept);
}
