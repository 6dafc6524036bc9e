#include "AtkImports.h"

#include "platform/ui/AccessibilityBus.h"

namespace SkinUI::Access {

namespace {

// The library's function of that name, typed as declared; looked up once.
template <auto Declared>
auto Imported(const char* name) {
    using Function = decltype(Declared);
    static const auto function =
        reinterpret_cast<Function>(platform::ui::AccessibilityToolkitFunction(name));
    return function;
}

}  // namespace

bool ImportAccessibilityToolkit() {
    return platform::ui::LoadAccessibilityToolkit();
}

}  // namespace SkinUI::Access

using SkinUI::Access::Imported;

extern "C" {

GType QuibexAtk_action_get_type() {
    return Imported<&QuibexAtk_action_get_type>("atk_action_get_type")();
}
GType QuibexAtk_component_get_type() {
    return Imported<&QuibexAtk_component_get_type>("atk_component_get_type")();
}
GType QuibexAtk_editable_text_get_type() {
    return Imported<&QuibexAtk_editable_text_get_type>("atk_editable_text_get_type")();
}
GType QuibexAtk_object_get_type() {
    return Imported<&QuibexAtk_object_get_type>("atk_object_get_type")();
}
GType QuibexAtk_text_get_type() {
    return Imported<&QuibexAtk_text_get_type>("atk_text_get_type")();
}
GType QuibexAtk_util_get_type() {
    return Imported<&QuibexAtk_util_get_type>("atk_util_get_type")();
}
GType QuibexAtk_value_get_type() {
    return Imported<&QuibexAtk_value_get_type>("atk_value_get_type")();
}
GType QuibexAtk_window_get_type() {
    return Imported<&QuibexAtk_window_get_type>("atk_window_get_type")();
}
void QuibexAtk_object_notify_state_change(AtkObject* object, AtkState state, gboolean value) {
    Imported<&QuibexAtk_object_notify_state_change>("atk_object_notify_state_change")(object, state,
                                                                                      value);
}
void QuibexAtk_object_set_role(AtkObject* object, AtkRole role) {
    Imported<&QuibexAtk_object_set_role>("atk_object_set_role")(object, role);
}
AtkRange* QuibexAtk_range_new(gdouble lower, gdouble upper, const gchar* description) {
    return Imported<&QuibexAtk_range_new>("atk_range_new")(lower, upper, description);
}
AtkStateSet* QuibexAtk_state_set_new() {
    return Imported<&QuibexAtk_state_set_new>("atk_state_set_new")();
}
gboolean QuibexAtk_state_set_add_state(AtkStateSet* set, AtkStateType type) {
    return Imported<&QuibexAtk_state_set_add_state>("atk_state_set_add_state")(set, type);
}

}  // extern "C"
