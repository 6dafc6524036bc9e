// Window descriptions: a document that parses serialises to markup that
// parses to the same tree, and the builder makes the same controls from
// both. The first byte picks the encoding the bytes are read in.

#include <cstdint>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "platform/Text.h"
#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"
#include "skinui/SkinBuilder.h"
#include "skinui/SkinMarkup.h"
#include "skinui/WindowUIManager.h"

using namespace quibex::fuzz;
using SkinUI::CSkinMarkup;
using SkinUI::CSkinMarkupNode;

namespace {

constexpr const char* kTarget = "skin_markup";

// Replaces &, <, > and double quotes with entities one character at a time, so an & that has been
// written is never escaped twice: 'a<b' becomes 'a&lt;b'. Single quotes are left alone, because
// attribute values are always written in double quotes.
void AppendEscaped(std::wstring& out, std::wstring_view text) {
    for (wchar_t c : text) {
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'"':
                out += L"&quot;";
                break;
            default:
                out += c;
        }
    }
}

// Writes a node and its subtree as markup with an explicit closing tag, placing the node's value
// text before all of its children.
void Serialise(const CSkinMarkupNode& node, std::wstring& out) {
    out += L'<';
    out += node.GetName();
    if (node.GetName().empty()) {
        // The parser takes the character after a name as its end; a blank
        // would be skipped and the first attribute read as the name.
        out += L'"';
    }
    // Attributes are written in index order, which SameTree relies on when it compares them by
    // index.
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
        out += L' ';
        out += node.GetAttributeName(i);
        out += L"=\"";
        AppendEscaped(out, node.GetAttributeValue(i));
        out += L'"';
    }
    out += L'>';
    AppendEscaped(out, node.GetValue());
    for (CSkinMarkupNode child = node.GetChild(); child.IsValid(); child = child.GetSibling()) {
        Serialise(child, out);
    }
    out += L"</";
    out += node.GetName();
    out += L'>';
}

// Recursively compares name, value and attributes by index, then compares the children pairwise.
bool SameTree(const CSkinMarkupNode& a, const CSkinMarkupNode& b) {
    if (a.GetName() != b.GetName() || a.GetValue() != b.GetValue() ||
        a.GetAttributeCount() != b.GetAttributeCount()) {
        return false;
    }
    for (int i = 0; i < a.GetAttributeCount(); ++i) {
        if (a.GetAttributeName(i) != b.GetAttributeName(i) ||
            a.GetAttributeValue(i) != b.GetAttributeValue(i)) {
            return false;
        }
    }
    CSkinMarkupNode x = a.GetChild();
    CSkinMarkupNode y = b.GetChild();
    for (; x.IsValid() && y.IsValid(); x = x.GetSibling(), y = y.GetSibling()) {
        if (!SameTree(x, y)) {
            return false;
        }
    }
    // Both child lists must end together; if one list is longer, the trees differ.
    return !x.IsValid() && !y.IsValid();
}

// The shape of a control tree: class, name and text of every control.
void Describe(SkinUI::CControlUI* control, std::wstring& out) {
    // A missing control is written as "-", so two builds that both fail compare equal.
    if (control == nullptr) {
        out += L"-";
        return;
    }
    out += control->GetClass();
    out += L'|';
    out += control->GetName();
    out += L'|';
    out += control->GetText();
    // Only controls that answer the IContainer interface get their children listed, in order,
    // inside brackets.
    if (auto* container =
            static_cast<SkinUI::IContainerUI*>(control->GetInterface(L"IContainer"))) {
        out += L'[';
        for (int i = 0; i < container->GetCount(); ++i) {
            Describe(container->GetItemAt(i), out);
        }
        out += L']';
    }
}

// Sends every custom control name to CreateSequenceControl, so both builds resolve custom names
// the same way.
class SequenceFactory : public SkinUI::IDialogBuilderCallback {
public:
    std::unique_ptr<SkinUI::CControlUI> CreateCustomControl(std::wstring_view name) override {
        return SkinUI::CreateSequenceControl(name);
    }
};

std::wstring Build(const std::wstring& markup) {
    // A fresh manager, factory and builder for each call keep the two builds from sharing any
    // state.
    SkinUI::CWindowUIManager manager;
    SequenceFactory factory;
    SkinUI::CSkinBuilder builder;
    std::unique_ptr<SkinUI::CControlUI> root = builder.Create(markup, {}, &factory, &manager);
    std::wstring shape;
    Describe(root.get(), shape);
    return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMachine::Instance();
    FuzzInput input(data, size);
    // One range draw of 0 to 2 picks the encoding; the rest of the input is the document.
    const auto encoding = static_cast<SkinUI::MarkupEncoding>(input.Range(0, 2));
    const std::string_view bytes = input.Rest();

    CSkinMarkup markup;
    if (!markup.LoadFromMemory(bytes.data(), bytes.size(), encoding)) {
        // A refused document must still explain itself through a non-empty error message.
        QUIBEX_FUZZ_CHECK(kTarget, !markup.GetLastErrorMessage().empty(),
                          "a refused document gives no reason");
        return 0;
    }
    const CSkinMarkupNode root = markup.GetRoot();
    if (!root.IsValid()) {
        return 0;
    }
    std::wstring written;
    // Every top-level node is written in order into one string, so a document with several roots
    // is compared as a whole.
    for (CSkinMarkupNode node = root; node.IsValid(); node = node.GetSibling()) {
        Serialise(node, written);
    }
    CSkinMarkup again;
    // The serialised text is read back from a wide string, with no encoding to choose.
    QUIBEX_FUZZ_CHECK(
        kTarget, again.LoadFromString(written),
        "a serialised tree does not parse: " + platform::WideToUtf8(again.GetLastErrorMessage()));
    bool same = true;
    CSkinMarkupNode x = root;
    CSkinMarkupNode y = again.GetRoot();
    for (; x.IsValid() && y.IsValid(); x = x.GetSibling(), y = y.GetSibling()) {
        same = same && SameTree(x, y);
    }
    // The loop stops at the shorter list, so requiring both lists to end catches a lost or extra
    // root.
    QUIBEX_FUZZ_CHECK(kTarget, same && !x.IsValid() && !y.IsValid(),
                      "a serialised tree parses to another tree");

    // The builder takes markup text: the document as read and its
    // serialisation must make the same controls.
    if (encoding == SkinUI::MarkupEncoding::Utf8) {
        std::string_view utf8 = bytes;
        // Drops a UTF-8 byte-order mark, which would otherwise become a leading character and fail
        // the '<' test below.
        if (utf8.substr(0, 3) == "\xEF\xBB\xBF") {
            utf8.remove_prefix(3);
        }
        const std::wstring text = platform::MultiByteToWide(utf8, platform::kCodePageUtf8);
        // Only text that opens with '<' goes to the builder.
        if (!text.empty() && text.front() == L'<') {
            QUIBEX_FUZZ_CHECK(kTarget, Build(text) == Build(written),
                              "the same tree builds different controls");
        }
    }
    return 0;
}
