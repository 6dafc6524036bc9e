/*
 * Turns the extra properties' "AB" entry into the report's context, registered for the given event
 * type; with no such entry the context comes back empty.
 */
#include "AbContext.h"

#include "analytics/tracker/KtException.h"
#include "analytics/tracker/Utf8Text.h"

kelto::usage::KtContextProperties AbContext(const ExtraProperties& extra, int32_t eventType) {
    kelto::usage::KtContextProperties context;
    const auto found = extra.find(kAbPropertyKey);
    if (found == extra.end()) {
        return context;
    }
    const std::string group = kelto::usage::WideToUtf8(found->second);
    try {
        // A group this check refuses gives the same empty context as a missing entry, so the
        // report is never held back by its group.
        if (kelto::usage::isValidABValue(group)) {
            context.setProperty(group, {eventType});
        }
    } catch (const kelto::usage::KtException&) {
        // A malformed group is left out; the report still goes.
    }
    return context;
}
