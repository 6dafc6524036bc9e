/*
 * Keeps one process-wide observer pointer, which is null until it is set and is replaced by each
 * later set.
 */
#include "skinui/WindowObserver.h"

namespace SkinUI {

namespace {

IWindowObserver* observer = nullptr;

}  // namespace

void SetWindowObserver(IWindowObserver* newObserver) {
    observer = newObserver;
}

IWindowObserver* GetWindowObserver() {
    return observer;
}

}  // namespace SkinUI
