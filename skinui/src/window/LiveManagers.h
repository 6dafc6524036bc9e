#pragma once
// The process-wide list of live managers, for message pre-translation and
// the inspection file. User-interface thread only.
namespace SkinUI {

class CWindowUIManager;

void RegisterLiveManager(CWindowUIManager* manager);
void UnregisterLiveManager(CWindowUIManager* manager);

}  // namespace SkinUI
