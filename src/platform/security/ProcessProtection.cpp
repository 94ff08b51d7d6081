/*
 * Keeps secrets out of core dumps by process settings, and overwrites a text's or byte array's
 * buffer with zeros before emptying it.
 */
#include "platform/security/ProcessProtection.h"

#include <sodium.h>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform::security {

bool protectProcessMemory()
{
    // The hard limit is zero too, so an unprivileged process cannot raise it again later.
    const struct rlimit none {0, 0};
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && notDumpable;
}

// Writing through constData() avoids the detach that data() makes on shared text, so the zeros
// land in the original buffer; any other QString sharing that buffer sees them as well.
void wipe(QString& text)
{
    // Literals live in read-only memory and hold no typed secret.
    if (!text.isEmpty() && text.data_ptr().isMutable())
        sodium_memzero(const_cast<QChar*>(text.constData()), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty() && bytes.data_ptr().isMutable())
        sodium_memzero(const_cast<char*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

} // namespace platform::security
