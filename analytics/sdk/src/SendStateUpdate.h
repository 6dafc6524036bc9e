#pragma once
// Written by the upload after every POST attempt.

namespace usage_analytics {

void SetLastSendOk(bool ok);

}  // namespace usage_analytics
