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

// The type functions of the ATK interfaces and classes the tree uses: each
// takes nothing and returns the type, so one definition serves them all.
#define QUIBEX_ATK_TYPE_FUNCTION(name)                                             \
    GType QuibexAtk_##name##_get_type() {                                          \
        return Imported<&QuibexAtk_##name##_get_type>("atk_" #name "_get_type")(); \
    }

QUIBEX_ATK_TYPE_FUNCTION(action)
QUIBEX_ATK_TYPE_FUNCTION(component)
QUIBEX_ATK_TYPE_FUNCTION(editable_text)
QUIBEX_ATK_TYPE_FUNCTION(object)
QUIBEX_ATK_TYPE_FUNCTION(text)
QUIBEX_ATK_TYPE_FUNCTION(util)
QUIBEX_ATK_TYPE_FUNCTION(value)
QUIBEX_ATK_TYPE_FUNCTION(window)

#undef QUIBEX_ATK_TYPE_FUNCTION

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
