#ifndef ADDONS_SRC_ADDONS_HRC_HRC_ADDON_H
#define ADDONS_SRC_ADDONS_HRC_HRC_ADDON_H

// Start and stop of the hierarchy localisation add-on; they do nothing.

#include "core/utils/handles.h"

void HrcAddon_Init(BrannocEnv_ptr env);
void HrcAddon_Quit(BrannocEnv_ptr env);

#endif
