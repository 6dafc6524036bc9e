/*
 * Switches the calling thread's LC_CTYPE locale to C.UTF-8 for the object's lifetime, using
 * uselocale. The destructor restores the previous thread locale and frees the new one. When
 * C.UTF-8 is unavailable, neither does anything.
 */
#include <locale.h>

#include "platform/Text.h"

namespace platform {

Utf8ConversionScope::Utf8ConversionScope() {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == static_cast<locale_t>(nullptr)) {
        return;  // no such locale: conversions stay as they were
    }
    locale_ = utf8;
    previous_ = uselocale(utf8);
}

Utf8ConversionScope::~Utf8ConversionScope() {
    if (locale_ == nullptr) {
        return;
    }
    uselocale(static_cast<locale_t>(previous_));
    freelocale(static_cast<locale_t>(locale_));
}

}  // namespace platform
