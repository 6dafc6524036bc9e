/*
 * Builds the tracker's exception from a message, the source file and line of the raising call, and
 * a function name given by the caller. RaiseKtException always throws and never returns.
 */
#include "analytics/tracker/KtException.h"

#include <utility>

namespace kelto::usage {

KtException::KtException(std::string message, std::string sourceFile, std::string functionName,
                         int line)
    : message_(std::move(message)),
      sourceFile_(std::move(sourceFile)),
      functionName_(std::move(functionName)),
      line_(line) {}

void RaiseKtException(const std::string& message, const char* functionName,
                      std::source_location where) {
    throw KtException(message, where.file_name(), functionName, static_cast<int>(where.line()));
}

}  // namespace kelto::usage
