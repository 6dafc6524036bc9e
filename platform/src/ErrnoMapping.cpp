/*
 * Turns host errno values into the Windows error codes that the platform layer reports. Several
 * errno values share one code, and any value not listed becomes kErrorInvalidFunction. The two
 * setters store the result as the calling thread's last error, reading errno itself or a value
 * that was saved earlier.
 */
#include "ErrnoMapping.h"

#include <cerrno>

#include "platform/Errors.h"

namespace platform::detail {

uint32_t ErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return kErrorSuccess;
        // ENOENT always gives file-not-found here; callers that can tell a missing folder refine
        // it.
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        // Each of these means the entry exists but cannot be used this way, which Windows reports
        // as access denied.
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ELOOP:
            return kErrorAccessDenied;
        case EBADF:
            return kErrorInvalidHandle;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case EEXIST:
            return kErrorAlreadyExists;
        case ENOTEMPTY:
            return kErrorDirNotEmpty;
        case ENAMETOOLONG:
            return kErrorFilenameTooLong;
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case EPIPE:
            return kErrorNoData;
        case EBUSY:
        case ETXTBSY:
            return kErrorSharingViolation;
        case ENOEXEC:
            return kErrorBadExeFormat;
        case EINVAL:
            return kErrorInvalidParameter;
        // A rename across file systems is reported as not supported.
        case EXDEV:
            return kErrorNotSupported;
        default:
            return kErrorInvalidFunction;
    }
}

void SetLastErrorFromErrno() {
    SetLastError(ErrorFromErrno(errno));
}

void SetLastErrorFromErrno(int error) {
    SetLastError(ErrorFromErrno(error));
}

}  // namespace platform::detail
