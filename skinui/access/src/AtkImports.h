#pragma once
// libatk is not linked into the installer: it is loaded with the
// accessibility bridge, and only when a bus is present. The ATK functions the
// tree calls are renamed here to ones that reach the loaded library
// (AtkImports.cpp), so include this instead of <atk/atk.h>; a call to any
// other ATK function fails to link instead of loading libatk with the program.

#define atk_action_get_type QuibexAtk_action_get_type
#define atk_component_get_type QuibexAtk_component_get_type
#define atk_editable_text_get_type QuibexAtk_editable_text_get_type
#define atk_object_get_type QuibexAtk_object_get_type
#define atk_object_notify_state_change QuibexAtk_object_notify_state_change
#define atk_object_set_role QuibexAtk_object_set_role
#define atk_range_new QuibexAtk_range_new
#define atk_state_set_add_state QuibexAtk_state_set_add_state
#define atk_state_set_new QuibexAtk_state_set_new
#define atk_text_get_type QuibexAtk_text_get_type
#define atk_util_get_type QuibexAtk_util_get_type
#define atk_value_get_type QuibexAtk_value_get_type
#define atk_window_get_type QuibexAtk_window_get_type

#include <atk/atk.h>

namespace SkinUI::Access {

// Loads libatk; false (and nothing of ATK may be called) when it cannot be.
bool ImportAccessibilityToolkit();

}  // namespace SkinUI::Access
