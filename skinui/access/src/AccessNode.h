#pragma once
// The C++ side of one accessible object: what it stands for (the
// application, a skinned window, or a control) and what was last said about
// it on the bus. Owned by the tree; the object points back at it until the
// thing it stands for goes, and is then defunct.

#include "AtkImports.h"

#include <chrono>
#include <string>
#include <vector>

#include "RoleTable.h"
#include "skinui/ControlFacts.h"

namespace SkinUI {
class CControlUI;
class CWindowUIManager;
}  // namespace SkinUI

namespace SkinUI::Access {

enum class NodeType { Application, Window, Control };

struct AccessNode {
    NodeType type = NodeType::Control;
    AtkObject* object = nullptr;  // one reference, the tree's
    AccessNode* parent = nullptr;
    std::vector<AccessNode*> children;
    // Windows: controls gone out of sight but not deleted. Their objects stay
    // readable, so a listener still reads what they last said (a finished
    // bar on a page just left), and come back as they were when shown again.
    std::vector<AccessNode*> hidden;
    CWindowUIManager* manager = nullptr;  // windows and controls
    CControlUI* control = nullptr;        // controls
    const RoleEntry* role = nullptr;      // controls
    bool dialog = false;                  // windows: a prompt before the main window

    // What the bus was last told.
    std::wstring spokenName;
    ControlFacts spokenFacts;
    std::chrono::steady_clock::time_point spokenAt;
    bool active = false;     // windows
    std::string nameBuffer;  // holds the name the bridge was handed
};

}  // namespace SkinUI::Access
