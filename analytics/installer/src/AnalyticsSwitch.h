#pragma once
// The Installer settings' analytics switch, read at every call: the command
// line may turn it off after the tracker has started.

bool AnalyticsEnabled();
