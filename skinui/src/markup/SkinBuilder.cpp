/*
 * Builds a control tree from skin markup. Create records the resource type, callback and window
 * manager that the rest of the build reads, and BuildSource loads the markup. ApplyResources then
 * registers the fonts, images, default attribute lists and texts found directly under the root,
 * and BuildChildren walks the elements, making, attaching and configuring one control per element.
 * Include elements build their source with a nested builder that shares this one's IncludeScope.
 * That scope holds the chain of sources being built and a count of includes for the whole window,
 * so both recursion and repetition are bounded.
 */
#include "skinui/SkinBuilder.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "markup/AttributeValues.h"
#include "platform/DebugOutput.h"
#include "platform/Text.h"
#include "skinui/ContainerUI.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {
namespace {

// A source attribute longer than this is cut to its first 499 characters before it is loaded or
// checked against the chain.
constexpr std::size_t kMaxIncludeSource = 499;
// An include repeats a description for a handful of like rows; a count of
// millions in a damaged or hostile skin would build millions of controls
// (and more through nested includes). More than this is clamped.
constexpr int kMaxIncludeCount = 64;
// Nested includes multiply their counts (64 of 64 of 64 ...); one window's
// build includes at most this many descriptions in all.
constexpr int kMaxIncludedPerBuild = 1024;

bool Is(std::wstring_view a, std::wstring_view b) {
    return platform::EqualsIgnoreCase(a, b);
}
// Unlike the controls' ParseBool, resource flags accept "true" in any case.
bool ResourceBool(std::wstring_view v) {
    return Is(v, L"true");
}

// The value of an attribute of a resource element, its name compared
// ignoring case.
std::optional<std::wstring_view> ResourceAttribute(const CSkinMarkupNode& node,
                                                   std::wstring_view name) {
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
        if (Is(node.GetAttributeName(i), name)) {
            return node.GetAttributeValue(i);
        }
    }
    return std::nullopt;
}

// A source of decimal digits alone names a resource; anything else is a file.
std::optional<std::uint32_t> ResourceIdOf(std::wstring_view source) {
    constexpr std::size_t kMaxIdDigits = 9;  // below 2^32 whatever the digits
    // An empty source, or one of ten or more characters, is never a resource id; "0101" gives 101.
    if (source.empty() || source.size() > kMaxIdDigits) {
        return std::nullopt;
    }
    std::uint32_t id = 0;
    for (const wchar_t c : source) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        id = id * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    return id;
}

std::wstring_view Or(std::optional<std::wstring_view> v) {
    return v.value_or(std::wstring_view());
}

}  // namespace

bool CSkinBuilder::Load(std::wstring_view source) {
    // Text starting with '<' is the markup itself. Digits alone are a resource id only when a
    // resource type was given, so "101" with no type is loaded as a file of that name.
    if (!source.empty() && source.front() == L'<') {
        return markup_.LoadFromString(source);
    }
    if (const std::optional<std::uint32_t> id = ResourceIdOf(source); id && !type_.empty()) {
        return markup_.LoadFromResource(*id, type_);
    }
    return markup_.LoadFromFile(source);
}

// Builds without a parent. Of the top-level controls the source yields, the first is returned and
// the rest are destroyed with the vector.
std::unique_ptr<CControlUI> CSkinBuilder::Create(std::wstring_view source, std::wstring_view type,
                                                 IDialogBuilderCallback* callback,
                                                 CWindowUIManager* manager) {
    type_ = type;
    callback_ = callback;
    manager_ = manager;
    std::vector<std::unique_ptr<CControlUI>> topLevel;
    BuildSource(source, nullptr, &topLevel, nullptr);
    if (topLevel.empty()) {
        return nullptr;
    }
    return std::move(topLevel.front());
}

// Builds into parent and returns the first control attached to it, or null. With a null parent
// nothing is built.
CControlUI* CSkinBuilder::Create(std::wstring_view source, std::wstring_view type,
                                 IDialogBuilderCallback* callback, CWindowUIManager* manager,
                                 CControlUI* parent) {
    type_ = type;
    callback_ = callback;
    manager_ = manager;
    CControlUI* first = nullptr;
    if (parent != nullptr) {
        BuildSource(source, parent, nullptr, &first);
    }
    return first;
}

void CSkinBuilder::BuildSource(std::wstring_view source, CControlUI* parent,
                               std::vector<std::unique_ptr<CControlUI>>* topLevel,
                               CControlUI** first) {
    // An empty source, or one that fails to load, builds nothing and leaves the chain untouched.
    if (source.empty() || !Load(source)) {
        return;
    }
    const CSkinMarkupNode root = markup_.GetRoot();
    if (!root.IsValid()) {
        return;
    }
    // Resources are registered before any control is made, so they are already in place when the
    // controls' attributes are set.
    ApplyResources(root);
    IncludeScope ownScope;
    const bool outermost = scope_ == nullptr;
    // Only the builder that starts the build owns the scope. Nested builders made in Include
    // arrive with scope_ already pointing at it.
    if (outermost) {
        scope_ = &ownScope;
    }
    // Inline markup enters the chain as an empty name, which no include can match because Include
    // ignores an empty source.
    scope_->chain.emplace_back(source.front() == L'<' ? std::wstring() : std::wstring(source));
    BuildChildren(root, parent, topLevel, first);
    // Popping after the children leaves only the sources currently being built in the chain. The
    // same file can therefore be included side by side, but not inside itself.
    scope_->chain.pop_back();
    if (outermost) {
        // Reset so that scope_ does not point at ownScope after ownScope is gone.
        scope_ = nullptr;
    }
}

void CSkinBuilder::ApplyResources(const CSkinMarkupNode& root) {
    // Without a manager, neither resources nor window attributes are read.
    if (manager_ == nullptr) {
        return;
    }
    for (CSkinMarkupNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
        const std::wstring_view name = node.GetName();
        const bool shared = ResourceBool(Or(ResourceAttribute(node, L"shared")));
        if (Is(name, L"Font")) {
            const auto id = ResourceAttribute(node, L"id");
            // A Font needs a non-negative id and a face name; its size defaults to 12.
            const int fontId = id ? ParseInt(*id) : -1;
            const std::wstring_view face = Or(ResourceAttribute(node, L"name"));
            const auto sizeText = ResourceAttribute(node, L"size");
            const int size = sizeText ? ParseInt(*sizeText) : 12;
            const bool bold = ResourceBool(Or(ResourceAttribute(node, L"bold")));
            const bool underline = ResourceBool(Or(ResourceAttribute(node, L"underline")));
            const bool italic = ResourceBool(Or(ResourceAttribute(node, L"italic")));
            if (fontId >= 0 && !face.empty()) {
                (void)manager_->AddFont(fontId, face, size, bold, underline, italic, shared);
                if (ResourceBool(Or(ResourceAttribute(node, L"default")))) {
                    manager_->SetDefaultFont(face, size, bold, underline, italic, shared);
                }
            }
        } else if (Is(name, L"Default")) {
            const std::wstring_view control = Or(ResourceAttribute(node, L"name"));
            const std::wstring_view value = Or(ResourceAttribute(node, L"value"));
            if (!control.empty()) {
                manager_->AddDefaultAttributeList(control, value, shared);
            }
        } else if (Is(name, L"Image")) {
            const std::wstring_view file = Or(ResourceAttribute(node, L"name"));
            const std::wstring_view type = Or(ResourceAttribute(node, L"restype"));
            const std::uint32_t mask = ParseColor(Or(ResourceAttribute(node, L"mask")));
            (void)manager_->AddImage(file, type, mask, shared);
        } else if (Is(name, L"MultiLanguage")) {
            const auto id = ResourceAttribute(node, L"id");
            const auto value = ResourceAttribute(node, L"value");
            const int textId = id ? ParseInt(*id) : -1;
            if (textId >= 0 && value && !value->empty()) {
                CWindowUIManager::AddMultiLanguageString(textId, *value);
            }
        }
    }
    // Every attribute of a Window root goes to the manager as a window attribute.
    if (Is(root.GetName(), L"Window")) {
        for (int i = 0; i < root.GetAttributeCount(); ++i) {
            manager_->SetWindowAttribute(root.GetAttributeName(i), root.GetAttributeValue(i));
        }
    }
}

void CSkinBuilder::Include(const CSkinMarkupNode& node, CControlUI* parent,
                           std::vector<std::unique_ptr<CControlUI>>* topLevel) {
    const auto countText = ResourceAttribute(node, L"count");
    // A count that is not a number reads as 0, and a count of 0 or less includes nothing.
    int count = countText ? ParseInt(*countText) : 1;
    const std::wstring source(Or(node.GetAttributeValue(L"source")).substr(0, kMaxIncludeSource));
    if (source.empty() || count <= 0) {
        return;
    }
    if (count > kMaxIncludeCount) {
        platform::OutputDebugText(L"SkinUI: Include \"" + source + L"\" count " +
                                  std::to_wstring(count) + L" clamped to " +
                                  std::to_wstring(kMaxIncludeCount) + L"\n");
        count = kMaxIncludeCount;
    }
    // A description that includes itself, directly or through others, is
    // built once; the repeated include is skipped.
    const bool cycle = std::any_of(scope_->chain.begin(), scope_->chain.end(),
                                   [&](const std::wstring& s) { return Is(s, source); });
    if (cycle) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The count is shared by every builder in the window's build, at any depth. For example,
        // 64 copies of a source that itself includes 64 others would make 4160 descriptions; the
        // build stops at 1024.
        if (scope_->included == kMaxIncludedPerBuild) {
            platform::OutputDebugText(L"SkinUI: Include \"" + source + L"\" skipped: " +
                                      std::to_wstring(kMaxIncludedPerBuild) +
                                      L" descriptions already included in this window\n");
            return;
        }
        ++scope_->included;
        // Each repetition gets a separate builder, so loading the included source does not replace
        // the markup this builder is still walking.
        CSkinBuilder nested;
        nested.scope_ = scope_;
        if (parent != nullptr) {
            nested.Create(source, type_, callback_, manager_, parent);
        } else if (auto control = nested.Create(source, type_, callback_, manager_)) {
            topLevel->push_back(std::move(control));
        }
    }
}

bool CSkinBuilder::BuildChildren(const CSkinMarkupNode& node, CControlUI* parent,
                                 std::vector<std::unique_ptr<CControlUI>>* topLevel,
                                 CControlUI** first) {
    for (CSkinMarkupNode child = node.GetChild(); child.IsValid(); child = child.GetSibling()) {
        const std::wstring_view name = child.GetName();
        // Resource elements at any depth are skipped here; only those directly under the root were
        // registered by ApplyResources.
        if (Is(name, L"Image") || Is(name, L"Font") || Is(name, L"Default") ||
            Is(name, L"MultiLanguage")) {
            continue;
        }
        if (Is(name, L"Include")) {
            Include(child, parent, topLevel);
            continue;
        }
        std::unique_ptr<CControlUI> control = CreateFrameworkControl(name);
        // Built-in names are tried first, so a custom factory never sees one of them.
        if (!control && callback_ != nullptr) {
            control = callback_->CreateCustomControl(name);
        }
        // An element no factory knows is dropped, together with everything inside it.
        if (!control) {
            continue;
        }
        // Children are built and attached before this control joins its parent and before its own
        // attributes are set.
        if (child.HasChildren() && !BuildChildren(child, control.get(), nullptr, nullptr)) {
            // Children of a control that holds none: the control goes, and
            // with it whatever was made for it.
            continue;
        }
        CControlUI* made = control.get();
        // topLevel is used only with a null parent, and every call with a null parent passes a
        // vector.
        if (parent == nullptr) {
            topLevel->push_back(std::move(control));
        } else if (child.GetAttributeValue(L"cover") == std::optional<std::wstring_view>(L"true")) {
            parent->SetCover(std::move(control));
        } else {
            auto* container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
            if (container == nullptr) {
                // A parent with no container interface cannot take children. Returning false tells
                // the caller to drop that parent.
                return false;
            }
            if (!container->Add(std::move(control))) {
                continue;
            }
        }
        if (first != nullptr && *first == nullptr) {
            *first = made;
        }
        if (manager_ != nullptr) {
            // The manager is attached only while attributes are set, and detached again
            // afterwards.
            made->SetManager(manager_, parent, false);
            // Defaults are looked up by the element name as written and applied first, so each
            // attribute the element gives itself is set after its default.
            if (const std::wstring* defaults =
                    manager_->GetDefaultAttributeList(std::wstring(name))) {
                made->ApplyAttributeList(*defaults);
            }
            for (int i = 0; i < child.GetAttributeCount(); ++i) {
                made->SetAttribute(child.GetAttributeName(i), child.GetAttributeValue(i));
            }
            made->SetManager(nullptr, parent, false);
        } else {
            for (int i = 0; i < child.GetAttributeCount(); ++i) {
                made->SetAttribute(child.GetAttributeName(i), child.GetAttributeValue(i));
            }
        }
    }
    return true;
}

}  // namespace SkinUI
